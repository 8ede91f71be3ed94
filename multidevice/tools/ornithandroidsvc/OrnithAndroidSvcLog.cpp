/*
 * Defines the logging category once, so that including sources share it.
 */
#include "OrnithAndroidSvcLog.h"

Q_LOGGING_CATEGORY(lcOrnithAndroidSvc, "kx.ornithandroidsvc")
