// Symbol visibility of the browser control stand-in (see rtl/Export.h).
#pragma once

#include "rtl/Export.h"

#if defined(webbrowser_EXPORTS)
#define WEBBROWSER_EXPORT KX_DECL_EXPORT // platform/webbrowser: the browser editing control
#else
#define WEBBROWSER_EXPORT KX_DECL_IMPORT
#endif
