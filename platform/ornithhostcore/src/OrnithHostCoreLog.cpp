// The logging category of the host's Ornith core, "kx.ornithhostcore".
#include "OrnithHostCoreLog.h"

Q_LOGGING_CATEGORY(lcOrnithHostCore, "kx.ornithhostcore")
