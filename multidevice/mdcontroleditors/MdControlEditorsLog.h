// The package's logging category, "kx.mdcontroleditors".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcMdControlEditors)
