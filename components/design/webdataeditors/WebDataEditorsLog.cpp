/*
 * Defines the logging category that the header declares for the package.
 */
#include "WebDataEditorsLog.h"

Q_LOGGING_CATEGORY(lcWebDataEditors, "kx.webdataeditors")
