// The package's logging category, "kx.ornithlinux".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcOrnithLinux)
