// Symbol visibility of the remoteagentclient package: what other packages, the
// host, tests and fuzz harnesses call across the library boundary is marked
// REMOTEAGENTCLIENT_EXPORT (exported while the package is built, imported
// elsewhere; rtl/Export.h says what is marked and why).
#pragma once

#include "rtl/Export.h"

#if defined(remoteagentclient_EXPORTS)
#define REMOTEAGENTCLIENT_EXPORT KX_DECL_EXPORT
#else
#define REMOTEAGENTCLIENT_EXPORT KX_DECL_IMPORT
#endif
