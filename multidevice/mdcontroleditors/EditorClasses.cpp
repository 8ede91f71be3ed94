// The registry's records of the package's editors.
#include "mdcontroleditors/ZuvAnimationEditors.h"
#include "mdcontroleditors/ZuvBitmapEditors.h"
#include "mdcontroleditors/ZuvCommonEditors.h"
#include "mdcontroleditors/ZuvEditorItems.h"
#include "mdcontroleditors/ZuvStyleLookup.h"

#include "zuv/Catalog.h"

// These lines define the static Class records whose addresses the registration binds, so a new
// editor needs its declaration in a header and a line here. The shortcut editor is written out in
// full because it lives in the namespace ZuvReg, while its record carries the plain name
// TShortCutProperty.
MDCE_DEFINE_PROPERTY_EDITOR(TBrushProperty)
MDCE_DEFINE_PROPERTY_EDITOR(TPathDataProperty)
MDCE_DEFINE_PROPERTY_EDITOR(TFontProperty)
MDCE_DEFINE_PROPERTY_EDITOR(TMeshDataProperty)
MDCE_DEFINE_PROPERTY_EDITOR(TMeshCollectionProperty)
MDCE_DEFINE_PROPERTY_EDITOR(TTabCustomIconProperty)
MDCE_DEFINE_PROPERTY_EDITOR(TTouchManagerProperty)
MDCE_DEFINE_PROPERTY_EDITOR(TTriggerProperty)
MDCE_DEFINE_PROPERTY_EDITOR(TFontNameProperty)
MDCE_DEFINE_PROPERTY_EDITOR(TStringOfFloatTripletsProperty)
MDCE_DEFINE_PROPERTY_EDITOR(TStringOfFloatDoublesProperty)
MDCE_DEFINE_PROPERTY_EDITOR(TStringOfIntegersProperty)
MDCE_DEFINE_PROPERTY_EDITOR(TLangProperty)
MDCE_DEFINE_PROPERTY_EDITOR(TFontSizeProperty)
MDCE_DEFINE_PROPERTY_EDITOR(TGestureIDProperty)
const TPropertyEditorClassInfo ZuvReg::TShortCutProperty::Class =
    mdce::propertyEditorClass<ZuvReg::TShortCutProperty>("TShortCutProperty");
// The macro has to fit the kind of editor the header declares: property, component or selection
// editor.
MDCE_DEFINE_COMPONENT_EDITOR(TActionListEditor)
MDCE_DEFINE_COMPONENT_EDITOR(TCommonDialogEditor)
MDCE_DEFINE_COMPONENT_EDITOR(TLangEditor)
MDCE_DEFINE_SELECTION_EDITOR(TTouchManagerPropertyFilter)
MDCE_DEFINE_SELECTION_EDITOR(TMobileFormFilter)
MDCE_DEFINE_SELECTION_EDITOR(TTabItemFilter)
MDCE_DEFINE_SELECTION_EDITOR(TTintColorFilter)
MDCE_DEFINE_SELECTION_EDITOR(TFontColorForStateFilter)
MDCE_DEFINE_SELECTION_EDITOR(TGridSelectionEditor)
MDCE_DEFINE_SELECTION_EDITOR(TAddressBookSelectionEditor)
MDCE_DEFINE_SELECTION_EDITOR(TLightSelectionEditor)
MDCE_DEFINE_SELECTION_EDITOR(TCommon3DSelectionEditor)
MDCE_DEFINE_SELECTION_EDITOR(TGestureSelectionEditor)

MDCE_DEFINE_PROPERTY_EDITOR(TFloatAnimationPropertyName)
MDCE_DEFINE_PROPERTY_EDITOR(TRectAnimationPropertyName)
MDCE_DEFINE_PROPERTY_EDITOR(TColorAnimationPropertyName)
MDCE_DEFINE_PROPERTY_EDITOR(TGradientAnimationPropertyName)
MDCE_DEFINE_PROPERTY_EDITOR(TBitmapAnimationPropertyName)
MDCE_DEFINE_PROPERTY_EDITOR(TBitmapListAnimationPropertyName)
MDCE_DEFINE_PROPERTY_EDITOR(TZuvFloatProperty)
MDCE_DEFINE_PROPERTY_EDITOR(TGradientProperty)
MDCE_DEFINE_PROPERTY_EDITOR(TAlphaColorProperty)
MDCE_DEFINE_PROPERTY_EDITOR(TColorForStateProperty)
MDCE_DEFINE_PROPERTY_EDITOR(TBitmapProperty)
MDCE_DEFINE_PROPERTY_EDITOR(TBitmapOfItemProperty)

