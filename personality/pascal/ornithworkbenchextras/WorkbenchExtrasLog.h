// The logging category of the Ornith workbench extras: what it caught and went on from.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcWorkbenchExtras)
