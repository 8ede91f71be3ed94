/*
 * Holds the one definition of the logging category that the header declares.
 */
#include "MdControlEditorsLog.h"

Q_LOGGING_CATEGORY(lcMdControlEditors, "kx.mdcontroleditors")
