// Definition-driven roots and object types: the tree below a database is
// built from the object-definition file.  A root (TERoot, one per database)
// holds the object types (TEObjectDef, one per object class such as a table
// or a column); the database kinds derive the root and supply its hooks.
//
// The roots with their hooks, literals and the table of named methods that
// definitions bind events to, the object types' description facets from the
// definitions, and their name rules (splitting, qualifying, valid and unique
// names); references with their targets, and the reference properties that
// hold a target; sets and objects, reference entries, and copying and
// moving objects by drag and drop.
#pragma once

#include "classicdbbrowser/ExplDxProps.h"
#include "classicdbbrowser/ExplDxValues.h"
#include "classicdbbrowser/ExploreObject.h"
#include "classicdbbrowser/RegExp.h"
#include "classicdbbrowser/RudCtrl.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TDataSet;
class TStringList;

namespace ExplDx {

using DbExplIF::TExploreObject;
using DbExplIF::TExploreObjectClass;

enum TCardinality { cyUnknown, cy0M, cy1M, cy01, cy11 };
enum TRefType { rfUnknown, rfContains, rfOwns, rfHasPart, rfRefers, rfIsA };
using TRefTypes = DbExplIF::TESet<TRefType>;
enum TRCacheT { reOwner, reReferencedBy, reChildren };
using TRCacheS = DbExplIF::TESet<TRCacheT>;

class TERoot;
class TEObjectDef;
class TEFieldProp;
class TEObjectDefs;
class TEObjectRef;
class TEObjectRefs;
class TEObjectSet;
class TEObject;
class TExpander;
// The class of the objects of a type: makes one in a set.
using TEObjectClass = TEObject* (*)(TEObjectSet* set);
// Called with every set made below a root.
using TESetCreateEvent = std::function<void(TEObjectSet* set)>;

// What a root's named method is handed: the event's sender, object,
// property, error list and data set, as the event kind has them.
struct TERootCall {
    TExploreObject* sender = nullptr;
    TExploreObject* object = nullptr;
    DbExplIF::TEProperty* property = nullptr;
    TStringList* errors = nullptr;
    TDataSet* dataSet = nullptr;
    // A template method's expander: it reads its arguments from it and
    // sets the output there.
    TExpander* expander = nullptr;
};

// The expansion of one template (the text between two grave accents): its
// items read one after the other, each producing an output.
class CLASSICDBBROWSER_EXPORT TExpander {
public:
    explicit TExpander(QString text) : text_(std::move(text)) {}
    const QString& Text() const { return text_; }
    int Location() const { return location_; }
    bool AtEnd() const { return location_ >= text_.size(); }
    QChar Peek() const { return AtEnd() ? QChar() : text_.at(location_); }
    QChar GetChar() { return AtEnd() ? QChar() : text_.at(location_++); }
    // Letters, digits, "$", "_" and characters above 127.
    QString GetToken();
    // The text up to the character (which is passed), or to the end.
    QString GetUntil(QChar end);
    void SkipBlanks();

    // The item's output; an empty one while BlankNil is set stops the
    // expansion instead.
    void SetExpansion(const QString& text);
    QString NextExpansion();
    bool BlankNil() const { return blankNil_; }
    void ToggleBlankNil() { blankNil_ = !blankNil_; }
    bool Expanding() const { return expanding_; }
    void StopExpanding() { expanding_ = false; }

private:
    QString text_;
    int location_ = 0;
    bool expanding_ = true;
    bool blankNil_ = false;
    QString expansion_;
};
// A named method of a root class (one bound to a root is a TEBoundEvent).
using TERootMethod = std::function<void(TERoot& root, TERootCall& call)>;
// The named methods of a root class by name (matched without regard to
// case: keys are upper case).
using TERootMethods = QHash<QString, TERootMethod>;

// The common base of the nodes below a definition root.
class CLASSICDBBROWSER_EXPORT TEObjects : public TExploreObject {
public:
    explicit TEObjects(TExploreObject* parent);
    static TExploreObjectClass StaticClass();
    TExploreObjectClass ClassType() const override { return StaticClass(); }

