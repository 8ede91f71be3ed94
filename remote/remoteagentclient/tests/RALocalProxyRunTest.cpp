// The local agent's Android run: install, launch and the debugging
// preparation, against a stand-in adb that answers as a device does.
#include "LocalAgentTestSupport.h"

using namespace RALocalProxy;
using namespace localagenttest;

namespace {

const QString Pkg = QStringLiteral("com.example.app");
// Package and activity class joined by a slash, the component form that "am start -n" takes.
const QString Activity = QStringLiteral("com.example.app/com.vantrel.vozarurevo.ZUVNativeActivity");

// Runs the agent on a small project tree with a scripted adb. RunApp leaves its results in pid and
// commandFile, and the tests check these together with the recorded adb calls and the callback's
// messages.
class LocalRun : public LocalAgentTest {
protected:
    void SetUp() override
    {
        LocalAgentTest::SetUp();
        adb = std::make_unique<FakeTool>(Dir("sdk/platform-tools"), "adb");
        // The blank in the file name is deliberate: the path must reach adb as one argument, and
        // the library name derived from it must have none.
        WriteFile(Dir("out/app/bin/My App.apk"), "apk");
        // The command file goes into this folder when it exists; the emulator test removes it to
        // get the other place.
        QDir().mkpath(Dir("out/app/debug"));
        // Allows five more tries after a busy answer, enough for the two busy answers scripted
        // below.
        agent.SetBusyRetry(5, 10);
    }
    QString Apk() const { return Dir("out/app/bin/My App.apk"); }

    bool RunApp(const QString& Launcher, const QString& Params, TVEVizerivCallback* Callback,
                const QString& Package = Pkg)
    {
        // The launcher is either a bare adb path, for a plain run, or the text from
        // GetAndroidLauncher, which also carries the device id. The callback may be null.
        return agent.Run(Dir("out/app/bin"), "My App.apk", Params, QString(), QJsonArray(), Launcher, Package, pid,
                         commandFile, Callback);
    }
    // Calls whose arguments begin with these.
    QList<QStringList> CallsStarting(const QStringList& head) const
    {
        QList<QStringList> r;
        // A call shorter than head is compared whole and so never matches.
        for (const QStringList& c : adb->Calls())
            if (c.mid(0, head.size()) == head) r << c;
        return r;
    }
    // The progress messages other than cancel queries.
    static QList<QJsonValue> Progress(const RecordingCallback& cb)
    {
        QList<QJsonValue> r;
        // Cancel queries carry code 2 and their number depends on timing, so they are left out to
        // make the rest comparable.
        for (const QJsonValue& m : cb.messages)
            if (m.toArray().at(0).toInt() != 2) r << m;
        return r;
    }
    // A device that lets the run go through run-as.
    void DebuggableDevice(const QStringList& dev)
    {
        // The answer to pwd shows that run-as works and gives the data folder. The last "r-x" of
        // the file mode lets the app execute gdbserver where it is, and the ps row gives process
        // id 4321 for the package.
        adb->On(dev + QStringList{"shell", "run-as", Pkg, "/system/bin/sh", "-c", "pwd"},
                "/data/user/0/com.example.app\n")
            .On(dev + QStringList{"shell", "run-as", Pkg, "ls", "-l", "lib/gdbserver"},
                "-rwxr-xr-x system system 390000 2019-01-01 00:00 gdbserver\n")
            .On(dev + QStringList{"shell", "ps"},
                "USER     PID   PPID  VSIZE  RSS     WCHAN    PC         NAME\n"
                "root      1     0     8904   784   ffffffff 00000000 S /init\n"
                "u0_a55    4321  99    912000 41000 ffffffff 00000000 S com.example.app\n");
    }

