// The multi-resolution bitmap editors (unit ZuvMultiResBitmapEditors) and
// the image-list and image-index editors (unit ZuvImageListEditors), as the
// registration binds them.
#pragma once

#include "mdcontroleditors/EditorClasses.h"
#include "mdcontroleditors/ZuvMultiResBitmapEdit.h"

MDCE_PROPERTY_EDITOR(TBitmapNameProperty, TStringProperty)
MDCE_PROPERTY_EDITOR(TBitmapScaleProperty, TFloatProperty)
// A bitmap collection's row: its dialog button opens the multi-resolution
// bitmap editor on the collection of each edited object.
class MDCONTROLEDITORS_EXPORT TMultiResBitmapProperty : public TClassProperty {
public:
    using TClassProperty::TClassProperty;
    static const TPropertyEditorClassInfo Class;
    TPropertyAttributes GetAttributes() override;
    void Edit() override;
    // What makes the editor's window (the plain editor here).
    virtual TMultiResBitmapFormClass GetEditorClass() { return {}; }
};
// "Edit MultiResBitmap" on selected bitmap collections.
class MDCONTROLEDITORS_EXPORT TMultiResBitmapEditor : public TSelectionEditor {
public:
    using TSelectionEditor::TSelectionEditor;
    static const TSelectionEditorClassInfo Class;
    void ExecuteVerb(int index, const IPtr<IDesignerSelections>& list) override;
    QString GetVerb(int index) override;
    int GetVerbCount() override { return 1; }
    virtual TMultiResBitmapFormClass GetEditorClass() { return {}; }
};

MDCE_PROPERTY_EDITOR(TLayerNameProperty, TStringProperty)
MDCE_PROPERTY_EDITOR(TImageIndexProperty, TIntegerProperty)
MDCE_PROPERTY_EDITOR(TVisibleGlyphProperty, TBoolProperty)
MDCE_COMPONENT_EDITOR(TImageListEditor, TComponentEditor)
