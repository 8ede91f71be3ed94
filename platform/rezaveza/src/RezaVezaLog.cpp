// The logging category of the remote-method library, "kx.rezaveza".
#include "RezaVezaLog.h"

Q_LOGGING_CATEGORY(lcRezaVeza, "kx.rezaveza")
