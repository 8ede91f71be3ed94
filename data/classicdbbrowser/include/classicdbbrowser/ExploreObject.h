// The explore object: every node of the classic explorer's tree, and the
// list of its children.
//
// Lifetime: the lock count is also the lifetime count.  An object created
// with a parent is held by the lock lsCreating (count 1) until its parent's
// children finish loading; a count of 0 means only the owner holds it.
// Unlock at count 0 releases the object (it is deleted); Release() is that
// unlock with lsDestroying.  An object released while a lock is held goes
// when the outermost lock ends.
#pragma once

#include "classicdbbrowser/DbExplIF.h"
#include "classicdbbrowser/ExploreProperties.h"

#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

class TStringList;

namespace DbExplIF {

class TExploreList;
class TExploreObject;

using TEChangeEvent = std::function<void(TExploreObject* sender, TEChangeType change, TEInfo info)>;
using TECompareFn = std::function<int(TExploreObject* a, TExploreObject* b)>;
class CLASSICDBBROWSER_EXPORT TExploreList : public TEChangeSource {
public:
    explicit TExploreList(TExploreObject* parent);
    ~TExploreList() override;

    TExploreObject* Parent() const { return parent_; }
    bool Loaded() const { return loaded_; }
    // Reading the count or an item loads the list first.
    int Count();
    TExploreObject* Items(int index);
    int Modified() const { return modified_; }
    // vsValid when no item is modified, else the worst item validity (loads).
    TEValidState Valid();
    TECompareStringsFn CompareName() const { return compareName_; }
    void SetCompareName(TECompareStringsFn fn) { compareName_ = fn; }
    const TECompareFn& OnCompare() const { return onCompare_; }
    void SetOnCompare(TECompareFn fn) { onCompare_ = std::move(fn); }

    void Clear(); // unloads
    void Load();
    void Validate(TStringList* errors);
    int IndexOf(const TExploreObject* object) const;
    TExploreObject* FindByName(const QString& name);
    // FindByName, raising "Object %s does not exist" when missing.
    TExploreObject* ByName(const QString& name);
    // First item of the category (and, when given, for which isClass is true).
    TExploreObject* FindByCategory(const std::function<bool(TExploreObject*)>& isClass, TECategory category);
    // First item for which isClass is true (when given) whose object class
    // equals objectClass exactly (when not empty).
    TExploreObject* FindByClass(const std::function<bool(TExploreObject*)>& isClass, const QString& objectClass);
    void Sort();
    // How many items have the named property equal (VarEqual) to the value;
    // a missing property counts as null.
    int PropertiesEqual(const QString& name, const Variant& value);
    int StateCount(TEDirtyStates states);
    void SetStates(TEDirtyState state);
    // Moves the object to its place by OnCompare (see Sorting).
    void SortObject(TExploreObject* object, bool notify);
    void Changed(TExploreObject* object, TEChangeType change, TEInfo info);

    // The items without loading (for the object's own bookkeeping).
    const QList<TExploreObject*>& RawItems() const { return items_; }

private:
    friend class TExploreObject;
    void countChange(TEDirtyState oldState, TEDirtyState newState);

    TExploreObject* parent_;
    bool loaded_ = false;
    int modified_ = 0;
    QList<TExploreObject*> items_;
    TECompareStringsFn compareName_;
    TECompareFn onCompare_;
};

class CLASSICDBBROWSER_EXPORT TExploreObject : public TEChangeSource {
public:
    explicit TExploreObject(TExploreObject* parent = nullptr);
    TExploreObject(const TExploreObject&) = delete;
    TExploreObject& operator=(const TExploreObject&) = delete;

    // Unlock with lsDestroying: releases the object at lock count 0.
    void Release() { Unlock(lsDestroying); }

    // The class reference of TExploreObject, and of this object's class.  A
    // subclass that registrations or searches name by class gives its own
    // (a TExploreClass with this class as parent) through both.
    static TExploreObjectClass StaticClass();
    virtual TExploreObjectClass ClassType() const { return StaticClass(); }
    bool InheritsFrom(TExploreObjectClass cls) const { return ClassType()->InheritsFrom(cls); }

