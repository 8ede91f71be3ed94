// The logging category of the remote agent client, "kx.remoteagentclient".
#include "RALog.h"

Q_LOGGING_CATEGORY(lcRemoteAgentClient, "kx.remoteagentclient")
