// The logging category of the debugger extras, "kx.debuggerextras".
#include "DebuggerExtrasLog.h"

Q_LOGGING_CATEGORY(lcDebuggerExtras, "kx.debuggerextras")
