// The Modules view's widgets: the module pane rebuilt from the model on
// every debugger event, the compile-unit and right panes of the focused
// row, the menus and their commands, and the pane layout.
#include "workbenchextras/BaseModulesView.h"

#include "workbenchextras/ModViewAdd.h"

#include "hostdebugkernel/DebugMgr.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QSplitter>
#include <QTreeWidget>

namespace BaseModulesView {

namespace {

// Adds the handler and returns a closure that removes it again, which lets events with different
// signatures share one list of removers. The event is held by reference, so it has to outlive the
// closure.
template <class Event, class Handler>
std::function<void()> modSubscribe(Event& event, Handler handler)
{
    const int cookie = event.Add(handler);
    return [&event, cookie] { event.Remove(cookie); };
}

// Builds one pane's tree. The number of columns comes from the headers, while widths may be
// shorter or empty, leaving the remaining columns at their default width. The custom menu policy
// is needed for customContextMenuRequested to be emitted at all.
QTreeWidget* makeTree(QWidget* parent, const char* name, const QString& accessible, const QStringList& columns,
                      const QList<int>& widths)
{
    auto* t = new QTreeWidget(parent);
    t->setObjectName(QLatin1String(name));
    t->setAccessibleName(accessible);
    t->setColumnCount(static_cast<int>(columns.size()));
    t->setHeaderLabels(columns);
    for (int i = 0; i < widths.size(); ++i) t->setColumnWidth(i, widths[i]);
    t->setContextMenuPolicy(Qt::CustomContextMenu);
    t->setMinimumSize(30, 30);
    return t;
}

} // namespace

// One layout for the whole process: the destructor of a view writes it, and the next view reads it
// when first shown.
TModViewLayout& TModulesView::SavedLayout()
{
    static TModViewLayout saved;
    return saved;
}

// Builds panes and menus first, then subscribes to the debugger, and fills the rows last, since
// the event handlers touch the trees and must not run before these exist.
TModulesView::TModulesView(QWidget* Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("ModulesView"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FMainSplit = new QSplitter(Qt::Horizontal, this);
    FLeftSplit = new QSplitter(Qt::Vertical, FMainSplit);
    FModulesTree = makeTree(FLeftSplit, "ModulesTree", QStringLiteral("Modules Tree"),
                            {QStringLiteral("Name"), QStringLiteral("Base Address"), QStringLiteral("Path"),
                             QStringLiteral("Symbol File"), QStringLiteral("Order")},
                            {80, 100, 100, 100, 61});
    FModulesTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FModulesTree->header()->setSectionsClickable(true);
    FModulesTree->header()->setMinimumSectionSize(50);
    FCompUnitTree = makeTree(FLeftSplit, "CompUnitTree", QStringLiteral("Compile Units"), {QString()}, {});
    FCompUnitTree->setHeaderHidden(true);
    FCompUnitTree->setIndentation(19);
    // Sorting moves items away from the order they were added in, so a row's position says nothing
    // about its unit; the unit and file indexes are stored in the item's data instead.
    FCompUnitTree->setSortingEnabled(true);
    FCompUnitTree->sortByColumn(0, Qt::AscendingOrder);
    FModuleInfoTree = makeTree(FMainSplit, "ModuleInfoTree", QStringLiteral("Module Info Tree"),
                               {QStringLiteral("Entry Point"), QStringLiteral("Address")}, {138, 85});
    FModuleInfoTree->header()->setSectionsClickable(true);
    FModuleInfoTree->setRootIsDecorated(false);
    FLeftSplit->setSizes({200, 104});
    FMainSplit->setSizes({400, 225});
    layout->addWidget(FMainSplit);

    // Makes a menu entry and returns it, so that callers can chain settings onto it. The object
    // name is what Action() searches for, so renaming an entry breaks its lookup.
    auto add = [this](QMenu* menu, const char* name, const QString& text, std::function<void()> run) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [run] { run(); });
        return a;
    };
    FModViewPopupMenu = new QMenu(this);
    FModViewPopupMenu->setObjectName(QStringLiteral("ModViewPopupMenu"));
    add(FModViewPopupMenu, "BreakonLoadItem", QStringLiteral("&Break on Load"), [this] {
        BreakonLoadItemClick();
    })->setCheckable(true);
    add(FModViewPopupMenu, "ReloadSymbolsItem", QStringLiteral("&Reload Symbol Table..."),
        [this] { ReloadSymbolsItemClick(); });
    FModViewPopupMenu->addSeparator();
    add(FModViewPopupMenu, "AddModuleItem", QStringLiteral("&Add Module..."), [this] { AddModuleItemClick(); });
    FEntryPointPopupMenu = new QMenu(this);
    add(FEntryPointPopupMenu, "GotoEntryPointItem", QStringLiteral("&Go to Entry Point"),
        [this] { GotoEntryPointClick(); });
    FScopePopupMenu = new QMenu(this);
    add(FScopePopupMenu, "BrowseClassItem", QStringLiteral("&Browse Class"), [this] { BrowseClassClick(); });
    FScopePopupMenu->addSeparator();
    add(FScopePopupMenu, "ScopeEditSourceItem", QStringLiteral("Edit &Source"), [this] { ScopeEditSourceClick(); });
    FSourcePopupMenu = new QMenu(this);
    add(FSourcePopupMenu, "ViewSourceItem", QStringLiteral("&View Source"), [this] {
        EditSourceClick(true);
    })->setVisible(false);
    add(FSourcePopupMenu, "EditSourceItem", QStringLiteral("Edit &Source"), [this] { EditSourceClick(false); });

