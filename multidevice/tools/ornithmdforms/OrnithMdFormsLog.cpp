/*
 * Defines the logging category that the package's header declares.
 */
#include "OrnithMdFormsLog.h"

Q_LOGGING_CATEGORY(lcOrnithMdForms, "kx.ornithmdforms")
