// Symbol visibility of package win32debugextras (see rtl/Export.h).
#pragma once

#include "rtl/Export.h"

#if defined(win32debugextras_EXPORTS)
#define WIN32DEBUGEXTRAS_EXPORT KX_DECL_EXPORT
#else
#define WIN32DEBUGEXTRAS_EXPORT KX_DECL_IMPORT
#endif