    // Published views.
    const QString& Name() const { return name_; }
    void SetNameProperty(const QString& name) { Rename(name); }
    QString PathName() const { return GetPathName(); }
    TECategory Category() const { return GetObjectCategory(); }
    QString ObjectClass() const { return GetObjectClass(); }
    TExploreAttributes Attributes() const { return currentAttrs_; }
    TExploreAttributes StaticAttrs() const { return staticAttrs_; }
    TExploreAttributes DisallowedAttrs() const { return disallowedAttrs_; }
    TEDirtyState State() const { return state_; }
    TEValidState Valid() const { return valid_; }
    bool LoadOpens() const;
    bool Active() const { return GetActive(); }
    TELockState LockState() const { return lockState_; }
    int LockCount() const { return lockCount_; }
    QString Text() { return GetObjectText(0); }
    QString AllText() { return GetObjectText(1); }
    QString EditText() { return GetObjectText(2); }
    TExploreObject* Owner() const { return owner_; }
    void SetOwner(TExploreObject* owner);
    TExploreList* Children() const { return children_; }
    TExploreList* References();
    TExploreList* ReferencedBy();
    TEProperties* Properties() const { return properties_; }
    TEActions* Actions() { return GetActions(); }
    QString OriginalName() const { return oldName_.isEmpty() ? name_ : oldName_; }
    const QString& OldName() const { return oldName_; }
    int HelpContext() const { return helpContext_; }
    void SetHelpContext(int context) { helpContext_ = context; }
    QString Hint() { return GetHint(); }
    void* Data() const { return data_; }
    void SetData(void* data) { data_ = data; }
    const TEChangeEvent& OnChange() const { return onChange_; }
    void SetOnChange(TEChangeEvent fn) { onChange_ = std::move(fn); }

    void Load();
    void Refresh();
    void Open() { CheckSetActive(true); }
    void Close() { CheckSetActive(false); }
    void Select() { ChangeEvent(exSelect, 0); }
    TExploreObject* Find(const QString& path);
    bool IsOwnerOf(const TExploreObject* object) const;
    void Validate(TStringList* errors);
    void ValidateName(QString& name);

    // Property access by name; a name no property has raises "Property %s
    // does not exist".  The value, the display text (text index 1) and the
    // definition text (index 0), each read and written through the property.
    Variant NameValue(const QString& name);
    void SetNameValue(const QString& name, const Variant& value);
    QString NameDisplayText(const QString& name);
    void SetNameDisplayText(const QString& name, const QString& text);
    QString NameDefinitionText(const QString& name);
    void SetNameDefinitionText(const QString& name, const QString& text);
    // Sets the named property's value without the edit checks; with the
    // event, then runs SetPropertyValue for it.
    void ResetValue(const QString& name, const Variant& value, bool event);
    void SetPropertyState(const QString& name, TEDirtyState state);

    // Editing.
    void BeginModifying();
    void EndModifying();
    TExploreObject* New(const QString& parameter);
    void Rename(const QString& newName);
    void Delete();
    void Save();
    void Cancel();
    void ForceRename(const QString& newName);
    QString GetObjectText(int index);
    void SetObjectText(int index, const QString& text);
    TEAcceptTypes CanAcceptObject(TExploreObject* object) { return CanAccept(object); }
    TExploreObject* Accept(TExploreObject* object, TEAcceptType type);

    // Locks.
    TELockState Lock(TELockState state);
    int Unlock(TELockState state);
    // Unlocks; at count 0 the validity becomes vsValid, or vsInvalid when
    // `failing` (the unlock ends an operation that is raising).
    int CheckUnlock(TELockState state, bool failing = false);
    int Locked(TELockState state, const std::function<void()>& method);

    // State machines.
    void SetState(TEDirtyState state);
    void ForceState(TEDirtyState state);
    void SetValid(TEValidState valid);
    void ForceValid(TEValidState valid);

    // Attributes.
    void SetStaticAttrs(TExploreAttributes attrs);
    void ChangeStaticAttrs(TExploreAttributes added, TExploreAttributes removed);
    void SetAttrMask(TExploreAttributes allowed, TExploreAttributes disallowed);
    void AdjustStaticAttrs();
    void CheckSetActive(bool value);

    void Reference(TExploreObject* target);
    void Dereference(TExploreObject* target);
    void Sort();
    void WarningEvent(TEWarning warning);
    void PropagateEvent(TEChangeType change, TEInfo info);
    void Changed(TEChangeSource* sender, TEChangeType change, TEInfo info);

    // Virtual operations, in slot order.
    virtual void SetName(const QString& name);
    virtual QString GetPathName() const;
    virtual TECategory GetObjectCategory() const { return ecNone; }
    // The class name without its leading "T".
    virtual QString GetObjectClass() const;
    virtual bool GetActive() const { return false; }
    virtual void SetActive(bool value);
    virtual void AdjustAttrs() { AdjustStaticAttrs(); }
    virtual TExploreObject* DoFind(const QString& path, int& pos);
    virtual void DoReference(TExploreObject* object, bool asChild, bool connect, bool isTarget);
    virtual void DoReferenceSetName(TExploreObject*) {}
    virtual void DoLoadProperties() {}
    virtual void DoLoadChildren() {}
    // The registered actions.
    virtual TEActions* GetActions();
    virtual QString GetHint();
    virtual TEAcceptTypes CanAccept(TExploreObject*) { return {}; }

