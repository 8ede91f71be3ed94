// Symbol visibility of the comserverbase package.
#pragma once

#include "rtl/Export.h"

#if defined(comserverbase_EXPORTS)
#define COMSERVERBASE_EXPORT KX_DECL_EXPORT
#else
#define COMSERVERBASE_EXPORT KX_DECL_IMPORT
#endif
