// The host's base explorer controller and the source-module registry.
#include "hostdesign/ExplorerController.h"

#include "hostdesign/DocumentModules.h"
#include "hostdesign/Parsernodes.h"
#include "rtl/Exceptions.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

Q_LOGGING_CATEGORY(lcExplorerParses, "kx.hostdesign.explorer")

QHash<QString, IPtr<IInterface>>& sourceModules()
{
    static QHash<QString, IPtr<IInterface>> m;
    return m;
}

// Makes one key for different spellings of a path: with /p as the current directory,
// "src/../a.pas" and "a.pas" both give "/p/a.pas". Letter case is kept.
QString moduleKey(const QString& FileName) { return QDir::cleanPath(QFileInfo(FileName).absoluteFilePath()); }

QString editorFileName(const IPtr<IExplorerEditor>& Editor)
{
    if (auto f = Supports<IExplorerEditorFile>(Editor)) return f->GetFileName();
    return {};
}

} // namespace

// A second module for the same file replaces the first; a null Module removes the entry.
void RegisterSourceModule(const QString& FileName, const IPtr<IInterface>& Module)
{
    if (Module) sourceModules().insert(moduleKey(FileName), Module);
    else sourceModules().remove(moduleKey(FileName));
}

// A registered module wins over an open one. The answer is null when neither exists or when the
// open module does not support IExplorerEditModule.
IPtr<IInterface> SourceModuleOf(const QString& FileName)
{
    if (FileName.isEmpty()) return {};
    const QString key = moduleKey(FileName);
    if (IPtr<IInterface> registered = sourceModules().value(key)) return registered;
    // The open module of the file, when a module handler gives it an explorer.
    IPtr<TDocumentModule> open = kx::findModule(FileName);
    // findModule gets the name as given; this second search compares cleaned absolute paths, so
    // another spelling of the name still matches.
    if (!open)
        for (const IPtr<TDocumentModule>& m : kx::openModules())
            if (moduleKey(m->FileName()) == key) open = m;
    if (open && Supports<IExplorerEditModule>(IPtr<IInterface>(open.get()))) return IPtr<IInterface>(open.get());
    return {};
}

namespace kx {
void clearSourceModules() { sourceModules().clear(); }

namespace {
TMulticastEvent<IExplorerController*>& withdrawnEvent()
{
    // Kept for the life of the process: handlers may be removed after the host's statics go.
    static auto* e = new TMulticastEvent<IExplorerController*>;
    return *e;
}
} // namespace

void withdrawExplorerController(IExplorerController* Controller)
{
    if (Controller) withdrawnEvent().Send(Controller);
}

RegistrationHandle addExplorerWithdrawnHandler(std::function<void(IExplorerController*)> Handler)
{
    const int cookie = withdrawnEvent().Add(std::move(Handler));
    // The handle needs just the cookie to remove the handler again.
    return RegistrationHandle([cookie] { withdrawnEvent().Remove(cookie); });
}
} // namespace kx

namespace {
// The lock guards wake; count is atomic and is read without it.
struct ParseWake {
    std::mutex lock;
    std::function<void()> wake;
    std::atomic<int> count{0};
};
// Kept for the life of the process: what it holds may come from a library
// unloaded before the host's statics go.
ParseWake& parseWake()
{
    static auto* w = new ParseWake;
    return *w;
}
} // namespace

void ParseThreadModified()
{
    ParseWake& w = parseWake();
    // Counted even when no wake is set.
    ++w.count;
    std::function<void()> wake;
    {
        std::lock_guard guard(w.lock);
        wake = w.wake;
    }
    // Called on a copy and outside the lock, so the wake may itself call setParseThreadWake
    // without a deadlock. A wake that was just replaced can therefore still run once more.
    if (wake) wake();
}

namespace {
// The explorers whose parse was asked for, by address; the one running and
// the thread that runs it.
struct ParseSchedule {
    // Guards waiting, running and runner. The list holds plain pointers and keeps no explorer
    // alive, so an explorer must go through cancelScheduledParses before it is destroyed.
    std::mutex lock;
    std::condition_variable ended;
    QList<IParsedExplorer*> waiting;
    IParsedExplorer* running = nullptr;
    std::thread::id runner;
    std::atomic<int> done{0};
};
ParseSchedule& schedule()
{
    static auto* s = new ParseSchedule;
    return *s;
}
} // namespace

void ParseThreadModified(IParsedExplorer* Explorer)
{
    if (Explorer) {
        ParseSchedule& s = schedule();
        std::lock_guard guard(s.lock);
        // Several requests before a parse become one. An explorer already being parsed has left
        // the list, so a request made meanwhile queues one more parse.
        if (!s.waiting.contains(Explorer)) s.waiting.append(Explorer);
    }
    // The schedule's lock is released by now, so a wake that runs the parses directly can take it.
    ParseThreadModified();
}

