// Symbol visibility of the host's managed add-in layer (see rtl/Export.h).
#pragma once

#include "rtl/Export.h"

#if defined(hostdotnet_EXPORTS)
#define HOSTDOTNET_EXPORT KX_DECL_EXPORT // platform/hostdotnet: the managed add-in loader and its forms
#else
#define HOSTDOTNET_EXPORT KX_DECL_IMPORT
#endif
