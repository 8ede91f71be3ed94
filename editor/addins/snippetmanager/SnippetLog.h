// The package's logging category, kx.snippetmanager.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcSnippets)