    TERoot* Root() const { return root_; }
    // For a set its reference; for an object in a set the set's; else none.
    TEObjectRef* NodeObjectRef() const;
    // Itself when it is an object, else none.
    TEObject* AsObject();
    // The text kept for the database kinds, and whether it stays when
    // reset without force.
    const QString& CachedText() const { return cachedText_; }
    bool TextLocked() const { return textLocked_; }
    void SetTextLocked(bool locked) { textLocked_ = locked; }
    // Resets the cached texts in the directions first (the owner towards
    // its owner, the objects referring to this one towards theirs, loaded
    // children along containing references towards theirs; each to the
    // empty text without force), then this node's own text, unless it is
    // locked and `force` is not set.
    void ResetCachedText(TRCacheS directions, bool force, const QString& text);
    // The child set whose object class equals the class exactly, or none.
    TEObjectSet* GetOSet(const QString& objectClass);
    // The first object, in the child sets whose type has the category (in
    // order), that refers to the target: an entry whose path is the
    // target's, or an object whose one-target referral reaches it (the
    // sets load as needed; what GetTarget raises passes on).  None when
    // no object refers to it.
    TEObject* FindCatRefTo(DbExplIF::TECategory category, TExploreObject* target);
    // One child set per titled reference that is not an inverse referral
    // (and, below an object, is valid for it); below an object, the sets of
    // types the root already knows load at once.
    void LoadChildSets(TEObjectRefs* refs);
    // Children unloaded, properties cleared.
    void DoRefresh() override;
    // A move (a reorder) of an object that is not deleted and may be
    // modified, when the root can renumber this node with it.
    DbExplIF::TEAcceptTypes CanAccept(TExploreObject* object) override;
    // The root's reorder; the result stays the dropped object.
    void DoAccept(TExploreObject*& result, DbExplIF::TEAcceptType type) override;
    // Whether the values can be copied: no properties, or an editable one
    // of title level 1 or 2.
    virtual bool CanCopy();
    // Every property of the source copied by name (CopyPropertyByName).
    virtual void CopyFrom(TExploreObject* source);
    // The source property's display text into the editable property of
    // the same name, when this node has one.
    void CopyPropertyByName(DbExplIF::TEProperty* property);
    // Path steps beyond the base rules: a blank stays, "<" moves to the
    // owner (past a set to the set's owner), "^" to the root, ">" to the
    // target of a reference of the object's type (the root's own for the
    // root) chosen by a title in double quotes or by target class.
    TExploreObject* DoFind(const QString& path, int& pos) override;

    // The text with every template between grave accents expanded for this
    // node ("Mapping error: Bad template: <text>" for an unpaired one);
    // results are not expanded again.
    QString ExpandTemplates(const QString& text);
    // One template's expansion for this node; empty when an item stopped it.
    QString ExpandTemplate(const QString& text);

protected:
    ~TEObjects() override = default;
    TERoot* root_ = nullptr;

private:
    bool textLocked_ = false;
    QString cachedText_;
};

class CLASSICDBBROWSER_EXPORT TERoot : public TEObjects, public RudCtrl::TMDRootIds {
public:
    explicit TERoot(TExploreObject* parent);
    static TExploreObjectClass StaticClass();
    TExploreObjectClass ClassType() const override { return StaticClass(); }

    TEObjectDefs* ObjectDefs() const { return objectDefs_.get(); }
    bool EnableAllEdits() const { return enableAllEdits_; }
    bool SystemObjects() const { return systemObjects_; }

    // The root class's named method of that name bound to this root, or
    // none; GetEvent raises "Internal error: Method <name> not found in
    // <root name>" instead of answering none.
    TEBoundEvent FindEvent(const QString& name);
    TEBoundEvent GetEvent(const QString& name);
    // The value list of that name of this root's definitions ("No editor
    // defined for <list>" when there is none).
    TESimpleValues* GetEditor(const QString& listName, TEValuesClass editorClass);

