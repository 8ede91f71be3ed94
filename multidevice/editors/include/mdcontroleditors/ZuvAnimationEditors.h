// The animation property-name editors, the animatable float editor, the
// gradient editor and the colour and bitmap editors (unit
// ZuvAnimationEditors), as the registration binds them.
#pragma once

#include "mdcontroleditors/EditorClasses.h"

#include <QStringList>

// The PropertyName row of an animation: a value list of the paths the
// animation's kind can drive on its parent.  Typed text is kept as typed.
class MDCONTROLEDITORS_EXPORT TAnimationPropertyName : public TStringProperty {
public:
    using TStringProperty::TStringProperty;
    // Value list, multi-select, sorted list, revertable.
    TPropertyAttributes GetAttributes() override;
    void GetValues(const TGetStrProc& proc) override;
    // The paths, in the order the class registry lists the properties.
    virtual void GetValueList(QStringList& list) = 0;

protected:
    // The paths of the first edited object's parent whose properties are of
    // `kind` (and, when typeName is given, of exactly that type): top-level
    // properties and the properties of the objects they hold, one level
    // deep, each path once.  Empty without a parent or for an object that
    // is no ZUV object.
    void CollectPaths(QStringList& list, TPropKind kind, const char* typeName);
};

// Collects the paths of `cls` into `list` (the same rule, for any class).
MDCONTROLEDITORS_EXPORT void CollectAnimatablePaths(QStringList& list, const QString& prefix, TPersistentClass cls,
                                                    TPropKind kind, const char* typeName);

#define MDCE_ANIMATION_PROPERTY_NAME(Name)                                                                             \
    class MDCONTROLEDITORS_EXPORT Name : public TAnimationPropertyName {                                               \
    public:                                                                                                            \
        using TAnimationPropertyName::TAnimationPropertyName;                                                          \
        static const TPropertyEditorClassInfo Class;                                                                   \
        void GetValueList(QStringList& list) override;                                                                 \
    };
MDCE_ANIMATION_PROPERTY_NAME(TFloatAnimationPropertyName)
MDCE_ANIMATION_PROPERTY_NAME(TRectAnimationPropertyName)
MDCE_ANIMATION_PROPERTY_NAME(TColorAnimationPropertyName)
MDCE_ANIMATION_PROPERTY_NAME(TGradientAnimationPropertyName)
MDCE_ANIMATION_PROPERTY_NAME(TBitmapAnimationPropertyName)
MDCE_ANIMATION_PROPERTY_NAME(TBitmapListAnimationPropertyName)
#undef MDCE_ANIMATION_PROPERTY_NAME

MDCE_PROPERTY_EDITOR(TZuvFloatProperty, TFloatProperty)
MDCE_PROPERTY_EDITOR(TGradientProperty, TClassProperty)
MDCE_PROPERTY_EDITOR(TAlphaColorProperty, TIntegerProperty)
MDCE_PROPERTY_EDITOR(TColorForStateProperty, TAlphaColorProperty)
MDCE_PROPERTY_EDITOR(TBitmapProperty, TClassProperty)
MDCE_PROPERTY_EDITOR(TBitmapOfItemProperty, TClassProperty)
