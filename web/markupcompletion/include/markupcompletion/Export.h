// Symbol visibility of the markupcompletion package: what other packages, the
// host, tests and fuzz harnesses call across the library boundary is marked
// MARKUPCOMPLETION_EXPORT (exported while the package is built, imported
// elsewhere; rtl/Export.h says what is marked and why).
#pragma once

#include "rtl/Export.h"

#if defined(markupcompletion_EXPORTS)
#define MARKUPCOMPLETION_EXPORT KX_DECL_EXPORT
#else
#define MARKUPCOMPLETION_EXPORT KX_DECL_IMPORT
#endif
