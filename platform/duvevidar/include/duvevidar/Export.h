// Symbol visibility of the Duv Evidar producers (see rtl/Export.h).
#pragma once

#include "rtl/Export.h"

#if defined(duvevidar_EXPORTS)
#define DUVEVIDAR_EXPORT KX_DECL_EXPORT // platform/duvevidar: Duv Evidar producers
#else
#define DUVEVIDAR_EXPORT KX_DECL_IMPORT
#endif
