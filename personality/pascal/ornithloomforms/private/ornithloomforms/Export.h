// Symbol visibility of the ornithloomforms package: the Loom items and
// creators that other packages and tests use.
#pragma once

#include "rtl/Export.h"

#if defined(ornithloomforms_EXPORTS)
#define ORNITHLOOMFORMS_EXPORT KX_DECL_EXPORT
#else
#define ORNITHLOOMFORMS_EXPORT KX_DECL_IMPORT
#endif
