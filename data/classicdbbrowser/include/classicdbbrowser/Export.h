// Symbol visibility of the classic database explorer (see rtl/Export.h).
#pragma once

#include "rtl/Export.h"

#if defined(classicdbbrowser_EXPORTS)
#define CLASSICDBBROWSER_EXPORT KX_DECL_EXPORT
#else
#define CLASSICDBBROWSER_EXPORT KX_DECL_IMPORT
#endif
