// The text resources of the COM creators' package.
#pragma once

#include "ornithhostcore/ModuleSources.h"

#include <span>

namespace PasProCrtrs {
std::span<const TTextResource> TextResources();
}
