/*
 * Holds the single definition of the category that the header declares.
 */
#include "OrnithComServerLog.h"

Q_LOGGING_CATEGORY(lcOrnithComServer, "kx.ornithcomserver")
