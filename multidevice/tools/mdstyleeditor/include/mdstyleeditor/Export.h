// Symbol visibility of the mdstyleeditor package.
#pragma once

#include "rtl/Export.h"

#if defined(mdstyleeditor_EXPORTS)
#define MDSTYLEEDITOR_EXPORT KX_DECL_EXPORT
#else
#define MDSTYLEEDITOR_EXPORT KX_DECL_IMPORT
#endif
