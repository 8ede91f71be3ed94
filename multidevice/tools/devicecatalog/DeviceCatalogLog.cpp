/*
 * Defines the category once, for the files that include the header.
 */
#include "DeviceCatalogLog.h"

Q_LOGGING_CATEGORY(lcDeviceCatalog, "kx.devicecatalog")
