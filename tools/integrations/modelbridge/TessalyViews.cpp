// The Model View, the Class Explorer and the dockable engine views (see
// TessalyViews.h).
#include "modelbridge/TessalyViews.h"

#include "modelbridge/Tessaly.h"

#include "hostdesign/DesktopForms.h"
#include "hostdesign/IDERegistry.h"
#include "hostdesign/IDEUtils.h"
#include "hostdesign/Personalities.h"
#include "hostdesign/RegistrationHandles.h"
#include "loom/Menus.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kModelViewHelpContext = 13809;
const QString sModelViewSection = QStringLiteral("ModelViewTool");
const QString sClassBrowserSection = QStringLiteral("ClassBrowserTool");

// A dockable home of the desktop with one engine-hosting form in it.
template <class Form>
struct TDockHome {
    // QPointers go null by themselves when the dock or the form is destroyed elsewhere, so make()
    // can build anew and the accessors below give null instead of a dangling pointer.
    QPointer<TDockableToolbarForm> dock;
    QPointer<Form> form;

    // Hands out the existing form while the dock lives; otherwise builds dock and form together.
    // Callers may call it before each use, since a second call changes neither the caption nor the
    // contents.
    Form* make(const QString& section, const QString& caption)
    {
        if (!dock) {
            // The form was built inside the dock's widget and normally went with the dock; this
            // takes away one that outlived it. Deleting null does nothing.
            delete form.data();
            dock = new TDockableToolbarForm(nullptr, section);
            dock->SetCaption(caption);
            form = new Form(dock->Widget());
            // TModelView and TClassBrowser lay out their engine host in their constructors. A
            // plain TDotNetForm without a layout gets one here that its host fills to the edges.
            if (!form->layout()) {
                auto* l = new QVBoxLayout(form);
                l->setContentsMargins(0, 0, 0, 0);
                l->addWidget(form->NetHost());
            }
            dock->Widget()->layout()->addWidget(form);
        }
        return form.data();
    }
    void free()
    {
        delete dock.data(); // the form with it
        // Null by now if the form went down with the dock, so this matters just for a form that no
        // longer sat inside it.
        delete form.data();
    }
    // The dock's own state is not enough: isVisible() is also false when some parent between form
    // and dock is hidden.
    bool showing() const { return dock && form && dock->Visible() && form->isVisible(); }
};

TDockHome<TModelView> gModelView;
TDockHome<TClassBrowser> gClassBrowser;
// The views' desktop classes and default forms, each list taken away newest first.
kx::RegistrationList gModelViewForms;
kx::RegistrationList gClassBrowserForms;
kx::RegistrationList gEngineViewForms;

bool ornithPersonalityKnown()
{
    const IPtr<IOTAPersonalityServices> p = PersonalityServices();
    return p && p->PersonalityExists(QStringLiteral("Ornith.Personality"));
}

// Walks up the parents from w, and root counts as inside itself. A null w, such as "no focus
// widget", is inside nothing. parentWidget() also crosses window borders, so a dialog parented to
// a widget in the view counts as within the view.
bool within(const QWidget* w, const QWidget* root)
{
    for (; w; w = w->parentWidget())
        if (w == root) return true;
    return false;
}

// Asks the engine anew at each call and keeps nothing. Null means that there is no engine or that
// it gave no service; a failing status raises ETessalyCallError instead.
IPtr<IClassBrowserService> browserService()
{
    const IPtr<ITessalyInterop2> interop = TslInterop();
    IPtr<IClassBrowserService> s;
    if (interop) TslCheck(interop->ClassBrowserService(s), "ClassBrowserService");
    return s;
}

} // namespace

// ---- Model View --------------------------------------------------------------------------------

