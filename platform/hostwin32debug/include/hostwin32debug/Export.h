// Symbol visibility of the host Win64 kernel (see rtl/Export.h).
#pragma once

#include "rtl/Export.h"

#if defined(hostwin32debug_EXPORTS)
#define HOSTWIN32DEBUG_EXPORT KX_DECL_EXPORT // platform/hostwin32debug: the Win64 kernel
#else
#define HOSTWIN32DEBUG_EXPORT KX_DECL_IMPORT
#endif
