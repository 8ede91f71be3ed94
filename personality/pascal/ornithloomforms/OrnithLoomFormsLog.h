// The package's logging category, "kx.ornithloomforms".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcOrnithLoomForms)
