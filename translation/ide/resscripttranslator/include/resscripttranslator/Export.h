// Symbol visibility of the resscripttranslator package: what tests, fuzz
// harnesses and other packages call is marked RESSCRIPTTRANSLATOR_EXPORT.
#pragma once

#include "rtl/Export.h"

#if defined(resscripttranslator_EXPORTS)
#define RESSCRIPTTRANSLATOR_EXPORT KX_DECL_EXPORT
#else
#define RESSCRIPTTRANSLATOR_EXPORT KX_DECL_IMPORT
#endif
