// The remote kernel: the agent of a connection profile runs the debugger
// front end; requests, interrupts and log lines go out on a write channel,
// replies come in on a read channel that blocks in GDBGetReply on the
// session's output thread.
#include "nativedebugengine/GDBKernel.h"

#include "connectionprofiles/RemoteProfileManager.h"
#include "hostdesign/RemoteProfileIntf.h"
#include "hostdesign/ToolsAPI.h"
#include "remoteagentclient/RAClientBase.h"

#include <chrono>
#include <thread>

using RemoteProfileManager::IRemoteProfile;

// Runs a debugger session over two connections cloned from one profile, so that a reader blocked
// waiting for output does not hold up requests or interrupts. Start connects both and obtains the
// session id that later calls on either channel pass along. FWriteLock guards the write channel,
// while the read channel is used without it. Stop ends the session through the write channel,
// which also releases the reader, and the destructor waits for that reader before deleting its
// channel.
TGDBRemoteKernel::TGDBRemoteKernel(const QString& RemoteProfile, const QString& LauncherPath,
                                   std::int32_t PrepCommandId)
    : TGDBKernel(LauncherPath, QString()), FRemoteProfile(RemoteProfile), FRemoteLauncher(LauncherPath),
      FPrepCommandId(PrepCommandId)
{}

TGDBRemoteKernel::~TGDBRemoteKernel()
{
    // Has to come first: it needs the write channel, and without it a blocked reader would keep
    // the wait below from ending.
    Stop();
    {
        QMutexLocker l(&FWriteLock);
        // Under the lock, so a request or log line in progress on another thread finishes first;
        // later ones find null and do nothing.
        delete FWriteChannel;
        FWriteChannel = nullptr;
    }
    // The stop released a reader waiting in GDBGetReply.
    while (FChannelReplyBusy.load()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    delete FReadChannel;
    FReadChannel = nullptr;
}

std::uint64_t TGDBRemoteKernel::GetCapabilities() { return FWriteChannel ? FRemoteCapabilities : 0; }

void TGDBRemoteKernel::SetCapabilites(std::uint64_t Value)
{
    if (FWriteChannel) FRemoteCapabilities = Value;
}

bool TGDBRemoteKernel::Start()
{
    FLastError.clear();
    if (auto services = Supports<IOTARemoteProfileServices>(KestrixIDEServices())) {
        // An unknown name gives no profile: that is "cannot connect".
        auto profile = Supports<IRemoteProfile>(services->GetProfile(FRemoteProfile));
        if (!profile) FLastError = QStringLiteral("Connection profile '%1' cannot be used").arg(FRemoteProfile);
        if (profile) {
            // A separate client for reading, since GDBGetReply occupies its connection while it
            // waits.
            FReadChannel = profile->CloneClient();
            if (FReadChannel) FReadChannel->Connect(nullptr);
            QMutexLocker l(&FWriteLock);
            FWriteChannel = profile->CloneClient();
            if (FWriteChannel) FWriteChannel->Connect(nullptr);
        }
    } else {
        FLastError = QStringLiteral("The remote profile service is not available");
    }
    // Taken anew; the lock above ended with its block. It covers both the check and GDBStart.
    QMutexLocker l(&FWriteLock);
    if (!FReadChannel || !FWriteChannel || !FReadChannel->IsConnected() || !FWriteChannel->IsConnected()) {
        // The read channel's error text wins. If the write channel has a text of its own, nothing
        // is stored here, because GetLastError prefers that text anyway.
        if (FReadChannel && !FReadChannel->GetLastError().isEmpty()) FLastError = FReadChannel->GetLastError();
        else if (FWriteChannel && FWriteChannel->GetLastError().isEmpty())
            FLastError = QStringLiteral("Connection to '%1' on port %2 failed")
                             .arg(FWriteChannel->HostName())
                             .arg(FWriteChannel->Port());
        return false;
    }
    std::uint64_t entry = 0, caps = 0;
    std::int32_t id = -1;
    const bool ok = FWriteChannel->GDBStart(FRemoteLauncher, FPrepCommandId, KernelType(), id, entry, caps);
    if (ok) {
        // Taken over only on success, so a refused start leaves the id and capabilities as they
        // were.
        FId = id;
        SetEntryPoint(entry);
        FRemoteCapabilities = caps;
    }
    return ok;
}

bool TGDBRemoteKernel::SendRequest(const QString& Request)
{
    QMutexLocker l(&FWriteLock);
    return FWriteChannel && FWriteChannel->GDBSendRequest(FId, Request);
}

bool TGDBRemoteKernel::GetReply(QString& Reply)
{
    if (!FReadChannel) return false;
    // Set before FAgentStopped is read. Either this call sees the stop and does not enter the
    // channel, or the destructor sees the flag and waits.
    FChannelReplyBusy = true;
    const bool ok = !FAgentStopped.load() && FReadChannel->GDBGetReply(FId, Reply);
    FChannelReplyBusy = false;
    return ok;
}

void TGDBRemoteKernel::Interrupt(std::int32_t Pid)
{
    QMutexLocker l(&FWriteLock);
    if (FWriteChannel) FWriteChannel->GDBInterrupt(FId, Pid);
}

void TGDBRemoteKernel::Terminate(std::int32_t Pid)
{
    // The agent signals only processes of the debug session; a pid of 1 or
    // less is never sent.
    if (Pid <= 1) return;
    QMutexLocker l(&FWriteLock);
    if (FWriteChannel) FWriteChannel->GDBTerminate(FId, Pid);
}

void TGDBRemoteKernel::Log(const QString& Value, bool IncludeCRLF)
{
    QMutexLocker l(&FWriteLock);
    if (FWriteChannel && FWriteChannel->IsConnected()) FWriteChannel->GDBLog(FId, Value, IncludeCRLF);
}

QString TGDBRemoteKernel::GetLastError(bool ReadError)
{
    // The read channel's text is fetched without FWriteLock, which does not guard that channel.
    if (ReadError) return FReadChannel ? FReadChannel->GetLastError() : QString();
    QMutexLocker l(&FWriteLock);
    if (!FWriteChannel) return FLastError;
    const QString e = FWriteChannel->GetLastError();
    // FLastError covers failures the channel has no text for, such as an unusable profile.
    return e.isEmpty() ? FLastError : e;
}

void TGDBRemoteKernel::Stop()
{
    FStopping = true;
    // The agent is told once, even when the destructor follows an explicit Stop. The flag is
    // raised before the lock is taken, so GetReply refuses new reads at once.
    if (FAgentStopped.exchange(true)) return;
    QMutexLocker l(&FWriteLock);
    // An id of -1 means no session was started, so there is nothing to end.
    if (FWriteChannel && FWriteChannel->IsConnected() && FId != -1) FWriteChannel->GDBStop(FId);
}
