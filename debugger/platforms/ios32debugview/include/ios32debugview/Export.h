// Symbol visibility of package ios32debugview (see rtl/Export.h).
#pragma once

#include "rtl/Export.h"

#if defined(ios32debugview_EXPORTS)
#define IOS32DEBUGVIEW_EXPORT KX_DECL_EXPORT
#else
#define IOS32DEBUGVIEW_EXPORT KX_DECL_IMPORT
#endif
