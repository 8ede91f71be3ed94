// Symbol visibility of the translationkernel package: what other packages, the
// host, tests and fuzz harnesses call across the library boundary is marked
// TRANSLATIONKERNEL_EXPORT (exported while the package is built, imported
// elsewhere; rtl/Export.h says what is marked and why).
#pragma once

#include "rtl/Export.h"

#if defined(translationkernel_EXPORTS)
#define TRANSLATIONKERNEL_EXPORT KX_DECL_EXPORT
#else
#define TRANSLATIONKERNEL_EXPORT KX_DECL_IMPORT
#endif
