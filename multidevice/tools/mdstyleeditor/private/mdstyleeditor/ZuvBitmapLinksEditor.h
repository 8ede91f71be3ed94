// The inspector's way into the bitmap links editor: the row of a style
// object's links (or of its tinted stages' links) opens the editor on them.
#pragma once

#include "mdstyleeditor/Export.h"

#include "hostdesign/PropertyEditors.h"

class MDSTYLEEDITOR_EXPORT TBitmapLinksProperty : public TClassProperty {
public:
    using TClassProperty::TClassProperty;
    static const TPropertyEditorClassInfo Class;
    // A dialog, without sub-properties or multiple selection.
    TPropertyAttributes GetAttributes() override;
    void Edit() override;
};

namespace ZuvBitmapLinksEditor {
// Binds the row and lets the links editor open the multi-resolution
// bitmap editor; finalization takes both back.
MDSTYLEEDITOR_EXPORT void Register();
MDSTYLEEDITOR_EXPORT void finalization();
} // namespace ZuvBitmapLinksEditor
