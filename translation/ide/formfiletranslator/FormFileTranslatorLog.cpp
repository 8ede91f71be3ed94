/*
 * Defines the logging category that its header declares for other sources.
 */
#include "FormFileTranslatorLog.h"

Q_LOGGING_CATEGORY(lcFormFileTranslator, "kx.formfiletranslator")
