// The SDK service: for every target platform an ordered list of platform
// SDKs (index 0 is the platform's default), kept in the host's settings
// store and in ".sdk" files, published to the environment options as
// MSBuild properties, with change notifications.
//
// One process-wide instance (PlatformSDKMgr) serves the host and the other
// packages through IOTAPlatformSDKServices (every version) and this
// package's IPlatformSDKManager; the SDK Manager options page edits a
// working copy made without a store and copies it back with Assign.
//
// Platform group: an SDK's PlatformName may be several platform ids joined
// with ";" (for example "OSX64;OSX32"); such an SDK is one object standing
// in the list of every platform of its group.
#pragma once

#include "toolkitregistry/Export.h"
#include "toolkitregistry/PlatformSDK.h"

#include "hostcore/EnvOptions.h"
#include "hostcore/Events.h"
#include "hostcore/Settings.h"
#include "hostdesign/NotifierList.h"
#include "hostdesign/PlatformSDKIntf.h"
#include "remoteagentclient/RAClientBase.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

namespace RAClientProfile {
class TRAClientProfile;
}

namespace PlatformSDKManager {

enum TPlatformSDKNotifyAction { psaAdded = 0, psaRemoved = 1, psaChanged = 2 };
enum TPlatformSDKValidationError { psveNone = 0, psveBadFileName = 1, psveDuplicate = 2 };
enum TPlatformSDKImportError : std::uint8_t {
    psieOK = 0,
    psieUnableDeleteFolder = 1,
    psieRenameFile = 2,
    psieUnableRetrieveSDKFiles = 3,
    psieUnableDeleteTemporalFolder = 4,
    psieNoOSXPlatform = 5,
    psieActualProfile = 6,
    psieNoLinuxPlatform = 7,
};

// The first three numbers of a version text.
struct TPlatformSDKMinVersion {
    std::int32_t MaxVersion = 0;
    std::int32_t MedVersion = 0;
    std::int32_t MinVersion = 0;
};

// An SDK's path items by type.
struct TPathsType {
    RAClientBase::TRAPathArray IncludePaths;
    RAClientBase::TRAPathArray LibraryPaths;
    RAClientBase::TRAPathArray OtherPaths;
    RAClientBase::TRAPathArray Frameworks;
};

class TPlatformSDKManager;

// The SDKs of one platform; index 0 is its default.
using TPlatformSDKList = QList<IPtr<IOTAPlatformSDK>>;
// Platform id (case-sensitive) to its list, in key order.
using TPlatformSDKDictionary = QMap<QString, TPlatformSDKList>;

// The service's own extension of the host's interface: slots 37 to 48.
struct IPlatformSDKManager : IOTAPlatformSDKServices {
    KX_INTERFACE(IPlatformSDKManager, IOTAPlatformSDKServices, "{F7CFE782-F12F-49AE-B5CF-A1F4D8A2E101}");
    virtual void Assign(const IPtr<IPlatformSDKManager>& PlatformSDKManager) = 0; // 37
    // The dictionary itself, not a copy.
    virtual TPlatformSDKDictionary& GetPlatformSDKs() = 0;                                                     // 38
    virtual OTASDK LoadPlatformSDK(const QString& FileName, QString& PlatformNameFromExistingSDK) = 0;         // 39
    virtual void SavePlatformSDK(const OTASDK& PlatformSDK, const QString& FileName) = 0;                      // 40
    virtual void WriteEnvOptions() = 0;                                                                        // 41
    virtual QString GetSelectedPlatformSDK() = 0;                                                              // 42
    virtual QString GetPlatformSDKName(const QString& FileName) = 0;                                           // 43
    virtual bool GetAutoCloseProgressDialog() = 0;                                                             // 44
    virtual void SetAutoCloseProgressDialog(bool AutoClose) = 0;                                               // 45
    virtual OTASDK ImportSDKFromOldProfile(const QString& FileName, TPlatformSDKImportError& ImportError) = 0; // 46
    virtual void SavePlatformSDKFile(const QString& FileName, const OTASDK& PlatformSDK,
                                     const QString& APlatformName) = 0;                             // 47
    virtual void SetPlatformNameToSDK(const OTASDK& APlatformSDK, const QString& PlatformName) = 0; // 48
};

// The class-wide events, sent after the notifiers.
struct TOOLKITREGISTRY_EXPORT TPlatformSDKEvents {
    TMulticastEvent<const OTASDK&> PlatformSDKAdded;
    TMulticastEvent<const OTASDK&> PlatformSDKRemoved;
    TMulticastEvent<const OTASDK&> PlatformSDKChanged;
};

// The UI units set these in their initialization and clear them in their
// finalization: the "Add a New SDK" dialog and the Android wizard's update
// run of an SDK.
//
// The dialog (given the service, which it does not keep) answers true when
// it closed with OK, with the SDK chosen and
// prepared (null when none), the remote profile chosen for it and the state
// of its check box "&Make the selected SDK active" (which starts as
// SelectedSDKActive).
struct TNewSDKDialogResult {
    OTASDK SDK;
    IPtr<IOTARemoteProfile> Profile;
    bool MakeActive = false;
};
using TExecuteNewSDKDialogFunc = std::function<bool(TPlatformSDKManager* Manager, bool SelectedSDKActive,
                                                    const QString& InitialPlatform, TNewSDKDialogResult& Result)>;
// Runs the Android wizard in update mode on the SDK's root; true when it
// completed and its answers were copied into the SDK.
using TUpdateAndroidSDKFunc = std::function<bool(const OTASDK& PlatformSDK)>;
TOOLKITREGISTRY_EXPORT extern TExecuteNewSDKDialogFunc ExecuteNewSDKDialogFunc;
TOOLKITREGISTRY_EXPORT extern TUpdateAndroidSDKFunc UpdateAndroidSDKFunc;

class TOOLKITREGISTRY_EXPORT TPlatformSDKManager : public TInterfacedObject, public IPlatformSDKManager {
public:
    KX_INTERFACES(IPlatformSDKManager)
    // Loads the store when one is given; without one (a working copy)
    // nothing is loaded, saved or deleted through the store paths.
    explicit TPlatformSDKManager(TRegistryIniFile* IniFile);
    ~TPlatformSDKManager() override;

