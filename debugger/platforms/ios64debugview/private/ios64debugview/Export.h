// Symbol visibility of package ios64debugview (see rtl/Export.h).
#pragma once

#include "rtl/Export.h"

#if defined(ios64debugview_EXPORTS)
#define IOS64DEBUGVIEW_EXPORT KX_DECL_EXPORT
#else
#define IOS64DEBUGVIEW_EXPORT KX_DECL_IMPORT
#endif