    TEObjectRefs* ObjectRefs() const { return objectRefs_.get(); }
    const TESetCreateEvent& OnSetCreate() const { return onSetCreate_; }
    void SetOnSetCreate(TESetCreateEvent event) { onSetCreate_ = std::move(event); }

    // The hooks the database kinds supply ("Operation not supported" here):
    // the references going out of a type (or the root, for the root's own
    // list), the type of a class, and the data set, not yet opened, of the
    // objects of a set (the caller owns it).
    virtual void CreateRefs(TEObjectRefs* refs);
    virtual TEObjectDef* CreateDef(const QString& objectClass);
    virtual TDataSet* CreateDataset(TEObjectSet* set);
    // The value as a literal: strings, memos and fixed chars in single
    // quotes with inner quotes doubled, everything else as its text.
    virtual QString ValueText(TFieldType type, const Variant& value);
    // Between two objects' texts: nothing before, two line feeds after.
    virtual QString DelimitText(bool before, TExploreObject* object);
    virtual bool GetIsSystemObject(TExploreObject* object);
    // Whether the set (given, or the owner of the given object) can be
    // renumbered, with `object` dropped on it: a set of columns or column
    // references whose type sorts by one number, `object` one of its
    // children other than `objects`.
    virtual bool CanReorder(TExploreObject* objects, TExploreObject* object);
    // With an object (a drop): its sort property becomes the drop
    // target's position plus one.  Without: every child in list order gets
    // 1, 2, 3 ... (no events) and the set is sorted.
    virtual void Reorder(TExploreObject* objects, TExploreObject* object);
    // The object class for both flags.
    QString RootId(bool base) const override;

    // Opens the root, then makes the sets of its own references.
    void DoLoadChildren() override;
    void DoRefresh() override;

protected:
    ~TERoot() override;
    // Adds this class's named methods; a subclass adds its own after its
    // parent's.
    virtual void GetPublishedMethods(TERootMethods& methods) const;

private:
    void CopyRootFlags();
    // EDefaultName, EType and ETemplates.
    static void AddTemplateMethods(TERootMethods& methods);

    std::unique_ptr<TEObjectDefs> objectDefs_;
    std::unique_ptr<TEObjectRefs> objectRefs_;
    std::unique_ptr<TERootMethods> methods_;
    TESetCreateEvent onSetCreate_;
    bool enableAllEdits_ = false;
    bool systemObjects_ = false;
};

// The object types of one root.
class CLASSICDBBROWSER_EXPORT TEObjectDefs {
public:
    explicit TEObjectDefs(TERoot* root) : root_(root) {}
    ~TEObjectDefs();
    TEObjectDefs(const TEObjectDefs&) = delete;
    TEObjectDefs& operator=(const TEObjectDefs&) = delete;

    TERoot* Root() const { return root_; }
    int Count() const { return int(items_.size()); }
    TEObjectDef* Items(int index) const { return items_.at(index); }
    // The type whose class equals the given one exactly, or none.
    TEObjectDef* Find(const QString& objectClass) const;
    // Find, else the root's CreateDef.
    TEObjectDef* GetObjectDef(const QString& objectClass);
    void Clear();

private:
    friend class TEObjectDef;
    TERoot* root_;
    QList<TEObjectDef*> items_;
};

class CLASSICDBBROWSER_EXPORT TEBaseObjectDef {
public:
    TEBaseObjectDef(TERoot* root, const QString& objectClass);
    virtual ~TEBaseObjectDef();
    TEBaseObjectDef(const TEBaseObjectDef&) = delete;
    TEBaseObjectDef& operator=(const TEBaseObjectDef&) = delete;

    TERoot* Root() const { return root_; }
    const QString& ObjectClass() const { return objectClass_; }
    DbExplIF::TECategory Category() const { return category_; }
    const QStringList& Names() const { return names_; }
    const QStringList& Keys() const { return keys_; }
    const QStringList& Orders() const { return orders_; }
    const QStringList& KeyNames() const { return keys_.isEmpty() ? names_ : keys_; }
    RegExp::TRegularExpression* NameRE() const { return nameRE_.get(); }
    const TEBoundEvent& OnBeforeNew() const { return onBeforeNew_; }
    const TEBoundEvent& OnAfterNew() const { return onAfterNew_; }
    const TEBoundEvent& OnAfterLoad() const { return onAfterLoad_; }
    const TEBoundEvent& OnCopyFrom() const { return onCopyFrom_; }
    const TEBoundEvent& OnValidate() const { return onValidate_; }

