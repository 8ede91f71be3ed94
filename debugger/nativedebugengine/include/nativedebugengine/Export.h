// Symbol visibility of the nativedebugengine package: what other packages, the
// host, tests and fuzz harnesses call across the library boundary is marked
// NATIVEDEBUGENGINE_EXPORT (exported while the package is built, imported
// elsewhere; rtl/Export.h says what is marked and why).
#pragma once

#include "rtl/Export.h"

#if defined(nativedebugengine_EXPORTS)
#define NATIVEDEBUGENGINE_EXPORT KX_DECL_EXPORT
#else
#define NATIVEDEBUGENGINE_EXPORT KX_DECL_IMPORT
#endif
