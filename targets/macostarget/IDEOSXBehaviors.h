// The macOS designer behaviours' unit sections.
#pragma once

#include "macostarget/OSXPlatform.h"

namespace IDEOSXBehaviors {
MACOSTARGET_EXPORT void initialization();
MACOSTARGET_EXPORT void finalization();
} // namespace IDEOSXBehaviors
