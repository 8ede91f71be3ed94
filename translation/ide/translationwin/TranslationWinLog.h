// The package's logging category, "kx.translationwin".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcTranslationWin)
