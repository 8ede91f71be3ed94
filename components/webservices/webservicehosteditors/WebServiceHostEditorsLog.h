// The package's logging category, "kx.webservicehosteditors".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcWebServiceHostEditors)
