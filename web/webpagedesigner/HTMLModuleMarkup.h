// What the module handlers ask of the markup parser's side (the region
// parser and the markup completion manager), kept apart from the units
// that see the browser control: the two share type names.
#pragma once

#include "hostdesign/ModuleRegionsIntf.h"

#include <QString>

namespace kx::designer {
// The region parser's folding regions and errors of a file.
TOTARegions markupRegions(const QString& FileName);
TOTAErrors markupErrors(const QString& FileName);
// Whether the markup completion manager handles the file.
bool markupManagerHandles(const QString& FileName);
} // namespace kx::designer
