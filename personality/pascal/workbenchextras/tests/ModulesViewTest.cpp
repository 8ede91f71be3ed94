// The Modules view: which processes and modules get rows, "<Not Loaded>"
// rows of module-load breakpoints that go on load and come back on unload,
// cell texts (addresses, delimiters, blanks and non-ASCII paths), sorting,
// the right pane's entry points and scope tree, the menus' rules, the Add
// Module and Reload Symbol Table dialogs, sources, and the layout.
#include "workbenchextras/BaseModulesView.h"
#include "workbenchextras/ModViewAdd.h"

#include "LogFixture.h"

#include "kxtest/QtPrinters.h"

#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

using BaseModulesView::TModRowKind;
using BaseModulesView::TModulesView;

namespace {

// A process whose type the tests can set through kind, and which counts RefreshScopes calls
// instead of doing any work. The count lets a test prove that a RootScopeChanged event travels
// through the view to the right process.
class TModProcess : public TNativeProcess {
public:
    using TNativeProcess::TNativeProcess;
    // Handed out by DoGetProcType. With 2 the view pads an address to 16 digits, so 0x10000 reads
    // $0000000000010000; with the default 0 a small address gets 8, so 0x400000 reads $00400000.
    std::uint8_t kind = 0;
    int refreshed = 0;
    void RefreshScopes() override { ++refreshed; }

protected:
    std::uint8_t DoGetProcType() override { return kind; }
};

// A module that agrees to reload its symbols, which is what lets the view enable
// ReloadSymbolsItem. A plain TProcessModule leaves that item disabled, as the break-on-load test
// checks.
class TReloadModule : public TProcessModule {
public:
    bool CanReloadSymbols() const override { return true; }
};

// The debugger under test. Its process factory makes TModProcess objects, and the two public
// fields are read afresh at each call, so a test can change them after the debugger is registered.
class TModDebugger : public TNativeDebugger {
public:
    // The paths given to modules in these tests use backslashes, and the view shows them with this
    // delimiter. Set it before the view builds its rows.
    QString delimiter = QStringLiteral("\\");
    bool modLoad = true;

protected:
    QString DoGetDebuggerName() override { return QStringLiteral("Modules Test Debugger"); }
    TProcessClass DoGetProcessClass() override
    {
        // The fixture's process() casts the result of NewProcess to TModProcess without a check,
        // so this factory must go on returning that type or one derived from it.
        return [](TDebugger* d) -> TProcess* { return new TModProcess(d); };
    }
    bool DoSupportsModuleLoadBreakpoints() override { return modLoad; }
    QString DoGetPathDelimiter() override { return delimiter; }
    QString DoGetAddModuleFilter() override { return QStringLiteral("Shared objects (*.so*)|*.so*"); }
};

class ModulesViewTest : public wbxtest::LogFixture {
protected:
    void SetUp() override
    {
        wbxtest::LogFixture::SetUp();
        DebugMgr().RegisterDebugger(&dbg);
        // The saved layout is static and outlives each view, so it is emptied here. Otherwise the
        // sort column and widths left by one test's view would change the row order that the next
        // test expects.
        BaseModulesView::TModulesView::SavedLayout() = {};
    }
    void TearDown() override
    {
        // There is no increment because toggling a set breakpoint removes it and the next one
        // moves into index 0. With two breakpoints the count goes 2, 1, 0 and the loop ends;
        // adding ++i would leave the second behind.
        for (int i = 0; i < dbg.ModuleLoadBreakpointCount();)
            dbg.ToggleModuleLoadBreakpoint(dbg.ModuleLoadBreakpoint(i));
        wbxtest::LogFixture::TearDown();
        DebugMgr().UnregisterDebugger(&dbg);
    }
    // Makes a process in the registered debugger and sets its id and state before a view sees it.
    // The pointer is borrowed: nothing in the fixture deletes it.
    TModProcess* process(std::int64_t pid, std::int32_t state = psStopped)
    {
        auto* p = static_cast<TModProcess*>(dbg.NewProcess());
        p->ProcessId = pid;
        p->SetState(state);
        return p;
    }
    // Adds a module to p, which takes ownership; the returned pointer is for later checks or for
    // RemoveModule and must not be deleted. The name is cut from the path by the view's own
    // ModFileName, so names in the tests follow the same rule as the view.
    static TProcessModule* module(TProcess* p, const QString& path, std::uint64_t base, bool symbols = true)
    {
        auto m = std::make_unique<TProcessModule>();
        m->ModulePath = path;
        m->ModuleName = BaseModulesView::ModFileName(path);
        m->BaseAddress = base;
        m->Status = symbols;
        return p->AddModule(std::move(m));
    }
    // Collects one column from top to bottom in the view's row order, process rows included. Tests
    // that look at modules alone drop the first entry with mid(1).
    static QStringList column(const TModulesView& v, int c)
    {
        QStringList out;
        for (int i = 0; i < v.Rows().size(); ++i) out << v.CellText(i, c);
        return out;
    }
    TModDebugger dbg;
};

} // namespace

