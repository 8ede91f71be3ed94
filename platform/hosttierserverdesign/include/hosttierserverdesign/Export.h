// Symbol visibility of the host's multi-tier server wizards (see rtl/Export.h).
#pragma once

#include "rtl/Export.h"

#if defined(hosttierserverdesign_EXPORTS)
#define HOSTTIERSERVERDESIGN_EXPORT KX_DECL_EXPORT // platform/hosttierserverdesign: multi-tier server wizards
#else
#define HOSTTIERSERVERDESIGN_EXPORT KX_DECL_IMPORT
#endif
