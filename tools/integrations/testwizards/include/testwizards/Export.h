// Symbol visibility of the testwizards package: what other packages, the
// host, tests and fuzz harnesses call across the library boundary is
// marked TESTWIZARDS_EXPORT (exported while the package is built,
// imported elsewhere; rtl/Export.h says what is marked and why).
#pragma once

#include "rtl/Export.h"

#if defined(testwizards_EXPORTS)
#define TESTWIZARDS_EXPORT KX_DECL_EXPORT
#else
#define TESTWIZARDS_EXPORT KX_DECL_IMPORT
#endif
