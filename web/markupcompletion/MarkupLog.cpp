// The logging category of markup completion, "kx.markupcompletion".
#include "MarkupLog.h"

Q_LOGGING_CATEGORY(lcMarkupCompletion, "kx.markupcompletion")
