// The logging category of the deployment manager: what it caught and went on from.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcShipmentManager)
