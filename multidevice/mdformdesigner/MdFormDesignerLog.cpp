/*
 * Defines the logging category that the header declares, in one place.
 */
#include "MdFormDesignerLog.h"

Q_LOGGING_CATEGORY(lcMdFormDesigner, "kx.mdformdesigner")
