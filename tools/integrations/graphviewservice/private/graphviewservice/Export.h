// Symbol visibility of the graphviewservice package: what other packages,
// the host, tests and fuzz harnesses call across the library boundary is
// marked GRAPHVIEWSERVICE_EXPORT (exported while the package is built,
// imported elsewhere; rtl/Export.h says what is marked and why).
#pragma once

#include "rtl/Export.h"

#if defined(graphviewservice_EXPORTS)
#define GRAPHVIEWSERVICE_EXPORT KX_DECL_EXPORT
#else
#define GRAPHVIEWSERVICE_EXPORT KX_DECL_IMPORT
#endif
