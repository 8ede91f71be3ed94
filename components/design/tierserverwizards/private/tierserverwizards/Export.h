// Symbol visibility of the tierserverwizards package: what its tests call across
// the library boundary is marked TIERSERVERWIZARDS_EXPORT (exported while the
// package is built, imported elsewhere; rtl/Export.h says what is marked
// and why).
#pragma once

#include "rtl/Export.h"

#if defined(tierserverwizards_EXPORTS)
#define TIERSERVERWIZARDS_EXPORT KX_DECL_EXPORT
#else
#define TIERSERVERWIZARDS_EXPORT KX_DECL_IMPORT
#endif
