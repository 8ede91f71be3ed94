// Symbol visibility of the VQE engine and its class library (see rtl/Export.h).
#pragma once

#include "rtl/Export.h"

#if defined(vqe_EXPORTS)
#define VQE_EXPORT KX_DECL_EXPORT // platform/vqe: the VQE engine stand-in and vqertl
#else
#define VQE_EXPORT KX_DECL_IMPORT
#endif