TEST_F(ModulesViewTest, LiveProcessesWithTheirModulesAndUnloadedBreakpoints)
{
    process(10, psTerminated);
    TModProcess* p = process(20);
    module(p, QStringLiteral("\\opt\\app\\demo"), 0x400000);
    module(p, QStringLiteral("\\lib\\libc.so.6"), 0x7ffff7c00000ull, false);
    // No loaded module carries this name, so it must get a row of its own, unlike libc.so.6 on the
    // next line, which is already in the process.
    dbg.ToggleModuleLoadBreakpoint(QStringLiteral("libplug.so"));
    dbg.ToggleModuleLoadBreakpoint(QStringLiteral("libc.so.6")); // loaded: no row
    DebugMgr().SetCurrentProcess(p);
    TModulesView view;
    // The terminated process gets no row; P2's modules sit under its row.
    EXPECT_EQ(column(view, 0), (QStringList{"Process 20", "demo", "libc.so.6", "libplug.so"}));
    // The width grows with the address: 0x400000 is padded to 8 digits, while 0x7ffff7c00000 has
    // 12 and is padded to 16. The process row has no address and the unloaded breakpoint shows its
    // marker instead.
    EXPECT_EQ(column(view, 1), (QStringList{"", "$00400000", "$00007ffff7c00000", "<Not Loaded>"}));
    EXPECT_EQ(column(view, 4), (QStringList{"", "1", "2", ""}));
    // Two top-level items: the process, with its two modules as children, and libplug.so, which
    // belongs to no process while it is not loaded.
    EXPECT_EQ(view.ModulesTree()->topLevelItemCount(), 2);
    EXPECT_EQ(view.ModulesTree()->topLevelItem(0)->childCount(), 2);
    // Images: current process 6; symbols 8, none 26, breakpoint 0; unloaded 0.
    QList<int> images;
    for (QTreeWidgetItemIterator it(view.ModulesTree()); *it; ++it)
        images << (*it)->data(0, BaseModulesView::kModImageRole).toInt();
    // The iterator walks depth first: Process 20 gives 6, demo has symbols and gives 8, and
    // libc.so.6 gives 0 because its breakpoint wins over the 26 its missing symbols would give.
    // The unloaded libplug.so gives the last 0.
    EXPECT_EQ(images, (QList<int>{6, 8, 0, 0}));

    // A load takes the "<Not Loaded>" row away; the unload brings it back.
    TProcessModule* plug = module(p, QStringLiteral("\\usr\\lib\\libplug.so"), 0x7ffff7e00000ull);
    // The view has followed AddModule without being told to refresh. The new module row replaces
    // the unloaded one, so the total stays at 4 and the index is still 3, now under the process.
    EXPECT_EQ(view.RowIndexOf(QStringLiteral("libplug.so")), 3);
    EXPECT_EQ(view.Rows()[3].Kind, TModRowKind::Module);
    EXPECT_EQ(view.Rows().size(), 4);
    // The module leaves the process here, so plug must not be used after this line.
    p->RemoveModule(plug);
    ASSERT_EQ(view.Rows().size(), 4);
    EXPECT_EQ(view.Rows()[3].Kind, TModRowKind::Unloaded);
    EXPECT_EQ(view.CellText(3, 1), QStringLiteral("<Not Loaded>"));
}

