// Xcode SDK, device and provisioning-profile queries and the signing,
// archive, notarization, stapling and universal-file commands, against the
// stand-in agent answering from fixtures and recording what it got.
#include "RAClientRunTestSupport.h"

#include "RALocalProxy.h"

using namespace runtest;

namespace {

// The fixtures are written as plain texts, numbers and flags included, because the lists travel as
// JSON arrays of strings.
QJsonArray Strings(const QStringList& l) { return QJsonArray::fromStringList(l); }

// One SDK record of seven elements: name, display name, platform, path, version, product version
// and build. Platform "0" is read as pMacOSX and "1" as piPhoneOS.
const QStringList kSDK1{"macosx14.2", "macOS 14.2", "0",    "/Applications/Xcode.app/SDKs/MacOSX.sdk",
                        "14.2",       "14.2",       "23C53"};
const QStringList kSDK2{"iphoneos17.2", "iOS 17.2", "1",    "/Applications/Xcode.app/SDKs/iPhoneOS.sdk",
                        "17.2",         "17.2",     "21C52"};

// Reads a list with two SDKs through the client, then tries lists too short to hold one and checks
// the error that is left behind.
TEST(RAClientDevices, XcodeSDKsAreReadAndShortListsFail)
{
    // Two records of seven elements and the closing pair for Xcode make 16. The pair stands once
    // in the list but must be copied into both SDKs.
    Agent agent(QJsonObject{{"xcodeSDKs", Strings(kSDK1 + kSDK2 + QStringList{"15.1", "15C65"})}});
    auto client = Connected(agent);
    const TRAXcodeSDKInfoArray sdks = client->GetXcodeSDKs();
    ASSERT_EQ(sdks.size(), 2);
    EXPECT_EQ(sdks[0].Name, "macosx14.2");
    EXPECT_EQ(sdks[0].DisplayName, "macOS 14.2");
    EXPECT_EQ(sdks[0].Platform, pMacOSX);
    EXPECT_EQ(sdks[0].Path, "/Applications/Xcode.app/SDKs/MacOSX.sdk");
    EXPECT_EQ(sdks[0].Version, "14.2");
    EXPECT_EQ(sdks[0].ProductVersion, "14.2");
    EXPECT_EQ(sdks[0].BuildVersion, "23C53");
    EXPECT_EQ(sdks[1].Platform, piPhoneOS);
    for (const TRAXcodeSDKInfo& s : sdks) {
        EXPECT_EQ(s.XcodeVersion, "15.1");
        EXPECT_EQ(s.XcodeBuildVersion, "15C65");
    }

    // Two elements or fewer, or no list at all: an empty array and the
    // agent's error with the operation 0x200.
    const QJsonValue shortLists[] = {Strings({"15.1", "15C65"}), Strings({"15.1"}), QJsonArray(), QJsonValue()};
    for (const QJsonValue& list : shortLists) {
        QJsonObject config;
        // For the null case the key is left out of the configuration, so the agent behaves like a
        // host without Xcode. The other cases, the empty array included, are passed on as they
        // are.
        if (!list.isUndefined() && !list.isNull()) config.insert("xcodeSDKs", list);
        Agent a(config);
        // A fresh agent and client per case, so an error from one list cannot be mistaken for that
        // of the next.
        auto c = Connected(a);
        EXPECT_TRUE(c->GetXcodeSDKs().isEmpty());
        // 0x203 is the operation 0x200 combined with the agent's own code 3.
        EXPECT_EQ(c->GetLastErrNo(), 0x203);
        EXPECT_EQ(c->GetLastError(), list.isArray() ? "No Xcode SDK found" : "Xcode is not installed on this host");
    }
}

// Reads devices and simulators and checks the two flags, which count as set only when the text is
// exactly "true". "True" and "1" both give false.
TEST(RAClientDevices, DevicesAreOnlineOnlyForExactlyTrue)
{
    // Ten elements per device: kind, name, target, id, connected, online, height, width, density
    // and diagonal. Two devices thus make a list of 20.
    const QStringList phone{"1",    "Jo's phone", "iPhone15,2", "00008120-001A", "true",
                            "true", "2556",       "1179",       "460",           "6.1"};
    const QStringList pad{"1", "Pad", "iPad13,4", "00008103-002B", "True", "1", "2388", "1668", "264", "11"};
    const QStringList sim{"2",  "iPhone 15 Simulator", "iOS 17.2", "5F1C-SIM", "false", "true", "2556", "1179", "460",
                          "6.1"};
    // The agent picks between the two lists by the Device argument: true gives the devices, false
    // the emulators.
    Agent agent(QJsonObject{{"devices", QJsonObject{{"devices", Strings(phone + pad)}, {"emulators", Strings(sim)}}}});
    auto client = Connected(agent);

    const TRADeviceInfoArray devices = client->GetDevices(true);
    ASSERT_EQ(devices.size(), 2);
    EXPECT_EQ(devices[0].Kind, dtDevice);
    EXPECT_EQ(devices[0].Name, "Jo's phone");
    EXPECT_EQ(devices[0].Target, "iPhone15,2");
    EXPECT_EQ(devices[0].Id, "00008120-001A");
    EXPECT_TRUE(devices[0].Connected);
    EXPECT_TRUE(devices[0].Online);
    EXPECT_EQ(devices[0].Height, 2556);
    EXPECT_EQ(devices[0].Width, 1179);
    EXPECT_EQ(devices[0].Density, 460);
    EXPECT_DOUBLE_EQ(devices[0].DiagonalSize, 6.1);
    EXPECT_FALSE(devices[1].Connected); // "True"
    EXPECT_FALSE(devices[1].Online);    // "1"
    EXPECT_DOUBLE_EQ(devices[1].DiagonalSize, 11.0);

    const TRADeviceInfoArray sims = client->GetDevices(false);
    ASSERT_EQ(sims.size(), 1);
    EXPECT_EQ(sims[0].Kind, dtSimulator);
    // Connected and Online are separate elements: a running simulator is online without being
    // connected.
    EXPECT_FALSE(sims[0].Connected);
    EXPECT_TRUE(sims[0].Online);
    // The overload with paths asks for emulators and simulators; the paths
    // stay here (only the local agent uses them).
    EXPECT_EQ(client->GetDevices("/sdk/adb", "/sdk/android").size(), 1);
    // Checks what was really sent. The third call, with the two paths, must look the same to the
    // agent as GetDevices(false).
    const QList<QJsonObject> calls = agent.calls("GetDevices");
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[0]["in"].toObject(), QJsonObject({{"Device", true}}));
    EXPECT_EQ(calls[1]["in"].toObject(), QJsonObject({{"Device", false}}));
    EXPECT_EQ(calls[2]["in"].toObject(), QJsonObject({{"Device", false}}));

