// Symbol visibility of the host's COM support stand-in (see rtl/Export.h).
#pragma once

#include "rtl/Export.h"

#if defined(hostcomsupport_EXPORTS)
#define HOSTCOMSUPPORT_EXPORT KX_DECL_EXPORT // platform/hostcomsupport: COM wizard bases
#else
#define HOSTCOMSUPPORT_EXPORT KX_DECL_IMPORT
#endif