TEST_F(ModulesViewTest, PathsTakeTheDebuggersDelimiterAndKeepBlanksAndNonAscii)
{
    const struct {
        QString delimiter, path, shown;
    } cases[] = {
        {"\\", "C:\\Program Files\\Ünïcode\\app.exe", "C:\\Program Files\\Ünïcode\\app.exe"},
        {"/", "\\home\\ana maría\\bin\\prog ram", "/home/ana maría/bin/prog ram"},
        {"/", "\\opt\\日本\\lib.so", "/opt/日本/lib.so"},
    };
    for (const auto& c : cases) {
        // Set before the view is created, since the path cells are built with the delimiter the
        // debugger reports then.
        dbg.delimiter = c.delimiter;
        TModProcess* p = process(30);
        module(p, c.path, 0x1000);
        TModulesView view;
        EXPECT_EQ(view.CellText(1, 2), c.shown);
        // The name is taken from the original backslash path, so it must be the same whichever
        // delimiter the path column shows.
        EXPECT_EQ(view.CellText(1, 0), BaseModulesView::ModFileName(c.path));
        // Removes this round's process. If it stayed, the next round's view would list it first
        // and row 1 would still show the previous path.
        DebuggerKernel()->ntfyProcGone(p);
        DebugMgr().ReleaseGoneProcesses();
    }
}

TEST_F(ModulesViewTest, BaseAddressSortsAsUnsignedAndASecondClickDescends)
{
    TModProcess* p = process(40);
    p->kind = 2; // 64-bit kind: 16 digits
    // As a signed number this address is negative and would sort before 0x10000. Compared as
    // unsigned it is the largest of the three, so ascending order must put it last.
    module(p, QStringLiteral("high"), 0xFFFF800000000000ull);
    module(p, QStringLiteral("low"), 0x10000);
    module(p, QStringLiteral("mid"), 0x7FFF00000000ull);
    TModulesView view;
    // The first click on a column sorts ascending and a second on the same column reverses it.
    // Going to another column starts ascending again, which is why the later click on column 0
    // gives high, low, mid.
    view.HeaderClick(1);
    EXPECT_EQ(column(view, 0).mid(1), (QStringList{"low", "mid", "high"}));
    EXPECT_EQ(view.CellText(1, 1), QStringLiteral("$0000000000010000"));
    view.HeaderClick(1);
    EXPECT_EQ(column(view, 0).mid(1), (QStringList{"high", "mid", "low"}));
    view.HeaderClick(0);
    EXPECT_EQ(column(view, 0).mid(1), (QStringList{"high", "low", "mid"}));
    // Load order stays the module's place in its process.
    EXPECT_EQ(column(view, 4).mid(1), (QStringList{"1", "2", "3"}));
}