    // No list, or an empty one: failure with the operation 0xD00.
    Agent none(QJsonObject{{"devices", QJsonObject{{"devices", QJsonArray()}}}});
    auto c = Connected(none);
    EXPECT_TRUE(c->GetDevices(true).isEmpty());
    EXPECT_EQ(c->GetLastErrNo(), 0xD03);
    EXPECT_EQ(c->GetLastError(), "No device is connected");
    EXPECT_TRUE(c->GetDevices(false).isEmpty());
    EXPECT_EQ(c->GetLastErrNo(), 0xD03);
    EXPECT_EQ(c->GetLastError(), "No simulator found");
    // A list too short for one device gives none.
    Agent shortList(QJsonObject{{"devices", QJsonObject{{"devices", Strings({"1", "x"})}}}});
    // Two elements are less than the ten of one record, so no half-filled device may appear.
    EXPECT_TRUE(Connected(shortList)->GetDevices(true).isEmpty());
}

// Profiles have no fixed length, because four counted lists sit inside each one. The fixtures vary
// these counts, and the build type selects the fixture.
TEST(RAClientDevices, ProvisioningProfilesAreReadByBuildType)
{
    // The first five elements are fixed: name, path, team id, team name and UUID. The counts that
    // follow are 2 devices, 1 certificate, then after the app identifier 1 keychain entry and 0
    // extra values.
    const QStringList dev{"Dev profile",
                          "/Users/jo/Library/MobileDevice/dev.mobileprovision",
                          "TEAM1",
                          "Jo's team",
                          "UUID-1",
                          "2",
                          "dev-a",
                          "dev-b",
                          "1",
                          "cert-1",
                          "TEAM1.com.example.app",
                          "1",
                          "TEAM1.*",
                          "0"};
    // The counterpart with the counts turned round: no devices, two certificates, no keychain
    // entries and two extra values.
    const QStringList store{"Store profile",
                            "/p/store.mobileprovision",
                            "TEAM1",
                            "Jo's team",
                            "UUID-2",
                            "0",
                            "2",
                            "cert-1",
                            "cert-2",
                            "TEAM1.com.example.app",
                            "0",
                            "2",
                            "aps-environment=production",
                            "get-task-allow=false"};
    // The ad hoc list claims five devices and holds one, for the case of a count that runs past
    // the end.
    Agent agent(QJsonObject{
        {"provisionProfiles", QJsonObject{{"debug", Strings(dev)},
                                          {"appstore", Strings(dev + store)},
                                          {"adhoc", Strings({"Broken", "/p", "T", "N", "U", "5", "only-one"})}}}});
    auto client = Connected(agent);

    const TRAProvisionProfileInfoArray debug = client->GetProvisionProfiles("dev-a", btDebug);
    ASSERT_EQ(debug.size(), 1);
    EXPECT_EQ(debug[0].Name, "Dev profile");
    EXPECT_EQ(debug[0].Path, "/Users/jo/Library/MobileDevice/dev.mobileprovision");
    EXPECT_EQ(debug[0].TeamID, "TEAM1");
    EXPECT_EQ(debug[0].TeamName, "Jo's team");
    EXPECT_EQ(debug[0].UUID, "UUID-1");
    EXPECT_EQ(debug[0].Devices, (QStringList{"dev-a", "dev-b"}));
    EXPECT_EQ(debug[0].Certificates, (QStringList{"cert-1"}));
    EXPECT_EQ(debug[0].Entitlements.AppIdentifier, "TEAM1.com.example.app");
    EXPECT_EQ(debug[0].Entitlements.KeychainAccess, (QStringList{"TEAM1.*"}));
    EXPECT_TRUE(debug[0].Entitlements.ExtraKeyValues.isEmpty());

    // The second profile starts where the counts of the first end, at element 14: ten fixed
    // elements and four list entries. Right values in both[1] show that the first was consumed
    // exactly.
    const TRAProvisionProfileInfoArray both = client->GetProvisionProfiles("", btAppStore);
    ASSERT_EQ(both.size(), 2);
    EXPECT_TRUE(both[1].Devices.isEmpty());
    EXPECT_EQ(both[1].Certificates, (QStringList{"cert-1", "cert-2"}));
    EXPECT_EQ(both[1].Entitlements.ExtraKeyValues, (QStringList{"aps-environment=production", "get-task-allow=false"}));
    const QList<QJsonObject> calls = agent.calls("GetProvisionProfiles");
    // The build type is sent as a number, 0 for btDebug and 2 for btAppStore, and an empty device
    // id is sent as it is.
    EXPECT_EQ(calls[0]["in"].toObject(), QJsonObject({{"DeviceId", "dev-a"}, {"Kind", 0}}));
    EXPECT_EQ(calls[1]["in"].toObject(), QJsonObject({{"DeviceId", ""}, {"Kind", 2}}));

    // A count running past the end: nothing, and the operation 0x1200.
    EXPECT_TRUE(client->GetProvisionProfiles("dev-a", btAdHoc).isEmpty());
    // The mask drops the low byte, so this checks the operation and leaves the code within it
    // open.
    EXPECT_EQ(client->GetLastErrNo() & 0xFF00, 0x1200);

    Agent empty(QJsonObject{{"provisionProfiles", QJsonObject{{"debug", QJsonArray()}}}});
    auto c = Connected(empty);
    EXPECT_TRUE(c->GetProvisionProfiles("dev-x", btDebug).isEmpty());
    EXPECT_EQ(c->GetLastErrNo(), 0x1203);
    EXPECT_EQ(c->GetLastError(), "No provisioning profile for device 'dev-x'");
}

