// The text resources of the Loom package and their names.
#pragma once

#include "ornithhostcore/ModuleSources.h"

#include <span>

namespace LoomRes {
std::span<const TTextResource> TextResources();
// The names the package's resource strings give.
inline const QString sLoomIdeCmdResource = QStringLiteral("LOOMIDECMD");
inline const QString sTilvoLoomIdeCmdResource = QStringLiteral("TILVOLOOMIDECMD");
} // namespace LoomRes
