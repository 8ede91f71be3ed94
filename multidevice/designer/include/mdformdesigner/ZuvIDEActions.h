// The IDE's action-list editor over ZUV actions: copying one action onto
// another.  Loom actions (the IDE's own) and ZUV actions may be mixed.
#pragma once

#include "mdformdesigner/Export.h"

#include "loom/Component.h"

namespace ZuvIDEActions {

// Copies Source onto Destination when both are actions (Loom TAction or
// ZUV TCustomAction; anything else is left alone, false).  The caption is
// Source's when it differs from Source's name, else Destination's own name;
// then the hint, the image index and, where both kinds hold them, the
// checked and enabled states, the help context, the visibility and the
// shortcut.
MDFORMDESIGNER_EXPORT bool AssignAction(TComponent* Source, TComponent* Destination);

} // namespace ZuvIDEActions
