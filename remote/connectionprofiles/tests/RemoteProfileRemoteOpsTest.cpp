// The service's operations with a profile's client against the stand-in
// agent over TCP: the common frame, the simple client calls and their
// "not connected" answers, connection tests, remote queries, runs, the
// remote debugger, environment and launcher queries, and the listener
// answers (byte counts, overwrite questions, run progress texts).
#include "RemoteOpsTestSupport.h"

#include "hostdesign/ExternalDevices.h"
#include "remoteagentclient/RACipher.h"
#include "toolkitregistry/PlatformSDKManager.h"

#include <QThread>

#include <thread>

using namespace remoteops;

namespace {

// The agent and the profile "good" in TestConnectionUsesAClientOfItsOwn both use this value; the
// test connects only while the two agree.
const QString kPass = QStringLiteral("s3cret-Pa55");

// Adds nothing to its base. It only gives these tests a suite name of their own; the helpers they
// use come with the support header.
class RemoteOpsBasicTest : public RemoteOpsTest {};

TEST_F(RemoteOpsBasicTest, SimpleCallsWorkInsideTheFrame)
{
    auto agent = startAgent();
    // The five bytes written here are the size checked below. The file lies under scratch_, which
    // the agent answers as its base directory, so the relative paths "dir" and "dir\\one.txt" lead
    // to it.
    WriteFile(scratch_ + "/dir/one.txt", "12345");
    TRemoteProfileManager mgr(nullptr);
    const OTAProfile p = profile(mgr, "box", "Linux64", agent->port());

    EXPECT_TRUE(mgr.RemoteDirectoryExists(p, "dir", nullptr));
    expectFrameClosed(mgr, p);
    EXPECT_FALSE(mgr.RemoteDirectoryExists(p, "nothing-here", nullptr));
    TDateTime t = 0;
    std::int64_t size = 0;
    // The path uses a backslash on purpose: the agent must find the same file as with a forward
    // slash.
    EXPECT_TRUE(mgr.GetRemoteFileInfo(p, "dir\\one.txt", t, size, nullptr));
    EXPECT_EQ(size, 5);
    EXPECT_GT(t, 0);
    EXPECT_EQ(mgr.GetRemoteBaseDirectory(p, nullptr), scratch_);
    const TOTARemoteFileInfoArray list = mgr.BrowseRemoteFileSystem(p, "dir", 0x3F, true, nullptr);
    QStringList names;
    for (const TOTARemoteFileInfo& f : list) names << f.Name;
    EXPECT_TRUE(names.contains("one.txt")) << qPrintable(names.join(','));
    // The agent runs on this machine as the same user, so its "~" can be compared with the home
    // directory of the test process.
    EXPECT_EQ(mgr.ExpandPath(p, "~", nullptr), QDir::homePath());
    // The target "one.txt" is relative to the link's own directory. QFileInfo::symLinkTarget
    // answers an absolute path, which is why the next check expects the full path under scratch_.
    EXPECT_TRUE(mgr.CreateSymLink(p, "dir/link.txt", "one.txt", nullptr));
    EXPECT_EQ(QFileInfo(scratch_ + "/dir/link.txt").symLinkTarget(), scratch_ + "/dir/one.txt");
    expectFrameClosed(mgr, p);
    // GetFileInfo asks the local file system, without connecting.
    WriteFile(dir_.filePath("local.bin"), "abc");
    // size still holds 5 from the remote query, so the 3 checked next must have been written by
    // this call.
    EXPECT_TRUE(mgr.GetFileInfo(p, dir_.filePath("local.bin"), t, size));
    EXPECT_EQ(size, 3);
    expectFrameClosed(mgr, p);
}

TEST_F(RemoteOpsBasicTest, NotConnectedAnswers)
{
    kxtest::RefusingPort closed;
    TRemoteProfileManager mgr(nullptr);
    const OTAProfile p = profile(mgr, "gone", "Linux64", closed.port());
    TDateTime t = 1;
    std::int64_t size = 1;
    EXPECT_FALSE(mgr.GetRemoteFileInfo(p, "x", t, size, nullptr));
    EXPECT_TRUE(mgr.BrowseRemoteFileSystem(p, "x", 0, false, nullptr).isEmpty());
    EXPECT_FALSE(mgr.RemoteDirectoryExists(p, "x", nullptr));
    EXPECT_EQ(mgr.GetRemoteBaseDirectory(p, nullptr), "");
    // Without a connection the two expansion calls hand their input back unchanged, where the
    // other text queries answer an empty string. A caller therefore still has a usable path, but
    // cannot tell from the result that nothing was expanded.
    EXPECT_EQ(mgr.ExpandPath(p, "$(A)\\b", nullptr), "$(A)\\b");
    EXPECT_EQ(mgr.ExpandAllPaths(p, "a;b", nullptr), "a;b");
    EXPECT_FALSE(mgr.CreateSymLink(p, "l", "t", nullptr));
    EXPECT_EQ(mgr.GetIOSLauncher(p, "iPhone", false, nullptr), "");
    EXPECT_EQ(mgr.GetAndroidLauncher(p, "dev", false, nullptr), "");
    // The environment query has no error parameter, so a failure travels inside the list: one
    // entry whose name is "_" and whose value is the message. A size above 2 means that some text
    // follows the "_=" prefix.
    const QStringList env = mgr.GetEnvironmentVariables(p, nullptr);
    ASSERT_EQ(env.size(), 1);
    EXPECT_TRUE(env[0].startsWith("_=")) << qPrintable(env[0]);
    EXPECT_GT(env[0].size(), 2);
    int id = 1, port = 1;
    QString error;
    EXPECT_FALSE(mgr.StartRemoteDebugger(p, "me", optNative64, id, port, error, nullptr));
    EXPECT_FALSE(error.isEmpty());
    expectFrameClosed(mgr, p);

    // A profile of another kind has no client: the connection-failure text.
    EXPECT_EQ(mgr.GetEnvironmentVariables(nullptr, nullptr), QStringList{"_=" + ConnectionFailedMessage({}, 0)});
}

TEST_F(RemoteOpsBasicTest, ConnectionFailedMessageNamesThePortTwice)
{
    // Host and port have to be filled in together. Were the host put in first and the port in a
    // second pass, the "%2" and "%1" inside the host "h%2%1" would be taken for placeholders and
    // replaced too.
    EXPECT_EQ(ConnectionFailedMessage("mac.local", 64211),
              "Connection to 'mac.local' on port 64211 failed.\r\n\r\nPlease make sure that 'Outrider Server' is "
              "running on the host machine and is configured to use port 64211");
    // A host name is not a pattern.
    EXPECT_TRUE(ConnectionFailedMessage("h%2%1", 7).startsWith("Connection to 'h%2%1' on port 7 failed."));
}

TEST_F(RemoteOpsBasicTest, TheConnectionCallbackDecidesAboutRetries)
{
    kxtest::RefusingPort closed;
    TRemoteProfileManager mgr(nullptr);
    const OTAProfile p = profile(mgr, "gone", "Linux64", closed.port());
    // The callback counts its refusal as well, so the expected count is the number of permitted
    // retries plus one: 2 + 1 = 3. The IPtr keeps the object alive so that the count can be read
    // after the call.
    IPtr<CountingCallback> cb(new CountingCallback(2));
    EXPECT_FALSE(mgr.RemoteDirectoryExists(p, "x", OTAConnectionCallback(cb)));
    EXPECT_EQ(cb->retries.load(), 3); // two yes, then no
    expectFrameClosed(mgr, p);
}

TEST_F(RemoteOpsBasicTest, BeginAndEndKeepOneConnectionAcrossOperations)
{
    auto agent = startAgent();
    TRemoteProfileManager mgr(nullptr);
    const OTAProfile p = profile(mgr, "box", "Linux64", agent->port());
    // The reference taken here is the one still counted after the three calls below: each of them
    // gives back what it took, and the count is 1 again. Every BeginOperation needs its
    // EndOperation, or the client stays cached.
    mgr.BeginOperation(p);
    EXPECT_TRUE(mgr.RemoteDirectoryExists(p, ".", nullptr));
    EXPECT_TRUE(mgr.RemoteDirectoryExists(p, ".", nullptr));
    EXPECT_FALSE(mgr.GetEnvironmentVariables(p, nullptr).isEmpty());
    EXPECT_EQ(impl(p)->ClientRefCount(), 1);
    EXPECT_TRUE(impl(p)->CachedClient()->IsConnected());
    // This drops the last reference, and the cached client goes with it. The single "connect"
    // event in the agent's log then shows that all three operations used the same connection.
    mgr.EndOperation(p);
    EXPECT_FALSE(impl(p)->CachedClient());
    EXPECT_EQ(agent->events("connect").size(), 1);
}

TEST_F(RemoteOpsBasicTest, TestConnectionUsesAClientOfItsOwn)
{
    auto agent = startAgent({{"password", kPass}});
    TRemoteProfileManager mgr(nullptr);
    const OTAProfile good = profile(mgr, "good", "Linux64", agent->port(), kPass);
    const OTAProfile bad = profile(mgr, "bad", "Linux64", agent->port(), "wrong-guess");
    // A leftover text goes in, so the empty string checked later shows that a successful test
    // clears the error.
    QString error = "old";
    bool ok = false;
    // The call is made off the main thread. The lambda writes ok and error by reference, so the
    // join has to come before either of them is read.
    std::thread worker([&] { ok = mgr.TestConnection(good, error, nullptr); });
    worker.join();
    EXPECT_TRUE(ok) << qPrintable(error);
    EXPECT_EQ(error, "");
    // The test's client must not end up in the profile's cache, where later operations would find
    // it.
    EXPECT_FALSE(impl(good)->CachedClient());

    EXPECT_FALSE(mgr.TestConnection(bad, error, nullptr));
    EXPECT_FALSE(error.isEmpty());
    // The message may be shown to a user, so it must hold the password neither as typed nor in its
    // RACipher form.
    for (const QString& secret : {QStringLiteral("wrong-guess"), RACipher::Encrypt("wrong-guess")})
        EXPECT_FALSE(error.contains(secret)) << qPrintable(error);

    kxtest::RefusingPort closed;
    const OTAProfile gone = profile(mgr, "gone", "Linux64", closed.port());
    // One permitted retry and the refusal after it make the two calls expected below.
    IPtr<CountingCallback> cb(new CountingCallback(1));
    EXPECT_FALSE(mgr.TestConnection(gone, error, OTAConnectionCallback(cb)));
    EXPECT_EQ(cb->retries.load(), 2);
}

TEST_F(RemoteOpsBasicTest, RemoteQueriesOfAProfile)
{
    // The agent answers one flat list: seven strings for each SDK, then two for Xcode itself, here
    // 3 * 7 + 2 = 23. The strings are told apart by position alone, so a record that is too short
    // or too long would shift everything after it. The checks below tie the first string to Name,
    // the second to DisplayName, the fourth to Path, the seventh to BuildVersion, and the very
    // last one of the list to XcodeBuildVersion.
    const QStringList mac{"macosx14.2", "macOS 14.2", "0", "/Xcode/MacOSX.sdk", "14.2", "14.2", "23C53"};
    const QStringList ios{"iphoneos17.2", "iOS 17.2", "1", "/Xcode/iPhoneOS.sdk", "17.2", "17.2", "21C52"};
    const QStringList sim{"iphonesimulator17.2", "Simulator 17.2", "2", "/Xcode/Sim.sdk", "17.2", "17.2", "21C52"};
    auto agent = startAgent({{"xcodeSDKs", QJsonArray::fromStringList(mac + ios + sim + QStringList{"15.1", "15C65"})},
                             {"developerID", "TEAM42"}});
    TRemoteProfileManager mgr(nullptr);
    const OTAProfile p = profile(mgr, "mac", "OSX64", agent->port());
    QString error = "old";
    const TOTASDKInfoArray osx = p->GetSDKs("osx64", error);
    EXPECT_EQ(error, "");
    ASSERT_EQ(osx.size(), 1);
    // The platform name comes back in the spelling of the request, "osx64", and not in that of the
    // profile, "OSX64".
    EXPECT_EQ(osx[0].PlatformName, "osx64");
    EXPECT_EQ(osx[0].Path, "/Xcode/MacOSX.sdk");
    EXPECT_EQ(osx[0].Name, "macosx14.2");
    EXPECT_EQ(osx[0].DisplayName, "macOS 14.2");
    EXPECT_EQ(osx[0].Version, "14.2");
    EXPECT_EQ(osx[0].BuildVersion, "23C53");
    EXPECT_EQ(osx[0].XcodeBuildVersion, "15C65");
    const TOTASDKInfoArray dev = p->GetSDKs("iOSDevice64", error);
    ASSERT_EQ(dev.size(), 1);
    EXPECT_EQ(dev[0].Name, "iphoneos17.2");
    EXPECT_EQ(p->GetSDKs("iOSSimulator", error).size(), 1);
    // The list holds no record for Linux64, which gives an empty array.
    EXPECT_TRUE(p->GetSDKs("Linux64", error).isEmpty());
    // The platform asked for is the one the client names at connect: an
    // agent for iOS devices only answers it, not the profile's platform.
    {
        auto iosOnly = startAgent({{"xcodeSDKs", QJsonArray::fromStringList(mac + ios + QStringList{"15.1", "15C65"})},
                                   {"acceptPlatforms", QJsonArray{"iOSDevice64"}},
                                   {"platform", "iOSDevice64"},
                                   {"developerID", "TEAM42"}});
        const OTAProfile q = profile(mgr, "ios", "OSX64", iosOnly->port());
        EXPECT_EQ(q->GetSDKs("iOSDevice64", error).size(), 1) << qPrintable(error);
        // This query takes no platform, so it connects with the profile's own OSX64, which this
        // agent does not accept. The agent does have a developerID set, so the empty answer comes
        // from the refused connection and not from missing data.
        EXPECT_EQ(q->GetDeveloperTeamID("/p/a.mobileprovision", error), "");
        EXPECT_FALSE(error.isEmpty());
    }

    EXPECT_EQ(p->GetDeveloperTeamID("/p/a.mobileprovision", error), "TEAM42");
    // error still held the refusal text from the block above, so an empty value means that the
    // successful query cleared it.
    EXPECT_EQ(error, "");
    EXPECT_FALSE(impl(p)->CachedClient());

    kxtest::RefusingPort closed;
    const OTAProfile gone = profile(mgr, "gone", "OSX64", closed.port());
    EXPECT_TRUE(gone->GetSDKs("OSX64", error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(gone->GetProvisionProfiles("dev", 0, error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

// ---- runs ---------------------------------------------------------------------------------

struct RunCase {
    const char* platform;
    const char* name;
    // True where the run must show the host's progress form exactly once, false where it must not
    // show it at all.
    bool behindForm;
};

TEST_F(RemoteOpsBasicTest, RunDirectOrBehindTheHostsProgressForm)
{
    const RunCase cases[] = {
        {"Linux64", "lin", true},    {"OSX64", "mac", true},  {"iOSDevice64", "phone", true}, // stored under OSX64
        {"Android", "droid", false}, {"Win64", "win", false},
    };
    auto agent = startAgent();
    TRemoteProfileManager mgr(nullptr);
    // Declared before the handler on purpose: the lambda refers to this list, and locals are
    // destroyed in reverse order, so the list outlives the handler.
    QList<bool> afterRun;
    EventHandler h(TRemoteProfileManager::Events().AfterRun, [&](bool ok, const OTAProfile&) { afterRun << ok; });
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        const OTAProfile p = profile(mgr, c.name, c.platform, agent->port());
        // The count runs on across tests and cases, so only the difference from this starting
        // value says anything about the present run.
        const int shown = kx::progressFormShowCount();
        // Each case has a marker file of its own, so a file left by one case cannot satisfy the
        // next.
        const QString marker = dir_.filePath(QString("ran-") + c.name);
        QString error;
        int pid = 0;
        QString commandFile = "old";
        ASSERT_TRUE(mgr.Run(p, "/usr/bin", "touch", marker, "", "", {"A=1"}, "", error, pid, commandFile, nullptr))
            << qPrintable(error);
        EXPECT_EQ(error, "");
        EXPECT_GT(pid, 0);
        EXPECT_EQ(kx::progressFormShowCount() - shown, c.behindForm ? 1 : 0);
        if (c.behindForm) {
            EXPECT_EQ(Comprgrs::ProgressMonitor()->Title(), "Run");
        }
        EXPECT_FALSE(Comprgrs::ProgressForm());
        EXPECT_FALSE(mgr.RunClient());
        // Run answers once the program is started, and "touch" may finish later. The file is
        // therefore polled for, up to 100 times 50 ms, about 5 seconds, before the check fails.
        for (int i = 0; i < 100 && !QFileInfo::exists(marker); ++i) QThread::msleep(50);
        EXPECT_TRUE(QFileInfo::exists(marker));
        expectFrameClosed(mgr, p);
    }
    // One event with true for each case and no others, five in all; a run that fired the event
    // twice would fail here as well.
    EXPECT_EQ(afterRun, QList<bool>(std::size(cases), true));
}

TEST_F(RemoteOpsBasicTest, TheLocalAgentRunsBehindTheForm)
{
    TRemoteProfileManager mgr(nullptr);
    // The profile of the local agent exists even though the manager was built without a store.
    const OTAProfile local = mgr.GetProfile(LocalAgentProfileName);
    ASSERT_TRUE(local);
    const int shown = kx::progressFormShowCount();
    QString error;
    // The result is left unchecked: this test is about the form being shown once and about what
    // remains afterwards. The overload used here takes neither a process id nor a command file.
    mgr.Run(local, "/usr/bin", "true", "", "", "", {}, "", error, nullptr);
    EXPECT_EQ(kx::progressFormShowCount(), shown + 1);
    EXPECT_FALSE(mgr.RunClient());
    expectFrameClosed(mgr, local);
}

TEST_F(RemoteOpsBasicTest, ACancelledFormAndAFailedConnectionFailTheRun)
{
    auto agent = startAgent();
    TRemoteProfileManager mgr(nullptr);
    const OTAProfile p = profile(mgr, "lin", "Linux64", agent->port());
    QList<bool> afterRun;
    EventHandler h(TRemoteProfileManager::Events().AfterRun, [&](bool ok, const OTAProfile&) { afterRun << ok; });
    // Every failed run answers pid 0, whatever the caller held before.
    int pid = 4711;
    QString commandFile;
    // The switch is global, so it is set back right after the run; otherwise later runs behind the
    // form would be cancelled too.
    kx::setProgressFormCancel(true);
    QString error;
    EXPECT_FALSE(mgr.Run(p, "/usr/bin", "true", "", "", "", {}, "", error, pid, commandFile, nullptr));
    kx::setProgressFormCancel(false);
    EXPECT_EQ(pid, 0);

    // A closed port: no form, no client of an earlier run, the failure text.
    kxtest::RefusingPort closed;
    const OTAProfile gone = profile(mgr, "gone", "OSX64", closed.port());
    const int shown = kx::progressFormShowCount();
    // Set again before each run, because the previous one left 0 here and a run that never wrote
    // the value would go unnoticed.
    pid = 4711;
    EXPECT_FALSE(mgr.Run(gone, "/usr/bin", "true", "", "", "", {}, "", error, pid, commandFile, nullptr));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(pid, 0);
    // OSX64 normally runs behind the form. The unchanged count shows that the connection is tried
    // first and the form is reached only when it succeeds.
    EXPECT_EQ(kx::progressFormShowCount(), shown);
    EXPECT_FALSE(mgr.RunClient());

    // Run directly, without the form, of a program the agent cannot start.
    const OTAProfile droid = profile(mgr, "droid", "Android", agent->port());
    pid = 4711;
    EXPECT_FALSE(mgr.Run(droid, "/nonexistent", "nothing-here", "", "", "", {}, "", error, pid, commandFile, nullptr));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(pid, 0);
    // AfterRun fires for failures too: one false each for the cancelled form, the refused
    // connection and the program that could not be started.
    EXPECT_EQ(afterRun, (QList<bool>{false, false, false}));
    expectFrameClosed(mgr, gone);
}

TEST_F(RemoteOpsBasicTest, DebuggerEnvironmentAndLaunchers)
{
    auto agent =
        startAgent({{"debugPort", 64999},
                    {"iosLaunchers", QJsonObject{{"iPhone", QJsonObject{{"run", "ios-run"}, {"debug", "ios-dbg"}}}}}});
    TRemoteProfileManager mgr(nullptr);
    const OTAProfile p = profile(mgr, "mac", "OSX64", agent->port());
    int id = 0, port = 0;
    QString error = "old";
    ASSERT_TRUE(mgr.StartRemoteDebugger(p, "me", optNative64, id, port, error, nullptr)) << qPrintable(error);
    EXPECT_EQ(port, 64999);
    EXPECT_EQ(error, "");
    // The flag chooses between the two entries the agent holds for "iPhone": true takes "debug",
    // false takes "run".
    EXPECT_EQ(mgr.GetIOSLauncher(p, "iPhone", true, nullptr), "ios-dbg");
    EXPECT_EQ(mgr.GetIOSLauncher(p, "iPhone", false, nullptr), "ios-run");

    // The agent's environment, one "NAME=VALUE" per variable in key order.
    TRAClient* c = Supports<IRemoteProfile>(p)->GetClient(nullptr, false);
    ASSERT_TRUE(c->Connect());
    // The name that sorts last is set first, so the order checked below cannot be the order of
    // insertion. The other value, "a=b", has an equals sign of its own: only the first one
    // separates name and value.
    ASSERT_TRUE(c->SetEnv("KX_ZZ_LAST", "z"));
    ASSERT_TRUE(c->SetEnv("KX_AA_FIRST", "a=b"));
    // Gives back the reference from GetClient before the query below asks for the client on its
    // own account.
    Supports<IRemoteProfile>(p)->ReleaseClient();
    const QStringList env = mgr.GetEnvironmentVariables(p, nullptr);
    EXPECT_TRUE(env.contains("KX_AA_FIRST=a=b"));
    // indexOf answers -1 for a missing entry, so this comparison would also fail if KX_ZZ_LAST
    // were lost.
    EXPECT_LT(env.indexOf("KX_AA_FIRST=a=b"), env.indexOf("KX_ZZ_LAST=z"));
    // The order is by name and not by whole line, and the two differ: "=" sorts after the digits,
    // so whole lines would put "A1=x" before "A=x", while by name "A" comes before "A1".
    QStringList sorted = env;
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return a.section('=', 0, 0) < b.section('=', 0, 0); });
    EXPECT_EQ(env, sorted);
    expectFrameClosed(mgr, p);
}

TEST_F(RemoteOpsBasicTest, AndroidLauncherFromTheDefaultSDKAndTheSelectedDevice)
{
    TRemoteProfileManager mgr(nullptr);
    const OTAProfile local = mgr.GetProfile(LocalAgentProfileName);
    ASSERT_TRUE(local);
    // No SDK service: nothing.
    EXPECT_EQ(mgr.GetAndroidLauncher(local, "ignored", true, nullptr), "");

    IPtr<PlatformSDKManager::TPlatformSDKManager> sdks(new PlatformSDKManager::TPlatformSDKManager(nullptr));
    // The index is kept because the registration is global: the test has to take the service out
    // again at its end, or later tests would find it.
    const int index =
        AddOTAExtension(IPtr<IInterface>(static_cast<PlatformSDKManager::IPlatformSDKManager*>(sdks.get())));
    const OTASDK sdk = sdks->AddPlatformSDK("Android", true);
    ASSERT_TRUE(sdk);
    // No file is made at this path here; the launcher is only compared as text.
    const QString adb = dir_.filePath("android/platform-tools/adb");
    Supports<IOTAPlatformSDKAndroid>(sdk)->SetSDKAdbPath(adb);
    const IPtr<IOTAProject> project = kx::newProject(dir_.filePath("App.oproj"), "Android");
    kx::openProject(project);
    // The device is read from the selection stored for the opened project. The device argument of
    // the calls below is "ignored", and that word must not turn up in the result.
    ExternalDeviceManager::SetSelectedDevice(project, "emulator-5554");

    const QString launcher = mgr.GetAndroidLauncher(local, "ignored", true, nullptr);
    EXPECT_TRUE(launcher.startsWith(adb)) << qPrintable(launcher);
    EXPECT_TRUE(launcher.contains("emulator-5554")) << qPrintable(launcher);
    EXPECT_FALSE(launcher.contains("ignored"));
    const QString plain = mgr.GetAndroidLauncher(local, "ignored", false, nullptr);
    EXPECT_NE(plain, launcher); // Debug marks the launcher
    EXPECT_TRUE(plain.contains("emulator-5554"));
    ExternalDeviceManager::SetSelectedDevice(project, "");
    RemoveOTAExtension(index);
    expectFrameClosed(mgr, local);
}

// ---- listener answers -------------------------------------------------------------------

TEST_F(RemoteOpsBasicTest, BytesCopiedPercentAndAbort)
{
    struct Case {
        std::int64_t copied, total;
        int percent;
    };
    // Below 4096 copied bytes the report says 100 percent, even when the total is far larger: 1000
    // of 10000 and 4095 of 4096000 both give 100. From 4096 on it is the real share, rounded to
    // the nearest: 4096 of 8192 gives 50, and 6667 of 10000 is 66.67 and gives 67.
    const Case cases[] = {
        {1000, 10000, 100}, {5000, 10000, 50}, {4095, 4096000, 100}, {4096, 8192, 50}, {6667, 10000, 67}};
    TRemoteProfileManager mgr(nullptr);
    Recorder rec;
    // In the status pattern %1 becomes the bytes copied and %2 the total, as the second case shows
    // further down.
    mgr.SetCallbackParams(nullptr, 0, "Copied %1 of %2 bytes", RAClientBase::PROGRESS_LISTENER_CONTINUE,
                          rec.callback());
    for (const Case& c : cases) EXPECT_EQ(mgr.BytesCopied("/p", "d", "f.bin", c.copied, c.total, nullptr), 1);
    ASSERT_EQ(rec.reports.size(), int(std::size(cases)));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        EXPECT_EQ(rec.reports[i].percent, cases[i].percent) << i;
        EXPECT_EQ(rec.reports[i].type, 1);
        EXPECT_EQ(rec.reports[i].cur, -1);
        EXPECT_EQ(rec.reports[i].path, "/p/d");
        EXPECT_EQ(rec.reports[i].file, "f.bin");
    }
    EXPECT_EQ(rec.reports[1].status, "Copied 5000 of 10000 bytes");
    // A false answer aborts: the answer is 2 from then on, and nothing more
    // is reported.
    rec.failAt = rec.reports.size();
    // Five reports exist by now, so the refusal hits the sixth, which this call makes. The next
    // call answers 2 without asking the callback, and the total stays at 5 + 1 = 6.
    EXPECT_EQ(mgr.BytesCopied("/p", "d", "f.bin", 1, 2, nullptr), 2);
    EXPECT_EQ(mgr.BytesCopied("/p", "d", "f.bin", 2, 2, nullptr), 2);
    EXPECT_EQ(rec.reports.size(), int(std::size(cases)) + 1);
    std::int32_t flags = 0;
    // The abort is state shared by the listener methods: after a refused byte report Accept and
    // ContinueOnError also say stop, until ResetCallbackParams clears it.
    EXPECT_EQ(mgr.Accept("d", "n", false, flags), 3);
    EXPECT_FALSE(mgr.ContinueOnError("n", "e"));
    mgr.ResetCallbackParams();
    EXPECT_EQ(mgr.Accept("d", "n", false, flags), 1);
    EXPECT_TRUE(mgr.ContinueOnError("n", "e"));
}

TEST_F(RemoteOpsBasicTest, OverwriteQuestionAndItsButtons)
{
    TRemoteProfileManager mgr(nullptr);
    // A TDateTime counts days, with the time of day as the fraction: noon on one day, and six in
    // the morning on the next.
    const TDateTime oldT = 45000.5, newT = 45001.25;
    struct Case {
        TOTAFileOverwriteControl control;
        TModalResult answer; // mrNone: no question
        bool result;
        // An answer "to all" is remembered by changing the control, so that later files are
        // decided without a question. Plain Yes and No leave it at focAsk.
        TOTAFileOverwriteControl controlAfter;
        bool aborted;
    };
    const Case cases[] = {
        {focOverwriteAlways, mrNone, true, focOverwriteAlways, false},
        {focNeverOverwrite, mrNone, false, focNeverOverwrite, false},
        {focAsk, mrYes, true, focAsk, false},
        {focAsk, mrNo, false, focAsk, false},
        {focAsk, mrYesToAll, true, focOverwriteAlways, false},
        {focAsk, mrNoToAll, false, focNeverOverwrite, false},
        {focAsk, mrCancel, false, focAsk, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.answer));
        kx::DialogScript::clear();
        // Sets the control and the listener state afresh, so neither a remembered "to all" nor the
        // abort of an earlier case reaches this one.
        mgr.SetCallbackParams(nullptr, c.control, QString(), RAClientBase::PROGRESS_LISTENER_CONTINUE, {});
        if (c.answer != mrNone) kx::DialogScript::push(c.answer);
        EXPECT_EQ(mgr.Overwrite("a.h", oldT, 10, newT, 20), c.result);
        EXPECT_EQ(mgr.CallbackParams().OverwriteControl, c.controlAfter);
        // Cancel and No both refuse the file, but only Cancel also switches the listener state to
        // abort.
        EXPECT_EQ(mgr.CallbackParams().ListenerControl,
                  c.aborted ? RAClientBase::PROGRESS_LISTENER_ABORT : RAClientBase::PROGRESS_LISTENER_CONTINUE);
        const auto asked = kx::DialogScript::asked();
        // An ASSERT, because the checks below read the first element.
        ASSERT_EQ(asked.size(), c.answer == mrNone ? 0 : 1);
        if (c.answer != mrNone) {
            EXPECT_EQ(asked[0].buttons, TMsgDlgButtons(mbYes | mbNo | mbCancel | mbNoToAll | mbYesToAll));
            EXPECT_EQ(asked[0].type, mtConfirmation);
            // The expected text stops before the date, so the check does not depend on how dates
            // are formatted.
            EXPECT_TRUE(asked[0].text.startsWith("File 'a.h' already exists.\r\nReplace 10 byte(s) file modified on "))
                << qPrintable(asked[0].text);
            EXPECT_TRUE(asked[0].text.contains("\r\nwith 20 byte(s) file modified on "));
        }
    }
    // Without a new size the shorter form; after an abort no question.
    kx::DialogScript::clear();
    mgr.SetCallbackParams(nullptr, focAsk, QString(), RAClientBase::PROGRESS_LISTENER_CONTINUE, {});
    kx::DialogScript::push(mrNo);
    // A new size of -1 stands for an unknown size, and the question then leaves out both byte
    // counts, the known 10 included.
    mgr.Overwrite("b.h", oldT, 10, newT, -1);
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_TRUE(
        kx::DialogScript::asked()[0].text.startsWith("File 'b.h' already exists.\r\nReplace file modified on "));
    mgr.SetCallbackParams(nullptr, focAsk, QString(), RAClientBase::PROGRESS_LISTENER_ABORT, {});
    EXPECT_FALSE(mgr.Overwrite("c.h", oldT, 1, newT, 2));
    // The script was not cleared since the question about "b.h", so a count still at 1 means that
    // "c.h" raised none.
    EXPECT_EQ(kx::DialogScript::asked().size(), 1);
    mgr.ResetCallbackParams();
}

TEST_F(RemoteOpsBasicTest, RunProgressTextsGoToTheHostsMonitor)
{
    TRemoteProfileManager mgr(nullptr);
    struct Case {
        RAClientBase::IProgressListenerControl state;
        const char* text;
    };
    const Case cases[] = {{RAClientBase::PROGRESS_LISTENER_COMPLETED, "Emulator online"},
                          {RAClientBase::PROGRESS_LISTENER_UNINSTALL, "Uninstalling:"},
                          {RAClientBase::PROGRESS_LISTENER_INSTALL, "Installing:"},
                          {RAClientBase::PROGRESS_LISTENER_LAUNCH, "Launching:"},
                          {RAClientBase::PROGRESS_LISTENER_GDBSERVER, "Launching:"}};
    Comprgrs::TProgressMonitor* m = Comprgrs::ProgressMonitor();
    for (const Case& c : cases) {
        // The monitor is shared and keeps its count, so it is reset to let the single update below
        // belong to this case alone.
        m->Reset();
        mgr.Changed(c.state, "app.apk");
        EXPECT_EQ(m->Message(), c.text);
        EXPECT_EQ(m->FileName(), "app.apk");
        EXPECT_EQ(m->UpdateCount(), 1);
    }
    m->Reset();
    // A state without a text of its own must leave the monitor untouched.
    mgr.Changed(RAClientBase::PROGRESS_LISTENER_CONTINUE, "x");
    EXPECT_EQ(m->UpdateCount(), 0);
    EXPECT_FALSE(mgr.Abort()); // no host progress form
}

} // namespace
