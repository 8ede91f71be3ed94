// Symbol visibility of package debuggerextras (see rtl/Export.h).
#pragma once

#include "rtl/Export.h"

#if defined(debuggerextras_EXPORTS)
#define DEBUGGEREXTRAS_EXPORT KX_DECL_EXPORT
#else
#define DEBUGGEREXTRAS_EXPORT KX_DECL_IMPORT
#endif
