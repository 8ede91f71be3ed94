/*
 * Builds and runs the explorer's main window. The constructor makes the menus and controls, lets
 * the command line adjust them and then calls in the add-ons. Binding a root through SetRuDRoot
 * creates one tree and one tab for each of the root's children, and unbinding saves the state
 * before the trees are freed. Root and window point at each other, so whichever goes first has to
 * clear the other's pointer. A change of tree leads to ShowCurrent, and EndUpdate makes up a
 * refresh that was marked as due when the last BeginUpdate is balanced.
 */
#include "classicdbbrowser/DbExplFm.h"
#include "classicdbbrowser/DbExplMenus.h"

#include "classicdbbrowser/DbFmMisc.h"
#include "classicdbbrowser/ExplMisc.h"

#include "hostcore/Settings.h"
#include "loom/Actions.h"
#include "loom/Dialogs.h"
#include "loom/ExceptionHandler.h"
#include "rtl/Exceptions.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSplitter>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <stdexcept>

using namespace DbExplIF;

namespace DbExplFm {

namespace {

const QString kSection = QStringLiteral("RuDForm");

// Tells the window that the application's font changed (the application
// hears it first).
class TFontWatch : public QObject {
public:
    // The parent owns the watch, and Qt drops an event filter when the filter object is destroyed,
    // so the callback cannot outlive the window's widget it is created under.
    TFontWatch(QObject* parent, std::function<void()> changed) : QObject(parent), changed_(std::move(changed)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A filter installed on the application object sees the events of other objects too, hence
        // the test of watched. The event is only observed: the base class's answer is returned and
        // delivery goes on.
        if (watched == qApp && event->type() == QEvent::ApplicationFontChange) changed_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> changed_;
};

} // namespace

// ---- TRuDForm

TRuDForm::TRuDForm() { NameAfterClass(); }

// The class record is a function-local static, so every call returns the same address.
// TExploreClass::InheritsFrom compares addresses and depends on that.
TExploreObjectClass TRuDForm::StaticClass()
{
    static const TExploreClass cls{"TRuDForm", RudCtrl::TRuDRoot::StaticClass()};
    return &cls;
}

// The window's destructor still uses this root to save the state and to disconnect the trees, so
// the window has to be deleted here, while the root's objects exist.
void TRuDForm::BeforeDestroy()
{
    // Its destruction detaches it from this root.
    delete form_;
    form_ = nullptr;
}

// The old window is unbound before the new one is bound, so two windows never show this root at
// once. A null form only detaches.
void TRuDForm::SetForm(TDbExplorerForm* form)
{
    if (form_) form_->SetRuDRoot(nullptr);
    form_ = form;
    if (form_) form_->SetRuDRoot(this);
}

// ---- TDbExplorerForm: creation

TDbExplorerForm::TDbExplorerForm(const QStringList& arguments, TComponent* owner) : TCustomForm(owner)
{
    SetName(QStringLiteral("DbExplorerForm"));
    SetCaption(QStringLiteral("Database Explorer"));
    // Menus and controls have to exist before readCommandLine runs, because it uses the
    // MRefreshAll item and the raw attributes button without testing for null.
    makeMenus();
    makeControls();
    // The menus, popups and toolbar commands in full.
    new DbExplMenus::TExplorerCommands(this);
    // 1. The command line.
    readCommandLine(arguments);
    // 2. The caption from the definition file, unquoted.
    if (RudCtrl::TMDManager* manager = RudCtrl::RequiresMDManager()) {
        const QString name = manager->ReadString(QStringLiteral("Version"), QStringLiteral("RuDName"), QString());
        if (!name.isEmpty()) SetCaption(ExplMisc::DeDQuote(name));
    }
    // 3. The property grid shows the selected property's hint.
    propertyBox_->OnSelect = [this](TEProperty* property) {
        // A null property means that nothing is selected, and the empty text clears the status
        // bar.
        statusBar_->showMessage(property ? property->Hint() : QString());
    };
    // 4. The query script and its empty history.
    dbQuery_ = std::make_unique<TQueryScript>();
    // 6. The registered add-ons, then 7. the query's exception handler as
    // they left it.
    DbFmMisc::RuDCreate(this);
    dbQueryException_ = dbQuery_->OnException();
    Loaded();
}

TDbExplorerForm::~TDbExplorerForm()
{
    closing_ = true;
    releaseFocusWatches();
    // Detaching saves the state and frees the trees.
    if (root_) {
        // SetRuDRoot sets root_ to null, so the pointer is kept aside for the step after it.
        TRuDForm* root = root_;
        SetRuDRoot(nullptr);
        // Clears the root's pointer to this window so that BeforeDestroy does not delete it a
        // second time. The test leaves the pointer alone when the root has already been given
        // another window.
        if (root->form_ == this) root->form_ = nullptr;
    }
    queryHistory_.clear();
    // The grids and the navigator let go of the data sets that go first.
    releaseDataViews();
}

void TDbExplorerForm::readCommandLine(const QStringList& arguments)
{
    for (const QString& argument : arguments) {
        // Switches start with - or /, and anything else is passed over. The test for an empty
        // argument comes first, as there would be no first character to look at. An unknown switch
        // is ignored without a message.
        if (argument.isEmpty() || (argument[0] != u'-' && argument[0] != u'/')) continue;
        const QString name = argument.mid(1);
        if (name.compare(QStringLiteral("EnableEdits"), Qt::CaseInsensitive) == 0) enableAllEdits_ = true;
        else if (name.compare(QStringLiteral("RuD"), Qt::CaseInsensitive) == 0) showRaw_ = true;
    }
    // Set in both directions, so without the RuD switch the button and the menu item are hidden.
    showAllAttrs_->setVisible(showRaw_);
    MenuItem(QStringLiteral("MRefreshAll"))->SetVisible(showRaw_);
}

void TDbExplorerForm::makeMenus()
{
    mainMenu_ = new TMainMenu(this);
    mainMenu_->SetName(QStringLiteral("MainMenu"));
    basePopup_ = new TPopupMenu(this);
    basePopup_->SetName(QStringLiteral("BasePopupMenu"));
    // Each item is owned by the form, which is what lets MenuItem find it later by name, while Add
    // only gives it its place in a menu. Items made with visible false wait for other code to show
    // them, as SetOnEdit does with MText and MTextSep.
    auto item = [this](TMenuItem* parent, const char* name, const char* caption, bool visible = true) {
        auto* i = new TMenuItem(this);
        i->SetName(QString::fromLatin1(name));
        i->SetCaption(QString::fromUtf8(caption));
        i->SetVisible(visible);
        parent->Add(i);
        return i;
    };
    TMenuItem* object = item(mainMenu_->Items(), "MObject", "&Object");
    item(object, "MExit", "E&xit")->OnClick = [this](TComponent*) { Close(); };
    TMenuItem* edit = item(mainMenu_->Items(), "MEdit", "&Edit");
    item(edit, "MTextSep", "-", false);
    TMenuItem* text = item(edit, "MText", "&Text", false);
    text->SetShortCut(ShortCut(Qt::Key_T, Qt::ControlModifier));
    TMenuItem* view = item(mainMenu_->Items(), "MView", "&View");
    item(view, "MRefreshAll", "Refres&h All", false);
    TMenuItem* dictionary = item(mainMenu_->Items(), "MDictionary", "&Dictionary");
    // Only the first entry spells out std::pair: the element type is deduced from it and the
    // others are converted to it.
    for (auto [name, caption] : {std::pair{"MDRSelect", "&Select..."},
                                 {"MDRNew", "&New..."},
                                 {"MDRRegister", "&Register..."},
                                 {"MDRUnregister", "&Unregister..."},
                                 {"MDRDelete", "&Delete..."},
                                 {"MDRExport", "&Export to File..."}})
        item(dictionary, name, caption, false);
    TMenuItem* options = item(mainMenu_->Items(), "MOptions", "&Options");
    item(options, "MQuery", "&Query...", false);
    TMenuItem* help = item(mainMenu_->Items(), "MHelp", "&Help");
    item(help, "MAbout", "&About...");
    // The pages' popup menus with the items add-ons show.
    auto* dataPopup = new TPopupMenu(this);
    dataPopup->SetName(QStringLiteral("DataPopupMenu"));
    item(dataPopup->Items(), "PMTOrder", "&Order...", false);
    item(dataPopup->Items(), "PMTRange", "&Range...", false);
    item(dataPopup->Items(), "PMTFilter", "&Filter...", false);
    auto* queryPopup = new TPopupMenu(this);
    queryPopup->SetName(QStringLiteral("QueryPopupMenu"));
    item(queryPopup->Items(), "PMQFilter", "&Filter...", false);
}

void TDbExplorerForm::makeControls()
{
    QWidget* client = ClientWidget();
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    toolBar_ = new QWidget(client);
    auto* tools = new QHBoxLayout(toolBar_);
    tools->setContentsMargins(2, 2, 2, 2);
    showAllAttrs_ = new QToolButton(toolBar_);
    showAllAttrs_->setObjectName(QStringLiteral("SBShowAllAttrs"));
    showAllAttrs_->setText(QStringLiteral("Show Raw Attrs"));
    showAllAttrs_->setCheckable(true);
    QObject::connect(showAllAttrs_, &QToolButton::toggled, showAllAttrs_, [this](bool on) { showAllAttrsOn_ = on; });
    // The object buttons, enabled by the active object's attributes.
    for (auto [name, caption] :
         {std::pair{"SBOpen", "Open or Close"}, {"SBApply", "Apply"}, {"SBCancel", "Cancel"}, {"SBDelete", "Delete"}}) {
        auto* button = new QToolButton(toolBar_);
        button->setObjectName(QString::fromLatin1(name));
        button->setText(QString::fromLatin1(caption));
        button->setEnabled(false);
        tools->addWidget(button);
    }
    // ToolButton searches the children of toolBar_ by object name, so it finds only buttons
    // created with that parent.
    ToolButton(QStringLiteral("SBOpen"))->setCheckable(true);
    // The button was created before the object buttons but is added after them, which puts it to
    // their right.
    tools->addWidget(showAllAttrs_);
    tools->addStretch();
    layout->addWidget(toolBar_);

    mainSplitter_ = new QSplitter(Qt::Horizontal, client);
    treePanel_ = new QWidget(mainSplitter_);
    auto* treeLayout = new QVBoxLayout(treePanel_);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    treeLayout->setSpacing(0);
    treeTabs_ = new QTabBar(treePanel_);
    treeTabs_->setObjectName(QStringLiteral("Trees"));
    // Stays hidden until SetRuDRoot finds more than one tree to choose from.
    treeTabs_->hide();
    QObject::connect(treeTabs_, &QTabBar::currentChanged, treeTabs_, [this](int index) { SetTabIndex(index); });
    treeHost_ = new QWidget(treePanel_);
    // Passing the parent installs the layout on treeHost_. addTree and SetTabIndex cast
    // treeHost_->layout() to QStackedLayout without a check, so the host must keep this kind of
    // layout.
    new QStackedLayout(treeHost_);
    treeInfoLine_ = new QLabel(treePanel_);
    treeInfoLine_->setObjectName(QStringLiteral("TreeInfoLine"));
    treeLayout->addWidget(treeTabs_);
    treeLayout->addWidget(treeInfoLine_);
    treeLayout->addWidget(treeHost_, 1);

    // The caption line above the pages.
    auto* pagePanel = new QWidget(mainSplitter_);
    auto* pageLayout = new QVBoxLayout(pagePanel);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    dataInfoLine_ = new QLabel(pagePanel);
    dataInfoLine_->setObjectName(QStringLiteral("DataInfoLine"));
    pageLayout->addWidget(dataInfoLine_);
    pages_ = new QTabWidget(pagePanel);
    pageLayout->addWidget(pages_, 1);
    pages_->setObjectName(QStringLiteral("PageControl"));
    // Definition: the property grid.
    propertyBox_ = new PropExpl::TPropExplBox;
    propertyBox_->setObjectName(QStringLiteral("PropList"));
    pages_->addTab(propertyBox_, QStringLiteral("Definition"));
    // Summary: the children of the selected set, in columns or (one model,
    // one selection) as icons or a list.
    summaryStack_ = new QStackedWidget;
    summaryView_ = makeView(summaryStack_);
    summaryView_->setIconSize(NodePictureSize(false));
    summaryView_->setObjectName(QStringLiteral("SummaryView"));
    summaryView_->setRootIsDecorated(false);
    summaryView_->setHeaderLabels({QStringLiteral("Name")});
    summaryView_->header()->setSectionsClickable(false);
    summaryView_->header()->setStretchLastSection(false);
    summaryIcons_ = makeIconView(summaryStack_);
    summaryIcons_->setObjectName(QStringLiteral("SummaryIcons"));
    // The model has to be set first: setModel gives the view a new selection model, and Qt rejects
    // a selection model that belongs to a different model. With both shared, applyViewStyle can
    // swap the views without copying rows or losing the selection.
    summaryIcons_->setModel(summaryView_->model());
    summaryIcons_->setSelectionModel(summaryView_->selectionModel());
    summaryIcons_->setEditTriggers(QAbstractItemView::EditKeyPressed);
    summaryStack_->addWidget(summaryView_);
    summaryStack_->addWidget(summaryIcons_);
    pages_->addTab(summaryStack_, QStringLiteral("Summary"));
    // Text: the object's text over the Change Text memo.
    textSplitter_ = new QSplitter(Qt::Vertical);
    makeTextPage();
    pages_->addTab(textSplitter_, QStringLiteral("Text"));
    // Data: the rows of the shown table.
    auto* data = new QWidget;
    data->setObjectName(QStringLiteral("DataPage"));
    makeDataPage(data);
    pages_->addTab(data, QStringLiteral("Data"));
    // Enter SQL: the statement text over the query's grid.
    querySplitter_ = new QSplitter(Qt::Vertical);
    pages_->addTab(querySplitter_, QStringLiteral("Enter SQL"));
    // The tree panel goes in first and so has index 0, the pane whose width MainSplit and
    // SetMainSplit deal with.
    mainSplitter_->addWidget(treePanel_);
    mainSplitter_->addWidget(pagePanel);
    makeQueryPage();
    layout->addWidget(mainSplitter_, 1);

    statusBar_ = new QStatusBar(client);
    layout->addWidget(statusBar_);
    // The caption lines (bold) and the status bar keep fonts of their own;
    // a change of the system font reaches them through SystemFontChanged.
    QFont panelFont = QApplication::font();
    // With every property marked as set, nothing in this font is inherited. Otherwise Qt would go
    // on filling the unmarked properties from the parent widget or the application font.
    panelFont.setResolveMask(QFont::AllPropertiesResolved);
    statusBar_->setFont(panelFont);
    panelFont.setBold(true);
    dataInfoLine_->setFont(panelFont);
    treeInfoLine_->setFont(panelFont);
    qApp->installEventFilter(new TFontWatch(Widget(), [this] { SystemFontChanged(); }));
    // The design size and splits.
    SetBounds(100, 100, 640 + FrameWidth, 480 + FrameHeight);
    // The splits are applied here for a first, rough layout; laidOut_ is still false, so Show
    // applies the stored values again once the window has its real size.
    SetMainSplit(mainSplit_);
    SetQuerySplit(querySplit_);
    SetEditsSplit(editsSplit_);
    SetTextFontText(DefaultTextFontText());
}

QToolButton* TDbExplorerForm::ToolButton(const QString& name) const { return toolBar_->findChild<QToolButton*>(name); }

TMenuItem* TDbExplorerForm::MenuItem(const QString& name) const
{
    // The cast gives null for a component that is not a menu item. Callers that use the result
    // directly rely on makeMenus having created that name.
    return dynamic_cast<TMenuItem*>(FindComponent(name));
}

// About gives way to the Text item and its separator while a handler is set; an empty handler
// switches back. The member is tested and not the parameter, which has been moved from by then.
void TDbExplorerForm::SetOnEdit(TEditEvent handler)
{
    OnEdit = std::move(handler);
    const bool outside = bool(OnEdit);
    MenuItem(QStringLiteral("MAbout"))->SetVisible(!outside);
    MenuItem(QStringLiteral("MText"))->SetVisible(outside);
    MenuItem(QStringLiteral("MTextSep"))->SetVisible(outside);
}

// ---- binding and the trees

void TDbExplorerForm::SetRuDRoot(TRuDForm* root)
{
    if (root == root_) return;
    if (root_) {
        // The state has to be saved while root_ and the trees still exist, so the order of these
        // three steps matters.
        SaveState();
        freeTrees();
        root_ = nullptr;
    }
    if (!root) return;
    root_ = root;
    // Passes on the EnableEdits switch from the command line, which was read before there was a
    // root to receive it.
    root->SetEnableAllEdits(enableAllEdits_);
    TExploreList* children = root->Children();
    for (int i = 0; i < children->Count(); ++i) addTree(children->Items(i));
    treeTabs_->setVisible(trees_.size() > 1);
    SetTabIndex(0);
    RestoreState();
}

void TDbExplorerForm::addTree(TExploreObject* root)
{
    QTreeWidget* tree = makeView(treeHost_);
    tree->setIconSize(NodePictureSize(false));
    // Every node is one line with a picture of one size: the view need not
    // measure each row to lay out, scroll or find one.
    tree->setUniformRowHeights(true);
    tree->setObjectName(QStringLiteral("Tree_") + root->ObjectClass());
    tree->setHeaderHidden(true);
    tree->setEditTriggers(QAbstractItemView::EditKeyPressed);
    static_cast<QStackedLayout*>(treeHost_->layout())->addWidget(tree);
    // The entry is added before its tab: adding the first tab makes it current and emits
    // currentChanged, and SetTabIndex would turn the index away while trees_ is still empty.
    trees_.push_back({root, tree});
    treeTabs_->addTab(root->Name());
    ConnectEO(tree, root);
    makeTreeHandlers(tree);
}

void TDbExplorerForm::freeTrees()
{
    for (TTreeTab& tab : trees_) {
        // The nodes are disconnected from their objects while they still exist, as deleting the
        // tree deletes them.
        for (int i = 0; i < tab.Tree->topLevelItemCount(); ++i) DisconnectTree(tab.Tree->topLevelItem(i));
        delete tab.Tree;
    }
    showingObject_ = previousObject_ = nullptr;
    // trees_ is emptied before the tabs go. Each removal of the current tab emits currentChanged,
    // and SetTabIndex must find no entries then, or it would use a tree that has just been
    // deleted.
    trees_.clear();
    while (treeTabs_->count() > 0) treeTabs_->removeTab(0);
    tabIndex_ = 0;
}

// Null when there are no trees, so callers have to test the result.
QTreeWidget* TDbExplorerForm::CurrentTree() const
{
    return tabIndex_ >= 0 && tabIndex_ < TreeCount() ? trees_[std::size_t(tabIndex_)].Tree : nullptr;
}

void TDbExplorerForm::SetTabIndex(int index)
{
    // Also catches the -1 that QTabBar reports when its last tab has gone.
    if (index < 0 || index >= TreeCount()) return;
    const bool changed = index != tabIndex_;
    // The handler hears of the object selected in the tree that is left.
    TExploreObject* left = changed && OnTreeChange && tabIndex_ < TreeCount() ? ActiveObject() : nullptr;
    // Nothing may be selected in the tree that is left; its root then stands in, so the handler
    // still learns which tree it was. Both lookups have to come before tabIndex_ changes.
    if (changed && OnTreeChange && !left && tabIndex_ < TreeCount()) left = trees_[std::size_t(tabIndex_)].Root;
    tabIndex_ = index;
    // This emits currentChanged and so calls SetTabIndex again with the same index. tabIndex_
    // already holds the new value, so the inner call sees no change and OnTreeChange and
    // ShowCurrent run once, from the outer call.
    if (treeTabs_->currentIndex() != index) treeTabs_->setCurrentIndex(index);
    // Only the current tree is a tab stop; the caption line shows its root's hint.
    for (const TTreeTab& tab : trees_)
        tab.Tree->setFocusPolicy(tab.Tree == trees_[std::size_t(index)].Tree ? Qt::StrongFocus : Qt::ClickFocus);
    static_cast<QStackedLayout*>(treeHost_->layout())->setCurrentWidget(trees_[std::size_t(index)].Tree);
    treeInfoLine_->setText(trees_[std::size_t(index)].Root->Hint());
    if (changed && OnTreeChange) {
        try {
            if (left) OnTreeChange(this, left);
        } catch (...) {
            // A failing handler is reported but does not stop the switch, so the pages still
            // follow the new tree.
            DbFmMisc::ShowCurrentException();
        }
    }
    // Choosing the index already current refreshes only the layout, focus and caption line, not
    // the pages.
    if (changed) ShowCurrent();
}

TExploreObjectClass TDbExplorerForm::ViewRoot() const
{
    return tabIndex_ < TreeCount() ? trees_[std::size_t(tabIndex_)].Root->ClassType() : nullptr;
}

// Asks whether the tabs were hidden explicitly; isVisible would also be false while the window
// itself is not shown.
bool TDbExplorerForm::TabsVisible() const { return !treeTabs_->isHidden(); }

// ---- showing and closing

void TDbExplorerForm::Show()
{
    QWidget* w = Widget();
    SetVisible(true);
    w->show();
    // Runs on the first showing only. laidOut_ has to be true before the setters are called, or
    // applySplit would take its rough branch again.
    if (!laidOut_) {
        // The splits set before the window had its size take effect now.
        laidOut_ = true;
        SetMainSplit(mainSplit_);
        SetQuerySplit(querySplit_);
        SetEditsSplit(editsSplit_);
    }
    // Clears just the minimized bit, so a maximized window comes back maximized.
    if (w->windowState() & Qt::WindowMinimized) w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    w->raise();
    w->activateWindow();
    // The focus change and the expansion below fall within one update, so a refresh they mark as
    // due is made once, at EndUpdate.
    BeginUpdate();
    if (QTreeWidget* tree = CurrentTree()) {
        tree->setFocus();
        TExploreObject* root = trees_[std::size_t(tabIndex_)].Root;
        // A root that can be opened but is not active stays collapsed; any other root has its
        // first node expanded.
        if (!(root->StaticAttrs().contains(eaOpen) && !root->Active()) && tree->topLevelItemCount() > 0)
            tree->topLevelItem(0)->setExpanded(true);
    }
    EndUpdate();
}

// The count does not fall below zero, so a surplus call does no harm to the next pair. ShowCurrent
// runs only at zero and only when a change was noted in the meantime.
void TDbExplorerForm::EndUpdate()
{
    if (updateCount_ > 0) --updateCount_;
    if (updateCount_ == 0 && showingChanged_) ShowCurrent();
}

// Returns true when the window may close. On that path the update opened here is deliberately not
// ended, so a window about to go does not refresh its pages; only a refusal reaches EndUpdate.
// Cancel counts as a refusal, and so does a save or an undo that throws, which leaves the window
// open after the message.
bool TDbExplorerForm::FormCloseQuery()
{
    if (QTreeWidget* tree = CurrentTree()) tree->clearSelection();
    BeginUpdate();
    // Without a root, or with one in state esOld, the user is not asked.
    if (!root_ || root_->State() == esOld) return true;
    const TModalResult answer =
        MessageDlg(QString(SSaveAllEdits).replace(QStringLiteral("%s"), Caption()), mtWarning, mbYes | mbNo | mbCancel);
    if (answer == mrYes || answer == mrNo) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            if (answer == mrYes) root_->Save();
            else root_->Cancel();
            QApplication::restoreOverrideCursor();
            return true;
        } catch (...) {
            // Qt keeps override cursors on a stack, so each path has to take off the one set
            // above. Here it goes before the message, which would otherwise appear under the wait
            // cursor.
            QApplication::restoreOverrideCursor();
            DbFmMisc::ShowCurrentException();
        }
    }
    EndUpdate();
    return false;
}

