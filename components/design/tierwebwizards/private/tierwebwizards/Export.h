// Symbol visibility of the tierwebwizards package: what its tests call across
// the library boundary is marked TIERWEBWIZARDS_EXPORT (exported while the
// package is built, imported elsewhere; rtl/Export.h says what is marked
// and why).
#pragma once

#include "rtl/Export.h"

#if defined(tierwebwizards_EXPORTS)
#define TIERWEBWIZARDS_EXPORT KX_DECL_EXPORT
#else
#define TIERWEBWIZARDS_EXPORT KX_DECL_IMPORT
#endif
