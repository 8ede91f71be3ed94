// The package's logging category, "kx.tiertransporteditors".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcTierTransportEditors)