    // Each menu brings its entries up to date just before it opens, so their state follows the row
    // focused at that moment.
    connect(FModViewPopupMenu, &QMenu::aboutToShow, this, [this] { ModViewPopupMenuPopup(); });
    connect(FEntryPointPopupMenu, &QMenu::aboutToShow, this, [this] { EntryPointPopupMenuPopup(); });
    connect(FScopePopupMenu, &QMenu::aboutToShow, this, [this] { ScopePopupMenuPopup(); });
    connect(FSourcePopupMenu, &QMenu::aboutToShow, this, [this] { SourcePopupMenuPopup(); });
    // Qt reports the position in viewport coordinates for scrolling widgets, so it is mapped
    // through the viewport; mapping through the tree would be off by the header's height.
    connect(FModulesTree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { FModViewPopupMenu->popup(FModulesTree->viewport()->mapToGlobal(p)); });
    connect(FCompUnitTree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { FSourcePopupMenu->popup(FCompUnitTree->viewport()->mapToGlobal(p)); });
    // This tree shows either entry points or scopes, so the menu is chosen at the click and not
    // fixed when connecting.
    connect(FModuleInfoTree, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        QMenu* m = FModuleInfoType == TModuleInfoType::mitScope ? FScopePopupMenu : FEntryPointPopupMenu;
        m->popup(FModuleInfoTree->viewport()->mapToGlobal(p));
    });
    connect(FModulesTree->header(), &QHeaderView::sectionClicked, this, [this](int c) { HeaderClick(c); });
    connect(FModuleInfoTree->header(), &QHeaderView::sectionClicked, this, [this](int c) { EntryPointHeaderClick(c); });
    // A rebuild clears the tree and sets the current item again, and both raise this signal.
    // FUpdating holds focusChanged back until the rows and FFlat agree once more.
    connect(FModulesTree, &QTreeWidget::currentItemChanged, this, [this] {
        if (!FUpdating) focusChanged();
    });
    // Scopes are filled one level at a time, when a row is opened.
    connect(FModuleInfoTree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* i) { fillScopeChildren(i); });
    connect(FModuleInfoTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* i) {
        if (FModuleInfoType == TModuleInfoType::mitEntryPoints) {
            GotoEntryPointClick();
            return;
        }
        // Member rows store no scope pointer and read back as null here, so they fall through to
        // the kind check, where kind 2 opens the source.
        auto* scope = reinterpret_cast<TDebugScope*>(i->data(0, kScopePtrRole).value<quintptr>());
        if (scope && scope->IsBrowsableClass()) BrowseClassClick();
        else if (i->data(0, kScopeKindRole).toInt() == 2) ScopeEditSourceClick();
    });
    connect(FCompUnitTree, &QTreeWidget::itemDoubleClicked, this, [this] { EditSourceClick(false); });

    TDebuggerMgr& mgr = DebugMgr();
    // Process end arrives by two events, termination and destruction, both sent to
    // ProcessTerminated, which therefore has to accept the same process twice. Each remover is
    // kept in FCookies for the destructor.
    FCookies << modSubscribe(mgr.ProcessCreated, [this](TProcess* p) { ProcessCreated(p); })
             << modSubscribe(mgr.ProcessDestroyed, [this](TProcess* p) { ProcessTerminated(p); })
             << modSubscribe(mgr.GetProcessEvent(psTerminated), [this](TProcess* p) { ProcessTerminated(p); })
             << modSubscribe(mgr.CurrentProcessChanged, [this](TProcess*) { UpdateRows(); })
             << modSubscribe(mgr.CurrentDebuggerChanged, [this] { UpdateRows(); })
             << modSubscribe(mgr.ProcessModuleCreated,
                             [this](TProcessModule* m, TProcess* p) { ProcessModuleCreated(m, p); })
             << modSubscribe(mgr.ProcessModuleDestroyed,
                             [this](TProcessModule* m, TProcess* p) { ProcessModuleDestroyed(m, p); })
             << modSubscribe(mgr.RootScopeChanged, [this](TProcess* p) { RootScopeChanged(p); })
             << modSubscribe(mgr.ModuleLoadBreakpointAdded, [this](const QString&) { UpdateRows(); })
             << modSubscribe(mgr.ModuleLoadBreakpointChanged, [this](const QString& n) { BreakpointChanged(n); })
             << modSubscribe(mgr.ModuleLoadBreakpointDeleted, [this](const QString&) { UpdateRows(); });
    // The view may be opened in the middle of a session, when no event is due that would fill it.
    UpdateRows();
}

