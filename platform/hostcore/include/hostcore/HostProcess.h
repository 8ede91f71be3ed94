// What kind of process the packages run in: the IDE host executable, or a
// program of its own (the stand-alone translation workspace, a test).  The
// IDE host says so at start-up, before it loads any package; nothing infers
// it from the modules that happen to be loaded.
#pragma once

#include "rtl/Export.h"

namespace kx {

// True only inside the IDE host executable.
HOSTCORE_EXPORT bool runningInIDE();
// Called by the IDE host's main program (and by tests that play it).
HOSTCORE_EXPORT void setRunningInIDE(bool value);

} // namespace kx
