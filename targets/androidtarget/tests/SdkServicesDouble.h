// Test doubles of the host's SDK service and of an Android SDK: every
// method gives an empty or neutral answer, so a test overrides only what it
// asks about.  The service answers the SDK it was given as the default of
// its platform.
#pragma once

#include "hostdesign/PlatformSDKAPI.h"

namespace sdkdouble {

// These doubles stand in for a registered Android SDK and for the service that looks SDKs up. The
// SDK's getters return constants and its setters drop their argument, so a value that is set can't
// be read back. The service rests on one pair, a platform name and an SDK, fixed by its
// constructor. The count, the indexed lookup and the default lookup read that pair, while the
// other lookups ignore it and return nothing.
class TAndroidSdkDouble : public TInterfacedObject, public IOTAPlatformSDKAndroid {
public:
    KX_INTERFACES(IOTAPlatformSDKAndroid)
    QString GetName() override { return QStringLiteral("Android SDK"); }
    // Goes through the virtual GetName, so a subclass that overrides GetName changes the display
    // name with it.
    QString GetDisplayName() override { return GetName(); }
    QString GetVersion() override { return {}; }
    // Fixed, and not consulted by the service: TSdkServicesDouble compares requests with its own
    // platform_, so an SDK handed to it under another platform name still says "Android" here.
    QString GetPlatformName() override { return QStringLiteral("Android"); }
    QString GetSystemRoot() override { return {}; }
    // Stays true after SetIsDefault(false), and whether or not a service holds this object.
    bool GetIsDefault() override { return true; }
    QString GetBuildVersion() override { return {}; }
    QString GetXCodeBuildVersion() override { return {}; }
    QString GetFrameworkRoot() override { return {}; }
    TOTARemoteProfilePathArray GetPaths() override { return {}; }
    QString GetRemotePath() override { return {}; }
    void SetName(const QString&) override {}
    void SetDisplayName(const QString&) override {}
    void SetVersion(const QString&) override {}
    void SetPlatformName(const QString&) override {}
    void SetSystemRoot(const QString&) override {}
    void SetIsDefault(bool) override {}
    void SetBuildVersion(const QString&) override {}
    void SetXCodeBuildVersion(const QString&) override {}
    void SetFrameworkRoot(const QString&) override {}
    void SetPaths(const TOTARemoteProfilePathArray&) override {}
    void SetRemotePath(const QString&) override {}
    // No nesting is counted, so an unbalanced BeginUpdate and EndUpdate pair goes unnoticed in a
    // test.
    void BeginUpdate() override {}
    void EndUpdate() override {}
    void Assign(const IPtr<IOTAPlatformSDK180>&) override {}

    QString GetNDKBasePath() override { return {}; }
    QString GetNDKArmLinuxAndroidFile() override { return {}; }
    QString GetNDKArmLinuxAndroidStripFile() override { return {}; }
    QString GetNDKApiPath() override { return {}; }
    QString GetNDKGdbServerPath() override { return {}; }
    QString GetSDKZipAlignPath() override { return {}; }
    QString GetSDKAndroidPath() override { return {}; }
    QString GetSDKAdbPath() override { return {}; }
    QString GetSDKAaptPath() override { return {}; }
    // The level is text: a caller that converts this empty answer with toInt gets 0.
    QString GetSDKApiLevel() override { return {}; }
    QString GetJDKPath() override { return {}; }
    QString GetJDKJarsignerPath() override { return {}; }
    QString GetJDKKeyToolPath() override { return {}; }
    QString GetOrnithNDKLibraryPath() override { return {}; }
    QString GetCorvaneNDKLibraryPath() override { return {}; }
    void SetNDKBasePath(const QString&) override {}
    void SetNDKArmLinuxAndroidFile(const QString&) override {}
    void SetNDKArmLinuxAndroidStripFile(const QString&) override {}
    void SetNDKApiPath(const QString&) override {}
    void SetNDKGdbServerPath(const QString&) override {}
    void SetSDKZipAlignPath(const QString&) override {}
    void SetSDKAndroidPath(const QString&) override {}
    void SetSDKAdbPath(const QString&) override {}
    void SetSDKAaptPath(const QString&) override {}
    void SetSDKApiLevel(const QString&) override {}
    void SetJDKPath(const QString&) override {}
    void SetJDKJarsignerPath(const QString&) override {}
    void SetJDKKeyToolPath(const QString&) override {}
    void SetOrnithNDKLibraryPath(const QString&) override {}
    void SetCorvaneNDKLibraryPath(const QString&) override {}
    // Reports that nothing was detected, which agrees with the path getters staying empty.
    bool AutoDetectPaths() override { return false; }
    void SetGnuSTLVersion(const QString&) override {}
    QString GetGnuSTLVersion() override { return {}; }
};

// Holds at most one SDK for one platform. A null SDK is accepted and makes the service behave as
// if none were installed.
class TSdkServicesDouble : public TInterfacedObject, public IOTAPlatformSDKServices {
public:
    KX_INTERFACES(IOTAPlatformSDKServices)
    TSdkServicesDouble(const QString& platform, const OTASDK& defaultSdk) : platform_(platform), default_(defaultSdk) {}

