// The package's logging category, "kx.connectionprofiles".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcConnectionProfiles)