void TDbExplorerForm::Close()
{
    if (!FormCloseQuery()) return;
    Widget()->hide();
    // The window is freed once the event that closed it is over.
    TDbExplorerForm* self = this;
    // Close can be called from the form's own menu, as MExit does, and deleting at once would
    // destroy the item whose handler is still running.
    QMetaObject::invokeMethod(
        qApp, [self] { delete self; }, Qt::QueuedConnection);
}

// ---- view options

void TDbExplorerForm::checkItem(const QString& name, bool checked)
{
    // Unlike the direct uses of MenuItem, this passes over a name that does not exist.
    if (TMenuItem* item = MenuItem(name)) item->SetChecked(checked);
}

void TDbExplorerForm::SetShowToolBar(bool v)
{
    showToolBar_ = v;
    toolBar_->setVisible(v);
}

void TDbExplorerForm::SetShowStatusBar(bool v)
{
    showStatusBar_ = v;
    statusBar_->setVisible(v);
}

void TDbExplorerForm::SetViewStyle(TViewStyle v)
{
    viewStyle_ = v;
    applyViewStyle();
}

void TDbExplorerForm::applyViewStyle()
{
    // The report style has a view of its own with columns; the other styles share summaryIcons_
    // and differ only in the settings below.
    if (viewStyle_ == vsReport) {
        summaryStack_->setCurrentWidget(summaryView_);
        return;
    }
    // Large icons in rows, small icons in rows, or the names down in columns.
    summaryIcons_->setViewMode(viewStyle_ == vsIcon ? QListView::IconMode : QListView::ListMode);
    summaryIcons_->setIconSize(NodePictureSize(viewStyle_ == vsIcon));
    summaryIcons_->setFlow(viewStyle_ == vsList ? QListView::TopToBottom : QListView::LeftToRight);
    // Wrapping, movement and resizing are stated outright because QListView's defaults change with
    // the mode: ListMode does not wrap, and IconMode lets the user drag items about.
    summaryIcons_->setWrapping(true);
    summaryIcons_->setMovement(QListView::Static);
    summaryIcons_->setResizeMode(QListView::Adjust);
    summaryStack_->setCurrentWidget(summaryIcons_);
}

