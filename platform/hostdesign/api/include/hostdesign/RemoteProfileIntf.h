// The interfaces of remote profiles: the connection profiles, their
// credentials and paths, and the remote profile services.  Header-only;
// the host's fill of a host-name box from the profiles is in
// hostdesign/RemoteProfileAPI.h (hostdesignproject).
#pragma once

#include "hostdesign/ProjectIntf.h"
#include "rtl/Interfaces.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

// A date-time: days since 1899-12-30 in local time.
using TDateTime = double;

// ---- records ---------------------------------------------------------------

// The layout of the agent client's credential: a password (IsPassword) or
// the name of a password file, and whether the password text is already in
// its one-way encoding.
struct TOTARemoteProfileCredential {
    // IsPassword decides how this text is read: as the password itself when true, as a file name
    // when false. Set the two together, or a file name would be taken for a password.
    QString PasswordOrPassFile;
    bool IsPassword = true;
    // A one-way encoding cannot be turned back into the password, so this flag has to travel with
    // the text. If it is lost on a copy, encoded text looks like a plain password.
    bool IsEncrypted = false;
    // Compares the three fields as stored. The same password held once plain and once encoded
    // therefore counts as two different credentials.
    friend bool operator==(const TOTARemoteProfileCredential&, const TOTARemoteProfileCredential&) = default;
};

// Path kinds of TOTARemoteProfilePathItem::PathType.
enum TOTARemoteProfilePathType : std::uint8_t {
    rpptInclude = 0,
    rpptLibrary = 1,
    rpptFramework = 2, // the mask holds the framework's name
    rpptOther = 3,
};

// One entry of a profile's path list, as GetPaths and SetPaths of IOTARemoteProfile170 pass it.
struct TOTARemoteProfilePathItem {
    QString Path;
    QString Mask;
    bool IncludeSubDir = false;
    QString DestinationDir;
    // Held as a plain byte, not as the enum: a TOTARemoteProfilePathType converts to it
    // implicitly, but reading it back as the enum needs a cast, and the type does not limit it to
    // 0 to 3.
    std::uint8_t PathType = rpptInclude;
    QString Reserved;
    // Reserved takes part too, so items that differ only there are unequal. Text compares with
    // regard to case, and a QList comparison also depends on order: the same two items swapped
    // make an unequal list.
    friend bool operator==(const TOTARemoteProfilePathItem&, const TOTARemoteProfilePathItem&) = default;
};
using TOTARemoteProfilePathArray = QList<TOTARemoteProfilePathItem>;

// When a fetched file exists locally: 0 overwrite always, 1 never, 2 ask.
using TOTAFileOverwriteControl = std::uint8_t;
// The control type is an alias of a byte, not a type of its own, so the compiler takes other
// numbers as well; an implementation has to settle what a value above 2 means.
inline constexpr TOTAFileOverwriteControl focOverwriteAlways = 0;
inline constexpr TOTAFileOverwriteControl focNeverOverwrite = 1;
inline constexpr TOTAFileOverwriteControl focAsk = 2;

// Progress of a profile-files fetch; answers true to go on.
using TOTAGetProfileFilesProgressCallback =
    std::function<bool(int ProgressType, int CurPathItem, int TotalPathItemCount, const QString& StatusMessage,
                       const QString& Path, const QString& FileName, int FileCurrentPercent)>;

// One file to put on the remote machine.
struct TOTAPutFileItem {
    QString LocalPath;
    QString RemoteDir;
    // Kept apart from LocalPath, so the file can have another name on the remote machine than it
    // has locally.
    QString RemoteName;
    // Three bits give the values 0 to 7; bits 0 and 2 together, for example, make 1 + 4 = 5. The
    // default has no bit set.
    std::uint8_t Options = 0; // bits 0 to 2
};
using TOTAPutFileArray = QList<TOTAPutFileItem>;

