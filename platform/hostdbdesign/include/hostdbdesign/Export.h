// Symbol visibility of the host's data design helpers (see rtl/Export.h).
#pragma once

#include "rtl/Export.h"

#if defined(hostdbdesign_EXPORTS)
#define HOSTDBDESIGN_EXPORT KX_DECL_EXPORT // platform/hostdbdesign: proxy module and node managers
#else
#define HOSTDBDESIGN_EXPORT KX_DECL_IMPORT
#endif
