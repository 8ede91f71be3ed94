// The host's unit managers, their cache and the parse thread (see
// PascalUnitManager.h).
#include "ornithhostcore/PascalUnitManager.h"

#include "hostdesign/EditorAPI.h"

#include <QFile>
#include <QHash>

#include <condition_variable>
#include <deque>
#include <memory>
#include <thread>

namespace Pasmgr {

namespace {

bool pumSame(QStringView A, QStringView B) { return A.compare(B, Qt::CaseInsensitive) == 0; }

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

TUnitManager::TUnitManager(QString FileName) : FFileName(std::move(FileName)) {}

TUnitManager::~TUnitManager() = default;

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
    std::lock_guard c(FCallbackMutex);
    FTarget = Target;
    FEvent = std::move(Event);
}

void* TUnitManager::NewUnitSymbolTarget() const
{
    auto& m = const_cast<std::recursive_mutex&>(FCallbackMutex);
    std::lock_guard c(m);
    return FEvent ? FTarget : nullptr;
}

bool TUnitManager::HasNewUnitSymbol() const { return NewUnitSymbolTarget() != nullptr; }

void TUnitManager::DetachNewUnitSymbol(void* Target)
{
    std::lock_guard c(FCallbackMutex);
    if (FTarget != Target) return;
    FTarget = nullptr;
    FEvent = nullptr;
}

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
        if (FHasQueued && FQueuedText == text) return;
        gen = ++FGeneration;
        FQueuedText = text;
        FHasQueued = true;
    }
    ParseThread().Queue(IPtr<TUnitManager>(this), text, gen);
}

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
    IPtr<Symbols::TUnitSymbolRef> ref(new Symbols::TUnitSymbolRef(Symbols::BuildUnitSymbols(Text)));
    ++FParseCount;
    std::lock_guard c(FCallbackMutex);
    {
        std::lock_guard g(FMutex);
        if (Generation < FDelivered) return;
        FDelivered = Generation;
        FLast = ref;
        if (!ref->Unit()->Name.isEmpty()) FModuleName = ref->Unit()->Name;
    }
    // A copy: the listener may detach itself (or go) while it runs, which
    // clears FEvent on this very thread.
    const TNewUnitSymbolEvent event = FEvent;
    if (event) event(this, ref->Unit(), IPtr<IInterface>(ref.get()));
}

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
    case sptInterfaceUses: return u.InterfaceUses.Span.IsValid() ? u.InterfaceUses.Span.Start.Offset : u.InterfaceStart.Offset;
    case sptImplementationUses:
        return u.ImplementationUses.Span.IsValid() ? u.ImplementationUses.Span.Start.Offset : u.ImplementationStart.Offset;
    default: return -1;
    }
}

namespace {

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
    return m.get();
}

QList<IPtr<TUnitManager>> ManagerCache::UnitManagers()
{
    PumCache& c = pumCache();
    std::lock_guard g(c.Mutex);
    return c.Units.values();
}

void ManagerCache::Clear()
{
    ParseThread().WaitIdle(10000);
    PumCache& c = pumCache();
    std::lock_guard g(c.Mutex);
    c.Units.clear();
    c.Classes.clear();
}

struct TParseThread::Impl {
    struct Job {
        IPtr<TUnitManager> Manager;
        QString Text;
        quint64 Generation;
    };
    std::mutex Mutex;
    std::condition_variable Wake, Idle;
    std::deque<Job> Jobs;
    bool Busy = false;
    bool Stop = false;
    std::thread Worker;

    void Run()
    {
        std::unique_lock l(Mutex);
        for (;;) {
            Wake.wait(l, [&] { return Stop || !Jobs.empty(); });
            if (Jobs.empty()) break;
            Job job = std::move(Jobs.front());
            Jobs.pop_front();
            Busy = true;
            l.unlock();
            try {
                job.Manager->ParseAndDeliver(job.Text, job.Generation);
            } catch (...) {
                // A failing listener does not end the thread.
            }
            job.Manager = nullptr;
            l.lock();
            Busy = false;
            if (Jobs.empty()) Idle.notify_all();
        }
        Idle.notify_all();
    }
};

TParseThread::TParseThread() : d(new Impl) {}

TParseThread::~TParseThread()
{
    Shutdown();
    delete d;
}

void TParseThread::Queue(const IPtr<TUnitManager>& Manager, const QString& Text, quint64 Generation)
{
    std::lock_guard l(d->Mutex);
    // A newer request of the manager replaces one still waiting.
    std::erase_if(d->Jobs, [&](const Impl::Job& j) { return j.Manager == Manager; });
    d->Jobs.push_back({Manager, Text, Generation});
    if (!d->Worker.joinable()) {
        d->Stop = false;
        d->Worker = std::thread([this] { d->Run(); });
    }
    d->Wake.notify_one();
}

void TParseThread::Modified()
{
    for (const IPtr<TUnitManager>& m : ManagerCache::UnitManagers()) m->Modified();
}

bool TParseThread::WaitIdle(int TimeoutMs)
{
    std::unique_lock l(d->Mutex);
    return d->Idle.wait_for(l, std::chrono::milliseconds(TimeoutMs), [&] { return d->Jobs.empty() && !d->Busy; });
}

void TParseThread::Shutdown()
{
    {
        std::lock_guard l(d->Mutex);
        d->Stop = true;
        d->Jobs.clear();
        d->Wake.notify_all();
    }
    if (d->Worker.joinable()) d->Worker.join();
}

TParseThread& ParseThread()
{
    static TParseThread thread;
    return thread;
}

} // namespace Pasmgr
