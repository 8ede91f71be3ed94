// The logging category of the remote agent client: what it caught and went on from.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcRemoteAgentClient)
