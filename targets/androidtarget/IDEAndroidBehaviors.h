// The Android designer behaviours' unit sections.
#pragma once

#include "androidtarget/AndroidPlatform.h"

namespace IDEAndroidBehaviors {
ANDROIDTARGET_EXPORT void initialization();
ANDROIDTARGET_EXPORT void finalization();
} // namespace IDEAndroidBehaviors
