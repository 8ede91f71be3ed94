// The style designer's real pieces (structure tree, design form, tool bar,
// preview) installed in the controller's slots while the package is there.
#pragma once

#include "mdstyleeditor/Export.h"

namespace ZuvStyleDesignerParts {
// Installs the makers of the real pieces (again, when called again).
MDSTYLEEDITOR_EXPORT void Register();
// Puts back the makers there were before.
MDSTYLEEDITOR_EXPORT void finalization();
} // namespace ZuvStyleDesignerParts
