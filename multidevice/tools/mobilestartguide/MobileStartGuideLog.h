// The package's logging category, "kx.mobilestartguide".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcMobileStartGuide)
