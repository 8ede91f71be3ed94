// Symbol visibility of the DadoVAD data-access library (see rtl/Export.h).
#pragma once

#include "rtl/Export.h"

#if defined(dadovad_EXPORTS)
#define DADOVAD_EXPORT KX_DECL_EXPORT // platform/dadovad: DadoVAD connections over Qt SQL
#else
#define DADOVAD_EXPORT KX_DECL_IMPORT
#endif