// One command of the agent with its operation number, its call and what
// the agent must have got.
struct Command {
    // Also the name under which the agent records the call and the one used in its --fail options.
    const char* method;
    std::int32_t op; // the number base; the exception number is op | 9 (or 9)
    // Takes the client as an argument, so the same command can run against a working, a refusing,
    // a raising and an unconnected client.
    std::function<bool(TRAClient&)> call;
    // Compared with the recorded arguments as a whole, so an extra or missing argument fails as
    // well as a wrong value.
    QJsonObject in;
};

// The table behind the command test. A new command needs its agent method name, operation number,
// call and expected arguments here, and all the checks then apply to it.
QList<Command> Commands()
{
    return {
        {"CodeSignApplication",
         0x100,
         [](TRAClient& c) { return c.CodeSignApplication("/b/app.app", "Developer ID", "/b/e.plist", true); },
         {{"Path", "/b/app.app"}, {"Identity", "Developer ID"}, {"Entitlement", "/b/e.plist"}, {"NotarizeApp", true}}},
        {"CreateDebugSymbolBundle",
         0x000,
         [](TRAClient& c) { return c.CreateDebugSymbolBundle("/b/app.app", "/b/app.dSYM"); },
         {{"Path", "/b/app.app"}, {"DebugSymbolPath", "/b/app.dSYM"}}},
        {"CreateIPhoneArchiveFile",
         0x300,
         [](TRAClient& c) {
             // btAppStore must reach the agent as Kind 2, the same number as in the profile query.
             return c.CreateIPhoneArchiveFile("/b/app.app", "/b/app.ipa", "iPhone Distribution", "/p/x.mobileprovision",
                                              btAppStore);
         },
         {{"Path", "/b/app.app"},
          {"ArchivePath", "/b/app.ipa"},
          {"Identity", "iPhone Distribution"},
          {"ProfilePath", "/p/x.mobileprovision"},
          {"Kind", 2}}},
        {"CreateProductArchiveFile",
         0x400,
         [](TRAClient& c) {
             return c.CreateProductArchiveFile("/b/app.app", "/Applications", "/b/app.pkg", "Installer ID");
         },
         {{"Path", "/b/app.app"},
          {"InstallPath", "/Applications"},
          {"ArchivePath", "/b/app.pkg"},
          {"Identity", "Installer ID"}}},
        {"InstallIPhoneArchiveFile",
         0x1300,
         [](TRAClient& c) { return c.InstallIPhoneArchiveFile("/b/app.ipa", "dev-a"); },
         {{"Path", "/b/app.ipa"}, {"DeviceId", "dev-a"}}},
        {"StapleApplication",
         0x1800,
         [](TRAClient& c) { return c.StapleApplication("/b/app.app", "/b/out.app"); },
         {{"Path", "/b/app.app"}, {"OutPath", "/b/out.app"}}},
        {"CreateUniversalFile",
         0x1100,
         [](TRAClient& c) { return c.CreateUniversalFile("/b/x64.dylib", "/b/arm64.dylib", "/b/u.dylib", false); },
         {{"SourcePath1", "/b/x64.dylib"},
          {"SourcePath2", "/b/arm64.dylib"},
          {"UniversalPath", "/b/u.dylib"},
          {"KeepSource", false}}},
        {"GetDeveloperID",
         0x500,
         [](TRAClient& c) {
             // The old text shows whether the call really wrote its output.
             QString id = "stale";
             const bool ok = c.GetDeveloperID("/p/x.mobileprovision", false, id);
             // The id is checked on success only, because this call is also run against agents
             // that refuse or raise and on a client without a connection.
             if (ok) {
                 EXPECT_EQ(id, "Developer ID Application: Jo (TEAM1)");
             }
             return ok;
         },
         {{"ProfilePathOrCertificate", "/p/x.mobileprovision"}, {"IsCertificate", false}}},
    };
}

