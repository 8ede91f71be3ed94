// The package's logging category, "kx.ornithmdforms".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcOrnithMdForms)
