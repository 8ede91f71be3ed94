// The package's logging category, "kx.comserverbase".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcComServerBase)
