// Symbol visibility of package nativedebugview (see rtl/Export.h).
#pragma once

#include "rtl/Export.h"

#if defined(nativedebugview_EXPORTS)
#define NATIVEDEBUGVIEW_EXPORT KX_DECL_EXPORT
#else
#define NATIVEDEBUGVIEW_EXPORT KX_DECL_IMPORT
#endif
