// The logging category of the deployment manager, "kx.shipmentmanager".
#include "ShipmentLog.h"

Q_LOGGING_CATEGORY(lcShipmentManager, "kx.shipmentmanager")
