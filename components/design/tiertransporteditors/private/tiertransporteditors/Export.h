// Symbol visibility of the tiertransporteditors package: what its tests call across
// the library boundary is marked TIERTRANSPORTEDITORS_EXPORT (exported while the
// package is built, imported elsewhere; rtl/Export.h says what is marked
// and why).
#pragma once

#include "rtl/Export.h"

#if defined(tiertransporteditors_EXPORTS)
#define TIERTRANSPORTEDITORS_EXPORT KX_DECL_EXPORT
#else
#define TIERTRANSPORTEDITORS_EXPORT KX_DECL_IMPORT
#endif