// Runs the whole table four times: against an agent that accepts, one that refuses, one that
// raises, and on a client that was never connected.
TEST(RAClientDevices, CommandsSendTheirArgumentsAndCarryTheirOperationNumbers)
{
    const QList<Command> commands = Commands();
    Agent agent(QJsonObject{{"developerID", "Developer ID Application: Jo (TEAM1)"}});
    auto client = Connected(agent);
    for (const Command& c : commands) {
        SCOPED_TRACE(c.method);
        EXPECT_TRUE(c.call(*client)) << qPrintable(client->GetLastError());
        // Exactly one recorded call per command; a hidden retry would show here. It also guards
        // the index in the next line.
        ASSERT_EQ(agent.calls(c.method).size(), 1);
        EXPECT_EQ(agent.calls(c.method)[0]["in"].toObject(), c.in);
    }

    // Refusals: the agent's code with the operation or-ed in (the debug
    // symbol bundle keeps the agent's code); exceptions: operation | 9.
    QStringList refuse, raise;
    for (const Command& c : commands) {
        // Both %1 are replaced by the method name, which gives for example
        // "StapleApplication=false:5:StapleApplication refused". The text thus names its own
        // command, and a stale error from the command before cannot pass.
        refuse << "--fail" << QStringLiteral("%1=false:5:%1 refused").arg(c.method);
        raise << "--fail" << QStringLiteral("%1=raise:EAgentError:%1 broke").arg(c.method);
    }
    Agent refusing(QJsonObject{{"developerID", "Developer ID Application: Jo (TEAM1)"}}, refuse);
    Agent raising(QJsonObject{}, raise);
    auto r = Connected(refusing);
    auto x = Connected(raising);
    for (const Command& c : commands) {
        SCOPED_TRACE(c.method);
        EXPECT_FALSE(c.call(*r));
        // For CodeSignApplication this is 0x100 | 5 = 0x105. CreateDebugSymbolBundle has operation
        // 0, so its number is the plain 5.
        EXPECT_EQ(r->GetLastErrNo(), c.op | 5);
        EXPECT_EQ(r->GetLastError(), QStringLiteral("%1 refused").arg(c.method));
        EXPECT_FALSE(c.call(*x));
        EXPECT_EQ(x->GetLastErrNo(), c.op | 9);
        // Only the agent's message has to appear in the text; what stands around it is left open.
        EXPECT_TRUE(x->GetLastError().contains(QStringLiteral("%1 broke").arg(c.method)))
            << qPrintable(x->GetLastError());
    }

    // A disconnected client makes no call.
    TRAClient idle("mac1");
    for (const Command& c : commands) EXPECT_FALSE(c.call(idle)) << c.method;
    // Calling without a connection fails but leaves no error number, so a caller must not take 0
    // as a sign of success.
    EXPECT_EQ(idle.GetLastErrNo(), 0);
}

