/*
 * Defines the logging category that the package's sources share through the header.
 */
#include "TranslationWinLog.h"

Q_LOGGING_CATEGORY(lcTranslationWin, "kx.translationwin")
