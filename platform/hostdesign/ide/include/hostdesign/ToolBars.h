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
    TToolBar* ToolBar() const { return FToolBar; }
    // The place on its tool bar (-1 when on none).
    int Index() const;

private:
    friend class TToolBar;
    QPointer<TAction> FAction;
    TToolBar* FToolBar = nullptr;
};

class HOSTDESIGN_EXPORT TToolBar : public TComponent {
public:
    explicit TToolBar(TComponent* Owner = nullptr) : TComponent(Owner) {}
    ~TToolBar() override;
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
} // namespace kx

// Adds a button for the action to the named tool bar, right after the
// reference button when it names one on that bar (else at the end), and
// records it as the current package's; null when the bar does not exist.
// The caller may free the button; the bar lets go of it then.
HOSTDESIGN_EXPORT TToolButton* AddToolButton(const QString& ToolBarName, const QString& ButtonName, TAction* Action,
                                             bool IsDivider = false, const QString& ReferenceButton = QString());
