// Symbol visibility of the host debugger framework (see rtl/Export.h).
#pragma once

#include "rtl/Export.h"

#if defined(hostdebugkernel_EXPORTS)
#define HOSTDEBUGKERNEL_EXPORT KX_DECL_EXPORT // platform/hostdebugkernel: host debugger framework
#else
#define HOSTDEBUGKERNEL_EXPORT KX_DECL_IMPORT
#endif
