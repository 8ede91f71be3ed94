// Symbol visibility of the veVizeriv data-access library (see rtl/Export.h).
#pragma once

#include "rtl/Export.h"

#if defined(vevizeriv_EXPORTS)
#define VEVIZERIV_EXPORT KX_DECL_EXPORT // platform/vevizeriv: veVizeriv connections over Qt SQL
#else
#define VEVIZERIV_EXPORT KX_DECL_IMPORT
#endif