    TEPropDefs* PropDefs() const { return propDefs_.get(); }

    // Reads the facets "<class>:Category", "Key", "Name", "Order", "NameRE",
    // the five events and, when there are property definitions, "Attrs"
    // from the root's "Properties" definitions.
    virtual void Describe();
    // Applies "name=description" items to the definitions they name; with
    // `move` the definitions take the items' order.
    void DescribeProps(const QStringList& descriptions, bool move);
    // One definition of the class per item of "<class>:Dataset"
    // (name=field type:size), making field properties.
    void DescribeDataset(TEPropDefClass definitionClass);
    virtual void Assign(const TEBaseObjectDef& source);

protected:
    // The definition item "<class>:<facet>" (GetItem) and its list
    // (GetItems).
    QString Item(const QString& facet) const;
    QStringList Items(const QString& facet) const;

    TERoot* root_;
    std::unique_ptr<TEPropDefs> propDefs_;
    DbExplIF::TECategory category_ = DbExplIF::ecNone;
    QString objectClass_;
    QStringList names_;
    QStringList keys_;
    QStringList orders_;
    std::unique_ptr<RegExp::TRegularExpression> nameRE_;
    TEBoundEvent onBeforeNew_;
    TEBoundEvent onAfterNew_;
    TEBoundEvent onAfterLoad_;
    TEBoundEvent onCopyFrom_;
    TEBoundEvent onValidate_;
};

class CLASSICDBBROWSER_EXPORT TEObjectDef : public TEBaseObjectDef {
public:
    // Adds itself to its root's object types; leaves them when deleted.
    TEObjectDef(TERoot* root, const QString& objectClass);
    ~TEObjectDef() override;

    DbExplIF::TExploreAttributes DefaultAttrs() const { return defaultAttrs_; }
    void SetDefaultAttrs(DbExplIF::TExploreAttributes attrs) { defaultAttrs_ = attrs; }
    bool ById() const { return byId_; }
    void SetById(bool byId) { byId_ = byId; }
    DbExplIF::TEWarning Warning() const { return warning_; }
    TEObjectClass NewObject() const { return newObject_; }
    void SetNewObject(TEObjectClass cls) { newObject_ = cls; }
    // The references going out of this type.
    TEObjectRefs* ObjectRefs() const { return objectRefs_.get(); }

    // Also "<class>:Warning": "", "Loss" or "DataLoss" (any case).
    void Describe() override;
    // Gives the field properties (in the type's order) their values from
    // the cursor's current record in a way of the database kind's own;
    // false (the base) when they are read from the cursor's fields.
    virtual bool LoadRecordValues(TDataSet* /*dataSet*/, const QList<TEFieldProp*>& /*properties*/) { return false; }

