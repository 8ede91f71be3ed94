// Symbol visibility of the azureeditors package: what its tests call across
// the library boundary is marked AZUREEDITORS_EXPORT (exported while the
// package is built, imported elsewhere; rtl/Export.h says what is marked
// and why).
#pragma once

#include "rtl/Export.h"

#if defined(azureeditors_EXPORTS)
#define AZUREEDITORS_EXPORT KX_DECL_EXPORT
#else
#define AZUREEDITORS_EXPORT KX_DECL_IMPORT
#endif
