// Symbol visibility of the translationstudio package: what tests and other
// packages call is marked TRANSLATIONSTUDIO_EXPORT.
#pragma once

#include "rtl/Export.h"

#if defined(translationstudio_EXPORTS)
#define TRANSLATIONSTUDIO_EXPORT KX_DECL_EXPORT
#else
#define TRANSLATIONSTUDIO_EXPORT KX_DECL_IMPORT
#endif