    // ---- class-wide state ----
    static TPlatformSDKEvents& Events();
    static bool FDisableNotifications;
    static QString FSelectedPlatformSDK;

    // ---- class operations ----
    static QString InvertBackSlash(const QString& Dir);
    static QString GetSDKFamilyName(const QString& PlatformName);
    static QStringList GetGroupPlatformName(const QString& PlatformName);
    static bool HasGroupPlatforms(const QString& PlatformName);
    static int GetHelpContextIdFromPlatform(const QString& PlatformName);
    // "<application data>/<Name>.sdk".
    static QString GetPlatformSDKFileName(const QString& Name);
    // Text's ";"-entries reduced to their file names.
    static QString RemoveFilePaths(const QString& Text);
    // The first three numbers of a version; raises EConvertError for a
    // part that is not a whole number.
    static TPlatformSDKMinVersion ParseMinVersion(const QString& SDKVersion);

    // ---- lookups (IOTAPlatformSDKServices) ----
    int GetPlatformSDKCount(const QString& PlatformName) override;
    OTASDK GetPlatformSDK(const QString& PlatformName, int Index) override;
    OTASDK GetPlatformSDK(const QString& SDKName) override;
    OTASDK GetPlatformSDK(const QString& PlatformName, const QString& Version) override;
    OTASDK GetPlatformSDK(const OTASDK& PlatformSDK, const QString& PlatformName) override;
    OTASDK GetDefaultForPlatform(const QString& PlatformName) override;
    bool PlatformNameExists(const QString& PlatformNameGroup, const QString& PlatformName) override;

