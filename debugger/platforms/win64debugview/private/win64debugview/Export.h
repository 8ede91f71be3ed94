// Symbol visibility of package win64debugview (see rtl/Export.h).
#pragma once

#include "rtl/Export.h"

#if defined(win64debugview_EXPORTS)
#define WIN64DEBUGVIEW_EXPORT KX_DECL_EXPORT
#else
#define WIN64DEBUGVIEW_EXPORT KX_DECL_IMPORT
#endif
