// The style-lookup property editors (unit ZuvStyleLookup) and their
// registration, which the package's registration calls last.
//
// A control's StyleLookup offers the names of the top-level elements of the
// style in use that resemble the control's default style name (the form's
// style book's style, else the active style for the form), each drawn in
// the drop-down with a small picture of the element.  A form's own
// StyleLookup offers backgrounds, tool bars, panels and status bars.
#pragma once

#include "mdcontroleditors/EditorClasses.h"

#include "hostcore/RegistrationList.h"

#include <QString>

class TZuvObject;
namespace Zuv {
class TCustomForm;
class TStyledControl;
class TStyleDescription;
} // namespace Zuv

class MDCONTROLEDITORS_EXPORT TStyleLookupPropertyValues : public TStringProperty {
public:
    using TStringProperty::TStringProperty;
    static const TPropertyEditorClassInfo Class;
    // A value list kept in the order given, multi-select, revertable.
    TPropertyAttributes GetAttributes() override;
    // Errors are shown as a message and swallowed.
    QString GetValue() override;
    void GetValues(const TGetStrProc& proc) override;
    void SetValue(const QString& value) override;

    // The edited control (null for none), its default style name in lower
    // case without the trailing "style", and the form it is on.
    virtual void GetStyledControl(Zuv::TStyledControl*& control, QString& baseName, Zuv::TCustomForm*& scene);
    // Whether an element (its style name in lower case) is left out for the
    // base name.
    virtual bool SkipStyle(const QString& baseName, const QString& styleName);
    // Whether an element is left out of a form's list.
    virtual bool SkipSceneStyle(const QString& styleName);

protected:
    // The description of the style the edited object's platform uses
    // (asked of the style behaviour); null when any step gives nothing.
    Zuv::TStyleDescription* CurrentStyleDescription();
    // The style of the scene's style book, else the active style.
    static TZuvObject* StyleOfScene(Zuv::TCustomForm* scene, bool* fromBook = nullptr);
};

class MDCONTROLEDITORS_EXPORT TStyleLookupProperty : public TStyleLookupPropertyValues,
                                                     public ICustomPropertyListDrawing {
public:
    KX_INTERFACES(IProperty160, IPropertyDescription, IWideProperty10, IPropertyKind, ICustomPropertyListDrawing)
    using TStyleLookupPropertyValues::TStyleLookupPropertyValues;
    static const TPropertyEditorClassInfo Class;
    static constexpr int kEntryHeight = 38;
    void ListMeasureWidth(const QString&, QPainter&, int&) override {}
    void ListMeasureHeight(const QString&, QPainter&, int& height) override { height = kEntryHeight; }
    // A picture of the element of that name (when the style has one), then
    // its name, which is drawn in every case.
    void ListDrawValue(const QString& value, QPainter& canvas, const QRect& rect, bool selected) override;
};

// The list view's names, without pictures.
MDCE_PROPERTY_EDITOR(TStyleLookupPropertyListView, TStyleLookupPropertyValues)

#define MDCE_STYLE_LOOKUP_EDITOR(Name)                                                                                 \
    class MDCONTROLEDITORS_EXPORT Name : public TStyleLookupProperty {                                                 \
    public:                                                                                                            \
        using TStyleLookupProperty::TStyleLookupProperty;                                                              \
        static const TPropertyEditorClassInfo Class;                                                                   \
        bool SkipStyle(const QString& baseName, const QString& styleName) override;                                    \
    };
MDCE_STYLE_LOOKUP_EDITOR(TStyleLookupPropertyButton)
MDCE_STYLE_LOOKUP_EDITOR(TStyleLookupPropertyEdit)
MDCE_STYLE_LOOKUP_EDITOR(TStyleLookupPropertyCalendar)
MDCE_STYLE_LOOKUP_EDITOR(TStyleLookupPropertyListBox)
#undef MDCE_STYLE_LOOKUP_EDITOR

// A list box's default item styles: the base name is the item class's.
class MDCONTROLEDITORS_EXPORT TListBoxDefaultsProperty : public TStyleLookupProperty {
public:
    using TStyleLookupProperty::TStyleLookupProperty;
    void GetStyledControl(Zuv::TStyledControl*& control, QString& baseName, Zuv::TCustomForm*& scene) override;
    virtual QString GetItemClassName() = 0;
};
#define MDCE_LIST_BOX_DEFAULTS(Name, Item)                                                                             \
    class MDCONTROLEDITORS_EXPORT Name : public TListBoxDefaultsProperty {                                             \
    public:                                                                                                            \
        using TListBoxDefaultsProperty::TListBoxDefaultsProperty;                                                      \
        static const TPropertyEditorClassInfo Class;                                                                   \
        QString GetItemClassName() override { return QStringLiteral(Item); }                                           \
    };
MDCE_LIST_BOX_DEFAULTS(TDefaultListBoxItemStyleProperty, "TListBoxItem")
MDCE_LIST_BOX_DEFAULTS(TDefaultListBoxGroupHeaderStyleProperty, "TListBoxGroupHeader")
MDCE_LIST_BOX_DEFAULTS(TDefaultListBoxGroupFooterStyleProperty, "TListBoxGroupFooter")
#undef MDCE_LIST_BOX_DEFAULTS

// Binds the eleven style-lookup editors; the handles go into `into`.
MDCONTROLEDITORS_EXPORT void RegisterStyleLookupEditors(kx::RegistrationList& into);