    // The parts of a name: the name expression's sub-matches (the whole
    // match when it has none), else the pieces between dots.  A name the
    // expression does not match gives the not-valid-name error (the caller
    // owns it), with the parts cleared.
    virtual DbExplIF::ERuDError* SplitName(bool textFlag, const QString& name, QStringList& parts);
    // The parts joined with ".".
    virtual QString QualifyName(bool textFlag, const QStringList& parts);
    // SplitName (raising its error), then QualifyName.
    QString GetQualifiedName(bool textIn, bool textOut, const QString& name);
    // A valid name in the set: an empty name becomes the class and "1" (or
    // "1" when the last name part is not a text, as `lastPartIsText` says);
    // split (raising its error); made unique among the set's children when
    // renaming is allowed; qualified.
    QString GetValidName(TExploreObject* set, TExploreObject* object, const QString& name, bool renameAllowed,
                         bool lastPartIsText = true, const QString& ownerBaseName = QString());
    // The same for an object (in its owner set) or a set: whether the last
    // name part is a text comes from its definition, and in an owning set
    // the owning object's base name is the prefix.
    QString GetValidName(TEObjects* objectOrSet, const QString& name, bool renameAllowed);
    // Makes the last part unique among the set's children: prefixed with
    // the owning object's base name (when given and not already there),
    // then the base followed by 1, 2, ... until no other child has the
    // qualified name.  Raises the not-unique-name error when no number up
    // to 4095 gives a free name.
    void MakeUniqueName(TExploreObject* set, TExploreObject* object, QStringList& parts,
                        const QString& ownerBaseName = QString());
    void MakeUniqueName(TEObjects* objectOrSet, QStringList& parts);
    // Whether the last of the name properties holds a text.
    bool LastNameIsText() const;
    // The object's name; outside the system category only its last name
    // part; in an owning set without the owning object's base name in
    // front.
    QString GetBaseObjectName(TExploreObject* object);
    // The attributes an object or set of this type has in its context: the
    // default attributes less those its reference disallows (none for a
    // referral), then the rules of the object's state, its owner's state,
    // system objects, single targets and parts.
    DbExplIF::TExploreAttributes AttrsInCxt(TEObjects* objectOrSet);
    // The order of two objects by the sort properties (the name properties
    // when there are none): -1, 0 or 1.
    int OrderObject(TExploreObject* a, TExploreObject* b);
    // The data set's values of the name properties, joined with "." (no dot
    // before an empty last part).
    QString GetNameFromCursor(TDataSet* dataSet);
    // The path of the record's object: the set's path, "/" and the name
    // from the cursor (in double quotes when it holds a path delimiter).
    virtual QString GetPathNameFromCursor(TEObjectSet* set, TDataSet* dataSet);
    // The value of the property's field: by name, or, reading by position,
    // the field at the property's position among `fieldProperties`.
    Variant GetDSetPropValue(TDataSet* dataSet, const QString& propertyName,
                             const QStringList& fieldProperties = QStringList());

private:
    std::unique_ptr<TEObjectRefs> objectRefs_;
    TEObjectClass newObject_ = nullptr;
    DbExplIF::TExploreAttributes defaultAttrs_{DbExplIF::eaRefresh};
    bool byId_ = false;
    DbExplIF::TEWarning warning_ = DbExplIF::ewNone;
};

// The references going out of one type, or of the root.
class CLASSICDBBROWSER_EXPORT TEObjectRefs {
public:
    TEObjectRefs(TERoot* root, TEObjectDef* sourceDef) : root_(root), sourceDef_(sourceDef) {}
    ~TEObjectRefs();
    TEObjectRefs(const TEObjectRefs&) = delete;
    TEObjectRefs& operator=(const TEObjectRefs&) = delete;

    TERoot* Root() const { return root_; }
    TEObjectDef* SourceDef() const { return sourceDef_; }
    // Describes the list first (the root's CreateRefs, once).
    int Count();
    TEObjectRef* Items(int index);
    void Describe();
    // The reference of that title (exactly), or "Object %s does not exist".
    TEObjectRef* ByTitle(const QString& title);
    TEObjectRef* FindByClass(const QString& targetClass);
    // The first reference whose target type has the category, or none.
    TEObjectRef* FindByCategory(DbExplIF::TECategory category);
    // Releases the references this list made.
    void Clear();

private:
    friend class TEObjectRef;
    TERoot* root_;
    TEObjectDef* sourceDef_;
    QList<TEObjectRef*> items_;
    bool described_ = false;
};

// One reference: a type contains, owns or refers to objects of a target
// class; with a title it makes a set of them.
class CLASSICDBBROWSER_EXPORT TEObjectRef {
public:
    // Adds itself to the list; the title loses surrounding double quotes.
    TEObjectRef(TEObjectRefs* list, const QString& targetClass, const QString& title);
    virtual ~TEObjectRef();
    TEObjectRef(const TEObjectRef&) = delete;
    TEObjectRef& operator=(const TEObjectRef&) = delete;