TModelView::TModelView(QWidget* Parent) : TDotNetForm(Parent)
{
    setObjectName(QStringLiteral("ModelView"));
    setWindowTitle(QStringLiteral("Model View"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Stands in for the engine's window until TakeEngineWindow() has one to host.
    LoadingLabel = new QLabel(QStringLiteral("Loading, please wait..."), this);
    layout->addWidget(LoadingLabel);
    layout->addWidget(NetHost(), 1);
    DesktopSection = sModelViewSection;
    PopupMenu = new QMenu(this);
    LocalMenuItem = PopupMenu->addAction(QStringLiteral("Local Menu"));
    LocalMenuItem->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F10));
    LocalMenuItem->setVisible(false);
    // A hidden item's shortcut does not fire in Qt: the view listens for it.
    auto* localMenuKey = new QShortcut(LocalMenuItem->shortcut(), this);
    // The focus usually sits in a child widget of the hosted window, so the key must work for
    // children as well as for the view itself.
    localMenuKey->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(localMenuKey, &QShortcut::activated, this, [this] { LocalMenu(); });
    // Activation follows the focus: inside the view or not.
    QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget* Old, QWidget* Now) {
        // The new widget is tested first: a move between two widgets inside the view ends in
        // Activated(), which returns at once, and does not deactivate. When the application loses
        // the focus, Now is null and the view is deactivated.
        if (within(Now, this)) Activated();
        else if (within(Old, this)) Deactivated();
    });
}

TModelView::~TModelView() = default;

// Safe to repeat: it returns once a window is hosted. With no engine or no window yet, the loading
// label stays and the next ShowModelView() tries again.
void TModelView::TakeEngineWindow()
{
    if (NetHost()->NetHandle()) return;
    const IPtr<ITessalyInterop2> interop = TslInterop();
    if (!interop) return;
    QWidget* window = nullptr;
    TslCheck(interop->ModelViewWindow(window), "ModelViewWindow");
    if (!window) return;
    SetNetHandle(window);
    LoadingLabel->hide();
}

void TModelView::Activated()
{
    if (FActive) return;
    // Set before the calls below because setFocus() at the end can raise focusChanged, which comes
    // back into this method.
    FActive = true;
    if (DiagramsShowing()) SetDesignerPaletteState(true);
    else RemoveAnyDesignerState();
    if (const IPtr<ITessalyInterop2> interop = TslInterop())
        TslCheck(interop->ModelViewActivated(), "ModelViewActivated");
    // Moves the focus to the host just when it is elsewhere, as after a direct call. Coming from
    // focusChanged it is already inside, and moving it would take it from the engine's widget that
    // the user chose.
    if (NetHost()->NetHandle() && !within(QApplication::focusWidget(), this)) NetHost()->setFocus();
}

void TModelView::Deactivated()
{
    // Keeps the engine's notifications paired: no deactivation without an activation before it.
    // The designer palette state set by Activated() is left as it is.
    if (!FActive) return;
    FActive = false;
    if (const IPtr<ITessalyInterop2> interop = TslInterop())
        TslCheck(interop->ModelViewDeactivated(), "ModelViewDeactivated");
}

// Action 0 is undo and 1 is redo, one step at a time. False means that the action is another one
// or that there is no edit target; a failing engine call raises.
bool TModelView::EditAction(int Action)
{
    if (Action != 0 && Action != 1) return false;
    const IPtr<ITessalyInterop2> interop = TslInterop();
    if (!interop) return false;
    IPtr<ITessalyEditTarget> target;
    TslCheck(interop->ModelViewEditTarget(target), "ModelViewEditTarget");
    if (!target) return false;
    TslCheck(Action == 0 ? target->Undo(1) : target->Redo(1), Action == 0 ? "Undo" : "Redo");
    return true;
}

unsigned TModelView::GetEditState()
{
    const IPtr<ITessalyInterop2> interop = TslInterop();
    if (!interop) return 0;
    IPtr<ITessalyEditTarget> target;
    TslCheck(interop->ModelViewEditTarget(target), "ModelViewEditTarget");
    if (!target) return 0;
    bool undo = false, redo = false;
    TslCheck(target->CanUndo(undo), "CanUndo");
    TslCheck(target->CanRedo(redo), "CanRedo");
    // Bit n answers for action n of EditAction(): undo alone gives 1, redo alone 2, both 3.
    // Without an edit target the state is 0.
    return (undo ? 1u : 0u) | (redo ? 2u : 0u);
}

