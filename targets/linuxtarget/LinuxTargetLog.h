// The package's logging category, "kx.linuxtarget".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcLinuxTarget)
