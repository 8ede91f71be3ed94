// The Modules view over a real session of the Linux 64-bit debugger on
// Debian's gdb (with our vendor extension): a running C program lists its
// executable, libc and the dynamic loader with the load bases of
// /proc/<pid>/maps; the library it loads later with dlopen ("lib plüg.so")
// appears on its load event and its "<Not Loaded>" breakpoint row goes; a
// module-load breakpoint on it stops the program as the library loads; the
// process row shows the scope tree of a C++ program's debug symbols.
#include "EngineTestSupport.h"
#include "ToolTruths.h"

#include "hostdebugkernel/DbkBreakpoints.h"
#include "hostdebugkernel/DebugMgr.h"
#include "linuxdebugview/LinuxDebugger.h"
#include "linuxdebugview/TargetTables.h"
#include "workbenchextras/BaseModulesView.h"

#include "kxtest/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <memory>

namespace {

// Drives the modules view with real debuggee processes and compares its rows and trees with what
// the system and the sources say, such as /proc maps and marker lines. The tests share one
// debugger, one process object and the breakpoints set so far. Each test calls CreateProcess,
// waits for the held start-up stop, then calls SetExceptOption and Started before the first runTo.
// Debugger events reach the view while the test pumps, so a check on new state follows a pump that
// waited for it.
class LiveModules : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure inside Enter returns from Enter alone; the macro makes SetUp stop as
        // well.
        ASSERT_NO_FATAL_FAILURE(home_.Enter());
        FGlobalDbkDebuggerOptions.AddDefaultExceptions(debugger.GetOsExceptionType(),
                                                       debugger.GetOsExceptionTypeDisplayName(),
                                                       PosixExceptionList(true, true), true);
        DebugMgr().RegisterDebugger(&debugger);
        // This makes the process object without starting a program; the tests do that with
        // CreateProcess, some after setting breakpoints.
        process = dynamic_cast<TLinux64Process*>(debugger.NewProcess());
        ASSERT_NE(process, nullptr);
    }
    void TearDown() override
    {
        // The module breakpoint belongs to the debugger, not the process, and the call is a
        // toggle. Without the check, a test that had already removed it would get it set again
        // here.
        if (debugger.HasModuleLoadBreakpoint(kPlug)) debugger.ToggleModuleLoadBreakpoint(kPlug);
        if (DebugMgr().Processes().contains(process)) {
            if (IPtr<IDbkProc> p = process->GetDbkProc()) p->terminate(0);
            // Terminating is not immediate: the process leaves the manager's list once its end has
            // been pumped through.
            PumpUntil([&] { return !DebugMgr().Processes().contains(process); });
        }
        // Still listed means that the end was not reported in time, or that there was no kernel
        // process to terminate. Reporting it gone by hand lets the next call release it.
        if (DebugMgr().Processes().contains(process)) DebuggerKernel()->ntfyProcGone(process);
        DebugMgr().ReleaseGoneProcesses();
        PumpFor(100);
        home_.Leave();
    }
    QString source(const QString& Name) const { return EnvPath("KX_DEBUGGEE_SOURCES") + QLatin1Char('/') + Name; }
    // Sets a breakpoint on the line that holds Marker, resumes the program and pumps until it has
    // stopped there. It returns void because the ASSERT macros need that. Earlier breakpoints stay
    // set, so a test can still read their hit counts after later runs.
    void runTo(const char* Marker, const QString& File = QStringLiteral("dlopen.c"))
    {
        // The engine gets this object's callbacks, so it must outlive the run. Holding it by
        // unique_ptr also keeps its address the same when the vector grows.
        bps_.push_back(std::make_unique<TDbkBreakpoint>(process));
        TDbkBreakpoint* bp = bps_.back().get();
        bp->FileName = source(File);
        bp->Line = tooltruths::MarkerLine(bp->FileName, QLatin1String(Marker));
        IPtr<IDbkSrcBkPt> w;
        IPtr<IDbkProc> proc = process->GetDbkProc();
        ASSERT_EQ(proc->newSrcBkPt(bp->Callbacks().get(), 0, w), DBK_OK);
        ws_.push_back(w);
        proc->run();
        // Both conditions are needed: the hit count shows that this breakpoint was reached, and
        // the state shows that the process has settled into a stop and can be inspected.
        ASSERT_TRUE(PumpUntil([&] { return bp->HitCount() > 0 && IsStoppedState(process->State()); }));
    }
    // The lowest mapping of each file in the debuggee's maps, by canonical path.
    QMap<QString, std::uint64_t> mapsBases() const
    {
        QFile f(QStringLiteral("/proc/%1/maps").arg(process->ProcessId));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QMap<QString, std::uint64_t> bases;
        for (const QByteArray& line : f.readAll().split('\n')) {
            // The path is the last column and the first place where a slash follows a space. For
            // "7f10a000-7f10c000 r--p 00000000 08:01 42   /usr/lib/x y.so" the file is "/usr/lib/x
            // y.so", its inner space kept, and the start is 0x7f10a000. Anonymous mappings and
            // names like [heap] have no such place and are skipped.
            const qsizetype slash = line.indexOf(" /");
            if (slash < 0) continue;
            const QString file = QFile::decodeName(line.mid(slash + 1));
            const std::uint64_t start = line.left(line.indexOf('-')).toULongLong(nullptr, 16);
            // A file is mapped in several segments, and the lowest one is the load base: starts
            // 0x5000 and 0x4000 leave 0x4000. The contains test comes first because operator[]
            // would insert a 0 for a new file.
            if (!bases.contains(file) || start < bases[file]) bases[file] = start;
        }
        return bases;
    }

    const QString kPlug = QStringLiteral("lib plüg.so");
    TLiveGdbHome home_;
    TLinux64Debugger debugger;
    TLinux64Process* process = nullptr;
    // Members go in reverse order, so the engine's breakpoint references in ws_ are released
    // before these objects, and both before the debugger and the home folder.
    std::vector<std::unique_ptr<TDbkBreakpoint>> bps_;
    std::vector<IPtr<IDbkSrcBkPt>> ws_;
};

} // namespace