    TEObjectRefs* ObjectRefs() const { return list_; }
    const QString& Title() const { return title_; }
    const QString& TargetClass() const { return targetClass_; }
    TCardinality Cardinality() const { return cardinality_; }
    void SetCardinality(TCardinality c) { cardinality_ = c; }
    TRefType RefType() const { return refType_; }
    void SetRefType(TRefType t) { refType_ = t; }
    bool Inverse() const { return inverse_; }
    void SetInverse(bool inverse) { inverse_ = inverse; }
    DbExplIF::TExploreAttributes DisallowedAttrs() const { return disallowed_; }
    void SetDisallowedAttrs(DbExplIF::TExploreAttributes attrs) { disallowed_ = attrs; }

    bool IsOneTarget() const;
    bool IsInverseReferral() const;
    // The target type (the root's GetObjectDef on first use).
    TEObjectDef* TargetDef();
    bool IsValid(TExploreObject* source) const;
    // Runs DescribeRef once (again after it raised).
    void Describe();

    // A new source of a plain or referring reference has no target.
    virtual bool IsNil(TExploreObject* source);
    // Whether the object of the target set is the source's target (any).
    virtual bool IsTarget(TExploreObject* source, TExploreObject* target);
    // The source's child set of the target class ("Mapping error: No set
    // for <source>" when it has none).
    virtual TEObjectSet* GetTargets(TExploreObject* source);
    // None for a nil source; the target set for a reference to many;
    // otherwise the set's first target.  A set loaded over a second ago
    // that does not hold the source is refreshed once before the search
    // fails: none for an optional reference, else the not-found error.
    virtual TExploreObject* GetTarget(TExploreObject* source);
    // The set's count check for a reference that must reach one or more
    // objects (not counting deleted ones); the errors go to the list.
    virtual void DoValidate(TStringList* errors, TEObjectSet* set);
    // The texts of the set's objects of that index, joined by the root's
    // delimiters (a part's text ends with a line feed).
    virtual QString GetText(int index, TEObjectSet* set);
    // "Operation not supported".
    virtual void SetText(TEObjectSet* set, const QString& text);
    // The database kinds' hooks for a reference property (nothing here):
    // check a new value, write it on saving, and describe the reference.
    virtual void CheckReference(TERefProp* property);
    virtual void NewReference(TERefProp* property);
    virtual void DescribeRef();
    // An object of the target type in the set ("Operation not supported"
    // when the type makes none).
    TEObject* CreateInstance(TEObjectSet* set);
    // The set's objects from the root's data set (not below a new owner).
    virtual void DoLoadChildren(TEObjectSet* set);

private:
    TEObjectRefs* list_;
    TEObjectDef* targetDef_ = nullptr;
    QString title_;
    QString targetClass_;
    TCardinality cardinality_ = cyUnknown;
    TRefType refType_ = rfUnknown;
    bool inverse_ = false;
    DbExplIF::TExploreAttributes disallowed_;
    bool described_ = false;
};

// A set: the objects one reference reaches from its owner.
class CLASSICDBBROWSER_EXPORT TEObjectSet : public TEObjects {
public:
    TEObjectSet(TEObjects* owner, TEObjectRef* ref);
    static TExploreObjectClass StaticClass();
    TExploreObjectClass ClassType() const override { return StaticClass(); }