    // Dynamic operations, in declaration order.
    virtual void DoValidate(TStringList* errors);
    virtual void DoRefresh() {}
    virtual void DoAccept(TExploreObject*& result, TEAcceptType) { result = nullptr; }
    virtual void DoNew(TExploreObject*& result, const QString& parameter);
    virtual void DoRename(const QString& name);
    virtual void DoDelete();
    virtual void DoSave();
    virtual void DoCancel();
    virtual void Saved();
    virtual ERuDError* CheckValidName(const QString& name);
    virtual ERuDError* CheckValidText(const QString&) { return nullptr; }
    // Gives the definition the registered editor that matches this object's
    // class, object class and the property's name.
    virtual void GetPropertyEditor(TEPropertyDef* definition);
    // Called after a property's value was set; base nothing.
    virtual void SetPropertyValue(TEProperty*) {}
    virtual QString GetText(int) { return QString(); }
    virtual void SetText(const QString& text);
    virtual QString GetValidName(const QString& name, bool renameAllowed);

protected:
    ~TExploreObject() override;
    // The object's own part of its destruction, run first, while its
    // children and references are still there (the C++ destructor runs
    // after them).
    virtual void BeforeDestroy() {}
    void ChangeEvent(TEChangeType change, TEInfo info);
    void EndChildEdits();
    void EndEdits();
    void AttemptValidation(TStringList* errors);

private:
    friend class TExploreList;
    void SetChildrenLoaded(bool loaded);
    void Destroy();
    void RequireCurrent(TExploreAttribute attr) const;
    void LoadUnlessOpens();

    QString name_;
    QString oldName_;
    TExploreAttributes staticAttrs_;
    TExploreAttributes disallowedAttrs_{eaRefresh, eaSave, eaCancel};
    TExploreAttributes currentAttrs_;
    TEDirtyState state_ = esOld;
    TEValidState valid_ = vsValid;
    TELockState lockState_ = lsNone;
    std::int16_t lockCount_ = 0;
    TEProperties* properties_ = nullptr;
    TExploreObject* owner_ = nullptr;
    TExploreList* children_ = nullptr;
    std::array<TExploreList*, 2> referenceList_{nullptr, nullptr};
    int helpContext_ = 0;
    void* data_ = nullptr;
    TEChangeEvent onChange_;
};

// Releasing a list retires its item storage onto a unit-level list that the
// unit's finalization releases; how many stores are retired now.
CLASSICDBBROWSER_EXPORT int RetiredItemStoreCount();
void ReleaseRetiredItemStores();

// The path delimiter set: NUL, "!" to "#", "%" to "-", "/" and ":" to "@".
CLASSICDBBROWSER_EXPORT bool IsPathDelimiter(QChar c);
// Letters, digits, "$", "_" and characters above 127.
CLASSICDBBROWSER_EXPORT bool IsPathNameChar(QChar c);
// A name as a path step: in double quotes (inner ones doubled) when it
// holds a path delimiter.
CLASSICDBBROWSER_EXPORT QString PathStep(const QString& name);
// Reads a quoted name ("..." with doubled quotes) or a name up to the next
// path delimiter; the delimiter is not consumed.
CLASSICDBBROWSER_EXPORT QString ReadPathName(const QString& path, int& pos);

// The root that a find path beginning with "/" starts from; the explorer
// root sets it (none until then: such a path finds nothing).
CLASSICDBBROWSER_EXPORT void SetExploreRoot(TExploreObject* root);
CLASSICDBBROWSER_EXPORT TExploreObject* ExploreRoot();

// Searching (see TExploreObject's documentation of walks).
CLASSICDBBROWSER_EXPORT TExploreObject* FindByCategory(TECategory category, bool inReferrers, bool upward,
                                                       TExploreObject* start);
CLASSICDBBROWSER_EXPORT TExploreObject* FindByClassName(const std::function<bool(TExploreObject*)>& isClass,
                                                        const QString& objectClass, const QString& name,
                                                        bool inReferrers, bool upward, TExploreObject* start);
// An object made by an operation that failed, while it still holds the
// lock of its making: marked invalid, taken out of the tree and released.
CLASSICDBBROWSER_EXPORT void ReleaseMade(TExploreObject* object);
// Unique names.
CLASSICDBBROWSER_EXPORT QString MakeUniqueName(TExploreObject* object, const QString& name);
CLASSICDBBROWSER_EXPORT ERuDError* CheckUniqueName(TExploreObject* parent, TExploreObject* object, const QString& name);

} // namespace DbExplIF