// Walks one program through three states of the library: unknown to the view, pending behind a
// module breakpoint, and loaded. The order matters, as the later checks rely on the stop before
// dlopen.
TEST_F(LiveModules, ListsTheProgramsModulesAndFollowsADlopen)
{
    using BaseModulesView::TModRowKind;
    // Made before the program starts, so its rows have to come from the session's events. As a
    // local it is destroyed before TearDown ends the process.
    BaseModulesView::TModulesView view;
    const QString exe = Debuggee(QStringLiteral("dlopen"));
    ASSERT_TRUE(process->CreateProcess(0, exe, QString(), QString(), {}, home_.path(), 9));
    ASSERT_TRUE(process->GetDbkProc());
    // The id stays -1 until the start-up stop has arrived; the set-up calls below need that stop.
    ASSERT_TRUE(PumpUntil([&] { return process->HeldStopThreadId() != -1; }));
    process->SetExceptOption();
    process->Started();
    runTo("BEFORE_LINE");

    // The executable, libc and the dynamic loader, with the maps' load bases.
    const QMap<QString, std::uint64_t> bases = mapsBases();
    QStringList names;
    int checked = 0;
    for (int i = 0; i < view.Rows().size(); ++i) {
        const auto& row = view.Rows()[i];
        // The view also has rows that are not loaded modules, such as the process row, which have
        // no module to compare.
        if (row.Kind != TModRowKind::Module) continue;
        names << view.CellText(i, 0);
        const QString path = view.CellText(i, 2);
        EXPECT_TRUE(path.startsWith(QLatin1Char('/'))) << qPrintable(path);
        // The module's path may go through a symbolic link, while the maps name the resolved file,
        // so the path is resolved before the lookup.
        const QString canonical = QFileInfo(path).canonicalFilePath();
        // Fatal, because looking up a missing key below would give 0 and report a misleading
        // address mismatch.
        ASSERT_TRUE(bases.contains(canonical)) << qPrintable(path);
        EXPECT_EQ(row.Module->BaseAddress, bases[canonical]) << qPrintable(path);
        EXPECT_EQ(view.CellText(i, 1), BaseModulesView::ModAddressText(bases[canonical], process->GetProcType()));
        ++checked;
    }
    EXPECT_TRUE(names.contains(QStringLiteral("debuggee_dlopen"))) << qPrintable(names.join(','));
    EXPECT_TRUE(names.contains(QStringLiteral("libc.so.6"))) << qPrintable(names.join(','));
    // Matched by a part of the name, as the loader's file name varies with the architecture. The
    // size of 1 also rules out a duplicate row.
    EXPECT_TRUE(names.filter(QStringLiteral("ld-linux")).size() == 1) << qPrintable(names.join(','));
    // Guards against a loop that compared too little: with no module rows, its checks would pass
    // unrun.
    EXPECT_GE(checked, 3);
    // The executable is first in load order.
    const int exeRow = view.RowIndexOf(QStringLiteral("debuggee_dlopen"));
    EXPECT_EQ(view.CellText(exeRow, 4), QStringLiteral("1"));
    // A module-load breakpoint set while the program runs becomes the
    // session's catchpoint.
    ASSERT_TRUE(debugger.ToggleModuleLoadBreakpoint(kPlug));
    EXPECT_EQ(process->ModuleLoadCatchNames(), QStringList{kPlug});
    // The library is not loaded yet: its breakpoint row says so.
    const int pending = view.RowIndexOf(kPlug);
    ASSERT_GE(pending, 0);
    EXPECT_EQ(view.Rows()[pending].Kind, TModRowKind::Unloaded);
    EXPECT_EQ(view.CellText(pending, 1), QStringLiteral("<Not Loaded>"));

    // dlopen: the breakpoint stops the program as the library loads; the
    // library's row comes with its load event, the pending row goes.
    QStringList hits;
    // Added before the program resumes, so that the hit cannot be missed.
    const int cookie = DebugMgr().ModuleLoadBreakpointHit.Add([&](TProcess* p, const QString& Name) {
        if (p == process) hits << Name;
    });
    process->GetDbkProc()->run();
    const bool stopped = PumpUntil([&] { return !hits.isEmpty() && IsStoppedState(process->State()); });
    // Removed before the assertion: a failing ASSERT returns at once and would leave a handler
    // that refers to the dead local list.
    DebugMgr().ModuleLoadBreakpointHit.Remove(cookie);
    ASSERT_TRUE(stopped);
    EXPECT_EQ(hits, QStringList{kPlug});
    EXPECT_EQ(bps_.back()->HitCount(), 1); // still the first line's hit only
    // Gathers each row as name=path for the failure message below.
    QStringList all;
    for (int i = 0; i < view.Rows().size(); ++i) all << view.CellText(i, 0) + QLatin1Char('=') + view.CellText(i, 2);
    int loaded = -1;
    for (int i = 0; i < view.Rows().size(); ++i)
        if (view.Rows()[i].Kind == TModRowKind::Module && view.CellText(i, 0) == kPlug) loaded = i;
    ASSERT_GE(loaded, 0) << qPrintable(all.join(QLatin1Char(',')));
    for (const auto& row : view.Rows()) EXPECT_NE(row.Kind, TModRowKind::Unloaded);
    const QString plugPath = QFileInfo(exe).absolutePath() + QLatin1Char('/') + kPlug;
    EXPECT_EQ(view.CellText(loaded, 2), plugPath);
    // Read again because the first snapshot was taken before dlopen and has no entry for the
    // library.
    const QMap<QString, std::uint64_t> after = mapsBases();
    EXPECT_EQ(view.Rows()[loaded].Module->BaseAddress, after.value(QFileInfo(plugPath).canonicalFilePath()));
}

