// The host's to-do interface unit: the priority type of to-do items and
// FormatItem, which builds the body of a to-do comment from an item's fields.
// A file's updater wraps the body into a comment of its language; parsed
// again, the comment gives back the same text, owner, category, priority
// and checked state.
//
//     FormatItem(u" check", u"Ann", u"UI", 2, false)  // "TODO 2 -oAnn -cUI : check"
#pragma once

#include "rtl/Export.h"

#include <QString>

// 0 (none) to 5.
using TOTAToDoPriority = int;

namespace kx {

// "TODO" or "DONE", the priority when not 0, "-o" and the owner, "-c" and
// the category (each when not empty), then " :" and the text as it stands
// (its leading blank and line breaks kept).  A priority outside 0 to 5 is
// written as 0 (left out).
HOSTDESIGN_EXPORT QString FormatItem(const QString& Text, const QString& Owner, const QString& Category,
    TOTAToDoPriority Priority, bool Checked);

} // namespace kx
