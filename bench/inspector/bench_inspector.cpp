// bench_inspector [ELEMENTS]
//
// Opens a Debug Inspector window (offscreen) on a scripted kernel inspector
// of ELEMENTS array elements (default 100,000) and scrolls it from the top
// to the end one page at a time.  Prints the kernel's member reads against
// the rows that came into view, and the slowest and median page.  The goal:
// only visible rows are read, and each page shows within 50 ms.
#include "debuggerextras/DbgInsp.h"
#include "hostdebugkernel/DebugMgr.h"
#include "hostdebugkernel/ScriptedInspect.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// A process whose kernel side is handed in ready-made, so a scripted one can take the place of a
// real debug kernel.
class TBenchProcess : public TNativeProcess {
public:
    TBenchProcess(TDebugger* d, IPtr<IDbkProc> p) : TNativeProcess(d), proc_(std::move(p)) {}

protected:
    IPtr<IDbkProc> DoGetDbkProc() override { return proc_; }

private:
    IPtr<IDbkProc> proc_;
};

class TBenchDebugger : public TNativeDebugger {
public:
    IPtr<IDbkProc> Proc;

protected:
    QString DoGetDebuggerName() override { return QStringLiteral("Bench Kernel"); }
    TProcessClass DoGetProcessClass() override
    {
        // Proc is read when the factory runs, not when it is made, so it has to be set before
        // NewProcess is called. The captured this ties the factory to the debugger's lifetime.
        return [this](TDebugger* d) -> TProcess* { return new TBenchProcess(d, Proc); };
    }
};

} // namespace

int main(int argc, char** argv)
{
    // QApplication picks its platform plugin while it is constructed, so this has to come first.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // atoi gives 0 for text that is not a number, which the lower bound turns into one element.
    const int elements = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;

    TBenchDebugger debugger;
    debugger.Proc = IPtr<IDbkProc>(new TScriptedDbkProc);
    TProcess* process = debugger.NewProcess();
    process->SetState(psBreakpoint);
    Debug::TThread* thread = DebuggerKernel()->ntfyNewThread(process, 1);
    // The raw pointer is kept beside the owning one to add the expression and to read the call log
    // at the end.
    auto* kernel = new TScriptedDbkThread;
    thread->DbkThread = IPtr<IDbkThread>(kernel);
    DebugMgr().SetCurrentThread(thread);
    auto array = std::make_shared<TInspectScript>();
    array->Title = array->Original = "big";
    array->TypeName = "int[100000]";
    array->Members[0].reserve(static_cast<std::size_t>(elements));
    for (int i = 0; i < elements; ++i) {
        TScriptMember m;
        m.Name = '[' + QByteArray::number(i) + ']';
        m.Type = "int";
        m.Value = QByteArray::number(i * 3);
        array->Members[0].push_back(m);
    }
    // The key has to equal the expression text passed to Inspect below.
    kernel->Expressions["big"] = array;

    QElapsedTimer open;
    open.start();
    TDebugInspector* w = Inspect(QStringLiteral("big"), nullptr, DbkCodePos_t{}, false);
    if (!w) {
        std::fprintf(stderr, "no inspector window\n");
        return 2;
    }
    const qint64 openMs = open.elapsed();
    TInspListBox* list = w->ActivePropList();
    list->SetItemIndex(0);
    const int visible = list->VisibleRowCount();
    std::vector<double> pages;
    // The first page is already in view, so its rows count here although it is not timed.
    int inView = std::min(visible, elements);
    // With 20 rows a page and 105 rows, top runs through 20, 40, 60, 80 and 100, and the last step
    // adds only 5 rows.
    for (int top = visible; top < list->RowCount(); top += visible) {
        QElapsedTimer t;
        t.start();
        list->SetTopRow(top);
        // repaint paints before it returns, so the drawing falls inside the timing; update would
        // only queue it.
        list->repaint();
        pages.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        inView += std::min(visible, list->RowCount() - top);
    }
    std::sort(pages.begin(), pages.end());
    const double slowest = pages.empty() ? 0 : pages.back();
    // The upper middle value: of 4 sorted pages, the third.
    const double median = pages.empty() ? 0 : pages[pages.size() / 2];
    const int reads = kernel->Log->GetMemberCalls;
    // One is added for the untimed first page.
    std::printf("elements %d, rows per page %d, pages %zu, opened in %lld ms\n", elements, visible, pages.size() + 1,
                static_cast<long long>(openMs));
    std::printf("kernel member reads %d for %d rows in view\n", reads, inView);
    std::printf("page: median %.2f ms, slowest %.2f ms\n", median, slowest);
    // Passing takes on average no more than one read per row in view, and even the slowest page
    // has to stay under 50 ms.
    const bool ok = reads <= inView && slowest < 50.0;
    std::printf("%s\n", ok ? "PASS" : "FAIL");
    w->close();
    DebuggerKernel()->ntfyProcGone(process);
    DebugMgr().ReleaseGoneProcesses();
    return ok ? 0 : 1;
}
