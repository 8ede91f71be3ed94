/*
 * Defines the logging category once for all users of the header.
 */
#include "DevicePreviewLog.h"

Q_LOGGING_CATEGORY(lcDevicePreview, "kx.devicepreview")
