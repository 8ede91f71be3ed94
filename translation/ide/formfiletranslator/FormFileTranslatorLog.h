// The package's logging category, "kx.formfiletranslator".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcFormFileTranslator)
