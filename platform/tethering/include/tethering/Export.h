// Symbol visibility of the app-tethering library (see rtl/Export.h).
#pragma once

#include "rtl/Export.h"

#if defined(tethering_EXPORTS)
#define TETHERING_EXPORT KX_DECL_EXPORT // platform/tethering: app tethering over loopback and the local network
#else
#define TETHERING_EXPORT KX_DECL_IMPORT
#endif