TEST_F(ModulesViewTest, RightPaneShowsEntryPointsOrTheScopeTree)
{
    TModProcess* p = process(50);
    TProcessModule* withEntries = module(p, QStringLiteral("a.so"), 0x1000);
    // Having entry points is what makes the right pane list them for this module, although its
    // process also has a scope tree.
    withEntries->EntryPoints = {{"start", 0x1100}, {"init", 0x1200}};
    module(p, QStringLiteral("b.so"), 0x2000);
    // The root scope has an empty name, which the tree must show as <Unnamed Namespace>. The
    // process owns it after the move below, so cls stays usable as a plain pointer until the
    // process goes.
    auto root = std::make_unique<TDebugScope>(QString());
    TDebugScope* cls = root->AddClass(QStringLiteral("TWidget"));
    cls->Members[2] << QStringLiteral("Paint") << QStringLiteral("Resize");
    root->AddNamespace(QStringLiteral("inner"));
    p->RootScopes.push_back(std::move(root));
    TModulesView view;

    // Row 0 is the process, so row 1 is a.so and row 2 is b.so.
    view.SetFocusedRow(1);
    EXPECT_EQ(view.ModuleInfoType(), BaseModulesView::TModuleInfoType::mitEntryPoints);
    ASSERT_EQ(view.ModuleInfoTree()->topLevelItemCount(), 2);
    EXPECT_FALSE(view.ModuleInfoTree()->isHeaderHidden());
    // "&Go to Entry Point" is disabled on the first entry point.
    view.ModuleInfoTree()->setCurrentItem(view.ModuleInfoTree()->topLevelItem(0));
    view.EntryPointPopupMenuPopup();
    EXPECT_FALSE(view.Action("GotoEntryPointItem")->isEnabled());
    view.ModuleInfoTree()->setCurrentItem(view.ModuleInfoTree()->topLevelItem(1));
    view.EntryPointPopupMenuPopup();
    EXPECT_TRUE(view.Action("GotoEntryPointItem")->isEnabled());
    std::uint64_t shown = 0;
    // The handler writes to a local variable by reference, so it must be removed by its cookie
    // before the test returns.
    const int cookie = DebugMgr().ShowAddressRequested.Add([&](TProcess*, std::uint64_t a) { shown = a; });
    view.GotoEntryPointClick();
    DebugMgr().ShowAddressRequested.Remove(cookie);
    // The command follows the current item of the right pane, the second entry point, init at
    // 0x1200, and not the module's base of 0x1000.
    EXPECT_EQ(shown, 0x1200u);
    // Sorting by name asks the module; a second click descends.
    view.EntryPointHeaderClick(0);
    EXPECT_EQ(view.ModuleInfoTree()->topLevelItem(0)->text(0), QStringLiteral("init"));
    view.EntryPointHeaderClick(0);
    EXPECT_EQ(view.ModuleInfoTree()->topLevelItem(0)->text(0), QStringLiteral("start"));

    // A module without entry points in a process with scopes: the scope tree.
    view.SetFocusedRow(2);
    EXPECT_EQ(view.ModuleInfoType(), BaseModulesView::TModuleInfoType::mitScope);
    EXPECT_TRUE(view.ModuleInfoTree()->isHeaderHidden());
    ASSERT_EQ(view.ModuleInfoTree()->topLevelItemCount(), 1);
    QTreeWidgetItem* top = view.ModuleInfoTree()->topLevelItem(0);
    EXPECT_EQ(top->text(0), QStringLiteral("<Unnamed Namespace>"));
    // Nodes are expanded before their children are counted, so the checks hold whether the tree
    // fills a node at once or on expansion.
    top->setExpanded(true);
    ASSERT_EQ(top->childCount(), 2);
    EXPECT_EQ(top->child(0)->text(0), QStringLiteral("TWidget"));
    EXPECT_EQ(top->child(1)->text(0), QStringLiteral("inner"));
    top->child(0)->setExpanded(true);
    ASSERT_EQ(top->child(0)->childCount(), 2);
    // The menu rules depend on the kind of node. A class can be browsed but has no source command,
    // while one of its members, checked next, can be opened in the editor.
    view.ModuleInfoTree()->setCurrentItem(top->child(0));
    view.ScopePopupMenuPopup();
    EXPECT_TRUE(view.Action("BrowseClassItem")->isEnabled());
    EXPECT_FALSE(view.Action("ScopeEditSourceItem")->isEnabled());
    view.ModuleInfoTree()->setCurrentItem(top->child(0)->child(1));
    view.ScopePopupMenuPopup();
    EXPECT_TRUE(view.Action("ScopeEditSourceItem")->isEnabled());
    view.ScopeEditSourceClick();
    // The request ends at the class scope with the member's name: child 1 of TWidget is Resize,
    // the second name added to Members[2].
    EXPECT_EQ(cls->LastShown, QStringLiteral("Resize"));
    // A changed root scope refreshes the process's scopes.
    DebugMgr().RootScopeChanged.Send(p);
    EXPECT_EQ(p->refreshed, 1);
}

