// Symbol visibility of package mac64debugview (see rtl/Export.h).
#pragma once

#include "rtl/Export.h"

#if defined(mac64debugview_EXPORTS)
#define MAC64DEBUGVIEW_EXPORT KX_DECL_EXPORT
#else
#define MAC64DEBUGVIEW_EXPORT KX_DECL_IMPORT
#endif
