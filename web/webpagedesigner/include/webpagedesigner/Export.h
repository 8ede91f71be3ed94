// Symbol visibility of the webpagedesigner package: what other packages, the
// host, tests and fuzz harnesses call across the library boundary is marked
// WEBPAGEDESIGNER_EXPORT (exported while the package is built, imported
// elsewhere; rtl/Export.h says what is marked and why).
#pragma once

#include "rtl/Export.h"

#if defined(webpagedesigner_EXPORTS)
#define WEBPAGEDESIGNER_EXPORT KX_DECL_EXPORT
#else
#define WEBPAGEDESIGNER_EXPORT KX_DECL_IMPORT
#endif
