// The item-adding component editors and the tab properties (unit
// ZUV.Editor.Items), as the registration binds them.
#pragma once

#include "mdcontroleditors/EditorClasses.h"

MDCE_COMPONENT_EDITOR(TMenuEditor, TComponentEditor)
MDCE_COMPONENT_EDITOR(TEditEditor, TComponentEditor)
MDCE_COMPONENT_EDITOR(TListBoxEditor, TComponentEditor)
MDCE_COMPONENT_EDITOR(TTreeViewEditor, TComponentEditor)
MDCE_COMPONENT_EDITOR(THeaderEditor, TComponentEditor)
MDCE_COMPONENT_EDITOR(TTabControlEditor, TComponentEditor)
MDCE_COMPONENT_EDITOR(TGridEditor, TComponentEditor)
MDCE_COMPONENT_EDITOR(TStringGridEditor, TComponentEditor)
MDCE_PROPERTY_EDITOR(TActiveTabProperty, TComponentProperty)
MDCE_PROPERTY_EDITOR(TBrushKindProperty, TEnumProperty)
