// Symbol visibility of the modelbridge package: what other packages,
// the host, tests and fuzz harnesses call across the library boundary is
// marked MODELBRIDGE_EXPORT (exported while the package is built,
// imported elsewhere; rtl/Export.h says what is marked and why).
#pragma once

#include "rtl/Export.h"

#if defined(modelbridge_EXPORTS)
#define MODELBRIDGE_EXPORT KX_DECL_EXPORT
#else
#define MODELBRIDGE_EXPORT KX_DECL_IMPORT
#endif
