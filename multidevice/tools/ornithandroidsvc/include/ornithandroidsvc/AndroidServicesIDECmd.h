// The Android service commands: their registration ends with the shared
// framework and designer steps.  (The service modules, gallery item and
// services manager come with the gallery.)
#pragma once

#include "ornithandroidsvc/Export.h"

namespace AndroidServicesIDECmd {

ORNITHANDROIDSVC_EXPORT void IDERegister();

} // namespace AndroidServicesIDECmd
