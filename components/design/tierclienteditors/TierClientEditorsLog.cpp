/*
 * Defines the logging category that the package's header declares.
 */
#include "TierClientEditorsLog.h"

Q_LOGGING_CATEGORY(lcTierClientEditors, "kx.tierclienteditors")
