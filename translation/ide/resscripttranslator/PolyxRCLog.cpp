// The logging category of the resource script translator, "kx.resscripttranslator".
#include "PolyxRCLog.h"

Q_LOGGING_CATEGORY(lcResScriptTranslator, "kx.resscripttranslator")
