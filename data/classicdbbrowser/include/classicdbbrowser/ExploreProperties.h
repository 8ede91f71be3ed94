// The explore objects' properties: property definitions and their
// collections, the properties of one object, property editors and choice
// lists, actions, and the registries through which packages attach editors
// and actions to the objects of given classes.
//
// Ownership: a collection owns its definitions (a definition adds itself on
// creation and removes itself when deleted); an action list owns its
// actions the same way.  Editors are shared: a property never owns its
// editor.  The registries (RegisteredPropertyEditors, RegisteredActions)
// are made by the unit DbExplIF's initialization and released, with
// everything registered in them, by its finalization.
#pragma once

#include "classicdbbrowser/DbExplIF.h"
#include "data/FieldTypes.h"
#include "data/Fields.h"
#include "rtl/Variant.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace DbExplIF {

class TEProperties;
class TEPropertyDefs;
class TEPropertyEditor;

enum TEPropertyAttribute {
    paEditable,
    paEditNew,
    paRequired,
    paSubProperties,
    paAutoUpdate,
    paSortList,
    paEditor,
    paValues,
    paCompare,
    paGetEditor,
    paGetValue
};
using TEPropertyAttributes = TESet<TEPropertyAttribute>;

// The attribute set that a code text makes of the start set: "+" adds (the
// initial mode), "-" removes, and the letters E N R P A S D V C d v stand
// for paEditable ... paGetValue; other characters are ignored.
CLASSICDBBROWSER_EXPORT TEPropertyAttributes GetPropertyAttrs(const QString& code, TEPropertyAttributes start);

// Receives one text after another (the choices of a property).
using TEGetStrProc = std::function<void(const QString& text)>;

class TEPropertyDef;
using TEPropertyEvent = std::function<void(TEPropertyDef* definition)>;

class CLASSICDBBROWSER_EXPORT TEPropertyDef : public TEChangeSource {
public:
    // Adds itself to the collection when there is one.
    explicit TEPropertyDef(TEPropertyDefs* collection);
    TEPropertyDef(const TEPropertyDef&) = delete;
    TEPropertyDef& operator=(const TEPropertyDef&) = delete;
    // Removes itself from its collection.
    ~TEPropertyDef() override;

    TEPropertyDefs* Collection() const { return collection_; }
    const QString& Name() const { return name_; }
    void SetName(const QString& name) { name_ = name; }
    const QString& Title() const { return title_; }
    void SetTitle(const QString& title) { title_ = title; }
    int TitleLevel() { return GetTitleLevel(); }
    // The level as stored.
    int StoredTitleLevel() const { return titleLevel_; }
    void SetTitleLevel(int level) { titleLevel_ = std::int8_t(level); }
    TFieldType DataType() const { return dataType_; }
    void SetDataType(TFieldType type) { dataType_ = type; }
    int DataSize() const { return dataSize_; }
    void SetDataSize(int size) { dataSize_ = std::uint16_t(size); }
    // The attributes as stored.
    TEPropertyAttributes StaticAttrs() const { return attributes_; }
    // The title when not empty, else the name.
    QString TitleName() const { return title_.isEmpty() ? name_ : title_; }
    TValueClass DataClass() const;
    // The data size when not 0, else the size of the type's values.
    int Size() const;
    int Index() const;
    QString Hint() { return GetHint(); }

    // The editor; looked up first while paGetEditor is set.
    TEPropertyEditor* Editor();
    // Stores the editor (none allowed): its attributes replace those of the
    // editor before, and paGetEditor is cleared.
    void SetEditor(TEPropertyEditor* editor);

    // "Name=type:size:rest": the name, the type by its name and the size (0
    // when empty); the text keeps what follows.
    void GetFieldInfoText(QString& text);
    void GetFieldInfo(const TFieldDef& field);
    bool IsFieldCompatible(const TField& field) const;
    // Raises "Field mismatch ..." when the field does not fit.
    void CheckField(const TField& field) const;

    // Virtual operations, in slot order.
    virtual int GetTitleLevel() { return titleLevel_; }
    virtual void SetStaticAttrs(TEPropertyAttributes attrs);
    virtual void Assign(TEPropertyDef* source);
    virtual QString GetHint() { return QString(); }

protected:
    // The attributes stored without a notification.
    void StoreAttrs(TEPropertyAttributes attrs) { attributes_ = attrs; }
    TEPropertyEditor* StoredEditor() const { return editor_; }

private:
    friend class TEPropertyDefs;
    TEPropertyDefs* collection_;
    QString name_;
    QString title_;
    std::int8_t titleLevel_ = 0;
    TFieldType dataType_ = ftUnknown;
    std::uint16_t dataSize_ = 0;
    TEPropertyAttributes attributes_{paGetEditor};
    TEPropertyEditor* editor_ = nullptr;
};

