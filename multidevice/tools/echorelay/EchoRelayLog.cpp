/*
 * Holds the single definition behind the category declared in the header.
 */
#include "EchoRelayLog.h"

Q_LOGGING_CATEGORY(lcEchoRelay, "kx.echorelay")
