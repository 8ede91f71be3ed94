#include "ConnectionProfilesLog.h"

Q_LOGGING_CATEGORY(lcConnectionProfiles, "kx.connectionprofiles")
