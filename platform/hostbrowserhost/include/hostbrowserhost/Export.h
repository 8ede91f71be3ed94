// Symbol visibility of the host's browser embedding (see rtl/Export.h).
#pragma once

#include "rtl/Export.h"

#if defined(hostbrowserhost_EXPORTS)
#define HOSTBROWSERHOST_EXPORT KX_DECL_EXPORT // platform/hostbrowserhost: the host's browser embedding calls
#else
#define HOSTBROWSERHOST_EXPORT KX_DECL_IMPORT
#endif
