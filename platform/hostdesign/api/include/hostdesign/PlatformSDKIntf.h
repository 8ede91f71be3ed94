// The interfaces of the platforms' SDKs and of the platform SDK services.
// Header-only; hostdesign/PlatformSDKAPI.h (hostdesignproject) includes
// this header.
#pragma once

#include "hostdesign/RemoteProfileIntf.h"

#include <cstdint>

// Whether a project has the SDK it needs: 0 present or not needed, 2 no
// SDK assigned, 3 the SDK is incomplete (tools or its local file cache
// missing).
enum TOTAPlatformSDKStatus : std::uint8_t { sdksOK = 0, sdksMissing = 2, sdksIncomplete = 3 };

// One device of a platform as the SDK service lists it.
struct TDeviceRecord {
    // A default record has Kind 0, the number of an emulator, so an unfilled record cannot be
    // recognised by Kind; look at Id instead.
    std::uint8_t Kind = 0; // 0 emulator, 1 device, 2 simulator
    QString Id;
    QString Name;
    QString Target;
    // Connected and Online are independent flags, both false until set, so test the one that is
    // meant.
    bool Connected = false;
    bool Online = false;
    QString Platform;
    QString RemoteProfileName;
    // The sizes stay 0 until filled; check them before dividing, for instance when working out
    // Width / Height.
    std::int32_t Height = 0;
    std::int32_t Width = 0;
    std::int32_t Density = 0;
    double DiagonalSize = 0;
};
using TDeviceRecordArray = QList<TDeviceRecord>;

// Slots 3 to 27.
struct IOTAPlatformSDK180 : IInterface {
    // Slots follow the declaration order from 3: eleven getters take 3 to 13 and their setters 14
    // to 24 in the same order, so a setter stands eleven after its getter (GetVersion 5,
    // SetVersion 16). The last three methods take 25 to 27. Inserting or moving a method shifts
    // the slots after it, those of derived interfaces included.
    KX_INTERFACE(IOTAPlatformSDK180, IInterface, "{DC2B0ADB-18BD-45D8-A648-DC8722EB7C5C}");
    virtual QString GetName() = 0;
    virtual QString GetDisplayName() = 0;
    virtual QString GetVersion() = 0;
    virtual QString GetPlatformName() = 0;
    virtual QString GetSystemRoot() = 0;
    virtual bool GetIsDefault() = 0;
    virtual QString GetBuildVersion() = 0;
    virtual QString GetXCodeBuildVersion() = 0;
    virtual QString GetFrameworkRoot() = 0;
    // The array is answered by value, so adding an entry to it leaves the SDK as it was; hand the
    // changed array back through SetPaths.
    virtual TOTARemoteProfilePathArray GetPaths() = 0;
    virtual QString GetRemotePath() = 0;
    virtual void SetName(const QString& Value) = 0;
    virtual void SetDisplayName(const QString& Value) = 0;
    virtual void SetVersion(const QString& Value) = 0;
    virtual void SetPlatformName(const QString& Value) = 0;
    virtual void SetSystemRoot(const QString& Value) = 0;
    // Takes a flag for this one SDK and names no other; to choose a platform's default among
    // several SDKs, the services have SetAsDefaultForPlatform.
    virtual void SetIsDefault(bool Value) = 0;
    virtual void SetBuildVersion(const QString& Value) = 0;
    virtual void SetXCodeBuildVersion(const QString& Value) = 0;
    virtual void SetFrameworkRoot(const QString& Value) = 0;
    virtual void SetPaths(const TOTARemoteProfilePathArray& Value) = 0;
    virtual void SetRemotePath(const QString& Value) = 0;
    // Opens a run of setter calls that EndUpdate closes; keep the two paired even when a setter in
    // between raises.
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    // The argument has the oldest SDK type, so SDKs of the later versions can be passed too.
    // Through it just the members of this interface are visible; platform-specific values such as
    // the Android tool paths need a query for the matching interface.
    virtual void Assign(const IPtr<IOTAPlatformSDK180>& PlatformSDK) = 0;
};

