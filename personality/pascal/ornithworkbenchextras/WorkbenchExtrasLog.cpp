// The logging category of the Ornith workbench extras, "kx.ornithworkbenchextras".
#include "WorkbenchExtrasLog.h"

Q_LOGGING_CATEGORY(lcWorkbenchExtras, "kx.ornithworkbenchextras")