// Progress messages of a notarization.
class NotarizeProgress : public TInterfacedObject, public IProgressListener {
public:
    // Keeps its own log, like the listener of the proxy tests, and never asks to stop.
    KX_INTERFACES(IProgressListener)
    void Changed(IProgressListenerControl State, const QString& Message) override
    {
        log << QStringLiteral("Changed %1 %2").arg(int(State)).arg(Message);
    }
    void Completed() override { log << "Completed"; }
    bool Abort() override { return false; }
    QStringList log;
};

// Follows a password from the host's stored form to the agent. The agent compares it with the
// plain password of its configuration and records whether it matched.
TEST(RAClientDevices, NotarizationSendsThePasswordInTheAgentsEncoding)
{
    // The host's stored form in this test: "stored:" + the password.
    RALocalProxy::SetHostPasswordDecrypter(
        [](const QString& s) { return s.startsWith("stored:") ? s.mid(7) : QString(); });
    // The decrypter is set for the whole process. The destructor puts it back even when an ASSERT
    // leaves the test early, so later tests do not inherit it.
    struct Reset {
        ~Reset() { RALocalProxy::SetHostPasswordDecrypter(nullptr); }
    } reset;
    // The password contains a letter outside ASCII, so an encoding that loses such characters
    // would make the agent refuse it.
    Agent agent(QJsonObject{{"notarization", QJsonObject{{"password", "s3cr3t-Ä"},
                                                         {"uuid", "2EFE2717-52EF-43A5"},
                                                         {"statusCode", 2},
                                                         {"logFileURL", "https://logs.example/1"}}}});
    auto client = Connected(agent);

    IPtr<NotarizeProgress> progress(new NotarizeProgress);
    QString uuid = "stale";
    ASSERT_TRUE(client->NotarizeApplication("/b/app.zip", "com.example.app", "jo@example.com", "stored:s3cr3t-Ä",
                                            progress, uuid))
        << qPrintable(client->GetLastError());
    EXPECT_EQ(uuid, "2EFE2717-52EF-43A5");
    // The upload message arrives as state 1, and Completed closes the sequence.
    EXPECT_EQ(progress->log, (QStringList{"Changed 1 Uploading /b/app.zip", "Completed"}));
    const QJsonObject call = agent.calls("NotarizeApplication").last();
    EXPECT_TRUE(call["passwordAccepted"].toBool());
    // The recorded arguments hold no password; whether it was right is told by passwordAccepted
    // alone. Callback is true because a progress listener was passed.
    EXPECT_EQ(call["in"].toObject(), (QJsonObject{{"Path", "/b/app.zip"},
                                                  {"BundleId", "com.example.app"},
                                                  {"UserName", "jo@example.com"},
                                                  {"Callback", true}}));

    // Neither -1 nor "stale" is a value the agent is set up to give, so both outputs must have
    // been written.
    std::int32_t status = -1;
    QString url = "stale";
    ASSERT_TRUE(client->GetNotarizationInfo("2EFE2717-52EF-43A5", "jo@example.com", "stored:s3cr3t-Ä", status, url));
    EXPECT_EQ(status, 2);
    EXPECT_EQ(url, "https://logs.example/1");
    EXPECT_TRUE(agent.calls("GetNotarizationInfo").last()["passwordAccepted"].toBool());

    // A password the agent does not accept: its refusal with the operation.
    EXPECT_FALSE(
        client->NotarizeApplication("/b/app.zip", "com.example.app", "jo@example.com", "stored:wrong", nullptr, uuid));
    // The id from the earlier success must not survive a failed call, so the output is emptied.
    EXPECT_EQ(uuid, QString());
    // 0x1600 for the notarization combined with the agent's code 4; the query below has 0x1700
    // with the same code.
    EXPECT_EQ(client->GetLastErrNo(), 0x1604);
    EXPECT_FALSE(client->GetNotarizationInfo("u", "jo@example.com", "stored:wrong", status, url));
    EXPECT_EQ(url, QString());
    EXPECT_EQ(client->GetLastErrNo(), 0x1704);

    // A stored password that deciphers to nothing: no call, the operation
    // with 9, and the stored text is not shown.
    const int before = int(agent.calls("NotarizeApplication").size());
    // The text lacks the "stored:" prefix, so the decrypter set above returns an empty string and
    // the client must stop before calling.
    EXPECT_FALSE(client->NotarizeApplication("/b/app.zip", "b", "jo", "6A1F00C2", nullptr, uuid));
    EXPECT_EQ(client->GetLastErrNo(), 0x1609);
    EXPECT_EQ(client->GetLastError(), "Invalid password: ********");
    // The count is unchanged, so the failure arose in the client and no password, not even an
    // empty one, was sent.
    EXPECT_EQ(agent.calls("NotarizeApplication").size(), before);
    EXPECT_FALSE(client->GetNotarizationInfo("u", "jo", "6A1F00C2", status, url));
    EXPECT_EQ(client->GetLastErrNo(), 0x1709);
    // The same rule for the query: the error may mention the password but must not quote its
    // stored text.
    EXPECT_FALSE(client->GetLastError().contains("6A1F00C2"));
}

