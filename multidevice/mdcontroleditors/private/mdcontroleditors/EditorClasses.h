// Declaring the package's editors: each is a class over a host base with
// the registry's record of it (`Class`), defined once in a source file with
// the matching MDCE_DEFINE_* line.  An editor keeps its base's behaviour
// until it overrides what its row or component needs.
#pragma once

#include "mdcontroleditors/Export.h"

#include "hostdesign/PropertyEditors.h"

// Declares an editor that adds nothing to Base but its own record. The inherited constructors are
// what the factory in propertyEditorClass calls. The body is closed here, so an editor with
// overrides, such as TGradientProperty, is written out by hand with the same static Class member.
#define MDCE_PROPERTY_EDITOR(Name, Base)                                                                               \
    class MDCONTROLEDITORS_EXPORT Name : public Base {                                                                 \
    public:                                                                                                            \
        using Base::Base;                                                                                              \
        static const TPropertyEditorClassInfo Class;                                                                   \
    };
// The constructor inherited from Base must accept a component and a designer, in that order,
// because componentEditorClass creates the editor with them.
#define MDCE_COMPONENT_EDITOR(Name, Base)                                                                              \
    class MDCONTROLEDITORS_EXPORT Name : public Base {                                                                 \
    public:                                                                                                            \
        using Base::Base;                                                                                              \
        static const TComponentEditorClassInfo Class;                                                                  \
    };
// Here the inherited constructor is called with the designer alone.
#define MDCE_SELECTION_EDITOR(Name, Base)                                                                              \
    class MDCONTROLEDITORS_EXPORT Name : public Base {                                                                 \
    public:                                                                                                            \
        using Base::Base;                                                                                              \
        static const TSelectionEditorClassInfo Class;                                                                  \
    };

namespace mdce {

// Builds the record from a name and a captureless lambda that creates a new T on each call. T must
// be complete and concrete: TAnimationPropertyName, with its pure GetValueList, would not compile
// here.
template <class T>
TPropertyEditorClassInfo propertyEditorClass(const char* name)
{
    // fromLatin1 copies the characters, so name need not outlive the call. The explicit return
    // type makes the lambda yield the base pointer instead of T*.
    return {QString::fromLatin1(name),
            [](const IPtr<IDesigner>& designer, int count) -> TBasePropertyEditor* { return new T(designer, count); }};
}

template <class T>
TComponentEditorClassInfo componentEditorClass(const char* name)
{
    return {QString::fromLatin1(name),
            [](TComponent* component, const IPtr<IDesigner>& designer) -> TBaseComponentEditor* {
                return new T(component, designer);
            }};
}

template <class T>
TSelectionEditorClassInfo selectionEditorClass(const char* name)
{
    return {QString::fromLatin1(name),
            [](const IPtr<IDesigner>& designer) -> TBaseSelectionEditor* { return new T(designer); }};
}

} // namespace mdce

// Use it at global scope in one source file only, since a second definition of Class breaks the
// link. #Name turns the class identifier into the registered text: TGradientProperty gives
// "TGradientProperty", so renaming the class renames its record. Class is filled during static
// initialization, so static initializers in other source files must not rely on it.
#define MDCE_DEFINE_PROPERTY_EDITOR(Name)                                                                              \
    const TPropertyEditorClassInfo Name::Class = mdce::propertyEditorClass<Name>(#Name);
#define MDCE_DEFINE_COMPONENT_EDITOR(Name)                                                                             \
    const TComponentEditorClassInfo Name::Class = mdce::componentEditorClass<Name>(#Name);
#define MDCE_DEFINE_SELECTION_EDITOR(Name)                                                                             \
    const TSelectionEditorClassInfo Name::Class = mdce::selectionEditorClass<Name>(#Name);
