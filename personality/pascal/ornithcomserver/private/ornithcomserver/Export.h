// Symbol visibility of the ornithcomserver package.
#pragma once

#include "rtl/Export.h"

#if defined(ornithcomserver_EXPORTS)
#define ORNITHCOMSERVER_EXPORT KX_DECL_EXPORT
#else
#define ORNITHCOMSERVER_EXPORT KX_DECL_IMPORT
#endif