namespace kx {
void setParseThreadWake(std::function<void()> Wake)
{
    std::lock_guard guard(parseWake().lock);
    parseWake().wake = std::move(Wake);
}
int parseThreadModifiedCount() { return parseWake().count.load(); }

// Runs parses until the list is empty, including those asked for during the run: with A and B
// waiting, and B's parse asking for A again, it answers 3. Failed parses count too. There is one
// running slot, so one thread at a time may call this.
int runScheduledParses()
{
    ParseSchedule& s = schedule();
    int ran = 0;
    std::unique_lock l(s.lock);
    while (!s.waiting.isEmpty()) {
        IParsedExplorer* explorer = s.waiting.takeFirst();
        s.running = explorer;
        s.runner = std::this_thread::get_id();
        // Parse runs without the lock, so other threads can queue or cancel in the meantime.
        l.unlock();
        try {
            explorer->Parse();
        } catch (...) {
            // A parse that fails leaves the tree as it was; the next one may do better.
            qCWarning(lcExplorerParses) << "a scheduled parse failed:" << currentExceptionText();
        }
        l.lock();
        // Cleared under the lock before the notify, so a waiting cancelScheduledParses sees that
        // the parse is over.
        s.running = nullptr;
        s.runner = {};
        ++s.done;
        ++ran;
        s.ended.notify_all();
    }
    return ran;
}

// After this returns on another thread than the runner's, Explorer is neither waiting nor being
// parsed. The caller must not hold a lock that Parse needs, since this may wait for a parse to
// end.
void cancelScheduledParses(IParsedExplorer* Explorer)
{
    if (!Explorer) return;
    ParseSchedule& s = schedule();
    std::unique_lock l(s.lock);
    s.waiting.removeAll(Explorer);
    // On the parsing thread the wait would be for its own caller and never end.
    if (s.runner == std::this_thread::get_id()) return;
    s.ended.wait(l, [&] { return s.running != Explorer; });
}

int scheduledParsesRun() { return schedule().done.load(); }
} // namespace kx

TModuleExplorer::~TModuleExplorer() = default;

// Keeps one model per editor, made at the first request. If CreateExplorer gives none, nothing is
// stored and the next call tries again.
IPtr<IGraphModel> TModuleExplorer::GetModel(const IPtr<IExplorerEditor>& Editor)
{
    if (!Editor) return {};
    IPtr<IModuleExplorer> model = FModels.value(Editor.get());
    if (!model) {
        model = CreateExplorer();
        if (!model) return {};
        FModels.insert(Editor.get(), model);
        // Holding the editor keeps its address from being reused while that address is a key in
        // FModels; ReleaseEditor drops both entries.
        FEditors.insert(Editor.get(), Editor);
    }
    // Done for a cached model too, so a module registered or opened since the last call is picked
    // up.
    model->NewModule(SourceModuleOf(editorFileName(Editor)));
    return Supports<IGraphModel>(model);
}

void TModuleExplorer::SourceChanged(const IPtr<IExplorerEditor>& Editor)
{
    if (auto parsed = Supports<IParsedExplorer>(FModels.value(Editor.get()))) parsed->Modified();
}

void TModuleExplorer::LocationFocused(const IPtr<IExplorerEditor>&, const IPtr<IGraphModel>&,
                                      const IPtr<IGraphLocation>&)
{
    // Focusing a node in the tree leaves the editor where it is.
}

void TModuleExplorer::CaretLineChanged(const IPtr<IExplorerEditor>& Editor)
{
    IPtr<IModuleExplorer> model = FModels.value(Editor.get());
    if (!model) return;
    // No node at the caret leaves the tree's focus as it is.
    if (IPtr<IGraphLocation> at = model->LocationFromPos(Editor->GetCaretOffset())) Editor->FocusNode(at);
}

void TModuleExplorer::VisibleChanged(const IPtr<IExplorerEditor>& Editor, bool Visible)
{
    // Brings the tree back in line with the caret when it is shown again.
    if (Visible) CaretLineChanged(Editor);
}

void TModuleExplorer::ReleaseEditor(const IPtr<IExplorerEditor>& Editor)
{
    FModels.remove(Editor.get());
    FEditors.remove(Editor.get());
}

void TModuleExplorer::navigate(const IPtr<IExplorerEditor>& Editor, bool Second)
{
    IPtr<IModuleExplorer> model = FModels.value(Editor.get());
    if (!model) return;
    int target = 0, second = 0;
    model->Navigate(Editor->GetCaretOffset(), target, second);
    // Zero means no target. With target 120 and second 0, NavigateSecond falls back to 120; with
    // second 300 it goes there.
    const int to = Second && second > 0 ? second : target;
    if (to > 0) Editor->ShowText(to, to);
}

void TModuleExplorer::NavigateFirst(const IPtr<IExplorerEditor>& Editor) { navigate(Editor, false); }

void TModuleExplorer::NavigateSecond(const IPtr<IExplorerEditor>& Editor) { navigate(Editor, true); }

void TModuleExplorer::DefaultAction(const IPtr<IExplorerEditor>& Editor, const IPtr<IGraphModel>&,
                                    const IPtr<IGraphLocation>& Location)
{
    if (!Editor || !Location) return;
    int start = -1, end = -1;
    if (auto pos = Supports<Parsernodes::IPositioning>(Location)) {
        pos->GetPosition(start, end);
    } else if (auto* node = dynamic_cast<Parsernodes::TNode*>(Location.get())) {
        // A node without a range of its own goes to its symbol's declaration.
        if (node->Symbol() && node->Symbol()->Offset >= 0) start = end = int(node->Symbol()->Offset);
    }
    // Offset 0 is valid here, as -1 stands for no position. An end before the start becomes an
    // empty range: 40 and -1 show 40 to 40.
    if (start >= 0) Editor->ShowText(start, end < start ? start : end);
}
