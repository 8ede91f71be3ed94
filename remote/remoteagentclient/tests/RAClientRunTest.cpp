// Remote run, the agent's environment, its debug service and the iOS and
// Android launchers, against the stand-in agent (a separate process that
// really starts the programs, below its scratch directory).
#include "RAClientRunTestSupport.h"

#include <QCoreApplication>

using namespace runtest;

namespace {

// A program that writes its arguments, working folder and a few variables
// to $RUN_OUT (through a temporary name, so a reader never sees half).
const char kScript[] = R"SH(#!/bin/sh
{
  for a in "$@"; do echo "arg:$a"; done
  echo "cwd:$(pwd)"
  echo "A=$A"
  echo "AGENTVAR=$AGENTVAR"
  echo "LAUNCHED=$LAUNCHED"
} > "$RUN_OUT.$$.tmp" && mv "$RUN_OUT.$$.tmp" "$RUN_OUT"
)SH";

// Puts kScript at path as a program its owner can start, making the missing folders first.
// ASSERT_TRUE returns from this helper alone, so after a failed open the calling test goes on
// without the script and fails at its first run.
void WriteScript(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kScript);
    // Closing writes out the buffered text and must come before any start: Linux refuses to
    // execute a file that is still open for writing.
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// What the program wrote (waiting for it), one line each.
QStringList Output(const QString& file)
{
    // The result of the wait is not looked at: if the file never comes, the open below fails and
    // the caller gets "(no output)", which then shows up in its failed comparison.
    WaitFor([&] { return QFile::exists(file); });
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {"(no output)"};
    // The script ends each line with a line feed, so a plain split would add an empty last entry.
    // A variable that is not set still gives a line, such as "A=".
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

// Records the progress messages of a run.
class Progress : public TInterfacedObject, public IProgressListener {
public:
    KX_INTERFACES(IProgressListener)
    explicit Progress(bool abort = false) : abort_(abort) {}
    // The state goes into the log as its number, so a message reads "Changed 6 Launching app.exe".
    void Changed(IProgressListenerControl State, const QString& Message) override
    {
        log << QStringLiteral("Changed %1 %2").arg(int(State)).arg(Message);
    }
    void Completed() override { log << "Completed"; }
    // Logs the question as well as answering it, so a test can check when the run asked, and that
    // nothing followed an abort.
    bool Abort() override
    {
        log << "Abort?";
        return abort_;
    }
    QStringList log;

private:
    bool abort_;
};

// Checks each run from both ends: the agent's call log shows what the client sent, and the
// script's output file shows what reached the program.
TEST(RAClientRun, ProgramsRunAtTheirRemotePlaceWithEnvironmentAndParameters)
{
    QTemporaryDir work;
    Agent agent(QJsonObject{{"environment", QJsonObject{{"AGENTVAR", "from-agent"}}}});
    auto client = Connected(agent);
    WriteScript(agent.scratch() + "/c__drive/p/app.exe");
    WriteScript(agent.scratch() + "/root__drive/home/u/proj/app");
    // This program lies outside the drive folders, so its path has no mirror form. The client is
    // expected to send it unchanged except for backslashes, which absoluteRemote holds.
    const QString absolute = work.filePath("abs/prog.sh");
    WriteScript(absolute);
    QString absoluteRemote = absolute;
    absoluteRemote.replace('/', '\\');

    struct Case {
        QString dir, name;
        QString remoteDir, remoteName;
        QString expectCwd; // empty: the program's folder
    } cases[] = {
        // Without a Dir: the mirror place of a local path below the scratch directory.
        {"", "C:\\p\\app.exe", "c__drive\\p\\", "app.exe", ""},
        {"", "C:/p/app.exe", "c__drive\\p\\", "app.exe", ""},
        {"", "/home/u/proj/app", "root__drive\\home\\u\\proj\\", "app", ""},
        // With a Dir: Dir\Name, or Dir alone.
        {"c__drive/p", "app.exe", "", "c__drive\\p\\app.exe", ""},
        {"c__drive\\p\\", "app.exe", "", "c__drive\\p\\app.exe", ""},
        {absolute, "", "", absoluteRemote, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.dir + "|" + c.name));
        // Each case needs a file name of its own, because Output waits only until the file exists
        // and would otherwise read what the case before it wrote.
        const QString out = work.filePath(QStringLiteral("out%1.txt").arg(++n));
        const QStringList env{"RUN_OUT=" + out, "A=one two"};
        std::int32_t pid = 0;
        // Filled beforehand so that the check for an empty string below proves that Run clears it.
        QString commandFile = "stale";
        // The blanks around the parameters are there to be trimmed, while the quotes must survive:
        // the agent receives first "second word" and the program sees two arguments, not three. A
        // failure ends the test, since the last logged call would then belong to another case.
        ASSERT_TRUE(client->Run(c.dir, c.name, "  first \"second word\"  ", "", &env, "", "jo", pid, commandFile))
            << qPrintable(client->GetLastError());
        EXPECT_GT(pid, 0);
        EXPECT_EQ(commandFile, QString());
        const QJsonObject in = agent.calls("Run").last().value("in").toObject();
        EXPECT_EQ(in.value("Dir").toString(), c.remoteDir);
        EXPECT_EQ(in.value("Name").toString(), c.remoteName);
        EXPECT_EQ(in.value("Params").toString(), "first \"second word\"");
        EXPECT_EQ(in.value("UserName").toString(), "jo");
        EXPECT_EQ(in.value("EnvList").toArray(), QJsonArray({"RUN_OUT=" + out, "A=one two"}));
        const QStringList lines = Output(out);
        // The script prints its arguments before anything else, so they are the first two lines.
        EXPECT_EQ(lines.mid(0, 2), (QStringList{"arg:first", "arg:second word"}));
        EXPECT_TRUE(lines.contains("A=one two")) << qPrintable(lines.join('|'));
        // AGENTVAR is not in the list the client sent, so this line shows that the agent adds the
        // sent variables to its own environment instead of replacing it.
        EXPECT_TRUE(lines.contains("AGENTVAR=from-agent"));
    }

    // The working folder, blanks around it taken off.
    const QString out = work.filePath("cwd.txt");
    const QStringList env{"RUN_OUT=" + out};
    std::int32_t pid = 0;
    QString commandFile;
    ASSERT_TRUE(client->Run("C:\\p\\app.exe", "", "  " + work.path() + "  ", &env, "", "", pid, commandFile));
    EXPECT_EQ(agent.calls("Run").last()["in"].toObject()["WorkDir"].toString(), work.path());
    // A shell may report its folder with symbolic links resolved, so the expected path is resolved
    // too, in case the temporary folder is reached through a link.
    EXPECT_TRUE(Output(out).contains("cwd:" + QDir(work.path()).canonicalPath()));
}

