// The service's remote operations that work with a profile's client: the
// common frame (client, callback parameters, connect, release), the simple
// client calls, connection tests, runs, the remote debugger, environment
// and launcher queries, and the listeners' connection and run answers.
#include "RemoteProfileInternal.h"
#include "RemoteProfileListener.h"

#include "hostcore/Folders.h"
#include "hostdesign/ExternalDevices.h"
#include "hostdesign/HostProgress.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Dialogs.h"

#include <QCoreApplication>

#include <memory>

namespace RemoteProfileManager {

// Runs operations on the remote machine through the client that belongs to a profile. The usual
// path takes the client, stores the caller's callback in FCallbackParams, connects if needed,
// makes one client call, then resets the parameters and releases the client; KX_FRAME_BEGIN packs
// this up, while Run spells it out because it also notifies and may work behind a progress form.
// The manager has a single FCallbackParams, which Retry and ConnectionAbort consult, so operations
// share it and must not overlap. TestConnection stays outside this and uses a client of its own.
QString ConnectionFailedMessage(const QString& HostName, int Port)
{
    // One pass over the pattern: a host name holding "%2" stays as it is.
    return QStringLiteral("Connection to '%1' on port %2 failed.\r\n\r\nPlease make sure that 'Outrider Server' is "
                          "running on the host machine and is configured to use port %2")
        .arg(HostName, QString::number(Port));
}

// ---- the common frame -------------------------------------------------------------------

TRAClient* TRemoteProfileManager::ClientFromProfile(const OTAProfile& Profile, bool SetSysRoot)
{
    // A profile that does not offer IRemoteProfile has no client, and the null result is handled
    // by EnsureConnected and FailureText. A client taken here is given back through
    // ReleaseProfileClient.
    const auto profile = Supports<IRemoteProfile>(Profile);
    return profile ? profile->GetClient(FPlatformSDK, SetSysRoot) : nullptr;
}

void TRemoteProfileManager::ReleaseProfileClient(const OTAProfile& Profile)
{
    if (const auto profile = Supports<IRemoteProfile>(Profile)) profile->ReleaseClient();
}

void TRemoteProfileManager::SetCallbackParams(const OTAConnectionCallback& ConnectionCallback,
                                              TOTAFileOverwriteControl OverwriteControl, const QString& FileProgressMsg,
                                              RAClientBase::IProgressListenerControl ListenerControl,
                                              const TOTAGetProfileFilesProgressCallback& ProgressCallback)
{
    // Replaces the whole set, so nothing from an earlier operation carries over into this one.
    FCallbackParams.ConnectionCallback = ConnectionCallback;
    FCallbackParams.OverwriteControl = OverwriteControl;
    FCallbackParams.FileProgressMsg = FileProgressMsg;
    FCallbackParams.ListenerControl = ListenerControl;
    FCallbackParams.ProgressCallback = ProgressCallback;
}

void TRemoteProfileManager::ResetCallbackParams()
{
    // Dropping the connection callback makes Retry and ConnectionAbort answer false until the next
    // operation sets one.
    SetCallbackParams(nullptr, focOverwriteAlways, QString(), RAClientBase::PROGRESS_LISTENER_CONTINUE, {});
}

IPtr<TServiceListener> TRemoteProfileManager::Listener() { return IPtr<TServiceListener>(new TServiceListener(this)); }

bool TRemoteProfileManager::EnsureConnected(TRAClient* Client)
{
    // A true result therefore also proves that the client is not null, which the operations below
    // rely on when they test only `connected`.
    if (!Client) return false;
    if (Client->IsConnected()) return true;
    // The listener gets this manager, whose Retry and ConnectionAbort pass the questions on to the
    // caller's callback.
    return Client->Connect(IPtr<RAClientBase::IConnectionListener>(new TServiceConnectionListener(this)));
}

QString TRemoteProfileManager::FailureText(TRAClient* Client, const OTAProfile& Profile)
{
    // The client's own error says more than the general message, which is used when there is no
    // client or it has recorded nothing. Without a profile the message has an empty host name and
    // port 0.
    if (Client && !Client->GetLastError().isEmpty()) return Client->GetLastError();
    return Profile ? ConnectionFailedMessage(Profile->GetHostName(), Profile->GetPortNumber())
                   : ConnectionFailedMessage(QString(), 0);
}

// A scope that resets the callback parameters and releases the client.
struct TOperationFrame {
    // A copy of the frame would run this a second time and release the client twice, so the frame
    // should stay a plain local variable.
    std::function<void()> Reset;
    ~TOperationFrame()
    {
        // Runs after the operation's return value has been computed, so a return expression may
        // still use the client.
        if (Reset) Reset();
    }
};

// Opens the common frame inside an operation: `client` (the profile's,
// null for a profile of another kind), the callback parameters with the
// caller's connection callback, `connected`; the frame closes when the
// operation returns.
#define KX_FRAME_BEGIN(ConnectionCallback)                                                                             \
    TRAClient* client = ClientFromProfile(Profile);                                                                    \
    SetCallbackParams(ConnectionCallback, focOverwriteAlways, QString(), RAClientBase::PROGRESS_LISTENER_CONTINUE,     \
                      {});                                                                                             \
    TOperationFrame frame{[this, &Profile] {                                                                           \
        ResetCallbackParams();                                                                                         \
        ReleaseProfileClient(Profile);                                                                                 \
    }};                                                                                                                \
    const bool connected = EnsureConnected(client);

// Takes the client with the system root requested and keeps it until EndOperation, so the two
// calls must come in pairs.
void TRemoteProfileManager::BeginOperation(const OTAProfile& Profile) { ClientFromProfile(Profile, true); }

void TRemoteProfileManager::EndOperation(const OTAProfile& Profile) { ReleaseProfileClient(Profile); }

bool TRemoteProfileManager::GetFileInfo(const OTAProfile& Profile, const QString& Path, TDateTime& LastWriteTime,
                                        std::int64_t& Size)
{
    // The results are zeroed first, so a caller sees 0 for both when there is no client.
    LastWriteTime = 0;
    Size = 0;
    TRAClient* client = ClientFromProfile(Profile);
    if (!client) return false;
    // Asks the client directly, without the callback parameters or a connection attempt;
    // GetRemoteFileInfo below is the variant that connects first.
    const bool result = client->GetFileInfo(Path, LastWriteTime, Size);
    ReleaseProfileClient(Profile);
    return result;
}

bool TRemoteProfileManager::GetRemoteFileInfo(const OTAProfile& Profile, const QString& Path, TDateTime& LastWriteTime,
                                              std::int64_t& Size, const OTAConnectionCallback& ConnectionCallback)
{
    LastWriteTime = 0;
    Size = 0;
    KX_FRAME_BEGIN(ConnectionCallback)
    return connected && client->FileExists(Path, LastWriteTime, Size);
}

TOTARemoteFileInfoArray TRemoteProfileManager::BrowseRemoteFileSystem(const OTAProfile& Profile, const QString& Path,
                                                                      int Attributes, bool IncludeTimeStamp,
                                                                      const OTAConnectionCallback& ConnectionCallback)
{
    KX_FRAME_BEGIN(ConnectionCallback)
    TOTARemoteFileInfoArray result;
    // An empty list can mean an empty directory as well as a failed connection; the caller cannot
    // tell them apart from the result.
    if (!connected) return result;
    for (const RAClientBase::TRAFileInfo& f : client->ListFiles(Path, Attributes, IncludeTimeStamp))
        result.append({f.Name, f.Attr, f.Date, f.Size});
    return result;
}

bool TRemoteProfileManager::RemoteDirectoryExists(const OTAProfile& Profile, const QString& Directory,
                                                  const OTAConnectionCallback& ConnectionCallback)
{
    KX_FRAME_BEGIN(ConnectionCallback)
    return connected && client->DirExists(Directory);
}

QString TRemoteProfileManager::GetRemoteBaseDirectory(const OTAProfile& Profile,
                                                      const OTAConnectionCallback& ConnectionCallback)
{
    KX_FRAME_BEGIN(ConnectionCallback)
    return connected ? client->RemoteSysRoot() : QString();
}

QString TRemoteProfileManager::ExpandPath(const OTAProfile& Profile, const QString& Path,
                                          const OTAConnectionCallback& ConnectionCallback)
{
    KX_FRAME_BEGIN(ConnectionCallback)
    QString result = Path;
    // The result starts as the given path, so without a connection the caller gets its own text
    // back unexpanded.
    if (connected) client->ExpandPath(Path, result);
    return result;
}

QString TRemoteProfileManager::ExpandAllPaths(const OTAProfile& Profile, const QString& Paths,
                                              const OTAConnectionCallback& ConnectionCallback)
{
    KX_FRAME_BEGIN(ConnectionCallback)
    QString result = Paths;
    // As with ExpandPath, the paths come back as given when there is no connection.
    if (connected) client->ExpandAllPaths(Paths, result);
    return result;
}

bool TRemoteProfileManager::CreateSymLink(const OTAProfile& Profile, const QString& LinkPath, const QString& TargetPath,
                                          const OTAConnectionCallback& ConnectionCallback)
{
    KX_FRAME_BEGIN(ConnectionCallback)
    return connected && client->CreateSymLink(TargetPath, LinkPath);
}

// An empty string tells the caller that no connection was made.
QString TRemoteProfileManager::GetIOSLauncher(const OTAProfile& Profile, const QString& DeviceFamily, bool Debug,
                                              const OTAConnectionCallback& ConnectionCallback)
{
    KX_FRAME_BEGIN(ConnectionCallback)
    return connected ? client->GetIOSLauncher(DeviceFamily, Debug) : QString();
}

QString TRemoteProfileManager::GetAndroidLauncher(const OTAProfile& Profile, const QString& /*DeviceId*/, bool Debug,
                                                  const OTAConnectionCallback& ConnectionCallback)
{
    KX_FRAME_BEGIN(ConnectionCallback)
    if (!connected) return {};
    // The launcher needs the adb path of the default Android SDK, so without the SDK services or
    // such an SDK the answer is empty.
    const auto sdks = Supports<IOTAPlatformSDKServices>(KestrixIDEServices());
    if (!sdks) return {};
    const auto android = Supports<IOTAPlatformSDKAndroid>(sdks->GetDefaultForPlatform(QStringLiteral("Android")));
    if (!android) return {};
    // The project may stay null when the module services are absent; SelectedDevice is then asked
    // with a null project.
    IPtr<IOTAProject> project;
    if (const auto modules = Supports<IOTAModuleServices>(KestrixIDEServices())) project = modules->GetActiveProject();
    // The device is the one selected for the active project; the device id passed by the caller is
    // not used.
    return client->GetAndroidLauncher(ExternalDeviceManager::SelectedDevice(project), Debug, android->GetSDKAdbPath());
}

QStringList TRemoteProfileManager::GetEnvironmentVariables(const OTAProfile& Profile,
                                                           const OTAConnectionCallback& ConnectionCallback)
{
    KX_FRAME_BEGIN(ConnectionCallback)
    QStringList result;
    if (!connected) {
        // A failure has no channel of its own here, so it comes back as a single entry named "_"
        // whose value is the error text.
        result << QStringLiteral("_=") + FailureText(client, Profile);
        return result;
    }
    const QMap<QString, QString> env = client->GetEnv();
    // Each entry has the form name=value, so HOME with the value /root gives "HOME=/root"; the map
    // yields them sorted by name.
    for (auto it = env.constBegin(); it != env.constEnd(); ++it) result << it.key() + QLatin1Char('=') + it.value();
    return result;
}

bool TRemoteProfileManager::StartRemoteDebugger(const OTAProfile& Profile, const QString& UserName,
                                                TOTAProcessType ProcessType, int& DebuggerId, int& DebuggerPort,
                                                QString& ErrorMessage, const OTAConnectionCallback& ConnectionCallback)
{
    // Cleared before connecting, so a failure leaves both numbers at 0 and the caller sees no
    // values from an earlier start.
    DebuggerId = 0;
    DebuggerPort = 0;
    ErrorMessage.clear();
    KX_FRAME_BEGIN(ConnectionCallback)
    if (!connected) {
        ErrorMessage = FailureText(client, Profile);
        return false;
    }
    std::uintptr_t handle = 0;
    std::int32_t port = 0, id = 0;
    // The process type reaches the client only as a flag, which is false for the value 2 and true
    // for the others. The handle is required by the call but is not passed on to the caller.
    const bool result = client->Debug(UserName, int(ProcessType) != 2, handle, port, id);
    if (result) {
        DebuggerId = id;
        DebuggerPort = port;
    } else {
        ErrorMessage = client->GetLastError();
    }
    return result;
}

// ---- connection test ------------------------------------------------------------------

namespace {

// The caller's connection callback as the client's connection listener.
class TConnectionListenerAdapter : public TInterfacedObject, public RAClientBase::IConnectionListener {
public:
    KX_INTERFACES(RAClientBase::IConnectionListener)
    explicit TConnectionListenerAdapter(const OTAConnectionCallback& Callback) : FCallback(Callback) {}
    // Without a callback both answers are false: no retry and no abort.
    bool Retry() override { return FCallback && FCallback->Retry(); }
    bool Abort() override { return FCallback && FCallback->Abort(); }

private:
    OTAConnectionCallback FCallback;
};

} // namespace

// Builds a client that belongs to the caller alone and is destroyed with the returned pointer,
// independent of the one the profile hands out. It is set up completely but not connected.
std::unique_ptr<TRAClient> OwnClient(const QString& Name, const QString& HostName, int Port, const QString& Platform,
                                     const TOTARemoteProfileCredential& Credential)
{
    auto client = std::make_unique<TRAClient>(Name);
    client->SetHostName(HostName);
    client->SetPort(Port);
    client->SetPlatform(Platform);
    TRACredential credential;
    TOTARemoteProfileCredential2TRACredential(Credential, credential);
    client->SetCredential(credential);
    return client;
}

bool TRemoteProfileManager::TestConnection(const OTAProfile& Profile, QString& ErrorMessage,
                                           const OTAConnectionCallback& ConnectionCallback)
{
    ErrorMessage.clear();
    // A missing profile fails with an empty message, as there is no host to name.
    if (!Profile) return false;
    IPtr<RAClientBase::IConnectionListener> adapter;
    if (ConnectionCallback)
        adapter = IPtr<RAClientBase::IConnectionListener>(new TConnectionListenerAdapter(ConnectionCallback));
    // A separate client keeps the test away from a connection the profile may already have, and
    // lets it run without touching FCallbackParams.
    std::unique_ptr<TRAClient> client = OwnClient(Profile->GetName(), Profile->GetHostName(), Profile->GetPortNumber(),
                                                  Profile->GetPlatformName(), Profile->GetCredential());
    if (client->Connect(adapter)) {
        // The test only has to prove that a connection is possible, so it is closed again at once.
        client->Disconnect();
        return true;
    }
    // Read before the client goes out of scope, since the text comes from the client.
    ErrorMessage = client->GetLastError();
    return false;
}

// ---- run ------------------------------------------------------------------------------------

bool TRemoteProfileManager::Run(const OTAProfile& Profile, const QString& PathUnderScratchDir, const QString& ExeName,
                                const QString& Params, const QString& Launcher, const QString& WorkingDir,
                                const QStringList& EnvList, const QString& UserName, QString& ErrorMessage,
                                const OTAConnectionCallback& ConnectionCallback)
{
    // This form is for callers that need neither the process id nor the command file; both are
    // received here and dropped.
    int pid = 0;
    QString commandFile;
    return Run(Profile, PathUnderScratchDir, ExeName, Params, Launcher, WorkingDir, EnvList, UserName, ErrorMessage,
               pid, commandFile, ConnectionCallback);
}

bool TRemoteProfileManager::Run(const OTAProfile& Profile, const QString& PathUnderScratchDir, const QString& ExeName,
                                const QString& Params, const QString& Launcher, const QString& WorkingDir,
                                const QStringList& EnvList, const QString& UserName, QString& ErrorMessage, int& Pid,
                                const OTAConnectionCallback& ConnectionCallback)
{
    // The process id goes back to the caller, and the command file is dropped.
    QString commandFile;
    return Run(Profile, PathUnderScratchDir, ExeName, Params, Launcher, WorkingDir, EnvList, UserName, ErrorMessage,
               Pid, commandFile, ConnectionCallback);
}

bool TRemoteProfileManager::Run(const OTAProfile& Profile, const QString& PathUnderScratchDir, const QString& ExeName,
                                const QString& Params, const QString& Launcher, const QString& WorkingDir,
                                const QStringList& EnvList, const QString& UserName, QString& ErrorMessage, int& Pid,
                                QString& CommandFile, const OTAConnectionCallback& ConnectionCallback)
{
    // Pid is not cleared with the others, because its incoming value is passed on to the client.
    ErrorMessage.clear();
    CommandFile.clear();
    bool result = false;
    TRAClient* client = ClientFromProfile(Profile);
    SetCallbackParams(ConnectionCallback, focOverwriteAlways, QString(), RAClientBase::PROGRESS_LISTENER_CONTINUE, {});
    const bool connected = EnsureConnected(client);
    // There is no early return from here on: the notification, the reset and the release at the
    // end must run for failures too, and a return added in between would skip them.
    if (!connected) {
        ErrorMessage = FailureText(client, Profile);
    } else {
        static const QStringList formPlatforms = {QStringLiteral("OSX32"), QStringLiteral("OSX64"),
                                                  QStringLiteral("Linux64")};
        // The three desktop platforms and the local agent's profile run behind the progress form;
        // the rest, Android for example, call the client directly and without a progress listener.
        const bool behindForm =
            formPlatforms.contains(Profile->GetPlatformName()) || Profile->GetName() == LocalAgentProfileName;
        if (!behindForm) {
            // The client takes the id by reference as a 32-bit integer, so a local of that exact
            // type stands between it and the caller's int.
            std::int32_t pid = Pid;
            result = client->Run(PathUnderScratchDir, ExeName, Params, WorkingDir, &EnvList, Launcher, UserName, pid,
                                 CommandFile, nullptr);
            Pid = pid;
        } else {
            // The form's work routine takes no arguments, so the call is parked in members.
            // RunApplicationIDEProgress reads them and leaves its results in FRunAppResult, FPid
            // and FCommandFile.
            FRAClient = client;
            FPathUnderScratchDir = PathUnderScratchDir;
            FExeName = ExeName;
            FParams = Params;
            FWorkingDir = WorkingDir;
            FEnvList = EnvList;
            FLauncher = Launcher;
            FUserName = UserName;
            FPid = Pid;
            FCommandFile = CommandFile;
            // Preset to failure, so a form that closes before the routine has run does not report
            // the result of an earlier run.
            FRunAppResult = false;
            // ProgressForm() gives access to one global pointer, so a form still registered there
            // is deleted before the new one takes its place.
            delete Comprgrs::ProgressForm();
            auto* form = new Comprgrs::TProgressForm;
            Comprgrs::ProgressForm() = form;
            form->WorkRoutine = [this] { RunApplicationIDEProgress(); };
            Comprgrs::TProgressMonitor* monitor = Comprgrs::ProgressMonitor();
            // The monitor is shared too, so it is reset before it gets this run's title and
            // project.
            monitor->Reset();
            monitor->SetTitle(QStringLiteral("Run"));
            if (const auto modules = Supports<IOTAModuleServices>(KestrixIDEServices()))
                monitor->SetProject(modules->GetActiveProject());
            const bool cancelled = form->ShowModal() == mrCancel;
            // Cancelling outweighs the client's answer: if the run returned true but the user
            // cancelled, the result is false and Pid becomes 0 below.
            result = cancelled ? false : FRunAppResult;
            Pid = FPid;
            CommandFile = FCommandFile;
            delete form; // clears the host's global
            // The next run or emulator start must never reach this client.
            FRAClient = nullptr;
        }
        if (!result) ErrorMessage = client->GetLastError();
    }
    // A failed run started no program the caller could address.
    if (!result) Pid = 0;
    // Sent for failed connections as well as for finished runs, once the result and the error text
    // are final.
    SendNotify(Profile, pnaAfterRun, result, ErrorMessage);
    ResetCallbackParams();
    ReleaseProfileClient(Profile);
    return result;
}

// The work routine of the form that Run shows; it reports through members, since the form hands no
// result back.
void TRemoteProfileManager::RunApplicationIDEProgress()
{
    FCommandFile.clear();
    // Only the client of the run that showed the form, and only while it
    // is connected.
    if (!FRAClient || !FRAClient->IsConnected()) {
        FRunAppResult = false;
        // The monitor shows the reason while the form is still open; the false result makes Run
        // report a failure.
        Comprgrs::ProgressMonitor()->SetMessage(QStringLiteral("Not connected to the remote machine"));
        Comprgrs::ProgressMonitor()->Update();
        return;
    }
    std::int32_t pid = FPid;
    // Unlike the direct call in Run, this one passes a listener, so progress can be shown and
    // Cancel can be noticed. FEnvList is a member, so its address stays valid for the whole call.
    FRunAppResult = FRAClient->Run(FPathUnderScratchDir, FExeName, FParams, FWorkingDir, &FEnvList, FLauncher,
                                   FUserName, pid, FCommandFile, Listener());
    FPid = pid;
}

// ---- listener answers about connections and runs ---------------------------------------------------

bool TRemoteProfileManager::Retry()
{
    // Without a callback the answer is false, so no retry is asked for.
    return FCallbackParams.ConnectionCallback && FCallbackParams.ConnectionCallback->Retry();
}

bool TRemoteProfileManager::ConnectionAbort()
{
    // Without a callback the answer is false, so the attempt is not broken off from here.
    return FCallbackParams.ConnectionCallback && FCallbackParams.ConnectionCallback->Abort();
}

void TRemoteProfileManager::Changed(RAClientBase::IProgressListenerControl State, const QString& Message)
{
    QString text;
    switch (State) {
    case RAClientBase::PROGRESS_LISTENER_COMPLETED: text = QStringLiteral("Emulator online"); break;
    case RAClientBase::PROGRESS_LISTENER_UNINSTALL: text = QStringLiteral("Uninstalling:"); break;
    case RAClientBase::PROGRESS_LISTENER_INSTALL: text = QStringLiteral("Installing:"); break;
    case RAClientBase::PROGRESS_LISTENER_LAUNCH:
    case RAClientBase::PROGRESS_LISTENER_GDBSERVER: text = QStringLiteral("Launching:"); break;
    // Other states leave the monitor as it is, so the last text stays visible.
    default: return;
    }
    Comprgrs::TProgressMonitor* monitor = Comprgrs::ProgressMonitor();
    monitor->SetMessage(text);
    // The client's message goes into the file name field, next to the fixed text: "Installing:" is
    // followed by whatever the client names.
    monitor->SetFileName(Message);
    monitor->Update();
}

// Nothing to do: the outcome of a run is taken from the return value of the client's Run.
void TRemoteProfileManager::Completed() {}

bool TRemoteProfileManager::Abort()
{
    // Pending events are handled first, so a click on Cancel made while the client was working is
    // seen by the test below. The form is fetched only afterwards, because handling events may
    // change which form is registered.
    QCoreApplication::processEvents();
    Comprgrs::TProgressForm* form = Comprgrs::ProgressForm();
    // Without a progress form there is nothing to cancel, and the answer is false.
    return form && form->Cancelled();
}

#undef KX_FRAME_BEGIN

} // namespace RemoteProfileManager
