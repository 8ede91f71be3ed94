// The logging category of the Ornith personality, "kx.ornithworkbench".
#include "WorkbenchLog.h"

Q_LOGGING_CATEGORY(lcWorkbench, "kx.ornithworkbench")
