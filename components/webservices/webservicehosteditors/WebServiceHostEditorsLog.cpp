/*
 * Defines the logging category that the package's header declares.
 */
#include "WebServiceHostEditorsLog.h"

Q_LOGGING_CATEGORY(lcWebServiceHostEditors, "kx.webservicehosteditors")
