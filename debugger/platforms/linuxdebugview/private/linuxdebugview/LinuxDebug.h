// The package's unit: registration of the Linux 64-bit debugger with the
// host once the main form exists and the host knows "Linux64".
#pragma once

#include "linuxdebugview/Export.h"

class TDebugger;

namespace LinuxDebug {
LINUXDEBUGVIEW_EXPORT void IDERegister();
LINUXDEBUGVIEW_EXPORT void finalization();
// The registered debugger; null until registered.
LINUXDEBUGVIEW_EXPORT TDebugger* Instance();
} // namespace LinuxDebug
