/*
 * Defines the logging category once; a second definition in the package would break linking.
 */
#include "WorkbenchExtrasCategory.h"

Q_LOGGING_CATEGORY(lcWorkbenchExtras, "kx.workbenchextras")
