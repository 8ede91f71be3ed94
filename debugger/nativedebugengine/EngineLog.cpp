// The logging category of the native debug engine, "kx.nativedebugengine".
#include "EngineLog.h"

Q_LOGGING_CATEGORY(lcEngine, "kx.nativedebugengine")