// Passes a menu request on to the engine's widget as if the mouse had asked for it, so that the
// engine shows its own menu. Requests over anything outside the hosted window, the loading label
// for one, are dropped.
void TModelView::ContextMenuHandOver(QWidget* Under, const QPoint& GlobalPos)
{
    // sendEvent() returns after the handler is done, and a menu run inside the handler keeps
    // processing events meanwhile. A request arriving in that time is ignored.
    if (FInPopup) return;
    FInPopup = true;
    QWidget* window = NetHost()->NetHandle();
    if (Under && window && within(Under, window)) {
        QContextMenuEvent e(QContextMenuEvent::Mouse, Under->mapFromGlobal(GlobalPos), GlobalPos);
        QCoreApplication::sendEvent(Under, &e);
    }
    FInPopup = false;
}

void TModelView::Popup()
{
    // widgetAt() gives null when none of the application's widgets is under the mouse; the
    // hand-over then does nothing.
    const QPoint pos = QCursor::pos();
    ContextMenuHandOver(QApplication::widgetAt(pos), pos);
}

void TModelView::LocalMenu()
{
    QWidget* focused = focusWidget();
    if (!focused) return;
    // The keyboard gives no position, so the middle of the focused widget serves: for one 200 by
    // 100 in size that is its point (99, 49), turned into screen coordinates.
    ContextMenuHandOver(focused, focused->mapToGlobal(focused->rect().center()));
}

void ShowModelView()
{
    TModelView* view = gModelView.make(sModelViewSection, QStringLiteral("Model View"));
    // Set at each showing because make() may just have built a new dock.
    gModelView.dock->HelpContext = kModelViewHelpContext;
    view->TakeEngineWindow();
    FocusWindow(gModelView.dock.data());
}

TModelView* ModelView() { return gModelView.form.data(); }
TDockableToolbarForm* ModelViewForm() { return gModelView.dock.data(); }
// False while no form exists. Active follows the focus, showing follows visibility, so a view can
// be showing without being active.
bool ModelViewActive() { return gModelView.form && gModelView.form->IsActive(); }
bool ModelViewShowing() { return gModelView.showing(); }

void RegisterModelView()
{
    // Without the personality the list stays empty, and UnregisterModelView() then has no
    // registrations to take away.
    if (!ornithPersonalityKnown()) return;
    gModelViewForms << kx::addDesktopForm(QStringLiteral("TModelView"), sModelViewSection, sModelViewSection)
                    << kx::addDefaultForm(QStringLiteral("TModelView"));
}

void UnregisterModelView()
{
    gModelViewForms.reset(); // newest first: the default form, then the desktop class
    gModelView.free();
}

// ---- Class Explorer ----------------------------------------------------------------------------

TClassBrowser::TClassBrowser(QWidget* Parent)
    : TDotNetForm(Parent), FToolbarImages(new TImageList(nullptr)), FDropDownImages(new TImageList(nullptr))
{
    setObjectName(QStringLiteral("ClassBrowser"));
    setWindowTitle(QStringLiteral("Class Explorer"));
    DesktopSection = sClassBrowserSection;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ToolBar = new QWidget(this);
    auto* bar = new QHBoxLayout(ToolBar);
    bar->setContentsMargins(0, 0, 0, 0);
    ViewTypeButton = new QToolButton(ToolBar);
    ViewTypeButton->setObjectName(QStringLiteral("ViewTypeButton"));
    ViewTypeButton->setPopupMode(QToolButton::InstantPopup);
    ProjectButton = new QToolButton(ToolBar);
    ProjectButton->setObjectName(QStringLiteral("ProjectButton"));
    ProjectButton->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(ViewTypeButton);
    bar->addWidget(ProjectButton);
    bar->addStretch();
    layout->addWidget(ToolBar);
    layout->addWidget(NetHost(), 1);
    const IPtr<IClassBrowserService> service = browserService();
    // Without the service there is nothing to choose from: the tool bar is hidden and the form is
    // left with the engine host alone.
    if (!service) {
        ToolBar->hide();
        return;
    }
    FSelectedProject = 0;
    // The order matters: both fills below take button icons from the lists filled here, and
    // FillProjects() ends by marking an entry in the menu that fillViewTypes() makes.
    fillImages();
    fillViewTypes();
    FillProjects();
}