    int GetPlatformSDKCount(const QString& PlatformName) override
    {
        // The comparison and the null test are joined before the choice. With platform_ "Android"
        // and an SDK set, "Android" gives 1, while "android" or "iOSDevice64" gives 0; with a null
        // SDK each of them gives 0.
        return PlatformName == platform_ && default_ ? 1 : 0;
    }
    OTASDK GetPlatformSDK(const QString& PlatformName, int Index) override
    {
        // Index 0 is the one valid position, matching a count of 1; a negative index or 1 gives
        // null. The call is virtual, so overriding GetDefaultForPlatform changes this lookup too,
        // but not the count.
        return Index == 0 ? GetDefaultForPlatform(PlatformName) : OTASDK();
    }
    // Gives null even when the string equals platform_. A subclass that overrides one
    // GetPlatformSDK overload hides the others for calls made through the subclass type, unless it
    // adds a using declaration; calls through the interface still reach them.
    OTASDK GetPlatformSDK(const QString&) override { return {}; }
    OTASDK GetPlatformSDK(const QString&, const QString&) override { return {}; }
    OTASDK GetDefaultForPlatform(const QString& PlatformName) override
    {
        // A matching name can still yield null, when the constructor was given a null SDK.
        return PlatformName == platform_ ? default_ : OTASDK();
    }
    // Ignored, so the default remains the constructor's SDK for the object's whole life.
    void SetAsDefaultForPlatform(const OTASDK&) override {}
    void SetDefaultPaths(const OTASDK&) override {}
    TOTARemoteProfilePathArray GetDefaultPaths(const OTASDK&) override { return {}; }
    QString GetDefaultFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString GetDefaultFileName(const QString&) override { return {}; }
    // Stores nothing and returns null; the count and the lookups are the same afterwards.
    OTASDK AddPlatformSDK(const QString&, const QString&, const QString&, const QString&, const QString&,
                          const QString&, const QString&, const QString&, const TOTARemoteProfilePathArray&,
                          const QString&, bool) override
    {
        return {};
    }
    void EditPlatformSDK(const QString&) override {}
    void RemovePlatformSDK(const OTASDK&) override {}
    OTASDK ExecuteNewSDKWizard(bool, const QString&) override { return {}; }
    OTASDK SelectProfilePlatformDialog(bool, IPtr<IOTARemoteProfile>&, const QString&) override { return {}; }
    bool SelectProfileToPullRemoteFiles(const OTASDK&) override { return false; }
    // The notifier isn't kept, so it gets no callbacks, and RemoveNotifier has nothing to undo.
    int AddNotifier(const IPtr<IOTAPlatformSDKNotifier>&) override { return -1; }

    // Answers false and leaves both reference arguments as the caller set them.
    bool ShowPlatformPropertiesDialog(const IPtr<IOTAProject>&, const QString&, QString&,
                                      IPtr<IOTARemoteProfile>&) override
    {
        return false;
    }
    TOTAPlatformSDKStatus EnsurePlatformSDK(const IPtr<IOTAProject>&, const QString&, bool, QString&) override
    {
        // Success is reported without looking at the project or the platform, even when the
        // lookups would find no SDK. The output string is left untouched.
        return sdksOK;
    }
    IPtr<IOTARemoteProfileServices> GetProfileMgr() override { return {}; }
    void SetProfileMgr(const IPtr<IOTARemoteProfileServices>&) override {}
    OTASDK AddPlatformSDK(const QString&, bool) override { return {}; }
    OTASDK AddPlatformSDK(const OTASDK&) override { return {}; }

    TDeviceRecordArray AllDevicesFromOutriderClient(const QString&, const QString&, const QString&, bool) override
    {
        return {};
    }
    // Like the shorter overload, but the integer output is left unwritten too, so a caller must
    // initialise it before reading it.
    TOTAPlatformSDKStatus EnsurePlatformSDK(const IPtr<IOTAProject>&, const QString&, bool, QString&, int&) override
    {
        return sdksOK;
    }
    OTASDK ExecuteNewSDKWizard(bool, IPtr<IOTARemoteProfile>&, const QString&) override { return {}; }
    void RemoveNotifier(int) override {}

    OTASDK AddPlatformSDK(const QString&, bool, const OTASDK&) override { return {}; }
    OTASDK GetPlatformSDK(const OTASDK&, const QString&) override { return {}; }
    void SetAsDefaultForPlatform(const OTASDK&, const QString&) override {}
    void RemovePlatformSDK(const OTASDK&, const QString&) override {}
    // False even for platform_, so it doesn't agree with GetPlatformSDKCount, which may give 1 for
    // the same name.
    bool PlatformNameExists(const QString&, const QString&) override { return false; }
    bool SelectProfileToPullRemoteFiles(const OTASDK&, const QString&) override { return false; }
    void UpdateChanges() override {}

private:
    QString platform_;
    OTASDK default_;
};

} // namespace sdkdouble
