/*
 * Defines the logging category that the package's header only declares.
 */
#include "OrnithExtrasLog.h"

Q_LOGGING_CATEGORY(lcOrnithExtras, "kx.ornithextras")
