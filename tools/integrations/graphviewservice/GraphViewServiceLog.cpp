/*
 * Holds the one definition of the logging category the header declares.
 */
#include "GraphViewServiceLog.h"

Q_LOGGING_CATEGORY(lcGraphViewService, "kx.graphviewservice")
