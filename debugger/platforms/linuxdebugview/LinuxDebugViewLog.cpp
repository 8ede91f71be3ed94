// The logging category of the Linux debugger views, "kx.linuxdebugview".
#include "LinuxDebugViewLog.h"

Q_LOGGING_CATEGORY(lcLinuxDebugView, "kx.linuxdebugview")