TEST_F(ModulesViewTest, BreakOnLoadAndAddOrEditModuleBreakpoints)
{
    TModProcess* p = process(60);
    module(p, QStringLiteral("\\lib\\libm.so.6"), 0x1000);
    TModulesView view;
    view.SetFocusedRow(1);
    view.ModViewPopupMenuPopup();
    EXPECT_TRUE(view.Action("BreakonLoadItem")->isVisible());
    EXPECT_TRUE(view.Action("BreakonLoadItem")->isEnabled());
    EXPECT_FALSE(view.Action("BreakonLoadItem")->isChecked());
    // This module is a plain TProcessModule, which does not offer symbol reloading.
    EXPECT_FALSE(view.Action("ReloadSymbolsItem")->isEnabled());
    view.BreakonLoadItemClick();
    // The breakpoint is kept under the file name, not the path \lib\libm.so.6, so it can match the
    // module wherever it is loaded from.
    EXPECT_TRUE(dbg.HasModuleLoadBreakpoint(QStringLiteral("libm.so.6")));
    view.ModViewPopupMenuPopup();
    EXPECT_TRUE(view.Action("BreakonLoadItem")->isChecked());

    // Add Module: a name not on disk is accepted; a path gives its file name.
    kx::DialogScript::push(kx::DialogAnswer{mrCancel,
                                            {},
                                            {},
                                            {},
                                            [](QWidget* f) {
                                                // Runs on the open form in place of a user's typing.
                                                // The answer has to be queued before the click that
                                                // opens the dialog, and it then names OKButton to
                                                // confirm the text.
                                                static_cast<ModViewAdd::TAddModuleForm*>(f)->SetModuleName(
                                                    QStringLiteral("/nowhere/lib ünï.so"));
                                            },
                                            {QStringLiteral("OKButton")}});
    // The focused row chooses between adding and editing. On the process row the command adds; on
    // the row of an unloaded breakpoint the same command edits, and its text changes to match.
    view.SetFocusedRow(0);
    view.AddModuleItemClick();
    EXPECT_TRUE(dbg.HasModuleLoadBreakpoint(QStringLiteral("lib ünï.so")));
    const int row = view.RowIndexOf(QStringLiteral("lib ünï.so"));
    ASSERT_GE(row, 0);
    view.SetFocusedRow(row);
    view.ModViewPopupMenuPopup();
    EXPECT_EQ(view.Action("AddModuleItem")->text(), QStringLiteral("&Edit Module..."));
    EXPECT_TRUE(view.Action("BreakonLoadItem")->isChecked());

    // A name that names no file is refused with a message; the form stays.
    for (const QString& bad : {QStringLiteral("../"), QStringLiteral("dir/"), QStringLiteral("..")}) {
        // Forgets earlier messages, so a refusal found below was raised for this name and not for
        // the one before it.
        kx::DialogScript::clearAsked();
        kx::DialogScript::push(
            kx::DialogAnswer{mrCancel,
                             {},
                             {},
                             {},
                             [bad](QWidget* f) { static_cast<ModViewAdd::TAddModuleForm*>(f)->SetModuleName(bad); },
                             {QStringLiteral("OKButton")}});
        view.AddModuleItemClick();
        bool refused = false;
        // Any message asked during this round may be the refusal, so the whole record is searched
        // for the text with this name in it.
        for (const auto& r : kx::DialogScript::asked()) refused |= r.text == ModViewAdd::sNoModuleName.arg(bad);
        EXPECT_TRUE(refused) << qPrintable(bad);
    }
    // The focused row was still the breakpoint's, so these were edits. A refused edit must leave
    // the old breakpoint in place.
    EXPECT_TRUE(dbg.HasModuleLoadBreakpoint(QStringLiteral("lib ünï.so")));

    // Editing replaces the old name.
    kx::DialogScript::push(kx::DialogAnswer{mrCancel,
                                            {},
                                            {},
                                            {},
                                            [](QWidget* f) {
                                                auto* form = static_cast<ModViewAdd::TAddModuleForm*>(f);
                                                EXPECT_EQ(form->windowTitle(), QStringLiteral("Edit Module"));
                                                form->SetModuleName(QStringLiteral("libz.so"));
                                            },
                                            {QStringLiteral("OKButton")}});
    // The row is found by name because adding or removing breakpoints can move it.
    view.SetFocusedRow(view.RowIndexOf(QStringLiteral("lib ünï.so")));
    view.AddModuleItemClick();
    // The edit has to do both halves: drop the old name and set the new one. Doing just the second
    // would leave two breakpoints.
    EXPECT_FALSE(dbg.HasModuleLoadBreakpoint(QStringLiteral("lib ünï.so")));
    EXPECT_TRUE(dbg.HasModuleLoadBreakpoint(QStringLiteral("libz.so")));
    EXPECT_GE(view.RowIndexOf(QStringLiteral("libz.so")), 0);
}

