// The host window's menus with every package loaded: each item offered
// does something (the host hides what would do nothing), the View menu's
// windows dock in the main window, About and Install Packages show what
// the loader loaded; and a person's path through them: a new console
// application, edited, compiled by Free Pascal, run under the debugger to
// a breakpoint, stepped and reset.
#include "JourneyDialogs.h"
#include "JourneyHost.h"
#include "JourneySteps.h"
#include "JourneyUI.h"

#include "HostCommands.h"

#include "hostcore/MessageView.h"
#include "hostcore/PackageLoader.h"
#include "hostdebugkernel/DbkBreakpoints.h"
#include "hostdebugkernel/Dbkhelper.h"
#include "hostdebugkernel/DebugMgr.h"
#include "hostdebugkernel/RunMenu.h"
#include "hostdesign/DesktopForms.h"
#include "hostdesign/DocumentModules.h"
#include "hostdesign/EditorAPI.h"
#include "hostdesign/EditorWidget.h"
#include "hostdesign/HelpAPI.h"
#include "hostdesign/MainMenu.h"
#include "hostdesign/ProjectModel.h"
#include "loom/Dialogs.h"
#include "loom/Menus.h"
#include "rtl/Paths.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeWidget>

#include <functional>

namespace journeys {
namespace {

// Every item of the menu tree below `Item` that a person can click: shown,
// enabled, no line and no submenu.
void offeredLeaves(TMenuItem* Item, QList<TMenuItem*>& Into)
{
    for (int i = 0; i < Item->Count(); ++i) {
        TMenuItem* sub = Item->Items(i);
        if (!sub->Visible() || sub->IsLine()) continue;
        if (sub->Count() > 0) offeredLeaves(sub, Into);
        else if (sub->Enabled()) Into << sub;
    }
}

// A tool window by its caption: docked in the main window, or a window of
// its own while there is none.
QWidget* dockedToolWindow(const QString& Caption)
{
    if (QMainWindow* main = kx::hostMainWindow())
        for (QDockWidget* dock : main->findChildren<QDockWidget*>())
            if (dock->windowTitle() == Caption && dock->isVisible()) return dock;
    return windowTitled(Caption);
}

bool pumpUntil(JourneyHost& Host, const std::function<bool()>& Done)
{
    return waitUntil([&] {
        Host.idle();
        if (Done()) return true;
        QThread::msleep(5);
        return false;
    });
}

TEST(Journey, EveryOfferedMenuItemDoesSomething)
{
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    host.app().showMainWindow();
    host.idle();

    // Each item a person can click has a handler, an action or a submenu
    // that fills itself.
    QList<TMenuItem*> offered;
    offeredLeaves(kx::HostMainMenu()->Items(), offered);
    QStringList idle;
    for (TMenuItem* item : offered)
        if (!item->OnClick && !item->Action() && !item->OnPopup) idle << item->Name();
    EXPECT_EQ(idle, QStringList());
    EXPECT_EQ(kx::unansweredMenuItems(), QStringList());
    EXPECT_GT(offered.size(), 40);

    // The host's own commands are offered, not hidden.
    for (const char* name :
         {"ProjectAddItem",     "ProjectRemoveItem",   "ProjectCompileItem",   "ProjectBuildItem",
          "ProjectOptionsItem", "RunRunItem",          "RunParametersItem",    "RunStepOverItem",
          "RunTraceIntoItem",   "RunGotoCursorItem",   "RunResetItem",         "RunAddSourceBreakpointItem",
          "ViewPrjMgrItem",     "ViewObjInspItem",     "ViewStructureItem",    "ViewToolPaletteItem",
          "ViewMessagesItem",   "ViewBreakpointsItem", "ViewCallStackItem",    "ViewWatchesItem",
          "SearchFindItem",     "SearchGotoItem",      "ComponentInstallItem", "ToolsOptionsItem",
          "HelpContentsItem",   "HelpAboutItem"}) {
        TMenuItem* item = host.menuItem(QString::fromLatin1(name));
        ASSERT_TRUE(item) << name;
        EXPECT_TRUE(item->Visible() && item->Enabled()) << name;
        for (TMenuItem* p = item->Parent(); p && p->Parent(); p = p->Parent()) EXPECT_TRUE(p->Visible()) << name;
    }

    // View's windows dock in the main window.
    const QList<QPair<QString, QString>> views{
        {QStringLiteral("ViewPrjMgrItem"), QStringLiteral("Projects")},
        {QStringLiteral("ViewObjInspItem"), QStringLiteral("Object Inspector")},
        {QStringLiteral("ViewToolPaletteItem"), QStringLiteral("Tool Palette")},
        {QStringLiteral("ViewMessagesItem"), QStringLiteral("Messages")},
        {QStringLiteral("ViewBreakpointsItem"), QStringLiteral("Breakpoint List")},
        {QStringLiteral("ViewCallStackItem"), QStringLiteral("Call Stack")},
        {QStringLiteral("ViewWatchesItem"), QStringLiteral("Watch List")}};
    for (const auto& [item, caption] : views) {
        ASSERT_TRUE(host.click(item)) << qPrintable(item);
        QWidget* w = dockedToolWindow(caption);
        ASSERT_TRUE(w) << qPrintable(caption);
        EXPECT_TRUE(qobject_cast<QDockWidget*>(w)) << qPrintable(caption) << " is not docked";
    }
    // The palette lists the registered components.
    EXPECT_FALSE(shownTexts(dockedToolWindow(QStringLiteral("Tool Palette"))).isEmpty());

    // Help > About names the host and every loaded package.
    ASSERT_TRUE(kx::PackageLoader::host());
    int loaded = 0;
    for (const kx::PackageStatus& p : kx::PackageLoader::host()->packages())
        loaded += p.state != kx::PackageState::Unloaded;
    QString product;
    int listed = -1;
    kx::DialogAnswer about;
    about.onForm = [&](QWidget* form) {
        if (auto* name = form->findChild<QLabel*>(QStringLiteral("ProductName"))) product = name->text();
        if (auto* list = form->findChild<QListWidget*>(QStringLiteral("PackageList"))) listed = list->count();
    };
    about.press = {QStringLiteral("OKButton")};
    kx::DialogScript::push(about);
    ASSERT_TRUE(host.click(QStringLiteral("HelpAboutItem")));
    EXPECT_EQ(product, Application()->Title.isEmpty() ? QCoreApplication::applicationName() : Application()->Title);
    EXPECT_FALSE(product.isEmpty());
    EXPECT_EQ(listed, loaded);
    EXPECT_GE(loaded, 70);

    // Component > Install Packages lists them too, and Add... of a file
    // that is no package shows the loader's own error.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString bogus = dir.filePath(QStringLiteral("bogus.kpl"));
    {
        QFile f(bogus);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("no package");
    }
    int installed = -1;
    kx::DialogAnswer install;
    install.onForm = [&](QWidget* form) {
        if (auto* list = form->findChild<QListWidget*>(QStringLiteral("PackageList"))) installed = list->count();
    };
    install.press = {QStringLiteral("AddButton"), QStringLiteral("OKButton")};
    kx::DialogScript::clearAsked();
    kx::DialogScript::push(install);
    kx::DialogScript::pushText(bogus);
    ASSERT_TRUE(host.click(QStringLiteral("ComponentInstallItem")));
    EXPECT_EQ(installed, loaded);
    QStringList errors;
    for (const kx::DialogRecord& r : kx::DialogScript::asked())
        if (r.kind == kx::DialogKind::Message && r.type == mtError) errors << r.text;
    ASSERT_EQ(errors.size(), 1);
    // As the loader names it: the file, then the cause.
    EXPECT_TRUE(errors.first().startsWith(dir.path())) << qPrintable(errors.first());
}

// The debugger's gdb: the vendor launcher first on the PATH, the real gdb
// named for it.
struct VendorGdbOnPath {
    QTemporaryDir dir;
    QByteArray oldPath = qgetenv("PATH");
    bool ok = false;
    VendorGdbOnPath()
    {
        const QString real = QStandardPaths::findExecutable(QStringLiteral("gdb"));
        ok = dir.isValid() && !real.isEmpty()
             && QFile::link(qEnvironmentVariable("KX_VENDOR_GDB"), dir.filePath(QStringLiteral("gdb")));
        qputenv("KX_REAL_GDB", QFile::encodeName(real));
        qputenv("PATH", QFile::encodeName(dir.path()) + ':' + oldPath);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
    }
    ~VendorGdbOnPath() { qputenv("PATH", oldPath); }
};

TEST(Journey, ConsoleApplicationCompiledRunToABreakpointAndReset)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    qputenv("KPX_STARTUP_DIR", work.path().toUtf8());
    VendorGdbOnPath gdb;
    ASSERT_TRUE(gdb.ok);
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());

