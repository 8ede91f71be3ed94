/*
 * Holds the single definition behind the logging category the header declares.
 */
#include "ModelBridgeLog.h"

Q_LOGGING_CATEGORY(lcModelBridge, "kx.modelbridge")