TEST_F(ModulesViewTest, ReloadSymbolTableNeedsAnExistingFile)
{
    QTemporaryDir dir;
    const QString symbols = dir.filePath(QStringLiteral("lib x.debug"));
    QFile f(symbols);
    // Opening for writing creates the file, empty; its being on disk is all this test needs. The
    // blank in the name checks that such a path passes through the dialog whole.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    dbg.delimiter = QStringLiteral("/");
    TModProcess* p = process(70);
    auto m = std::make_unique<TReloadModule>();
    m->ModuleName = QStringLiteral("libx.so");
    m->ModulePath = QStringLiteral("\\opt\\libx.so");
    // The process owns the module after the move, and mod is kept to read LastReloadPath later.
    TProcessModule* mod = p->AddModule(std::move(m));
    TModulesView view;
    view.SetFocusedRow(1);
    view.ModViewPopupMenuPopup();
    EXPECT_TRUE(view.Action("ReloadSymbolsItem")->isEnabled());
    QString prefilled;
    const QString missing = dir.filePath(QStringLiteral("missing.debug"));
    kx::DialogScript::push(kx::DialogAnswer{mrCancel,
                                            {},
                                            {},
                                            {},
                                            [&](QWidget* w) {
                                                auto* form = static_cast<ModViewAdd::TAddModuleForm*>(w);
                                                // Reads the name the form opened with before
                                                // overwriting it. The stored path \opt\libx.so must
                                                // arrive as /opt/libx.so, in the debugger's
                                                // delimiter.
                                                prefilled = form->ModuleName();
                                                form->SetModuleName(missing);
                                            },
                                            {QStringLiteral("OKButton")}});
    view.ReloadSymbolsItemClick();
    EXPECT_EQ(prefilled, QStringLiteral("/opt/libx.so"));
    // A file that does not exist must be stopped in the dialog, before the module is asked to
    // reload anything.
    EXPECT_TRUE(mod->LastReloadPath.isEmpty());
    bool notFound = false;
    for (const auto& r : kx::DialogScript::asked()) notFound |= r.text == ModViewAdd::sFileNotFound.arg(missing);
    EXPECT_TRUE(notFound);
    kx::DialogScript::push(
        kx::DialogAnswer{mrCancel,
                         {},
                         {},
                         {},
                         [&](QWidget* w) { static_cast<ModViewAdd::TAddModuleForm*>(w)->SetModuleName(symbols); },
                         {QStringLiteral("OKButton")}});
    view.ReloadSymbolsItemClick();
    // Now the file exists, so its path reaches the module unchanged, and the row's symbol column
    // shows it without a new view.
    EXPECT_EQ(mod->LastReloadPath, symbols);
    EXPECT_EQ(view.CellText(1, 3), symbols);
}