    // Step 1: the gallery's Console Application, for Linux 64.
    const IPtr<IOTAProject> project = newPascalConsoleProjectFor(host, QStringLiteral("Linux64"));
    ASSERT_TRUE(project);
    const QString mainSource =
        QDir(work.path()).filePath(QFileInfo(project->GetFileName()).completeBaseName() + QStringLiteral(".opr"));
    ASSERT_TRUE(QFileInfo::exists(mainSource));

    // Step 2: a statement typed into the main source where the template
    // leaves room for it (line 10), then File > Save.
    constexpr int kStopLine = 10;
    ASSERT_TRUE(kx::showModule(mainSource));
    IPtr<TEditBuffer> buffer;
    for (const auto& b : kx::openEditors())
        if (QFileInfo(b->GetFileName()) == QFileInfo(mainSource)) buffer = b;
    ASSERT_TRUE(buffer && buffer->GetEditViewCount() > 0);
    IPtr<TEditView> view(buffer->View(0));
    view->SetCursorPos({5, kStopLine});
    view->TypeText(QStringLiteral("Writeln('ready'); "));
    ASSERT_TRUE(host.click(QStringLiteral("FileSaveItem")));
    {
        QFile f(mainSource);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.readAll().contains("    Writeln('ready'); { TODO: code }")) << "the edit was not saved";
    }

    // Project > Add to Project... takes a unit the person has; Remove from
    // Project... takes it out again (its line chosen in the dialog).
    const QString unit = QDir(work.path()).filePath(QStringLiteral("Helpers.pas"));
    {
        QFile f(unit);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("unit Helpers;\n\ninterface\n\nimplementation\n\nend.\n");
    }
    const auto custom = Supports<ICustomProject>(project);
    kx::DialogScript::pushFiles({unit});
    ASSERT_TRUE(host.click(QStringLiteral("ProjectAddItem")));
    EXPECT_TRUE(custom->GetProjectFileList().contains(unit))
        << qPrintable(custom->GetProjectFileList().join(QLatin1Char('|')));
    kx::DialogAnswer remove;
    remove.onForm = [&](QWidget* form) {
        auto* list = form->findChild<QListWidget*>(QStringLiteral("ModuleList"));
        ASSERT_TRUE(list);
        list->clearSelection();
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->data(Qt::UserRole).toString() == unit) list->item(i)->setSelected(true);
    };
    remove.press = {QStringLiteral("OKButton")};
    kx::DialogScript::push(remove);
    ASSERT_TRUE(host.click(QStringLiteral("ProjectRemoveItem")));
    EXPECT_FALSE(custom->GetProjectFileList().contains(unit));
    EXPECT_TRUE(QFileInfo::exists(unit)) << "removing from the project leaves the file";

    // Step 3: Project > Compile: Free Pascal writes the program where the
    // project's options say.
    kx::MessageView().ClearAllMessages();
    ASSERT_TRUE(host.click(QStringLiteral("ProjectCompileItem")));
    const auto options = custom->GetOptions();
    const QString program = QDir(work.path()).absoluteFilePath(kx::normalizeSeparators(options->GetTargetName()));
    ASSERT_TRUE(QFileInfo(program).isFile()) << qPrintable(program);
    QStringList failures;
    for (const auto& m : kx::MessageView().Messages())
        if (m.prefix == QLatin1String("Error") || m.prefix == QLatin1String("Fatal"))
            failures << kx::TMessageView::Format(m);
    EXPECT_EQ(failures, QStringList());

    // Step 4: a breakpoint on the typed line (Run > Add Breakpoint >
    // Source Breakpoint...), then Run > Run: the program starts under the
    // Linux 64 debugger and stops there.
    kx::DialogAnswer file, line;
    file.text = mainSource;
    line.text = QString::number(kStopLine);
    kx::DialogScript::push(file);
    kx::DialogScript::push(line);
    ASSERT_TRUE(host.click(QStringLiteral("RunAddSourceBreakpointItem")));
    ASSERT_TRUE(host.click(QStringLiteral("RunRunItem")));
    ASSERT_EQ(DebugMgr().Processes().size(), 1) << "Run started no program";
    TProcess* process = DebugMgr().Processes().front();
    EXPECT_EQ(process->Debugger()->GetDisplayableDebuggerName(), QStringLiteral("Built-in Linux 64-bit Debugger"));
    ASSERT_TRUE(pumpUntil(host, [&] {
        const QList<TDbkBreakpoint*> bps = kx::SourceBreakpointsOf(process);
        return !bps.isEmpty() && bps.front()->HitCount() == 1 && IsStoppedState(process->State())
               && process->State() != psTerminated;
    })) << "the breakpoint did not stop the program";
    ASSERT_TRUE(DebugMgr().CurrentThread());
    EXPECT_EQ(DebugMgr().CurrentThread()->GetCodePos().Line, kStopLine);

    // Step 5: the debug windows show the stop.
    ASSERT_TRUE(host.click(QStringLiteral("ViewBreakpointsItem")));
    ASSERT_TRUE(host.click(QStringLiteral("ViewCallStackItem")));
    host.idle();
    const QStringList breakpoints = shownTexts(dockedToolWindow(QStringLiteral("Breakpoint List")));
    EXPECT_TRUE(breakpoints.contains(mainSource) && breakpoints.contains(QString::number(kStopLine))
                && breakpoints.contains(QStringLiteral("1")))
        << qPrintable(breakpoints.join(QLatin1Char('|')));
    const QStringList frames = shownTexts(dockedToolWindow(QStringLiteral("Call Stack")));
    EXPECT_FALSE(frames.filter(QStringLiteral("main")).isEmpty()) << qPrintable(frames.join(QLatin1Char('|')));

    // Step 5a: View > Debug Windows > CPU Windows lists the instructions
    // from the stop on, the current one marked; Run > Add Breakpoint >
    // Address Breakpoint... at the next one (its Help goes to the help
    // services), then Run stops the program there.
    ASSERT_TRUE(host.click(QStringLiteral("ViewCPUItem")));
    host.idle();
    QWidget* cpu = dockedToolWindow(QStringLiteral("CPU"));
    ASSERT_TRUE(cpu) << "no CPU window";
    auto* rows = cpu->findChild<QTreeWidget*>(QStringLiteral("CPUWindowTree"));
    ASSERT_TRUE(rows);
    ASSERT_GE(rows->topLevelItemCount(), 2) << "no instructions shown";
    EXPECT_EQ(rows->topLevelItem(0)->text(0), QStringLiteral("=>"));
    EXPECT_FALSE(rows->topLevelItem(0)->text(2).isEmpty());
    const QString nextAddress = rows->topLevelItem(1)->text(1);
    bool isHex = false;
    const std::uint64_t next = nextAddress.toULongLong(&isHex, 16);
    ASSERT_TRUE(isHex && next > 0) << qPrintable(nextAddress);
    {
        DialogAnswerer dialogs;
        kx::resetHelp();
        dialogs.expect(QStringLiteral("Add Address Breakpoint"), [&](QWidget* d) {
            auto* address = d->findChild<QComboBox*>(QStringLiteral("AddressEdit"));
            ASSERT_TRUE(address);
            address->setEditText(QStringLiteral("$") + nextAddress);
            ASSERT_TRUE(pressButton(d, QStringLiteral("Help")));
            ASSERT_TRUE(pressButton(d, QStringLiteral("OK")));
        });
        ASSERT_TRUE(host.click(QStringLiteral("RunAddAddressBreakpointItem")));
        EXPECT_EQ(kx::helpShown().size(), 1) << "Help did nothing";
    }
    const QList<TDbkAddrBreakpoint*> addressBreakpoints = kx::AddressBreakpointsOf(process);
    ASSERT_EQ(addressBreakpoints.size(), 1);
    ASSERT_TRUE(host.click(QStringLiteral("RunRunItem")));
    ASSERT_TRUE(pumpUntil(host, [&] {
        return addressBreakpoints.front()->HitCount() == 1 && IsStoppedState(process->State())
               && process->State() != psTerminated;
    })) << "the address breakpoint did not stop the program";
    EXPECT_TRUE(pumpUntil(host, [&] {
        return rows->topLevelItemCount() > 0 && rows->topLevelItem(0)->text(1) == nextAddress;
    })) << "the CPU window follows the stop";
    EXPECT_TRUE(
        shownTexts(dockedToolWindow(QStringLiteral("Breakpoint List"))).contains(QStringLiteral("$") + nextAddress));

    // Step 6: Run > Step Over leaves the line; Run > Program Reset ends
    // the program.
    ASSERT_TRUE(host.click(QStringLiteral("RunStepOverItem")));
    ASSERT_TRUE(pumpUntil(host, [&] {
        Debug::TThread* t = DebugMgr().CurrentThread();
        return !DebugMgr().Processes().isEmpty() && IsStoppedState(process->State()) && t
               && t->GetCodePos().Line != kStopLine;
    })) << "Step Over did not stop on another line";
    const std::int64_t pid = process->ProcessId;
    ASSERT_TRUE(host.click(QStringLiteral("RunResetItem")));
    ASSERT_TRUE(pumpUntil(host, [&] { return DebugMgr().Processes().isEmpty(); })) << "the process stayed";
    EXPECT_GT(pid, 1);
}