TModulesView::~TModulesView()
{
    // The layout is read while the splitters still exist. After that the handlers are removed,
    // because they capture this and the manager's events would otherwise call into a deleted view.
    SavedLayout() = GetLayout();
    for (auto& remove : FCookies) remove();
}

void TModulesView::showEvent(QShowEvent* Event)
{
    QWidget::showEvent(Event);
    // A height of 0 means that no layout has been saved. The flag below is set either way, so
    // hiding and showing the view again keeps the pane sizes as they are.
    if (!FLayoutApplied && SavedLayout().CompUnitHeight > 0) SetLayout(SavedLayout());
    FLayoutApplied = true;
    UpdateRows();
}

// --- module pane ----------------------------------------------------------------

void TModulesView::UpdateRows()
{
    // The focused row's identity survives the rebuild.
    const int focused = FocusedRow();
    // A copy, because FFlat is emptied a few lines further down. Its module pointer may belong to
    // a module that is already gone, so it is compared and never followed.
    const TModRow keep = focused >= 0 ? FFlat[focused] : TModRow{};
    FUpdating = true;
    FModulesTree->setUpdatesEnabled(false);
    FModulesTree->clear();
    FFlat.clear();
    const QList<TModRow> roots = FModel.Build();
    QTreeWidgetItem* current = nullptr;
    // Items are made detached and handed to the tree in one batch each.
    auto item = [this, &keep, &current](const TModRow& row) {
        auto* it = new QTreeWidgetItem;
        // Rows are numbered in display order, each root before its children: a process with two
        // modules takes 0, 1 and 2, and the next process 3. The number stored in the item is the
        // index into FFlat and must stay in step with it.
        const int index = static_cast<int>(FFlat.size());
        FFlat << row;
        // Children get entries of their own in FFlat, so the nested copies are dropped.
        FFlat.last().Children.clear();
        for (int c = 0; c < mcCount; ++c) it->setText(c, TModulesModel::CellText(row, c));
        it->setData(0, kModImageRole, TModulesModel::ImageIndex(row));
        it->setData(0, kModRowRole, index);
        // Rows are matched by what they stand for, not by position: modules by pointer, processes
        // by serial, other kinds by the unloaded name. A row of kind None matches nothing, so an
        // empty keep restores no focus.
        const bool same = row.Kind == keep.Kind && row.Kind != TModRowKind::None
                          && (row.Kind == TModRowKind::Module    ? row.Module == keep.Module
                              : row.Kind == TModRowKind::Process ? row.ProcessSerial == keep.ProcessSerial
                                                                 : row.UnloadedName == keep.UnloadedName);
        if (same) current = it;
        return it;
    };
    QList<QTreeWidgetItem*> tops;
    // Expanding works only for items that are already in a tree, so the roots with children are
    // collected here and opened after the insertion.
    QList<QTreeWidgetItem*> expand;
    for (const TModRow& root : roots) {
        QTreeWidgetItem* r = item(root);
        QList<QTreeWidgetItem*> children;
        children.reserve(root.Children.size());
        for (const TModRow& child : root.Children) children << item(child);
        r->addChildren(children);
        if (!children.isEmpty()) expand << r;
        tops << r;
    }
    FModulesTree->addTopLevelItems(tops);
    for (QTreeWidgetItem* r : expand) r->setExpanded(true);
    // Still under FUpdating, so the lower and right panes keep their content when the focused row
    // survives the rebuild.
    if (current) FModulesTree->setCurrentItem(current);
    FModulesTree->header()->setSortIndicatorShown(FModel.SortColumn >= 0);
    // A negative column means that no sorting is chosen, and then no arrow is drawn; a non-zero
    // direction stands for descending.
    if (FModel.SortColumn >= 0)
        FModulesTree->header()->setSortIndicator(FModel.SortColumn,
                                                 FModel.SortDirection ? Qt::DescendingOrder : Qt::AscendingOrder);
    FModulesTree->setUpdatesEnabled(true);
    FUpdating = false;
    ++FRowsBuilt;
    // The focused row is gone or there was none. focusChanged was held back during the rebuild, so
    // the other panes have to be emptied here.
    if (!current) cleanup();
}

