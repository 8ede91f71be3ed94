// What connects the style designer to the form designer: the style book's
// component editor (double-clicking a style book opens the designer), the
// "Resource" row of a style book's item (its ellipsis opens the designer
// on that item), and the routine that opens the one style designer view.
#pragma once

#include "mdstyleeditor/Export.h"

#include "mdcontroleditors/ZuvReg.h"

#include "hostdesign/CollectionEditor.h"
#include "hostdesign/DesignRegistry.h"
#include "hostdesign/PropertyEditors.h"
#include "zuv/Controls.h"
#include "zuv/Styles.h"

#include <QPointer>

class MDSTYLEEDITOR_EXPORT TStyleBookEditor : public TComponentEditor {
public:
    using TComponentEditor::TComponentEditor;
    static const TComponentEditorClassInfo Class;
    // Opens the designer on the book's current item.
    void Edit() override;
};

// The "Resource" row of a style book's item: "(Resource)", read-only, and
// its ellipsis opens the style designer on the item.
class MDSTYLEEDITOR_EXPORT TResourceProperty : public TClassProperty {
public:
    using TClassProperty::TClassProperty;
    static const TPropertyEditorClassInfo Class;
    TPropertyAttributes GetAttributes() override { return {paDialog, paReadOnly}; }
    QString GetValue() override;
    void Edit() override;
};

// A style book's "Styles" row: the host's collection editor window lists
// the items, and the one a person selects is shown in the Object
// Inspector.  Items are added, deleted and ordered by the style designer
// only, so the window offers none of that.
class MDSTYLEEDITOR_EXPORT TStyleCollectionProperty : public TCollectionWindowProperty {
public:
    using TCollectionWindowProperty::TCollectionWindowProperty;
    static const TPropertyEditorClassInfo Class;
    TColOptions GetColOptions() override { return 0; }
};

// Opens the style designer on the item's book.  An open view is kept when
// the book is its own working copy; any other open view is asked to close
// first (its apply question still offers Cancel), and when it stays open
// it is shown again and no new view is made.
MDSTYLEEDITOR_EXPORT void ShowStyleDesigner(Zuv::TStyleCollectionItem* item, int index,
                                            const IPtr<IDesigner>& designer);
// The same for a book without an item yet (the designer starts on an
// empty default style).
MDSTYLEEDITOR_EXPORT void ShowStyleDesigner(Zuv::TStyleBook* book, int index, const IPtr<IDesigner>& designer);

// A synthetic row on a control of the style being edited.
class MDSTYLEEDITOR_EXPORT TBaseControlProperty : public TCustomSyntheticProperty {
public:
    using TCustomSyntheticProperty::TCustomSyntheticProperty;
    Zuv::TControl* Control() const { return control_; }
    void SetControl(Zuv::TControl* control) { control_ = control; }
    TTypeKind GetKind() override { return tkInteger; }
    TPropertyAttributes GetAttributes() override { return {}; }

protected:
    // Stores the value when it is an integer and tells the designer; other
    // text changes nothing.
    void setFixed(const QString& value, bool width);

private:
    QPointer<Zuv::TControl> control_;
};

// The fixed width and height of a style's top-level object.
class MDSTYLEEDITOR_EXPORT TFixedWidthProperty : public TBaseControlProperty {
public:
    using TBaseControlProperty::TBaseControlProperty;
    QString GetName() override { return QStringLiteral("FixedWidth"); }
    QString GetValue() override { return QString::number(Control() ? Control()->FixedWidth : 0); }
    void SetValue(const QString& value) override { setFixed(value, true); }
};
class MDSTYLEEDITOR_EXPORT TFixedHeightProperty : public TBaseControlProperty {
public:
    using TBaseControlProperty::TBaseControlProperty;
    QString GetName() override { return QStringLiteral("FixedHeight"); }
    QString GetValue() override { return QString::number(Control() ? Control()->FixedHeight : 0); }
    void SetValue(const QString& value) override { setFixed(value, false); }
};

// Adds FixedHeight and FixedWidth just before the first HitTest row while
// one top-level object of a style (with a style name) is selected.
class MDSTYLEEDITOR_EXPORT TCustomPropertyFilter : public TSelectionEditor, public ISelectionPropertyFilter {
public:
    KX_INTERFACES(ISelectionEditor, ISelectionPropertyFilter)
    using TSelectionEditor::TSelectionEditor;
    static const TSelectionEditorClassInfo Class;
    void FilterProperties(const IPtr<IDesignerSelections>& selection, TPropertyList& properties) override;
};

namespace ZuvStyleEditors {
// The package's registrations, in order: the style book's component
// editor, the items' "Resource" row, the controls' property filter, then
// the book's "Styles" row.
MDSTYLEEDITOR_EXPORT void Register();
MDSTYLEEDITOR_EXPORT void finalization();
} // namespace ZuvStyleEditors
