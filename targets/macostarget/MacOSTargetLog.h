// The logging category of the macOS target: what it caught and went on from.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcMacOSTarget)
