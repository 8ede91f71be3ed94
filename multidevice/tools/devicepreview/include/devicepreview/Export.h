// Symbol visibility of the devicepreview package.
#pragma once

#include "rtl/Export.h"

#if defined(devicepreview_EXPORTS)
#define DEVICEPREVIEW_EXPORT KX_DECL_EXPORT
#else
#define DEVICEPREVIEW_EXPORT KX_DECL_IMPORT
#endif
