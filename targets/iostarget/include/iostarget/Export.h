// Symbol visibility of the iostarget package: what other packages, the
// host, tests and fuzz harnesses call across the library boundary is marked
// IOSTARGET_EXPORT (exported while the package is built, imported
// elsewhere; rtl/Export.h says what is marked and why).
#pragma once

#include "rtl/Export.h"

#if defined(iostarget_EXPORTS)
#define IOSTARGET_EXPORT KX_DECL_EXPORT
#else
#define IOSTARGET_EXPORT KX_DECL_IMPORT
#endif
