// The logging category of the web-service importer, "kx.webserviceeditors".
#include "WSLog.h"

Q_LOGGING_CATEGORY(lcWebServiceEditors, "kx.webserviceeditors")
