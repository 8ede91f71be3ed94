// Symbol visibility of the data-access layer (see rtl/Export.h).
#pragma once

#include "rtl/Export.h"

#if defined(data_EXPORTS)
#define DATA_EXPORT KX_DECL_EXPORT // platform/data: data-access layer
#else
#define DATA_EXPORT KX_DECL_IMPORT
#endif