// An ordered collection of property definitions; it owns them.
class CLASSICDBBROWSER_EXPORT TEPropertyDefs : public TEChangeSource {
public:
    TEPropertyDefs();
    TEPropertyDefs(const TEPropertyDefs&) = delete;
    TEPropertyDefs& operator=(const TEPropertyDefs&) = delete;
    ~TEPropertyDefs() override;

    int Count() { return GetCount(); }
    // Raises EListError outside the bounds.
    TEPropertyDef* Items(int index);
    TECompareStringsFn CompareName() const { return compareName_; }
    void SetCompareName(TECompareStringsFn fn) { compareName_ = fn; }

    TEPropertyDef* FindByName(const QString& name);
    // FindByName, raising "Property %s does not exist".
    TEPropertyDef* ByName(const QString& name);
    // By title name, without regard to case.
    TEPropertyDef* FindByTitle(const QString& title);
    TEPropertyDef* ByTitle(const QString& title);
    // A text in double quotes is a title (unquoted first); any other a name.
    TEPropertyDef* ByTitleName(const QString& text);
    void MoveTo(TEPropertyDef* definition, int position);

    // Virtual operations.
    virtual int GetCount() { return int(items_.size()); }
    // Dynamic operations, in declaration order.
    virtual void GetPropertyEditor(TEPropertyDef*) {}
    // Releases every definition.
    virtual void Clear();

    // The items without loading.
    const QList<TEPropertyDef*>& RawItems() const { return items_; }

protected:
    // Called before every item access (a collection that loads on first
    // use loads here).
    virtual void BeforeAccess() {}
    void ReleaseAll();

private:
    friend class TEPropertyDef;
    QList<TEPropertyDef*> items_;
    TECompareStringsFn compareName_;
};

class TEProperty;

// The properties of one explore object.  Count and every item access load
// the collection first (through the object's DoLoadProperties); Clear
// unloads.
class CLASSICDBBROWSER_EXPORT TEProperties : public TEPropertyDefs {
public:
    explicit TEProperties(TExploreObject* object);
    ~TEProperties() override;

    TExploreObject* Object() const { return object_; }
    bool Loaded() const { return loaded_; }
    int Modified() const { return modified_; }
    TEProperty* Property(int index);

    void Load() { SetLoaded(true); }
    void SetLoaded(bool loaded);
    TEProperty* ByName(const QString& name);
    TEProperty* ByTitle(const QString& title);
    // The property of the name, or none (loads).
    TEProperty* FindProperty(const QString& name);
    // vsValid when none is modified, else the worst property validity.
    TEValidState Valid();
    // Logs every property's check with the property.
    void Validate(TStringList* errors);
    // How many properties have a stored title level in [low, high] (not
    // negative) and attributes that hold all of the set (all) or any of it.
    int HasAttributes(int low, int high, TEPropertyAttributes attrs, bool all);
    void SetStates(TEDirtyState state);
    void Changed(TEProperty* property, TEChangeType change, TEInfo info);

    int GetCount() override;
    void GetPropertyEditor(TEPropertyDef* definition) override;
    void Clear() override { SetLoaded(false); }

protected:
    void BeforeAccess() override { Load(); }

private:
    TExploreObject* object_;
    bool loaded_ = false;
    int modified_ = 0;
};

// A property of one explore object: a definition with a dirty state and a
// value (null at first).
class CLASSICDBBROWSER_EXPORT TEProperty : public TEPropertyDef {
public:
    // Takes the state esNew or esDeleted of its object, else esOld.
    explicit TEProperty(TEProperties* properties);
    ~TEProperty() override;

    TEProperties* Properties() const;
    TExploreObject* Object() const;
    Variant Value() { return GetValue(); }
    // The stored attributes, without paEditable when the object does not
    // allow modifying, with it when paEditNew is set and the object is new.
    TEPropertyAttributes Attributes() const;
    TEDirtyState State() const { return state_; }
    TEValidState Valid();
    QString Texts(int index) { return GetText(index); }
    QString DefinitionText() { return GetText(0); }
    QString DisplayText() { return GetText(1); }
    int DisplayLimit() { return GetDisplayLimit(); }
    void Edit() { DoEdit(); }
    // Only upward, or back to esOld.
    void SetState(TEDirtyState state);
    void Saved() { SetState(esOld); }
    // Sets the value under the object's lock lsModifying; afterwards, when
    // the object is not locked, raises the error of CheckValid if any.
    void SetPropertyValue(const Variant& value);

