// Journey 3: a small C program run under the Linux 64 debugger from the
// Run menu (Load Process), a source breakpoint added through Run > Add
// Breakpoint > Source Breakpoint... that stops it, the Threads, Local
// Variables and Events views showing the stop, a name dragged from the
// editor onto the Debug Inspector inspected there, and Run > Program Reset
// ending it.
#include "JourneyHost.h"
#include "JourneyUI.h"

#include "hostdebugkernel/DbkBreakpoints.h"
#include "hostdebugkernel/Dbkdebugconsts.h"
#include "hostdebugkernel/DebugMgr.h"
#include "hostdebugkernel/RunMenu.h"
#include "hostdesign/DesktopForms.h"
#include "hostdesign/DocumentModules.h"
#include "hostdesign/EditorWidget.h"
#include "loom/Dialogs.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QThread>

#include <functional>
#include <memory>

#include <signal.h>

namespace journeys {
namespace {

const char kDebuggee[] = R"(#include <stdio.h>

static int add(int first, int second)
{
    int sum = first + second;
    return sum; /* stop here */
}

int main(void)
{
    printf("%d\n", add(2, 3));
    return 0;
}
)";
constexpr int kStopLine = 6;

// Runs the application's idle work until `done` holds, at most a minute.
bool pumpUntil(JourneyHost& host, const std::function<bool()>& done)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > 60000) return false;
        host.idle();
        QThread::msleep(5);
    }
    return true;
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

