// Symbol visibility of the host's Pascal personality core (see rtl/Export.h).
#pragma once

#include "rtl/Export.h"

#if defined(ornithhostcore_EXPORTS)
#define ORNITHHOSTCORE_EXPORT KX_DECL_EXPORT // platform/ornithhostcore: Pascal personality core
#else
#define ORNITHHOSTCORE_EXPORT KX_DECL_IMPORT
#endif
