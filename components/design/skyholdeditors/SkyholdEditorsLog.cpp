/*
 * Defines, once for the whole package, the category object its header declares.
 */
#include "SkyholdEditorsLog.h"

Q_LOGGING_CATEGORY(lcSkyholdEditors, "kx.skyholdeditors")
