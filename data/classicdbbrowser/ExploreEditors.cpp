// Property editors, choice lists, actions and their registries, and the
// unit DbExplIF's sections that make and release the registries (see
// ExploreProperties.h).
#include "classicdbbrowser/ExploreProperties.h"

#include "classicdbbrowser/ExploreObject.h"
#include "classicdbbrowser/ExploreValues.h"

namespace DbExplIF {

namespace {
// Both registries are null before initialization and after finalization, so the code that uses
// them tests for that.
QList<TERegisteredPE*>* registeredEditors = nullptr;
TERegisteredActions* registeredActions = nullptr;

[[noreturn]] void indexError(int index)
{
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

} // namespace

// Defined with the child lists in ExploreList.cpp; finalization calls it last.
void ReleaseRetiredItemStores();

// ---- Editors -----------------------------------------------------------------

TEPropertyEditor::~TEPropertyEditor() = default;

QString TEPropertyEditor::GetText(TEProperty* property, int) { return VToS(property->Value()); }

QString TEPropertyEditor::ValueToText(int, const Variant& value) { return VToS(value); }

void TEPropertyEditor::SetText(TEProperty* property, int, const QString& text)
{
    property->SetPropertyValue(SToV(text));
}

Variant TEStringValues::GetValue(int index)
{
    if (index < 0 || index >= values_.size()) indexError(index);
    return SToV(values_.at(index));
}

// Compares converted values rather than strings, so a property value is matched against what
// GetValue would assign. Returns -1 if none is equal.
int TEStringValues::IndexOfValue(const Variant& value)
{
    for (int i = 0; i < values_.size(); ++i) {
        if (VarEqual(GetValue(i), value)) return i;
    }
    return -1;
}

void TEStringValues::GetDisplayTexts(TEProperty*, const TEGetStrProc& callback)
{
    // as_const keeps the loop from detaching the shared string list and copying it.
    for (const QString& s : std::as_const(values_)) callback(s);
}

void TEStringValues::Edit(TEProperty* property)
{
    if (values_.isEmpty()) return;
    const int at = IndexOfValue(property->Value());
    // Steps to the next choice and wraps around. With a, b and c, b becomes c and c becomes a; a
    // value not in the list also becomes a.
    const int next = (at < 0 || at == values_.size() - 1) ? 0 : at + 1;
    property->SetPropertyValue(GetValue(next));
}

// ---- Registered editors ----------------------------------------------------------

TERegisteredPE::TERegisteredPE(TExploreObjectClass exploreClass, const QString& objectClass,
                               const QString& propertyName)
    : exploreClass_(exploreClass), objectClass_(objectClass), propertyName_(propertyName)
{
    // Registers itself, and its place in the list decides its priority: later entries are asked
    // first. Made while there is no registry, the entry is simply not listed.
    if (registeredEditors) registeredEditors->append(this);
}

TERegisteredPE::~TERegisteredPE()
{
    // Finalization relies on this removal: its loop deletes the last entry until the list is
    // empty.
    if (registeredEditors) registeredEditors->removeOne(this);
}

// A null class or an empty string in the entry matches anything. An entry with a class never
// matches a request without one.
bool TERegisteredPE::Matches(TExploreObjectClass exploreClass, const QString& objectClass,
                             const QString& propertyName) const
{
    return (!exploreClass_ || (exploreClass && exploreClass->InheritsFrom(exploreClass_)))
           && (objectClass_.isEmpty() || objectClass_ == objectClass)
           && (propertyName_.isEmpty() || propertyName_ == propertyName);
}

TERegisteredEditor::TERegisteredEditor(TExploreObjectClass exploreClass, const QString& objectClass,
                                       const QString& propertyName)
    : TERegisteredPE(exploreClass, objectClass, propertyName)
{
    attributes_ = {paEditor};
}

TERegisteredValues::TERegisteredValues(TExploreObjectClass exploreClass, const QString& objectClass,
                                       const QString& propertyName)
    : TERegisteredPE(exploreClass, objectClass, propertyName)
{
    attributes_ = {paValues};
}

const QList<TERegisteredPE*>* RegisteredPropertyEditors() { return registeredEditors; }

TERegisteredPE* GetRegisteredPropertyEditor(TExploreObjectClass exploreClass, const QString& objectClass,
                                            const QString& propertyName)
{
    if (!registeredEditors) return nullptr;
    // Searches from the newest entry back, so a later registration overrides an earlier one, even
    // if the earlier one is more specific.
    for (qsizetype i = registeredEditors->size() - 1; i >= 0; --i) {
        if (registeredEditors->at(i)->Matches(exploreClass, objectClass, propertyName)) return registeredEditors->at(i);
    }
    return nullptr;
}

// ---- Actions -------------------------------------------------------------------

TEActions::~TEActions()
{
    while (!own_.isEmpty()) delete own_.last();
}

TEAction* TEActions::OwnItem(int index) const
{
    if (index < 0 || index >= own_.size()) indexError(index);
    return own_.at(index);
}

// Each action list shows its own actions followed by the registered ones. The registry itself must
// add nothing, or it would count itself without end.
int TEActions::GetCount()
{
    const int registered = registeredActions && registeredActions != this ? registeredActions->Count() : 0;
    return OwnCount() + registered;
}

TEAction* TEActions::GetItem(int index)
{
    if (index >= 0 && index < OwnCount()) return OwnItem(index);
    if (index < 0 || !registeredActions || registeredActions == this) indexError(index);
    // Indexes past the own actions continue in the registry: with 2 own actions, index 3 is
    // registered item 1.
    return registeredActions->Items(index - OwnCount());
}

TEAction* TEActions::FindByText(const QString& text)
{
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        if (Items(i)->Text() == text) return Items(i);
    }
    return nullptr;
}

// Like FindByText, but raises when there is no such action instead of returning null.
TEAction* TEActions::ByText(const QString& text)
{
    if (TEAction* a = FindByText(text)) return a;
    RuDErrorFmt(Res::SErrorNoObject, {text});
}

TEAction::TEAction(TEActions* actions, const QString& text, int helpContext)
    : actions_(actions), text_(text), helpContext_(helpContext)
{
    // The list owns the action from here on: its destructor deletes whatever is still in own_.
    if (actions_) actions_->own_.append(this);
}

TEAction::~TEAction()
{
    // Needed for the list's destructor, which deletes the last action until none is left and would
    // not end if they stayed listed.
    if (actions_) actions_->own_.removeOne(this);
}

// Actions apply to objects without pending changes; a null object gives disabled as well.
TEnabledState TEAction::EnabledState(TExploreObject* object)
{
    return object && object->State() == esOld ? enEnabled : enDisabled;
}

void TEAction::Execute(TExploreObject* object)
{
    // Checked again here, because the object's state may have changed since the action was
    // offered.
    if (EnabledState(object) != enEnabled) RuDError(Res::SErrorNotSupported);
    DoExecute(object);
}

void ExecuteAction(TEAction* action, TExploreObject* object)
{
    if (action) action->Execute(object);
}

// The registry offers its own items only, without the continuation that other action lists have.
TEAction* TERegisteredActions::GetItem(int index) { return OwnItem(index); }

// Joins the registry that exists at this moment. Before initialization that is null, and the
// action then belongs to no list.
TERegisteredAction::TERegisteredAction(TExploreObjectClass exploreClass, const QString& objectClass,
                                       const QString& text, int helpContext)
    : TEAction(registeredActions, text, helpContext), exploreClass_(exploreClass), objectClass_(objectClass)
{}

TEnabledState TERegisteredAction::EnabledState(TExploreObject* object)
{
    // An object the action is not meant for gives enNotPresent, unlike enDisabled, which means the
    // action fits but cannot run now.
    if (exploreClass_ && !(object && object->InheritsFrom(exploreClass_))) return enNotPresent;
    if (!objectClass_.isEmpty() && !(object && object->GetObjectClass() == objectClass_)) return enNotPresent;
    return TEAction::EnabledState(object);
}

TERegisteredActions* RegisteredActions() { return registeredActions; }

// ---- The unit's sections ----------------------------------------------------------

void initialization()
{
    if (!registeredEditors) registeredEditors = new QList<TERegisteredPE*>;
    if (!registeredActions) registeredActions = new TERegisteredActions;
}

// Deletes the registries together with their entries, which must therefore be allocated with new.
// The editor pointer has to stay set until its list is empty, because each entry removes itself
// through it.
void finalization()
{
    if (registeredActions) {
        delete registeredActions;
        registeredActions = nullptr;
    }
    if (registeredEditors) {
        while (!registeredEditors->isEmpty()) delete registeredEditors->last();
        delete registeredEditors;
        registeredEditors = nullptr;
    }
    ReleaseRetiredItemStores();
}

} // namespace DbExplIF
