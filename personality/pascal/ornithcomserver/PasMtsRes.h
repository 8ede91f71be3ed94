// The text resources of the transactional wizards' package.
#pragma once

#include "ornithhostcore/ModuleSources.h"

#include <span>

namespace PasMtsRes {
std::span<const TTextResource> TextResources();
}
