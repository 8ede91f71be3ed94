// The iOS designer behaviours' unit sections.
#pragma once

#include "iostarget/iOSPlatform.h"

namespace IDEiOSBehaviors {
IOSTARGET_EXPORT void initialization();
IOSTARGET_EXPORT void finalization();
} // namespace IDEiOSBehaviors
