// Symbol visibility of the application server's resource components (see rtl/Export.h).
#pragma once

#include "rtl/Export.h"

#if defined(skyhold_EXPORTS)
#define SKYHOLD_EXPORT KX_DECL_EXPORT // platform/skyhold: application-server resources
#else
#define SKYHOLD_EXPORT KX_DECL_IMPORT
#endif
