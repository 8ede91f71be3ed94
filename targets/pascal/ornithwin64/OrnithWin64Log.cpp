/*
 * Defines the logging category its header declares, once for the package.
 */
#include "OrnithWin64Log.h"

Q_LOGGING_CATEGORY(lcOrnithWin64, "kx.ornithwin64")