// One entry of a remote folder listing.
struct TOTARemoteFileInfo {
    QString Name;
    std::int32_t Attr = 0;
    // The whole part counts days and the fraction is the time of day: 1.5 is noon on 1899-12-31.
    // The default 0 is itself a valid moment, midnight on 1899-12-30, so it cannot be told from a
    // real date by its value.
    TDateTime Date = 0;
    // 64 bits wide because a file may pass the 32-bit limit: 3 GiB is 3221225472 bytes, above the
    // 2147483647 that a signed 32-bit number holds.
    std::int64_t Size = 0;
};
using TOTARemoteFileInfoArray = QList<TOTARemoteFileInfo>;

// An SDK found on a remote machine.
struct TOTASDKInfo {
    QString PlatformName;
    QString Path;
    // Text, so comparing two versions as strings misorders them: "10.0" sorts before "9.3". Split
    // out the numbers before looking for the newest.
    QString Version;
    QString Name;
    QString DisplayName;
    QString BuildVersion;
    QString XcodeBuildVersion;
};
using TOTASDKInfoArray = QList<TOTASDKInfo>;

// A provisioning profile of a remote machine.
struct TProvisionProfileInfo {
    QString Name;
    QString Path;
    QString TeamID;
    QString TeamName;
    QString UUID;
    QStringList Devices;
    QStringList Certificates;
    QString AppIdentifier;
    QStringList KeychainAccess;
    QStringList ExtraKeyValues;
};
using TProvisionProfileInfoArray = QList<TProvisionProfileInfo>;

// Kind of process a remote debugger is started for.
enum TOTAProcessType : std::uint8_t { optNative32 = 0, optNative64 = 1 };

// Whether a project has the profile it needs: 0 present or not needed,
// 2 required but missing.
enum TOTARemoteProfileStatus : std::uint8_t { rpsOK = 0, rpsNotNeeded = 1, rpsMissing = 2 };

// 0 device ready, 1 emulator not started, 2 no target device.
enum TOTADeviceStatus : std::uint8_t { dsOK = 0, dsEmulatorNotStarted = 1, dsNoDevice = 2 };

// ---- callbacks and notifiers ------------------------------------------------

// Asked when a connection could not be opened.
struct IOTAConnectionCallback : IInterface {
    KX_INTERFACE(IOTAConnectionCallback, IInterface, "{0E6C6C57-2B7C-4C8E-9E5A-6C2D3B1F5A21}");
    // Retry and Abort are two separate yes-or-no questions, so the type allows both to answer true
    // or both false; the code that asks them must have an order of precedence.
    virtual bool Retry() = 0;
    virtual bool Abort() = 0;
};

// What AddNotifier takes; the service calls the 170 version.
struct IOTARemoteProfileNotifier : IInterface {
    // Adds no operations of its own. An object that implements just this interface can be
    // registered but has no method through which an event could reach it.
    KX_INTERFACE(IOTARemoteProfileNotifier, IInterface, "{6B0E8E0C-4A51-4E33-9B43-1F0C6D2A7E10}");
};

// The notifier below only names profile handles in its parameters, so a declaration is enough
// here; the full interface follows further down.
struct IOTARemoteProfile;

struct IOTARemoteProfileNotifier170 : IOTARemoteProfileNotifier {
    // The numbers after the methods are their slots, counted on from the inherited ones: the base
    // interfaces take 0 to 2, so the first event is 3. Inserting or reordering methods moves the
    // slots behind them and breaks callers built against the old layout.
    KX_INTERFACE(IOTARemoteProfileNotifier170, IOTARemoteProfileNotifier, "{145453C0-AAFE-487B-86C7-7D2171FAF68F}");
    // The former name is passed along because a listener that files its data by profile name needs
    // it to find the entry to move.
    virtual void RemoteProfileRenamed(const IPtr<IOTARemoteProfile>& Profile, const QString& OldName) = 0; // 3
    virtual void RemoteProfileChanged(const IPtr<IOTARemoteProfile>& Profile) = 0;                         // 4
    virtual void RemoteProfileAdded(const IPtr<IOTARemoteProfile>& Profile) = 0;                           // 5
    virtual void RemoteProfileRemoved(const IPtr<IOTARemoteProfile>& Profile) = 0;                         // 6
    // Success is an argument, so the event can also report a deployment that failed; a handler
    // must test it before relying on the deployed files. AfterRun works the same way.
    virtual void AfterDeploy(bool Success, const IPtr<IOTARemoteProfile>& Profile) = 0;                    // 7
    virtual void AfterRun(bool Success, const IPtr<IOTARemoteProfile>& Profile) = 0;                       // 8
};

