// The package's logging category, "kx.echorelay".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcEchoRelay)
