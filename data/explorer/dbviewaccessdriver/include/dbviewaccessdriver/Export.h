// Symbol visibility of the dbviewaccessdriver package (see rtl/Export.h).
#pragma once

#include "rtl/Export.h"

#if defined(dbviewaccessdriver_EXPORTS)
#define DBVIEWACCESSDRIVER_EXPORT KX_DECL_EXPORT
#else
#define DBVIEWACCESSDRIVER_EXPORT KX_DECL_IMPORT
#endif
