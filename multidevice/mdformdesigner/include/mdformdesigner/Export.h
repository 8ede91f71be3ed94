// Symbol visibility of the mdformdesigner package: what other packages, the
// host, tests and fuzz harnesses call across the library boundary is marked
// MDFORMDESIGNER_EXPORT (exported while the package is built, imported
// elsewhere; rtl/Export.h says what is marked and why).
#pragma once

#include "rtl/Export.h"

#if defined(mdformdesigner_EXPORTS)
#define MDFORMDESIGNER_EXPORT KX_DECL_EXPORT
#else
#define MDFORMDESIGNER_EXPORT KX_DECL_IMPORT
#endif
