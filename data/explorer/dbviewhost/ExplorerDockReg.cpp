/*
 * Puts the Data Explorer window into the IDE and, separately, offers the data-explorer service as
 * an IDE extension. Initialization registers the form with the desktop, then runs ProductStartup
 * at once if the main form exists, or else on the main-form event. ProductStartup builds the one
 * form with its tree, places its menu entries, and docks or positions it. Finalization drops the
 * menu entries and the desktop's field address before deleting the form they refer to. The service
 * lives as long as the startup object that holds its extension handle.
 */
#include "dbviewhost/ExplorerDockReg.h"

#include "dbviewhost/DataExplorerIDEImpl.h"
#include "dbviewhost/ExplorerTree.h"
#include "hostcore/HostEvents.h"
#include "hostdesign/IDERegistry.h"
#include "hostdesign/RegistrationHandles.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Actions.h"
#include "loom/Menus.h"

#include <QApplication>
#include <QDockWidget>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QStyle>

#include <memory>

namespace ExplorerDockReg {

namespace {

// Turns null by itself when the form is deleted, whether here or by its owner, so finalization
// cannot delete it twice.
QPointer<TDataExplorerDockForm> gForm;
// The desktop is given the address of this variable, which is why a plain pointer is kept beside
// gForm. It must be cleared by hand whenever the form goes.
TDataExplorerDockForm* gFormField = nullptr; // the desktop's variable
kx::RegistrationList gRegistrations;         // class, default form, main-form event
kx::RegistrationList gWindowRegistrations;   // menu entries, field address

bool hasMenuItem(const IPtr<INTAServices>& nta, const QString& name) { return nta && nta->FindMenuItem(name); }

} // namespace

TDataExplorerDockForm::TDataExplorerDockForm(TComponent* AOwner)
    : TDockableToolbarForm(AOwner, QString::fromLatin1(kDeskSection))
{
    SetName(QStringLiteral("DataExplorerDockForm"));
    SetCaption(QStringLiteral("Data Explorer"));
    ExplorerImages = new TImageList(this);
    ExplorerImages->Add(qApp->style()->standardIcon(QStyle::SP_DriveNetIcon));
    ViewDataExplorerCmd = new TAction(this);
    ViewDataExplorerCmd->SetName(QStringLiteral("ViewDataExplorerCmd"));
    ViewDataExplorerCmd->SetCaption(QStringLiteral("(New) Data Explorer"));
    ViewDataExplorerCmd->SetHelpContext(13808);
    ViewDataExplorerCmd->SetImageIndex(0);
    ViewDataExplorerCmd->SetCategory(QStringLiteral("View"));
    ViewDataExplorerCmd->OnExecute = [this](TComponent*) { ViewDataExplorerCmdExecute(); };
    PopupMenu1 = new TPopupMenu(this);
    ViewToolWindowsItem = new TMenuItem(this);
    ViewToolWindowsItem->SetName(QStringLiteral("ViewToolWindowsItem"));
    ViewToolWindowsItem->SetCaption(QStringLiteral("&Tool Windows"));
    ViewDataExplorerMenuItem = new TMenuItem(this);
    ViewDataExplorerMenuItem->SetName(QStringLiteral("ViewDataExplorerMenuItem"));
    ViewDataExplorerMenuItem->SetAction(ViewDataExplorerCmd);
    // Set after SetAction, so the item ends up with this text and not the action's "(New) Data
    // Explorer".
    ViewDataExplorerMenuItem->SetCaption(QStringLiteral("Data Explorer"));
    ViewDataExplorerMenuItem->SetHint(QStringLiteral("Open the Data Explorer window"));
    PopupMenu1->Items()->Add(ViewToolWindowsItem);
    PopupMenu1->Items()->Add(ViewDataExplorerMenuItem);

    // The client area's own layout holds the tree, filling it.
    FFrame = new ExplorerTree::TExplorerTreeFrame(Widget());
    Widget()->layout()->addWidget(FFrame);
    // Rows are at least 20 high and grow with the font: a line height of 16 gives 20, one of 27
    // gives 27.
    FFrame->SetDefaultNodeHeight(std::max(20, LineHeight()));
    Widget()->resize(635, 337);
}

TDataExplorerDockForm::~TDataExplorerDockForm() = default;

void TDataExplorerDockForm::ViewDataExplorerCmdExecute()
{
    QWidget* focus = QApplication::focusWidget();
    // Focus counts as inside when it is on the client area itself or on a widget within it, such
    // as the tree.
    const bool focused = focus && Widget() && (focus == Widget() || Widget()->isAncestorOf(focus));
    // Hides the window only when it is both visible and focused. A hidden window, or a visible one
    // without the focus, is brought forward instead.
    if (Visible() && focused) SetVisible(false);
    else FocusWindow(this);
}

QRect TDataExplorerDockForm::PlacementFor(const QRect& AMainWindow, const QRect& AWorkArea, int AWidth)
{
    // Uses top plus height because QRect::bottom() is one less than the true lower edge.
    const int below = AMainWindow.top() + AMainWindow.height();
    // Takes two fifths of the space left below the main window, in whole numbers. With the main
    // window ending at 100 and a work area 1000 high, 898 / 5 is 179, times 2 is 358, less 2 is
    // 356, and the window starts at 102.
    const int height = (AWorkArea.height() - below - 2) / 5 * 2 - 2;
    return QRect(AMainWindow.left(), below + 2, AWidth, height);
}

void TDataExplorerDockForm::LoadWindowState(TMemIniFile& Desktop)
{
    TDockableToolbarForm::LoadWindowState(Desktop);
    // Remembers that a saved desktop has set the position, so DoMainFormShown does not move the
    // window afterwards.
    FPlacedByDesktop = true;
}

void TDataExplorerDockForm::DoMainFormShown()
{
    QMainWindow* main = kx::hostMainWindow();
    QDockWidget* dock = DockWidget();
    // The default place is only for a floating window that no desktop has positioned; a docked one
    // gets its geometry from the main window.
    if (FPlacedByDesktop || !main || !dock || !dock->isFloating()) return;
    const QScreen* screen = main->screen() ? main->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    dock->setGeometry(PlacementFor(main->frameGeometry(), screen->availableGeometry(), dock->width()));
}

TDataExplorerDockForm* DataExplorerDockForm() { return gForm.data(); }

void ProductStartup()
{
    const auto nta = Supports<INTAServices>(KestrixIDEServices());
    // The form is built once: a second call finds gForm set and returns.
    if (!nta || gForm) return;
    auto* form = new TDataExplorerDockForm(Application());
    gForm = form;
    gFormField = form;
    try {
        nta->AddImages(form->ExplorerImages);
        const auto place = [](const QString& target, TAction* action, TMenuItem* item, bool after, bool child) {
            // Each entry's handle is kept in the window's list, so that one reset takes them all
            // out again.
            gWindowRegistrations << kx::addActionMenu(target, action, item, after, child);
        };
        bool placed = false;
        // The first of these menu items that the host has gets the command right after it; the
        // rest are not tried.
        for (const char* target : {"ViewMessagesItem", "ViewToolPaletteItem", "ViewPrjMgrItem"}) {
            if (hasMenuItem(nta, QString::fromLatin1(target))) {
                place(QString::fromLatin1(target), form->ViewDataExplorerCmd, form->ViewDataExplorerMenuItem, true,
                      false);
                placed = true;
                break;
            }
        }
        if (!placed) {
            // The fallback may need a Tool Windows submenu, so the form's own is put in when the
            // host has none. The command then goes after the refactorings item if there is one, or
            // else inside that submenu.
            if (!hasMenuItem(nta, QStringLiteral("ViewToolWindowsItem")))
                place(QStringLiteral("ViewDesktopsMenu"), nullptr, form->ViewToolWindowsItem, false, false);
            if (hasMenuItem(nta, QStringLiteral("menuViewRefactorings")))
                place(QStringLiteral("menuViewRefactorings"), form->ViewDataExplorerCmd, form->ViewDataExplorerMenuItem,
                      true, false);
            else
                place(QStringLiteral("ViewToolWindowsItem"), form->ViewDataExplorerCmd, form->ViewDataExplorerMenuItem,
                      true, true);
        }
        form->Tag = form->ViewDataExplorerCmd->ImageIndex();
        // gFormField already points to the form here, so the desktop finds a set variable from the
        // start.
        gWindowRegistrations << kx::addFieldAddress(QString::fromLatin1(kDesktopName), &gFormField);
        if (kx::hostMainWindow() && !form->DockWidget()) form->DockIntoMainWindow(kx::hostMainWindow());
        form->DoMainFormShown();
    } catch (...) {
        // The menu entries and the field address refer to the form, so they go before it is
        // deleted. gForm then clears itself, and a later call can start afresh.
        gWindowRegistrations.reset();
        gFormField = nullptr;
        delete form;
        throw;
    }
}

void initialization()
{
    // Class and default form are registered before ProductStartup can run, in either branch below.
    gRegistrations << kx::addDesktopForm(QString::fromLatin1(kClassName), QString::fromLatin1(kDeskSection),
                                         QString::fromLatin1(kDesktopName))
                   << kx::addDefaultForm(QString::fromLatin1(kClassName));
    // A package loaded after the main form exists starts at once.
    if (kx::mainFormWasCreated()) ProductStartup();
    else gRegistrations << kx::addHandler(MainFormCreated(), [] { ProductStartup(); });
}

void finalization()
{
    // The same order as after a failed start. Deleting is harmless when no form was ever built, as
    // gForm is then null.
    gWindowRegistrations.reset();
    gFormField = nullptr;
    delete gForm.data();
    gRegistrations.reset();
}

} // namespace ExplorerDockReg

namespace DataExplorerReg {

namespace {

// The startup object: the service added as an IDE extension while it lives.
struct TDataExplorerStartup {
    TDataExplorerStartup()
    {
        // The cast picks the interface under which the service is handed over. The handle keeps
        // the extension registered, so destroying this object withdraws it.
        FExtension =
            kx::addExtension(IPtr<IInterface>(static_cast<IOTADataExplorerService*>(new TDataExplorerIDEService)),
                             QStringLiteral("TDataExplorerIDEService"));
    }
    kx::ExtensionHandle FExtension;
};

std::unique_ptr<TDataExplorerStartup> gStartup;

} // namespace

void IDERegister() { gStartup = std::make_unique<TDataExplorerStartup>(); }

// Destroys the startup object and with it the handle; if IDERegister never ran, this does nothing.
void finalization() { gStartup.reset(); }

} // namespace DataExplorerReg
