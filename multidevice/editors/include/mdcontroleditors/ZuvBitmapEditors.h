// The multi-resolution bitmap editors (unit ZuvMultiResBitmapEditors) and
// the image-list and image-index editors (unit ZuvImageListEditors), as the
// registration binds them.
#pragma once

#include "mdcontroleditors/EditorClasses.h"

MDCE_PROPERTY_EDITOR(TBitmapNameProperty, TStringProperty)
MDCE_PROPERTY_EDITOR(TBitmapScaleProperty, TFloatProperty)
MDCE_PROPERTY_EDITOR(TMultiResBitmapProperty, TClassProperty)
MDCE_SELECTION_EDITOR(TMultiResBitmapEditor, TSelectionEditor)

MDCE_PROPERTY_EDITOR(TLayerNameProperty, TStringProperty)
MDCE_PROPERTY_EDITOR(TImageIndexProperty, TIntegerProperty)
MDCE_PROPERTY_EDITOR(TVisibleGlyphProperty, TBoolProperty)
MDCE_COMPONENT_EDITOR(TImageListEditor, TComponentEditor)
