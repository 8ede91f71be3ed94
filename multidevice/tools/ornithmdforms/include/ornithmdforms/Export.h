// Symbol visibility of the ornithmdforms package.
#pragma once

#include "rtl/Export.h"

#if defined(ornithmdforms_EXPORTS)
#define ORNITHMDFORMS_EXPORT KX_DECL_EXPORT
#else
#define ORNITHMDFORMS_EXPORT KX_DECL_IMPORT
#endif
