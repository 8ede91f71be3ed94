/*
 * Defines the logging category that the help window's messages go to.
 */
#include "MobileStartGuideLog.h"

Q_LOGGING_CATEGORY(lcMobileStartGuide, "kx.mobilestartguide")
