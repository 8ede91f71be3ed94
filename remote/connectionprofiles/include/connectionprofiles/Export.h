// Symbol visibility of the connectionprofiles package: what other packages, the
// host, tests and fuzz harnesses call across the library boundary is marked
// CONNECTIONPROFILES_EXPORT (exported while the package is built, imported
// elsewhere; rtl/Export.h says what is marked and why).
#pragma once

#include "rtl/Export.h"

#if defined(connectionprofiles_EXPORTS)
#define CONNECTIONPROFILES_EXPORT KX_DECL_EXPORT
#else
#define CONNECTIONPROFILES_EXPORT KX_DECL_IMPORT
#endif
