/*
 * Keeps actions, the lists that hold them and the conversion between shortcuts and text. An
 * action's setters store a value and tell its change handlers only when the value differs, so
 * whatever shows the action can follow it. Constructors and destructors maintain a process-wide
 * table of live actions under one lock, and kx::UpdateActions walks a snapshot of it to run the
 * update handlers. Class registration for actions goes to a replaceable hook first and falls back
 * to the class registry.
 */
#include "loom/Actions.h"
#include "loom/Menus.h"

#include "rtl/Exceptions.h"

#include <QKeyCombination>

#include <algorithm>
#include <mutex>
#include <vector>

namespace {
std::mutex gActionsLock;
std::vector<TAction*>& liveActions()
{
    static std::vector<TAction*> list;
    return list;
}
} // namespace

TShortCut ShortCut(int key, Qt::KeyboardModifiers shift)
{
    // No key means no shortcut, whatever the modifiers, so 0 stays the single "none" value that
    // ShortCutToText turns into empty text.
    if (key == 0) return 0;
    return QKeyCombination(shift, static_cast<Qt::Key>(key)).toCombined();
}

QString ShortCutToText(TShortCut shortCut)
{
    if (shortCut == 0) return {};
    return QKeySequence(QKeyCombination::fromCombined(shortCut)).toString(QKeySequence::PortableText);
}

TShortCut TextToShortCut(const QString& text)
{
    // Only the first chord counts: "Ctrl+K, Ctrl+C" gives Ctrl+K. Text that names no known key
    // gives 0.
    const QKeySequence seq = QKeySequence::fromString(text, QKeySequence::PortableText);
    if (seq.isEmpty() || seq[0].key() == Qt::Key_unknown) return 0;
    return seq[0].toCombined();
}

TAction::TAction(TComponent* owner) : TComponent(owner)
{
    std::lock_guard g(gActionsLock);
    liveActions().push_back(this);
}

