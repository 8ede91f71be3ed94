// The text resources of the Android service commands.
#pragma once

#include "ornithhostcore/ModuleSources.h"

#include <span>

namespace AndroidServicesRes {
std::span<const TTextResource> TextResources();
inline const QString sAndroidServicesCmdResource = QStringLiteral("ANDROIDSERVICESCMD");
} // namespace AndroidServicesRes
