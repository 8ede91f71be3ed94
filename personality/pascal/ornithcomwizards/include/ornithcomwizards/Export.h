// Symbol visibility of the ornithcomwizards package: the creators the
// enterprise wizards derive from, FilterExpertFile and what tests call.
#pragma once

#include "rtl/Export.h"

#if defined(ornithcomwizards_EXPORTS)
#define ORNITHCOMWIZARDS_EXPORT KX_DECL_EXPORT
#else
#define ORNITHCOMWIZARDS_EXPORT KX_DECL_IMPORT
#endif
