// Symbol visibility of the dbviewquilldriver package (see rtl/Export.h).
#pragma once

#include "rtl/Export.h"

#if defined(dbviewquilldriver_EXPORTS)
#define DBVIEWQUILLDRIVER_EXPORT KX_DECL_EXPORT
#else
#define DBVIEWQUILLDRIVER_EXPORT KX_DECL_IMPORT
#endif
