// Provisioning resolution: App ID matching (the edge cases as a table and a
// property test over generated identifiers), the profile choice, the
// derived entitlement values, and the check before a device build against
// the stand-in agent's lists, with the environment file written only on
// success.
#include "iostarget/iOSProvision.h"
#include "iostarget/iOSPlatform.h"

#include "iOSTestSupport.h"

#include "hostdesign/ProjectAPI.h"
#include "kxtest/Ports.h"

#include <QRandomGenerator>

using namespace iOSPlatform;
using namespace iostest;
using namespace kx::targettest;

namespace {

using H = TiOSBasePlatformHelper;

// Condition under which the environment file keeps the values of the 64-bit device; lookups must
// use exactly this text.
const QString kCondition64 = QStringLiteral("'$(Platform)'=='iOSDevice64'");

// One call of IsValidForBundleID: valid is the expected return value and auto_ the identifier
// expected in the out parameter, which is checked for rejected pairs too. The underscore is there
// because auto is a keyword.
struct MatchCase {
    const char* bundle;
    const char* appId;
    bool force;
    bool valid;
    const char* auto_;
};

TEST(iOSProvisionMatch, EdgeCases)
{
    // With force, every part of the bundle before the last must be named by the App ID:
    // TEAM.com.example.* takes com.example.app, while TEAM.* takes only a one-part bundle such as
    // app. Without force TEAM.* takes com.example.app as well. A forced mismatch hands back the
    // bundle as it came; an unforced one may still yield an identifier, as com.other.app against
    // TEAM.com.example.* gives TEAM.com.example.app although the answer is false.
    const MatchCase cases[] = {
        {"com.example.app", "TEAM.com.example.app", true, true, "TEAM.com.example.app"},
        {"com.example.app", "TEAM.com.example.app", false, true, "TEAM.com.example.app"},
        {"com.example.app", "TEAM.com.example.*", true, true, "TEAM.com.example.app"},
        {"com.example.app", "TEAM.*", true, false, "com.example.app"},
        {"com.example.app", "TEAM.*", false, true, "TEAM.com.example.app"},
        {"com.other.app", "TEAM.com.example.app", false, false, "TEAM.com.example.app"},
        {"com.other.app", "TEAM.com.example.app", true, false, "com.other.app"},
        {"com.other.app", "TEAM.com.example.*", false, false, "TEAM.com.example.app"},
        {"app", "TEAM.*", true, true, "TEAM.app"},
        {"COM.Example.App", "TEAM.com.example.app", true, true, "TEAM.com.example.app"},
        // The bundle may carry the prefix itself.
        {"TEAM.com.example.app", "TEAM.com.example.app", true, true, "TEAM.com.example.app"},
        {"", "TEAM.com.example.app", false, true, "TEAM.com.example.app"},
        {"com.example.app", "", false, false, "com.example.app"},
        // A wildcard in the bundle identifier, an App ID without a team prefix.
        {"com.example.*", "TEAM.*", false, false, "com.example.*"},
        {"com.*", "TEAM.com.*", false, false, "com.*"},
        {"com.example.app", "*", false, false, "com.example.app"},
        {"com.example.app", ".com.example.app", false, false, "com.example.app"},
    };
    for (const MatchCase& c : cases) {
        const QString appId = QString::fromLatin1(c.appId);
        SCOPED_TRACE(std::string(c.bundle) + " / " + c.appId + (c.force ? " forced" : ""));
        // No row expects this text, so it would show up if a call left the out parameter alone.
        QString autoId = QStringLiteral("untouched");
        // The team prefix is the text before the first dot: TEAM for TEAM.com.example.app and
        // empty for .com.example.app. The test for a missing dot is needed because left() with a
        // negative length returns the whole string, which would make "*" its own prefix.
        const qsizetype dot = appId.indexOf(QLatin1Char('.'));
        EXPECT_EQ(H::IsValidForBundleID(QString::fromLatin1(c.bundle), appId, dot < 0 ? QString() : appId.left(dot),
                                        autoId, c.force),
                  c.valid);
        EXPECT_EQ(autoId, QString::fromLatin1(c.auto_));
    }
}

// Generated identifiers: what pass 0 accepts pass 1 accepts too; an App ID
// that names the bundle exactly always serves it as itself; the full
// wildcard serves every bundle in pass 1 and yields the prefix, the bundle
// and its last part; a match always yields an identifier under the prefix.
TEST(iOSProvisionMatch, PropertiesOverGeneratedIdentifiers)
{
    // The fixed seed gives the same identifiers on every run, so a failing round can be repeated.
    QRandomGenerator rng(20261214);
    // The list holds awkward parts on purpose: the empty string produces identifiers such as
    // "com..app", "*" puts a wildcard at any position, and "TEAM" collides with one of the
    // prefixes.
    const QStringList words = {"com", "example", "app", "Shop", "x", "a-b", "org", "TEAM", "9", "*", ""};
    auto pick = [&] { return words[int(rng.bounded(int(words.size())))]; };
    auto identifier = [&](int parts) {
        QStringList l;
        for (int i = 0; i < parts; ++i) l << pick();
        return l.join(QLatin1Char('.'));
    };
    for (int round = 0; round < 3000; ++round) {
        // bounded() excludes its upper limit, so a bundle has one to four parts.
        const QString bundle = identifier(1 + int(rng.bounded(4)));
        const QString prefix = QStringList{"TEAM", "ABCDE12345", "T"}[int(rng.bounded(3))];
        QString appId;
        // Four shapes of App ID: full wildcard, partial wildcard, independent name, and the bundle
        // itself under the prefix. Independent random names seldom fit the bundle, so the last
        // shape is what supplies exact matches in quantity.
        switch (rng.bounded(4)) {
        case 0: appId = prefix + QStringLiteral(".*"); break;
        case 1: appId = prefix + QLatin1Char('.') + identifier(1 + int(rng.bounded(3))) + QStringLiteral(".*"); break;
        case 2: appId = prefix + QLatin1Char('.') + identifier(1 + int(rng.bounded(3))); break;
        default: appId = prefix + QLatin1Char('.') + bundle; break;
        }
        SCOPED_TRACE((bundle + QStringLiteral(" / ") + appId).toStdString());
        // Separate results for the two passes, since the identifier from pass 0 is still compared
        // after pass 1 has run.
        QString forced, free;
        const bool pass0 = H::IsValidForBundleID(bundle, appId, prefix, forced, true);
        const bool pass1 = H::IsValidForBundleID(bundle, appId, prefix, free, false);
        // Only an implication, not equality: TEAM.* with com.example.app passes without force and
        // fails with it.
        if (pass0) {
            EXPECT_TRUE(pass1);
        }
        if (pass1) {
            EXPECT_TRUE(free.startsWith(prefix + QLatin1Char('.')));
        }
        // A wildcard in the bundle is never valid. The round ends here because the remaining
        // properties hold only for a concrete bundle.
        if (bundle.contains(QLatin1Char('*'))) {
            EXPECT_FALSE(pass1);
            continue;
        }
        // Without a dot lastIndexOf gives -1, so mid(0) returns the whole bundle: "app" stays
        // "app", while "com.example.app" gives "app".
        const QString last = bundle.mid(bundle.lastIndexOf(QLatin1Char('.')) + 1);
        // Compares the text instead of the chosen case, so an independent name that happens to
        // equal the bundle counts too. Bundles beginning with the prefix are left out because a
        // bundle may carry the prefix itself; for TEAM.app the App ID here would be TEAM.TEAM.app,
        // and the plain rule does not apply.
        if (appId == prefix + QLatin1Char('.') + bundle && !bundle.startsWith(prefix, Qt::CaseInsensitive)) {
            EXPECT_TRUE(pass0);
            EXPECT_EQ(forced, appId);
        }
        // An independent name of "*" has the same text as the full wildcard and is covered here as
        // well.
        if (appId == prefix + QStringLiteral(".*")) {
            EXPECT_TRUE(pass1);
            EXPECT_TRUE(free.endsWith(QLatin1Char('.') + last));
        }
    }
}

TEST(iOSProvisionHelpers, VersionInfoMacrosIndexesAndExtensions)
{
    // The key is found whatever its case, and the value ends at the next semicolon.
    EXPECT_EQ(
        H::ExtractBundleIdentifierFromVersionInfo(QStringLiteral("CFBundleName=a;cfbundleidentifier=com.x.y;Z=1")),
        QStringLiteral("com.x.y"));
    // Blanks do not separate entries.
    EXPECT_EQ(H::ExtractBundleIdentifierFromVersionInfo(QStringLiteral("A=1 CFBundleIdentifier=no;B=2")), QString());
    EXPECT_EQ(H::ExtractBundleIdentifierFromVersionInfo(QString()), QString());
    // Macro names, unlike the key above, are matched with their case: both known macros become the
    // project name and the lower-case spelling stays in the text.
    EXPECT_EQ(H::ExpandKnowMacros(QStringLiteral("com.$(MSBuildProjectName).$(ModuleName).$(msbuildprojectname)"),
                                  QStringLiteral("Shop")),
              QStringLiteral("com.Shop.Shop.$(msbuildprojectname)"));
    const TProvisionProfileInfoArray list = infos({generated(1), generated(2), generated(1)});
    EXPECT_EQ(H::GetProvisionIndexOfUUID(QStringLiteral("0001-UUID"), list), 0) << "duplicates: the first counts";
    EXPECT_EQ(H::GetProvisionIndexOfUUID(QStringLiteral("0002-UUID"), list), 1);
    // The comparison is exact, so a UUID in another case is not found. An empty UUID gives -1 too,
    // which lets an unset choice be handled like an unknown one.
    EXPECT_EQ(H::GetProvisionIndexOfUUID(QStringLiteral("0002-uuid"), list), -1);
    EXPECT_EQ(H::GetProvisionIndexOfUUID(QString(), list), -1);
    // Only the exact spellings Adhoc and AppStore give an .ipa; "adhoc" falls through to .app.
    EXPECT_EQ(H::GetBuildTypeFinalExtension(QStringLiteral("Adhoc")), QStringLiteral(".ipa"));
    EXPECT_EQ(H::GetBuildTypeFinalExtension(QStringLiteral("AppStore")), QStringLiteral(".ipa"));
    EXPECT_EQ(H::GetBuildTypeFinalExtension(QStringLiteral("adhoc")), QStringLiteral(".app"));
}

TEST(iOSProvisionHelpers, ProvisionDataReplacesTheTeamsOwnKeychainGroup)
{
    // Four groups against the prefix TEAM0: "TEAM0.*" and the bare "TEAM0" are the team's own and
    // get replaced, "OTHER.group" is foreign, and "TEAM0x.y" merely starts with the same letters
    // and must stay.
    Profile p = generated(3);
    p.keychain = {QStringLiteral("TEAM0.*"), QStringLiteral("TEAM0"), QStringLiteral("OTHER.group"),
                  QStringLiteral("TEAM0x.y")};
    p.extra = {QStringLiteral("a=1"), QStringLiteral("b=2")};
    QString path, keychain, extra;
    H::SetProvisionData(info(p), QStringLiteral("TEAM0.com.example.shop"), QStringLiteral("TEAM0"), path, keychain,
                        extra);
    EXPECT_EQ(path, QStringLiteral("/p/0003-UUID"));
    // Both replaced groups appear, so duplicates are not merged, and each entry ends with a
    // semicolon, the last one included.
    EXPECT_EQ(keychain, QStringLiteral("TEAM0.com.example.shop;TEAM0.com.example.shop;OTHER.group;TEAM0x.y;"));
    // Each extra entry is followed by a line break and a tab, also after the last one.
    EXPECT_EQ(extra, QStringLiteral("a=1\n\tb=2\n\t"));
}

TEST(iOSProvisionHelpers, ValidProvisionPrefersNamedAppIdsAndSkipsProfilesWithoutCertificates)
{
    PrivateFolders folders;
    Profile full = generated(2);     // TEAM2.*
    Profile partial = generated(1);  // TEAM1.com.example.*
    Profile noCerts = generated(15); // TEAM0.com.example.shop, no certificates
    ASSERT_TRUE(noCerts.certificates.isEmpty());
    const QString bundle = QStringLiteral("com.example.shop");
    // The first profile names the bundle exactly but has no certificates and is passed over. The
    // full wildcard is refused while forced, so the partial one at index 2 wins although it comes
    // later.
    EXPECT_EQ(H::GetValidProvision(false, 0, QStringLiteral("iOSDevice64"), bundle, infos({noCerts, full, partial})),
              2);
    // With no partial match left, the unforced pass accepts the full wildcard at index 1.
    EXPECT_EQ(H::GetValidProvision(false, 0, QStringLiteral("iOSDevice64"), bundle, infos({noCerts, full})), 1);
    EXPECT_EQ(H::GetValidProvision(false, 0, QStringLiteral("iOSDevice64"), bundle, infos({noCerts})), -1);
    // An empty bundle is not forced in pass 0.
    EXPECT_EQ(H::GetValidProvision(false, 0, QStringLiteral("iOSDevice64"), QString(), infos({noCerts, full, partial})),
              1);
    // The environment's choice comes first outside environment mode.
    AppIniFile()->WriteString(QStringLiteral("Provision\\iOSDevice64-Debug"), QStringLiteral("MobileProvisionProfile"),
                              noCerts.uuid);
    // The profile named in the environment is returned although it has no certificates; the
    // certificate rule applies to the search only. In environment mode the stored choice is not
    // consulted and the search finds index 0.
    EXPECT_EQ(H::GetValidProvision(false, 0, QStringLiteral("iOSDevice64"), bundle, infos({full, noCerts})), 1);
    EXPECT_EQ(H::GetValidProvision(true, 0, QStringLiteral("iOSDevice64"), bundle, infos({full, noCerts})), 0);
    // Build type 0 reads the Debug section, where a profile is now named, so it is not automatic.
    // Type 1 has no entry and is. In environment mode the answer is false even for type 1.
    EXPECT_FALSE(H::IsEnvironmentAutoProvision(false, 0, QStringLiteral("iOSDevice64"), bundle));
    EXPECT_TRUE(H::IsEnvironmentAutoProvision(false, 1, QStringLiteral("iOSDevice64"), bundle));
    EXPECT_FALSE(H::IsEnvironmentAutoProvision(true, 1, QStringLiteral("iOSDevice64"), bundle));
}

TEST(iOSProvisionHelpers, KeysPerBuildTypeAndTheLegacySection)
{
    PrivateFolders folders;
    // The pages write the section with "Adhoc"; the store meets it.
    AppIniFile()->WriteString(QStringLiteral("Provision\\iOSDevice32-Adhoc"), QStringLiteral("DeveloperIdentity"),
                              QStringLiteral("Dev"));
    // Both entries must be written before the helper is constructed, since its constructor reads
    // them.
    AppIniFile()->WriteString(QStringLiteral("Provision\\iOSDevice32-Adhoc"), QStringLiteral("InstallAppOnDeviceAdhoc"),
                              QStringLiteral("false"));
    const TiOSBasePlatformProvisionHelper adhoc(1, QStringLiteral("iOSDevice32"), QStringLiteral("b"));
    // The helper spells the section "AdHoc" and still gets the values stored under "Adhoc".
    EXPECT_EQ(adhoc.FRegKey, QStringLiteral("Provision\\iOSDevice32-AdHoc"));
    EXPECT_EQ(adhoc.FEnvDevCertificate, QStringLiteral("Dev"));
    EXPECT_FALSE(adhoc.FEnvInstallOnDeviceAdhoc);
    // These two keys end in "Adhoc" and the ones after them in "AdHoc". The mix has to stay as it
    // is, or values already stored under these names would no longer be found.
    EXPECT_EQ(adhoc.FENV_KeyChainAccess, QStringLiteral("ENV_PF_KeyChainAccessAdhoc"));
    EXPECT_EQ(adhoc.FENV_EntitlementExtraKeyValues, QStringLiteral("ENV_PF_EntitlementExtraKeyValuesAdhoc"));
    EXPECT_EQ(adhoc.FENV_DevTeamID, QStringLiteral("ENV_PF_DevTeamIdAdHoc"));
    EXPECT_EQ(adhoc.FENV_MobileProvision, QStringLiteral("ENV_PF_MobileProvisionAdHoc"));
    EXPECT_EQ(adhoc.FENV_InstallOnDeviceAdhoc, QStringLiteral("ENV_PF_InstallAppOnDeviceAdHoc"));
    const TiOSBasePlatformProvisionHelper store(2, QStringLiteral("iOSDevice64"), QStringLiteral("b"));
    EXPECT_EQ(store.FOPT_DevCertificate, QStringLiteral("PF_DevAppStore"));
    // Only Ad hoc has an install flag, so the key is empty for the App Store type.
    EXPECT_EQ(store.FENV_InstallOnDeviceAdhoc, QString());
    // A build type outside 0 to 2 leaves the section name empty instead of raising an error.
    const TiOSBasePlatformProvisionHelper other(7, QStringLiteral("iOSDevice64"), QStringLiteral("b"));
    EXPECT_EQ(other.FRegKey, QString());
    // A flag that is not a Boolean text raises out of the constructor.
    AppIniFile()->WriteString(QStringLiteral("Provision\\iOSDevice64-Debug"), QStringLiteral("AutoMobileProvision"),
                              QStringLiteral("maybe"));
    EXPECT_THROW(TiOSBasePlatformProvisionHelper(0, QStringLiteral("iOSDevice64"), QString()), EConvertError);
}

// ---- the check against the stand-in agent ----------------------------------------

class iOSCheckProvisionTest : public ::testing::Test {
protected:
    // The known platforms are shared by the whole process, so each test sets the standard list
    // again instead of relying on what an earlier test left.
    void SetUp() override { kx::setKnownPlatforms(kx::standardPlatformNames()); }
    // Projects are closed here, before folders_ is destroyed along with the fixture.
    void TearDown() override { kx::closeAllProjects(); }

