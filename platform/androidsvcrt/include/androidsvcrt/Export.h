// Symbol visibility of the Android service runtime (see rtl/Export.h).
#pragma once

#include "rtl/Export.h"

#if defined(androidsvcrt_EXPORTS)
#define ANDROIDSVCRT_EXPORT KX_DECL_EXPORT // platform/androidsvcrt: the Android service data modules
#else
#define ANDROIDSVCRT_EXPORT KX_DECL_IMPORT
#endif