MDCE_DEFINE_PROPERTY_EDITOR(TBitmapNameProperty)
MDCE_DEFINE_PROPERTY_EDITOR(TBitmapScaleProperty)
MDCE_DEFINE_PROPERTY_EDITOR(TMultiResBitmapProperty)
MDCE_DEFINE_SELECTION_EDITOR(TMultiResBitmapEditor)
MDCE_DEFINE_PROPERTY_EDITOR(TLayerNameProperty)
MDCE_DEFINE_PROPERTY_EDITOR(TImageIndexProperty)
MDCE_DEFINE_PROPERTY_EDITOR(TVisibleGlyphProperty)
MDCE_DEFINE_COMPONENT_EDITOR(TImageListEditor)

#include "mdcontroleditors/ZuvEditorItems.h"
MDCE_DEFINE_COMPONENT_EDITOR(TMenuEditor)
MDCE_DEFINE_COMPONENT_EDITOR(TEditEditor)
MDCE_DEFINE_COMPONENT_EDITOR(TListBoxEditor)
MDCE_DEFINE_COMPONENT_EDITOR(TTreeViewEditor)
MDCE_DEFINE_COMPONENT_EDITOR(THeaderEditor)
MDCE_DEFINE_COMPONENT_EDITOR(TTabControlEditor)
MDCE_DEFINE_COMPONENT_EDITOR(TGridEditor)
MDCE_DEFINE_COMPONENT_EDITOR(TStringGridEditor)
MDCE_DEFINE_PROPERTY_EDITOR(TActiveTabProperty)
MDCE_DEFINE_PROPERTY_EDITOR(TBrushKindProperty)

MDCE_DEFINE_PROPERTY_EDITOR(TStyleLookupProperty)
MDCE_DEFINE_PROPERTY_EDITOR(TStyleLookupPropertyListBox)
MDCE_DEFINE_PROPERTY_EDITOR(TStyleLookupPropertyListView)
MDCE_DEFINE_PROPERTY_EDITOR(TStyleLookupPropertyEdit)
MDCE_DEFINE_PROPERTY_EDITOR(TStyleLookupPropertyCalendar)
MDCE_DEFINE_PROPERTY_EDITOR(TStyleLookupPropertyButton)
MDCE_DEFINE_PROPERTY_EDITOR(TStyleLookupPropertyValues)
MDCE_DEFINE_PROPERTY_EDITOR(TDefaultListBoxItemStyleProperty)
MDCE_DEFINE_PROPERTY_EDITOR(TDefaultListBoxGroupHeaderStyleProperty)
MDCE_DEFINE_PROPERTY_EDITOR(TDefaultListBoxGroupFooterStyleProperty)

void TGestureSelectionEditor::AddGesture(Zuv::TCustomGestureCollectionItem* gesture)
{
    // A null gesture is ignored and leaves the map as it was.
    if (!gesture) return;
    QHash<QString, QString>& units = GestureUnits();
    // A name has one unit, and the latest call wins: adding "Zigzag" from Unit1 and then from
    // Unit2 leaves Unit2.
    units.remove(gesture->GestureName);
    units.insert(gesture->GestureName, gesture->UnitName);
}

// Returns the map itself, not a copy, so a caller's change is seen by AddGesture and
// SelectGesture.
QHash<QString, QString>& TGestureSelectionEditor::GestureUnits()
{
    // Made on the first call, so it can be used whatever the order in which the static objects of
    // other source files are set up.
    static QHash<QString, QString> units;
    return units;
}

// Notes the unit of a chosen gesture for RequiresUnits. The name must have gone through AddGesture
// before; an unknown one changes nothing. Two gestures from the same unit leave a single entry.
void TGestureSelectionEditor::SelectGesture(const QString& gestureName)
{
    const auto it = GestureUnits().constFind(gestureName);
    // The iterator can be compared with this end because both calls return the same map, which is
    // not changed in between.
    if (it != GestureUnits().cend() && !UnitList().contains(*it)) UnitList() << *it;
}

// Holds the units in the order in which they were first selected. It is static, so it is common to
// all editor objects and not tied to one selection.
QStringList& TGestureSelectionEditor::UnitList()
{
    static QStringList units;
    return units;
}

// Reports the base class's units first and then those noted by SelectGesture. A callable proc is
// required, as it is not tested before use.
void TGestureSelectionEditor::RequiresUnits(const TGetStrProc& proc)
{
    TSelectionEditor::RequiresUnits(proc);
    // The loop runs over the shared list itself, so proc must not select further gestures: an
    // append could move the strings under it. The const view keeps Qt from detaching the list.
    for (const QString& unit : std::as_const(UnitList())) proc(unit);
}
