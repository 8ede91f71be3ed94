// The remote profile service object: one method table answers
// IRemoteProfileManager and every version of the host's
// IOTARemoteProfileServices.
#pragma once

// Included by RemoteProfileManager.h.

namespace RemoteProfileManager {

// The parameters of the one running remote operation: set at its start,
// reset at its end in every case.
struct TProfileManagerCallbackParams {
    OTAConnectionCallback ConnectionCallback;
    TOTAGetProfileFilesProgressCallback ProgressCallback;
    TOTAFileOverwriteControl OverwriteControl = focOverwriteAlways;
    RAClientBase::IProgressListenerControl ListenerControl = RAClientBase::PROGRESS_LISTENER_CONTINUE;
    QString FileProgressMsg; // "Received %d of %d bytes", "Copied %d of %d bytes" or empty
};

// Progress types of the remote operations' reports.
enum TOTAProgressType : int { optStart = 0, optProgress = 1, optError = 2, optFinished = 3, optEnd = 4 };

// "Connection to '<host>' on port <port> failed. ..." with the port named twice.
CONNECTIONPROFILES_EXPORT QString ConnectionFailedMessage(const QString& HostName, int Port);

class TServiceListener;
class TServiceConnectionListener;

class CONNECTIONPROFILES_EXPORT TRemoteProfileManager : public TInterfacedObject,
                                                        public RAClientBase::IProgressListener,
                                                        public RAClientBase::IFileIteration,
                                                        public RAClientBase::IFileListener,
                                                        public RAClientBase::IConnectionListener,
                                                        public IRemoteProfileManager {
public:
    KX_INTERFACES(RAClientBase::IProgressListener, RAClientBase::IFileIteration, RAClientBase::IFileListener,
                  RAClientBase::IConnectionListener, IRemoteProfileManager)
    // Loads the store when one is given; without one nothing is loaded,
    // saved or deleted.
    explicit TRemoteProfileManager(TRegistryIniFile* IniFile);
    ~TRemoteProfileManager() override;

    // ---- class-wide state ----
    static TRemoteProfileEvents& Events();
    static bool FDisableNotifications;
    static QString FSelectedProfile;

    // ---- profiles (IOTARemoteProfileServices) ----
    int GetProfileCount(const QString& PlatformName) override;
    OTAProfile GetProfile(const QString& PlatformName, int Index) override;
    OTAProfile GetProfile(const QString& ProfileName) override;
    OTAProfile AddProfile(const QString& Name, const QString& PlatformName, const QString& HostName, int PortNumber,
                          const TOTARemoteProfileCredential& Credential, const QString& SystemRoot,
                          const TOTARemoteProfilePathArray& Paths, bool IsDefault) override;
    // Takes a profile made elsewhere: validated, appended under its parent
    // platform, no notification.
    void AddProfile(const OTAProfile& RemoteProfile);
    void EditProfile(const QString& Name) override;
    void RemoveProfile(const OTAProfile& Profile) override;
    OTAProfile GetDefaultForPlatform(const QString& PlatformName) override;
    void SetAsDefaultForPlatform(const OTAProfile& Profile) override;
    int AddNotifier(const IPtr<IOTARemoteProfileNotifier>& Notifier) override;
    void RemoveNotifier(int Index) override;
    void MergeRemoteProfile(const OTAProfile& Profile) override;
    void Refresh() override;

    // ---- remote operations, deployment and dialogs (later) ----
    void BeginOperation(const OTAProfile& Profile) override;
    void EndOperation(const OTAProfile& Profile) override;
    bool TestConnection(const OTAProfile& Profile, QString& ErrorMessage,
                        const OTAConnectionCallback& ConnectionCallback) override;
    bool GetProfileFiles(const OTAProfile& Profile, TOTAFileOverwriteControl OverwriteControl,
                         const OTAConnectionCallback& ConnectionCallback,
                         const TOTAGetProfileFilesProgressCallback& ProgressCallback) override;
    bool GetFileInfo(const OTAProfile& Profile, const QString& Path, TDateTime& LastWriteTime,
                     std::int64_t& Size) override;
    bool GetRemoteFileInfo(const OTAProfile& Profile, const QString& Path, TDateTime& LastWriteTime, std::int64_t& Size,
                           const OTAConnectionCallback& ConnectionCallback) override;
    bool GetProfileFilesWithProgress(const OTAProfile& Profile) override;
    bool PutFiles(const OTAProfile& Profile, const TOTAPutFileArray& Files, TOTAFileOverwriteControl OverwriteControl,
                  const OTAConnectionCallback& ConnectionCallback,
                  const TOTAGetProfileFilesProgressCallback& ProgressCallback) override;
    bool PutFilesWithProgress(const OTAProfile& Profile, const TOTAPutFileArray& Files) override;
    bool RemoveRemoteFiles(const OTAProfile& Profile, const QStringList& Files,
                           const OTAConnectionCallback& ConnectionCallback,
                           const TOTAGetProfileFilesProgressCallback& ProgressCallback) override;
    bool RemoveRemoteFilesWithProgress(const OTAProfile& Profile, const QStringList& Files) override;
    TOTARemoteFileInfoArray BrowseRemoteFileSystem(const OTAProfile& Profile, const QString& Path, int Attributes,
                                                   bool IncludeTimeStamp,
                                                   const OTAConnectionCallback& ConnectionCallback) override;
    bool RemoteDirectoryExists(const OTAProfile& Profile, const QString& Directory,
                               const OTAConnectionCallback& ConnectionCallback) override;
    QString GetRemoteBaseDirectory(const OTAProfile& Profile, const OTAConnectionCallback& ConnectionCallback) override;
    QString ExpandPath(const OTAProfile& Profile, const QString& Path,
                       const OTAConnectionCallback& ConnectionCallback) override;
    QString ExpandAllPaths(const OTAProfile& Profile, const QString& Paths,
                           const OTAConnectionCallback& ConnectionCallback) override;
    bool CreateSymLink(const OTAProfile& Profile, const QString& LinkPath, const QString& TargetPath,
                       const OTAConnectionCallback& ConnectionCallback) override;
    bool Run(const OTAProfile& Profile, const QString& PathUnderScratchDir, const QString& ExeName,
             const QString& Params, const QString& Launcher, const QString& WorkingDir, const QStringList& EnvList,
             const QString& UserName, QString& ErrorMessage, const OTAConnectionCallback& ConnectionCallback) override;
    bool StartRemoteDebugger(const OTAProfile& Profile, const QString& UserName, TOTAProcessType ProcessType,
                             int& DebuggerId, int& DebuggerPort, QString& ErrorMessage,
                             const OTAConnectionCallback& ConnectionCallback) override;
    OTAProfile ExecuteNewProfileWizard(const QString& InitialPlatform, bool RestrictToInitialPlatform) override;
    OTAProfile ShowSelectProfileDialog(const QString& PlatformName) override;
    bool CanDeployProject(const IPtr<IOTAProject>& Project, const OTAProfile& Profile) override;
    bool DeployProject(const IPtr<IOTAProject>& Project, const OTAProfile& Profile, const QString& Configuration,
                       const QString& PlatformName, bool ClearMessages) override;
    TOTARemoteProfileStatus EnsureProfileForCompile(const IPtr<IOTAProject>& Project, const QString& PlatformName,
                                                    QString& ErrorMessage) override;
    TOTARemoteProfileStatus EnsureProfileForRun(const IPtr<IOTAProject>& Project, QString& ErrorMessage) override;
    QStringList GetEnvironmentVariables(const OTAProfile& Profile,
                                        const OTAConnectionCallback& ConnectionCallback) override;
    bool Run(const OTAProfile& Profile, const QString& PathUnderScratchDir, const QString& ExeName,
             const QString& Params, const QString& Launcher, const QString& WorkingDir, const QStringList& EnvList,
             const QString& UserName, QString& ErrorMessage, int& Pid,
             const OTAConnectionCallback& ConnectionCallback) override;
    QString GetIOSLauncher(const OTAProfile& Profile, const QString& DeviceFamily, bool Debug,
                           const OTAConnectionCallback& ConnectionCallback) override;
    QString GetAndroidLauncher(const OTAProfile& Profile, const QString& DeviceId, bool Debug,
                               const OTAConnectionCallback& ConnectionCallback) override;
    bool Run(const OTAProfile& Profile, const QString& PathUnderScratchDir, const QString& ExeName,
             const QString& Params, const QString& Launcher, const QString& WorkingDir, const QStringList& EnvList,
             const QString& UserName, QString& ErrorMessage, int& Pid, QString& CommandFile,
             const OTAConnectionCallback& ConnectionCallback) override;
    TOTADeviceStatus EnsureDeviceForRun(const IPtr<IOTAProject>& Project, const QString& PlatformName,
                                        QString& ErrorMessage, int& HelpContext) override;
    bool EnsureProvisioningInformation(const IPtr<IOTAProject>& Project) override;
    // The SDK whose files the next pull copies.
    void SetPlatformSDK(const IPtr<IOTAPlatformSDK>& SDK);
    IPtr<IOTAPlatformSDK> PlatformSDK() const { return FPlatformSDK; }

    // ---- progress reports of the running operation ----
    // The progress callback's answer, true when none is set.
    bool UpdateProgress(int ProgressType, int CurPathItem, int TotalPathItemCount, const QString& StatusMessage,
                        const QString& Path, const QString& FileName, int FileCurrentPercent);
    // The same values to the transfer progress window.
    bool UpdateProgressForm(int ProgressType, int CurPathItem, int TotalPathItemCount, const QString& StatusMessage,
                            const QString& Path, const QString& FileName, int FileCurrentPercent);
    const TProfileManagerCallbackParams& CallbackParams() const { return FCallbackParams; }
    // Each operation sets them at its start and resets them (nil, 0,
    // empty, PROGRESS_LISTENER_CONTINUE, none) at its end.
    void SetCallbackParams(const OTAConnectionCallback& ConnectionCallback, TOTAFileOverwriteControl OverwriteControl,
                           const QString& FileProgressMsg, RAClientBase::IProgressListenerControl ListenerControl,
                           const TOTAGetProfileFilesProgressCallback& ProgressCallback);
    void ResetCallbackParams();
    // The client the last run behind the host's progress form used; null
    // once that run has ended.
    TRAClient* RunClient() const { return FRAClient; }

    // ---- IRemoteProfileManager ----
    void Assign(const IPtr<IRemoteProfileManager>& Source) override;
    TRemoteProfileDictionary& GetProfiles() override { return FProfiles; }
    bool ValidateProfileName(const QString& ProfileName) override;
    OTAProfile LoadProfile(const QString& FileName) override;
    void SaveProfile(const OTAProfile& RemoteProfile, const QString& FileName) override;
    void WriteEnvOptions() override;
    QString GetSelectedProfile() override { return FSelectedProfile; }
    QString GetProfilePlatformName(const QString& FileName) override;

    // ---- the store ----
    void LoadOptions(TRegistryIniFile* IniFile);
    void SaveOptions(TRegistryIniFile* IniFile);
    // Writes the profile into its profile settings file (FileName, or the
    // profile's own file) and then into the store (when given), all or
    // nothing: a plain password the agent's code page cannot carry is
    // refused (Exception with RACipher::PasswordEncodingError) before
    // anything is written, and a file that cannot be written leaves the
    // store untouched.
    void SaveProfile(const OTAProfile& RemoteProfile, TRegistryIniFile* IniFile, const QString& FileName);
    // Renames after the options page changed names in its copy: old name
    // to new name, in key order.
    void NotifyRenames(const QMap<QString, QString>& Renamed);
    TRegistryIniFile* IniFile() const { return FIniFile; }

    // Reads a profile settings file (the file of ProfileName when FileName
    // is empty) and validates its name; false with the outputs untouched
    // on failure.  Path items of the file are never taken.
    bool LoadProfileFile(const QString& FileName, QString& ProfileName, QString& PlatformName, QString& HostName,
                         int& PortNumber, TOTARemoteProfileCredential& Credential, QString& SystemRoot,
                         TOTARemoteProfilePathArray& Paths, bool AskOverwrite);
    // Raises Exception when the file cannot be written.
    static void SaveProfileFile(const QString& FileName, const QString& ProfileName, const QString& PlatformName,
                                const QString& HostName, int PortNumber, const TRACredential& Credential,
                                const QString& SystemRoot, const RAClientBase::TRAPathArray& IncludeList,
                                const RAClientBase::TRAPathArray& LibraryList,
                                const RAClientBase::TRAPathArray& OtherList,
                                const RAClientBase::TRAPathArray& FrameworkList);

    // The name check: pnveNone, or the kind of failure with its message.
    // A name must be able to become the profile's file name on this
    // system: its UTF-8 bytes with ".profile" within the file-name limit.
    TProfileNameValidationError InternalValidateProfileName(const QString& Name, QString& Message);
    void SendNotify(const OTAProfile& Profile, TProfileNotifyAction Action, bool Success = false,
                    const QString& Text = QString());

    // ---- listener interfaces (used by the remote operations) ----
    void Changed(RAClientBase::IProgressListenerControl State, const QString& Message) override;
    void Completed() override;
    bool Abort() override;
    std::uint8_t Accept(const QString& Dir, const QString& Name, bool IsDir, std::int32_t& Flags) override;
    bool Overwrite(const QString& Name, TDateTime OldDate, std::int64_t OldSize, TDateTime NewDate,
                   std::int64_t NewSize) override;
    void PreCopy(const QString& Parent, const QString& Dir, const QString& Name, std::int64_t FileSize) override;
    std::uint8_t BytesCopied(const QString& Parent, const QString& Dir, const QString& Name, std::int64_t Copied,
                             std::int64_t Total, QIODevice* Stream) override;
    bool ContinueOnError(const QString& Name, const QString& ErrorMessage) override;
    void Deleted(const QString& Dir, const QString& Name) override;
    // IConnectionListener: the connection callback's answers (false
    // without one).  Its Abort is ConnectionAbort; the Abort above is the
    // progress listener's (the host's progress form).  Clients get
    // listener objects that keep the two apart.
    bool Retry() override;
    bool ConnectionAbort();

    bool FAutoCloseProgressDialog = true;

private:
    // Assign without taking a reference (Refresh passes the service itself).
    void AssignFrom(IRemoteProfileManager* Source);
    // Sets the service's three handlers on a profile it keeps.
    void Attach(TRemoteProfile* Profile);
    void ProfileChanged(TRemoteProfile* Sender);
    void ProfileNameChanged(TRemoteProfile* Sender, const QString& OldName);
    void ProfilePlatformChanged(TRemoteProfile* Sender, const QString& OldPlatform);
    // Deletes a profile settings file when the store is present; a
    // missing file is no error.
    void DeleteProfileFile(const QString& Name);

    // ---- the common frame of the remote operations ----
    // The profile's cached client; the system root comes from the selected
    // SDK only when one is selected.  Null for a profile of another kind.
    TRAClient* ClientFromProfile(const OTAProfile& Profile, bool SetSysRoot);
    TRAClient* ClientFromProfile(const OTAProfile& Profile) { return ClientFromProfile(Profile, bool(FPlatformSDK)); }
    void ReleaseProfileClient(const OTAProfile& Profile);
    // Connects a client that is not connected, with the service as its
    // connection listener; true when it is connected.
    bool EnsureConnected(TRAClient* Client);
    // The client's last error, or the connection-failure message.
    static QString FailureText(TRAClient* Client, const OTAProfile& Profile);
    // Reports a failed connection (type 2) and then type 3.
    void ReportConnectFailure(TRAClient* Client, const OTAProfile& Profile);
    bool Aborted() const { return FCallbackParams.ListenerControl == RAClientBase::PROGRESS_LISTENER_ABORT; }
    void SetAbort() { FCallbackParams.ListenerControl = RAClientBase::PROGRESS_LISTENER_ABORT; }
    // A report whose false answer stops the operation.
    bool Report(int ProgressType, int CurPathItem, int TotalPathItemCount, const QString& StatusMessage,
                const QString& Path = QString(), const QString& FileName = QString(), int FileCurrentPercent = -1);
    // The listener object handed to clients for the running operation.
    IPtr<TServiceListener> Listener();
    // The work routine of a run behind the host's progress form.
    void RunApplicationIDEProgress();
    // The emulator start behind the host's progress form
    // (RemoteProfileChecks.cpp).
    TOTADeviceStatus StartEmulator(const OTAProfile& Profile);
    void StartEmulatorIDEProgress();
    // The provisioning check behind the host's progress form
    // (RemoteProfileDeploy.cpp).
    void CheckProvisioningInfoWithProgress();
    bool FProvisioningResult = false;
    // The pull, put and remove loops (RemoteProfileTransfer.cpp).
    bool PullItems(TRAClient* Client, const IPtr<IOTAPlatformSDK>& SDK);

    TProfileManagerCallbackParams FCallbackParams;
    // State of a run behind the host's progress form.
    TRAClient* FRAClient = nullptr;
    QString FPathUnderScratchDir, FExeName, FParams, FWorkingDir, FLauncher, FUserName, FCommandFile, FDeviceId;
    QStringList FEnvList;
    std::int32_t FPid = 0;
    bool FRunAppResult = false;

    TRemoteProfileDictionary FProfiles;
    TRegistryIniFile* FIniFile = nullptr;
    // While the store loads: a stored name too long for a file name is
    // kept (its settings live in the store), only new names are refused.
    bool FLoadingStore = false;
    TNotifierList<IOTARemoteProfileNotifier> FNotifyList;
    IPtr<IOTAPlatformSDK> FPlatformSDK;
    // Shared with the handlers given to profiles, which may outlive the
    // service: they reach it only while it lives.
    std::shared_ptr<TRemoteProfileManager*> FSelf;
};

} // namespace RemoteProfileManager