// Sets the module breakpoint before there is a session, checks that the new session takes it over,
// then deletes it and runs past the dlopen.
TEST_F(LiveModules, ABreakpointDeletedBeforeTheLoadDoesNotStop)
{
    ASSERT_TRUE(debugger.ToggleModuleLoadBreakpoint(kPlug));
    ASSERT_TRUE(
        process->CreateProcess(0, Debuggee(QStringLiteral("dlopen")), QString(), QString(), {}, home_.path(), 9));
    ASSERT_TRUE(PumpUntil([&] { return process->HeldStopThreadId() != -1; }));
    process->SetExceptOption();
    process->Started();
    EXPECT_EQ(process->ModuleLoadCatchNames(), QStringList{kPlug});
    runTo("BEFORE_LINE");
    // The second toggle removes the breakpoint and returns false, where the first returned true
    // for setting it.
    EXPECT_FALSE(debugger.ToggleModuleLoadBreakpoint(kPlug));
    EXPECT_TRUE(process->ModuleLoadCatchNames().isEmpty());
    int hits = 0;
    const int cookie = DebugMgr().ModuleLoadBreakpointHit.Add([&](TProcess*, const QString&) { ++hits; });
    // Passes the dlopen on the way; a catchpoint left behind would stop the program there and
    // raise the count.
    runTo("AFTER_LINE");
    DebugMgr().ModuleLoadBreakpointHit.Remove(cookie);
    EXPECT_EQ(hits, 0);
    QStringList names;
    for (std::int32_t i = 0; i < process->ModuleCount(); ++i) names << process->Module(i)->ModuleName;
    // Shows that the library did load, so the zero hits do not come from a dlopen that failed.
    EXPECT_TRUE(names.contains(kPlug)) << qPrintable(names.join(QLatin1Char(',')));
}

