// The host's unit managers, their cache and the parse thread (see
// PascalUnitManager.h).
#include "ornithhostcore/PascalUnitManager.h"

#include "hostdesign/EditorAPI.h"
#include "hostdesign/ExplorerController.h"

#include "OrnithHostCoreLog.h"
#include "PascalUnitIncremental.h"
#include "rtl/Exceptions.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <thread>

namespace Pasmgr {

namespace {

bool pumSame(QStringView A, QStringView B) { return A.compare(B, Qt::CaseInsensitive) == 0; }

// The values are copied out, so the answer stays usable after the finder that asked for it lets
// its reference to the unit go.
TRoutineInfo pumInfo(const Symbols::TProcSymbol& P)
{
    TRoutineInfo r;
    r.Handle = P.Handle();
    r.Name = P.Name;
    r.ClassName = P.ClassName;
    r.DeclStart = P.DeclStart;
    r.DeclEnd = P.DeclEnd;
    r.ImplStart = P.ImplStart;
    r.ImplEnd = P.ImplEnd;
    r.BodyStart = P.BodyStart;
    r.CodePos = P.CodePos;
    return r;
}

} // namespace

// What the next BuildUnit starts from, guarded by FIncMutex. The three parts belong to one text:
// pumUpdate carries Tokens and Trail on to the new text, and BuildUnit then sets Unit. When that
// breaks off halfway the whole state is thrown away, never a part of it.
struct TUnitManager::TIncremental {
    std::unique_ptr<Pup::TTokenList> Tokens;
    Pup::TParseTrail Trail;
    IPtr<Symbols::TUnitSymbolRef> Unit;
};

TUnitManager::TUnitManager(QString FileName) : FFileName(std::move(FileName)) {}

// Defined here because destroying the pointer to TIncremental needs the complete type.
TUnitManager::~TUnitManager() = default;

namespace {

// The unit of Text from the last one (whose tokens Inc holds): the tokens
// scanned again around the change, the parse taken up from before it, the
// symbols moved when the change left them as they were, else built anew.
// Null when the tokens could not follow (they are dropped then).
IPtr<Symbols::TUnitSymbolRef> pumUpdate(std::unique_ptr<Pup::TTokenList>& Tokens, Pup::TParseTrail& Trail,
                                        const Symbols::TUnitSymbol& Old, const QString& Text)
{
    Pup::TTokenEdit edit;
    // From here on Tokens stands for the new text while Trail and Old still describe the previous
    // one; the steps below bring them together again.
    if (!Tokens->Update(Text, edit)) {
        Tokens.reset();
        return {};
    }
    std::unique_ptr<Symbols::TUnitSymbol> unit;
    // With nothing changed the old parse is passed on as it is, and Trail stays valid with it.
    if (!edit.Changed) {
        unit = Symbols::Detail::Move(Old, Old.Parsed, edit);
    } else {
        Pup::TParseTrail trail;
        Pup::TReparse info;
        TPasUnit parsed;
        // The ways to a parse are tried in turn: move the old one, read again only around the
        // edit, read all tokens. Each fills the fresh trail, so Trail itself stays as it was until
        // the symbols are made.
        bool read = Pup::MoveParse(edit, Old.Parsed, Trail, parsed, trail);
        if (read) {
            // Nothing read anew.
            info.FromTypes = info.OldTypesEnd = info.NewTypesEnd = 0;
            info.FromRoutines = info.OldRoutinesEnd = info.NewRoutinesEnd = 0;
        } else read = Pup::Reparse(*Tokens, edit, Old.Parsed, Trail, parsed, trail, info);
        if (read) {
            // Move and Rebuild get copies of parsed, since either may return null and the next
            // attempt still needs it; only Build, the last resort, may take it over.
            if (Symbols::Detail::CanMove(Old, parsed, edit, info)) unit = Symbols::Detail::Move(Old, parsed, edit);
            if (!unit) unit = Symbols::Detail::Rebuild(Old, parsed, *Tokens, edit, info);
            if (!unit) unit = Symbols::Detail::Build(*Tokens, std::move(parsed));
        } else {
            // The failed attempts may have left entries in the trail, so the full parse starts
            // with an empty one.
            trail = Pup::TParseTrail();
            unit = Symbols::Detail::Build(*Tokens, Pup::ParseTokens(*Tokens, &trail));
        }
        Trail = std::move(trail);
    }
    // The branch for a changed text ends in Build, so this serves the unchanged one, when Move
    // gave null.
    if (!unit) unit = Symbols::Detail::Build(*Tokens, Old.Parsed);
    return IPtr<Symbols::TUnitSymbolRef>(new Symbols::TUnitSymbolRef(std::move(unit)));
}

} // namespace

// Turns a text into symbols, reusing the last parse where it can. FIncMutex is held during the
// parse, so calls on one manager follow each other. Without a listener the kept state is dropped
// and the text is parsed whole each time.
IPtr<Symbols::TUnitSymbolRef> TUnitManager::BuildUnit(const QString& Text)
{
    // Asked first: the callback's lock is never taken while FIncMutex is held here.
    const bool listening = HasNewUnitSymbol();
    std::unique_lock l(FIncMutex);
    // Keeps the replaced unit alive past the unlock, so that its last release can fall to the
    // parse thread instead of happening here under the lock.
    IPtr<IInterface> old;
    // The state is kept only while the parses are shown (an explorer listens).
    if (!listening) {
        if (FInc) old = IPtr<IInterface>(FInc->Unit.get());
        FInc.reset();
        l.unlock();
        ParseThread().Dispose(std::move(old));
        return IPtr<Symbols::TUnitSymbolRef>(new Symbols::TUnitSymbolRef(Symbols::BuildUnitSymbols(Text)));
    }
    IPtr<Symbols::TUnitSymbolRef> ref;
    if (FInc && FInc->Tokens && FInc->Unit) {
        try {
            ref = pumUpdate(FInc->Tokens, FInc->Trail, *FInc->Unit->Unit(), Text);
        } catch (...) {
            qCDebug(lcOrnithHostCore, "The unit is parsed whole: its incremental update failed: %s",
                    qUtf8Printable(currentExceptionText()));
            // After an exception the tokens may already be at the new text while the trail is not,
            // so the state is discarded below instead of being tried again.
            ref = nullptr;
        }
        if (ref) {
            old = IPtr<IInterface>(FInc->Unit.get());
            FInc->Unit = ref;
        }
    }
    if (!ref) {
        if (FInc) old = IPtr<IInterface>(FInc->Unit.get());
        FInc.reset();
        // Filled as a local and stored only when complete: if the parse throws, FInc stays empty
        // and the next call starts from nothing.
        auto inc = std::make_unique<TIncremental>();
        inc->Tokens = std::make_unique<Pup::TTokenList>(Text, false);
        TPasUnit parsed = Pup::ParseTokens(*inc->Tokens, &inc->Trail);
        ref = IPtr<Symbols::TUnitSymbolRef>(
            new Symbols::TUnitSymbolRef(Symbols::Detail::Build(*inc->Tokens, std::move(parsed))));
        inc->Unit = ref;
        FInc = std::move(inc);
    }
    l.unlock();
    ParseThread().Dispose(std::move(old));
    return ref;
}

// The text of an open editor goes before the file, so unsaved edits are seen. File names are
// compared exactly, with regard to case. A file that can't be opened gives an empty text, which is
// then parsed like any other.
QString TUnitManager::ReadText() const
{
    for (const IPtr<TEditBuffer>& b : kx::openEditors())
        if (b->GetFileName() == FFileName) return b->Text();
    QFile f(FFileName);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

bool TUnitManager::FindModuleName()
{
    {
        std::lock_guard g(FMutex);
        if (!FModuleName.isEmpty()) return true;
    }
    // Reading and parsing run without FMutex, so other threads asking for the name or the last
    // unit need not wait for them.
    const TPasUnit unit = ParsePascalUnit(ReadText());
    std::lock_guard g(FMutex);
    FModuleName = unit.Name;
    return !FModuleName.isEmpty();
}

bool TUnitManager::ModuleNameFound() const
{
    std::lock_guard g(FMutex);
    return !FModuleName.isEmpty();
}

QString TUnitManager::ModuleName() const
{
    std::lock_guard g(FMutex);
    return FModuleName;
}

void TUnitManager::SetNewUnitSymbol(void* Target, TNewUnitSymbolEvent Event)
{
    // ParseAndDeliver holds this lock while it calls the listener, so a change from another thread
    // waits for a running delivery. The mutex is recursive, which lets the listener itself call in
    // here.
    std::lock_guard c(FCallbackMutex);
    FTarget = Target;
    FEvent = std::move(Event);
}

void* TUnitManager::NewUnitSymbolTarget() const
{
    auto& m = const_cast<std::recursive_mutex&>(FCallbackMutex);
    std::lock_guard c(m);
    // A target counts only together with an event.
    return FEvent ? FTarget : nullptr;
}

bool TUnitManager::HasNewUnitSymbol() const { return NewUnitSymbolTarget() != nullptr; }

namespace {

// Drops a manager's state for the refresh after an edit when it goes (on
// the parse thread), unless someone listens to the manager again by then.
class TPumDropState final : public TInterfacedObject, public IInterface {
public:
    KX_INTERFACES(IInterface)
    explicit TPumDropState(IPtr<TUnitManager> Manager) : FManager(std::move(Manager)) {}
    // The work hangs on the last release: the object is given to Dispose, and the worker runs this
    // when it clears its garbage, without holding its own lock.
    ~TPumDropState() override { FManager->DropIncrementalState(); }

private:
    IPtr<TUnitManager> FManager;
};

} // namespace

void TUnitManager::DropIncrementalState()
{
    // Declared before the lock, so the tokens and the unit are destroyed only after FIncMutex is
    // free.
    std::unique_ptr<TIncremental> drop;
    {
        std::lock_guard l(FIncMutex);
        if (HasNewUnitSymbol()) return;
        drop = std::move(FInc);
    }
}

void TUnitManager::DetachNewUnitSymbol(void* Target)
{
    {
        // Once this returns on another thread than the delivering one, the listener is not called
        // again, because a delivery holds the lock to its end. A target that has been replaced
        // meanwhile leaves its successor attached.
        std::lock_guard c(FCallbackMutex);
        if (FTarget != Target) return;
        FTarget = nullptr;
        FEvent = nullptr;
    }
    // The tokens and the last unit kept for the next edit go with the last listener.
    ParseThread().Dispose(IPtr<IInterface>(new TPumDropState(IPtr<TUnitManager>(this))));
}

// Queues a parse even when the text is the same as last time, unlike Modified.
void TUnitManager::Refresh()
{
    const QString text = ReadText();
    quint64 gen;
    {
        std::lock_guard g(FMutex);
        gen = ++FGeneration;
        FQueuedText = text;
        FHasQueued = true;
    }
    ParseThread().Queue(IPtr<TUnitManager>(this), text, gen);
}

void TUnitManager::Modified()
{
    const QString text = ReadText();
    quint64 gen;
    {
        std::lock_guard g(FMutex);
        // FQueuedText stays after the parse, so this compares with the last text requested,
        // whether it still waits or is long delivered. FHasQueued tells an empty text from no
        // request at all.
        if (FHasQueued && FQueuedText == text) return;
        gen = ++FGeneration;
        FQueuedText = text;
        FHasQueued = true;
    }
    ParseThread().Queue(IPtr<TUnitManager>(this), text, gen);
}

// Parses and calls the listener on the caller's own thread, and an exception reaches the caller.
// The new generation makes older requests still waiting on the parse thread return without
// parsing.
void TUnitManager::Parse()
{
    const QString text = ReadText();
    quint64 gen;
    {
        std::lock_guard g(FMutex);
        gen = ++FGeneration;
        FQueuedText = text;
        FHasQueued = true;
    }
    ParseAndDeliver(text, gen);
}

void TUnitManager::ParseAndDeliver(const QString& Text, quint64 Generation)
{
    {
        std::lock_guard g(FMutex);
        if (Generation < FGeneration) return; // a newer request follows
    }
    IPtr<Symbols::TUnitSymbolRef> ref = BuildUnit(Text);
    ++FParseCount;
    // Taken before FMutex and held through the event, so that units reach the listener one at a
    // time and in the order they are stored.
    std::lock_guard c(FCallbackMutex);
    IPtr<IInterface> previous;
    {
        std::lock_guard g(FMutex);
        // Parses on two threads can finish out of order. If the worker is still busy with
        // generation 5 while Parse delivers 6, FDelivered is 6 when 5 arrives, and 5 is dropped.
        if (Generation < FDelivered) return;
        FDelivered = Generation;
        previous = IPtr<IInterface>(FLast.get());
        FLast = ref;
        // A text without a unit name, as may occur in the middle of an edit, keeps the name known
        // before.
        if (!ref->Unit()->Name.isEmpty()) FModuleName = ref->Unit()->Name;
    }
    ParseThread().Dispose(std::move(previous));
    // A copy: the listener may detach itself (or go) while it runs, which
    // clears FEvent on this very thread.
    const TNewUnitSymbolEvent event = FEvent;
    // The listener also gets a reference, with which it can keep the unit beyond the call.
    if (event) event(this, ref->Unit(), IPtr<IInterface>(ref.get()));
}

// The returned reference keeps the unit alive, so callers read it without a lock even when a newer
// one replaces FLast meanwhile.
IPtr<Symbols::TUnitSymbolRef> TUnitManager::LastUnit() const
{
    std::lock_guard g(FMutex);
    return FLast;
}

std::optional<TRoutineInfo> TUnitManager::FindMethod(qsizetype Pos) const
{
    const auto last = LastUnit();
    if (!last) return std::nullopt;
    const Symbols::TProcSymbol* best = nullptr;
    qsizetype bestLength = 0;
    for (const Symbols::TProcSymbol* p : last->Unit()->AllRoutines) {
        for (const auto& [from, to] : {std::pair{p->DeclStart, p->DeclEnd}, {p->ImplStart, p->ImplEnd}}) {
            // A negative start marks a missing range, and both ends count as inside. With a host
            // at 100 to 400 and a nested routine at 150 to 200, Pos 160 lies in both; the length
            // 50 beats 300 and the nested one is returned. Of equal lengths the first found stays.
            if (from < 0 || Pos < from || Pos > to) continue;
            // The innermost range wins (a nested routine inside its host).
            if (!best || to - from < bestLength) {
                best = p;
                bestLength = to - from;
            }
        }
    }
    return best ? std::optional(pumInfo(*best)) : std::nullopt;
}

// Compares both names without regard to case and returns the first match, so of several overloads
// the one listed first is found. An empty ClassName matches only routines that have none.
std::optional<TRoutineInfo> TUnitManager::FindMethodByName(const QString& ClassName, const QString& MethodName) const
{
    const auto last = LastUnit();
    if (!last) return std::nullopt;
    for (const Symbols::TProcSymbol* p : last->Unit()->AllRoutines)
        if (pumSame(p->ClassName, ClassName) && pumSame(p->Name, MethodName)) return pumInfo(*p);
    return std::nullopt;
}

int TUnitManager::GetSourcePositionType(qsizetype Pos) const
{
    const auto last = LastUnit();
    if (!last) return sptNone;
    const TPasUnit& u = last->Unit()->Parsed;
    const auto inSpan = [&](const TPasSpan& s) { return s.IsValid() && Pos >= s.Start.Offset && Pos <= s.End.Offset; };
    // The order of the tests decides. The uses clauses lie inside the sections and must be asked
    // first, and a place in the implementation is also past the interface's start. With the
    // sections starting at 20 and 500, Pos 600 gives sptImplementation, 300 sptInterface and 10
    // sptNone.
    if (inSpan(u.InterfaceUses.Span)) return sptInterfaceUses;
    if (inSpan(u.ImplementationUses.Span)) return sptImplementationUses;
    if (u.ImplementationStart.IsValid() && Pos >= u.ImplementationStart.Offset) return sptImplementation;
    if (u.InterfaceStart.IsValid() && Pos >= u.InterfaceStart.Offset) return sptInterface;
    return sptNone;
}

qsizetype TUnitManager::GetSourcePositionLocation(int Type) const
{
    const auto last = LastUnit();
    if (!last) return -1;
    const TPasUnit& u = last->Unit()->Parsed;
    switch (Type) {
    case sptInterface: return u.InterfaceStart.Offset;
    case sptImplementation: return u.ImplementationStart.Offset;
    case sptInterfaceUses:
        // Without a uses clause the start of its section is given instead.
        return u.InterfaceUses.Span.IsValid() ? u.InterfaceUses.Span.Start.Offset : u.InterfaceStart.Offset;
    case sptImplementationUses:
        return u.ImplementationUses.Span.IsValid() ? u.ImplementationUses.Span.Start.Offset
                                                   : u.ImplementationStart.Offset;
    default: return -1;
    }
}

namespace {

// One mutex guards both tables. The keys are file names as they were passed in, so two spellings
// of one path get two managers.
struct PumCache {
    std::mutex Mutex;
    QHash<QString, IPtr<TUnitManager>> Units;
    QHash<QString, std::shared_ptr<TPascalClassManager>> Classes;
};

PumCache& pumCache()
{
    static PumCache cache;
    return cache;
}

} // namespace

IPtr<TUnitManager> ManagerCache::GetUnitManager(const IPtr<Updaters::IModule>& Module)
{
    return Module ? GetUnitManager(Module->GetFileName()) : IPtr<TUnitManager>();
}

IPtr<TUnitManager> ManagerCache::GetUnitManager(const QString& FileName)
{
    if (FileName.isEmpty()) return {};
    PumCache& c = pumCache();
    std::lock_guard g(c.Mutex);
    // Looking up adds an empty entry, filled at once under the same lock, so threads asking for
    // one file share one manager.
    IPtr<TUnitManager>& m = c.Units[FileName];
    if (!m) m = IPtr<TUnitManager>(new TUnitManager(FileName));
    return m;
}

TPascalClassManager* ManagerCache::GetClassManager(const IPtr<Updaters::IModule>& Module)
{
    return Module ? GetClassManager(Module->GetFileName()) : nullptr;
}

TPascalClassManager* ManagerCache::GetClassManager(const QString& FileName)
{
    if (FileName.isEmpty()) return nullptr;
    PumCache& c = pumCache();
    std::lock_guard g(c.Mutex);
    auto& m = c.Classes[FileName];
    if (!m) m = std::make_shared<TPascalClassManager>(FileName);
    // The cache stays the owner; the plain pointer holds only until Clear.
    return m.get();
}

QList<IPtr<TUnitManager>> ManagerCache::UnitManagers()
{
    PumCache& c = pumCache();
    std::lock_guard g(c.Mutex);
    // A copy of the references, so callers can work with the managers without holding the cache's
    // lock.
    return c.Units.values();
}

void ManagerCache::Clear()
{
    // Gives the worker up to ten seconds to finish; the tables are emptied even if it did not. A
    // job still waiting keeps its manager alive through its own reference.
    ParseThread().WaitIdle(10000);
    PumCache& c = pumCache();
    std::lock_guard g(c.Mutex);
    c.Units.clear();
    c.Classes.clear();
}

// The worker and its queue. Mutex guards the lists and flags and is released while a job or a
// destructor runs. Busy and Running show the waiting threads what is going on meanwhile.
struct TParseThread::Impl {
    struct Job {
        IPtr<TUnitManager> Manager;
        QString Text;
        quint64 Generation;
        IPtr<IParseThreadParser> Parser; // a client's run instead of a unit's parse
    };
    std::vector<IPtr<IParseThreadParser>> Parsers;
    // Set only during a client's run, null during a unit's parse; RemoveParser waits on it.
    IPtr<IParseThreadParser> Running;
    std::mutex Mutex;
    // Wake is for the worker, Idle for WaitIdle and RemoveParser. Idle is signalled after each
    // job, even with more waiting, so those two test their own conditions again.
    std::condition_variable Wake, Idle;
    std::deque<Job> Jobs;
    std::vector<IPtr<IInterface>> Garbage;
    bool Busy = false;
    bool Stop = false;
    // Atomic, so that Requests() reads it without the lock.
    std::atomic<quint64> Requests{0};
    std::thread Worker;

    void Run()
    {
        std::unique_lock l(Mutex);
        for (;;) {
            Wake.wait(l, [&] { return Stop || !Jobs.empty() || !Garbage.empty(); });
            if (!Garbage.empty()) {
                // Taken out of the list first, because the destructors run by clear() may take
                // other locks or call Dispose, which needs Mutex.
                std::vector<IPtr<IInterface>> garbage = std::exchange(Garbage, {});
                Busy = true;
                l.unlock();
                garbage.clear();
                l.lock();
                Busy = false;
                if (Jobs.empty() && Garbage.empty()) Idle.notify_all();
                continue;
            }
            // With no garbage and no jobs, only Stop can have ended the wait. Jobs still queued
            // are thus worked off before the thread ends, unless Shutdown has cleared them.
            if (Jobs.empty()) break;
            Job job = std::move(Jobs.front());
            Jobs.pop_front();
            Busy = true;
            Running = job.Parser;
            l.unlock();
            try {
                if (job.Parser) job.Parser->Parse();
                else job.Manager->ParseAndDeliver(job.Text, job.Generation);
            } catch (...) {
                qCWarning(lcOrnithHostCore, "Parsing or delivering a unit failed: %s",
                          qUtf8Printable(currentExceptionText()));
                // A failing listener does not end the thread.
            }
            // Let go before the lock is taken again, as this may be the manager's last reference
            // and its destructor would then run here.
            job.Manager = nullptr;
            job.Parser = nullptr;
            l.lock();
            Busy = false;
            Running = nullptr;
            Idle.notify_all();
        }
        Idle.notify_all();
    }
};

TParseThread::TParseThread() : d(new Impl) {}

namespace {
// Set when the process's parse thread object is gone (at exit): what is
// handed to it afterwards is released at once.
std::atomic<bool> pumThreadGone{false};
} // namespace

TParseThread::~TParseThread()
{
    // The worker uses the Impl and must have ended before it is deleted.
    Shutdown();
    if (this == &ParseThread()) {
        pumThreadGone = true; // the address only
        // The host's scheduler no longer wakes a thread whose code goes.
        kx::setParseThreadWake({});
    }
    delete d;
}

void TParseThread::Queue(const IPtr<TUnitManager>& Manager, const QString& Text, quint64 Generation)
{
    std::lock_guard l(d->Mutex);
    ++d->Requests;
    // A newer request of the manager replaces one still waiting.
    std::erase_if(d->Jobs, [&](const Impl::Job& j) { return !j.Parser && j.Manager == Manager; });
    d->Jobs.push_back({Manager, Text, Generation, {}});
    // Not joinable means never started or joined by Shutdown; in both cases the next request
    // starts a worker, and Stop must be false by then or it could end at once.
    if (!d->Worker.joinable()) {
        d->Stop = false;
        d->Worker = std::thread([this] { d->Run(); });
    }
    d->Wake.notify_one();
}

void TParseThread::Modified()
{
    for (const IPtr<TUnitManager>& m : ManagerCache::UnitManagers()) m->Modified();
    std::vector<IPtr<IParseThreadParser>> parsers;
    {
        std::lock_guard l(d->Mutex);
        parsers = d->Parsers;
    }
    // Outside the lock: a client may take its texts while the worker runs it.
    for (const IPtr<IParseThreadParser>& p : parsers) p->Prepare();
    std::lock_guard l(d->Mutex);
    // The unit managers have queued their own parses by now; what follows concerns the clients
    // alone.
    if (d->Parsers.empty()) return;
    ++d->Requests;
    // The current list is used, not the copy, so a client removed during the Prepare calls is not
    // queued again.
    for (const IPtr<IParseThreadParser>& p : d->Parsers) {
        // A newer request of the client replaces one still waiting.
        std::erase_if(d->Jobs, [&](const Impl::Job& j) { return j.Parser == p; });
        d->Jobs.push_back({{}, {}, 0, p});
    }
    if (!d->Worker.joinable()) {
        d->Stop = false;
        d->Worker = std::thread([this] { d->Run(); });
    }
    d->Wake.notify_one();
}

void TParseThread::AddParser(const IPtr<IParseThreadParser>& Parser)
{
    if (!Parser) return;
    std::lock_guard l(d->Mutex);
    if (std::find(d->Parsers.begin(), d->Parsers.end(), Parser) == d->Parsers.end()) d->Parsers.push_back(Parser);
}

void TParseThread::RemoveParser(const IPtr<IParseThreadParser>& Parser)
{
    std::vector<Impl::Job> dropped; // let go outside the lock
    std::unique_lock l(d->Mutex);
    std::erase(d->Parsers, Parser);
    for (auto it = d->Jobs.begin(); it != d->Jobs.end();) {
        if (it->Parser == Parser) {
            dropped.push_back(std::move(*it));
            it = d->Jobs.erase(it);
        } else {
            ++it;
        }
    }
    // After this the client is no longer running and may be taken down. On the worker itself, when
    // a client removes itself from its own run, waiting would never end, so it is left out.
    if (std::this_thread::get_id() != d->Worker.get_id()) d->Idle.wait(l, [&] { return d->Running != Parser; });
}

bool TParseThread::WaitIdle(int TimeoutMs)
{
    std::unique_lock l(d->Mutex);
    // Busy is needed besides the empty lists, since a job being run has already left its list.
    // False means the time ran out, as it must when called from within a job.
    return d->Idle.wait_for(l, std::chrono::milliseconds(TimeoutMs),
                            [&] { return d->Jobs.empty() && d->Garbage.empty() && !d->Busy; });
}

quint64 TParseThread::Requests() const { return d->Requests.load(); }

void TParseThread::Shutdown()
{
    std::vector<IPtr<IInterface>> garbage;
    {
        std::lock_guard l(d->Mutex);
        d->Stop = true;
        d->Jobs.clear();
        d->Wake.notify_all();
    }
    // Joined without the lock, which the worker needs in order to finish. A job already running is
    // completed; those waiting were dropped above.
    if (d->Worker.joinable()) d->Worker.join();
    {
        std::lock_guard l(d->Mutex);
        // What no worker has released goes with the local list, after the lock.
        garbage = std::exchange(d->Garbage, {});
    }
}

void TParseThread::Dispose(IPtr<IInterface> Object)
{
    // Once the thread object is gone, d must not be touched; the reference then ends with the
    // parameter, on the caller's thread.
    if (!Object || pumThreadGone) return;
    std::lock_guard l(d->Mutex);
    ++d->Requests;
    d->Garbage.push_back(std::move(Object));
    if (!d->Worker.joinable()) {
        d->Stop = false;
        d->Worker = std::thread([this] { d->Run(); });
    }
    d->Wake.notify_one();
}

TParseThread& ParseThread()
{
    static TParseThread thread;
    // The host's explorers wake it through the parse scheduler.
    static const bool woken = [] {
        // Registered once, on the first call of ParseThread, so the explorers can wake nothing
        // before someone has asked for the thread.
        kx::setParseThreadWake([] { ParseThread().Modified(); });
        return true;
    }();
    Q_UNUSED(woken);
    return thread;
}

} // namespace Pasmgr
