/*
 * Holds the out-of-line destructor of the plug-in connection type.
 */
#include "dbviewservices/DriverPlugin.h"

namespace DriverPlugin {

TPluginConnection::~TPluginConnection() = default;

} // namespace DriverPlugin
