/*
 * Defines the logging category that the header declares, once for the package.
 */
#include "AzureEditorsLog.h"

Q_LOGGING_CATEGORY(lcAzureEditors, "kx.azureeditors")
