// Symbol visibility of the formfiletranslator package: what tests, fuzz
// harnesses and other packages call is marked FORMFILETRANSLATOR_EXPORT.
#pragma once

#include "rtl/Export.h"

#if defined(formfiletranslator_EXPORTS)
#define FORMFILETRANSLATOR_EXPORT KX_DECL_EXPORT
#else
#define FORMFILETRANSLATOR_EXPORT KX_DECL_IMPORT
#endif