TEST(RAClientRun, EmptyEnvironmentSendsNoListAndTheAgentEnvironmentHolds)
{
    Agent agent(QJsonObject{{"environment", QJsonObject{{"AGENTVAR", "1"}}}});
    auto client = Connected(agent);
    WriteScript(agent.scratch() + "/c__drive/p/app.exe");
    QTemporaryDir work;
    // The program's output file comes through the agent's environment.
    ASSERT_TRUE(client->SetEnv("RUN_OUT", work.filePath("out.txt")));
    // An empty list and a null pointer must look the same to the agent, so the test runs the
    // program once with each.
    const QStringList empty;
    std::int32_t pid = 0;
    QString commandFile;
    ASSERT_TRUE(client->Run("C:\\p\\app.exe", "", "", &empty, "", "", pid, commandFile));
    ASSERT_TRUE(client->Run("C:\\p\\app.exe", "", "", nullptr, "", "", pid, commandFile));
    // isNull holds for a JSON null but not for an empty array, so an empty list sent as [] would
    // fail here.
    for (const QJsonObject& call : agent.calls("Run")) EXPECT_TRUE(call["in"].toObject()["EnvList"].isNull());
    // Both runs write the same text to the same file, so it does not matter which of them is read.
    EXPECT_TRUE(Output(work.filePath("out.txt")).contains("AGENTVAR=1"));
}