void TModulesView::HeaderClick(int Column)
{
    // The model decides what a click on this column means for the order; the rebuild then shows it
    // and sets the arrow.
    FModel.HeaderClick(Column);
    UpdateRows();
}

// The result is an index into FFlat, not a position in the tree, and -1 when nothing is focused.
int TModulesView::FocusedRow() const
{
    const QTreeWidgetItem* it = FModulesTree->currentItem();
    return it ? it->data(0, kModRowRole).toInt() : -1;
}

// An index outside the rows removes the focus. Otherwise the tree is searched for the item
// carrying the index, because modules are nested below their process and cannot be reached by a
// top-level position.
void TModulesView::SetFocusedRow(int Row)
{
    if (Row < 0 || Row >= FFlat.size()) {
        FModulesTree->setCurrentItem(nullptr);
        return;
    }
    for (QTreeWidgetItemIterator it(FModulesTree); *it; ++it) {
        if ((*it)->data(0, kModRowRole).toInt() != Row) continue;
        // focusChanged ignores changes while two or more rows are selected, so the old selection
        // goes before the new current item is set.
        FModulesTree->clearSelection();
        FModulesTree->setCurrentItem(*it);
        (*it)->setSelected(true);
        return;
    }
}

// Compares the text shown in the Name column and returns the first match, so with a module of the
// same name under two processes the upper one wins; -1 if there is none.
int TModulesView::RowIndexOf(const QString& Column0Text) const
{
    for (int i = 0; i < FFlat.size(); ++i)
        if (TModulesModel::CellText(FFlat[i], mcName) == Column0Text) return i;
    return -1;
}

// A row outside the list gives an empty string, so the result of RowIndexOf can be passed on
// unchecked.
QString TModulesView::CellText(int Row, int Column) const
{
    return Row >= 0 && Row < FFlat.size() ? TModulesModel::CellText(FFlat[Row], Column) : QString();
}

// Rows hold the process serial and not a pointer, so the process is looked up anew at each use;
// callers must test the result for null.
TProcess* TModulesView::rowProcess(int Row) const
{
    return Row >= 0 && Row < FFlat.size() ? DebugMgr().FindProcess(FFlat[Row].ProcessSerial) : nullptr;
}

