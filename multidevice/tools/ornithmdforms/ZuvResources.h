// The text resources of the ZUV package and their names.
#pragma once

#include "ornithhostcore/ModuleSources.h"

#include <span>

namespace ZuvRes {
std::span<const TTextResource> TextResources();
// The names the package's resource strings give.
inline const QString sZuvIdeCmdResource = QStringLiteral("ZUVIDECMD");
inline const QString sZuvHrhIdeCmdResource = QStringLiteral("ZUVHRHIDECMD");
inline const QString sZuv3DIdeCmdResource = QStringLiteral("ZUV3DIDECMD");
} // namespace ZuvRes
