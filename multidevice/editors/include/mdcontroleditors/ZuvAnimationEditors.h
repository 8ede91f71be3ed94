// The animation property-name editors, the animatable float editor, the
// gradient editor and the colour and bitmap editors (unit
// ZuvAnimationEditors), as the registration binds them.
#pragma once

#include "mdcontroleditors/EditorClasses.h"

MDCE_PROPERTY_EDITOR(TFloatAnimationPropertyName, TStringProperty)
MDCE_PROPERTY_EDITOR(TRectAnimationPropertyName, TStringProperty)
MDCE_PROPERTY_EDITOR(TColorAnimationPropertyName, TStringProperty)
MDCE_PROPERTY_EDITOR(TGradientAnimationPropertyName, TStringProperty)
MDCE_PROPERTY_EDITOR(TBitmapAnimationPropertyName, TStringProperty)
MDCE_PROPERTY_EDITOR(TBitmapListAnimationPropertyName, TStringProperty)
MDCE_PROPERTY_EDITOR(TZuvFloatProperty, TFloatProperty)
MDCE_PROPERTY_EDITOR(TGradientProperty, TClassProperty)
MDCE_PROPERTY_EDITOR(TAlphaColorProperty, TIntegerProperty)
MDCE_PROPERTY_EDITOR(TColorForStateProperty, TAlphaColorProperty)
MDCE_PROPERTY_EDITOR(TBitmapProperty, TClassProperty)
MDCE_PROPERTY_EDITOR(TBitmapOfItemProperty, TClassProperty)
