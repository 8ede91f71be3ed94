// The package's logging category, "kx.bindingaccesseditors".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcBindingAccessEditors)
