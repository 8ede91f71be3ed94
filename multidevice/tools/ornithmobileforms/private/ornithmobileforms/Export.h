// Symbol visibility of the ornithmobileforms package.
#pragma once

#include "rtl/Export.h"

#if defined(ornithmobileforms_EXPORTS)
#define ORNITHMOBILEFORMS_EXPORT KX_DECL_EXPORT
#else
#define ORNITHMOBILEFORMS_EXPORT KX_DECL_IMPORT
#endif
