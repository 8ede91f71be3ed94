// Provisioning of the iOS device platforms: keys per build type, the
// requested profile and certificate, App ID matching, the derived
// entitlement values and the check before a device build.
#include "iostarget/iOSProvision.h"

#include "hostcore/EnvOptions.h"
#include "hostcore/Settings.h"
#include "hostdesign/PlatformIntf.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/ToolsAPI.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"

namespace iOSPlatform {

namespace {

// Decides which provisioning profile and certificate a device build uses and hands the outcome to
// the build as environment properties. CheckProvision takes the bundle identifier from the active
// configuration, constructs a TiOSBasePlatformProvisionHelper and fetches the profile list through
// the remote profile. SetProvisionInfo then picks one profile, tests it with IsValidForBundleID,
// settles the certificate and saves the properties. The build type has to be known first, because
// it fixes the key names for both project options and stored settings. A false result may carry a
// message, while an unreadable stored Boolean raises an exception.
const QString sNoProfileFound = QStringLiteral("No provisioning profile found for the selected build configuration");
const QString sNoRemoteProfile = QStringLiteral("Unable to establish a connection to the remote profile");
const QString sMsgA =
    QStringLiteral("Unable to match bundle identifier \"%s\" with AppID \"%s\" in provisioning profile \"%s (%s)\"");
const QString sMsgB =
    QStringLiteral("Unable to match bundle identifier \"%s\" with AppID in all provisioning profiles");
const QString sMsgC = QStringLiteral("No certificate found in provisioning profile \"%s\"");
const QString sMsgD = QStringLiteral("Unable to find certificate \"%s\" in provisioning profile \"%s\"");
const QString sMsgE = QStringLiteral("Using provisioning profile \"%s (%s)\" with certificate \"%s\"");

// Yields the team prefix of an App ID: "TEAM1.com.acme.*" gives "TEAM1". Text without a dot gives
// an empty string, which IsValidForBundleID rejects as a missing prefix.
QString BeforeFirstDot(const QString& s)
{
    const qsizetype dot = s.indexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : s.left(dot);
}

// Unlike BeforeFirstDot, text without a dot comes back whole, so an error message still has an App
// ID to show.
QString AfterFirstDot(const QString& s)
{
    const qsizetype dot = s.indexOf(QLatin1Char('.'));
    return dot < 0 ? s : s.mid(dot + 1);
}

QString BoolText(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

} // namespace

// Accepts "true" and "false" in any case, or a number, where zero is false and any other value
// such as "0.5" is true. Empty text is neither and throws EConvertError, so callers must supply a
// default for a missing setting.
bool StrToBool(const QString& Text)
{
    const QString t = Text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
    bool ok = false;
    const double n = t.toDouble(&ok);
    if (ok) return n != 0;
    throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(Text));
}

// ---- TiOSBasePlatformHelper ------------------------------------------------------

QString TiOSBasePlatformHelper::ExtractBundleIdentifierFromVersionInfo(const QString& AStrings)
{
    for (const QString& entry : AStrings.split(QLatin1Char(';'))) {
        // Splitting at the first equals sign keeps later ones in the value. With
        // "CFBundleName=App;CFBundleIdentifier=com.acme.App" the second entry matches and
        // "com.acme.App" is returned; if the key occurs twice, the first wins.
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        if (entry.left(eq).compare(QLatin1String("CFBundleIdentifier"), Qt::CaseInsensitive) == 0)
            return entry.mid(eq + 1);
    }
    return {};
}

// Replaces just these two macros, spelled exactly so; any other macro stays in the text. With the
// project name App, "com.acme.$(ModuleName)" becomes "com.acme.App".
QString TiOSBasePlatformHelper::ExpandKnowMacros(const QString& AText, const QString& SanitizedProjectName)
{
    QString r = AText;
    r.replace(QStringLiteral("$(MSBuildProjectName)"), SanitizedProjectName);
    r.replace(QStringLiteral("$(ModuleName)"), SanitizedProjectName);
    return r;
}

int TiOSBasePlatformHelper::GetProvisionIndexOfUUID(const QString& UUID, const TProvisionProfileInfoArray& PPIA)
{
    // An empty UUID means that no profile was requested. Returning -1 here keeps it from matching
    // a list entry whose own UUID is empty.
    if (UUID.isEmpty()) return -1;
    for (qsizetype i = 0; i < PPIA.size(); ++i)
        if (PPIA[i].UUID == UUID) return int(i);
    return -1;
}

// True when the stored settings name no profile for this platform and build type. Constructing the
// temporary helper reads those settings, so a malformed Boolean among them throws from here too.
bool TiOSBasePlatformHelper::IsEnvironmentAutoProvision(bool EnvironmentMode, int BuildTye, const QString& APlatform,
                                                        const QString& BundleID)
{
    if (EnvironmentMode) return false;
    return TiOSBasePlatformProvisionHelper(BuildTye, APlatform, BundleID).FEnvMobileProvision.isEmpty();
}

// Returns an index into PPIA or -1. Outside environment mode a stored profile is looked up first
// by UUID and is returned without a check of its bundle or certificates, so the caller still has
// to validate it. A stored UUID that is not in the list falls through to the search.
int TiOSBasePlatformHelper::GetValidProvision(bool EnvironmentMode, int BuildTye, const QString& APlatform,
                                              const QString& BundleID, const TProvisionProfileInfoArray& PPIA)
{
    int result = -1;
    if (!EnvironmentMode) {
        const TiOSBasePlatformProvisionHelper env(BuildTye, APlatform, BundleID);
        if (!env.FEnvMobileProvision.isEmpty()) result = GetProvisionIndexOfUUID(env.FEnvMobileProvision, PPIA);
    }
    // The first pass demands an equal identifier stem, the second also lets a bare wildcard serve.
    // For "com.acme.App" and the list "TEAM1.*", "TEAM1.com.acme.*", the first pass skips index 0
    // and returns 1; with a single pass in list order the broad profile would win.
    for (int pass = 0; result == -1 && pass < 2; ++pass) {
        for (qsizetype i = 0; i < PPIA.size(); ++i) {
            const TProvisionProfileInfo& p = PPIA[i];
            if (p.Certificates.isEmpty()) continue;
            QString dummy;
            // An empty bundle has no stem to compare, so both passes then run unforced and the
            // first acceptable profile is taken.
            const bool force = pass == 0 && !BundleID.isEmpty();
            if (IsValidForBundleID(BundleID, p.AppIdentifier, BeforeFirstDot(p.AppIdentifier), dummy, force)) {
                result = int(i);
                break;
            }
        }
    }
    return result;
}

// Compares the bundle with the App ID after removing the team prefix from both and, for a
// wildcard, the last segment of the bundle. AutoBundleIde receives the full identifier including
// the prefix. It is written on failure as well, so callers must go by the return value.
// ForceBundleID stops a bare wildcard from matching a bundle that has more than one segment.
bool TiOSBasePlatformHelper::IsValidForBundleID(const QString& BundleID, const QString& AppIdentifier,
                                                const QString& ApplicationIdentifierPrefix, QString& AutoBundleIde,
                                                bool ForceBundleID)
{
    const QString& P = ApplicationIdentifierPrefix;
    // Without a dot lastIndexOf gives -1, so the whole bundle becomes the last segment: "App"
    // yields "App".
    const QString last = BundleID.mid(BundleID.lastIndexOf(QLatin1Char('.')) + 1);
    AutoBundleIde = BundleID;
    if (AppIdentifier.isEmpty()) return false;
    // A concrete bundle never holds a wildcard, and an App ID without a team
    // prefix would give a bundle identifier that starts with a dot.
    if (BundleID.contains(QLatin1Char('*')) || P.isEmpty()) return false;

    QString core = AppIdentifier;
    const qsizetype at = core.indexOf(P + QLatin1Char('.'));
    if (at >= 0) core.remove(at, P.size() + 1);
    const bool wildcard = AppIdentifier.endsWith(QLatin1Char('*'));
    // Two characters cover the dot and the star, turning "com.acme.*" into "com.acme". A bare "*"
    // is shorter than that and becomes empty, which below stands for a wildcard that covers the
    // whole team.
    if (wildcard) core.chop(2);

    const bool hasPrefix = BundleID.startsWith(P, Qt::CaseInsensitive);
    QString rest = hasPrefix ? BundleID.mid(P.size() + 1) : BundleID;
    // Drops the last segment and its dot, so "com.acme.App" becomes "com.acme" and can be compared
    // with the wildcard's stem. A bundle of one segment becomes empty.
    if (wildcard) rest.chop(last.size() + 1);

    // For "com.acme.App" against "TEAM1.*" the core is empty and the rest is "com.acme", so a
    // forced call fails here while an unforced one goes on to match.
    if (ForceBundleID && !rest.isEmpty() && core.compare(rest, Qt::CaseInsensitive) != 0) return false;

    bool match;
    if (wildcard && core.isEmpty()) match = true;
    else if (rest.isEmpty()) match = true;
    else match = core.compare(rest, Qt::CaseInsensitive) == 0;

    if (!match) {
        // On a mismatch the output shows what the profile would have produced: "TEAM1.com.other.*"
        // with the last segment "App" gives "TEAM1.com.other.App".
        AutoBundleIde = AppIdentifier;
        const qsizetype star = AutoBundleIde.indexOf(QLatin1Char('*'));
        if (star >= 0) AutoBundleIde.replace(star, 1, last);
        return false;
    }
    const QString dot = QStringLiteral(".");
    // Rebuilds the identifier with the prefix in front. "TEAM1.*" with "com.acme.App" gives
    // "TEAM1.com.acme.App"; a concrete App ID is used as the profile spells it, since the
    // comparison ignored case.
    if (core.isEmpty()) AutoBundleIde = rest.isEmpty() ? P + dot + last : P + dot + rest + dot + last;
    else AutoBundleIde = wildcard ? P + dot + core + dot + last : P + dot + core;
    return true;
}

// ABundleID has to be the prefixed identifier from IsValidForBundleID, because it replaces each
// keychain group of the team. With the prefix "TEAM1", the group "TEAM1.*" becomes
// "TEAM1.com.acme.App;", while a group with another first segment is kept. Every entry ends in its
// separator, the last one included.
void TiOSBasePlatformHelper::SetProvisionData(const TProvisionProfileInfo& PPI, const QString& ABundleID,
                                              const QString& AppIdentifierPrefix, QString& AMobileProvisionPath,
                                              QString& AKeyChainAccess, QString& AEntitlementExtraKeyValues)
{
    AMobileProvisionPath = PPI.Path;
    AKeyChainAccess.clear();
    for (const QString& g : PPI.KeychainAccess) {
        const qsizetype dot = g.indexOf(QLatin1Char('.'));
        const QString before = dot < 0 ? g : g.left(dot);
        AKeyChainAccess += (before == AppIdentifierPrefix ? ABundleID : g) + QLatin1Char(';');
    }
    AEntitlementExtraKeyValues.clear();
    for (const QString& e : PPI.ExtraKeyValues) AEntitlementExtraKeyValues += e + QStringLiteral("\n\t");
}

// The comparison is case-sensitive: "Adhoc" gives ".ipa", but the spelling "AdHoc" used in the key
// suffixes gives ".app".
QString TiOSBasePlatformHelper::GetBuildTypeFinalExtension(const QString& ABuildType)
{
    return ABuildType == QLatin1String("AppStore") || ABuildType == QLatin1String("Adhoc") ? QStringLiteral(".ipa")
                                                                                           : QStringLiteral(".app");
}

bool TiOSBasePlatformHelper::CheckProvision(const IPtr<IInterface>& Project, const QString& PlatformName,
                                            QString& ErrMsg)
{
    Q_UNUSED(PlatformName);
    ErrMsg.clear();
    const auto configs = ProjectBuildConfigurations(Project);
    const auto custom = Supports<ICustomProject>(Project);
    // These early exits return false with an empty message, so a caller cannot rely on text being
    // there after a failure.
    if (!configs || !custom) return false;
    TBuildConfiguration* config = configs->Configuration(custom->GetCurrentConfiguration());
    if (!config) return false;
    TBuildConfiguration* active = config->PlatformConfiguration(custom->GetCurrentPlatform());
    // The version info may hold project macros, so they are expanded before matching; left in
    // place, "$(ModuleName)" would be compared literally with the App ID.
    const QString bundle =
        ExpandKnowMacros(ExtractBundleIdentifierFromVersionInfo(active->GetValue(QStringLiteral("VerInfo_Keys"))),
                         custom->GetSanitizedProjectName());

    TiOSBasePlatformProvisionHelper helper(active, bundle);
    const auto platforms = Supports<IOTAProjectPlatforms>(Project);
    const QString profileName = platforms ? platforms->GetProfile(helper.FPlatformName) : QString();
    const auto services = Supports<IOTARemoteProfileServices>(KestrixIDEServices());
    if (!services) return false;
    const IPtr<IOTARemoteProfile> profile = profileName.isEmpty()
                                                ? services->GetDefaultForPlatform(helper.FPlatformName)
                                                : services->GetProfile(profileName);
    if (!profile) {
        ErrMsg = sNoRemoteProfile;
        return false;
    }
    // Profiles for the store are requested without a device; the debug and ad hoc types pass the
    // device chosen in the project.
    const QString device = helper.FBuildType == 2 ? QString() : ProjectChosenDevice(Project, helper.FPlatformName);
    ErrMsg.clear();
    const TProvisionProfileInfoArray list = profile->GetProvisionProfiles(device, helper.FBuildType, ErrMsg);
    if (list.isEmpty()) {
        // A message set by the profile query is more specific and is kept; the general text only
        // fills a gap.
        if (ErrMsg.isEmpty()) ErrMsg = sNoProfileFound;
        return false;
    }
    ErrMsg.clear();
    // On success ErrMsg holds the line naming the profile and certificate in use, so the return
    // value, not an empty message, tells success from failure.
    return helper.SetProvisionInfo(list, ErrMsg);
}

// ---- TiOSBasePlatformProvisionHelper ---------------------------------------------

TiOSBasePlatformProvisionHelper::TiOSBasePlatformProvisionHelper(int BuildType, const QString& APlatform,
                                                                 const QString& ABundleID)
    : FBuildType(BuildType), FPlatformName(APlatform), FBundleID(ABundleID)
{
    ChooseKeys();
    ReadEnvironment();
}

// Builds the request from the project configuration. An unknown or empty build type counts as 2,
// the store type. The key names must exist before the options are read, and the stored settings
// must be loaded before the final choice between the two sources.
TiOSBasePlatformProvisionHelper::TiOSBasePlatformProvisionHelper(TBuildConfiguration* BC, const QString& ABundleID)
    : FPlatformName(BC->Name()), FBundleID(ABundleID)
{
    const QString type = BC->GetValue(QStringLiteral("BT_BuildType"));
    FBuildType = 2;
    if (type.compare(QLatin1String("Debug"), Qt::CaseInsensitive) == 0) FBuildType = 0;
    else if (type.compare(QLatin1String("Adhoc"), Qt::CaseInsensitive) == 0) FBuildType = 1;
    ChooseKeys();
    FAutoMobileProvision = BC->GetValue(FOPT_AutoMobileProvision) == QLatin1String("true");
    FAutoCertificate = BC->GetValue(FOPT_AutoCertificate) == QLatin1String("true");
    OPTMobileProvision = BC->GetValue(FOPT_MobileProvision);
    OPTDevCertificate = BC->GetValue(FOPT_DevCertificate);
    ReadEnvironment();
    // A manual project option wins, then a manual stored setting. When both are automatic the
    // field stays unset and SetProvisionInfo makes the choice. The certificate follows the same
    // rule independently of the profile.
    if (!FAutoMobileProvision) FMobileProvision = OPTMobileProvision;
    else if (!EnvAutoMobileProvision) FMobileProvision = FEnvMobileProvision;
    if (!FAutoCertificate) FDevCertificate = OPTDevCertificate;
    else if (!EnvAutoCertificate) FDevCertificate = FEnvDevCertificate;
}

// Derives the names from the platform and build type, so both must be set beforehand. For type 1
// the options end in "AdHoc", as in "PF_MobileProvisionAdHoc", whereas the keychain property is
// "ENV_PF_KeyChainAccessAdhoc". A type outside 0 to 2 leaves the names untouched.
void TiOSBasePlatformProvisionHelper::ChooseKeys()
{
    static const char* const suffixes[] = {"Debug", "AdHoc", "AppStore"};
    if (FBuildType < 0 || FBuildType > 2) return;
    const QString s = QString::fromLatin1(suffixes[FBuildType]);
    // Two keys of the Ad hoc type end in "Adhoc".
    const QString lower = FBuildType == 1 ? QStringLiteral("Adhoc") : s;
    FRegKey = QStringLiteral("Provision\\") + FPlatformName + QLatin1Char('-') + s;
    FOPT_AutoMobileProvision = QStringLiteral("PF_AutoMobileProvision") + s;
    FOPT_AutoCertificate = QStringLiteral("PF_AutoCertificate") + s;
    FOPT_MobileProvision = QStringLiteral("PF_MobileProvision") + s;
    FOPT_DevCertificate = QStringLiteral("PF_Dev") + s;
    FENV_DevTeamID = QStringLiteral("ENV_PF_DevTeamId") + s;
    FENV_MobileProvisionPath = QStringLiteral("ENV_PF_MobileProvisionPath") + s;
    FENV_AppIdentifier = QStringLiteral("ENV_PF_AppIdentifier") + s;
    FENV_CFBundleIdentifier = QStringLiteral("ENV_PF_CFBundleIdentifier") + s;
    FENV_EntitlementExtraKeyValues = QStringLiteral("ENV_PF_EntitlementExtraKeyValues") + lower;
    FENV_KeyChainAccess = QStringLiteral("ENV_PF_KeyChainAccess") + lower;
    FENV_AutoMobileProvision = QStringLiteral("ENV_") + FOPT_AutoMobileProvision;
    FENV_AutoCertificate = QStringLiteral("ENV_") + FOPT_AutoCertificate;
    FENV_MobileProvision = QStringLiteral("ENV_") + FOPT_MobileProvision;
    FENV_DevCertificate = QStringLiteral("ENV_") + FOPT_DevCertificate;
    if (FBuildType == 1) FENV_InstallOnDeviceAdhoc = QStringLiteral("ENV_PF_InstallAppOnDeviceAdHoc");
}

// Missing values default to automatic selection and to installing ad hoc builds. Text that
// StrToBool cannot read throws, and as both constructors call this method, no helper is created
// then.
void TiOSBasePlatformProvisionHelper::ReadEnvironment()
{
    TRegistryIniFile* ini = AppIniFile();
    EnvAutoMobileProvision =
        StrToBool(ini->ReadString(FRegKey, QStringLiteral("AutoMobileProvision"), QStringLiteral("True")));
    EnvAutoCertificate =
        StrToBool(ini->ReadString(FRegKey, QStringLiteral("AutoDeveloperCertificate"), QStringLiteral("True")));
    FEnvMobileProvision = ini->ReadString(FRegKey, QStringLiteral("MobileProvisionProfile"), QString());
    FEnvDevCertificate = ini->ReadString(FRegKey, QStringLiteral("DeveloperIdentity"), QString());
    FEnvInstallOnDeviceAdhoc =
        StrToBool(ini->ReadString(FRegKey, QStringLiteral("InstallAppOnDeviceAdhoc"), QStringLiteral("True")));
}

// Resolves the request against the list and replaces the helper's fields with what was found.
// InfoMessage is filled on success as well as on failure, and properties are saved only after the
// profile and certificate checks have passed.
bool TiOSBasePlatformProvisionHelper::SetProvisionInfo(const TProvisionProfileInfoArray& PPIA, QString& InfoMessage)
{
    InfoMessage.clear();
    if (PPIA.isEmpty()) {
        InfoMessage = sNoProfileFound;
        return false;
    }
    // The requested UUID comes first. If it is empty or not in the list, GetValidProvision tries
    // the stored profile and then searches for a match.
    int index = TiOSBasePlatformHelper::GetProvisionIndexOfUUID(FMobileProvision, PPIA);
    if (index == -1)
        index = TiOSBasePlatformHelper::GetValidProvision(false, FBuildType, FPlatformName, FBundleID, PPIA);

    QString keychain;
    bool matched = false, certificateMissing = false;
    if (index >= 0) {
        const TProvisionProfileInfo& p = PPIA[index];
        const QString prefix = BeforeFirstDot(p.AppIdentifier);
        // Needed even after GetValidProvision, since a profile found by UUID has not been compared
        // with the bundle. The call also fills FCFBundleIdentifier, which SetProvisionData uses
        // below.
        if (TiOSBasePlatformHelper::IsValidForBundleID(FBundleID, p.AppIdentifier, prefix, FCFBundleIdentifier,
                                                       false)) {
            matched = true;
            FMobileProvision = p.UUID;
            TiOSBasePlatformHelper::SetProvisionData(p, FCFBundleIdentifier, prefix, FMobileProvisionPath, keychain,
                                                     FEntitlementExtraKeyValues);
            // A profile without certificates clears even a requested one, which leads to the
            // message that none was found. With no request the first certificate is taken; a
            // requested one must be in the list.
            if (p.Certificates.isEmpty()) FDevCertificate.clear();
            else if (FDevCertificate.isEmpty()) FDevCertificate = p.Certificates.first();
            else certificateMissing = !p.Certificates.contains(FDevCertificate);
        }
    }
    if (!matched) {
        // A requested profile that does not serve the bundle is named; with
        // no profile at all there is none to name.
        if (index >= 0 && !FMobileProvision.isEmpty()) {
            const TProvisionProfileInfo& p = PPIA[index];
            InfoMessage = Format(sMsgA, {FBundleID, AfterFirstDot(p.AppIdentifier), p.Name, FMobileProvision});
        } else {
            InfoMessage = Format(sMsgB, {FBundleID});
        }
        return false;
    }
    if (FDevCertificate.isEmpty()) {
        InfoMessage = Format(sMsgC, {FMobileProvision});
        return false;
    }
    if (certificateMissing) {
        InfoMessage = Format(sMsgD, {FDevCertificate, FMobileProvision});
        return false;
    }
    const TProvisionProfileInfo& p = PPIA[index];
    // Without platform services nothing is saved, yet the method still succeeds, because the
    // profile and certificate have been settled.
    if (Supports<IOTAPlatformServices>(KestrixIDEServices())) {
        TEnvFileWriter& env = BeginEnvFileSave();
        try {
            // Limits each property to one platform, so values saved for another platform do not
            // apply to this one.
            const QString condition = QStringLiteral("'$(Platform)'=='%1'").arg(FPlatformName);
            env.SetProperty(FENV_DevCertificate, FDevCertificate, condition);
            env.SetProperty(FENV_MobileProvision, FMobileProvision, condition);
            env.SetProperty(FENV_DevTeamID, p.TeamID, condition);
            env.SetProperty(FENV_MobileProvisionPath, FMobileProvisionPath, condition);
            env.SetProperty(FENV_KeyChainAccess, keychain, condition);
            env.SetProperty(FENV_AppIdentifier, p.AppIdentifier, condition);
            env.SetProperty(FENV_EntitlementExtraKeyValues, FEntitlementExtraKeyValues, condition);
            env.SetProperty(FENV_CFBundleIdentifier, FCFBundleIdentifier, condition);
            if (FBuildType == 1)
                env.SetProperty(FENV_InstallOnDeviceAdhoc, BoolText(FEnvInstallOnDeviceAdhoc), condition);
        } catch (...) {
            // The save begun above must be ended on this path too, before the exception travels on
            // to the caller.
            EndEnvFileSave();
            throw;
        }
        EndEnvFileSave();
    }
    InfoMessage = Format(sMsgE, {p.Name, FMobileProvision, FDevCertificate});
    return true;
}

} // namespace iOSPlatform