TClassBrowser::~TClassBrowser()
{
    // The lists were made with a null owner, so the form has to delete them itself.
    delete FToolbarImages;
    delete FDropDownImages;
}

// Needs the service, which the constructor has checked before calling; the pointer is not tested
// again here. The same holds for fillViewTypes().
void TClassBrowser::fillImages()
{
    const IPtr<IClassBrowserService> s = browserService();
    for (int i = 0; i < 10; ++i) {
        QIcon drop, tool;
        TslCheck(s->DropDownIcon(i, drop), "DropDownIcon");
        TslCheck(s->ToolbarIcon(i, tool), "ToolbarIcon");
        if (!drop.isNull()) FDropDownImages->Add(drop);
        if (!tool.isNull()) FToolbarImages->Add(tool);
    }
}

void TClassBrowser::fillViewTypes()
{
    const IPtr<IClassBrowserService> s = browserService();
    ViewTypeButton->setFixedWidth(100);
    ViewTypeButton->setIcon(FToolbarImages->Image(0));
    QString caption;
    TslCheck(s->ViewButtonCaption(caption), "ViewButtonCaption");
    ViewTypeButton->setText(caption);
    auto* menu = new QMenu(ViewTypeButton);
    for (int i = 0; i < 10; ++i) {
        QString name;
        TslCheck(s->ViewTypeName(i, name), "ViewTypeName");
        if (name.isEmpty()) continue;
        QAction* a = menu->addAction(FDropDownImages->Image(i), name);
        // The entry's place in the menu, because selectViewType() looks the action up by that
        // number.
        const int position = int(menu->actions().size()) - 1;
        QObject::connect(a, &QAction::triggered, ViewTypeButton, [this, position] { selectViewType(position); });
    }
    // setMenu() does not delete the menu it replaces, which would otherwise live on as a child of
    // the button.
    delete ViewTypeButton->menu();
    ViewTypeButton->setMenu(menu);
}

void TClassBrowser::selectViewType(int Index)
{
    const IPtr<IClassBrowserService> s = browserService();
    if (!s) return;
    // value() gives null for an index outside the menu, so just the marking is skipped then; the
    // engine is told of the index all the same.
    if (QAction* a = ViewTypeButton->menu() ? ViewTypeButton->menu()->actions().value(Index) : nullptr)
        ViewTypeButton->menu()->setDefaultAction(a);
    TslCheck(s->SelectViewType(Index), "SelectViewType");
    // The engine words the caption, so it is read again after the selection, not before.
    QString caption;
    TslCheck(s->ViewButtonCaption(caption), "ViewButtonCaption");
    ViewTypeButton->setText(caption);
}

void TClassBrowser::selectProject(int Index)
{
    const IPtr<IClassBrowserService> s = browserService();
    if (!s) return;
    if (QAction* a = ProjectButton->menu() ? ProjectButton->menu()->actions().value(Index) : nullptr)
        ProjectButton->menu()->setDefaultAction(a);
    // Kept for FillProjects(), which falls back on this index when it cannot find the project by
    // name.
    FSelectedProject = Index;
    TslCheck(s->SelectProject(Index), "SelectProject");
    QString caption;
    TslCheck(s->ProjectButtonCaption(caption), "ProjectButtonCaption");
    ProjectButton->setText(caption);
}

