/*
 * Defines the logging category that the header declares, giving it one definition.
 */
#include "OrnithLoomFormsLog.h"

Q_LOGGING_CATEGORY(lcOrnithLoomForms, "kx.ornithloomforms")
