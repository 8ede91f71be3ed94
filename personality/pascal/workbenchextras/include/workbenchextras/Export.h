// Symbol visibility of package workbenchextras (see rtl/Export.h).
#pragma once

#include "rtl/Export.h"

#if defined(workbenchextras_EXPORTS)
#define WORKBENCHEXTRAS_EXPORT KX_DECL_EXPORT
#else
#define WORKBENCHEXTRAS_EXPORT KX_DECL_IMPORT
#endif
