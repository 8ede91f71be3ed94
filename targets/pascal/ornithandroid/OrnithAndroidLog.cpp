/*
 * Defines the logging category its header declares, once for the package.
 */
#include "OrnithAndroidLog.h"

Q_LOGGING_CATEGORY(lcOrnithAndroid, "kx.ornithandroid")
