// Symbol visibility of the host's internet wizard modules (see rtl/Export.h).
#pragma once

#include "rtl/Export.h"

#if defined(hostnetdesign_EXPORTS)
#define HOSTNETDESIGN_EXPORT KX_DECL_EXPORT // platform/hostnetdesign: internet wizard modules
#else
#define HOSTNETDESIGN_EXPORT KX_DECL_IMPORT
#endif
