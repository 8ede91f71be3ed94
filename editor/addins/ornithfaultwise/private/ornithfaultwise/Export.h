// Symbol visibility of the ornithfaultwise package: what other packages, the
// host, tests and fuzz harnesses call across the library boundary is marked
// ORNITHFAULTWISE_EXPORT (exported while the package is built, imported
// elsewhere; rtl/Export.h says what is marked and why).
#pragma once

#include "rtl/Export.h"

#if defined(ornithfaultwise_EXPORTS)
#define ORNITHFAULTWISE_EXPORT KX_DECL_EXPORT
#else
#define ORNITHFAULTWISE_EXPORT KX_DECL_IMPORT
#endif
