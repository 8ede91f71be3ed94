// The logging category of the page designer, "kx.webpagedesigner".
#include "DesignerLog.h"

Q_LOGGING_CATEGORY(lcWebPageDesigner, "kx.webpagedesigner")