// --- debugger events ---------------------------------------------------------------

void TModulesView::ProcessCreated(TProcess*) { UpdateRows(); }

// Forgets the process before rebuilding. FLastProcess is the serial whose scopes are shown and
// FPaneProcess the one the panes were filled for, with 0 for none; a second call for the same
// process finds both cleared and merely rebuilds.
void TModulesView::ProcessTerminated(TProcess* Process)
{
    if (Process && Process->Serial() == FLastProcess) FLastProcess = 0;
    if (Process && Process->Serial() == FPaneProcess) {
        FLastModule = nullptr;
        FPaneProcess = 0;
    }
    UpdateRows();
}

void TModulesView::ProcessModuleCreated(TProcessModule*, TProcess* Process)
{
    UpdateRows();
    // A new module can bring new scopes, so the right pane is read again, but only if it is
    // showing the scopes of this very process.
    if (FModuleInfoType == TModuleInfoType::mitScope && Process && Process->Serial() == FLastProcess)
        RootScopeChanged(Process);
}

void TModulesView::ProcessModuleDestroyed(TProcessModule* Module, TProcess* Process)
{
    // The pointer is about to become invalid, and EntryPointHeaderClick would follow it, so it is
    // dropped along with the panes before anything else happens.
    if (Module == FLastModule) {
        FLastModule = nullptr;
        cleanup();
    }
    // The module is still in the process's list while its event runs only
    // for some callers: rebuild once it is gone.
    UpdateRows();
    if (FModuleInfoType == TModuleInfoType::mitScope && Process && Process->Serial() == FLastProcess)
        RootScopeChanged(Process);
}

void TModulesView::RootScopeChanged(TProcess* Process)
{
    if (FModuleInfoType != TModuleInfoType::mitScope || !Process || Process->Serial() != FLastProcess) return;
    // The items hold raw pointers to scopes, so they are removed before RefreshScopes may replace
    // those scopes.
    FModuleInfoTree->clear();
    Process->RefreshScopes();
    // The scopes of a terminated process are not read again; the pane stays empty.
    if (Process->State() != psTerminated) updateProcessModuleInfo(nullptr, Process);
}

void TModulesView::BreakpointChanged(const QString&) { UpdateRows(); }

// --- the lower and right panes --------------------------------------------------

void TModulesView::cleanup()
{
    FCompUnitTree->clear();
    FModuleInfoTree->clear();
    // focusChanged skips a module equal to FLastModule, so leaving it set would keep the emptied
    // panes blank when the same module is focused again.
    FLastModule = nullptr;
    FPaneProcess = 0;
}

void TModulesView::focusChanged()
{
    // With several rows selected there is no single module to describe, so the panes keep what
    // they show.
    if (FModulesTree->selectedItems().size() >= 2) return;
    const int row = FocusedRow();
    if (row < 0) {
        cleanup();
        return;
    }
    const TModRow& r = FFlat[row];
    TProcess* p = rowProcess(row);
    if (r.Kind == TModRowKind::Module && p) {
        // Moving back to the module already shown does not read its symbol lists again.
        if (r.Module != FLastModule) {
            updateProcessModuleInfo(r.Module, p);
            FLastModule = r.Module;
        }
    } else if (r.Kind == TModRowKind::Process && p) {
        // Forgotten so that going from the process row back to the same module fills the panes
        // with that module again.
        FLastModule = nullptr;
        updateProcessModuleInfo(nullptr, p);
    } else {
        cleanup();
    }
}

