// The logging category of the translation kernel: what it caught and went on from.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcTranslationKernel)
