// Actions and action lists.
//
// An action is a command with a caption, a shortcut and states (enabled,
// visible, checked); menu items bound to it show those states.  Its execute
// handler runs the command; its update handler sets the states and runs
// when the application is idle (kx::UpdateActions, which the host's idle
// processing calls) and before the action is executed from a menu.
#pragma once

#include "loom/Component.h"
#include "loom/Controls.h"

#include <QKeySequence>
#include <QList>
#include <QString>

#include <functional>
#include <map>

// A shortcut is a Qt key combination (key code or-ed with modifiers); 0 is none.
using TShortCut = int;

LOOM_EXPORT TShortCut ShortCut(int key, Qt::KeyboardModifiers shift = Qt::NoModifier);
// "Shift+Ctrl+F9" form; empty for 0.
LOOM_EXPORT QString ShortCutToText(TShortCut shortCut);
// 0 for a text that names no key.
LOOM_EXPORT TShortCut TextToShortCut(const QString& text);

class TActionList;
class TImageList;

class LOOM_EXPORT TAction : public TComponent {
public:
    explicit TAction(TComponent* owner = nullptr);
    ~TAction() override;

    QString Caption() const { return caption_; }
    void SetCaption(const QString& v);
    QString Category() const { return category_; }
    void SetCategory(const QString& v) { category_ = v; }
    QString Hint() const { return hint_; }
    void SetHint(const QString& v);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v);
    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    bool Checked() const { return checked_; }
    void SetChecked(bool v);
    TShortCut ShortCut() const { return shortCut_; }
    void SetShortCut(TShortCut v);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int v);
    int HelpContext() const { return helpContext_; }
    void SetHelpContext(int v) { helpContext_ = v; }

    TActionList* ActionList() const;
    // Moves the action into `list` (null: out of any list).
    void SetActionList(TActionList* list);
    // Position inside its action list; -1 outside one.
    int Index() const;

    TNotifyEvent OnExecute;
    TNotifyEvent OnUpdate;

    // Runs the update handler; false when there is none.
    bool Update();
    // Runs the execute handler when the action is enabled; false when it
    // did not run (disabled or no handler).
    bool Execute();

    // Called after any property that a bound control shows has changed.
    int AddChangeHandler(std::function<void()> handler);
    void RemoveChangeHandler(int cookie);

private:
    friend class TActionList;
    void changed();

    QString caption_;
    QString category_;
    QString hint_;
    bool enabled_ = true;
    bool visible_ = true;
    bool checked_ = false;
    TShortCut shortCut_ = 0;
    int imageIndex_ = -1;
    int helpContext_ = 0;
    QPointer<TActionList> list_;
    std::map<int, std::function<void()>> changeHandlers_;
    int lastCookie_ = 0;
};

class LOOM_EXPORT TActionList : public TComponent {
public:
    explicit TActionList(TComponent* owner = nullptr);
    ~TActionList() override;

    int ActionCount() const;
    TAction* Actions(int index) const;
    // Case-insensitive by component name; null when absent.
    TAction* FindAction(const QString& name) const;
    void AddAction(TAction* action) { action->SetActionList(this); }
    void RemoveAction(TAction* action);
    // Runs the update handlers of the list's actions.
    void UpdateActions();
    // The pictures the actions' image indexes name (null: none); not owned.
    TImageList* Images() const;
    void SetImages(TImageList* images);

private:
    friend class TAction;
    QList<QPointer<TAction>> actions_;
    QPointer<TComponent> images_;
};

// Action classes that design packages offer the action-list editor: a
// category (empty: none), the classes, and the class whose instance holds
// the actions' default property values (null: the classes' own).  The host
// installs the hook; without one the classes go to the class registry only.
using TRegisterActionsHook = std::function<void(
    const QString& category, const std::vector<TComponentClassEntry>& classes, TPersistentClass resource)>;
LOOM_EXPORT void RegisterActions(const QString& category, const std::vector<TComponentClassEntry>& classes,
                                 TPersistentClass resource);
// Installs the hook (an empty one removes it); answers the one it replaced.
LOOM_EXPORT TRegisterActionsHook SetRegisterActionsHook(TRegisterActionsHook hook);

namespace kx {
// Runs the update handler of every live action, in creation order, as the
// application does when it is idle.  An exception raised by a handler is
// reported (qWarning) and the other handlers still run.  Answers how many
// handlers ran.
LOOM_EXPORT int UpdateActions();
} // namespace kx