// Fills the compile-unit pane from Module and the right pane from Module or Process. Module may be
// null, which leaves the compile units empty and shows the scopes of the process.
void TModulesView::updateProcessModuleInfo(TProcessModule* Module, TProcess* Process)
{
    // 255 matches no column, so the first header click on the new content takes the "other column"
    // branch and starts ascending.
    FCurSortColumn = 255;
    FModuleInfoTree->header()->setSortIndicatorShown(false);
    FPaneProcess = Process ? Process->Serial() : 0;
    FCompUnitTree->setUpdatesEnabled(false);
    FCompUnitTree->clear();
    if (Module) {
        // The unit, file and entry point lists are read below, so they are refreshed first.
        Module->RefreshSymbolLists();
        for (int u = 0; u < Module->CompUnits.size(); ++u) {
            const TModuleCompUnit& unit = Module->CompUnits[u];
            auto* top = new QTreeWidgetItem(FCompUnitTree, {unit.Name});
            top->setData(0, kUnitRole, u);
            // File -1 marks the row of the unit itself. The first file of the third unit carries
            // unit 2 and file 0, wherever sorting puts it.
            top->setData(0, kFileRole, -1);
            for (int f = 0; f < unit.Files.size(); ++f) {
                const QString& file = unit.Files[f];
                // A file found on disk is shown with its full path, any other only in the form
                // ModFileName gives it.
                auto* child = new QTreeWidgetItem(top, {QFileInfo::exists(file) ? file : ModFileName(file)});
                child->setData(0, kUnitRole, u);
                child->setData(0, kFileRole, f);
            }
        }
    }
    FCompUnitTree->setUpdatesEnabled(true);

    // A debugger that reads its scope tree on demand reads it when a pane
    // first needs it.
    if (Process && Process->RootScopeCount() == 0 && (!Module || Module->EntryPoints.isEmpty()))
        Process->RefreshScopes();
    const bool hasScopes = Process && Process->RootScopeCount() > 0;
    // Entry points win when the module has some. A module without them shows the scopes of its
    // process, or an empty entry point list if there are none either; a process row goes straight
    // to the scopes.
    if (Module && (!Module->EntryPoints.isEmpty() || !hasScopes)) {
        setModuleInfoType(TModuleInfoType::mitEntryPoints);
        // No scopes are shown now, so scope and module events for the process must no longer
        // refill this pane.
        FLastProcess = 0;
        FModuleInfoTree->clear();
        const std::uint8_t kind = Process ? Process->GetProcType() : 0;
        // Row i shows entry i of the module's list; EntryPointHeaderClick depends on that when it
        // rewrites the rows after sorting.
        for (const TModuleEntryPoint& e : Module->EntryPoints)
            new QTreeWidgetItem(FModuleInfoTree, {e.Name, ModAddressText(e.Address, kind)});
    } else if (hasScopes) {
        setModuleInfoType(TModuleInfoType::mitScope);
        FLastProcess = Process->Serial();
        FModuleInfoTree->clear();
        for (const auto& scope : Process->RootScopes) {
            auto* it = new QTreeWidgetItem(FModuleInfoTree);
            QString name = scope->Name;
            // A scope without a name borrows that of its owner's owner, and falls back to the
            // fixed text when there is no such owner.
            if (name.isEmpty())
                name = scope->Owner && scope->Owner->Owner ? scope->Owner->Owner->Name
                                                           : QStringLiteral("<Unnamed Namespace>");
            it->setText(0, name);
            it->setData(0, kScopeKindRole, 0);
            it->setData(0, kScopePtrRole, QVariant::fromValue(reinterpret_cast<quintptr>(scope.get())));
            it->setData(0, kModImageRole, 0);
            // The children do not exist yet, so the arrow is forced on; opening the row fills it,
            // and fillScopeChildren takes the arrow away if nothing was found.
            it->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        }
    } else {
        FModuleInfoTree->clear();
    }
    for (int c = 0; c < FModuleInfoTree->columnCount(); ++c) FModuleInfoTree->resizeColumnToContents(c);
}

void TModulesView::setModuleInfoType(TModuleInfoType Type)
{
    // With the type unchanged the tree is not cleared, so callers clear it themselves before
    // adding rows.
    if (Type == FModuleInfoType) return;
    FModuleInfoTree->clear();
    FModuleInfoType = Type;
    const bool scope = Type == TModuleInfoType::mitScope;
    // Scopes form a tree without a header, entry points a flat table with one, so the two settings
    // switch together in opposite directions.
    FModuleInfoTree->setHeaderHidden(scope);
    FModuleInfoTree->setRootIsDecorated(scope);
}

