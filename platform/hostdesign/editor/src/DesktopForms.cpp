// The host's dockable tool windows (see DesktopForms.h).
#include "hostdesign/DesktopForms.h"
#include "hostdesign/IDEToolbarForm.h"

#include "rtl/IniFiles.h"

#include <QDockWidget>
#include <QFontMetrics>
#include <QMainWindow>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// The live forms in the order they were made: the constructor appends and the destructor removes,
// so no entry outlives its form. The list is allocated once and not freed, so a form destroyed
// during static teardown can still take itself out.
QList<TDockableToolbarForm*>& forms()
{
    static auto* l = new QList<TDockableToolbarForm*>;
    return *l;
}

// A QPointer, so it reads null once the main window is destroyed, and forms made after that stay
// undocked.
QPointer<QMainWindow>& mainWindow()
{
    static auto* w = new QPointer<QMainWindow>;
    return *w;
}

} // namespace

// The client area starts hidden and without a parent. It docks at once if a main window is already
// set; otherwise setHostMainWindow docks it later.
TDockableToolbarForm::TDockableToolbarForm(TComponent* Owner, const QString& DeskSection)
    : TComponent(Owner), FDeskSection(DeskSection), FWidget(new QWidget)
{
    FWidget->setObjectName(DeskSection);
    FWidget->setLayout(new QVBoxLayout);
    FWidget->layout()->setContentsMargins(0, 0, 0, 0);
    FWidget->hide();
    // Toggle reads the flag when the command runs, not when it is made, so each run flips the
    // current state.
    auto command = [this](const char* Name, const char* Caption, bool Checked, std::function<void()> Toggle) {
        auto* a = new TAction(this);
        a->SetName(QString::fromLatin1(Name));
        a->SetCaption(QString::fromLatin1(Caption));
        a->SetChecked(Checked);
        a->OnExecute = [Toggle](TComponent*) { Toggle(); };
        return a;
    };
    FStayOnTopCmd = command("StayOnTopCmd", "Stay on &Top", FStayOnTop, [this] { SetStayOnTop(!FStayOnTop); });
    FDockableCmd = command("DockableCmd", "&Dockable", FDockable, [this] { SetDockable(!FDockable); });
    forms().append(this);
    if (QMainWindow* w = mainWindow().data()) DockIntoMainWindow(w);
}

TDockableToolbarForm::~TDockableToolbarForm()
{
    forms().removeAll(this);
    // The dock widget takes the client area with it; a client area that
    // never docked goes alone.
    if (FDock) delete FDock.data();
    else if (FWidget) delete FWidget.data();
}

void TDockableToolbarForm::SetCaption(const QString& Caption)
{
    FCaption = Caption;
    if (FWidget) FWidget->setWindowTitle(Caption);
    if (FDock) FDock->setWindowTitle(Caption);
}

// Asks isHidden, not isVisible, so a form that is meant to show counts as visible even while the
// main window itself is not on screen.
bool TDockableToolbarForm::Visible() const
{
    if (FDock) return !FDock->isHidden();
    return FWidget && !FWidget->isHidden();
}

void TDockableToolbarForm::SetVisible(bool Visible)
{
    if (FDock) {
        FDock->setVisible(Visible);
        // Hiding marks the client area hidden in its own right, so showing the dock alone would
        // bring up an empty frame.
        if (FWidget) FWidget->setVisible(Visible);
    } else if (FWidget) {
        FWidget->setVisible(Visible);
    }
}

void TDockableToolbarForm::BringToFront()
{
    SetVisible(true);
    if (FDock) FDock->raise();
    if (FWidget) {
        FWidget->raise();
        FWidget->setFocus();
    }
}

int TDockableToolbarForm::LineHeight() const { return FWidget ? QFontMetrics(FWidget->font()).height() + 4 : 18; }

void TDockableToolbarForm::DockIntoMainWindow(QMainWindow* Window)
{
    // A form that is already docked stays where it is, which makes repeated calls harmless.
    if (!Window || !FWidget || FDock) return;
    // Read before setWidget moves the client area into the dock and changes its state; put back on
    // the dock at the end.
    const bool visible = !FWidget->isHidden();
    auto* dock = new QDockWidget(FCaption, Window);
    dock->setObjectName(FDeskSection);
    FWidget->setWindowFlag(Qt::WindowStaysOnTopHint, false); // a window of its own no longer
    dock->setWidget(FWidget.data());
    QObject::connect(dock, &QDockWidget::topLevelChanged, this, [this] { applyStayOnTop(); });
    Window->addDockWidget(Qt::RightDockWidgetArea, dock);
    // Set before applyDockable, which does nothing without it and may float the dock, and that in
    // turn runs applyStayOnTop.
    FDock = dock;
    applyDockable();
    dock->setVisible(visible);
}