TEST(RAClientRun, ProgressReachesTheListenerAndAnAbortStopsTheRun)
{
    QTemporaryDir work;
    Agent agent;
    auto client = Connected(agent);
    WriteScript(agent.scratch() + "/c__drive/p/app.exe");
    const QStringList env{"RUN_OUT=" + work.filePath("out.txt")};
    std::int32_t pid = 0;
    QString commandFile;

    IPtr<Progress> going(new Progress(false));
    ASSERT_TRUE(client->Run("C:\\p\\app.exe", "", "", &env, "", "", pid, commandFile, going));
    // The order matters: the run announces the launch, asks whether to abort, and reports
    // completion only after the listener has declined.
    EXPECT_EQ(going->log, (QStringList{"Changed 6 Launching app.exe", "Abort?", "Completed"}));
    // One reply is logged for each callback. The question about aborting also shows "1" although
    // the listener returned false, so "1" stands for going on.
    EXPECT_EQ(agent.calls("Run").last()["replies"].toArray(), QJsonArray({"1", "1", "1"}));
    // The program runs on by itself after Run has returned, so its file may come a little later.
    EXPECT_TRUE(WaitFor([&] { return QFile::exists(work.filePath("out.txt")); }));

    // A second file name is needed, since out.txt is already there from the first run and would
    // hide whether this one started.
    const QStringList env2{"RUN_OUT=" + work.filePath("aborted.txt")};
    IPtr<Progress> aborting(new Progress(true));
    EXPECT_FALSE(client->Run("C:\\p\\app.exe", "", "", &env2, "", "", pid, commandFile, aborting));
    EXPECT_EQ(aborting->log, (QStringList{"Changed 6 Launching app.exe", "Abort?"}));
    EXPECT_EQ(client->GetLastErrNo(), 6);
    EXPECT_EQ(client->GetLastError(), "Run of app.exe was aborted");
    // A program started in spite of the abort would need a moment to write its file; without the
    // pause the check below could pass too early.
    QThread::msleep(100);
    EXPECT_FALSE(QFile::exists(work.filePath("aborted.txt")));
}

TEST(RAClientRun, RefusedRunsLeaveTheAgentError)
{
    Agent agent;
    auto client = Connected(agent);
    // The program exists, so the cases that name it can fail only for their working folder,
    // environment entry or launcher.
    WriteScript(agent.scratch() + "/c__drive/p/app.exe");
    struct Case {
        QString dir, name, workDir, launcher;
        QStringList env;
        std::int32_t errNo;
        QString text;
    } cases[] = {
        {"", "C:\\p\\missing.exe", "", "", {}, 4, "Program does not exist: c__drive\\p\\missing.exe"},
        // Nothing outside the scratch directory is reached by a relative path.
        {"..\\..\\..\\bin", "sh", "", "", {}, 4, "Program does not exist: ..\\..\\..\\bin\\sh"},
        {"", "C:\\p\\app.exe", "c__drive\\nowhere", "", {}, 5, "Directory does not exist: c__drive\\nowhere"},
        {"", "C:\\p\\app.exe", "", "", {"NOEQUALS"}, 2, "Invalid environment entry 'NOEQUALS'"},
        {"",
         "C:\\p\\app.exe",
         "",
         "/nonexistent/launcher --x",
         {},
         4,
         "Launcher does not exist: /nonexistent/launcher"},
    };
    for (const Case& c : cases) {
        std::int32_t pid = 0;
        QString commandFile;
        // The expected texts name things as the agent got them: the mirrored path with
        // backslashes, and for the launcher only its first word, without the argument --x.
        EXPECT_FALSE(client->Run(c.dir, c.name, "", c.workDir, &c.env, c.launcher, "", pid, commandFile))
            << qPrintable(c.text);
        EXPECT_EQ(client->GetLastErrNo(), c.errNo);
        EXPECT_EQ(client->GetLastError(), c.text);
    }

    // A disconnected client makes no call and keeps its last error.
    TRAClient idle("mac1");
    std::int32_t pid = 0;
    // Run empties this even when the client is not connected, before any agent could answer.
    QString commandFile = "stale";
    EXPECT_FALSE(idle.Run("C:\\p\\app.exe", "", "", nullptr, "", "", pid, commandFile));
    EXPECT_EQ(commandFile, QString());
    EXPECT_EQ(idle.GetLastErrNo(), 0);
}