// ---- a profile -------------------------------------------------------------------

// Slots 3 to 18: the profile's data.
struct IOTARemoteProfile170 : IInterface {
    KX_INTERFACE(IOTARemoteProfile170, IInterface, "{328380FA-2AB5-4F25-BCCB-7A3F84691D43}");
    virtual QString GetName() = 0;                                            // 3
    virtual QString GetPlatformName() = 0;                                    // 4
    virtual QString GetHostName() = 0;                                        // 5
    virtual int GetPortNumber() = 0;                                          // 6
    virtual TOTARemoteProfileCredential GetCredential() = 0;                  // 7
    virtual QString GetSystemRoot() = 0;                                      // 8
    // Returns the list by value, so editing the result leaves the profile as it is. To change one
    // path, take the list, alter the item and hand the whole list to SetPaths.
    virtual TOTARemoteProfilePathArray GetPaths() = 0;                        // 9
    virtual void SetName(const QString& Value) = 0;                           // 10
    virtual void SetPlatformName(const QString& Value) = 0;                   // 11
    virtual void SetHostName(const QString& Value) = 0;                       // 12
    virtual void SetPortNumber(int Value) = 0;                                // 13
    // Sets text and both flags in one call, so a profile does not pass through a state where the
    // new text is read with the old flags.
    virtual void SetCredential(const TOTARemoteProfileCredential& Value) = 0; // 14
    virtual void SetSystemRoot(const QString& Value) = 0;                     // 15
    virtual void SetPaths(const TOTARemoteProfilePathArray& Value) = 0;       // 16
    // Pairs with EndUpdate, around several setter calls that belong together, such as host name
    // and port. An early return or exception between the two leaves the bracket open.
    virtual void BeginUpdate() = 0;                                           // 17
    virtual void EndUpdate() = 0;                                             // 18
};

// Slots 19 and 20: queries of the remote machine.
struct IOTARemoteProfile210 : IOTARemoteProfile170 {
    // Later versions derive from earlier ones, append their methods and carry an id of their own.
    // Slots 3 to 18 thus stay where callers of the 170 interface expect them; a new method belongs
    // in a new derived interface.
    KX_INTERFACE(IOTARemoteProfile210, IOTARemoteProfile170, "{717C625E-8911-42A7-86A9-ACCB57E007E5}");
    // The returned list has no value that means failure, so an empty one does not by itself tell
    // "no SDK found" from a failed query; look at ErrorMessage as well.
    virtual TOTASDKInfoArray GetSDKs(const QString& PlatformName, QString& ErrorMessage) = 0;          // 19
    virtual QString GetDeveloperTeamID(const QString& MobileProvisionFile, QString& ErrorMessage) = 0; // 20
};

// Slot 21.
struct IOTARemoteProfile : IOTARemoteProfile210 {
    // The type the service hands out and the notifiers receive, so its holders reach slots 3 to 21
    // without asking for another interface.
    KX_INTERFACE(IOTARemoteProfile, IOTARemoteProfile210, "{5AB018C2-691A-4364-961B-8B4DBAA7D488}");
    virtual TProvisionProfileInfoArray GetProvisionProfiles(const QString& DeviceId, int Kind,
                                                            QString& ErrorMessage) = 0; // 21
};

