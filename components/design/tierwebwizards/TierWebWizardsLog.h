// The package's logging category, "kx.tierwebwizards".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcTierWebWizards)
