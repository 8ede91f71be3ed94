/*
 * Defines the logging category that the header declares for the package.
 */
#include "BindingAccessEditorsLog.h"

Q_LOGGING_CATEGORY(lcBindingAccessEditors, "kx.bindingaccesseditors")
