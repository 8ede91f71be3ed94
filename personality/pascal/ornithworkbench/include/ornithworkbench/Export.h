// Symbol visibility of the ornithworkbench package: what other packages
// (the framework creators derive from its component creator), the host,
// tests and fuzz harnesses call is marked ORNITHWORKBENCH_EXPORT.
#pragma once

#include "rtl/Export.h"

#if defined(ornithworkbench_EXPORTS)
#define ORNITHWORKBENCH_EXPORT KX_DECL_EXPORT
#else
#define ORNITHWORKBENCH_EXPORT KX_DECL_IMPORT
#endif
