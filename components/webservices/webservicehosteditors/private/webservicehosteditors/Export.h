// Symbol visibility of the webservicehosteditors package: what its tests call across
// the library boundary is marked WEBSERVICEHOSTEDITORS_EXPORT (exported while the
// package is built, imported elsewhere; rtl/Export.h says what is marked
// and why).
#pragma once

#include "rtl/Export.h"

#if defined(webservicehosteditors_EXPORTS)
#define WEBSERVICEHOSTEDITORS_EXPORT KX_DECL_EXPORT
#else
#define WEBSERVICEHOSTEDITORS_EXPORT KX_DECL_IMPORT
#endif
