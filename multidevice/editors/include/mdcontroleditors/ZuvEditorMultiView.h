// The component editor of the multi-view control (unit
// ZUV.Editor.MultiView).
#pragma once

#include "mdcontroleditors/EditorClasses.h"

MDCE_COMPONENT_EDITOR(TMultiViewEditor, TDefaultEditor)
