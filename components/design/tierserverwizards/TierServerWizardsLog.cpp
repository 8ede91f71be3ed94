/*
 * Defines the logging category that the package's header declares for use.
 */
#include "TierServerWizardsLog.h"

Q_LOGGING_CATEGORY(lcTierServerWizards, "kx.tierserverwizards")
