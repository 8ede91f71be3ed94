// Symbol visibility of package androiddebugview (see rtl/Export.h).
#pragma once

#include "rtl/Export.h"

#if defined(androiddebugview_EXPORTS)
#define ANDROIDDEBUGVIEW_EXPORT KX_DECL_EXPORT
#else
#define ANDROIDDEBUGVIEW_EXPORT KX_DECL_IMPORT
#endif
