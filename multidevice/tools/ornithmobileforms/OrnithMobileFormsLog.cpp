/*
 * Defines the logging category object that the package's header merely declares.
 */
#include "OrnithMobileFormsLog.h"

Q_LOGGING_CATEGORY(lcOrnithMobileForms, "kx.ornithmobileforms")
