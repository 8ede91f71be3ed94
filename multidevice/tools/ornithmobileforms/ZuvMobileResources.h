// The text resources of the multi-device application and form commands.
#pragma once

#include "ornithhostcore/ModuleSources.h"

#include <span>

namespace ZuvMobileRes {
std::span<const TTextResource> TextResources();
inline const QString sIosIdeCmdResource = QStringLiteral("IOSIDECMD");
inline const QString sZuvMobileHrhIdeCmdResource = QStringLiteral("ZUVMOBILEHRHIDECmd");
} // namespace ZuvMobileRes
