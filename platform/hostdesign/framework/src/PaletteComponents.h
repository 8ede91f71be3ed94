// The design registry's side of the palette: component entries come and go
// with their registrations, not credited to a package of their own.
#pragma once

#include "hostdesign/ToolPalette.h"

namespace kx::detail {
// Puts the item into the page's group (made when missing).
void addComponentPaletteItem(const QString& page, const IPtr<IOTABasePaletteItem>& item);
// Takes the item of that identifier out of the page's group, and the group
// away once it holds nothing more.
void removeComponentPaletteItem(const QString& page, const QString& idString);
} // namespace kx::detail
