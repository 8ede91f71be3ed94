// Symbol visibility of the application-server design package (see rtl/Export.h).
#pragma once

#include "rtl/Export.h"

#if defined(skyholdeditors_EXPORTS)
#define SKYHOLDEDITORS_EXPORT KX_DECL_EXPORT // components/design/skyholdeditors
#else
#define SKYHOLDEDITORS_EXPORT KX_DECL_IMPORT
#endif