    std::unique_ptr<FakeTool> adb;
    // The starting values 0 and "x" are not valid results, so a test can see that the run has
    // written both.
    std::int32_t pid = 0;
    QString commandFile = "x";
};

TEST_F(LocalRun, PlainInstallAndLaunchWithoutMarkers)
{
    adb->On({"install", "-r", Apk()}, "Performing Streamed Install\nSuccess\n");
    IPtr<RecordingCallback> cb(new RecordingCallback);
    EXPECT_TRUE(RunApp(adb->Path(), "-someswitch", cb.get())) << qPrintable(agent.LastErrorText());
    // Without debugging there is no process to report: the id is -1 and the command file name is
    // emptied.
    EXPECT_EQ(pid, -1);
    EXPECT_TRUE(commandFile.isEmpty());
    // The launch may still be on its way when the run returns, so its record is awaited before the
    // full list of calls is compared.
    ASSERT_TRUE(adb->WaitForCall({"shell", "am", "start", "-n", Activity}));
    EXPECT_EQ(adb->Calls(), QList<QStringList>({{"install", "-r", Apk()}, {"shell", "am", "start", "-n", Activity}}));
    // Launched in the package's folder.
    EXPECT_EQ(adb->Records().last().value("cwd").toString(), Dir("out/app/bin"));
    // Code 5 reports the install with the package file, 6 the launch with the package name, and 3
    // the end.
    EXPECT_EQ(Progress(*cb), QList<QJsonValue>({QJsonArray{5, Apk()}, QJsonArray{6, Pkg}, QJsonArray{3}}));
}

TEST_F(LocalRun, DebugRunThroughRunAsWritesTheCommandFile)
{
    const QStringList dev{"-s", "DEV1"};
    DebuggableDevice(dev);
    const QString pids = Dir("gdbserver.pids");
    // The pid file lets the test find this process later and check when it ends.
    adb->Rule({{"contains", "lib/gdbserver --attach"},
               {"stdout", "Attached; pid = 4321\nListening on port 5039\n"},
               {"sleepMs", 300000}, // up until the unit's end stops it, however slow the run
               {"pidFile", pids}});
    IPtr<RecordingCallback> cb(new RecordingCallback);
    const QString launcher = agent.GetAndroidLauncher(adb->Path(), "DEV1", true);
    // Port 0 asks for a free port, and the second switch for an uninstall before the install.
    ASSERT_TRUE(RunApp(launcher, "-debugport=0 -cleaninstall", cb.get())) << qPrintable(agent.LastErrorText());

    EXPECT_EQ(pid, 4321);
    EXPECT_EQ(commandFile, Dir("out/app/debug/gdb.setup"));
    EXPECT_EQ(CallsStarting(dev + QStringList{"uninstall"}), QList<QStringList>({dev + QStringList{"uninstall", Pkg}}));
    // After an uninstall the package is installed without "-r".
    EXPECT_EQ(CallsStarting(dev + QStringList{"install"}), QList<QStringList>({dev + QStringList{"install", Apk()}}));
    EXPECT_TRUE(adb->WaitForCall(dev + QStringList{"shell", "am", "start", "-n", Activity}));

    // A free debug port in place of 0, the same for gdbserver and the forward.
    const QList<QStringList> gdb = CallsStarting(dev + QStringList{"shell", "run-as", Pkg, "lib/gdbserver"});
    // The nine arguments are -s, DEV1, shell, run-as, the package, lib/gdbserver, --attach, the
    // port and the process id, hence the indexes 6 to 8.
    ASSERT_EQ(gdb.size(), 1);
    ASSERT_EQ(gdb[0].size(), 9);
    EXPECT_EQ(gdb[0][7 - 1], "--attach");
    const QString debugPort = gdb[0][7];
    EXPECT_TRUE(debugPort.startsWith("tcp:"));
    // 64311 is the port used when the parameters name none; 0 must not be mistaken for that case
    // or passed on as it is.
    EXPECT_NE(debugPort, "tcp:64311");
    EXPECT_NE(debugPort, "tcp:0");
    EXPECT_EQ(gdb[0][8], "4321");
    const QList<QStringList> forward = CallsStarting(dev + QStringList{"forward"});
    ASSERT_EQ(forward.size(), 1);
    ASSERT_EQ(forward[0].size(), 5);
    EXPECT_EQ(forward[0][4], debugPort);
    // The arguments end with the local and then the device side; dropping "tcp:" leaves the local
    // port number.
    const QString localPort = forward[0][3].mid(4);

    const QString debugDir = Dir("out/app/debug");
    EXPECT_EQ(CallsStarting(dev + QStringList{"pull"}),
              QList<QStringList>({dev + QStringList{"pull", "/system/bin/app_process", debugDir},
                                  dev + QStringList{"pull", "/system/bin/linker", debugDir},
                                  dev + QStringList{"pull", "/system/lib/libc.so", debugDir}}));
    // The debugger connects to the local side of the forward, so that port ends the file, not the
    // one gdbserver was given. "My App.apk" becomes libMy_App.so, with the blank replaced by an
    // underscore.
    EXPECT_EQ(ReadFile(commandFile), QByteArray("set solib-search-path .\r\n"
                                                "set breakpoint pending on\r\n"
                                                "file libMy_App.so\r\n"
                                                "target remote :")
                                         + localPort.toLatin1());
    EXPECT_EQ(Progress(*cb), QList<QJsonValue>({QJsonArray{4, Pkg}, QJsonArray{5, Apk()}, QJsonArray{6, Pkg},
                                                QJsonArray{7, "GDBServer"}, QJsonArray{3}}));

    // gdbserver stays up for the debugger; the unit's end stops it.
    const QList<pid_t> p = ReadPids(pids);
    ASSERT_FALSE(p.isEmpty());
    EXPECT_TRUE(ProcessAlive(p[0]));
    // Ends the adb process that holds gdbserver, which would otherwise sleep on for up to five
    // minutes.
    finalization();
    EXPECT_TRUE(WaitGone(p[0]));
}

TEST_F(LocalRun, EmulatorDebugUsesTheDebugSocketAndTheLibraryFolder)
{
    // With the debug folder gone, the library folder of the project takes the command file.
    QDir(Dir("out/app/debug")).removeRecursively();
    QDir().mkpath(Dir("out/app/library/lib/armeabi-v7a"));
    // The "emulator-" id selects a socket file in place of a TCP port.
    const QStringList dev{"-s", "emulator-5554"};
    DebuggableDevice(dev);
    adb->OnContains("+debug-socket --attach", "Attached; pid = 4321\n");
    ASSERT_TRUE(RunApp(agent.GetAndroidLauncher(adb->Path(), "emulator-5554", true), "", nullptr))
        << qPrintable(agent.LastErrorText());
    EXPECT_EQ(CallsStarting(dev + QStringList{"shell", "run-as", Pkg, "lib/gdbserver"}),
              QList<QStringList>(
                  {dev + QStringList{"shell", "run-as", Pkg, "lib/gdbserver", "+debug-socket", "--attach", "4321"}}));
    const QList<QStringList> forward = CallsStarting(dev + QStringList{"forward"});
    ASSERT_EQ(forward.size(), 1);
    // The forward needs the full path of the socket: the folder that pwd answered, followed by
    // "/debug-socket".
    EXPECT_EQ(forward[0].last(), "localfilesystem:/data/user/0/com.example.app/debug-socket");
    EXPECT_EQ(commandFile, Dir("out/app/library/lib/armeabi-v7a/gdb.setup"));
    EXPECT_TRUE(QFile::exists(commandFile));
}

TEST_F(LocalRun, InstallFailureOnTheSecondLine)
{
    // The rule sets no exit code; the failure has to be read from the text, and not from its first
    // line.
    adb->On({"install", "-r", Apk()}, "pkg: /data/local/tmp/My App.apk\nFailure [INSTALL_FAILED_OLDER_SDK]\n");
    IPtr<RecordingCallback> cb(new RecordingCallback);
    EXPECT_FALSE(RunApp(adb->Path(), "", cb.get()));
    std::int32_t n = 0;
    // Only the Failure line goes into the message; the "pkg:" line before it is dropped.
    EXPECT_EQ(agent.GetLastError(n),
              QStringLiteral("Unable to install %1.\r\nFailure [INSTALL_FAILED_OLDER_SDK]").arg(Apk()));
    EXPECT_EQ(n, 8);
    EXPECT_EQ(adb->Calls().size(), 1); // nothing launched
    // The end is reported after a failed install as well.
    EXPECT_EQ(Progress(*cb).last(), QJsonValue(QJsonArray{3}));
}

TEST_F(LocalRun, BusyPackageManagerIsAskedAgainABoundedNumberOfTimes)
{
    const QString busy = "Error: Could not access the Package Manager.  Is the system running?\n";
    // The first rule answers two tries and the second the next one, so three installs are
    // expected.
    adb->On({"install", "-r", Apk()}, busy, 0, "", 2).On({"install", "-r", Apk()}, "Success\n");
    EXPECT_TRUE(RunApp(adb->Path(), "", nullptr)) << qPrintable(agent.LastErrorText());
    EXPECT_EQ(CallsStarting({"install"}).size(), 3);

    FakeTool stuck(Dir("sdk2"), "adb");
    stuck.On({"install", "-r", Apk()}, busy);
    // The busy answer never changes here, so only this limit of two repeats ends the tries.
    agent.SetBusyRetry(2, 10);
    EXPECT_FALSE(agent.Run(Dir("out/app/bin"), "My App.apk", "", QString(), QJsonArray(), stuck.Path(), Pkg, pid,
                           commandFile, nullptr));
    EXPECT_EQ(stuck.Calls().size(), 3); // the first try and two more
    EXPECT_TRUE(agent.LastErrorText().contains("Could not access the Package Manager"));
}

TEST_F(LocalRun, RunAsRefusedLaunchesWithThePortAndWaitsForTheAppsGdbserver)
{
    const QStringList dev{"-s", "DEV1"};
    // With run-as refused, the app has to start gdbserver itself. Its row in ps is recognised by
    // its parent: 4400 has parent 4321, the process of the package.
    adb->On(dev + QStringList{"shell", "run-as", Pkg, "/system/bin/sh", "-c", "pwd"},
            "run-as: Package 'com.example.app' is not debuggable\n")
        .On(dev + QStringList{"shell", "ps"}, "USER     PID   PPID  NAME\n"
                                              "u0_a55    4321  99    S com.example.app\n"
                                              "u0_a55    4400  4321  S /data/app-lib/com.example.app/gdbserver\n");
    ASSERT_TRUE(RunApp(agent.GetAndroidLauncher(adb->Path(), "DEV1", true), "", nullptr))
        << qPrintable(agent.LastErrorText());
    EXPECT_EQ(pid, 4321);
    // The port travels to the app as an integer extra of the start command; 64311 is used because
    // the parameters name none.
    EXPECT_TRUE(adb->WaitForCall(dev + QStringList{"shell", "am", "start", "--ei", "port", "64311", "-n", Activity}));
    // After the refused pwd, no further step may go through run-as.
    EXPECT_TRUE(CallsStarting(dev + QStringList{"shell", "run-as", Pkg, "ls"}).isEmpty());
    EXPECT_TRUE(CallsStarting(dev + QStringList{"shell", "run-as", Pkg, "lib/gdbserver"}).isEmpty());
    const QList<QStringList> forward = CallsStarting(dev + QStringList{"forward"});
    ASSERT_EQ(forward.size(), 1);
    EXPECT_EQ(forward[0].last(), "tcp:64311");
    EXPECT_TRUE(QFile::exists(commandFile));
}

TEST_F(LocalRun, AutoLaunchSkipsTheRunAsTest)
{
    const QStringList dev{"-s", "DEV1"};
    // No answer for run-as is scripted, as the switch must keep it from being asked. The ps output
    // has no heading row here and still has to be read.
    adb->On(dev + QStringList{"shell", "ps"}, "u0_a55 4321 99 S com.example.app\n"
                                              "u0_a55 4400 4321 S /data/app-lib/com.example.app/gdbserver\n");
    ASSERT_TRUE(RunApp(agent.GetAndroidLauncher(adb->Path(), "DEV1", true), "-autolaunch -debugport=7000", nullptr));
    EXPECT_TRUE(CallsStarting(dev + QStringList{"shell", "run-as"}).isEmpty());
    EXPECT_TRUE(adb->WaitForCall(dev + QStringList{"shell", "am", "start", "--ei", "port", "7000", "-n", Activity}));
}

TEST_F(LocalRun, GdbserverWithoutExecuteRightsIsCopiedToTheCache)
{
    const QStringList dev{"-s", "DEV1"};
    const QStringList runAs = dev + QStringList{"shell", "run-as", Pkg};
    adb->On(runAs + QStringList{"/system/bin/sh", "-c", "pwd"}, "/data/data/com.example.app\n")
        .On(runAs + QStringList{"ls", "-l", "lib/gdbserver"}, "-rwxr-x--- system system 390000 gdbserver\n")
        .On(runAs + QStringList{"ls", "cache/gdbserver"}, "", 1, "ls: cache/gdbserver: No such file or directory\n", 1)
        .On(runAs + QStringList{"ls", "cache/gdbserver"}, "cache/gdbserver\n")
        .On(dev + QStringList{"shell", "ps"}, "u0_a55 4321 99 S com.example.app\n")
        .OnContains("cache/gdbserver --attach", "Listening on port 5039\n");
    ASSERT_TRUE(RunApp(agent.GetAndroidLauncher(adb->Path(), "DEV1", true), "-debugport=6000", nullptr))
        << qPrintable(agent.LastErrorText());
    const QList<QStringList> calls = adb->Calls();
    const auto at = [&](const QStringList& c) { return calls.indexOf(c); };
    const QStringList firstList = runAs + QStringList{"ls", "cache/gdbserver"};
    // indexOf gives -1 for a call that was not made. With the first position known to be at least
    // 0, the chain of comparisons below also proves that each later call exists.
    ASSERT_GE(at(firstList), 0);
    EXPECT_LT(at(firstList), at(runAs + QStringList{"mkdir", "cache"}));
    EXPECT_LT(at(runAs + QStringList{"mkdir", "cache"}), at(runAs + QStringList{"cp", "lib/gdbserver", "cache/"}));
    EXPECT_LT(at(runAs + QStringList{"cp", "lib/gdbserver", "cache/"}),
              at(runAs + QStringList{"chmod", "755", "cache/gdbserver"}));
    // Asked twice: the first time the copy is missing, the second time it is found.
    EXPECT_EQ(calls.count(firstList), 2);
    EXPECT_TRUE(calls.contains(runAs + QStringList{"cache/gdbserver", "--attach", "tcp:6000", "4321"}));
}

TEST_F(LocalRun, GdbserverThatCannotOpenItsSocket)
{
    const QStringList dev{"-s", "DEV1"};
    DebuggableDevice(dev);
    // gdbserver has already reported the attach when it fails, so "Attached" alone must not count
    // as success.
    adb->OnContains("lib/gdbserver --attach", "Attached; pid = 4321\nCan't open socket: Address already in use.\n");
    EXPECT_FALSE(RunApp(agent.GetAndroidLauncher(adb->Path(), "DEV1", true), "-debugport=5039", nullptr));
    std::int32_t n = 0;
    EXPECT_EQ(agent.GetLastError(n),
              QStringLiteral("Unable to start gdbserver on port '5039'\r\nCan't open socket: Address already in use."));
    EXPECT_EQ(n, 8);
    // Nothing is prepared for the debugger after the failure: no port forward and no command file.
    EXPECT_TRUE(CallsStarting(dev + QStringList{"forward"}).isEmpty());
    EXPECT_TRUE(commandFile.isEmpty());
}

TEST_F(LocalRun, CancelWhileWaitingForTheProcess)
{
    struct Case {
        QString params, ps, message;
    } cases[] = {
        // No process: only the cancel.
        {"", "USER PID PPID NAME\n", "Operation canceled by user"},
        // The process but no gdbserver of its own.
        {"-autolaunch", "u0_a55 4321 99 S com.example.app\n",
         "Unable to start gdbserver on port '64311'. Port is already in use"},
    };
    int i = 0;
    for (const Case& c : cases) {
        // A new folder for each case, sdk0 and then sdk1, starts with an empty call record, so
        // listings of the case before cannot trigger the cancel.
        adb = std::make_unique<FakeTool>(Dir(QStringLiteral("sdk%1").arg(i++)), "adb");
        adb->On({"-s", "DEV1", "shell", "run-as", Pkg, "/system/bin/sh", "-c", "pwd"}, "/data/data/com.example.app\n")
            .On({"-s", "DEV1", "shell", "ps"}, c.ps);
        // The user cancels once the process list has been read at least once
        // (a second listing has begun), however long the first one took.
        IPtr<RecordingCallback> cb(new RecordingCallback([&](const QJsonValue& m) {
            // Messages other than cancel queries are answered with "1", which lets the run go on.
            if (m.toArray().at(0).toInt() != 2) return QJsonValue("1");
            return QJsonValue(CallsStarting({"-s", "DEV1", "shell", "ps"}).size() >= 2 ? "2" : "1");
        }));
        EXPECT_FALSE(RunApp(agent.GetAndroidLauncher(adb->Path(), "DEV1", true), c.params, cb.get()));
        std::int32_t n = 0;
        // The text tells how far the wait had come: without the app's process it is the plain
        // cancel, with the process but no gdbserver child it blames the port.
        EXPECT_EQ(agent.GetLastError(n), c.message);
        EXPECT_EQ(n, 8);
        EXPECT_NE(Progress(*cb).last(), QJsonValue(QJsonArray{3})); // no completion after a cancel
        EXPECT_TRUE(CallsStarting({"-s", "DEV1", "forward"}).isEmpty());
    }
}

TEST_F(LocalRun, PreparationTimesOutWithoutACallback)
{
    adb->On({"-s", "DEV1", "shell", "ps"}, "USER PID PPID NAME\n");
    QElapsedTimer t;
    t.start();
    // Called directly because the time-out of 300 is an argument here. The process list never
    // shows the package and there is no callback to cancel, so only the time-out can end the call;
    // pid changes from 0 to -1.
    EXPECT_FALSE(agent.DoPreDebug(Apk(), Pkg, adb->Path(), "DEV1", 5039, pid, commandFile, 300, true, "",
                                  "lib/gdbserver", nullptr));
    EXPECT_GE(t.elapsed(), 300);
    std::int32_t n = 0;
    EXPECT_EQ(agent.GetLastError(n), QStringLiteral("Connection device timeout"));
    EXPECT_EQ(n, 8);
    EXPECT_EQ(pid, -1);
}

TEST_F(LocalRun, PackageNameForTheDeviceShellIsChecked)
{
    // The name becomes part of commands run by the device's shell, where ";" or "$(" would start
    // another command. The other cases are an empty name, a leading digit, an empty part between
    // dots and a blank.
    for (const QString& bad :
         {QStringLiteral("com.example.app; reboot"), QStringLiteral("com.example.app$(id)"), QStringLiteral(""),
          QStringLiteral("1com.example"), QStringLiteral("com..example"), QStringLiteral("com.example app")}) {
        IPtr<RecordingCallback> cb(new RecordingCallback);
        // The clean install would pass the name to adb at its very first step, so the check has to
        // come before that.
        EXPECT_FALSE(RunApp(agent.GetAndroidLauncher(adb->Path(), "DEV1", true), "-cleaninstall", cb.get(), bad));
        std::int32_t n = 0;
        EXPECT_EQ(agent.GetLastError(n), QStringLiteral("Invalid Android package name: '%1'").arg(bad));
        EXPECT_EQ(n, 8);
        EXPECT_EQ(Progress(*cb), QList<QJsonValue>({QJsonArray{3}}));
    }
    // Checked after all the names: not one adb call was made, and the only progress message of
    // each run was the end.
    EXPECT_TRUE(adb->Calls().isEmpty());
    // A single part is enough, and capitals, underscores and digits after the first letter are
    // allowed.
    for (const char* good : {"com.example.app", "a", "org.Foo_Bar.x1"}) EXPECT_TRUE(IsValidAndroidPackageName(good));
}

} // namespace
