// Symbol visibility of the DadoVAD binding design package (see rtl/Export.h).
#pragma once

#include "rtl/Export.h"

#if defined(bindingaccesseditors_EXPORTS)
#define BINDINGACCESSEDITORS_EXPORT KX_DECL_EXPORT // components/design/bindingaccesseditors
#else
#define BINDINGACCESSEDITORS_EXPORT KX_DECL_IMPORT
#endif
