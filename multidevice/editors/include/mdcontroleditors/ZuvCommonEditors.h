// The common property and component editors, the gesture editors and the
// selection editors and property filters of the multi-device controls
// (unit ZuvReg), as the registration binds them.
#pragma once

#include "mdcontroleditors/EditorClasses.h"

#include <QHash>

// Sub-objects edited as a whole.
MDCE_PROPERTY_EDITOR(TBrushProperty, TClassProperty)
MDCE_PROPERTY_EDITOR(TPathDataProperty, TClassProperty)
MDCE_PROPERTY_EDITOR(TFontProperty, TClassProperty)
MDCE_PROPERTY_EDITOR(TMeshDataProperty, TClassProperty)
MDCE_PROPERTY_EDITOR(TMeshCollectionProperty, TClassProperty)
MDCE_PROPERTY_EDITOR(TTabCustomIconProperty, TClassProperty)
MDCE_PROPERTY_EDITOR(TTouchManagerProperty, TClassProperty)
// Texts.
MDCE_PROPERTY_EDITOR(TTriggerProperty, TStringProperty)
MDCE_PROPERTY_EDITOR(TFontNameProperty, TStringProperty)
MDCE_PROPERTY_EDITOR(TStringOfFloatTripletsProperty, TStringProperty)
MDCE_PROPERTY_EDITOR(TStringOfFloatDoublesProperty, TStringProperty)
MDCE_PROPERTY_EDITOR(TStringOfIntegersProperty, TStringProperty)
MDCE_PROPERTY_EDITOR(TLangProperty, TStringProperty)
// Numbers.
MDCE_PROPERTY_EDITOR(TFontSizeProperty, TFloatProperty)
MDCE_PROPERTY_EDITOR(TGestureIDProperty, TIntegerProperty)

// The host's shortcut editor, as the package's own.
using THostShortCutProperty = ::TShortCutProperty;
namespace ZuvReg {
MDCE_PROPERTY_EDITOR(TShortCutProperty, THostShortCutProperty)
} // namespace ZuvReg

MDCE_COMPONENT_EDITOR(TActionListEditor, TComponentEditor)
MDCE_COMPONENT_EDITOR(TCommonDialogEditor, TComponentEditor)
MDCE_COMPONENT_EDITOR(TLangEditor, TComponentEditor)

// Filters of the inspector's rows and editors that name the units a form
// needs.
MDCE_SELECTION_EDITOR(TTouchManagerPropertyFilter, TSelectionEditor)
MDCE_SELECTION_EDITOR(TMobileFormFilter, TSelectionEditor)
MDCE_SELECTION_EDITOR(TTabItemFilter, TSelectionEditor)
MDCE_SELECTION_EDITOR(TTintColorFilter, TSelectionEditor)
MDCE_SELECTION_EDITOR(TFontColorForStateFilter, TSelectionEditor)
MDCE_SELECTION_EDITOR(TGridSelectionEditor, TSelectionEditor)
MDCE_SELECTION_EDITOR(TAddressBookSelectionEditor, TSelectionEditor)
MDCE_SELECTION_EDITOR(TLightSelectionEditor, TSelectionEditor)
MDCE_SELECTION_EDITOR(TCommon3DSelectionEditor, TSelectionEditor)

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
};