TEST(Journey, DebugACProgramToABreakpointAndReset)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    VendorGdbOnPath gdb;
    ASSERT_TRUE(gdb.ok);
    // The program, built with the system's C compiler.
    const QString source = work.filePath(QStringLiteral("adder.c"));
    const QString program = work.filePath(QStringLiteral("adder"));
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kDebuggee);
    }
    QProcess cc;
    cc.start(QStringLiteral("cc"),
             {QStringLiteral("-g"), QStringLiteral("-O0"), QStringLiteral("-o"), program, source});
    ASSERT_TRUE(cc.waitForFinished(120000));
    ASSERT_EQ(cc.exitCode(), 0) << cc.readAll().toStdString();

    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());

    // Step 1: Run > Load Process... with the Linux 64 debugger.
    kx::DialogAnswer load;
    load.result = mrCancel;
    load.onForm = [&](QWidget* form) {
        ASSERT_TRUE(
            choose(qobject_cast<QComboBox*>(buddyOf(form, QStringLiteral("&Debugger:"))), sBuiltinLinux64Debugger));
        auto* prog = qobject_cast<QComboBox*>(buddyOf(form, QStringLiteral("&Program:")));
        auto* dir = qobject_cast<QComboBox*>(buddyOf(form, QStringLiteral("&Working directory:")));
        ASSERT_TRUE(prog && dir);
        prog->setEditText(program);
        dir->setEditText(work.path());
    };
    load.press = {QStringLiteral("LoadButton")};
    kx::DialogScript::push(load);
    ASSERT_TRUE(host.click(QStringLiteral("LoadProcessItem"))) << "Run > Load Process is offered";
    ASSERT_EQ(DebugMgr().Processes().size(), 1) << "the program was not started";
    TProcess* process = DebugMgr().Processes().front();
    EXPECT_EQ(process->Debugger()->GetDisplayableDebuggerName(), sBuiltinLinux64Debugger);
    ASSERT_TRUE(pumpUntil(host, [&] { return DebugMgr().CurrentThread() != nullptr; })) << "no first stop";
    const std::int64_t pid = process->ProcessId;
    EXPECT_GT(pid, 1);

    // Step 2: Run > Add Breakpoint > Source Breakpoint... on the line of
    // the sum, then Run > Run.
    kx::DialogAnswer file, line;
    file.text = source;
    line.text = QString::number(kStopLine);
    kx::DialogScript::push(file);
    kx::DialogScript::push(line);
    ASSERT_TRUE(host.click(QStringLiteral("RunAddSourceBreakpointItem")));
    ASSERT_TRUE(host.click(QStringLiteral("RunRunItem")));
    const QList<TDbkBreakpoint*> bps = kx::SourceBreakpointsOf(process);
    ASSERT_EQ(bps.size(), 1);
    ASSERT_TRUE(pumpUntil(host, [&] {
        return bps.front()->HitCount() == 1 && process->State() >= psStopped && process->State() != psTerminated;
    })) << "the breakpoint did not stop the program";
    Debug::TThread* thread = DebugMgr().CurrentThread();
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(thread->GetCodePos().Line, kStopLine);

    // Step 3: View > Debug Windows > Threads, Local Variables, Events.
    ASSERT_TRUE(host.click(QStringLiteral("ViewThreadsItem")));
    ASSERT_TRUE(host.click(QStringLiteral("ViewLocalVariablesItem")));
    ASSERT_TRUE(host.click(QStringLiteral("ViewEventLogItem")));
    host.idle();
    const QStringList threads = shownTexts(windowTitled(QStringLiteral("Threads")));
    // The program's process with its id, and its thread where it stopped.
    EXPECT_TRUE(threads.contains(QStringLiteral("adder (%1)").arg(pid))) << qPrintable(threads.join(QLatin1Char('|')));
    EXPECT_FALSE(threads.filter(QStringLiteral("adder.c(%1)").arg(kStopLine)).isEmpty())
        << qPrintable(threads.join(QLatin1Char('|')));
    QWidget* locals = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (w->isWindow() && w->windowTitle().startsWith(QLatin1String("Local Variables"))) locals = w;
    QStringList values;
    ASSERT_TRUE(pumpUntil(host, [&] {
        values = shownTexts(locals);
        return values.contains(QStringLiteral("sum")) && values.contains(QStringLiteral("5"));
    })) << qPrintable(values.join(QLatin1Char('|')));
    EXPECT_TRUE(values.contains(QStringLiteral("first")) && values.contains(QStringLiteral("second")));
    const QStringList events = shownTexts(windowTitled(QStringLiteral("Events")));
    // The debugger's report of the stop, with the arguments.
    EXPECT_FALSE(events.filter(QStringLiteral("add (first=2, second=3) at %1:%2").arg(source).arg(kStopLine)).isEmpty())
        << qPrintable(events.join(QLatin1Char('|')));

    // Step 4: the Debug Inspector over "first"; the name "sum" marked in the
    // editor's page of the source and dragged onto the inspector's data
    // list is inspected there, "first" kept in its history.
    DebugMgr().DoInspect(QStringLiteral("first"), QString(), -1);
    QWidget* inspector = nullptr;
    QLineEdit* header = nullptr;
    ASSERT_TRUE(pumpUntil(host, [&] {
        inspector = windowTitled(QStringLiteral("Debug Inspector"));
        header = inspector ? inspector->findChild<QLineEdit*>(QStringLiteral("InstanceLabel")) : nullptr;
        return header && header->text().startsWith(QLatin1String("first"));
    })) << "the inspector did not show first";
    const IPtr<TDocumentModule> module = kx::showModule(source);
    ASSERT_TRUE(module);
    // The editor area's page of the source when the main window shows;
    // else the host's editor widget over the module's view, as that page is.
    TEditorWidget* page = nullptr;
    if (QMainWindow* window = kx::hostMainWindow())
        for (TEditorWidget* w : window->findChildren<TEditorWidget*>())
            if (w->property("kxEditBuffer").value<void*>() == module->Buffer().get()) page = w;
    std::unique_ptr<TEditorWidget> ownPage;
    if (!page) {
        ownPage = std::make_unique<TEditorWidget>(IPtr<TEditView>(module->Buffer()->View(0)));
        page = ownPage.get();
    }
    const int at = int(page->toPlainText().indexOf(QLatin1String("int sum"))) + 4;
    QTextCursor marked(page->document());
    marked.setPosition(at);
    marked.setPosition(at + 3, QTextCursor::KeepAnchor);
    page->setTextCursor(marked);
    const std::unique_ptr<QMimeData> dragged(page->DragData());
    ASSERT_TRUE(dragged);
    auto* dataList = inspector->findChild<QAbstractScrollArea*>(QStringLiteral("DataPropList"));
    ASSERT_TRUE(dataList);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(dataList->viewport(), &enter);
    ASSERT_TRUE(enter.isAccepted()) << "the data list takes editor text";
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(dataList->viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_TRUE(pumpUntil(host, [&] { return header->text().startsWith(QLatin1String("sum")); }))
        << qPrintable(header->text());
    auto* history = inspector->findChild<QComboBox*>(QStringLiteral("InstanceList"));
    ASSERT_TRUE(history);
    EXPECT_EQ(history->itemText(0), QStringLiteral("first"));
    inspector->close();

    // Step 5: Run > Program Reset ends it and leaves no process.
    ASSERT_TRUE(host.click(QStringLiteral("RunResetItem")));
    ASSERT_TRUE(pumpUntil(host, [&] { return DebugMgr().Processes().isEmpty(); })) << "the process stayed";
    EXPECT_EQ(DebugMgr().CurrentProcess(), nullptr);
    EXPECT_TRUE(pumpUntil(host, [&] { return ::kill(pid_t(pid), 0) != 0; })) << "the program still runs";
    EXPECT_FALSE(host.click(QStringLiteral("RunRunItem")) && DebugMgr().CurrentProcess());
}

} // namespace
} // namespace journeys
