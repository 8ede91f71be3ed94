// Symbol visibility of package linuxdebugview (see rtl/Export.h).
#pragma once

#include "rtl/Export.h"

#if defined(linuxdebugview_EXPORTS)
#define LINUXDEBUGVIEW_EXPORT KX_DECL_EXPORT
#else
#define LINUXDEBUGVIEW_EXPORT KX_DECL_IMPORT
#endif
