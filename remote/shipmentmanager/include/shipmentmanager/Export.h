// Symbol visibility of the shipmentmanager package: what other packages, the
// host, tests and fuzz harnesses call across the library boundary is marked
// SHIPMENTMANAGER_EXPORT (exported while the package is built, imported
// elsewhere; rtl/Export.h says what is marked and why).
#pragma once

#include "rtl/Export.h"

#if defined(shipmentmanager_EXPORTS)
#define SHIPMENTMANAGER_EXPORT KX_DECL_EXPORT
#else
#define SHIPMENTMANAGER_EXPORT KX_DECL_IMPORT
#endif
