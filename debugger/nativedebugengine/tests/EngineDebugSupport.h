// The fixture of the engine's debugging suites: a session over a local
// front end (Debian's gdb with our vendor extension, or our LLDB-dialect
// front end), a breakpoint owner that records what it hears, a listener
// that also keeps the exceptions it was told of, and waits for stops.
#pragma once

#include "EngineTestSupport.h"
#include "ToolTruths.h"

#include "GDBProcess.h"
#include "GDBThread.h"
#include "nativedebugengine/GDBKernel.h"
#include "nativedebugengine/GDBProcessManager.h"

#include <memory>

namespace enginedebug {

struct FrontCase {
    const char* Name;
    bool LLDB;
};

// Records verifications and hits; stops at every hit.
class TRecordingOwner : public TInterfacedObject, public IGDBBreakpointListener {
public:
    KX_INTERFACES(IGDBBreakpointListener)
    struct Verified {
        bool Valid;
        std::int32_t Number;
        TGDBLocation Location;
    };
    void BreakpointHits(bool& ShouldStop, std::int32_t ThreadId, TGDBLocation& Location) override
    {
        ShouldStop = Stop;
        Hits << Location;
        HitThreads << ThreadId;
    }
    void BreakpointVerified(bool IsValid, std::int32_t Breakpoint, const TGDBLocation& Location) override
    {
        Verifications << Verified{IsValid, Breakpoint, Location};
    }
    bool Stop = true;
    QList<Verified> Verifications;
    QList<TGDBLocation> Hits;
    QList<std::int32_t> HitThreads;
};

class DebugFixture : public ::testing::TestWithParam<FrontCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FRuntime.isValid());
        FRuntimeEnv = std::make_unique<TScopedEnv>("XDG_RUNTIME_DIR", QFile::encodeName(FRuntime.path()));
        TGDBProcess::SetLocalLLDBKernel(GetParam().LLDB);
    }
    void TearDown() override
    {
        FSession = nullptr;
        PumpFor(100);
        TGDBProcess::SetLocalLLDBKernel(false);
        FRuntimeEnv.reset();
    }

    bool LLDB() const { return GetParam().LLDB; }
    IPtr<IGDBProcess> Create(const QString& Program, const QString& Args, TGDBLanguage Language = glC)
    {
        const QString platform = LLDB() ? QStringLiteral("OSX64") : QStringLiteral("Linux64");
        const QString launcher = LLDB() ? EnvPath("KX_LLDB_FRONT") : EnvPath("KX_VENDOR_GDB");
        FSession = TGDBProcessManager::CreateProcess(FListener, Program, Args, FRuntime.path(), QString(), platform,
                                                     Language, gcAMD64, launcher);
        return FSession;
    }
    TGDBProcess* Impl() { return dynamic_cast<TGDBProcess*>(FSession.get()); }
    QString Source(const QString& Name) const { return EnvPath("KX_DEBUGGEE_SOURCES") + QLatin1Char('/') + Name; }
    int Line(const QString& File, const char* Marker) const
    {
        return tooltruths::MarkerLine(Source(File), QLatin1String(Marker));
    }
    int Count(const char* Prefix) { return FListener->Count(QLatin1String(Prefix)); }
    QString Calls() { return FListener->Calls().join(QLatin1Char('\n')); }
    // Waits until the listener has heard N pauses in all.
    bool WaitPaused(int N)
    {
        return PumpUntil([&] { return Count("paused") >= N || Count("exited") > 0; }) && Count("paused") >= N;
    }
    bool WaitExited()
    {
        return PumpUntil([&] { return Count("exited") > 0; });
    }
    // Runs to a breakpoint on a marker line of a source; answers its owner.
    IPtr<TRecordingOwner> RunToMarker(const QString& File, const char* Marker)
    {
        IPtr<TRecordingOwner> owner(new TRecordingOwner);
        FSession->CreateSourceBreakpoint(File, Line(File, Marker), IPtr<IGDBBreakpointListener>(owner.get()));
        FSession->Run();
        return owner;
    }
    IPtr<IGDBThread> Current() { return FSession->GetThread(FSession->GetSuspendedThreadId()); }

    QTemporaryDir FRuntime;
    std::unique_ptr<TScopedEnv> FRuntimeEnv;
    IPtr<TExceptionListener> FListener{new TExceptionListener};
    IPtr<IGDBProcess> FSession;
};

inline const FrontCase kFronts[] = {{"LocalGdb", false}, {"LocalLLDB", true}};

inline std::string FrontName(const ::testing::TestParamInfo<FrontCase>& I) { return I.param.Name; }

} // namespace enginedebug
