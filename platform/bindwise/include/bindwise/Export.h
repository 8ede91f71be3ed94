// Symbol visibility of the binding-expression engine (see rtl/Export.h).
#pragma once

#include "rtl/Export.h"

#if defined(bindwise_EXPORTS)
#define BINDWISE_EXPORT KX_DECL_EXPORT // platform/bindwise: binding expressions
#else
#define BINDWISE_EXPORT KX_DECL_IMPORT
#endif
