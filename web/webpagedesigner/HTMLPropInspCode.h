// The code-editor side of the inspector bridge (HTMLPropInspCode.cpp): the
// tag at the code editor's caret as the shared markup parser left it.  No
// unit sees the markup parser's and the browser control's headers together,
// so the bridge reaches the parser through these.
#pragma once

#include "hostdesign/EditorIntf.h"

#include <QString>

namespace kx::designer {
// Rewrites the attribute of the caret's tag in the view to Value (an empty
// value removes it), then parses the view's text up to its caret again.
// The completion manager replaces the value while it writes.  False when
// nothing was written.
bool writeCaretTagAttribute(const IPtr<IOTAEditView>& View, const QString& Name, const QString& Value);
// Runs the attribute editor of the caret's tag's attribute in the view (an
// event attribute opened by double click goes to its handler); when the
// editor does not handle it, the attribute is written with its current
// value.  Then the view is parsed up to its caret again.
void editCaretTagAttribute(const IPtr<IOTAEditView>& View, const QString& Name, bool EventByDblClick);
// Parses the view's text up to its caret again.
void reparseToCaret(const IPtr<IOTAEditView>& View);
} // namespace kx::designer
