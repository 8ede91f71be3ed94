// The logging category of the translation kernel, "kx.translationkernel".
#include "PolyxLog.h"

Q_LOGGING_CATEGORY(lcTranslationKernel, "kx.translationkernel")
