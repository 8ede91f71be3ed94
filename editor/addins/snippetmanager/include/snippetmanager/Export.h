// Symbol visibility of the snippetmanager package: what other packages, the
// host, tests and fuzz harnesses call across the library boundary is marked
// SNIPPETMANAGER_EXPORT (exported while the package is built, imported
// elsewhere; rtl/Export.h says what is marked and why).
#pragma once

#include "rtl/Export.h"

#if defined(snippetmanager_EXPORTS)
#define SNIPPETMANAGER_EXPORT KX_DECL_EXPORT
#else
#define SNIPPETMANAGER_EXPORT KX_DECL_IMPORT
#endif