// Rebuilds the project menu and tries to stay on the same project although the indexes may have
// moved. It then selects that project in the engine and brings both buttons up to date.
void TClassBrowser::FillProjects()
{
    const IPtr<IClassBrowserService> s = browserService();
    if (!s) return;
    // The button's text is the one record of the selected project's name, so it must be read
    // before the caption is replaced below. At the first fill it is empty and matches no name.
    const QString remembered = ProjectButton->text();
    auto* menu = new QMenu(ProjectButton);
    QStringList names;
    for (int i = 0;; ++i) {
        QString name;
        TslCheck(s->ProjectName(i, name), "ProjectName");
        // The engine gives no count: the first empty name ends the list.
        if (name.isEmpty()) break;
        names << name;
        QAction* a = menu->addAction(name);
        QObject::connect(a, &QAction::triggered, ProjectButton, [this, i] { selectProject(i); });
    }
    delete ProjectButton->menu();
    ProjectButton->setMenu(menu);
    // With A, B, C and B selected (1), closing A leaves B, C: B is found at 0 and the selection
    // follows it. If the text matches no name, the old index stays, unless it is past the end:
    // index 2 with two projects left becomes 0. An empty list also gives 0.
    const qsizetype at = names.indexOf(remembered);
    if (at >= 0) FSelectedProject = int(at);
    if (FSelectedProject >= names.size()) FSelectedProject = 0;
    TslCheck(s->SelectProject(FSelectedProject), "SelectProject");
    ProjectButton->setIcon(FToolbarImages->Image(1));
    QString caption;
    TslCheck(s->ProjectButtonCaption(caption), "ProjectButtonCaption");
    ProjectButton->setText(caption);
    int view = 0;
    TslCheck(s->CurrentViewIndex(view), "CurrentViewIndex");
    // The view type does not change here; going through selectViewType() refreshes the marked
    // entry and the button's caption.
    selectViewType(view);
}

// Fetches the engine's window the first time and keeps it afterwards, as Hidden() just hides the
// host. The engine hears of the showing each time.
void TClassBrowser::Shown()
{
    if (!NetHost()->NetHandle())
        if (const IPtr<ITessalyInterop2> interop = TslInterop()) {
            QWidget* window = nullptr;
            TslCheck(interop->ClassExplorerWindow(window), "ClassExplorerWindow");
            SetNetHandle(window);
        }
    NetHost()->show();
    if (const IPtr<IClassBrowserService> s = browserService()) TslCheck(s->ExplorerShown(true), "ExplorerShown");
}

void TClassBrowser::Hidden()
{
    NetHost()->hide();
    if (const IPtr<IClassBrowserService> s = browserService()) TslCheck(s->ExplorerShown(false), "ExplorerShown");
}

void ShowClassBrowser()
{
    TClassBrowser* browser = gClassBrowser.make(sClassBrowserSection, QStringLiteral("Class Explorer"));
    // The dock is brought up before the engine is told that its explorer is shown.
    FocusWindow(gClassBrowser.dock.data());
    browser->Shown();
}

void UpdateClassBrowser()
{
    // Without a form there is nothing to refresh; the constructor fills the projects itself when
    // one is made.
    if (gClassBrowser.form) gClassBrowser.form->FillProjects();
}

TClassBrowser* ClassBrowser() { return gClassBrowser.form.data(); }

// Needs the engine's service as well as a visible form. The form is tested first, so the engine is
// not asked before the explorer has been made.
bool IsClassBrowserVisibleG() { return gClassBrowser.form && browserService() && gClassBrowser.showing(); }

void RegisterTessalyClassBrowser()
{
    // Unlike the Model View, this does not depend on the Ornith personality.
    gClassBrowserForms << kx::addDesktopForm(QStringLiteral("TClassBrowser"), sClassBrowserSection,
                                             sClassBrowserSection)
                       << kx::addDefaultForm(QStringLiteral("TClassBrowser"));
}

