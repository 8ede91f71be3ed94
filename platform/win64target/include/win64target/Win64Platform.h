// The host's Win64 platform package: Initialize adds the Win64 platform
// object to the platform manager when the manager does not hold one.
#pragma once

#include "rtl/Export.h"

namespace Win64Platform {
WIN64TARGET_EXPORT void Initialize();
// Takes the platform away when Initialize added it (for the package that
// called Initialize, when it goes).
WIN64TARGET_EXPORT void Finalize();
} // namespace Win64Platform
