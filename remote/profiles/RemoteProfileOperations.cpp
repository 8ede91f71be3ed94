// The service's remote operations, project deployment, run checks and
// dialogs.  They hold their places in the method table; until their own
// behaviour is built they answer false, nil or empty and change nothing.
#include "connectionprofiles/RemoteProfileManager.h"

#include "hostdesign/OptionsDialog.h"

namespace RemoteProfileManager {

// Opens the environment options at a given profile, holds the current platform SDK, and gives the
// service's other operations and its transfer listener fixed answers. Those operations ignore the
// profile, paths and callbacks passed to them: no agent is contacted and no callback is called.
// Where they have out parameters, they reset them before returning, so a caller does not read a
// value left from an earlier call. EditProfile passes the name through a static field that is
// filled only for the length of the options call.
void TRemoteProfileManager::EditProfile(const QString& Name)
{
    // Opens the options dialog at the Connection Profile Manager page with
    // this profile selected.
    struct Clear {
        // Runs on every way out of EditProfile, an exception from the dialog included, so a later
        // opening of the options does not find this name still set.
        ~Clear() { TRemoteProfileManager::FSelectedProfile.clear(); }
    } clear;
    // Has to be set before the call below, which takes the page's path but no profile name.
    FSelectedProfile = Name;
    EditEnvironmentOptions(DefaultEnvironmentOptionsDialog, QStringLiteral("Deployment.Connection Profile Manager"));
}

// No count is kept and nothing is opened, so an unpaired Begin or End has no effect here.
void TRemoteProfileManager::BeginOperation(const OTAProfile&) {}
void TRemoteProfileManager::EndOperation(const OTAProfile&) {}

bool TRemoteProfileManager::TestConnection(const OTAProfile&, QString& ErrorMessage, const OTAConnectionCallback&)
{
    // The text is empty although the answer is false, so a caller must judge by the result and not
    // by whether there is a message.
    ErrorMessage.clear();
    return false;
}

bool TRemoteProfileManager::GetProfileFiles(const OTAProfile&, TOTAFileOverwriteControl, const OTAConnectionCallback&,
                                            const TOTAGetProfileFilesProgressCallback&)
{
    return false;
}

bool TRemoteProfileManager::GetFileInfo(const OTAProfile&, const QString&, TDateTime& LastWriteTime,
                                        std::int64_t& Size)
{
    // Zero time and size come with a false answer and describe no file; test the result before
    // using them, or a failed query looks like an empty file.
    LastWriteTime = 0;
    Size = 0;
    return false;
}

bool TRemoteProfileManager::GetRemoteFileInfo(const OTAProfile&, const QString&, TDateTime& LastWriteTime,
                                              std::int64_t& Size, const OTAConnectionCallback&)
{
    LastWriteTime = 0;
    Size = 0;
    return false;
}

bool TRemoteProfileManager::GetProfileFilesWithProgress(const OTAProfile&) { return false; }

bool TRemoteProfileManager::PutFiles(const OTAProfile&, const TOTAPutFileArray&, TOTAFileOverwriteControl,
                                     const OTAConnectionCallback&, const TOTAGetProfileFilesProgressCallback&)
{
    return false;
}

bool TRemoteProfileManager::PutFilesWithProgress(const OTAProfile&, const TOTAPutFileArray&) { return false; }

bool TRemoteProfileManager::RemoveRemoteFiles(const OTAProfile&, const QStringList&, const OTAConnectionCallback&,
                                              const TOTAGetProfileFilesProgressCallback&)
{
    return false;
}

bool TRemoteProfileManager::RemoveRemoteFilesWithProgress(const OTAProfile&, const QStringList&) { return false; }

TOTARemoteFileInfoArray TRemoteProfileManager::BrowseRemoteFileSystem(const OTAProfile&, const QString&, int, bool,
                                                                      const OTAConnectionCallback&)
{
    // The signature has no error text, so an empty array is all the caller learns.
    return {};
}

bool TRemoteProfileManager::RemoteDirectoryExists(const OTAProfile&, const QString&, const OTAConnectionCallback&)
{
    return false;
}

QString TRemoteProfileManager::GetRemoteBaseDirectory(const OTAProfile&, const OTAConnectionCallback&) { return {}; }

// The answer is empty rather than the path passed in, so a caller that needs a path must keep its
// own copy.
QString TRemoteProfileManager::ExpandPath(const OTAProfile&, const QString&, const OTAConnectionCallback&) { return {}; }

QString TRemoteProfileManager::ExpandAllPaths(const OTAProfile&, const QString&, const OTAConnectionCallback&)
{
    return {};
}

bool TRemoteProfileManager::CreateSymLink(const OTAProfile&, const QString&, const QString&,
                                          const OTAConnectionCallback&)
{
    return false;
}

// The three Run overloads differ in what they report: this one gives only the error text, the next
// adds the process id, and the last adds the command file as well.
bool TRemoteProfileManager::Run(const OTAProfile&, const QString&, const QString&, const QString&, const QString&,
                                const QString&, const QStringList&, const QString&, QString& ErrorMessage,
                                const OTAConnectionCallback&)
{
    ErrorMessage.clear();
    return false;
}

bool TRemoteProfileManager::StartRemoteDebugger(const OTAProfile&, const QString&, TOTAProcessType, int& DebuggerId,
                                                int& DebuggerPort, QString& ErrorMessage, const OTAConnectionCallback&)
{
    // Id and port are both zeroed along with the false answer, so neither may be used to attach to
    // a debugger.
    DebuggerId = 0;
    DebuggerPort = 0;
    ErrorMessage.clear();
    return false;
}

// The result is a null profile, as is that of ShowSelectProfileDialog, so callers must test it
// before calling anything on it.
OTAProfile TRemoteProfileManager::ExecuteNewProfileWizard(const QString&, bool) { return {}; }
OTAProfile TRemoteProfileManager::ShowSelectProfileDialog(const QString&) { return {}; }
bool TRemoteProfileManager::CanDeployProject(const IPtr<IOTAProject>&, const OTAProfile&) { return false; }

bool TRemoteProfileManager::DeployProject(const IPtr<IOTAProject>&, const OTAProfile&, const QString&, const QString&,
                                          bool)
{
    return false;
}

TOTARemoteProfileStatus TRemoteProfileManager::EnsureProfileForCompile(const IPtr<IOTAProject>&, const QString&,
                                                                       QString& ErrorMessage)
{
    ErrorMessage.clear();
    // Unlike the operations that answer false, this check passes, so a caller that goes by the
    // status carries on with the compile.
    return rpsOK;
}

TOTARemoteProfileStatus TRemoteProfileManager::EnsureProfileForRun(const IPtr<IOTAProject>&, QString& ErrorMessage)
{
    ErrorMessage.clear();
    return rpsOK;
}

QStringList TRemoteProfileManager::GetEnvironmentVariables(const OTAProfile&, const OTAConnectionCallback&)
{
    return {};
}

bool TRemoteProfileManager::Run(const OTAProfile&, const QString&, const QString&, const QString&, const QString&,
                                const QString&, const QStringList&, const QString&, QString& ErrorMessage, int& Pid,
                                const OTAConnectionCallback&)
{
    ErrorMessage.clear();
    // A pid of 0 goes with the false answer and names no started process.
    Pid = 0;
    return false;
}

QString TRemoteProfileManager::GetIOSLauncher(const OTAProfile&, const QString&, bool, const OTAConnectionCallback&)
{
    return {};
}

QString TRemoteProfileManager::GetAndroidLauncher(const OTAProfile&, const QString&, bool,
                                                  const OTAConnectionCallback&)
{
    return {};
}

bool TRemoteProfileManager::Run(const OTAProfile&, const QString&, const QString&, const QString&, const QString&,
                                const QString&, const QStringList&, const QString&, QString& ErrorMessage, int& Pid,
                                QString& CommandFile, const OTAConnectionCallback&)
{
    ErrorMessage.clear();
    Pid = 0;
    CommandFile.clear();
    return false;
}

TOTADeviceStatus TRemoteProfileManager::EnsureDeviceForRun(const IPtr<IOTAProject>&, const QString&,
                                                           QString& ErrorMessage, int& HelpContext)
{
    ErrorMessage.clear();
    HelpContext = 0;
    // The checks for compile, run and device pass while the Run overloads answer false, so a
    // passed check does not mean that a program will start.
    return dsOK;
}

bool TRemoteProfileManager::EnsureProvisioningInformation(const IPtr<IOTAProject>&) { return false; }

void TRemoteProfileManager::SetPlatformSDK(const IPtr<IOTAPlatformSDK>& SDK)
{
    // The held SDK is replaced only when the new one compares different; passing null while one is
    // held drops it.
    if (FPlatformSDK != SDK) FPlatformSDK = SDK;
}

// ---- listener interfaces ----

void TRemoteProfileManager::Changed(RAClientBase::IProgressListenerControl, const QString&) {}
void TRemoteProfileManager::Completed() {}
// False asks for no stop here, while the same false from Overwrite, ContinueOnError and Retry
// below declines what they ask.
bool TRemoteProfileManager::Abort() { return false; }
// Gives 1 for whatever file is named and leaves the last argument as the caller set it, unlike the
// out parameters above, which are reset.
std::uint8_t TRemoteProfileManager::Accept(const QString&, const QString&, bool, std::int32_t&) { return 1; }
bool TRemoteProfileManager::Overwrite(const QString&, TDateTime, std::int64_t, TDateTime, std::int64_t) { return false; }
void TRemoteProfileManager::PreCopy(const QString&, const QString&, const QString&, std::int64_t) {}
// Gives the same 1 as Accept whatever the byte counts are, and neither reads nor writes the
// device.
std::uint8_t TRemoteProfileManager::BytesCopied(const QString&, const QString&, const QString&, std::int64_t,
                                                std::int64_t, QIODevice*)
{
    return 1;
}
bool TRemoteProfileManager::ContinueOnError(const QString&, const QString&) { return false; }
void TRemoteProfileManager::Deleted(const QString&, const QString&) {}
bool TRemoteProfileManager::Retry() { return false; }

} // namespace RemoteProfileManager
