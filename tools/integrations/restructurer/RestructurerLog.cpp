/*
 * Defines the logging category that the package's header declares.
 */
#include "RestructurerLog.h"

Q_LOGGING_CATEGORY(lcRestructurer, "kx.restructurer")