TEST_F(ModulesViewTest, CompileUnitsOpenTheirSources)
{
    QTemporaryDir dir;
    const QString unitFile = dir.filePath(QStringLiteral("Main Unit.pas"));
    QFile f(unitFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    TModProcess* p = process(80);
    TProcessModule* m = module(p, QStringLiteral("app"), 0x1000);
    // One unit with two sources: the first is not on disk, the second is the file created above.
    m->CompUnits = {{QStringLiteral("Main Unit"), {QStringLiteral("/gone/inc.inc"), unitFile}}};
    TModulesView view;
    view.SetFocusedRow(1);
    ASSERT_EQ(view.CompUnitTree()->topLevelItemCount(), 1);
    QTreeWidgetItem* unit = view.CompUnitTree()->topLevelItem(0);
    ASSERT_EQ(unit->childCount(), 2);
    // A file not on disk shows only its name.
    QStringList names{unit->child(0)->text(0), unit->child(1)->text(0)};
    // Sorted so the check does not depend on the order in which the tree lists the files.
    names.sort();
    EXPECT_EQ(names, (QStringList{unitFile, "inc.inc"}));
    QString opened;
    std::int32_t mode = 0;
    // Captures locals by reference, so it is removed as soon as the click has been handled.
    const int cookie = DebugMgr().ShowInEditorRequested.Add([&](QString file, std::int32_t, std::int32_t m) {
        opened = file;
        mode = m;
    });
    view.CompUnitTree()->setCurrentItem(unit);
    view.SourcePopupMenuPopup();
    EXPECT_TRUE(view.Action("EditSourceItem")->isEnabled());
    view.EditSourceClick(false);
    DebugMgr().ShowInEditorRequested.Remove(cookie);
    // The current item is the unit itself, not one of its files. The command must still open the
    // source that exists, even though the missing one comes first in the list.
    EXPECT_EQ(opened, unitFile);
    EXPECT_EQ(mode, 257);
}

TEST_F(ModulesViewTest, LayoutIsClampedAndSurvivesTheView)
{
    process(90);
    BaseModulesView::TModViewLayout l;
    l.CompUnitHeight = -40;
    l.RightPanelWidth = 180;
    l.ModulePaneColumnCount = 9; // more than the tree has
    // Each kind of width is mixed in: usable ones, a negative one, a zero, and four more than the
    // tree has columns for.
    l.ModulePaneColumnWidths = {120, -5, 90, 0, 70, 300, 300, 300, 300};
    l.ModulePaneSortColumn = 1;
    l.ModulePaneSortDirection = 1;
    {
        TModulesView view;
        // Gives the view a real size first, so the pane sizes in the layout have room to be
        // applied.
        view.resize(800, 500);
        view.SetLayout(l);
        const auto got = view.GetLayout();
        // The count of 9 is cut to the tree's 5 columns, and the widths past the fifth have
        // nothing to apply to.
        EXPECT_EQ(got.ModulePaneColumnCount, 5);
        EXPECT_EQ(got.ModulePaneColumnWidths[0], 120);
        EXPECT_EQ(got.ModulePaneColumnWidths[1], 100); // negative: kept
        EXPECT_EQ(got.ModulePaneColumnWidths[2], 90);
        EXPECT_EQ(got.ModulePaneSortColumn, 1);
        EXPECT_EQ(got.ModulePaneSortDirection, 1);
        // A height of -40 must not come back as it went in; the exact replacement depends on the
        // window, so the test asks just for a positive value.
        EXPECT_GT(got.CompUnitHeight, 0);
    }
    // The destroyed view's layout waits for the next one.
    EXPECT_EQ(TModulesView::SavedLayout().ModulePaneSortColumn, 1);
    // value(0) gives 0 for an empty list instead of reading past its end, so a layout that was not
    // saved fails the check cleanly.
    EXPECT_EQ(TModulesView::SavedLayout().ModulePaneColumnWidths.value(0), 120);
}
