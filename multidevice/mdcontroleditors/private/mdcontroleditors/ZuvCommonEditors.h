// The common property and component editors, the gesture editors and the
// selection editors and property filters of the multi-device controls
// (unit ZuvReg), as the registration binds them.
#pragma once

#include "mdcontroleditors/EditorClasses.h"
#include "mdcontroleditors/ZuvBitmapEditors.h"
#include "mdcontroleditors/ZuvGestureEditors.h"

#include <QHash>

// Sub-objects edited as a whole: the row shows the kind in parentheses,
// and the dialog edits the sub-object.
class MDCONTROLEDITORS_EXPORT TBrushProperty : public TClassProperty {
public:
    using TClassProperty::TClassProperty;
    static const TPropertyEditorClassInfo Class;
    TPropertyAttributes GetAttributes() override;
    QString GetValue() override;
    // The brush designer on the first selected object's brush; its
    // changes go into the brush as they are made.
    void Edit() override;
};
class MDCONTROLEDITORS_EXPORT TPathDataProperty : public TClassProperty {
public:
    using TClassProperty::TClassProperty;
    static const TPropertyEditorClassInfo Class;
    TPropertyAttributes GetAttributes() override;
    QString GetValue() override;
    // The path designer with the path's text; OK writes the text back.
    void Edit() override;
};
class MDCONTROLEDITORS_EXPORT TFontProperty : public TClassProperty {
public:
    using TClassProperty::TClassProperty;
    static const TPropertyEditorClassInfo Class;
    TPropertyAttributes GetAttributes() override;
    // The font dialog set up from the first selected font; OK writes the
    // family, size and style into every selected one.
    void Edit() override;
};
class MDCONTROLEDITORS_EXPORT TMeshDataProperty : public TClassProperty {
public:
    using TClassProperty::TClassProperty;
    static const TPropertyEditorClassInfo Class;
    TPropertyAttributes GetAttributes() override;
    QString GetValue() override;
    void Edit() override {}
};
class MDCONTROLEDITORS_EXPORT TMeshCollectionProperty : public TPropertyEditor {
public:
    using TPropertyEditor::TPropertyEditor;
    static const TPropertyEditorClassInfo Class;
    TPropertyAttributes GetAttributes() override;
    QString GetValue() override;
    // The mesh collection editor on the first selected model; OK clears or
    // loads every selected model as the editor's command says.
    void Edit() override;
};
// The custom icon of a tab: the multi-resolution bitmap editor, then the
// tabs use the style element that shows a custom icon.
class MDCONTROLEDITORS_EXPORT TTabCustomIconProperty : public TMultiResBitmapProperty {
public:
    using TMultiResBitmapProperty::TMultiResBitmapProperty;
    static const TPropertyEditorClassInfo Class;
    void Edit() override;
};

// Texts.
// A style trigger ("IsMouseOver=true"); errors are shown, not raised.
class MDCONTROLEDITORS_EXPORT TTriggerProperty : public TStringProperty {
public:
    using TStringProperty::TStringProperty;
    static const TPropertyEditorClassInfo Class;
    TPropertyAttributes GetAttributes() override;
    QString GetValue() override;
    void GetValues(const TGetStrProc& proc) override;
    void SetValue(const QString& value) override;
};
// A font family: "(Default)" while no selected font stores one; the list
// holds the installed families.
class MDCONTROLEDITORS_EXPORT TFontNameProperty : public TStringProperty {
public:
    using TStringProperty::TStringProperty;
    static const TPropertyEditorClassInfo Class;
    TPropertyAttributes GetAttributes() override;
    QString GetValue() override;
    void GetValues(const TGetStrProc& proc) override;
};
// Lists of numbers of a mesh, checked before they are stored: triples or
// pairs of floats (blank or comma between them, a point as decimal
// separator), or integers separated by blanks.  A list that does not fit
// is shown as an error and the value stays.
class MDCONTROLEDITORS_EXPORT TStringOfFloatTripletsProperty : public TStringProperty {
public:
    using TStringProperty::TStringProperty;
    static const TPropertyEditorClassInfo Class;
    void SetValue(const QString& value) override;
};
class MDCONTROLEDITORS_EXPORT TStringOfFloatDoublesProperty : public TStringProperty {
public:
    using TStringProperty::TStringProperty;
    static const TPropertyEditorClassInfo Class;
    void SetValue(const QString& value) override;
};
class MDCONTROLEDITORS_EXPORT TStringOfIntegersProperty : public TStringProperty {
public:
    using TStringProperty::TStringProperty;
    static const TPropertyEditorClassInfo Class;
    void SetValue(const QString& value) override;
};
// The current language of a TLang, chosen in the language designer.
class MDCONTROLEDITORS_EXPORT TLangProperty : public TStringProperty {
public:
    using TStringProperty::TStringProperty;
    static const TPropertyEditorClassInfo Class;
    TPropertyAttributes GetAttributes() override;
    void Edit() override;
};
// Numbers.
class MDCONTROLEDITORS_EXPORT TFontSizeProperty : public TFloatProperty {
public:
    using TFloatProperty::TFloatProperty;
    static const TPropertyEditorClassInfo Class;
    QString GetValue() override;
};

