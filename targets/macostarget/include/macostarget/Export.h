// Symbol visibility of the macostarget package: what other packages, the
// host, tests and fuzz harnesses call across the library boundary is marked
// MACOSTARGET_EXPORT (exported while the package is built, imported
// elsewhere; rtl/Export.h says what is marked and why).
#pragma once

#include "rtl/Export.h"

#if defined(macostarget_EXPORTS)
#define MACOSTARGET_EXPORT KX_DECL_EXPORT
#else
#define MACOSTARGET_EXPORT KX_DECL_IMPORT
#endif
