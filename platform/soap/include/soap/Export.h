// Symbol visibility of the SOAP runtime (see rtl/Export.h).
#pragma once

#include "rtl/Export.h"

#if defined(soap_EXPORTS)
#define SOAP_EXPORT KX_DECL_EXPORT // platform/soap: SOAP runtime
#else
#define SOAP_EXPORT KX_DECL_IMPORT
#endif
