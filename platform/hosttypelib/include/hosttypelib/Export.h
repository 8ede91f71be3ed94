// Symbol visibility of the host's type-library stand-in (see rtl/Export.h).
#pragma once

#include "rtl/Export.h"

#if defined(hosttypelib_EXPORTS)
#define HOSTTYPELIB_EXPORT KX_DECL_EXPORT // platform/hosttypelib: type-library model
#else
#define HOSTTYPELIB_EXPORT KX_DECL_IMPORT
#endif