// ---- the service -----------------------------------------------------------------

using OTAProfile = IPtr<IOTARemoteProfile>;
using OTAConnectionCallback = IPtr<IOTAConnectionCallback>;

// Slots 3 to 37.
struct IOTARemoteProfileServices160 : IInterface {
    KX_INTERFACE(IOTARemoteProfileServices160, IInterface, "{BC86D71D-8A31-4921-A27F-5D32DC3A9A4F}");
    virtual int GetProfileCount(const QString& PlatformName) = 0;              // 3
    // Index counts within the profiles of the given platform. Take the bound from GetProfileCount
    // with the same platform name; a count for another platform does not fit.
    virtual OTAProfile GetProfile(const QString& PlatformName, int Index) = 0; // 4
    // Looks a profile up without a platform, so the name alone has to identify it. EditProfile
    // relies on the same rule.
    virtual OTAProfile GetProfile(const QString& ProfileName) = 0;             // 5
    // The first three arguments are all strings, so the compiler does not notice when they are
    // swapped: the order is name, platform, host.
    virtual OTAProfile AddProfile(const QString& Name, const QString& PlatformName, const QString& HostName,
                                  int PortNumber, const TOTARemoteProfileCredential& Credential,
                                  const QString& SystemRoot, const TOTARemoteProfilePathArray& Paths,
                                  bool IsDefault) = 0;                         // 6
    virtual void EditProfile(const QString& Name) = 0;                         // 7
    virtual void RemoveProfile(const OTAProfile& Profile) = 0;                 // 8
    virtual OTAProfile GetDefaultForPlatform(const QString& PlatformName) = 0; // 9
    // Takes no platform name: the platform is the profile's own, and the default is kept per
    // platform.
    virtual void SetAsDefaultForPlatform(const OTAProfile& Profile) = 0;       // 10
    // Pairs with EndOperation for the same profile; each way out of the calling code, errors
    // included, has to reach the end call.
    virtual void BeginOperation(const OTAProfile& Profile) = 0;                // 11
    virtual void EndOperation(const OTAProfile& Profile) = 0;                  // 12
    virtual bool TestConnection(const OTAProfile& Profile, QString& ErrorMessage,
                                const OTAConnectionCallback& ConnectionCallback) = 0; // 13
    // A false answer from ProgressCallback asks the fetch to stop. Its percentage is for the
    // current file, while the item numbers count path entries, so neither alone gives overall
    // progress. An empty std::function throws when called, so an implementation must test it
    // first.
    virtual bool GetProfileFiles(const OTAProfile& Profile, TOTAFileOverwriteControl OverwriteControl,
                                 const OTAConnectionCallback& ConnectionCallback,
                                 const TOTAGetProfileFilesProgressCallback& ProgressCallback) = 0; // 14
    // The time and size come back through references; read them only after a true result. Unlike
    // GetRemoteFileInfo, this form takes no connection callback.
    virtual bool GetFileInfo(const OTAProfile& Profile, const QString& Path, TDateTime& LastWriteTime,
                             std::int64_t& Size) = 0; // 15
    virtual bool GetRemoteFileInfo(const OTAProfile& Profile, const QString& Path, TDateTime& LastWriteTime,
                                   std::int64_t& Size, const OTAConnectionCallback& ConnectionCallback) = 0; // 16
    // The WithProgress forms (slots 17, 19 and 21) take no callbacks and no overwrite control, so
    // a caller that must decide on these itself needs the longer forms.
    virtual bool GetProfileFilesWithProgress(const OTAProfile& Profile) = 0;                                 // 17
    virtual bool PutFiles(const OTAProfile& Profile, const TOTAPutFileArray& Files,
                          TOTAFileOverwriteControl OverwriteControl, const OTAConnectionCallback& ConnectionCallback,
                          const TOTAGetProfileFilesProgressCallback& ProgressCallback) = 0;          // 18
    virtual bool PutFilesWithProgress(const OTAProfile& Profile, const TOTAPutFileArray& Files) = 0; // 19
    // One result covers the whole list. After false, some files may be gone and others not, so
    // check the remote folder before assuming either.
    virtual bool RemoveRemoteFiles(const OTAProfile& Profile, const QStringList& Files,
                                   const OTAConnectionCallback& ConnectionCallback,
                                   const TOTAGetProfileFilesProgressCallback& ProgressCallback) = 0;     // 20
    virtual bool RemoveRemoteFilesWithProgress(const OTAProfile& Profile, const QStringList& Files) = 0; // 21
    // An empty listing does not say whether the folder is empty or absent; RemoteDirectoryExists
    // answers that. Do not read Date in the entries when IncludeTimeStamp was false.
    virtual TOTARemoteFileInfoArray BrowseRemoteFileSystem(const OTAProfile& Profile, const QString& Path,
                                                           int Attributes, bool IncludeTimeStamp,
                                                           const OTAConnectionCallback& ConnectionCallback) = 0; // 22
    virtual bool RemoteDirectoryExists(const OTAProfile& Profile, const QString& Directory,
                                       const OTAConnectionCallback& ConnectionCallback) = 0; // 23
    virtual QString GetRemoteBaseDirectory(const OTAProfile& Profile,
                                           const OTAConnectionCallback& ConnectionCallback) = 0; // 24
    virtual QString ExpandPath(const OTAProfile& Profile, const QString& Path,
                               const OTAConnectionCallback& ConnectionCallback) = 0; // 25
    virtual QString ExpandAllPaths(const OTAProfile& Profile, const QString& Paths,
                                   const OTAConnectionCallback& ConnectionCallback) = 0; // 26
    // The link comes first and its target second, the reverse of the order of the ln command.
    virtual bool CreateSymLink(const OTAProfile& Profile, const QString& LinkPath, const QString& TargetPath,
                               const OTAConnectionCallback& ConnectionCallback) = 0; // 27
    virtual bool Run(const OTAProfile& Profile, const QString& PathUnderScratchDir, const QString& ExeName,
                     const QString& Params, const QString& Launcher, const QString& WorkingDir,
                     const QStringList& EnvList, const QString& UserName, QString& ErrorMessage,
                     const OTAConnectionCallback& ConnectionCallback) = 0; // 28
    virtual bool StartRemoteDebugger(const OTAProfile& Profile, const QString& UserName, TOTAProcessType ProcessType,
                                     int& DebuggerId, int& DebuggerPort, QString& ErrorMessage,
                                     const OTAConnectionCallback& ConnectionCallback) = 0; // 29
    virtual OTAProfile ExecuteNewProfileWizard(const QString& InitialPlatform,
                                               bool RestrictToInitialPlatform) = 0;                 // 30
    virtual OTAProfile ShowSelectProfileDialog(const QString& PlatformName) = 0;                    // 31
    // Takes neither configuration nor platform, so a true answer is no promise for the particular
    // pair later given to DeployProject.
    virtual bool CanDeployProject(const IPtr<IOTAProject>& Project, const OTAProfile& Profile) = 0; // 32
    virtual bool DeployProject(const IPtr<IOTAProject>& Project, const OTAProfile& Profile,
                               const QString& Configuration, const QString& PlatformName,
                               bool ClearMessages) = 0; // 33
    // Not a Boolean: rpsOK (0) and rpsNotNeeded (1) both let the compile go on, and only
    // rpsMissing (2) stops it. Compare with rpsMissing; a test for zero would refuse projects that
    // need no profile.
    virtual TOTARemoteProfileStatus EnsureProfileForCompile(const IPtr<IOTAProject>& Project,
                                                            const QString& PlatformName,
                                                            QString& ErrorMessage) = 0; // 34
    // Has no platform argument, unlike the compile check, so the platform has to come from the
    // project itself.
    virtual TOTARemoteProfileStatus EnsureProfileForRun(const IPtr<IOTAProject>& Project,
                                                        QString& ErrorMessage) = 0; // 35
    // Keep the returned index: RemoveNotifier takes that number, not the notifier.
    virtual int AddNotifier(const IPtr<IOTARemoteProfileNotifier>& Notifier) = 0;   // 36
    virtual void RemoveNotifier(int Index) = 0;                                     // 37
};

