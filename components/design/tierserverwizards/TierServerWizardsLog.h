// The package's logging category, "kx.tierserverwizards".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcTierServerWizards)
