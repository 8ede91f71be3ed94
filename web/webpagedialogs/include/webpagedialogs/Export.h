// Symbol visibility of the webpagedialogs package: what other packages, the
// host, tests and fuzz harnesses call across the library boundary is marked
// WEBPAGEDIALOGS_EXPORT (exported while the package is built, imported
// elsewhere; rtl/Export.h says what is marked and why).
#pragma once

#include "rtl/Export.h"

#if defined(webpagedialogs_EXPORTS)
#define WEBPAGEDIALOGS_EXPORT KX_DECL_EXPORT
#else
#define WEBPAGEDIALOGS_EXPORT KX_DECL_IMPORT
#endif