// The host's shortcut editor with the multi-device texts: "(None)" for no
// shortcut, a value without a name as its number in parentheses, and a
// number in parentheses accepted as the value.
using THostShortCutProperty = ::TShortCutProperty;
namespace ZuvReg {
class MDCONTROLEDITORS_EXPORT TShortCutProperty : public THostShortCutProperty {
public:
    using THostShortCutProperty::THostShortCutProperty;
    static const TPropertyEditorClassInfo Class;
    QString GetValue() override;
    void GetValues(const TGetStrProc& proc) override;
    void SetValue(const QString& value) override;
};
} // namespace ZuvReg

// One verb: the host's action-list designer.
class MDCONTROLEDITORS_EXPORT TActionListEditor : public TComponentEditor {
public:
    using TComponentEditor::TComponentEditor;
    static const TComponentEditorClassInfo Class;
    void ExecuteVerb(int index) override;
    QString GetVerb(int index) override;
    int GetVerbCount() override { return 1; }
};
// One verb: runs the dialog.
class MDCONTROLEDITORS_EXPORT TCommonDialogEditor : public TComponentEditor {
public:
    using TComponentEditor::TComponentEditor;
    static const TComponentEditorClassInfo Class;
    void ExecuteVerb(int index) override;
    QString GetVerb(int index) override;
    int GetVerbCount() override { return 1; }
};
// A double-click opens the language designer.
class MDCONTROLEDITORS_EXPORT TLangEditor : public TComponentEditor {
public:
    using TComponentEditor::TComponentEditor;
    static const TComponentEditorClassInfo Class;
    void Edit() override;
};

// Shows an editor's error as the host shows messages (default position);
// nothing else happens.
MDCONTROLEDITORS_EXPORT void ShowEditorError(const std::exception& e);

// Filters of the inspector's rows and editors that name the units a form
// needs.
// The inspector's rows that mean nothing for the selection go: a property
// filter removes them from the list by name (any case), walking it from
// its end.
#define MDCE_PROPERTY_FILTER(Name)                                                                                     \
    class MDCONTROLEDITORS_EXPORT Name : public TSelectionEditor, public ISelectionPropertyFilter {                    \
    public:                                                                                                            \
        KX_INTERFACES(ISelectionEditor, ISelectionPropertyFilter)                                                      \
        using TSelectionEditor::TSelectionEditor;                                                                      \
        static const TSelectionEditorClassInfo Class;                                                                  \
        void FilterProperties(const IPtr<IDesignerSelections>& selection, TPropertyList& properties) override;         \
    };
// Size and position of a form shown in a fixed-size device view.
MDCE_PROPERTY_FILTER(TMobileFormFilter)
// "CustomIcon" of a tab whose style has no "tabitemcustom" element.
MDCE_PROPERTY_FILTER(TTabItemFilter)
// "TintColor" and "IconTintColor" of controls whose style cannot be tinted.
MDCE_PROPERTY_FILTER(TTintColorFilter)
// "FontColorForState" unless a selected control's text has colours per
// button state.
MDCE_PROPERTY_FILTER(TFontColorForStateFilter)
#undef MDCE_PROPERTY_FILTER

// The units a form's source needs for components of these classes.
#define MDCE_UNITS_EDITOR(Name)                                                                                        \
    class MDCONTROLEDITORS_EXPORT Name : public TSelectionEditor {                                                     \
    public:                                                                                                            \
        using TSelectionEditor::TSelectionEditor;                                                                      \
        static const TSelectionEditorClassInfo Class;                                                                  \
        void RequiresUnits(const TGetStrProc& proc) override;                                                          \
    };
MDCE_UNITS_EDITOR(TGridSelectionEditor)
MDCE_UNITS_EDITOR(TAddressBookSelectionEditor)
MDCE_UNITS_EDITOR(TLightSelectionEditor)
MDCE_UNITS_EDITOR(TCommon3DSelectionEditor)
#undef MDCE_UNITS_EDITOR

namespace Zuv {
class TCustomGestureCollectionItem;
}

// The gesture selection editor keeps, for the whole package, which unit
// each custom gesture of a gesture manager comes from.
class MDCONTROLEDITORS_EXPORT TGestureSelectionEditor : public TSelectionEditor {
public:
    using TSelectionEditor::TSelectionEditor;
    static const TSelectionEditorClassInfo Class;
    // The gesture manager's designer hook: the gesture's name now maps to
    // the unit of its item (an earlier entry of the name goes).
    static void AddGesture(Zuv::TCustomGestureCollectionItem* gesture);
    static QHash<QString, QString>& GestureUnits();
    // A registered gesture was chosen: its unit is required from now on.
    static void SelectGesture(const QString& gestureName);
    // The units required so far, in the order they were first needed.
    static QStringList& UnitList();
    // The host's units, then the unit list.
    void RequiresUnits(const TGetStrProc& proc) override;
};