// Selecting a module reads its compile units and entry points from the
// session: the program's own source with its functions, and the library's
// exported function at an address inside the library.
TEST_F(LiveModules, AModulesCompileUnitsAndEntryPointsComeFromTheSession)
{
    BaseModulesView::TModulesView view;
    const QString exe = Debuggee(QStringLiteral("dlopen"));
    ASSERT_TRUE(process->CreateProcess(0, exe, QString(), QString(), {}, home_.path(), 9));
    ASSERT_TRUE(PumpUntil([&] { return process->HeldStopThreadId() != -1; }));
    process->SetExceptOption();
    process->Started();
    // Past the dlopen, so that the library has a row to select.
    runTo("AFTER_LINE");
    // Focuses the named module's row, which makes the view fill both trees, then copies out the
    // units and entry points. Results go through reference parameters because a lambda that uses
    // ASSERT must return void.
    auto details = [&](const QString& Name, QStringList& Units, QMap<QString, std::uint64_t>& Points) {
        const int row = view.RowIndexOf(Name);
        ASSERT_GE(row, 0) << qPrintable(Name);
        view.SetFocusedRow(row);
        ASSERT_EQ(view.LastProcModIntf(), view.Rows()[row].Module);
        Units.clear();
        for (int i = 0; i < view.CompUnitTree()->topLevelItemCount(); ++i)
            Units << view.CompUnitTree()->topLevelItem(i)->text(0);
        Points.clear();
        for (const TModuleEntryPoint& e : view.Rows()[row].Module->EntryPoints) Points.insert(e.Name, e.Address);
        // Points is keyed by name, so an entry point listed twice would shrink the map and make
        // the counts differ.
        EXPECT_EQ(view.ModuleInfoTree()->topLevelItemCount(), Points.size());
    };
    QStringList units;
    QMap<QString, std::uint64_t> points;
    details(QStringLiteral("debuggee_dlopen"), units, points);
    EXPECT_TRUE(units.contains(QStringLiteral("dlopen.c"))) << qPrintable(units.join(QLatin1Char(',')));
    // Headers that contribute to the program must not be listed as units of their own.
    for (const QString& u : std::as_const(units)) EXPECT_FALSE(u.endsWith(QLatin1String(".h"))) << qPrintable(u);
    EXPECT_TRUE(points.contains(QStringLiteral("main"))) << qPrintable(points.keys().join(QLatin1Char(',')));
    // Names ending in @plt are linker stubs for calls into other modules, not functions of this
    // one.
    for (const QString& n : points.keys()) EXPECT_FALSE(n.endsWith(QLatin1String("@plt"))) << qPrintable(n);

    details(kPlug, units, points);
    EXPECT_EQ(units, QStringList{QStringLiteral("plug.c")});
    ASSERT_TRUE(points.contains(QStringLiteral("plug_value"))) << qPrintable(points.keys().join(QLatin1Char(',')));
    const std::uint64_t base = view.Rows()[view.RowIndexOf(kPlug)].Module->BaseAddress;
    // An address not yet moved to the load base, say 0x1100, would fall below the base and fail
    // here. The next check caps the offset at 1 MiB.
    EXPECT_GT(points.value(QStringLiteral("plug_value")), base);
    EXPECT_LT(points.value(QStringLiteral("plug_value")), base + 0x100000);
    // The details are read once: the lists stay as they are.
    auto* m = dynamic_cast<TLinuxProcessModule*>(view.Rows()[view.RowIndexOf(kPlug)].Module);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->SymbolListsRead());
}

