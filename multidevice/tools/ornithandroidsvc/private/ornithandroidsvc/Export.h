// Symbol visibility of the ornithandroidsvc package.
#pragma once

#include "rtl/Export.h"

#if defined(ornithandroidsvc_EXPORTS)
#define ORNITHANDROIDSVC_EXPORT KX_DECL_EXPORT
#else
#define ORNITHANDROIDSVC_EXPORT KX_DECL_IMPORT
#endif
