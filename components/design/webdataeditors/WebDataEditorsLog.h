// The package's logging category, "kx.webdataeditors".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcWebDataEditors)
