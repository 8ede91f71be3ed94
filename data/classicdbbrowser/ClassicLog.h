// The logging category of the classic database explorer: what it caught and went on from.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcClassicDbBrowser)