// The process row shows the debugger's scope tree, read from the session's
// debug symbols: the program's root holds its namespace with the class, the
// class its methods, and Edit Source on a method opens its declaration.
TEST_F(LiveModules, TheProcessRowShowsTheScopeTreeOfTheSession)
{
    BaseModulesView::TModulesView view;
    const QString exe = Debuggee(QStringLiteral("scopes"));
    ASSERT_TRUE(process->CreateProcess(0, exe, QString(), QString(), {}, home_.path(), 9));
    ASSERT_TRUE(PumpUntil([&] { return process->HeldStopThreadId() != -1; }));
    process->SetExceptOption();
    process->Started();
    // The file is named because runTo looks in dlopen.c by default.
    runTo("SCOPES_LINE", QStringLiteral("scopes.cpp"));
    const int row = view.RowIndexOf(QStringLiteral("Process %1").arg(process->ProcessId));
    ASSERT_GE(row, 0);
    view.SetFocusedRow(row);
    // Focusing the process row switches the info tree to scopes, where a module's row shows entry
    // points.
    ASSERT_EQ(view.ModuleInfoType(), BaseModulesView::TModuleInfoType::mitScope);
    EXPECT_TRUE(view.ModuleInfoTree()->isHeaderHidden());
    // Finds a direct child by its exact text, or returns null, so callers assert before
    // descending. The parent is expanded first so that children filled in on expansion are present
    // when the loop counts them.
    auto child = [](QTreeWidgetItem* Parent, const QString& Text) -> QTreeWidgetItem* {
        Parent->setExpanded(true);
        for (int i = 0; i < Parent->childCount(); ++i)
            if (Parent->child(i)->text(0) == Text) return Parent->child(i);
        return nullptr;
    };
    QTreeWidgetItem* root = nullptr;
    QStringList roots;
    for (int i = 0; i < view.ModuleInfoTree()->topLevelItemCount(); ++i) {
        roots << view.ModuleInfoTree()->topLevelItem(i)->text(0);
        if (roots.last() == QStringLiteral("debuggee_scopes")) root = view.ModuleInfoTree()->topLevelItem(i);
    }
    ASSERT_NE(root, nullptr) << qPrintable(roots.join(QLatin1Char(',')));
    ASSERT_NE(child(root, QStringLiteral("main()")), nullptr);
    QTreeWidgetItem* geo = child(root, QStringLiteral("geo"));
    ASSERT_NE(geo, nullptr);
    EXPECT_NE(child(geo, QStringLiteral("area(int, int)")), nullptr);
    EXPECT_NE(child(geo, QStringLiteral("Meters")), nullptr);
    QTreeWidgetItem* inner = child(geo, QStringLiteral("inner"));
    ASSERT_NE(inner, nullptr);
    EXPECT_NE(child(inner, QStringLiteral("depth")), nullptr);
    QTreeWidgetItem* point = child(geo, QStringLiteral("Point"));
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->data(0, BaseModulesView::kScopeKindRole).toInt(), 1);
    EXPECT_NE(child(point, QStringLiteral("count")), nullptr);
    QTreeWidgetItem* len = child(point, QStringLiteral("len() const"));
    ASSERT_NE(len, nullptr);
    // The popup handler and the command both work on the current item, so it is set before either
    // is called.
    view.ModuleInfoTree()->setCurrentItem(len);
    view.ScopePopupMenuPopup();
    EXPECT_TRUE(view.Action("ScopeEditSourceItem")->isEnabled());
    QString shownFile;
    int shownLine = -1;
    // Stands in for the editor and records where it was asked to go. The line starts at -1, so a
    // request that does not come fails the checks below.
    const int cookie = DebugMgr().ShowInEditorRequested.Add([&](QString File, std::int32_t Line, std::int32_t) {
        shownFile = File;
        shownLine = Line;
    });
    view.ScopeEditSourceClick();
    DebugMgr().ShowInEditorRequested.Remove(cookie);
    // Compares the bare file name, so the folder recorded in the debug symbols does not matter.
    EXPECT_EQ(QFileInfo(shownFile).fileName(), QStringLiteral("scopes.cpp"));
    EXPECT_EQ(shownLine, tooltruths::MarkerLine(source(QStringLiteral("scopes.cpp")), QLatin1String("LEN_LINE")));
}
