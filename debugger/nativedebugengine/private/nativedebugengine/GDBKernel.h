// Kernels: the transport between one debug session and its debugger front
// end.  TGDBKernel starts the front end as a child process on pipes,
// TLLDBKernel is its LLDB-dialect variant, TGDBRemoteKernel relays through
// the remote agent.  Each kernel also owns the capability word that tells
// the session what its front end can do.
#pragma once

#include "nativedebugengine/Export.h"

#include <QByteArray>
#include <QMutex>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>

namespace RAClientBase {
class TRAClient;
}
class QFile;

// Bits of the kernel capability word.
namespace KernelCaps {
inline constexpr std::uint64_t ThreadNotification = 1u << 0;
inline constexpr std::uint64_t ThreadInfoCommand = 1u << 1;
inline constexpr std::uint64_t NewConsoleOption = 1u << 2;
inline constexpr std::uint64_t TimingsEnableCommand = 1u << 3;
inline constexpr std::uint64_t ExecAbortCommand = 1u << 4;
inline constexpr std::uint64_t ExecInterruptCommand = 1u << 5;
inline constexpr std::uint64_t PidInfoCommand = 1u << 6;
inline constexpr std::uint64_t PidNotification = 1u << 7;
inline constexpr std::uint64_t PromptCRLF = 1u << 8;
inline constexpr std::uint64_t StopOnEntryPoint = 1u << 9;
inline constexpr std::uint64_t DisableTimings = 1u << 10;
inline constexpr std::uint64_t MinGW = 1u << 11;
inline constexpr std::uint64_t Apple = 1u << 12;
inline constexpr std::uint64_t Android = 1u << 13;
inline constexpr std::uint64_t LanguageChangedNotification = 1u << 14;
inline constexpr std::uint64_t LLDB = 1u << 15;
inline constexpr std::uint64_t Linux = 1u << 16;
inline constexpr std::uint64_t OutriderConsole = 1u << 17;
} // namespace KernelCaps

class NATIVEDEBUGENGINE_EXPORT TGDBKernel {
public:
    // An empty launcher path means the default front end ("gdb.exe", found
    // as "gdb" here).  The command file, when given, is passed with the
    // command-file option and deleted when the kernel goes.
    TGDBKernel(const QString& LauncherPath, const QString& CommandFile);
    virtual ~TGDBKernel();
    TGDBKernel(const TGDBKernel&) = delete;
    TGDBKernel& operator=(const TGDBKernel&) = delete;

    virtual std::uint64_t GetCapabilities();
    virtual void SetCapabilites(std::uint64_t Value);
    virtual QString GetCommandFileOption();
    // Whether output that stopped without a prompt is to be delivered;
    // Start is 0 before the first call of a reply.
    virtual bool TimeOutExpired(double& Start);
    // Never signals a pid of 1 or less, nor a process that is not the
    // front end's debuggee.
    virtual void Terminate(std::int32_t Pid);
    virtual void Interrupt(std::int32_t Pid);
    virtual void Log(const QString& Value, bool IncludeCRLF);
    // False with the last error set; never raises.
    virtual bool Start();
    virtual bool SendRequest(const QString& Request);
    // Blocks (on the output thread) until a whole reply came, without the
    // prompt; false with the last read error when the front end is gone or
    // the kernel was stopped.
    virtual bool GetReply(QString& Reply);
    virtual QString GetLastError(bool ReadError);

    // Makes a waiting read end.
    virtual void Stop();
    // Whether a read waiting in GetReply wakes the main thread for the calls
    // the output thread queued quietly (TThread::QueueQuietly) before they
    // have waited QuietCallBoundMs.
    virtual bool WakesQuietCalls() const { return true; }
    static constexpr int QuietCallBoundMs = 20;

    bool SupportThreadNotification() { return Has(KernelCaps::ThreadNotification); }
    bool SupportThreadInfoCommand() { return Has(KernelCaps::ThreadInfoCommand); }
    bool SupportNewConsoleOption() { return Has(KernelCaps::NewConsoleOption); }
    bool SupportTimingsEnableCommand() { return Has(KernelCaps::TimingsEnableCommand); }
    bool SupportExecAbortCommand() { return Has(KernelCaps::ExecAbortCommand); }
    bool SupportExecInterruptCommand() { return Has(KernelCaps::ExecInterruptCommand); }
    bool SupportPidInfoCommand() { return Has(KernelCaps::PidInfoCommand); }
    bool SupportPidNotification() { return Has(KernelCaps::PidNotification); }
    bool SupportStopOnEntryPoint() { return Has(KernelCaps::StopOnEntryPoint); }
    bool SupportDisableTimings() { return Has(KernelCaps::DisableTimings); }
    bool IsMinGW() { return Has(KernelCaps::MinGW); }
    bool IsApple() { return Has(KernelCaps::Apple); }
    bool IsAndroid() { return Has(KernelCaps::Android); }
    bool SupportLanguageChangedNotification() { return Has(KernelCaps::LanguageChangedNotification); }
    bool IsLLDB() { return Has(KernelCaps::LLDB); }
    bool IsLinux() { return Has(KernelCaps::Linux); }
    bool SupportOutriderConsole() { return Has(KernelCaps::OutriderConsole); }

