// Symbol visibility of the echorelay package.
#pragma once

#include "rtl/Export.h"

#if defined(echorelay_EXPORTS)
#define ECHORELAY_EXPORT KX_DECL_EXPORT
#else
#define ECHORELAY_EXPORT KX_DECL_IMPORT
#endif
