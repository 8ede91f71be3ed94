// The host's unit managers: one per module (source file), the parser's view
// of the unit.  A manager takes the module's text (its open editor's, else
// the file's) on the caller's thread, has it parsed on the host's parse
// thread and delivers each new unit symbol, with the display reference
// that keeps it alive, through its new-unit-symbol callback, on the thread
// that parsed.  It keeps the last parse for the places navigation asks
// for: the routine at a position, a method by name, the kind of section a
// position lies in and where each kind starts.
//
// Position types: 1 the interface section, 2 the implementation section,
// 3 the interface uses clause, 4 the implementation uses clause (0: none).
#pragma once

#include "ornithhostcore/Export.h"
#include "ornithhostcore/PascalCodeUpdater.h"
#include "ornithhostcore/PascalUnitSymbols.h"
#include "ornithhostcore/Updaters.h"

#include "rtl/Interfaces.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace Pasmgr {

class TUnitManager;

using TNewUnitSymbolEvent =
    std::function<void(TUnitManager* Sender, Symbols::TUnitSymbol* UnitSymbol, const IPtr<IInterface>& DisplayRef)>;

// The places of one routine or method.
struct TRoutineInfo {
    QString Handle, Name, ClassName;
    qsizetype DeclStart = -1, DeclEnd = -1;
    qsizetype ImplStart = -1, ImplEnd = -1;
    qsizetype BodyStart = -1, CodePos = -1;
};

inline constexpr int sptNone = 0, sptInterface = 1, sptImplementation = 2, sptInterfaceUses = 3,
                     sptImplementationUses = 4;

class ORNITHHOSTCORE_EXPORT TUnitManager : public TInterfacedObject, public IInterface {
public:
    KX_INTERFACES(IInterface)
    explicit TUnitManager(QString FileName);
    ~TUnitManager() override;

    QString FileName() const { return FFileName; }
    // Reads the module's name from its text; false when it has none (yet).
    bool FindModuleName();
    bool ModuleNameFound() const;
    QString ModuleName() const;

    // The callback and the object it serves (Target identifies it).
    void SetNewUnitSymbol(void* Target, TNewUnitSymbolEvent Event);
    void* NewUnitSymbolTarget() const;
    bool HasNewUnitSymbol() const;
    // Clears the callback when it serves Target; waits for a delivery in
    // progress on another thread.  The callback may call it while it runs.
    // What the manager keeps for the refresh after an edit goes soon after
    // (on the parse thread) unless a listener comes back.
    void DetachNewUnitSymbol(void* Target);
    // Drops that state now unless someone listens.
    void DropIncrementalState();

    // Takes the text and has it parsed on the parse thread; the result is
    // delivered even when the text did not change.
    void Refresh();
    // Parses now on the calling thread and delivers.
    void Parse();
    // The module changed: takes the text again and has it parsed when it differs.
    void Modified();

    // The routine whose declaration or implementation holds Pos.
    std::optional<TRoutineInfo> FindMethod(qsizetype Pos) const;
    // ClassName: the class's full name; empty for a routine of the unit.
    std::optional<TRoutineInfo> FindMethodByName(const QString& ClassName, const QString& MethodName) const;
    int GetSourcePositionType(qsizetype Pos) const;
    // Where a position type's part starts; -1 when the unit has none.
    qsizetype GetSourcePositionLocation(int Type) const;

    // The last parse (null before the first).
    IPtr<Symbols::TUnitSymbolRef> LastUnit() const;
    // How many parses finished (each delivered or superseded).
    int ParseCount() const { return FParseCount.load(); }

    // The parse thread's entry: parse Text of Generation and deliver unless superseded.
    void ParseAndDeliver(const QString& Text, quint64 Generation);

private:
    struct TIncremental;
    QString ReadText() const;
    // The unit of Text: taken up from the last one where that pays.
    IPtr<Symbols::TUnitSymbolRef> BuildUnit(const QString& Text);
    QString FFileName;
    std::mutex FIncMutex;               // FInc
    std::unique_ptr<TIncremental> FInc; // the last parse's tokens, trail and unit, while someone listens
    mutable std::mutex FMutex;          // the fields below
    QString FModuleName;
    QString FQueuedText;
    bool FHasQueued = false;
    quint64 FGeneration = 0;
    quint64 FDelivered = 0;
    IPtr<Symbols::TUnitSymbolRef> FLast;
    std::recursive_mutex FCallbackMutex; // held while delivering
    void* FTarget = nullptr;
    TNewUnitSymbolEvent FEvent;
    std::atomic<int> FParseCount{0};
};

// The managers of the process, one per file.
class ORNITHHOSTCORE_EXPORT ManagerCache {
public:
    static IPtr<TUnitManager> GetUnitManager(const IPtr<Updaters::IModule>& Module);
    static IPtr<TUnitManager> GetUnitManager(const QString& FileName);
    // The class manager of the module's file (owned by the cache).
    static TPascalClassManager* GetClassManager(const IPtr<Updaters::IModule>& Module);
    static TPascalClassManager* GetClassManager(const QString& FileName);
    static QList<IPtr<TUnitManager>> UnitManagers();
    // Forgets every manager (the parse thread finishes its work first).
    static void Clear();
};

// A client of the parse thread: Modified wakes it, and the worker then runs
// its Parse (a newer wake replaces one still waiting).  Prepare runs first,
// on the thread that calls Modified (the main thread), before the run is
// queued: there a client takes the texts its Parse reads, so that the
// worker never reads an editor or the module list the main thread edits.
struct IParseThreadParser : IInterface {
    KX_INTERFACE(IParseThreadParser, IInterface, "{9D4E27B1-6C08-4F3A-B5D2-81E7A03C6F19}");
    virtual void Prepare() {}
    virtual void Parse() = 0;
};

// The host's parse thread: one worker for every manager and client; a
// newer request of a manager or client replaces one still waiting.
class ORNITHHOSTCORE_EXPORT TParseThread {
public:
    TParseThread();
    ~TParseThread();
    // Something changed: every manager takes its text again and every
    // client's Prepare runs (on the caller's thread), and every client's
    // Parse is queued for the worker.
    void Modified();
    // Clients; Remove drops the client's waiting run and waits for a
    // running one to end (unless called on the worker).
    void AddParser(const IPtr<IParseThreadParser>& Parser);
    void RemoveParser(const IPtr<IParseThreadParser>& Parser);
    void Queue(const IPtr<TUnitManager>& Manager, const QString& Text, quint64 Generation);
    // Waits until no request waits or runs; false after TimeoutMs.
    bool WaitIdle(int TimeoutMs);
    // How many requests (a manager's, a client's, a release) were handed to
    // the thread so far: a wait for quiet compares it before and after a
    // round of events, and is done when the round handed over nothing.
    quint64 Requests() const;
    // Ends the worker (it starts again on the next request).
    void Shutdown();
    // Releases Object on the worker, after the request it may be serving:
    // what the last reference to an old unit frees does not hold up a delivery.
    void Dispose(IPtr<IInterface> Object);

private:
    struct Impl;
    Impl* d;
};
ORNITHHOSTCORE_EXPORT TParseThread& ParseThread();

} // namespace Pasmgr
