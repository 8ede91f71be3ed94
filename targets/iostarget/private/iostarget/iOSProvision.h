// Provisioning of the iOS device platforms: which profile and certificate a
// project or the environment asks for, how a profile's App ID is matched
// against the bundle identifier (wildcards included), the entitlement
// values taken from the chosen profile, and the check the host runs before
// a device build (CheckProvision).
#pragma once

#include "iostarget/Export.h"

#include "hostdesign/RemoteProfileIntf.h"
#include "rtl/Interfaces.h"

#include <QString>

class TBuildConfiguration;

namespace iOSPlatform {

// Operations of the device platforms that need no instance data.
class IOSTARGET_EXPORT TiOSBasePlatformHelper {
public:
    // Whether a usable profile and certificate exist for the project's
    // active build configuration; ErrMsg gets the text for the user (the
    // profile and certificate used, on success).  The platform comes from
    // the active configuration, not from PlatformName.  Blocks until the
    // connection profile's agent answers.
    static bool CheckProvision(const IPtr<IInterface>& Project, const QString& PlatformName, QString& ErrMsg);
    // The value of "CFBundleIdentifier" in a "VerInfo_Keys" text
    // ("name=value;name=value"); empty when absent.
    static QString ExtractBundleIdentifierFromVersionInfo(const QString& AStrings);
    // "$(MSBuildProjectName)" and then "$(ModuleName)" replaced by the name.
    static QString ExpandKnowMacros(const QString& AText, const QString& SanitizedProjectName);
    // The index of the first profile with that UUID; -1 for none or an
    // empty UUID.
    static int GetProvisionIndexOfUUID(const QString& UUID, const TProvisionProfileInfoArray& PPIA);
    // Outside environment mode: whether the environment leaves the profile
    // of that platform and build type to the automatic search.
    static bool IsEnvironmentAutoProvision(bool EnvironmentMode, int BuildTye, const QString& APlatform,
                                           const QString& BundleID);
    // The environment's profile (outside environment mode) or the first
    // profile with certificates whose App ID serves the bundle: explicit
    // and partial wildcards first, the full wildcard after; -1 for none.
    static int GetValidProvision(bool EnvironmentMode, int BuildTye, const QString& APlatform, const QString& BundleID,
                                 const TProvisionProfileInfoArray& PPIA);
    // Whether the App ID serves the bundle identifier; AutoBundleIde gets
    // the bundle identifier the profile would sign (or a proposal).  A
    // bundle identifier holding "*" and an App ID without a team prefix
    // never match.
    static bool IsValidForBundleID(const QString& BundleID, const QString& AppIdentifier,
                                   const QString& ApplicationIdentifierPrefix, QString& AutoBundleIde,
                                   bool ForceBundleID);
    // The profile's path, keychain groups (the team's own group replaced by
    // the bundle identifier, each followed by ";") and extra entitlement
    // entries (each followed by a line feed and a tab).
    static void SetProvisionData(const TProvisionProfileInfo& PPI, const QString& ABundleID,
                                 const QString& AppIdentifierPrefix, QString& AMobileProvisionPath,
                                 QString& AKeyChainAccess, QString& AEntitlementExtraKeyValues);
    // ".ipa" for "AppStore" and "Adhoc", ".app" otherwise.
    static QString GetBuildTypeFinalExtension(const QString& ABuildType);
};

// The keys and requested values of one platform and build type, read from
// the settings store and, when made from one, a build configuration.
class IOSTARGET_EXPORT TiOSBasePlatformProvisionHelper {
public:
    // Raises EConvertError when a flag of the settings is not a Boolean text.
    TiOSBasePlatformProvisionHelper(int BuildType, const QString& APlatform, const QString& ABundleID);
    TiOSBasePlatformProvisionHelper(TBuildConfiguration* BC, const QString& ABundleID);

    // Resolves the profile and certificate among the fetched profiles and,
    // on success, writes the signing values into the environment options
    // file.  InfoMessage gets the failure or the profile used.
    bool SetProvisionInfo(const TProvisionProfileInfoArray& PPIA, QString& InfoMessage);

    int FBuildType = 0;
    QString FRegKey;
    QString FPlatformName, FBundleID;
    QString FENV_DevTeamID, FENV_AutoMobileProvision, FENV_CFBundleIdentifier, FENV_DevCertificate, FENV_AppIdentifier,
        FENV_MobileProvision, FENV_MobileProvisionPath, FENV_AutoCertificate, FENV_EntitlementExtraKeyValues,
        FENV_KeyChainAccess, FENV_InstallOnDeviceAdhoc;
    QString FOPT_MobileProvision, FOPT_AutoCertificate, FOPT_AutoMobileProvision, FOPT_DevCertificate;
    bool EnvAutoMobileProvision = true, EnvAutoCertificate = true;
    QString FEnvMobileProvision, FEnvDevCertificate;
    QString OPTMobileProvision, OPTDevCertificate;
    bool FAutoMobileProvision = true, FAutoCertificate = true;
    QString FMobileProvision, FDevCertificate;
    QString FMobileProvisionPath, FCFBundleIdentifier, FEntitlementExtraKeyValues;
    bool FEnvInstallOnDeviceAdhoc = true;

private:
    void ChooseKeys();
    void ReadEnvironment();
};

// The class library's Boolean text: "True"/"False" in any case or a
// number (0 false); raises EConvertError otherwise.
IOSTARGET_EXPORT bool StrToBool(const QString& Text);

} // namespace iOSPlatform
