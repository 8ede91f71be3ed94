// Symbol visibility of the devicecatalog package.
#pragma once

#include "rtl/Export.h"

#if defined(devicecatalog_EXPORTS)
#define DEVICECATALOG_EXPORT KX_DECL_EXPORT
#else
#define DEVICECATALOG_EXPORT KX_DECL_IMPORT
#endif