// Three text panes share one font and, in SetWordWrap, one wrap mode; a further pane would have to
// be added in both methods.
void TDbExplorerForm::SetTextFont(const QFont& font)
{
    textFont_ = font;
    definitionMemo_->setFont(font);
    editsMemo_->setFont(font);
    queryText_->setFont(font);
}

void TDbExplorerForm::SetWordWrap(bool v)
{
    wordWrap_ = v;
    const auto mode = v ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap;
    definitionMemo_->setLineWrapMode(mode);
    editsMemo_->setLineWrapMode(mode);
    queryText_->setLineWrapMode(mode);
}

// The setting lives in the root: without one it reads as false and a new value is dropped, not
// remembered.
bool TDbExplorerForm::ViewSystemData() const { return root_ && root_->SystemObjects(); }

void TDbExplorerForm::SetViewSystemData(bool v)
{
    if (root_) root_->SetSystemObjects(v);
}

void TDbExplorerForm::SetViewEditText(bool v)
{
    viewEditText_ = v;
    editsMemo_->setVisible(v);
}

// A split as the splitter shows it once the window was laid out, else as
// it was set.
int TDbExplorerForm::splitOf(const QSplitter* splitter, int index, int stored) const
{
    // value() gives 0 for a pane that does not exist, so a splitter with fewer than two panes is
    // no error. When both sizes are 0 the splitter has no layout to report and the stored value is
    // returned.
    const QList<int> sizes = splitter->sizes();
    return laidOut_ && sizes.value(0) + sizes.value(1) > 0 ? sizes.value(index) : stored;
}