TEST(RAClientRun, IOSLauncherRunsTheProgramThroughIt)
{
    QTemporaryDir work;
    // env sets the variable and then starts the command that follows it, so the LAUNCHED line in
    // the script's output tells which launcher was used.
    Agent agent(
        QJsonObject{{"iosLaunchers", QJsonObject{{"iPhone", QJsonObject{{"run", "/usr/bin/env LAUNCHED=run"},
                                                                        {"debug", "/usr/bin/env LAUNCHED=debug"}}}}}});
    auto client = Connected(agent);
    WriteScript(agent.scratch() + "/c__drive/p/app.exe");
    EXPECT_EQ(client->GetIOSLauncher("iPhone", false), "/usr/bin/env LAUNCHED=run");
    const QString launcher = client->GetIOSLauncher("iPhone", true);
    EXPECT_EQ(launcher, "/usr/bin/env LAUNCHED=debug");
    // A family without a launcher gives an empty string, yet the agent is still asked: the count
    // below includes this call.
    EXPECT_EQ(client->GetIOSLauncher("iPad", false), QString());
    EXPECT_EQ(agent.calls("GetIOSLauncher").size(), 3);
    EXPECT_EQ(agent.calls("GetIOSLauncher").at(1)["in"].toObject(),
              (QJsonObject{{"DeviceFamily", "iPhone"}, {"Debug", true}}));

    // Under the run launcher the program runs at once.
    const QStringList env{"RUN_OUT=" + work.filePath("out.txt")};
    std::int32_t pid = 0;
    QString commandFile;
    ASSERT_TRUE(
        client->Run("C:\\p\\app.exe", "x", "", &env, client->GetIOSLauncher("iPhone", false), "", pid, commandFile))
        << qPrintable(client->GetLastError());
    const QStringList lines = Output(work.filePath("out.txt"));
    EXPECT_TRUE(lines.contains("LAUNCHED=run")) << qPrintable(lines.join('|'));
    EXPECT_TRUE(lines.contains("arg:x"));

    // Under the debug launcher it waits for its debugger: stopped before
    // its first instruction ran, its pid answered.
    const QStringList debugEnv{"RUN_OUT=" + work.filePath("debug.txt")};
    // Reset so that the check below cannot pass on the pid left from the run before.
    pid = 0;
    ASSERT_TRUE(client->Run("C:\\p\\app.exe", "x", "", &debugEnv, launcher, "", pid, commandFile))
        << qPrintable(client->GetLastError());
    EXPECT_EQ(agent.calls("Run").last()["in"].toObject()["Launcher"].toString(), launcher);
    // This must end the test on failure, because the pid is passed to kill below: 0 or -1 would
    // signal a whole group of processes instead of one.
    ASSERT_GT(pid, 1);
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    ASSERT_TRUE(stat.open(QIODevice::ReadOnly));
    const QByteArray fields = stat.readAll();
    // The state follows the program name, which stands in parentheses and may itself contain
    // blanks or parentheses, hence the search for the last one. In "123 (app.exe) T 1" two
    // characters past the parenthesis is T, a process stopped by a signal.
    EXPECT_EQ(fields.mid(fields.lastIndexOf(')') + 2, 1), "T") << fields.constData();
    // The launcher has handed over: the program (a script) is what waits.
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    ASSERT_TRUE(cmdline.open(QIODevice::ReadOnly));
    // The arguments are separated by zero bytes. For a script the kernel puts the interpreter from
    // its first line in front, so entry 0 is /bin/sh and entry 1 the script; value gives an empty
    // entry if there is none.
    EXPECT_TRUE(cmdline.readAll().split('\0').value(1).endsWith("app.exe"));
    EXPECT_FALSE(QFile::exists(work.filePath("debug.txt")));
    ::kill(pid, SIGKILL);
}

TEST(RAClientRun, AndroidLauncherComesFromTheLocalAgentOnly)
{
    Agent agent;
    auto remote = Connected(agent);
    EXPECT_EQ(remote->GetAndroidLauncher("emulator-5554", true, "/opt/sdk/platform-tools/adb"), QString());

    TRAClient local(LocalAgentProfileName);
    ASSERT_TRUE(local.Connect());
    const QString adb = "/opt/sdk/platform-tools/adb";
    // Without a device the launcher is just the path of adb, with no placeholders added.
    EXPECT_EQ(local.GetAndroidLauncher("", false, adb), adb);
    // The placeholders are passed on unexpanded, and the blank at the end is part of the result.
    EXPECT_EQ(local.GetAndroidLauncher("emulator-5554", true, adb),
              adb + " %androiddevice% emulator-5554 %@debugmode% ");

    // The profile is the local one again, but without Connect the answer is empty.
    TRAClient idle(LocalAgentProfileName);
    EXPECT_EQ(idle.GetAndroidLauncher("emulator-5554", true, adb), QString());
}