// Calls the Android and Windows packaging operations through the client. They have no counterpart
// on an agent, and the error number must still tell which operation was tried.
TEST(RAClientDevices, LocalAgentOperationsFailOnAnAgentWithTheirNumbers)
{
    Agent agent;
    auto client = Connected(agent);
    EXPECT_FALSE(client->ZipAlignApplication("/b/a.apk", "/b/b.apk", 4, "/sdk/zipalign"));
    // The low byte is 0, unlike in 0x1604 or 0x1609, because there is neither an agent's code nor
    // an exception to add. The same holds for the numbers below.
    EXPECT_EQ(client->GetLastErrNo(), 0xB00);
    EXPECT_FALSE(client->StripDebug("/b/lib.so", "/b/out.so", "/sdk/strip"));
    EXPECT_EQ(client->GetLastErrNo(), 0x1000);
    EXPECT_FALSE(
        client->JarSignApplication("/b/a.apk", "alias", "/k", "SHA1withRSA", "SHA1", "sp", "kp", false, "/jdk"));
    EXPECT_EQ(client->GetLastErrNo(), 0xA00);
    EXPECT_FALSE(client->GenerateKeyPair("alias", "RSA", 2048, "SHA256withRSA", "CN=x", "kp", 365, "/k", "sp", "/jdk"));
    EXPECT_EQ(client->GetLastErrNo(), 0xC00);
    EXPECT_FALSE(client->CreateAndroidPackageFile("/s", "/c", "/r", "/a", "/m", "/b", "/o", true, "/sdk"));
    EXPECT_EQ(client->GetLastErrNo(), 0x900);
    EXPECT_FALSE(client->CreateUWPPackageFile("/t/makeappx", "/b/a.appx", "/b/map.txt"));
    EXPECT_EQ(client->GetLastErrNo(), 0x1400);
    EXPECT_FALSE(client->SignUWPPackage("/t/signtool", "/b/a.appx", "/c.pfx", "SHA256", "pw"));
    EXPECT_EQ(client->GetLastErrNo(), 0x1500);
    // The query has no result to report failure with, so an empty list comes back and the error
    // number tells it apart from a host without targets.
    EXPECT_TRUE(client->GetAndroidTargets("/sdk").isEmpty());
    EXPECT_EQ(client->GetLastErrNo(), 0xE00);
    IPtr<NotarizeProgress> progress(new NotarizeProgress);
    EXPECT_FALSE(client->StartAndroidEmulator("Pixel", "/sdk/emulator", "/sdk/adb", progress));
    // The listener is told of the end although no emulator was started, so a waiting display can
    // close.
    EXPECT_EQ(progress->log, QStringList{"Completed"});
    EXPECT_EQ(client->GetLastErrNo(), 0xF00);
}

} // namespace
