// Symbol visibility of package mac32debugview (see rtl/Export.h).
#pragma once

#include "rtl/Export.h"

#if defined(mac32debugview_EXPORTS)
#define MAC32DEBUGVIEW_EXPORT KX_DECL_EXPORT
#else
#define MAC32DEBUGVIEW_EXPORT KX_DECL_IMPORT
#endif
