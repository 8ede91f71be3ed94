// Symbol visibility of the androidtarget package: what other packages, the
// host, tests and fuzz harnesses call across the library boundary is marked
// ANDROIDTARGET_EXPORT (exported while the package is built, imported
// elsewhere; rtl/Export.h says what is marked and why).
#pragma once

#include "rtl/Export.h"

#if defined(androidtarget_EXPORTS)
#define ANDROIDTARGET_EXPORT KX_DECL_EXPORT
#else
#define ANDROIDTARGET_EXPORT KX_DECL_IMPORT
#endif