    int GetTitleLevel() override;
    void SetStaticAttrs(TEPropertyAttributes attrs) override;

    // Virtual operations after the inherited ones, in slot order.
    virtual Variant GetValue() { return value_; }
    virtual void SetValue(const Variant& value);
    virtual QString GetText(int index);
    virtual void SetText(int index, const QString& text);
    virtual ERuDError* CheckValid();
    virtual int GetDisplayLimit() { return 0; }
    // Stores the value without checks or a state change.
    virtual void ResetValue(const Variant& value);
    virtual void ResetText(bool display, const QString& text);

    // Dynamic operations, in declaration order.
    virtual void DoEdit();
    // The save hook: runs for a modified property when its object saves.
    virtual void DoSave() {}
    virtual void GetDisplayTexts(const TEGetStrProc& callback);

private:
    TEDirtyState state_ = esOld;
    Variant value_ = Variant::null();
};

// The base of property editors: maps values to texts, offers choices or an
// editing action.  Its attributes join those of every property it serves.
class CLASSICDBBROWSER_EXPORT TEPropertyEditor {
public:
    TEPropertyEditor() = default;
    TEPropertyEditor(const TEPropertyEditor&) = delete;
    TEPropertyEditor& operator=(const TEPropertyEditor&) = delete;
    virtual ~TEPropertyEditor();

    TEPropertyAttributes Attributes() const { return attributes_; }
    void SetAttributes(TEPropertyAttributes attrs) { attributes_ = attrs; }

    // Virtual operations, in slot order.
    virtual QString GetText(TEProperty* property, int index);
    virtual QString ValueToText(int index, const Variant& value);
    virtual ERuDError* CheckValid(TEProperty*) { return nullptr; }
    // Dynamic operations, in declaration order.
    virtual void SetText(TEProperty* property, int index, const QString& text);
    virtual void GetDisplayTexts(TEProperty*, const TEGetStrProc&) {}
    virtual void Edit(TEProperty*) {}

protected:
    TEPropertyAttributes attributes_;
};

// A list of choices (attributes paValues).
class CLASSICDBBROWSER_EXPORT TEStringValues : public TEPropertyEditor {
public:
    TEStringValues() { attributes_ = {paValues}; }

    const QStringList& Strings() const { return values_; }
    void SetStrings(const QStringList& values) { values_ = values; }
    // The first index whose value equals the given one, or -1.
    int IndexOfValue(const Variant& value);

    void GetDisplayTexts(TEProperty* property, const TEGetStrProc& callback) override;
    // Steps to the next choice (the first after the last, or when the value
    // is none of them).
    void Edit(TEProperty* property) override;
    // New virtual operation: the index-th choice as a value.
    virtual Variant GetValue(int index);

private:
    QStringList values_;
};

// An editor registered for the properties of a name (any when empty) of the
// objects of a class (any when none) and an object class (any when empty).
// It adds itself to RegisteredPropertyEditors and leaves it when deleted;
// the registry owns it.
class CLASSICDBBROWSER_EXPORT TERegisteredPE : public TEPropertyEditor {
public:
    TERegisteredPE(TExploreObjectClass exploreClass, const QString& objectClass, const QString& propertyName);
    ~TERegisteredPE() override;

    TExploreObjectClass ExploreClass() const { return exploreClass_; }
    const QString& ObjectClass() const { return objectClass_; }
    const QString& PropertyName() const { return propertyName_; }
    bool Matches(TExploreObjectClass exploreClass, const QString& objectClass, const QString& propertyName) const;

private:
    TExploreObjectClass exploreClass_;
    QString objectClass_;
    QString propertyName_;
};

// A registered editor with a special editing action (paEditor).
class CLASSICDBBROWSER_EXPORT TERegisteredEditor : public TERegisteredPE {
public:
    TERegisteredEditor(TExploreObjectClass exploreClass, const QString& objectClass, const QString& propertyName);
};

// A registered choice list (paValues); subclasses give the choices.
class CLASSICDBBROWSER_EXPORT TERegisteredValues : public TERegisteredPE {
public:
    TERegisteredValues(TExploreObjectClass exploreClass, const QString& objectClass, const QString& propertyName);
};