// Adds no method, only an id of its own. It is the type the services, the notifier and the
// platform-specific interfaces build on.
struct IOTAPlatformSDK : IOTAPlatformSDK180 {
    KX_INTERFACE(IOTAPlatformSDK, IOTAPlatformSDK180, "{62374BAA-7A95-4AE1-A5E7-B6CC35154EF6}");
};

// Declares no method of its own, so what it adds is the answer to a query: an SDK that answers
// this id is of this kind.
struct IOTAPlatformSDKOSX : IOTAPlatformSDK {
    KX_INTERFACE(IOTAPlatformSDKOSX, IOTAPlatformSDK, "{78FB1115-144C-4CC3-ABB5-50AF3A3EF58D}");
    // 28 to 38 are IOTAPlatformSDK's build versions, framework root, paths,
    // remote path, their setters and Assign.
};

// The slot numbers leave out 28 and 35 because those methods are inherited and not declared again.
// Each setter stands seven after its getter, as with GetIncludePath 29 and SetIncludePath 36.
struct IOTAPlatformSDKLinux : IOTAPlatformSDK {
    KX_INTERFACE(IOTAPlatformSDKLinux, IOTAPlatformSDK, "{DD9D4C27-A20B-4563-97C1-5E70CEEF09FC}");
    // 28 GetPaths and 35 SetPaths are IOTAPlatformSDK's.
    virtual QString GetIncludePath() = 0;                  // 29
    virtual QString GetLibraryPath() = 0;                  // 30
    virtual QString GetStartupObj() = 0;                   // 31
    virtual QString GetEndCodeObj() = 0;                   // 32
    virtual QString GetStartupObjS() = 0;                  // 33
    virtual QString GetEndCodeObjS() = 0;                  // 34
    virtual void SetIncludePath(const QString& Value) = 0; // 36
    virtual void SetLibraryPath(const QString& Value) = 0; // 37
    virtual void SetStartupObj(const QString& Value) = 0;  // 38
    virtual void SetEndCodeObj(const QString& Value) = 0;  // 39
    virtual void SetStartupObjS(const QString& Value) = 0; // 40
    virtual void SetEndCodeObjS(const QString& Value) = 0; // 41
};

// Fifteen getters take 28 to 42 and their setters 43 to 57 in the same order, so a setter stands
// fifteen after its getter: GetNDKBasePath 28, SetNDKBasePath 43. A new path would break this
// numbering if put among them.
struct IOTAPlatformSDKAndroid210 : IOTAPlatformSDK {
    KX_INTERFACE(IOTAPlatformSDKAndroid210, IOTAPlatformSDK, "{4CC4CFFE-AF97-45C3-874D-B1A613A0ED50}");
    virtual QString GetNDKBasePath() = 0;
    virtual QString GetNDKArmLinuxAndroidFile() = 0;
    virtual QString GetNDKArmLinuxAndroidStripFile() = 0;
    virtual QString GetNDKApiPath() = 0;
    virtual QString GetNDKGdbServerPath() = 0;
    virtual QString GetSDKZipAlignPath() = 0;
    virtual QString GetSDKAndroidPath() = 0;
    virtual QString GetSDKAdbPath() = 0;
    virtual QString GetSDKAaptPath() = 0;
    // The level is text, so convert it before comparing: as text "9" sorts after "21".
    virtual QString GetSDKApiLevel() = 0;
    virtual QString GetJDKPath() = 0;
    virtual QString GetJDKJarsignerPath() = 0;
    virtual QString GetJDKKeyToolPath() = 0;
    virtual QString GetOrnithNDKLibraryPath() = 0;
    virtual QString GetCorvaneNDKLibraryPath() = 0;
    virtual void SetNDKBasePath(const QString& Value) = 0;
    virtual void SetNDKArmLinuxAndroidFile(const QString& Value) = 0;
    virtual void SetNDKArmLinuxAndroidStripFile(const QString& Value) = 0;
    virtual void SetNDKApiPath(const QString& Value) = 0;
    virtual void SetNDKGdbServerPath(const QString& Value) = 0;
    virtual void SetSDKZipAlignPath(const QString& Value) = 0;
    virtual void SetSDKAndroidPath(const QString& Value) = 0;
    virtual void SetSDKAdbPath(const QString& Value) = 0;
    virtual void SetSDKAaptPath(const QString& Value) = 0;
    virtual void SetSDKApiLevel(const QString& Value) = 0;
    virtual void SetJDKPath(const QString& Value) = 0;
    virtual void SetJDKJarsignerPath(const QString& Value) = 0;
    virtual void SetJDKKeyToolPath(const QString& Value) = 0;
    virtual void SetOrnithNDKLibraryPath(const QString& Value) = 0;
    virtual void SetCorvaneNDKLibraryPath(const QString& Value) = 0;
    // 58 Assign is IOTAPlatformSDK's.
    virtual bool AutoDetectPaths() = 0; // 59
};

