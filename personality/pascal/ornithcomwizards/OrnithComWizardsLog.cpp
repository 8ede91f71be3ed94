/*
 * Defines, exactly once, the logging category declared in the header.
 */
#include "OrnithComWizardsLog.h"

Q_LOGGING_CATEGORY(lcOrnithComWizards, "kx.ornithcomwizards")
