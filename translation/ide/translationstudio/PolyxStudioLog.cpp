// The logging category of the translation studio, "kx.translationstudio".
#include "PolyxStudioLog.h"

Q_LOGGING_CATEGORY(lcTranslationStudio, "kx.translationstudio")
