// Symbol visibility of the host's data-binding wizard (see rtl/Export.h).
#pragma once

#include "rtl/Export.h"

#if defined(hostbindingdesign_EXPORTS)
#define HOSTBINDINGDESIGN_EXPORT KX_DECL_EXPORT // platform/hostbindingdesign: the data-binding wizard
#else
#define HOSTBINDINGDESIGN_EXPORT KX_DECL_IMPORT
#endif
