// Symbol visibility of the linuxtarget package: what other packages, the
// host, tests and fuzz harnesses call across the library boundary is marked
// LINUXTARGET_EXPORT (exported while the package is built, imported
// elsewhere; rtl/Export.h says what is marked and why).
#pragma once

#include "rtl/Export.h"

#if defined(linuxtarget_EXPORTS)
#define LINUXTARGET_EXPORT KX_DECL_EXPORT
#else
#define LINUXTARGET_EXPORT KX_DECL_IMPORT
#endif
