// Symbol visibility of package ornithextras (see rtl/Export.h).
#pragma once

#include "rtl/Export.h"

#if defined(ornithextras_EXPORTS)
#define ORNITHEXTRAS_EXPORT KX_DECL_EXPORT
#else
#define ORNITHEXTRAS_EXPORT KX_DECL_IMPORT
#endif
