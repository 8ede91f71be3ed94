// The package's logging category, "kx.ornithcomwizards".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcOrnithComWizards)