void TDockableToolbarForm::UndockFromMainWindow()
{
    if (!FDock) return;
    if (FWidget) {
        FWidget->hide();
        // Takes the client area out of the dock first; as a child it would be deleted along with
        // it. The form stays hidden until it is shown again.
        FWidget->setParent(nullptr);
    }
    delete FDock.data();
}

void TDockableToolbarForm::SetDockable(bool On)
{
    FDockable = On;
    FDockableCmd->SetChecked(On);
    applyDockable();
}

void TDockableToolbarForm::applyDockable()
{
    if (!FDock) return;
    FDock->setAllowedAreas(FDockable ? Qt::AllDockWidgetAreas : Qt::NoDockWidgetArea);
    // Forbidding all areas does not move a dock that already sits in one, so it is floated here.
    // Turning docking on again only allows the areas: the form keeps floating until it is docked.
    if (!FDockable && !FDock->isFloating()) FDock->setFloating(true);
}

void TDockableToolbarForm::SetStayOnTop(bool On)
{
    FStayOnTop = On;
    FStayOnTopCmd->SetChecked(On);
    applyStayOnTop();
}

void TDockableToolbarForm::applyStayOnTop()
{
    // Docked, the form is part of the main window; the dock widget sets its
    // own flags again when it docks.
    QWidget* window = FDock ? (FDock->isFloating() ? static_cast<QWidget*>(FDock.data()) : nullptr) : FWidget.data();
    // Null while docked: the flag then waits in FStayOnTop until topLevelChanged reports that the
    // dock floats.
    if (!window || !window->isWindow()) return;
    if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == FStayOnTop) return;
    // Changing a window flag hides the window, so its visibility is read first and restored after.
    const bool visible = window->isVisible();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, FStayOnTop);
    if (visible) window->show();
}

void TDockableToolbarForm::SaveWindowState(TMemIniFile& Desktop, bool IsProject)
{
    Q_UNUSED(IsProject);
    Desktop.WriteBool(FDeskSection, QStringLiteral("Visible"), Visible());
    const QWidget* w = FDock ? static_cast<QWidget*>(FDock.data()) : FWidget.data();
    if (!w) return;
    Desktop.WriteInteger(FDeskSection, QStringLiteral("Width"), w->width());
    Desktop.WriteInteger(FDeskSection, QStringLiteral("Height"), w->height());
}

void TDockableToolbarForm::LoadWindowState(TMemIniFile& Desktop)
{
    QWidget* w = FDock ? static_cast<QWidget*>(FDock.data()) : FWidget.data();
    if (w) {
        // A missing key falls back to the current size: a stored Width of 300 with no Height
        // changes the width only. If either value is zero or negative, neither is applied.
        const int width = Desktop.ReadInteger(FDeskSection, QStringLiteral("Width"), w->width());
        const int height = Desktop.ReadInteger(FDeskSection, QStringLiteral("Height"), w->height());
        if (width > 0 && height > 0) w->resize(width, height);
    }
    SetVisible(Desktop.ReadBool(FDeskSection, QStringLiteral("Visible"), Visible()));
}

void FocusWindow(TDockableToolbarForm* Form)
{
    if (Form) Form->BringToFront();
}

// Unlike FocusWindow, leaves the keyboard focus where it is.
void ShowDockableForm(TDockableToolbarForm* Form)
{
    if (!Form) return;
    Form->SetVisible(true);
    if (QDockWidget* dock = Form->DockWidget()) dock->raise();
}

namespace kx {

QList<TDockableToolbarForm*> dockableToolbarForms() { return forms(); }

QMainWindow* hostMainWindow() { return mainWindow().data(); }

void setHostMainWindow(QMainWindow* Window)
{
    // Null only forgets the window; forms docked in it are not undocked.
    mainWindow() = Window;
    if (!Window) return;
    for (TDockableToolbarForm* f : forms()) f->DockIntoMainWindow(Window);
}

void saveDesktop(TMemIniFile& Desktop, bool IsProject)
{
    for (TDockableToolbarForm* f : forms()) f->SaveWindowState(Desktop, IsProject);
    for (TIDEToolbarForm* f : toolbarForms()) f->SaveToolbars(Desktop);
}

void loadDesktop(TMemIniFile& Desktop)
{
    // A form without a section in the desktop keeps its present size and visibility.
    for (TDockableToolbarForm* f : forms())
        if (Desktop.SectionExists(f->DeskSection())) f->LoadWindowState(Desktop);
    for (TIDEToolbarForm* f : toolbarForms()) f->LoadToolbars(Desktop);
}

} // namespace kx
