// Symbol visibility of the internet data producer design package (see rtl/Export.h).
#pragma once

#include "rtl/Export.h"

#if defined(webdataeditors_EXPORTS)
#define WEBDATAEDITORS_EXPORT KX_DECL_EXPORT // components/design/webdataeditors
#else
#define WEBDATAEDITORS_EXPORT KX_DECL_IMPORT
#endif
