// The package's logging category, "kx.tierclienteditors".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcTierClientEditors)