TEST(RAClientRun, EnvironmentIsReadAndChanged)
{
    Agent agent(QJsonObject{{"environment", QJsonObject{{"PATH", "/usr/bin"}, {"LANG", "C"}}}});
    auto client = Connected(agent);
    EXPECT_EQ(client->GetEnv(), (QMap<QString, QString>{{"PATH", "/usr/bin"}, {"LANG", "C"}}));
    EXPECT_EQ(client->GetEnv("LANG"), "C");
    EXPECT_EQ(client->GetEnv("NOPE"), QString());
    EXPECT_TRUE(client->SetEnv("LANG", "en_GB.UTF-8"));
    EXPECT_TRUE(client->SetEnv("NEW", "x y"));
    EXPECT_EQ(client->GetEnv(),
              (QMap<QString, QString>{{"PATH", "/usr/bin"}, {"LANG", "en_GB.UTF-8"}, {"NEW", "x y"}}));

    EXPECT_FALSE(client->SetEnv("", "x")); // no call
    // Still 0, because the empty name was turned down before the agent could report an error.
    EXPECT_EQ(client->GetLastErrNo(), 0);
    EXPECT_EQ(client->GetEnv(""), QString());
    // This name does reach the agent, which refuses it with its own number and text, since an
    // equals sign would end the name early.
    EXPECT_FALSE(client->SetEnv("A=B", "x"));
    EXPECT_EQ(client->GetLastErrNo(), 2);
    EXPECT_EQ(client->GetLastError(), "Invalid environment variable name: 'A=B'");

    // An exception empties the result and leaves number 9.
    Agent failing(QJsonObject{}, {"--fail", "GetEnvEx=raise:EAgentError:no environment"});
    auto other = Connected(failing);
    // Asking for the whole environment goes through the agent's GetEnvEx, the method made to raise
    // here; the client turns the exception into an empty map and does not throw.
    EXPECT_EQ(other->GetEnv(), (QMap<QString, QString>{}));
    EXPECT_EQ(other->GetLastErrNo(), 9);
    EXPECT_TRUE(other->GetLastError().contains("no environment")) << qPrintable(other->GetLastError());

    TRAClient idle("mac1");
    EXPECT_TRUE(idle.GetEnv().isEmpty());
    EXPECT_FALSE(idle.SetEnv("A", "1"));
}

TEST(RAClientRun, DebugOnlyWhenTheAgentOffersIt)
{
    const std::int32_t self = std::int32_t(QCoreApplication::applicationPid());
    {
        Agent agent(QJsonObject{{"debugPort", 5555}});
        auto client = Connected(agent);
        ASSERT_TRUE(client->DebugWithPort());
        // Starts at a value other than 0 so that the check below shows Debug has set it; with a
        // port in use the handle stays 0.
        std::uintptr_t handle = 7;
        std::int32_t port = 0, id = 0;
        ASSERT_TRUE(client->Debug("jo", true, handle, port, id)) << qPrintable(client->GetLastError());
        EXPECT_EQ(handle, 0u);
        EXPECT_EQ(port, 5555);
        EXPECT_EQ(id, 1);
        // The client adds its own process id as ClientId, which is why the test compares with its
        // own pid.
        EXPECT_EQ(agent.calls("Debug").last()["in"].toObject(),
                  (QJsonObject{{"UserName", "jo"}, {"Proc32", true}, {"SocketId", 0}, {"ClientId", self}}));
    }
    {
        Agent agent(QJsonObject{{"debugWithPort", false}});
        auto client = Connected(agent);
        ASSERT_FALSE(client->DebugWithPort());
        std::uintptr_t handle = 7;
        std::int32_t port = 9, id = 9;
        // The client knows from DebugWithPort that the service is not offered and returns at once:
        // the results are cleared, no error is set, and the agent's log stays empty.
        EXPECT_FALSE(client->Debug("jo", false, handle, port, id));
        EXPECT_EQ(handle, 0u);
        EXPECT_EQ(port, 0);
        EXPECT_EQ(client->GetLastErrNo(), 0);
        EXPECT_EQ(client->GetLastError(), QString());
        EXPECT_TRUE(agent.calls("Debug").isEmpty());
    }
    {
        Agent agent(QJsonObject{}, {"--fail", "Debug=false:7:no debug service today"});
        auto client = Connected(agent);
        std::uintptr_t handle = 7;
        std::int32_t port = 9, id = 9;
        // Here the service is offered but the call itself answers false. The handle and id are
        // cleared all the same, and the agent's number and text become the last error, unlike in
        // the case above.
        EXPECT_FALSE(client->Debug("jo", false, handle, port, id));
        EXPECT_EQ(handle, 0u);
        EXPECT_EQ(id, 0);
        EXPECT_EQ(client->GetLastErrNo(), 7);
        EXPECT_EQ(client->GetLastError(), "no debug service today");
    }
}

} // namespace
