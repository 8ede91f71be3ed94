// Symbol visibility of the webserviceeditors package: what other packages, the
// host, tests and fuzz harnesses call across the library boundary is marked
// WEBSERVICEEDITORS_EXPORT (exported while the package is built, imported
// elsewhere; rtl/Export.h says what is marked and why).
#pragma once

#include "rtl/Export.h"

#if defined(webserviceeditors_EXPORTS)
#define WEBSERVICEEDITORS_EXPORT KX_DECL_EXPORT
#else
#define WEBSERVICEEDITORS_EXPORT KX_DECL_IMPORT
#endif