// Slots 38 to 40.
struct IOTARemoteProfileServices170 : IOTARemoteProfileServices160 {
    KX_INTERFACE(IOTARemoteProfileServices170, IOTARemoteProfileServices160, "{5C996765-9F24-47B1-AF80-36394F3069F9}");
    using IOTARemoteProfileServices160::Run;
    virtual QStringList GetEnvironmentVariables(const OTAProfile& Profile,
                                                const OTAConnectionCallback& ConnectionCallback) = 0; // 38
    // Declaring Run here would hide the inherited one, hence the using line above. The overloads
    // differ in argument count: 10 in the 160 interface, 11 here with Pid added.
    virtual bool Run(const OTAProfile& Profile, const QString& PathUnderScratchDir, const QString& ExeName,
                     const QString& Params, const QString& Launcher, const QString& WorkingDir,
                     const QStringList& EnvList, const QString& UserName, QString& ErrorMessage, int& Pid,
                     const OTAConnectionCallback& ConnectionCallback) = 0; // 39
    virtual QString GetIOSLauncher(const OTAProfile& Profile, const QString& DeviceFamily, bool Debug,
                                   const OTAConnectionCallback& ConnectionCallback) = 0; // 40
};

// Slots 41 to 44.
struct IOTARemoteProfileServices230 : IOTARemoteProfileServices170 {
    KX_INTERFACE(IOTARemoteProfileServices230, IOTARemoteProfileServices170, "{9BF5A1F9-CE88-4C92-8906-F12307D56FC1}");
    using IOTARemoteProfileServices170::Run;
    virtual void MergeRemoteProfile(const OTAProfile& Profile) = 0; // 41
    virtual QString GetAndroidLauncher(const OTAProfile& Profile, const QString& DeviceId, bool Debug,
                                       const OTAConnectionCallback& ConnectionCallback) = 0; // 42
    // The 12-argument form, with CommandFile after Pid. Both are written through references, so
    // the caller must pass variables of its own.
    virtual bool Run(const OTAProfile& Profile, const QString& PathUnderScratchDir, const QString& ExeName,
                     const QString& Params, const QString& Launcher, const QString& WorkingDir,
                     const QStringList& EnvList, const QString& UserName, QString& ErrorMessage, int& Pid,
                     QString& CommandFile, const OTAConnectionCallback& ConnectionCallback) = 0; // 43
    virtual void Refresh() = 0;                                                                  // 44
};

// Slots 45 and 46: the current version.
struct IOTARemoteProfileServices : IOTARemoteProfileServices230 {
    KX_INTERFACE(IOTARemoteProfileServices, IOTARemoteProfileServices230, "{AF6D9681-143F-48FD-AC78-418DFCF6BAC8}");
    // Success is dsOK, which is 0, so the result reads the other way round from the Boolean
    // methods: compare it with dsOK. HelpContext is a further output beside the message.
    virtual TOTADeviceStatus EnsureDeviceForRun(const IPtr<IOTAProject>& Project, const QString& PlatformName,
                                                QString& ErrorMessage, int& HelpContext) = 0; // 45
    virtual bool EnsureProvisioningInformation(const IPtr<IOTAProject>& Project) = 0;         // 46
};

// Declared by name only, which spares includers the Qt Widgets headers; code that uses the box's
// members must include QComboBox itself.
class QComboBox;
