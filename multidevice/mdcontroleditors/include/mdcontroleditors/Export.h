// Symbol visibility of the mdcontroleditors package: what other packages
// (the style designer derives its rows from the synthetic row), the host,
// tests and fuzz harnesses call across the library boundary is marked
// MDCONTROLEDITORS_EXPORT (rtl/Export.h says what is marked and why).
#pragma once

#include "rtl/Export.h"

#if defined(mdcontroleditors_EXPORTS)
#define MDCONTROLEDITORS_EXPORT KX_DECL_EXPORT
#else
#define MDCONTROLEDITORS_EXPORT KX_DECL_IMPORT
#endif