void UnregisterTessalyClassBrowser()
{
    gClassBrowserForms.reset();
    // Must come before free(): the form has to be alive to tell the engine that the explorer is no
    // longer shown.
    if (gClassBrowser.form) gClassBrowser.form->Hidden();
    gClassBrowser.free();
}

// ---- the dockable engine views -----------------------------------------------------------------

namespace {

// A row of the table of engine views. The class name and the section are what the desktop
// registration uses; the caption is a default that ShowTessalyDockable() replaces with the
// engine's.
struct TEngineView {
    QString id, className, caption, section;
    TDockHome<TDotNetForm> home;
};

// Built at the first call and kept for the rest of the run. engineView() hands out pointers into
// the list, so adding or removing rows later could leave them dangling.
QList<TEngineView>& engineViews()
{
    static QList<TEngineView> views{
        {sMetricsViewId, QStringLiteral("TMetricsView"), QStringLiteral("Metrics"), QStringLiteral("MetricsView"), {}},
        {sQAViewId, QStringLiteral("TQAView"), QStringLiteral("Audits"), QStringLiteral("QAView"), {}},
        {sRefactoringsViewId,
         QStringLiteral("TRefactoringsView"),
         QStringLiteral("Refactoring"),
         QStringLiteral("RefactoringsView"),
         {}},
        {sUsagesViewId,
         QStringLiteral("TUsagesView"),
         QStringLiteral("Search for Usages"),
         QStringLiteral("UsagesView"),
         {}},
    };
    return views;
}

TEngineView* engineView(const QString& id)
{
    // Ids match whatever their case. An unknown id gives null, which the functions below take as
    // nothing to do.
    for (TEngineView& v : engineViews())
        if (v.id.compare(id, Qt::CaseInsensitive) == 0) return &v;
    return nullptr;
}

} // namespace

void ShowTessalyDockable(QWidget* Window, const QString& Caption, const QString& ViewId)
{
    TEngineView* v = engineView(ViewId);
    if (!v) return;
    TDotNetForm* form = v->home.make(v->section, v->caption);
    // A plain TDotNetForm is not given its section by a constructor of its own here, unlike the
    // two view classes above.
    form->DesktopSection = v->section;
    form->SetNetHandle(Window);
    // make() sets the default caption just when it builds the dock, so the caller's caption is
    // applied afterwards, to new and existing docks alike.
    v->home.dock->SetCaption(Caption);
    FocusWindow(v->home.dock.data());
}

void ActivateTessalyDockable(const QString& ViewId)
{
    TEngineView* v = engineView(ViewId);
    if (!v) return;
    // Hosts no engine window: a dock first built here stays empty until ShowTessalyDockable()
    // brings one.
    v->home.make(v->section, v->caption);
    FocusWindow(v->home.dock.data());
}

void CloseTessalyDockable(const QString& ViewId)
{
    TEngineView* v = engineView(ViewId);
    // Hides the dock and keeps it with its form and hosted window, so ActivateTessalyDockable()
    // can bring the same view back.
    if (v && v->home.dock) v->home.dock->SetVisible(false);
}

TDockableToolbarForm* TessalyDockableForm(const QString& ViewId)
{
    TEngineView* v = engineView(ViewId);
    // Null for an unknown id and also for a known view whose dock has not been built or is gone.
    return v ? v->home.dock.data() : nullptr;
}

void RegisterTessalyDesktopViews()
{
    for (const TEngineView& v : engineViews())
        gEngineViewForms << kx::addDesktopForm(v.className, v.section, v.section) << kx::addDefaultForm(v.className);
}

void UnregisterTessalyDesktopViews()
{
    // The registrations go before the forms they stand for. The rows themselves stay, with empty
    // homes that make() can fill again.
    gEngineViewForms.reset();
    for (TEngineView& v : engineViews()) v.home.free();
}
