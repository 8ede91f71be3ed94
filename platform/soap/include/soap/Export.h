// Symbol visibility of the SOAP runtime, both of its libraries (soapcore and
// soap, see CMakeLists.txt; rtl/Export.h says what is marked and why).
#pragma once

#include "rtl/Export.h"

#if defined(soap_EXPORTS) || defined(soapcore_EXPORTS)
#define SOAP_EXPORT KX_DECL_EXPORT // platform/soap: SOAP runtime
#else
#define SOAP_EXPORT KX_DECL_IMPORT
#endif
