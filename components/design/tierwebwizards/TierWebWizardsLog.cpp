/*
 * Holds the one definition of the logging category its header declares.
 */
#include "TierWebWizardsLog.h"

Q_LOGGING_CATEGORY(lcTierWebWizards, "kx.tierwebwizards")