    // ---- changes ----
    OTASDK AddPlatformSDK(const QString& Name, const QString& DisplayName, const QString& Version,
                          const QString& BuildVersion, const QString& XCodeBuildVersion, const QString& PlatformName,
                          const QString& SystemRoot, const QString& FrameworkRoot,
                          const TOTARemoteProfilePathArray& Paths, const QString& RemotePath, bool IsDefault) override;
    OTASDK AddPlatformSDK(const QString& PlatformName, bool IsDefault) override;
    OTASDK AddPlatformSDK(const OTASDK& PlatformSDK) override;
    OTASDK AddPlatformSDK(const QString& PlatformName, bool IsDefault, const OTASDK& PlatformSDK) override;
    void RemovePlatformSDK(const OTASDK& PlatformSDK) override;
    void RemovePlatformSDK(const OTASDK& PlatformSDK, const QString& PlatformName) override;
    void SetAsDefaultForPlatform(const OTASDK& PlatformSDK) override;
    void SetAsDefaultForPlatform(const OTASDK& PlatformSDK, const QString& PlatformName) override;
    void SetPlatformNameToSDK(const OTASDK& APlatformSDK, const QString& PlatformName) override;
    // The new group text without PlatformNameToRemove; the SDK is unchanged.
    QString RemovePlatformName(const OTASDK& PlatformSDK, const QString& PlatformNameToRemove);
    void Assign(const IPtr<IPlatformSDKManager>& Source) override;
    TPlatformSDKDictionary& GetPlatformSDKs() override { return FPlatformSDK; }

    // ---- notifications ----
    int AddNotifier(const IPtr<IOTAPlatformSDKNotifier>& Notifier) override;
    void RemoveNotifier(int Index) override;
    void SendNotify(const OTASDK& PlatformSDK, TPlatformSDKNotifyAction NotifyAction,
                    const QString& StrParam = QString());
    // The change callback of the SDK objects this instance makes.
    void SDKChanged(TPlatformSDK* Sender);

    // ---- the name rule ----
    TPlatformSDKValidationError InternalValidatePlatformSDKName(const QString& SDKName, QString& Message);

    // ---- store and options ----
    void LoadOptions(TRegistryIniFile* IniFile);
    void SaveOptions(TRegistryIniFile* IniFile, bool RemoveSDKFiles);
    void SavePlatformSDK(const OTASDK& PlatformSDK, TRegistryIniFile* IniFile, const QString& FileName);
    void SavePlatformSDK(const OTASDK& PlatformSDK, const QString& FileName) override;
    void UpdateChanges() override;
    void WriteEnvOptions() override;
    TRegistryIniFile* IniFile() const { return FInifile; }

    // ---- SDK files and default paths ----
    void SavePlatformSDKFile(const QString& FileName, const OTASDK& PlatformSDK, const QString& APlatformName) override;
    // A filled profile (the caller frees it) or null.
    RAClientProfile::TRAClientProfile* LoadPlatformSDKFile(const QString& FileName, bool AskOverwrite);
    OTASDK LoadPlatformSDK(const QString& FileName, QString& PlatformNameFromExistingSDK) override;
    static TOTARemoteProfilePathArray GetRemotePathsFromSDKFile(RAClientProfile::TRAClientProfile* Profile);
    static TPathsType GetPathsForType(const OTASDK& PlatformSDK);
    QString GetDefaultFileName(const QString& PlatformSDKName, const QString& SDKVersion,
                               const QString& PlatformName) override;
    QString GetDefaultFileName(const QString& PlatformSDKName) override;
    TOTARemoteProfilePathArray GetDefaultPaths(const OTASDK& PlatformSDK) override;
    void SetDefaultPaths(const OTASDK& PlatformSDK) override;
    OTASDK ImportSDKFromOldProfile(const QString& FileName, TPlatformSDKImportError& ImportError) override;

    // ---- options page and dialogs ----
    void EditPlatformSDK(const QString& Name) override;
    QString GetSelectedPlatformSDK() override { return FSelectedPlatformSDK; }
    bool ShowPlatformPropertiesDialog(const IPtr<IOTAProject>& AProject, const QString& PlatformName,
                                      QString& PlatformSDK, IPtr<IOTARemoteProfile>& Profile) override;
    QString GetPlatformSDKName(const QString& FileName) override;
    bool GetAutoCloseProgressDialog() override { return FAutoCloseProgressDialog; }
    void SetAutoCloseProgressDialog(bool AutoClose) override { FAutoCloseProgressDialog = AutoClose; }
    IPtr<IOTARemoteProfileServices> GetProfileMgr() override { return FProfileMgr; }
    void SetProfileMgr(const IPtr<IOTARemoteProfileServices>& Value) override { FProfileMgr = Value; }

