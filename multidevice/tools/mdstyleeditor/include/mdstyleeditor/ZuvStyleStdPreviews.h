// The standard preview classes of the style designer: buttons, edits,
// check boxes, list boxes, grids, group boxes, tab controls, switches and
// track bars, each known by words in the style name.
#pragma once

#include "mdstyleeditor/ZuvStylePreviewFrm.h"

// The nine classes in the order Register registers them.
MDSTYLEEDITOR_EXPORT QList<TStylePreviewClass> StandardStylePreviews();

namespace ZuvStyleStdPreviews {
// Registers the standard classes (the package's registration).
MDSTYLEEDITOR_EXPORT void Register();
MDSTYLEEDITOR_EXPORT void finalization();
} // namespace ZuvStyleStdPreviews
