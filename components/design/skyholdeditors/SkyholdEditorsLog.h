// The package's logging category, "kx.skyholdeditors".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcSkyholdEditors)
