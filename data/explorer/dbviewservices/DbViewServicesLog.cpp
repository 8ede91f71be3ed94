/*
 * Gives the logging category declared in the header its definition and name.
 */
#include "DbViewServicesLog.h"

Q_LOGGING_CATEGORY(lcDbViewServices, "kx.dbviewservices")
