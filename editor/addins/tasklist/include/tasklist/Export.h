// Symbol visibility of the tasklist package: what other packages, the
// host, tests and fuzz harnesses call across the library boundary is marked
// TASKLIST_EXPORT (exported while the package is built, imported
// elsewhere; rtl/Export.h says what is marked and why).
#pragma once

#include "rtl/Export.h"

#if defined(tasklist_EXPORTS)
#define TASKLIST_EXPORT KX_DECL_EXPORT
#else
#define TASKLIST_EXPORT KX_DECL_IMPORT
#endif