// The registered editors in registration order (none before the unit's
// initialization and after its finalization).
CLASSICDBBROWSER_EXPORT const QList<TERegisteredPE*>* RegisteredPropertyEditors();
// The most recently registered editor that matches, or none.  An editor
// matches when its class is none or the given class is or derives from it,
// its object class is empty or equal, and its property name is empty or
// equal (exact comparisons).
CLASSICDBBROWSER_EXPORT TERegisteredPE*
GetRegisteredPropertyEditor(TExploreObjectClass exploreClass, const QString& objectClass, const QString& propertyName);

class TEAction;

// An owning list of actions.  A plain list counts its own actions followed
// by every registered action.
class CLASSICDBBROWSER_EXPORT TEActions {
public:
    TEActions() = default;
    TEActions(const TEActions&) = delete;
    TEActions& operator=(const TEActions&) = delete;
    virtual ~TEActions();

    int Count() { return GetCount(); }
    TEAction* Items(int index) { return GetItem(index); }
    // Exact comparison of the texts.
    TEAction* FindByText(const QString& text);
    // FindByText, raising "Object %s does not exist".
    TEAction* ByText(const QString& text);

    // Virtual operations, in slot order.
    virtual int GetCount();
    // Raises EListError outside the bounds.
    virtual TEAction* GetItem(int index);

protected:
    int OwnCount() const { return int(own_.size()); }
    TEAction* OwnItem(int index) const;

private:
    friend class TEAction;
    QList<TEAction*> own_;
};

class CLASSICDBBROWSER_EXPORT TEAction {
public:
    // Adds itself to the list when there is one.
    TEAction(TEActions* actions, const QString& text, int helpContext = 0);
    TEAction(const TEAction&) = delete;
    TEAction& operator=(const TEAction&) = delete;
    // Removes itself from its list.
    virtual ~TEAction();

    TEActions* Actions() const { return actions_; }
    const QString& Text() const { return text_; }
    int HelpContext() const { return helpContext_; }
    // Raises "Operation not supported" unless enabled for the object, then
    // runs DoExecute.
    void Execute(TExploreObject* object);

    // enEnabled when the object's state is esOld, else enDisabled.
    virtual TEnabledState EnabledState(TExploreObject* object);
    // Dynamic: what the action does; base nothing.
    virtual void DoExecute(TExploreObject*) {}

private:
    TEActions* actions_;
    QString text_;
    int helpContext_;
};

// Runs the action for the object; nothing for no action.
CLASSICDBBROWSER_EXPORT void ExecuteAction(TEAction* action, TExploreObject* object);

// The single list of registered actions: it counts only its own.
class CLASSICDBBROWSER_EXPORT TERegisteredActions : public TEActions {
public:
    int GetCount() override { return OwnCount(); }
    TEAction* GetItem(int index) override;
};

// An action registered for the objects of a class (any when none) and an
// object class (any when empty); it adds itself to RegisteredActions.
class CLASSICDBBROWSER_EXPORT TERegisteredAction : public TEAction {
public:
    TERegisteredAction(TExploreObjectClass exploreClass, const QString& objectClass, const QString& text,
                       int helpContext = 0);

    TExploreObjectClass ExploreClass() const { return exploreClass_; }
    const QString& ObjectClass() const { return objectClass_; }
    // enNotPresent for an object of another class or object class, else
    // the base rule.
    TEnabledState EnabledState(TExploreObject* object) override;

private:
    TExploreObjectClass exploreClass_;
    QString objectClass_;
};

// The registered actions (none before the unit's initialization and after
// its finalization).
CLASSICDBBROWSER_EXPORT TERegisteredActions* RegisteredActions();

// Returns an error or none: no value, a value below the minimum or above the
// maximum (each when not null), or a value that cannot be compared.
CLASSICDBBROWSER_EXPORT ERuDError* CheckValidRange(TEProperty* property, const Variant& minimum,
                                                   const Variant& maximum);
// Clamps the value into the range (a null value to the minimum, else the
// maximum), storing it with ResetValue only when one was chosen.
CLASSICDBBROWSER_EXPORT void SetValidRange(TEProperty* property, const Variant& minimum, const Variant& maximum);

} // namespace DbExplIF

// The unit's sections: the registries are made and released here.
namespace DbExplIF {
CLASSICDBBROWSER_EXPORT void initialization();
CLASSICDBBROWSER_EXPORT void finalization();
} // namespace DbExplIF
