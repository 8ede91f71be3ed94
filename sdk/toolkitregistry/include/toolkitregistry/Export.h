// Symbol visibility of the toolkitregistry package: what other packages, the
// host, tests and fuzz harnesses call across the library boundary is marked
// TOOLKITREGISTRY_EXPORT (exported while the package is built, imported
// elsewhere; rtl/Export.h says what is marked and why).
#pragma once

#include "rtl/Export.h"

#if defined(toolkitregistry_EXPORTS)
#define TOOLKITREGISTRY_EXPORT KX_DECL_EXPORT
#else
#define TOOLKITREGISTRY_EXPORT KX_DECL_IMPORT
#endif
