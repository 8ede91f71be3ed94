// Symbol visibility of the translationwin package: what tests and other
// packages call is marked TRANSLATIONWIN_EXPORT.
#pragma once

#include "rtl/Export.h"

#if defined(translationwin_EXPORTS)
#define TRANSLATIONWIN_EXPORT KX_DECL_EXPORT
#else
#define TRANSLATIONWIN_EXPORT KX_DECL_IMPORT
#endif