    // The prompt text that ends a reply, as the reply parser looks for it.
    QString GetEndOfLineMarker();

    QString LauncherPath() const { return FLauncherPath; }
    QString LauncherParams() const { return FLauncherParams; }
    std::int32_t KernelType() const { return FKernelType; }
    void SetKernelType(std::int32_t Value) { FKernelType = Value; }
    std::uint64_t EntryPoint() const { return FEntryPoint; }
    // Tests: an entry point as a remote kernel learns it from the agent.
    void SetEntryPointForTests(std::uint64_t Value) { FEntryPoint = Value; }
    bool ReplyBusy() const { return FReplyBusy.load(); }
    // The front end's process id (0 when none runs) and the log file path.
    std::int64_t FrontEndPid() const { return FFrontPid; }
    QString LogFileName() const;
    // The FIFO that interrupts androidgdb ("androidgdb" + pid in the user's
    // runtime folder).
    static QString AndroidInterruptPipeName(std::int64_t FrontEndPid);

protected:
    bool Has(std::uint64_t Bit) { return (GetCapabilities() & Bit) != 0; }
    // The bytes that end a reply on the pipe.
    // A fixed marker; without one the marker follows capability bit 8.
    void SetByteMarker(const QByteArray& Marker)
    {
        FByteMarker = Marker;
        FFixedMarker = true;
    }
    void SetLauncherParams(const QString& Params) { FLauncherParams = Params; }
    void SetEntryPoint(std::uint64_t Value) { FEntryPoint = Value; }

    QString FLastError;
    QString FLastReadError;
    std::atomic<bool> FStopping{false};

private:
    bool IsAndroidLauncher() const;
    bool OpenInterruptPipe();
    void OpenLog();
    void KillFrontEnd();
    // Whether the child has ended (reaped here).
    bool ChildGone();
    // Waits (bounded) for a front end asked to exit to end; answers whether
    // it ended by itself with code 0.
    bool EndsByItself();
    bool IsOwnDebuggee(std::int32_t Pid) const;

    QString FLauncherPath;
    std::int32_t FKernelType = 1;
    QString FCommandFile;
    QString FLauncherParams;
    std::uint64_t FCapabilities;
    std::uint64_t FEntryPoint = 0;
    QByteArray FByteMarker;
    bool FFixedMarker = false;
    std::atomic<bool> FRunning{false};
    std::atomic<bool> FReplyBusy{false};
    std::int64_t FFrontPid = 0;
    bool FReaped = false;
    bool FExitedCleanly = false;             // it ended with code 0 (not by a signal)
    std::atomic<bool> FExitRequested{false}; // "-gdb-exit" was sent
    QMutex FChildLock;
    int FStdIn = -1;  // our write end of the front end's input
    int FStdOut = -1; // our read end of its output
    int FWake[2] = {-1, -1};
    int FInterruptPipe = -1;
    QString FInterruptPipeName;
    QByteArray FBuffer;
    qsizetype FUsed = 0; // bytes of FBuffer not yet delivered
    QMutex FLogLock;
    std::unique_ptr<QFile> FLogFile;
    QString FLogPath;
};

class NATIVEDEBUGENGINE_EXPORT TLLDBKernel : public TGDBKernel {
public:
    TLLDBKernel(const QString& LauncherPath, const QString& CommandFile);
    QString GetCommandFileOption() override;
    // Answers true once 5000 ms have passed since its first call.
    bool TimeOutExpired(double& Start) override;
};

class NATIVEDEBUGENGINE_EXPORT TGDBRemoteKernel : public TGDBKernel {
public:
    TGDBRemoteKernel(const QString& RemoteProfile, const QString& LauncherPath, std::int32_t PrepCommandId);
    ~TGDBRemoteKernel() override;

    std::uint64_t GetCapabilities() override;
    void SetCapabilites(std::uint64_t Value) override;
    void Terminate(std::int32_t Pid) override;
    void Interrupt(std::int32_t Pid) override;
    void Log(const QString& Value, bool IncludeCRLF) override;
    bool Start() override;
    bool SendRequest(const QString& Request) override;
    bool GetReply(QString& Reply) override;
    QString GetLastError(bool ReadError) override;
    // Ends the agent's debug session, which releases a waiting GDBGetReply.
    void Stop() override;
    // The agent's read blocks without a bound.
    bool WakesQuietCalls() const override { return false; }

    std::int32_t Id() const { return FId; }

private:
    QString FRemoteProfile;
    QString FRemoteLauncher;
    std::int32_t FPrepCommandId;
    std::int32_t FId = -1;
    std::uint64_t FRemoteCapabilities = 0;
    RAClientBase::TRAClient* FReadChannel = nullptr;
    RAClientBase::TRAClient* FWriteChannel = nullptr;
    QMutex FWriteLock;
    std::atomic<bool> FChannelReplyBusy{false};
    std::atomic<bool> FAgentStopped{false};
};