// Here the setter comes before the getter, the reverse of the other SDK interfaces; keep that
// order, since the slots depend on it.
struct IOTAPlatformSDKAndroid : IOTAPlatformSDKAndroid210 {
    KX_INTERFACE(IOTAPlatformSDKAndroid, IOTAPlatformSDKAndroid210, "{FAEF0B24-9E15-4205-9904-C796F2D9EF33}");
    virtual void SetGnuSTLVersion(const QString& Value) = 0; // 60
    virtual QString GetGnuSTLVersion() = 0;                  // 61
};

// Five getters are followed by their five setters in the same order.
struct IOTAPlatformSDKWin10 : IOTAPlatformSDK {
    KX_INTERFACE(IOTAPlatformSDKWin10, IOTAPlatformSDK, "{F637EF32-9F09-44C2-BD6B-D240D94F6F3C}");
    virtual QString GetMakeAppx() = 0;
    virtual QString GetMakeCert() = 0;
    virtual QString GetPvk2pfx() = 0;
    virtual QString GetSDKBasePath() = 0;
    virtual QString GetSignTool() = 0;
    virtual void SetMakeAppx(const QString& Value) = 0;
    virtual void SetMakeCert(const QString& Value) = 0;
    virtual void SetPvk2pfx(const QString& Value) = 0;
    virtual void SetSDKBasePath(const QString& Value) = 0;
    virtual void SetSignTool(const QString& Value) = 0;
};

// Told about SDKs: slot 3 changed, 4 added, 5 removed.
struct IOTAPlatformSDKNotifier : IInterface {
    KX_INTERFACE(IOTAPlatformSDKNotifier, IInterface, "{3AD83D48-BC8B-4A6A-AA5D-537CC3B7518B}");
    // Each callback gets the current SDK type; a notifier that needs platform-specific values has
    // to query it. To keep the SDK after the call, store a copy of the reference.
    virtual void PlatformSDKChanged(const IPtr<IOTAPlatformSDK>& PlatformSDK) = 0;
    virtual void PlatformSDKAdded(const IPtr<IOTAPlatformSDK>& PlatformSDK) = 0;
    virtual void PlatformSDKRemoved(const IPtr<IOTAPlatformSDK>& PlatformSDK) = 0;
};

using OTASDK = IPtr<IOTAPlatformSDK>;

