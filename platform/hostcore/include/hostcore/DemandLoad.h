// The host's demand-load states of packages: a package's registration may
// ask the host not to demand-load it, so that it is loaded with the IDE.
// The stand-in records what each package asked (kx::currentPackage()).
#pragma once

#include "rtl/Export.h"

#include <QString>

enum TDemandLoadState { dlDefault, dlDisable };

// Records the state for the package whose registration runs now.
HOSTCORE_EXPORT void ForceDemandLoadState(TDemandLoadState state);

namespace kx {
// The state a package asked for; dlDefault when it asked nothing.
HOSTCORE_EXPORT TDemandLoadState demandLoadState(const QString& package);
} // namespace kx