void TDbExplorerForm::applySplit(QSplitter* splitter, int index, int size)
{
    const QList<int> sizes = splitter->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    // No real size is known yet, so the other pane gets 1000 as a provisional weight. QSplitter
    // shares out its space in proportion to the numbers given, so the result is exact only after
    // the branch below has run.
    if (total <= 0 || !laidOut_) {
        splitter->setSizes(index == 0 ? QList<int>{size, 1000} : QList<int>{1000, size});
        return;
    }
    // With a total of 600, index 1 and size 150 the panes get 450 and 150. A size above the total
    // leaves 0 for the other pane, not a negative number.
    const int other = std::max(total - size, 0);
    splitter->setSizes(index == 0 ? QList<int>{size, other} : QList<int>{other, size});
}

int TDbExplorerForm::MainSplit() const { return splitOf(mainSplitter_, 0, mainSplit_); }

void TDbExplorerForm::SetMainSplit(int width)
{
    // A negative width counts as 0. The member keeps the requested value, which MainSplit returns
    // until the window has been laid out.
    mainSplit_ = std::max(width, 0);
    applySplit(mainSplitter_, 0, mainSplit_);
}

int TDbExplorerForm::QuerySplit() const { return splitOf(querySplitter_, 0, querySplit_); }

void TDbExplorerForm::SetQuerySplit(int height)
{
    querySplit_ = std::max(height, 0);
    applySplit(querySplitter_, 0, querySplit_);
}

// Measures the second pane, the lower one, whereas MainSplit and QuerySplit measure the first;
// SetEditsSplit has to use the same index.
int TDbExplorerForm::EditsSplit() const { return splitOf(textSplitter_, 1, editsSplit_); }

void TDbExplorerForm::SetEditsSplit(int height)
{
    editsSplit_ = std::max(height, 0);
    applySplit(textSplitter_, 1, editsSplit_);
}

} // namespace DbExplFm
