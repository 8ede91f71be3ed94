// What connects the style designer to the form designer: the style book's
// component editor (double-clicking a style book opens the designer), and
// the routine that opens the one style designer view.
#pragma once

#include "mdstyleeditor/Export.h"

#include "hostdesign/DesignRegistry.h"
#include "hostdesign/PropertyEditors.h"
#include "zuv/Styles.h"

class MDSTYLEEDITOR_EXPORT TStyleBookEditor : public TComponentEditor {
public:
    using TComponentEditor::TComponentEditor;
    static const TComponentEditorClassInfo Class;
    // Opens the designer on the book's current item.
    void Edit() override;
};

// Opens the style designer on the item's book.  An open view is kept when
// the book is its own working copy; any other open view is asked to close
// first (its apply question still offers Cancel), and when it stays open
// it is shown again and no new view is made.
MDSTYLEEDITOR_EXPORT void ShowStyleDesigner(Zuv::TStyleCollectionItem* item, int index, const IPtr<IDesigner>& designer);
// The same for a book without an item yet (the designer starts on an
// empty default style).
MDSTYLEEDITOR_EXPORT void ShowStyleDesigner(Zuv::TStyleBook* book, int index, const IPtr<IDesigner>& designer);
