/*
 * Holds the one definition of the logging category its header declares.
 */
#include "TierTransportEditorsLog.h"

Q_LOGGING_CATEGORY(lcTierTransportEditors, "kx.tiertransporteditors")