void TModulesView::fillScopeChildren(QTreeWidgetItem* Item)
{
    // Existing children mean that the row was opened before; filling it again would list
    // everything twice.
    if (FModuleInfoType != TModuleInfoType::mitScope || Item->childCount() > 0) return;
    auto* scope = reinterpret_cast<TDebugScope*>(Item->data(0, kScopePtrRole).value<quintptr>());
    if (!scope) return;
    // Kind 1 is a class and 0 a namespace, and the same number picks the row's image. The stored
    // pointer is borrowed from the process's scope tree, so the row must not outlive that tree.
    auto addScope = [Item](TDebugScope* s, int kind) {
        auto* it = new QTreeWidgetItem(Item, {s->Name});
        it->setData(0, kScopeKindRole, kind);
        it->setData(0, kScopePtrRole, QVariant::fromValue(reinterpret_cast<quintptr>(s)));
        it->setData(0, kModImageRole, kind);
        // Looks ahead at the same lists that a later expansion will read, so that an arrow appears
        // only where there is something to open.
        const bool children = !s->Classes.empty() || !s->Namespaces.empty() || !s->Members[2].isEmpty()
                              || !s->Members[3].isEmpty() || !s->Members[4].isEmpty() || !s->Members[5].isEmpty();
        it->setChildIndicatorPolicy(children ? QTreeWidgetItem::ShowIndicator
                                             : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    };
    for (const auto& c : scope->Classes) addScope(c.get(), 1);
    // The number is at once the index into Members, the stored kind and the image. The order is
    // deliberate: 5 is listed before 4, after the classes and before the nested namespaces.
    for (int kind : {2, 3, 5, 4}) {
        for (int i = 0; i < scope->Members[kind].size(); ++i) {
            auto* it = new QTreeWidgetItem(Item, {scope->Members[kind][i]});
            it->setData(0, kScopeKindRole, kind);
            // The position in its Members list, which together with the kind identifies the
            // member.
            it->setData(0, kScopeIndexRole, i);
            it->setData(0, kModImageRole, kind);
        }
    }
    for (const auto& n : scope->Namespaces) addScope(n.get(), 0);
    if (Item->childCount() == 0) Item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

void TModulesView::EntryPointHeaderClick(int Column)
{
    // Sorting works on the list of the module last shown, so without that module or without rows
    // there is nothing to do.
    if (FModuleInfoType != TModuleInfoType::mitEntryPoints || !FLastModule || FModuleInfoTree->topLevelItemCount() == 0)
        return;
    // A second click on the same column flips the direction, another column starts at 0,
    // ascending. On fresh content, clicking column 1 twice gives direction 0 and then 1.
    if (Column == FCurSortColumn) FSortDir = FSortDir ? 0 : 1;
    else {
        FCurSortColumn = Column;
        FSortDir = 0;
    }
    // The column number is cast straight to the sort type, so the pane's column order has to
    // follow that enumeration. The module's own list is reordered, not a copy.
    FLastModule->SortEntryPoints(static_cast<TOTAEntryPointSortType>(Column),
                                 static_cast<TOTAEntryPointSortDirection>(FSortDir));
    // The process may have ended since the pane was filled; the addresses are then written with
    // kind 0.
    TProcess* p = DebugMgr().FindProcess(FPaneProcess);
    const std::uint8_t kind = p ? p->GetProcType() : 0;
    // The rows stay and get new texts, so the current row keeps its position and not its entry.
    // Both counts limit the loop in case the list has changed in length since the pane was filled.
    for (int i = 0; i < FModuleInfoTree->topLevelItemCount() && i < FLastModule->EntryPoints.size(); ++i) {
        FModuleInfoTree->topLevelItem(i)->setText(0, FLastModule->EntryPoints[i].Name);
        FModuleInfoTree->topLevelItem(i)->setText(1, ModAddressText(FLastModule->EntryPoints[i].Address, kind));
    }
    FModuleInfoTree->header()->setSortIndicatorShown(true);
    FModuleInfoTree->header()->setSortIndicator(Column, FSortDir ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// Searches the menus below the view by the object name given in the constructor; an unknown name
// gives null.
QAction* TModulesView::Action(const char* Name) const { return findChild<QAction*>(QLatin1String(Name)); }

} // namespace BaseModulesView
