// Symbol visibility of package ornithworkbenchextras (see rtl/Export.h).
#pragma once

#include "rtl/Export.h"

#if defined(ornithworkbenchextras_EXPORTS)
#define ORNITHWORKBENCHEXTRAS_EXPORT KX_DECL_EXPORT
#else
#define ORNITHWORKBENCHEXTRAS_EXPORT KX_DECL_IMPORT
#endif