    TEObjectRef* ObjectRef() const { return ref_; }
    // The tick count of the last load (0: not loaded since it was reset).
    qint64 LoadTime() const { return loadTime_; }
    void SetLoadTime(qint64 time) { loadTime_ = time; }
    // A disabled set takes no new objects (its owner's type does not
    // support them); enabling gives back what its type allows.
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    DbExplIF::TECategory GetObjectCategory() const override;
    QString GetObjectClass() const override;
    void AdjustAttrs() override;
    void DoLoadChildren() override;
    // A new object of the reference's type: properties loaded, state new,
    // named by a non-empty parameter, between the type's new hooks.
    void DoNew(TExploreObject*& result, const QString& parameter) override;
    // The reference's count check, then the base checks.
    void DoValidate(TStringList* errors) override;
    // The reference's texts of the set.
    QString GetText(int index) override;
    void SetText(const QString& text) override;
    // The target type's valid name in this set.
    QString GetValidName(const QString& name, bool renameAllowed) override;
    // Also a copy (and, when the dragged object may be deleted, a move) of
    // an object of this set's class from a root of this root's class,
    // when the set may make objects and the object's text may be edited
    // or its values copied.
    DbExplIF::TEAcceptTypes CanAccept(TExploreObject* object) override;
    // A reorder as TEObjects; otherwise the object is copied into the set
    // (the result is the copy), and for a move the source is deleted and,
    // when it saves itself, saved.
    void DoAccept(TExploreObject*& result, DbExplIF::TEAcceptType type) override;
    // The children's cancel; then, unless the owner is new, the set is
    // unchanged when no child is.
    void DoCancel() override;
    // Every child's Saved, then its own.
    void Saved() override;
    // A new object in this set copied from `object` (its values, or its
    // definition text when they cannot be copied) under a unique name from
    // the source's base name, with the objects of its owned sets (and of
    // its parts, when values can be copied) that are not system objects
    // copied the same way.  `object` becomes the copy, still being
    // modified.  When any of it fails, nothing of the copy stays.
    void DuplicateObjectTree(TExploreObject*& object);

private:
    // The source's values (or text), name and owned objects into the copy.
    void CopyObjectTree(TEObjects* source, TExploreObject* copy);

    TEObjectRef* ref_;
    qint64 loadTime_ = 0;
    bool enabled_ = true;
};

// An object of a definition-driven type.
class CLASSICDBBROWSER_EXPORT TEObject : public TEObjects {
public:
    explicit TEObject(TEObjectSet* set);
    static TExploreObjectClass StaticClass();
    TExploreObjectClass ClassType() const override { return StaticClass(); }

    TEObjectDef* ObjectDef() const { return def_; }
    DbExplIF::TECategory GetObjectCategory() const override;
    QString GetObjectClass() const override;
    // The static attributes become the type's attributes in context.
    void AdjustAttrs() override;
    // The display texts of the name properties joined with "." (no dot
    // before an empty last part).
    virtual QString GetNameFromProperties();
    // Field properties from the record (by name, or by position when the
    // type reads so), then the name and the type's OnAfterLoad.
    virtual void LoadFromCursor(TDataSet* dataSet);
    void DoLoadProperties() override;
    void DoLoadChildren() override;
    // Reads its record again; an object whose record is gone is released.
    void DoRefresh() override;
    // The definition text before the first unsaved change (empty: none).
    const QString& OldText() const { return oldText_; }
    // Keeps the present definition text as the old text, once, unless new.
    void TextChanging();
    // The text changes and is cached (the owner's text is cleared).
    void SetText(const QString& text) override;
    // The cached texts of the owner and the children are cleared.
    void DoRename(const QString& name) override;
    // The cached text is cleared (forced, and the owner's).
    void DoDelete() override;
    // After a property was set: a name property renames the object, a sort
    // property re-sorts it and renumbers its set (when the set can be).
    void SetPropertyValue(DbExplIF::TEProperty* property) override;
    // Dropping the link to an object resets the reference properties that
    // held it, so that they are fetched again.
    void DoReference(TExploreObject* object, bool asChild, bool connect, bool isTarget) override;
    // An object this one refers to by a name property was renamed: so is
    // this one.
    void DoReferenceSetName(TExploreObject* object) override;
    // A name the type can split into as many parts as it has name
    // properties; a column reference names a column of its referenced set
    // ("No %s defined for %s"), anything else a name no sibling has.
    DbExplIF::ERuDError* CheckValidName(const QString& name) override;
    // The type's valid name in the owner set.
    QString GetValidName(const QString& name, bool renameAllowed) override;
    // The type's OnCopyFrom when it has one, else editable values by name.
    bool CanCopy() override;
    void CopyFrom(TExploreObject* source) override;
    // The base cancel; an object still there and not new is refreshed
    // when it may be.
    void DoCancel() override;
    // The target of the named reference property, or none.
    TExploreObject* GetPTarget(const QString& propertyName);
    // The display text of the reference property of the type's reference
    // to the category.
    void SetRef(DbExplIF::TECategory category, const QString& text);
    // That reference property names the first object of its target set
    // whose name no sibling has ("Cannot create a new %s" when every one
    // is taken).
    void SetInitialRef(DbExplIF::TECategory category);
    // In a numbered set: after the last other child (first when alone).
    void SetInitialOrder();

