// The logging category of the run-time library, "kx.rtl".
#include "RtlLog.h"

Q_LOGGING_CATEGORY(lcRtl, "kx.rtl")
