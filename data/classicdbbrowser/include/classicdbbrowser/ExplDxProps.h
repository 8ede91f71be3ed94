// The properties of definition-driven objects: the property definitions an
// object type describes from its data set, the field properties that show
// a column of the object's row, and the reference properties that hold the
// target of a reference.
#pragma once

#include "classicdbbrowser/ExplDxValues.h"
#include "classicdbbrowser/ExploreObject.h"

#include <QString>

#include <functional>

namespace ExplDx {

using DbExplIF::TExploreObject;

class TERoot;
class TEObjectRef;
class TEObjectSet;
class TEPropDef;
class TEProp;
class TERefProp;
struct TERootCall;
// A root method bound to a definition's event.
using TEBoundEvent = std::function<void(TERootCall& call)>;
// The class of the properties a definition makes for an object.
using TEPropClass = TEProp* (*)(DbExplIF::TEProperties* properties, TEPropDef* definition);
// The class of the definitions a type describes from its data set.
using TEPropDefClass = TEPropDef* (*)(DbExplIF::TEPropertyDefs* definitions);

// The property definitions of one object type.
class CLASSICDBBROWSER_EXPORT TEPropDefs : public DbExplIF::TEPropertyDefs {};

// A property definition of a definition-driven type: the class of the
// properties it makes, and the root methods run before a value is fetched
// (OnGet) and after one was set (OnSet).
class CLASSICDBBROWSER_EXPORT TEPropDef : public DbExplIF::TEPropertyDef {
public:
    explicit TEPropDef(DbExplIF::TEPropertyDefs* collection) : TEPropertyDef(collection) {}

    TEPropClass Prop() const { return prop_; }
    void SetProp(TEPropClass prop) { prop_ = prop; }
    const TEBoundEvent& OnGet() const { return onGet_; }
    const TEBoundEvent& OnSet() const { return onSet_; }

    // Applies a description "title:level:attrs:OnGet:OnSet:VM=list" (or
    // "...:VS=list:mask"); an empty argument changes nothing; a first
    // argument holding "=" names the definition first.  `description`
    // keeps what follows the arguments read.
    void Describe(TERoot* root, QString& description);
    // The database kinds' form: "title:position:level:attrs:OnGet:OnSet",
    // the position a title in double quotes or a name of another
    // definition of the list, whose place this one takes.
    void ReDescribe(TERoot* root, DbExplIF::TEPropertyDefs* definitions, QString& description);
    void Assign(DbExplIF::TEPropertyDef* source) override;

private:
    // The title level (empty: kept, raised to 1 as the form says), the
    // attribute letters and the two events.
    void DescribeLevelToEvents(TERoot* root, QString& description, bool levelAtLeastOne);

    TEPropClass prop_ = nullptr;
    TEBoundEvent onGet_;
    TEBoundEvent onSet_;
};

// A property of a definition-driven object, made from its definition.
class CLASSICDBBROWSER_EXPORT TEProp : public DbExplIF::TEProperty {
public:
    TEProp(DbExplIF::TEProperties* properties, TEPropDef* definition);
    TEPropDef* PropDef() const { return propDef_; }

    // OnGet first when the value is fetched on reading.
    Variant GetValue() override;
    // Then OnSet.
    void SetValue(const Variant& value) override;
    // Through the value map of the definition's editor when it has one.
    void ResetText(bool display, const QString& text) override;

private:
    TEPropDef* propDef_;
};

// A property whose value is a data set field's.
class CLASSICDBBROWSER_EXPORT TEFieldProp : public TEProp {
public:
    using TEProp::TEProp;
    // A BLOB is not read (null) unless the property is a memo shown in the
    // grid; a memo kept out of it bound to a BLOB field COLUMN_NAME is read
    // as text.
    void SetFieldValue(TField* field);
};

// The definition of a reference property: an object type has one for
// every titled reference to one target that refers back (named after the
// target class, a 64-bit integer value fetched on reading, title level 2).
class CLASSICDBBROWSER_EXPORT TERefPropDef : public TEPropDef {
public:
    TERefPropDef(DbExplIF::TEPropertyDefs* definitions, TEObjectRef* ref);
    TEObjectRef* Ref() const { return ref_; }

private:
    TEObjectRef* ref_;
};

// A property whose value is the object a reference reaches from the
// property's object.  The object holds a reference link to its value, so
// the tree's links follow the values.
class CLASSICDBBROWSER_EXPORT TERefProp : public TEProp {
public:
    TERefProp(DbExplIF::TEProperties* properties, TERefPropDef* definition);

    TEObjectRef* Ref() const { return ref_; }
    TExploreObject* Source() const { return Object(); }
    // The value's object, or none (also when that object has gone).
    TExploreObject* Target();
    void SetTarget(TExploreObject* target);
    TEObjectSet* Targets();
    QString TargetName() { return GetText(1); }
    // Null for an empty name or, as display text, "<none>"; otherwise the
    // target set's object of that (qualified) name ("Object %s does not
    // exist").
    Variant TextToValue(bool display, const QString& name);
    // Null, fetched again on the next read.
    void Reset();

    // Hidden (0) when the reference is not valid for the object.
    int GetTitleLevel() override;
    // The target fetched once (unless the property is new).
    Variant GetValue() override;
    // The reference's check runs; when it raises the old value is back.
    void SetValue(const Variant& value) override;
    // 1: the target's name or "<none>"; 0: its qualified name or empty.
    QString GetText(int index) override;
    void SetText(int index, const QString& text) override;
    void ResetValue(const Variant& value) override;
    void ResetText(bool display, const QString& text) override;
    // Selects the target, else the target set, else edits as usual.
    void DoEdit() override;
    void DoSave() override;
    // "<none>" first unless a value is required, then the target set's
    // object names.
    void GetDisplayTexts(const DbExplIF::TEGetStrProc& callback) override;

private:
    TEObjectRef* ref_;
};

// The system's tick count in milliseconds (never near 0, which means "not
// loaded").
CLASSICDBBROWSER_EXPORT qint64 TickCount();

// An object carried in an integer variant, and back (null: none).
CLASSICDBBROWSER_EXPORT Variant OToV(TExploreObject* object);
CLASSICDBBROWSER_EXPORT TExploreObject* VToO(const Variant& value);

// The property classes, for TEPropDef::SetProp.
CLASSICDBBROWSER_EXPORT TEProp* FieldPropClass(DbExplIF::TEProperties* properties, TEPropDef* definition);
CLASSICDBBROWSER_EXPORT TEProp* RefPropClass(DbExplIF::TEProperties* properties, TEPropDef* definition);
CLASSICDBBROWSER_EXPORT TEPropDef* PropDefClass(DbExplIF::TEPropertyDefs* definitions);

} // namespace ExplDx