// Slots 3 to 19.
struct IOTAPlatformSDKServices180 : IInterface {
    KX_INTERFACE(IOTAPlatformSDKServices180, IInterface, "{A41933CA-8F86-46F3-835B-63EF1CAD9783}");
    // Goes with the indexed GetPlatformSDK below. Adding or removing an SDK can make an earlier
    // count stale, so ask again afterwards.
    virtual int GetPlatformSDKCount(const QString& PlatformName) = 0;                       // 3
    virtual OTASDK GetPlatformSDK(const QString& PlatformName, int Index) = 0;              // 4
    // A single text is the SDK's name, whereas in both two-argument forms the first text is the
    // platform's name.
    virtual OTASDK GetPlatformSDK(const QString& SDKName) = 0;                              // 5
    virtual OTASDK GetPlatformSDK(const QString& PlatformName, const QString& Version) = 0; // 6
    virtual OTASDK GetDefaultForPlatform(const QString& PlatformName) = 0;                  // 7
    virtual void SetAsDefaultForPlatform(const OTASDK& PlatformSDK) = 0;                    // 8
    virtual void SetDefaultPaths(const OTASDK& PlatformSDK) = 0;                            // 9
    virtual TOTARemoteProfilePathArray GetDefaultPaths(const OTASDK& PlatformSDK) = 0;      // 10
    virtual QString GetDefaultFileName(const QString& PlatformSDKName, const QString& SDKVersion,
                                       const QString& PlatformName) = 0;    // 11
    virtual QString GetDefaultFileName(const QString& PlatformSDKName) = 0; // 12
    // Eight texts stand in a row, so a swap compiles unnoticed. Their order also differs from that
    // of the SDK's getters: here PlatformName follows the two build versions, there it comes
    // before them.
    virtual OTASDK AddPlatformSDK(const QString& Name, const QString& DisplayName, const QString& Version,
                                  const QString& BuildVersion, const QString& XCodeBuildVersion,
                                  const QString& PlatformName, const QString& SystemRoot, const QString& FrameworkRoot,
                                  const TOTARemoteProfilePathArray& Paths, const QString& RemotePath,
                                  bool IsDefault) = 0;                                              // 13
    // Takes the SDK's name, while RemovePlatformSDK takes the SDK object.
    virtual void EditPlatformSDK(const QString& Name) = 0;                                          // 14
    virtual void RemovePlatformSDK(const OTASDK& PlatformSDK) = 0;                                  // 15
    virtual OTASDK ExecuteNewSDKWizard(bool SelectedSDKActive, const QString& InitialPlatform) = 0; // 16
    // Gives two results, the SDK as the return value and the profile through ProfileToConnect, so
    // the caller must supply a variable for the profile.
    virtual OTASDK SelectProfilePlatformDialog(bool SelectedSDKActive, IPtr<IOTARemoteProfile>& ProfileToConnect,
                                               const QString& InitialPlatform) = 0;              // 17
    virtual bool SelectProfileToPullRemoteFiles(const OTASDK& PlatformSDKToPullRemoteFiles) = 0; // 18
    // Keep the answered index: RemoveNotifier needs it. That method first appears in
    // IOTAPlatformSDKServices210, so removing the notifier takes a reference to that version or a
    // later one.
    virtual int AddNotifier(const IPtr<IOTAPlatformSDKNotifier>& Notifier) = 0;                  // 19
};

// Slots 20 to 25.
struct IOTAPlatformSDKServices190 : IOTAPlatformSDKServices180 {
    // The using line below keeps the eleven-argument AddPlatformSDK callable: a method declared
    // here under the same name would otherwise hide it from calls through this type.
    KX_INTERFACE(IOTAPlatformSDKServices190, IOTAPlatformSDKServices180, "{DEEC6CA6-7027-4962-A236-A2DF222F2163}");
    using IOTAPlatformSDKServices180::AddPlatformSDK;
    // PlatformSDK is a text here, not an SDK object as in other methods with that argument name.
    // It and Profile are references the dialog can change.
    virtual bool ShowPlatformPropertiesDialog(const IPtr<IOTAProject>& AProject, const QString& PlatformName,
                                              QString& PlatformSDK, IPtr<IOTARemoteProfile>& Profile) = 0; // 20
    // Success is sdksOK, which is 0, so a plain truth test on the result reads backwards; compare
    // with the enum values. ErrorMessage is passed by reference so that the reason can come back.
    virtual TOTAPlatformSDKStatus EnsurePlatformSDK(const IPtr<IOTAProject>& Project, const QString& PlatformName,
                                                    bool ForCompile, QString& ErrorMessage) = 0; // 21
    virtual IPtr<IOTARemoteProfileServices> GetProfileMgr() = 0;                                 // 22
    virtual void SetProfileMgr(const IPtr<IOTARemoteProfileServices>& Value) = 0;                // 23
    virtual OTASDK AddPlatformSDK(const QString& PlatformName, bool IsDefault) = 0;              // 24
    // Takes an SDK object and answers one too; go on with the answered reference, since the
    // signature does not promise that both are the same object.
    virtual OTASDK AddPlatformSDK(const OTASDK& PlatformSDK) = 0;                                // 25
};

