// The package's logging category, "kx.androidtarget".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcAndroidTarget)