    // Runs one check on a new platform object. The message is preset to "old", so a test can tell
    // whether CheckProvision replaced it: an empty message afterwards means it was cleared, not
    // that it was never touched.
    bool check(const IPtr<TConfigurableProject>& p, QString& message)
    {
        IPtr<TiOSDevice64Platform> platform(new TiOSDevice64Platform);
        message = QStringLiteral("old");
        // The cast settles which interface base the pointer goes through before the provision
        // interface is asked for, the way a caller holding only an IOTAPlatform would reach it.
        const auto action =
            Supports<IiOSPlatformProvisionAction>(IPtr<IInterface>(static_cast<IOTAPlatform*>(platform.get())));
        EXPECT_TRUE(action);
        return action->CheckProvision(asProject(p), message);
    }
    // Loads the file again at each call, so it sees what the latest check wrote.
    static QString envValue(const QString& name)
    {
        TEnvOptionsFile env;
        env.Load(EnvOptionsFileName());
        return env.GetProperty(name, kCondition64);
    }
    // Mere existence counts as written. This works only if no file is left from before, which is
    // why the loops below remove it at the start of each round.
    static bool envWritten() { return QFileInfo::exists(EnvOptionsFileName()); }

    // A member of the fixture, so it exists before SetUp runs and goes away only after TearDown.
    PrivateFolders folders_;
};

TEST_F(iOSCheckProvisionTest, ChoiceAmongTheAgentsProfiles)
{
    struct Case {
        const char* what;
        int profiles;
        const char* buildType;
        QMap<QString, QString> config; // values of the active configuration
        QMap<QString, QString> env;    // the legacy section "Provision\iOSDevice64-Debug"
        bool ok;
        QString message;
        const char* uuid; // written to the environment file on success
    };
    // Expected whenever the automatic search decides: among the generated profiles, number 1 is
    // the first with certificates whose App ID, TEAM1.com.example.*, fits the bundle in the forced
    // pass.
    const QString e1 = QStringLiteral(
        "Using provisioning profile \"Profile 1 (0001-UUID)\" with certificate \"Apple Development: Dev 1\"");
    const QString noMatch = QStringLiteral(
        "Unable to match bundle identifier \"com.example.shop\" with AppID in all provisioning profiles");
    // The rows show the order of choice: a profile set by hand in the project, then the one in the
    // environment section, then the search. Only a missing or empty choice moves on to the next
    // step. A chosen profile that exists but does not fit, such as 0180-UUID, fails the check even
    // though the search would have found another. Only the exact text "true", or no value at all,
    // counts as automatic.
    const QList<Case> cases = {
        {"no profile at all",
         0,
         "Debug",
         {},
         {},
         false,
         QStringLiteral("No provisioning profile found for the selected build configuration"),
         nullptr},
        {"the only profile has no certificate", 1, "Debug", {}, {}, false, noMatch, nullptr},
        {"ten, automatic: the partial wildcard", 10, "Debug", {}, {}, true, e1, "0001-UUID"},
        {"two hundred, automatic", 200, "Debug", {}, {}, true, e1, "0001-UUID"},
        {"manual choice late in the list",
         200,
         "Debug",
         {{"PF_AutoMobileProvisionDebug", "false"}, {"PF_MobileProvisionDebug", "0187-UUID"}},
         {},
         true,
         QStringLiteral(
             "Using provisioning profile \"Profile 187 (0187-UUID)\" with certificate \"Apple Development: Dev 187\""),
         "0187-UUID"},
        {"manual profile for another bundle",
         200,
         "Debug",
         {{"PF_AutoMobileProvisionDebug", "false"}, {"PF_MobileProvisionDebug", "0180-UUID"}},
         {},
         false,
         QStringLiteral("Unable to match bundle identifier \"com.example.shop\" with AppID \"com.other.app180\" in "
                        "provisioning profile \"Profile 180 (0180-UUID)\""),
         nullptr},
        {"manual profile without certificates",
         200,
         "Debug",
         {{"PF_AutoMobileProvisionDebug", "false"}, {"PF_MobileProvisionDebug", "0195-UUID"}},
         {},
         false,
         QStringLiteral("No certificate found in provisioning profile \"0195-UUID\""),
         nullptr},
        {"manual certificate not in the profile",
         10,
         "Debug",
         {{"PF_AutoCertificateDebug", "false"}, {"PF_DevDebug", "Someone Else"}},
         {},
         false,
         QStringLiteral("Unable to find certificate \"Someone Else\" in provisioning profile \"0001-UUID\""),
         nullptr},
        {"manual certificate of the profile",
         10,
         "Debug",
         {{"PF_AutoCertificateDebug", "false"}, {"PF_DevDebug", "Apple Distribution: Dev 1"}},
         {},
         true,
         QStringLiteral(
             "Using provisioning profile \"Profile 1 (0001-UUID)\" with certificate \"Apple Distribution: Dev 1\""),
         "0001-UUID"},
        {"\"True\" is manual: the stored empty profile means the search",
         10,
         "Debug",
         {{"PF_AutoMobileProvisionDebug", "True"}},
         {},
         true,
         e1,
         "0001-UUID"},
        {"\"True\" is manual: the stored profile is used",
         10,
         "Debug",
         {{"PF_AutoMobileProvisionDebug", "True"}, {"PF_MobileProvisionDebug", "0003-UUID"}},
         {},
         true,
         QStringLiteral(
             "Using provisioning profile \"Profile 3 (0003-UUID)\" with certificate \"Apple Development: Dev 3\""),
         "0003-UUID"},
        {"\"true\" is automatic: the stored profile is ignored",
         10,
         "Debug",
         {{"PF_AutoMobileProvisionDebug", "true"}, {"PF_MobileProvisionDebug", "0003-UUID"}},
         {},
         true,
         e1,
         "0001-UUID"},
        {"automatic: the environment's manual profile",
         10,
         "Debug",
         {},
         {{"AutoMobileProvision", "False"}, {"MobileProvisionProfile", "0007-UUID"}},
         true,
         QStringLiteral(
             "Using provisioning profile \"Profile 7 (0007-UUID)\" with certificate \"Apple Development: Dev 7\""),
         "0007-UUID"},
        {"a profile that is gone: the environment's choice",
         10,
         "Debug",
         {{"PF_AutoMobileProvisionDebug", "false"}, {"PF_MobileProvisionDebug", "GONE"}},
         {{"MobileProvisionProfile", "0003-UUID"}},
         true,
         QStringLiteral(
             "Using provisioning profile \"Profile 3 (0003-UUID)\" with certificate \"Apple Development: Dev 3\""),
         "0003-UUID"},
        {"a profile that is gone, the environment's too: the search",
         10,
         "Debug",
         {{"PF_AutoMobileProvisionDebug", "false"}, {"PF_MobileProvisionDebug", "GONE"}},
         {{"MobileProvisionProfile", "GONE TOO"}},
         true,
         e1,
         "0001-UUID"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both the file and the section have to be cleared in each round: a file from the previous
        // case would look like a success, and its section could name a profile for this one.
        QFile::remove(EnvOptionsFileName());
        AppIniFile()->EraseSection(QStringLiteral("Provision\\iOSDevice64-Debug"));
        for (auto it = c.env.begin(); it != c.env.end(); ++it)
            AppIniFile()->WriteString(QStringLiteral("Provision\\iOSDevice64-Debug"), it.key(), it.value());
        // The profile list is part of the agent's configuration, so each case starts its own
        // agent; the process lasts until the end of the round.
        StandInAgentProcess agent(agentConfig(flat(generatedList(c.profiles))));
        ProfileService service;
        service.add(QStringLiteral("mac"), agent.port());
        auto p = deviceProject(QStringLiteral("iOSDevice64"), QString::fromLatin1(c.buildType), QStringLiteral("mac"));
        // Project values are set after the project exists and before the check, on the
        // configuration that is active.
        for (auto it = c.config.begin(); it != c.config.end(); ++it) activeConfig(p)->SetValue(it.key(), it.value());
        QString message;
        EXPECT_EQ(check(p, message), c.ok);
        EXPECT_EQ(message, c.message);
        const QList<QJsonObject> calls = agent.calls(QStringLiteral("GetProvisionProfiles"));
        // Exactly one request per check, for failures as well: the choice is made from a single
        // answer. ASSERT guards the calls[0] below.
        ASSERT_EQ(calls.size(), 1);
        EXPECT_EQ(calls[0]["in"].toObject()["DeviceId"].toString(), QStringLiteral("%iosdevice%dev-a"));
        // The kind follows the build type: 0 for Debug here, 1 for Ad hoc and 2 for App Store in
        // the tests below.
        EXPECT_EQ(calls[0]["in"].toObject()["Kind"].toInt(), 0);
        // The file must exist exactly when the check succeeded.
        EXPECT_EQ(envWritten(), c.ok);
        // uuid is null in the failing rows, so it is read only after a success.
        if (c.ok) {
            EXPECT_EQ(envValue(QStringLiteral("ENV_PF_MobileProvisionDebug")), QString::fromLatin1(c.uuid));
        }
    }
}

TEST_F(iOSCheckProvisionTest, SuccessWritesTheEnvironmentValuesOfTheBuildType)
{
    StandInAgentProcess agent(agentConfig(flat(generatedList(10))));
    ProfileService service;
    // The last argument makes this connection the default, which the project below needs because
    // it names none.
    service.add(QStringLiteral("mac"), agent.port(), true);
    // No profile named: the platform's default; Ad hoc keys and install flag.
    auto p = deviceProject(QStringLiteral("iOSDevice64"), QStringLiteral("adhoc"));
    AppIniFile()->WriteString(QStringLiteral("Provision\\iOSDevice64-Adhoc"), QStringLiteral("InstallAppOnDeviceAdhoc"),
                              QStringLiteral("False"));
    QString message;
    // The project says "adhoc" in lower case, and the check still takes it as Ad hoc, with kind 1
    // and the Ad hoc keys.
    ASSERT_TRUE(check(p, message)) << qPrintable(message);
    EXPECT_EQ(agent.calls(QStringLiteral("GetProvisionProfiles"))[0]["in"].toObject()["Kind"].toInt(), 1);
    const QString file = saveAndLintEnvFile();
    TEnvOptionsFile env;
    ASSERT_TRUE(env.Load(file));
    // The order matters: the list is compared with the names in the order in which the file
    // returns them.
    const QStringList expected = {"ENV_PF_DevAdHoc",
                                  "ENV_PF_MobileProvisionAdHoc",
                                  "ENV_PF_DevTeamIdAdHoc",
                                  "ENV_PF_MobileProvisionPathAdHoc",
                                  "ENV_PF_KeyChainAccessAdhoc",
                                  "ENV_PF_AppIdentifierAdHoc",
                                  "ENV_PF_EntitlementExtraKeyValuesAdhoc",
                                  "ENV_PF_CFBundleIdentifierAdHoc",
                                  "ENV_PF_InstallAppOnDeviceAdHoc"};
    QStringList written;
    // Properties outside the expected list are passed over, so only a missing name or a changed
    // order among the nine makes the comparison fail.
    for (const QString& n : env.PropertyNames(kCondition64))
        if (expected.contains(n)) written << n;
    EXPECT_EQ(written, expected);
    EXPECT_EQ(env.GetProperty("ENV_PF_DevAdHoc", kCondition64), "Apple Development: Dev 1");
    EXPECT_EQ(env.GetProperty("ENV_PF_DevTeamIdAdHoc", kCondition64), "TEAM1");
    // The App ID keeps its wildcard here, while the bundle identifier on the next line has it
    // resolved: TEAM1.com.example.* and com.example.shop give TEAM1.com.example.shop.
    EXPECT_EQ(env.GetProperty("ENV_PF_AppIdentifierAdHoc", kCondition64), "TEAM1.com.example.*");
    EXPECT_EQ(env.GetProperty("ENV_PF_CFBundleIdentifierAdHoc", kCondition64), "TEAM1.com.example.shop");
    // The team's own group has become the resolved identifier, and the shared group is kept as it
    // was.
    EXPECT_EQ(env.GetProperty("ENV_PF_KeyChainAccessAdhoc", kCondition64), "TEAM1.com.example.shop;SHARED.group;");
    EXPECT_EQ(env.GetProperty("ENV_PF_MobileProvisionPathAdHoc", kCondition64),
              "/Users/dev/Library/MobileDevice/Provisioning Profiles/0001-UUID.mobileprovision");
    EXPECT_EQ(env.GetProperty("ENV_PF_InstallAppOnDeviceAdHoc", kCondition64), "False");
}

TEST_F(iOSCheckProvisionTest, AppStoreAsksForNoDevice)
{
    StandInAgentProcess agent(agentConfig(flat(generatedList(4))));
    ProfileService service;
    service.add(QStringLiteral("mac"), agent.port());
    // The project writes "MAC" and the service has "mac"; the connection is found regardless of
    // case.
    auto p = deviceProject(QStringLiteral("iOSDevice64"), QStringLiteral("AppStore"), QStringLiteral("MAC"));
    QString message;
    EXPECT_TRUE(check(p, message)) << qPrintable(message);
    const auto in = agent.calls(QStringLiteral("GetProvisionProfiles"))[0]["in"].toObject();
    // An App Store build is not tied to a device, so the identifier sent is empty where the Debug
    // case sends one.
    EXPECT_EQ(in["DeviceId"].toString(), QString());
    EXPECT_EQ(in["Kind"].toInt(), 2);
    EXPECT_EQ(envValue("ENV_PF_CFBundleIdentifierAppStore"), "TEAM1.com.example.shop");
}

TEST_F(iOSCheckProvisionTest, BadListsAndPeersGiveMessagesAndWriteNothing)
{
    // Lives for the whole test, so its port can stand in for an unreachable agent in any round.
    kxtest::RefusingPort closed;
    // Two App IDs with nothing usable before the first dot: "com" has no dot at all, and
    // ".com.example.*" starts with one. The second would otherwise fit the bundle, so it shows
    // that an empty prefix alone is enough for refusal.
    Profile noPrefix = generated(3);
    noPrefix.appId = QStringLiteral("com");
    Profile emptyTeam = generated(1);
    emptyTeam.team.clear();
    emptyTeam.appId = QStringLiteral(".com.example.*");
    const QString noMatch = QStringLiteral(
        "Unable to match bundle identifier \"com.example.shop\" with AppID in all provisioning profiles");
    const QString none = QStringLiteral("No provisioning profile found for the selected build configuration");
    // The list is a QJsonValue so that a row can send something that is not an array. unreachable
    // defaults to false, and only the last row sets it.
    struct Case {
        const char* what;
        QJsonValue list;
        QString message;
        bool unreachable = false;
    };
    // Three profiles in flattened form, shortened below to 20 values, so that the list breaks off
    // before the data it announces is complete.
    QJsonArray cut = flat(generatedList(3));
    while (cut.size() > 20) cut.removeLast();
    QJsonArray badCount = flat({generated(1)});
    // Replaces a count in the flattened profile with one far larger than the number of values that
    // follow. The reader must give up on the list instead of reading past its end.
    badCount[5] = QStringLiteral("9999");
    const QList<Case> cases = {
        {"a cut list", cut, none},
        {"a count beyond the list", badCount, none},
        {"not a list", QJsonValue(QStringLiteral("profiles")), none},
        {"App IDs without a team prefix", flat({noPrefix, emptyTeam}), noMatch},
        {"an unreachable agent", flat(generatedList(3)), QString(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(EnvOptionsFileName());
        StandInAgentProcess agent(agentConfig(c.list));
        ProfileService service;
        // The agent runs in the unreachable case too; only the port in the connection profile
        // points elsewhere.
        service.add(QStringLiteral("mac"), c.unreachable ? closed.port() : agent.port());
        auto p = deviceProject(QStringLiteral("iOSDevice64"), QStringLiteral("Debug"), QStringLiteral("mac"));
        QString message;
        EXPECT_FALSE(check(p, message));
        // The wording of a connection error is left open. It only has to be there and differ from
        // the "old" that check() put in.
        if (c.unreachable) {
            EXPECT_FALSE(message.isEmpty() || message == QLatin1String("old"));
        } else {
            EXPECT_EQ(message, c.message);
        }
        EXPECT_FALSE(envWritten());
    }
    // A wildcard in the bundle identifier.
    StandInAgentProcess agent(agentConfig(flat(generatedList(10))));
    // No removal is needed before this part, because the last round has just shown that no file
    // exists.
    ProfileService service;
    service.add(QStringLiteral("mac"), agent.port());
    auto p = deviceProject(QStringLiteral("iOSDevice64"), QStringLiteral("Debug"), QStringLiteral("mac"));
    // Replaces the bundle identifier through the version information. The ten profiles include one
    // that fits com.example.shop, so the refusal comes from the wildcard in the bundle.
    activeConfig(p)->SetValue(QStringLiteral("VerInfo_Keys"), QStringLiteral("CFBundleIdentifier=com.example.*"));
    QString message;
    EXPECT_FALSE(check(p, message));
    EXPECT_EQ(
        message,
        QStringLiteral("Unable to match bundle identifier \"com.example.*\" with AppID in all provisioning profiles"));
    EXPECT_FALSE(envWritten());
}

TEST_F(iOSCheckProvisionTest, WithoutAConnectionProfile)
{
    QString message;
    // The project names a connection that is never added, neither now nor after the service
    // exists.
    auto p = deviceProject(QStringLiteral("iOSDevice64"), QStringLiteral("Debug"), QStringLiteral("nowhere"));
    // Without the service: false and no message.
    EXPECT_FALSE(check(p, message));
    // check() put "old" here, so the empty text shows that the message was cleared without a
    // reason being given.
    EXPECT_EQ(message, QString());
    // Created only after the first check, since that one needs the service to be absent. From here
    // on the same failure comes with a message.
    ProfileService service;
    EXPECT_FALSE(check(p, message));
    EXPECT_EQ(message, QStringLiteral("Unable to establish a connection to the remote profile"));
    // No profile named and no default for the platform.
    EXPECT_FALSE(check(deviceProject(QStringLiteral("iOSDevice64"), QStringLiteral("Debug")), message));
    EXPECT_EQ(message, QStringLiteral("Unable to establish a connection to the remote profile"));
    // A project without build configurations.
    IPtr<TConfigurableProject> bare(new TConfigurableProject(QStringLiteral("bare"), false));
    // The service exists by now, so the empty message belongs to the missing configurations and
    // not to a missing service.
    EXPECT_FALSE(check(bare, message));
    EXPECT_EQ(message, QString());
    // Nothing in this test removes the file, so this one look covers all four checks.
    EXPECT_FALSE(envWritten());
}

} // namespace