TAction::~TAction()
{
    // Leaves the list while the object is still whole, since SetActionList searches the list for
    // this pointer.
    SetActionList(nullptr);
    std::lock_guard g(gActionsLock);
    auto& l = liveActions();
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

void TAction::changed()
{
    // Copy: a handler may remove itself.
    const auto handlers = changeHandlers_;
    // The lookup in the live map skips a handler that an earlier one removed during this round;
    // handlers added meanwhile wait for the next change.
    for (const auto& [cookie, h] : handlers)
        if (changeHandlers_.count(cookie)) h();
}

void TAction::SetCaption(const QString& v)
{
    if (caption_ != v) {
        caption_ = v;
        changed();
    }
}
void TAction::SetHint(const QString& v)
{
    if (hint_ != v) {
        hint_ = v;
        changed();
    }
}
void TAction::SetEnabled(bool v)
{
    if (enabled_ != v) {
        enabled_ = v;
        changed();
    }
}
void TAction::SetVisible(bool v)
{
    if (visible_ != v) {
        visible_ = v;
        changed();
    }
}
void TAction::SetChecked(bool v)
{
    if (checked_ != v) {
        checked_ = v;
        changed();
    }
}
void TAction::SetShortCut(TShortCut v)
{
    if (shortCut_ != v) {
        shortCut_ = v;
        changed();
    }
}
void TAction::SetImageIndex(int v)
{
    if (imageIndex_ != v) {
        imageIndex_ = v;
        changed();
    }
}

TActionList* TAction::ActionList() const { return list_.data(); }

void TAction::SetActionList(TActionList* list)
{
    if (list_ == list) return;
    // Both sides of the link change together: out of the old list, then appended at the end of the
    // new one. Null only detaches.
    if (list_) list_->actions_.removeAll(QPointer<TAction>(this));
    list_ = list;
    if (list) list->actions_.append(QPointer<TAction>(this));
}

int TAction::Index() const
{
    if (!list_) return -1;
    return static_cast<int>(list_->actions_.indexOf(QPointer<TAction>(const_cast<TAction*>(this))));
}

bool TAction::Update()
{
    // The result tells whether a handler ran, not whether it changed anything.
    if (!OnUpdate) return false;
    OnUpdate(this);
    return true;
}

bool TAction::Execute()
{
    // A disabled action does nothing and answers false, even with a handler set.
    if (!enabled_ || !OnExecute) return false;
    OnExecute(this);
    return true;
}

int TAction::AddChangeHandler(std::function<void()> handler)
{
    const int cookie = ++lastCookie_;
    changeHandlers_[cookie] = std::move(handler);
    return cookie;
}

void TAction::RemoveChangeHandler(int cookie) { changeHandlers_.erase(cookie); }

TActionList::TActionList(TComponent* owner) : TComponent(owner) {}

TActionList::~TActionList()
{
    // Clears the back pointers directly; going through SetActionList would edit the list being
    // torn down.
    const auto actions = actions_;
    for (const auto& a : actions)
        if (a) a->list_ = nullptr;
    actions_.clear();
}

int TActionList::ActionCount() const
{
    int n = 0;
    for (const auto& a : actions_) n += a ? 1 : 0;
    return n;
}

TAction* TActionList::Actions(int index) const
{
    // Counts only entries whose action still exists, as ActionCount does, so index 1 is the second
    // live action.
    int n = 0;
    for (const auto& a : actions_) {
        if (!a) continue;
        if (n == index) return a.data();
        ++n;
    }
    return nullptr;
}

TAction* TActionList::FindAction(const QString& name) const
{
    for (const auto& a : actions_)
        if (a && !name.isEmpty() && a->Name().compare(name, Qt::CaseInsensitive) == 0) return a.data();
    return nullptr;
}

void TActionList::RemoveAction(TAction* action)
{
    if (action && action->ActionList() == this) action->SetActionList(nullptr);
}

void TActionList::UpdateActions()
{
    const auto actions = actions_;
    for (const auto& a : actions)
        if (a) a->Update();
}

TImageList* TActionList::Images() const { return static_cast<TImageList*>(images_.data()); }

void TActionList::SetImages(TImageList* images) { images_ = images; }

namespace kx {

int UpdateActions()
{
    // Handlers run after the lock is released, because they may create or free actions, which
    // takes the same lock. The guarded pointers turn null for actions freed meanwhile.
    QList<QPointer<TAction>> snapshot;
    {
        std::lock_guard g(gActionsLock);
        for (TAction* a : liveActions()) snapshot.append(QPointer<TAction>(a));
    }
    int ran = 0;
    for (const auto& a : snapshot) {
        if (!a || !a->OnUpdate) continue; // freed by an earlier handler
        try {
            if (a->Update()) ++ran;
        } catch (...) {
            // One failing handler does not stop the rest, and it is not counted. The action is
            // tested again because its own handler may have freed it.
            qWarning("Update handler of action \"%s\" failed: %s", qUtf8Printable(a ? a->Name() : QString()),
                     qUtf8Printable(currentExceptionText()));
        }
    }
    return ran;
}

} // namespace kx

namespace {
TRegisterActionsHook& registerActionsHook()
{
    static TRegisterActionsHook hook;
    return hook;
}
} // namespace

void RegisterActions(const QString& category, const std::vector<TComponentClassEntry>& classes,
                     TPersistentClass resource)
{
    // An installed hook takes over entirely: nothing is registered here then.
    if (registerActionsHook()) {
        registerActionsHook()(category, classes, resource);
        return;
    }
    for (const TComponentClassEntry& e : classes)
        if (e.Class && e.Type) RegisterClass(e.Class, *e.Type);
}

TRegisterActionsHook SetRegisterActionsHook(TRegisterActionsHook hook)
{
    // Hands back the previous hook so that the caller can restore it later.
    TRegisterActionsHook old = std::move(registerActionsHook());
    registerActionsHook() = std::move(hook);
    return old;
}