    // The nearest object above whose set owns it or has it as a part.
    TEObject* OwningObject() const;
    // The part of the name after the index-th dot, up to the next dot.
    static QString GetNameQualifier(int index, const QString& name);
    // Asked once while the object is unchanged (the root's answer) and
    // kept; first asked later, no.
    bool IsSystemObject();
    // A new sibling: the owner set's New.
    void DoNew(TExploreObject*& result, const QString& parameter) override;
    // The type's OnBeforeNew; a column reference without a name refers to
    // the first column not yet referred to.
    virtual void DoBeforeNew();
    // The type's OnAfterNew; a column (or column reference) goes after the
    // last of its set when the set is numbered.
    virtual void DoAfterNew();
    // The type's OnValidate, then the base checks.
    void DoValidate(TStringList* errors) override;
    // Modified (or later) and the owner not deleted.
    virtual bool SaveRequired();
    // DoBeforeSave when a save is required of a non-system object, the
    // base save, then DoAfterSave unless the object was deleted.  An
    // EAbortOp of a hook ends the save quietly.
    void DoSave() override;
    // SaveReferences: values fetched, then the objects this one refers to
    // saved first (their sets search afresh next time).
    virtual void DoBeforeSave();
    // RefreshIfNeeded.
    virtual void DoAfterSave();
    void SaveReferences();
    // Refreshed when it may be and its owning object is not in use.
    void RefreshIfNeeded();
    // Stores what the expression matched: "n=template" rewrites sub-match
    // n in the expression's text (with the template's expansion when it
    // starts with a grave accent); "target=n" stores sub-match n into a
    // child set's text ("*>class"), the name ("*N"), a property's
    // definition text trimmed ("-name") or as it stands ("name").
    // "Syntax error" without a match; failures other than the explorer's
    // become "Mapping error: Bad template match replace (<message>): <line>".
    void ReplaceTemplates(RegExp::TRegularExpression* re, const QStringList& lines);

private:
    TEObjectDef* def_;
    QString oldText_;
    int systemObject_ = -1; // unset, 0 no, 1 yes
};

// An entry of a set whose reference points elsewhere: it stands for the
// object at its path, has no properties, no children and nothing of its
// own to save.
class CLASSICDBBROWSER_EXPORT TERefObject : public TEObject {
public:
    explicit TERefObject(TEObjectSet* set);
    static TExploreObjectClass StaticClass();
    TExploreObjectClass ClassType() const override { return StaticClass(); }

    QString GetPathName() const override { return path_; }
    // The path from the type's GetPathNameFromCursor; the name its steps
    // joined with "." (class steps ":..." left out).
    void LoadFromCursor(TDataSet* dataSet) override;
    void DoLoadProperties() override {}
    void DoLoadChildren() override {}
    void DoSave() override;
    void DoCancel() override;
    // The name a path gives ("Internal error: Cannot find name in path
    // <path>" for a step that is neither "/" nor ":").
    static QString NameFromPath(const QString& path);

private:
    QString path_;
};

// Whether the node is an object of a definition-driven type.
inline bool IsTEObject(const TExploreObject* node) { return node && node->InheritsFrom(TEObject::StaticClass()); }

// Whether the node belongs to a root of the class (or one derived from it).
CLASSICDBBROWSER_EXPORT bool IsInSubTree(TExploreObject* node, TExploreObjectClass rootClass);

// The object class of a plain object of a type.
CLASSICDBBROWSER_EXPORT TEObject* PlainObjectClass(TEObjectSet* set);
// The object class of reference entries.
CLASSICDBBROWSER_EXPORT TEObject* RefObjectClass(TEObjectSet* set);

} // namespace ExplDx
