// Symbol visibility of the restructurer package: what other packages,
// the host, tests and fuzz harnesses call across the library boundary is
// marked RESTRUCTURER_EXPORT (exported while the package is built,
// imported elsewhere; rtl/Export.h says what is marked and why).
#pragma once

#include "rtl/Export.h"

#if defined(restructurer_EXPORTS)
#define RESTRUCTURER_EXPORT KX_DECL_EXPORT
#else
#define RESTRUCTURER_EXPORT KX_DECL_IMPORT
#endif
