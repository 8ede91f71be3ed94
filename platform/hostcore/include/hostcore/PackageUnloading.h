// The loader's word that a package is about to finalize: services that keep
// objects a package made (the inspector's rows and their property editors,
// selections given to it) let them go while the package's code is still
// loaded.  Sent with the package's name before its Finalize runs, whether
// the package is unloaded on its own (on demand, by another package) or
// with the rest at the host's end.
#pragma once

#include "hostcore/Events.h"

#include <QString>

namespace kx {

HOSTCORE_EXPORT TMulticastEvent<const QString&>& PackageFinalizing();

} // namespace kx
