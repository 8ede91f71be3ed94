// The text resources of the ZUV package and their names.
#pragma once

#include "ornithhostcore/ModuleSources.h"

#include <span>

namespace ZuvRes {
std::span<const TTextResource> TextResources();
// The tile-style sets: grid, split pane and blank.
std::span<const TTextResource> TilvoResources();
// The names the package's resource strings give.
inline const QString sZuvIdeCmdResource = QStringLiteral("ZUVIDECMD");
inline const QString sZuvHrhIdeCmdResource = QStringLiteral("ZUVHRHIDECMD");
inline const QString sZuv3DIdeCmdResource = QStringLiteral("ZUV3DIDECMD");
inline const QString sZuvTilvoIdeCmdResource = QStringLiteral("ZUVTILVOIDECMD");
inline const QString sZuvTilvoSplitIdeCmdResource = QStringLiteral("ZUVTILVOSPLITIDECMD");
inline const QString sZuvTilvoBlankIdeCmdResource = QStringLiteral("ZUVTILVOBLANKIDECMD");
} // namespace ZuvRes
