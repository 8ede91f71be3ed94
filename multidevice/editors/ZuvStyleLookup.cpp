/*
 * Binds the style-lookup editors to string properties of ZUV classes. A fixed table names the
 * owner class, the property and the editor; the loop resolves the owner by name and puts the
 * registration handle into the caller's list. The owner classes must be findable before the call.
 */
#include "mdcontroleditors/ZuvStyleLookup.h"

#include "hostdesign/DesignRegistry.h"
#include "zuv/Registration.h"

void RegisterStyleLookupEditors(kx::RegistrationList& into)
{
    const struct {
        const char* owner;
        const char* property;
        TPropertyEditorClass editor;
    } bindings[] = {
        {"TStyledControl", "StyleLookup", &TStyleLookupProperty::Class},
        {"TCustomListBox", "StyleLookup", &TStyleLookupPropertyListBox::Class},
        {"TCustomLayer3D", "StyleLookup", &TStyleLookupProperty::Class},
        {"TCustomForm", "StyleLookup", &TStyleLookupProperty::Class},
        {"TListBoxItemStyleDefaults", "ItemStyle", &TDefaultListBoxItemStyleProperty::Class},
        {"TListBoxItemStyleDefaults", "GroupHeaderStyle", &TDefaultListBoxGroupHeaderStyleProperty::Class},
        {"TListBoxItemStyleDefaults", "GroupFooterStyle", &TDefaultListBoxGroupFooterStyleProperty::Class},
        {"TCustomListView", "StyleLookup", &TStyleLookupPropertyListView::Class},
        {"TEdit", "StyleLookup", &TStyleLookupPropertyEdit::Class},
        {"TCalendar", "StyleLookup", &TStyleLookupPropertyCalendar::Class},
        {"TCustomButton", "StyleLookup", &TStyleLookupPropertyButton::Class},
    };
    for (const auto& b : bindings) {
        TPersistentClass owner = Zuv::FindZuvClass(QString::fromLatin1(b.owner));
        // The first missing class ends the registration. Handles of the earlier rows are already
        // in `into` by then, so releasing them is up to the caller.
        if (!owner) throw EDesignRegistrationError(QStringLiteral("mdcontroleditors: no ZUV class %1").arg(QLatin1String(b.owner)));
        into << kx::addPropertyEditor(QStringLiteral("string"), owner, QString::fromLatin1(b.property), b.editor);
    }
}
