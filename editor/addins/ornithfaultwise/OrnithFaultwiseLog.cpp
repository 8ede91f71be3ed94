/*
 * Defines the logging category that the package's header declares for sharing.
 */
#include "OrnithFaultwiseLog.h"

Q_LOGGING_CATEGORY(lcOrnithFaultwise, "kx.ornithfaultwise")
