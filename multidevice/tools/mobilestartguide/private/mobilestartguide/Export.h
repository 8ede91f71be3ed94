// Symbol visibility of the mobilestartguide package.
#pragma once

#include "rtl/Export.h"

#if defined(mobilestartguide_EXPORTS)
#define MOBILESTARTGUIDE_EXPORT KX_DECL_EXPORT
#else
#define MOBILESTARTGUIDE_EXPORT KX_DECL_IMPORT
#endif
