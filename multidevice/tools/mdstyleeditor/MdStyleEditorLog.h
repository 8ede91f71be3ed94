// The package's logging category, "kx.mdstyleeditor".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcMdStyleEditor)