// Slots 26 to 29.
struct IOTAPlatformSDKServices210 : IOTAPlatformSDKServices190 {
    // Both using lines keep the older overloads visible beside the new ones of the same name.
    KX_INTERFACE(IOTAPlatformSDKServices210, IOTAPlatformSDKServices190, "{9A083C9D-8CE3-43E6-B0AB-B70C3FFB8308}");
    using IOTAPlatformSDKServices180::ExecuteNewSDKWizard;
    using IOTAPlatformSDKServices190::EnsurePlatformSDK;
    // Answers a plain list with no status beside it, so an empty list does not say why it is
    // empty.
    virtual TDeviceRecordArray AllDevicesFromOutriderClient(const QString& APlatform, const QString& ARemoteProfileName,
                                                            const QString& ASDKName, bool AVerboseMode) = 0; // 26
    // Differs from the older overload by HelpContext, a further output; the number of arguments
    // decides which one is called.
    virtual TOTAPlatformSDKStatus EnsurePlatformSDK(const IPtr<IOTAProject>& Project, const QString& PlatformName,
                                                    bool ForCompile, QString& ErrorMessage, int& HelpContext) = 0; // 27
    // The profile argument is a non-const reference, so this overload needs a variable; a call
    // with just the flag and the platform goes to the older form.
    virtual OTASDK ExecuteNewSDKWizard(bool SelectedSDKActive, IPtr<IOTARemoteProfile>& RemoteProfileToConnect,
                                       const QString& InitialPlatform) = 0; // 28
    virtual void RemoveNotifier(int Index) = 0;                             // 29
};

// Slots 30 to 36: the current version.
struct IOTAPlatformSDKServices : IOTAPlatformSDKServices210 {
    // The using lines below stop the new overloads from hiding the older ones. For AddPlatformSDK,
    // naming the 190 version is enough, as that one already brings in the form from 180.
    KX_INTERFACE(IOTAPlatformSDKServices, IOTAPlatformSDKServices210, "{6C659F7B-FD36-478C-85C5-F2942C224FD9}");
    using IOTAPlatformSDKServices180::GetPlatformSDK;
    using IOTAPlatformSDKServices180::RemovePlatformSDK;
    using IOTAPlatformSDKServices180::SelectProfileToPullRemoteFiles;
    using IOTAPlatformSDKServices180::SetAsDefaultForPlatform;
    using IOTAPlatformSDKServices190::AddPlatformSDK;
    virtual OTASDK AddPlatformSDK(const QString& PlatformName, bool IsDefault, const OTASDK& PlatformSDK) = 0; // 30
    // Starts from an SDK object and a platform name, where the older forms start from a name or an
    // index.
    virtual OTASDK GetPlatformSDK(const OTASDK& PlatformSDK, const QString& PlatformName) = 0;                 // 31
    // The platform is stated outright here, while the older form receives nothing but the SDK. The
    // same holds for RemovePlatformSDK and SelectProfileToPullRemoteFiles below.
    virtual void SetAsDefaultForPlatform(const OTASDK& PlatformSDK, const QString& PlatformName) = 0;          // 32
    virtual void RemovePlatformSDK(const OTASDK& PlatformSDK, const QString& PlatformName) = 0;                // 33
    // The group comes first and the single name second; both are texts, so a swap compiles and
    // asks a different question.
    virtual bool PlatformNameExists(const QString& PlatformNameGroup, const QString& PlatformName) = 0;        // 34
    virtual bool SelectProfileToPullRemoteFiles(const OTASDK& PlatformSDKToPullRemoteFiles,
                                                const QString& PlatformName) = 0; // 35
    virtual void UpdateChanges() = 0;                                             // 36
};
