// Symbol visibility of the multi-tier client design package (see rtl/Export.h).
#pragma once

#include "rtl/Export.h"

#if defined(tierclienteditors_EXPORTS)
#define TIERCLIENTEDITORS_EXPORT KX_DECL_EXPORT // components/design/tierclienteditors
#else
#define TIERCLIENTEDITORS_EXPORT KX_DECL_IMPORT
#endif