    // ---- adding SDKs, remote mirror, devices and the SDK check ----
    OTASDK ExecuteNewSDKWizard(bool SelectedSDKActive, const QString& InitialPlatform) override;
    OTASDK ExecuteNewSDKWizard(bool SelectedSDKActive, IPtr<IOTARemoteProfile>& RemoteProfileToConnect,
                               const QString& InitialPlatform) override;
    OTASDK SelectProfilePlatformDialog(bool SelectedSDKActive, IPtr<IOTARemoteProfile>& ProfileToConnect,
                                       const QString& InitialPlatform) override;
    bool SelectProfileToPullRemoteFiles(const OTASDK& PlatformSDKToPullRemoteFiles) override;
    bool SelectProfileToPullRemoteFiles(const OTASDK& PlatformSDKToPullRemoteFiles,
                                        const QString& PlatformName) override;
    TOTAPlatformSDKStatus EnsurePlatformSDK(const IPtr<IOTAProject>& Project, const QString& PlatformName,
                                            bool ForCompile, QString& ErrorMessage) override;
    TOTAPlatformSDKStatus EnsurePlatformSDK(const IPtr<IOTAProject>& Project, const QString& PlatformName,
                                            bool ForCompile, QString& ErrorMessage, int& HelpContext) override;
    TDeviceRecordArray AllDevicesFromOutriderClient(const QString& APlatform, const QString& ARemoteProfileName,
                                                    const QString& ASDKName, bool AVerboseMode) override;
    // Pulls the path items of the SDK last given to the process-wide remote
    // profile service's SetPlatformSDK over Profile into its cache.
    bool PullRemoteFiles(const IPtr<IOTARemoteProfile>& Profile);
    // The Android tools check of EnsurePlatformSDK (true for other kinds);
    // asks the host's Android installer service when the tools are not
    // complete.
    bool CheckAndroidTools(const OTASDK& PlatformSDK);

private:
    // The change callback of the SDKs this instance makes; it reaches the
    // instance only while the instance lives.
    TSDKChangedEvent ChangeCallback() const;
    // A new SDK object of the platform's kind, with this instance's
    // callback unless Detached (an SDK no list holds tells nobody of its
    // changes); null for a platform without an SDK class.
    OTASDK NewPlatformSDK(const QString& PlatformName, bool Detached = false);
    // The version probing of GetDefaultFileName in one folder.
    static QString SearchVersionFile(const QString& Folder, const QString& PlatformSDKName, const QString& SDKVersion);
    void FillFromProfile(const OTASDK& SDK, RAClientProfile::TRAClientProfile* Profile);

    TPlatformSDKDictionary FPlatformSDK;
    TRegistryIniFile* FInifile = nullptr;
    TNotifierList<IOTAPlatformSDKNotifier> FNotifyList;
    IPtr<IOTARemoteProfileServices> FProfileMgr;
    bool FAutoCloseProgressDialog = true;
    std::shared_ptr<TPlatformSDKManager*> FAlive;
};

// The process-wide service, made on first use over the host's settings
// store (which it loads at once).
TOOLKITREGISTRY_EXPORT TPlatformSDKManager* PlatformSDKMgr();

// True while EnsurePlatformSDK's question about installing Android parts
// (or the installation it starts) is open.
TOOLKITREGISTRY_EXPORT bool AndroidInstallQuestionOpen();

// The unit's start-up (KPXPLATFORMSDKSDIR, the environment save hook) and
// shut-down; the package's entry points run them, tests and harnesses too.
TOOLKITREGISTRY_EXPORT void initialization();
TOOLKITREGISTRY_EXPORT void finalization();

// The environment-file save hook: "DefaultPlatformSDK" per platform from
// the store's defaults.
TOOLKITREGISTRY_EXPORT void UpdateEnvFilePlatformSDKs(TInitializeEnvFileSave& Init);

} // namespace PlatformSDKManager
