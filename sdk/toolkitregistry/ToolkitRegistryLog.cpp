// The logging category of the SDK manager, "kx.toolkitregistry".
#include "ToolkitRegistryLog.h"

Q_LOGGING_CATEGORY(lcToolkitRegistry, "kx.toolkitregistry")
