// Symbol visibility of the dbviewservices package: what other packages, the
// host, tests and fuzz harnesses call across the library boundary is marked
// DBVIEWSERVICES_EXPORT (exported while the package is built, imported
// elsewhere; rtl/Export.h says what is marked and why).
#pragma once

#include "rtl/Export.h"

#if defined(dbviewservices_EXPORTS)
#define DBVIEWSERVICES_EXPORT KX_DECL_EXPORT
#else
#define DBVIEWSERVICES_EXPORT KX_DECL_IMPORT
#endif
