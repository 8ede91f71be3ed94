// Symbol visibility of the dbviewhost package: what other packages, the
// host, tests and fuzz harnesses call across the library boundary is marked
// DBVIEWHOST_EXPORT (exported while the package is built, imported
// elsewhere; rtl/Export.h says what is marked and why).
#pragma once

#include "rtl/Export.h"

#if defined(dbviewhost_EXPORTS)
#define DBVIEWHOST_EXPORT KX_DECL_EXPORT
#else
#define DBVIEWHOST_EXPORT KX_DECL_IMPORT
#endif
