// Symbol visibility of the host's common design package (see rtl/Export.h).
#pragma once

#include "rtl/Export.h"

#if defined(hostcommondesign_EXPORTS)
#define HOSTCOMMONDESIGN_EXPORT KX_DECL_EXPORT // platform/hostcommondesign: the action-list designer
#else
#define HOSTCOMMONDESIGN_EXPORT KX_DECL_IMPORT
#endif
