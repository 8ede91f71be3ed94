// Symbol visibility of the webserviceeditors package and of the importer
// library it links (webserviceimporter): what other packages, the host,
// tools, tests and fuzz harnesses call across the library boundary is marked
// WEBSERVICEEDITORS_EXPORT (exported while either is built, imported
// elsewhere; rtl/Export.h says what is marked and why).
#pragma once

#include "rtl/Export.h"

#if defined(webserviceeditors_EXPORTS) || defined(webserviceimporter_EXPORTS)
#define WEBSERVICEEDITORS_EXPORT KX_DECL_EXPORT
#else
#define WEBSERVICEEDITORS_EXPORT KX_DECL_IMPORT
#endif
