// Symbol visibility of the SQL-driver design package (see rtl/Export.h).
#pragma once

#include "rtl/Export.h"

#if defined(sqldrivereditors_EXPORTS)
#define SQLDRIVEREDITORS_EXPORT KX_DECL_EXPORT // components/design/sqldrivereditors
#else
#define SQLDRIVEREDITORS_EXPORT KX_DECL_IMPORT
#endif
