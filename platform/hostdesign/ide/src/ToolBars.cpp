// The host's tool bars and their buttons.
#include "hostdesign/ToolBars.h"

#include "hostdesign/MainMenu.h"
#include "hostdesign/RegistrationHandles.h"

#include <QMap>

// Keeps tool bars under their lower-case names and links bars and buttons in both directions. A
// bar's FButtons and a button's FToolBar must agree, so InsertButton and RemoveButton change them
// together and both destructors undo the link. The standard debug bar is made on demand by
// HostToolBar, which the lookup, registration and naming functions go through first. Buttons added
// by packages are also recorded as components, so removing the record deletes the button.
TToolButton::~TToolButton()
{
    if (FToolBar) FToolBar->RemoveButton(this);
}

int TToolButton::Index() const { return FToolBar ? static_cast<int>(FToolBar->FButtons.indexOf(this)) : -1; }

TToolBar::~TToolBar()
{
    // A button can outlive this body, even one the bar owns; with the pointer cleared its
    // destructor does not call back into a bar that is going away.
    for (TToolButton* b : FButtons) b->FToolBar = nullptr;
}

TToolButton* TToolBar::FindButton(const QString& Name) const
{
    for (TToolButton* b : FButtons)
        if (b->Name().compare(Name, Qt::CaseInsensitive) == 0) return b;
    return nullptr;
}

void TToolBar::InsertButton(int Index, TToolButton* Button)
{
    if (!Button) return;
    // Taken out before the index is checked, so for a move within one bar the index counts the
    // remaining buttons. Moving A to 2 in A, B, C leaves B, C and gives B, C, A.
    if (Button->FToolBar) Button->FToolBar->RemoveButton(Button);
    if (Index < 0 || Index > FButtons.size()) Index = static_cast<int>(FButtons.size());
    FButtons.insert(Index, Button);
    Button->FToolBar = this;
}

void TToolBar::RemoveButton(TToolButton* Button)
{
    if (!Button || Button->FToolBar != this) return;
    FButtons.removeAll(Button);
    Button->FToolBar = nullptr;
}

namespace kx {

namespace {

// Keys are lower case, which makes lookups ignore case. A QPointer turns null when its bar is
// destroyed, so a stale entry reads as no bar.
QMap<QString, QPointer<TToolBar>>& bars()
{
    static QMap<QString, QPointer<TToolBar>> b;
    return b;
}

TAction* hostAction(const char* Name)
{
    const QString name = QString::fromLatin1(Name);
    // Shares an action that is already listed under this name; otherwise a bare one is added, so
    // the button has an action to follow.
    if (TAction* a = HostActionList()->FindAction(name)) return a;
    auto* a = new TAction(Application());
    a->SetName(name);
    HostActionList()->AddAction(a);
    return a;
}

void makeStandardBars()
{
    auto* debug = new TToolBar(Application());
    debug->SetName(QStringLiteral("DebugToolBar"));
    const char* const buttons[][2] = {{"RunRunButton", "RunRunCommand"},
                                      {"RunPauseButton", "RunPauseCommand"},
                                      {"RunTraceIntoButton", "RunTraceIntoCommand"},
                                      {"RunStepOverButton", "RunStepOverCommand"}};
    for (const auto& b : buttons) {
        auto* button = new TToolButton(debug);
        button->SetName(QString::fromLatin1(b[0]));
        button->SetAction(hostAction(b[1]));
        debug->InsertButton(-1, button);
    }
    bars().insert(QStringLiteral("debugtoolbar"), debug);
}

} // namespace

TToolBar* HostToolBar(const QString& Name)
{
    // The standard bars belong to the application object: once it has
    // destroyed its components (the host's shutdown), the next session gets
    // new ones.
    if (!bars().value(QStringLiteral("debugtoolbar"))) makeStandardBars();
    return bars().value(Name.toLower()).data();
}

TToolBar* registerToolBar(TToolBar* Bar)
{
    if (!Bar || Bar->Name().isEmpty()) return nullptr;
    HostToolBar(QStringLiteral("DebugToolBar")); // the standard bars first
    const QString key = Bar->Name().toLower();
    // The first live bar of a name wins, so the caller must compare the result with its own bar to
    // know whether that was registered. An entry whose bar has been destroyed is replaced.
    if (TToolBar* existing = bars().value(key).data()) return existing;
    bars().insert(key, Bar);
    return Bar;
}

void unregisterToolBar(TToolBar* Bar)
{
    if (!Bar) return;
    const QString key = Bar->Name().toLower();
    // The entry may belong to another bar of the same name, which must stay. The bar is looked up
    // by its present name, so it must not be renamed while registered.
    if (bars().value(key).data() == Bar) bars().remove(key);
}

QStringList toolBarNames()
{
    HostToolBar(QStringLiteral("DebugToolBar"));
    QStringList names;
    // The order is that of the lower-case keys, while the names keep their own case.
    for (const QPointer<TToolBar>& b : bars())
        if (b) names << b->Name();
    return names;
}

void resetToolBars()
{
    // The host's own bars are made anew; a package's bars stay its own.
    delete bars().value(QStringLiteral("debugtoolbar")).data();
    // Package bars are dropped from the map but not deleted; they have to be registered again to
    // be found.
    bars().clear();
    makeStandardBars();
}

} // namespace kx

TToolButton* AddToolButton(const QString& ToolBarName, const QString& ButtonName, TAction* Action, bool IsDivider,
                           const QString& ReferenceButton)
{
    TToolBar* bar = kx::HostToolBar(ToolBarName);
    if (!bar) return nullptr;
    auto* button = new TToolButton(bar);
    button->SetName(ButtonName);
    button->SetAction(Action);
    button->IsDivider = IsDivider;
    const TToolButton* reference = ReferenceButton.isEmpty() ? nullptr : bar->FindButton(ReferenceButton);
    // The new button goes right after the reference, so a reference at 1 gives index 2. With no
    // reference, or one not on the bar, -1 puts it at the end.
    bar->InsertButton(reference ? reference->Index() + 1 : -1, button);
    kx::recordComponent(button, QStringLiteral("tool button"), ButtonName);
    return button;
}
