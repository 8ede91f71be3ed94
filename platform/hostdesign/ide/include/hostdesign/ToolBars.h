// The host's tool bars by name, with their buttons bound to actions.  The
// "DebugToolBar" starts with the host's run buttons, by component name:
//
//   RunRunButton (RunRunCommand)  RunPauseButton (RunPauseCommand)
//   RunTraceIntoButton (RunTraceIntoCommand)  RunStepOverButton (RunStepOverCommand)
//
// (the actions are the host's, in its action list).  A package adds its own
// buttons with AddToolButton and frees them when it unloads; a button it
// leaves behind is taken away with its other registrations.
#pragma once

#include "loom/Actions.h"
#include "loom/Component.h"
#include "rtl/Export.h"

#include <QList>
#include <QPointer>
#include <QString>

class TToolBar;

class HOSTDESIGN_EXPORT TToolButton : public TComponent {
public:
    explicit TToolButton(TComponent* Owner = nullptr) : TComponent(Owner) {}
    ~TToolButton() override;
    TAction* Action() const { return FAction.data(); }
    void SetAction(TAction* Action) { FAction = Action; }
    bool IsDivider = false;
    // A control that stands on the bar in the button's place (a combo box
    // of a toolbar form); null for an ordinary button.
    TComponent* Control() const { return FControl.data(); }
    void SetControl(TComponent* Control) { FControl = Control; }
    TToolBar* ToolBar() const { return FToolBar; }
    // The place on its tool bar (-1 when on none).
    int Index() const;

private:
    friend class TToolBar;
    QPointer<TAction> FAction;
    QPointer<TComponent> FControl;
    TToolBar* FToolBar = nullptr;
};

class HOSTDESIGN_EXPORT TToolBar : public TComponent {
public:
    explicit TToolBar(TComponent* Owner = nullptr) : TComponent(Owner) {}
    ~TToolBar() override;
    QString Caption;
    int ButtonWidth = 23;
    bool Wrapable = true;
    bool Visible = true;
    int ButtonCount() const { return static_cast<int>(FButtons.size()); }
    TToolButton* Buttons(int Index) const { return FButtons.value(Index); }
    // By component name (case-insensitive); null when absent.
    TToolButton* FindButton(const QString& Name) const;
    // Puts the button at Index (out of range: at the end).
    void InsertButton(int Index, TToolButton* Button);
    void RemoveButton(TToolButton* Button);

private:
    friend class TToolButton;
    QList<TToolButton*> FButtons;
};

namespace kx {
// The host's tool bar of that name (null when the host has none).
HOSTDESIGN_EXPORT TToolBar* HostToolBar(const QString& Name);
// Tests: the host's tool bars as they start.
HOSTDESIGN_EXPORT void resetToolBars();
// Hands a package's tool bar to the host under its component name: the
// host's bar of that name when it has one already (the one to use from
// then on), else this one, which the host now lists.
HOSTDESIGN_EXPORT TToolBar* registerToolBar(TToolBar* Bar);
// Takes a package's bar off the host's list (when it unloads).
HOSTDESIGN_EXPORT void unregisterToolBar(TToolBar* Bar);
// The names of the host's tool bars.
HOSTDESIGN_EXPORT QStringList toolBarNames();
} // namespace kx

// Adds a button for the action to the named tool bar, right after the
// reference button when it names one on that bar (else at the end), and
// records it as the current package's; null when the bar does not exist.
// The caller may free the button; the bar lets go of it then.
HOSTDESIGN_EXPORT TToolButton* AddToolButton(const QString& ToolBarName, const QString& ButtonName, TAction* Action,
                                             bool IsDivider = false, const QString& ReferenceButton = QString());