// The file of the current thread's stop, as the debugger names it.
QString stopFile(TProcess* Process)
{
    Debug::TThread* t = DebugMgr().CurrentThread();
    const IPtr<IDbkProc> proc = Process->GetDbkProc();
    if (!t || !proc) return {};
    const DbkCodePos_t pos = t->GetCodePos();
    // The program's own link unit (0) when the kernel reported none.
    QList<std::int32_t> ids{0};
    for (const TLinkUnitInfo& unit : Process->LinkUnits()) ids << unit.Id;
    for (const std::int32_t id : ids) {
        IPtr<IDbkLinkUnit> lu;
        const char* name = nullptr;
        if (proc->getLinkUnit(id, lu) == DBK_OK && lu && lu->getFileName(pos.FileIndex, name) == DBK_OK && name
            && *name)
            return QString::fromUtf8(name);
    }
    return {};
}

// A unit of the project that names a unit by a dotted name Free Pascal
// knows only by its short name, beside the main source or in a folder of
// its own: the compiler works on a mapped copy, yet a breakpoint set in the
// file the person edits stops there, the editor shows that file at the
// stop, and the call stack names that file for its frame.
void stopsInTheUnitsOwnFile(const char* UnitFolder)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    qputenv("KPX_STARTUP_DIR", work.path().toUtf8());
    VendorGdbOnPath gdb;
    ASSERT_TRUE(gdb.ok);
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    host.app().showMainWindow();

    const IPtr<IOTAProject> project = newPascalConsoleProjectFor(host, QStringLiteral("Linux64"));
    ASSERT_TRUE(project);
    const QString mainSource =
        QDir(work.path()).filePath(QFileInfo(project->GetFileName()).completeBaseName() + QStringLiteral(".opr"));
    ASSERT_TRUE(QFileInfo::exists(mainSource));

    // The person's unit, added through Project > Add to Project..., and a
    // call of it typed into the main source.
    constexpr int kStopLine = 10;
    const QDir unitFolder(QDir(work.path()).filePath(QString::fromLatin1(UnitFolder)));
    ASSERT_TRUE(unitFolder.mkpath(QStringLiteral(".")));
    const QString unit = unitFolder.absoluteFilePath(QStringLiteral("Doubler.pas"));
    {
        QFile f(unit);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("unit Doubler;\n\ninterface\n\nuses\n  System.SysUtils;\n\nfunction Twice(X: Integer): string;\n\n"
                "implementation\n\nfunction Twice(X: Integer): string;\nbegin\n  Result := IntToStr(X * "
                "2);\nend;\n\nend.\n");
    }
    constexpr int kUnitLine = 14;
    ASSERT_TRUE(kx::showModule(mainSource));
    IPtr<TEditBuffer> buffer;
    for (const auto& b : kx::openEditors())
        if (QFileInfo(b->GetFileName()) == QFileInfo(mainSource)) buffer = b;
    ASSERT_TRUE(buffer && buffer->GetEditViewCount() > 0);
    IPtr<TEditView> view(buffer->View(0));
    view->SetCursorPos({5, kStopLine});
    view->TypeText(QStringLiteral("Writeln(Doubler.Twice(21)); "));
    const auto custom = Supports<ICustomProject>(project);
    kx::DialogScript::pushFiles({unit});
    ASSERT_TRUE(host.click(QStringLiteral("ProjectAddItem")));
    ASSERT_TRUE(custom->GetProjectFileList().contains(unit));
    ASSERT_TRUE(host.click(QStringLiteral("FileSaveAllItem")));
    // The main source is in front when the program starts.
    ASSERT_TRUE(kx::showModule(mainSource));

    // A breakpoint in the unit, then Run > Run.
    kx::DialogAnswer file, line;
    file.text = unit;
    line.text = QString::number(kUnitLine);
    kx::DialogScript::push(file);
    kx::DialogScript::push(line);
    ASSERT_TRUE(host.click(QStringLiteral("RunAddSourceBreakpointItem")));
    kx::MessageView().ClearAllMessages();
    ASSERT_TRUE(host.click(QStringLiteral("RunRunItem")));
    QStringList failures;
    for (const auto& m : kx::MessageView().Messages())
        if (m.prefix == QLatin1String("Error") || m.prefix == QLatin1String("Fatal"))
            failures << kx::TMessageView::Format(m);
    ASSERT_EQ(failures, QStringList());
    ASSERT_EQ(DebugMgr().Processes().size(), 1) << "Run started no program";
    TProcess* process = DebugMgr().Processes().front();
    ASSERT_TRUE(pumpUntil(host, [&] {
        const QList<TDbkBreakpoint*> bps = kx::SourceBreakpointsOf(process);
        return !bps.isEmpty() && bps.front()->HitCount() == 1 && IsStoppedState(process->State())
               && process->State() != psTerminated;
    })) << "the breakpoint in the unit did not stop the program";
    ASSERT_TRUE(DebugMgr().CurrentThread());
    EXPECT_EQ(DebugMgr().CurrentThread()->GetCodePos().Line, kUnitLine);
    EXPECT_EQ(QFileInfo(stopFile(process)).absoluteFilePath(), QFileInfo(unit).absoluteFilePath())
        << qPrintable(stopFile(process));

    // The editor in front shows the person's unit, the caret on the stop's
    // line.
    const auto frontFile = [] {
        TEditorWidget* editor = kx::frontEditorWidget();
        const IPtr<TEditView> v = editor ? editor->View() : IPtr<TEditView>();
        return v && v->Buffer() ? QFileInfo(v->Buffer()->GetFileName()).absoluteFilePath() : QString();
    };
    EXPECT_TRUE(pumpUntil(host, [&] { return frontFile() == QFileInfo(unit).absoluteFilePath(); }))
        << "the editor shows " << qPrintable(frontFile());
    if (TEditorWidget* editor = kx::frontEditorWidget(); editor && editor->View()) {
        EXPECT_EQ(editor->View()->GetCursorPos().Line, kUnitLine);
    }

    // The call stack names each frame's file: the unit's for Twice, the
    // main source's for the program.
    ASSERT_TRUE(host.click(QStringLiteral("ViewCallStackItem")));
    host.idle();
    QWidget* callStack = dockedToolWindow(QStringLiteral("Call Stack"));
    auto* frames = callStack ? callStack->findChild<QTreeWidget*>() : nullptr;
    ASSERT_TRUE(frames);
    ASSERT_TRUE(pumpUntil(host, [&] { return frames->topLevelItemCount() >= 2; }));
    QStringList shown;
    for (int i = 0; i < frames->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = frames->topLevelItem(i);
        shown << row->text(0) + u'@' + row->data(1, Qt::UserRole).toString() + u':' + row->text(2);
    }
    const QTreeWidgetItem* innermost = frames->topLevelItem(0);
    EXPECT_TRUE(innermost->text(0).contains(QStringLiteral("TWICE"))) << qPrintable(shown.join(u'|'));
    EXPECT_EQ(innermost->data(1, Qt::UserRole).toString(), QFileInfo(unit).absoluteFilePath())
        << qPrintable(shown.join(u'|'));
    EXPECT_EQ(innermost->text(1), QStringLiteral("Doubler.pas"));
    EXPECT_EQ(innermost->text(2), QString::number(kUnitLine));
    const QTreeWidgetItem* outermost = frames->topLevelItem(frames->topLevelItemCount() - 1);
    EXPECT_EQ(outermost->data(1, Qt::UserRole).toString(), QFileInfo(mainSource).absoluteFilePath())
        << qPrintable(shown.join(u'|'));
    // The line of the call typed into the main source (Add to Project
    // listed the unit in its uses clause above it).
    int callLine = 0;
    {
        QFile f(mainSource);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = f.readAll().split('\n');
        for (int i = 0; i < lines.size() && !callLine; ++i)
            if (lines.at(i).contains("Doubler.Twice(21)")) callLine = i + 1;
    }
    EXPECT_EQ(outermost->text(2), QString::number(callLine));

    // Run > Trace Into goes on to the unit's next line, in the same
    // original file.
    ASSERT_TRUE(host.click(QStringLiteral("RunTraceIntoItem")));
    ASSERT_TRUE(pumpUntil(host, [&] {
        Debug::TThread* t = DebugMgr().CurrentThread();
        return IsStoppedState(process->State()) && process->State() != psTerminated && t
               && t->GetCodePos().Line == kUnitLine + 1;
    })) << "Trace Into did not stop on the unit's next line";
    EXPECT_EQ(QFileInfo(stopFile(process)).absoluteFilePath(), QFileInfo(unit).absoluteFilePath())
        << qPrintable(stopFile(process));

    ASSERT_TRUE(host.click(QStringLiteral("RunResetItem")));
    ASSERT_TRUE(pumpUntil(host, [&] { return DebugMgr().Processes().isEmpty(); })) << "the process stayed";
}

TEST(Journey, ConsoleApplicationStopsInItsOwnUnitWithDottedUses) { stopsInTheUnitsOwnFile(""); }

TEST(Journey, ConsoleApplicationStopsInItsOwnUnitInAFolderOfItsOwn) { stopsInTheUnitsOwnFile("lib"); }

} // namespace
} // namespace journeys
