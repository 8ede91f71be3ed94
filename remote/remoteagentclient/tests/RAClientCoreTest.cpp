// The agent client's connect sequence, credentials, system root, error
// numbers and client factory, against the stand-in agent started as a
// separate process and reached over TCP on loopback.
#include "remoteagentclient/RACipher.h"
#include "remoteagentclient/RAClientBase.h"
#include "remoteagentclient/RAClientProfile.h"
#include "standinagent/StandInAgentProcess.h"

#include "hostcore/Settings.h"
#include "kxtest/Ports.h"
#include "rtl/CodePages.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QHostInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace RAClientBase;

namespace {

// Expected back from GetRemoteSysRoot after a connect, and as the directory named in the version
// refusal texts.
const QString kScratch = QStringLiteral("/home/agent/scratch");

// The agent, reporting kScratch as its scratch folder unless told otherwise.
struct Agent : StandInAgentProcess {
    explicit Agent(QJsonObject config = {}, QStringList args = {})
        : StandInAgentProcess(config.contains(QStringLiteral("scratchDir"))
                                  ? config
                                  : withValue(config, QStringLiteral("scratchDir"), kScratch),
                              std::move(args))
    {}
};

// A connection listener that answers Retry from a list (then false).
class Listener : public TInterfacedObject, public IConnectionListener {
public:
    KX_INTERFACES(IConnectionListener)
    explicit Listener(int retries) : retries_(retries) {}
    // The call is counted first, so with retries_ = 3 the calls 1 to 3 answer true and the 4th
    // answers false. A connect that keeps failing therefore leaves asked at retries + 1.
    bool Retry() override
    {
        ++asked;
        return asked <= retries_;
    }
    // Counts the call and answers false, so the listener itself does not ask for an abort.
    bool Abort() override
    {
        ++aborts;
        return false;
    }
    // Atomic, so the counts stay valid whichever thread the client calls from.
    std::atomic<int> asked{0};
    std::atomic<int> aborts{0};

private:
    int retries_;
};

// A file system that only reports when it is let go.
class TrackedFileSystem : public TInterfacedObject, public IVirtualFile {
public:
    KX_INTERFACES(IVirtualFile)
    explicit TrackedFileSystem(std::shared_ptr<bool> freed) : freed_(std::move(freed)) {}
    // The flag is shared with the test, so it can be read after this object is gone.
    ~TrackedFileSystem() override { *freed_ = true; }
    std::int32_t Open(const QString&, std::int32_t, bool) override { return -1; }
    std::int32_t Close(std::int32_t) override { return 0; }
    std::uint32_t Read(std::int32_t, void*, std::uint32_t) override { return 0; }
    std::uint32_t Write(std::int32_t, void*, std::uint32_t) override { return 0; }
    std::int32_t Seek(std::int32_t, std::int32_t, std::int32_t) override { return 0; }
    void Flush(std::int32_t) override {}
    std::int32_t FileInfo(const QString&, std::int32_t&, std::int32_t&) override { return -1; }
    void BeginUpdate() override {}
    void EndUpdate() override {}

private:
    std::shared_ptr<bool> freed_;
};

// The encrypted argument only says how the text is to be read. Nothing is encoded here, so a
// caller passing true must hand over text that is already encoded.
TRACredential Password(const QString& text, bool encrypted = false)
{
    TRACredential c;
    c.PasswordOrPassFile = text;
    c.IsPassword = true;
    c.IsEncrypted = encrypted;
    return c;
}

// With IsPassword false the text is a path, and the password comes from the file's content.
TRACredential PasswordFile(const QString& path)
{
    TRACredential c;
    c.PasswordOrPassFile = path;
    c.IsPassword = false;
    c.IsEncrypted = true;
    return c;
}

// Returns a client that is ready for Connect but has no credential. Tests against an agent with a
// password add one first. The loopback address set here also appears in the refusal texts.
std::unique_ptr<TRAClient> MakeClient(int port, const QString& platform = QStringLiteral("Linux64"),
                                      const QString& name = QStringLiteral("mac1"))
{
    auto c = std::make_unique<TRAClient>(name);
    c->SetHostName(QStringLiteral("127.0.0.1"));
    c->SetPort(port);
    c->SetPlatform(platform);
    return c;
}

// Neither the password nor either of its encodings shows in the text.
void ExpectNoSecret(const QString& text, const QString& password)
{
    EXPECT_FALSE(text.contains(password)) << qPrintable(text);
    EXPECT_FALSE(text.contains(RACipher::Encrypt(password))) << qPrintable(text);
    EXPECT_FALSE(text.contains(RACipher::Encrypt(RACipher::Encrypt(password)))) << qPrintable(text);
}

// The address the agent must see: host name and its first IPv4 address.
QString ExpectedAddress()
{
    // The lookup order decides which address is used: the first IPv4 entry wins. With no such
    // entry the bare host name is expected, without brackets.
    const QString host = QHostInfo::localHostName();
    for (const QHostAddress& a : QHostInfo::fromName(host).addresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol) return host + QStringLiteral(" [") + a.toString() + "]";
    return host;
}

// Both values are milliseconds and go into the application settings, not into a client, so they
// have to be written before the Connect that should obey them.
void SetTimeouts(int connectMs, int communicationMs)
{
    AppIniFile()->WriteInteger(AgentSettingsSection, ConnectTimeoutSetting, connectMs);
    AppIniFile()->WriteInteger(AgentSettingsSection, CommunicationTimeoutSetting, communicationMs);
}

// The a-umlaut lies outside ASCII, so the encoding and the transport have to carry more than plain
// letters. The tests also search error texts for this password.
const QString kPassword = QStringLiteral("s3cret-P\u00e4ss");

} // namespace

// ---- connecting --------------------------------------------------------------------------

TEST(RAClientConnect, RightPasswordAndChallengesWithPropertiesInOrder)
{
    // The variable belongs to the whole process and is read for the caller name, so it is set
    // before Connect.
    qputenv("USERNAME", "jo");
    Agent agent({{"password", kPassword}, {"challenges", 3}});
    auto client = MakeClient(agent.port());
    client->SetCredential(Password(kPassword));
    ASSERT_TRUE(client->Connect()) << qPrintable(client->GetLastError());
    EXPECT_TRUE(client->IsConnected());
    EXPECT_EQ(client->GetLastErrNo(), 0);
    EXPECT_EQ(client->GetRemoteSysRoot(), kScratch);
    // Checked while the Linux64 session is open.
    EXPECT_TRUE(client->DebugWithPort());

    const auto connects = agent.events("connect");
    ASSERT_EQ(connects.size(), 1);
    // Host and port open the socket; the rest travel in this order.
    const QJsonArray expected{QJsonArray{"DriverName", "RezaVeza"}, QJsonArray{"DSAuthenticationUser", ""},
                              QJsonArray{"DSAuthenticationPassword", true}, QJsonArray{"BufferKBSize", "512"},
                              QJsonArray{"IPImplementationID", "Agent.IPPeerImpl"}};
    // Array comparison depends on the order, so a moved, missing or extra property fails here. The
    // password entry is compared with true, not with its text.
    EXPECT_EQ(connects[0]["properties"].toArray(), expected);
    // The caller name is the user name, a dash and the client's name: "jo" and "mac1" give
    // "jo-mac1".
    EXPECT_EQ(agent.events("SetName").value(0)["name"].toString(), QStringLiteral("jo-mac1"));
    const QJsonObject address = agent.events("SetAddress").value(0);
    EXPECT_EQ(address["address"].toString(), ExpectedAddress());
    // Equals the 3 challenges configured above, so they were answered by the time SetAddress was
    // called.
    EXPECT_EQ(address["answered"].toInt(), 3);
    EXPECT_TRUE(address["loggedIn"].toBool());

    client->Disconnect();
    EXPECT_FALSE(client->IsConnected());
    // The remote root belongs to the session, so it is empty again once the client has
    // disconnected.
    EXPECT_TRUE(client->GetRemoteSysRoot().isEmpty());
}

TEST(RAClientConnect, CallerNameFallsBackToUser)
{
    // USERNAME has to go first. It takes precedence over USER, and another test in this process
    // sets it.
    qunsetenv("USERNAME");
    qputenv("USER", "ann");
    Agent agent;
    auto client = MakeClient(agent.port(), QStringLiteral("Linux64"), QStringLiteral("box"));
    ASSERT_TRUE(client->Connect()) << qPrintable(client->GetLastError());
    EXPECT_EQ(agent.events("SetName").value(0)["name"].toString(), QStringLiteral("ann-box"));
}

TEST(RAClientConnect, WrongPasswordIsRefusedWithNumberAndText)
{
    Agent agent({{"password", kPassword}});
    auto client = MakeClient(agent.port());
    client->SetCredential(Password(QStringLiteral("guess")));
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(client->Connect());
    EXPECT_LT(t.elapsed(), 8000); // at once, not at the 10 s connect time-out
    EXPECT_FALSE(client->IsConnected());
    // 3 is the general number for a failed connect. Closed ports and time-outs below give it too,
    // so only the text tells the reasons apart.
    EXPECT_EQ(client->GetLastErrNo(), 3);
    EXPECT_EQ(client->GetLastError(),
              QStringLiteral("EAgentAuthenticationError: Connection refused: invalid password"));
    // Neither the password that was tried nor the one the agent expects may show up in the error
    // text.
    ExpectNoSecret(client->GetLastError(), QStringLiteral("guess"));
    ExpectNoSecret(client->GetLastError(), kPassword);
    // The agent records refused attempts as well, with accepted set to false.
    EXPECT_FALSE(agent.events("connect").value(0)["accepted"].toBool());
}

TEST(RAClientConnect, Credentials)
{
    QTemporaryDir dir;
    // A password file is read in the ANSI code page (here Windows-1252:
    // 0x80 is the euro sign).
    const QByteArray fileBytes("pw\x80\xe4 x");
    const QString passFile = dir.filePath("pass.txt");
    {
        // The inner block closes the file and so flushes it before the agent or the client reads
        // it.
        QFile f(passFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(fileBytes);
    }
    // Checks the conversion by itself first, so a wrong code page is reported here and not only as
    // a refused password further down.
    EXPECT_EQ(kx::fromAnsi(fileBytes), QStringLiteral("pw\u20ac\u00e4 x"));

    struct Case {
        const char* what;
        QJsonObject agent;
        TRACredential credential;
        bool connects;
    };
    // The second and third rows send the same encoded text and differ only in the encrypted flag.
    // With the flag it is decoded and accepted; without it the text is taken literally and
    // refused.
    const Case cases[] = {
        {"plain", {{"password", kPassword}}, Password(kPassword), true},
        {"stored encoded", {{"password", kPassword}}, Password(RACipher::Encrypt(kPassword), true), true},
        {"plain text that looks encoded", {{"password", kPassword}}, Password(RACipher::Encrypt(kPassword)), false},
        {"password file", {{"passwordFile", passFile}}, PasswordFile(passFile), true},
        {"missing password file", {{"passwordFile", passFile}}, PasswordFile(dir.filePath("none.txt")), false},
        {"no password at an open agent", {}, Password(QString()), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The password settings are given to the agent when it starts, so every row needs an agent
        // of its own.
        Agent agent(c.agent);
        auto client = MakeClient(agent.port());
        client->SetCredential(c.credential);
        EXPECT_EQ(client->Connect(), c.connects) << qPrintable(client->GetLastError());
        // A missing password file ends with the same number 3 as a wrong password.
        EXPECT_EQ(client->GetLastErrNo(), c.connects ? 0 : 3);
        ExpectNoSecret(client->GetLastError(), kPassword);
    }
}

TEST(RAClientConnect, AnswersEveryChallenge)
{
    // 0 covers a connect without any challenge. The larger counts show that the client keeps
    // answering and does not stop after a fixed number.
    for (int n : {0, 1, 2, 6}) {
        SCOPED_TRACE(n);
        Agent agent({{"challenges", n}});
        auto client = MakeClient(agent.port());
        EXPECT_TRUE(client->Connect()) << qPrintable(client->GetLastError());
        EXPECT_EQ(agent.events("SetAddress").value(0)["answered"].toInt(), n);
    }
}

TEST(RAClientConnect, VersionGate)
{
    struct Case {
        const char* version;
        int generation;
        bool accepted;
    };
    // The first part must be exactly 112 and the second at least 132: 112.131 falls just short,
    // and 113.140 is refused although 140 is high enough. The generation 1 agent counts as 112.0,
    // which is below 132.
    const Case cases[] = {
        {"112.131", 2, false}, {"112.132", 2, true},  {"112.200", 2, true},  {"113.140", 2, false},
        {"113.132", 2, false}, {"111.200", 2, false}, {"112.200", 1, false}, // the old generation reports no minor version: 0
    };
    // The quotes at the end stay empty because no reason for the failed copy is available for
    // Linux64.
    const QString refused =
        QStringLiteral(
            "Connection refused. Outrider Server version mismatch - expecting version '11.2.13.2'.\r\n\r\n"
            "An error occurred while copying a new Outrider Server installer package to directory '%1' on host machine "
            "'127.0.0.1' - ''")
            .arg(kScratch);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " generation " + std::to_string(c.generation));
        Agent agent({{"version", c.version}, {"generation", c.generation}});
        auto client = MakeClient(agent.port());
        EXPECT_EQ(client->Connect(), c.accepted);
        EXPECT_EQ(client->IsConnected(), c.accepted);
        // A version mismatch has its own number, 14, distinct from the 3 of a failed connect and
        // the 13 of a platform mismatch.
        EXPECT_EQ(client->GetLastErrNo(), c.accepted ? 0 : 14);
        if (!c.accepted) {
            EXPECT_EQ(client->GetLastError(), refused);
        }
    }
}

TEST(RAClientConnect, VersionRefusalMessagePerPlatform)
{
    // The folder stays empty, so an installer looked up below it is missing.
    QTemporaryDir kpx;
    // Win32 and Android get this text alone, without a closing full stop. The other platforms get
    // the stop and the copy failure appended.
    const QString head =
        QStringLiteral("Connection refused. Outrider Server version mismatch - expecting version '11.2.13.2'");
    const QString failed = head
                           + QStringLiteral(".\r\n\r\nAn error occurred while copying a new Outrider Server installer "
                                            "package to directory '%1' on host "
                                            "machine '127.0.0.1' - '%2'");
    struct Case {
        const char* platform;
        bool kpxSet;
        QString message;
    };
    // KPX names a folder without the installer: the upload finds no file.
    const QString stubText = QStringLiteral("File does not exist: %1/Outrider/Outrider20.0.pkg").arg(kpx.path());
    // The two OSX rows differ in KPX. Without it the reason between the last quotes is empty; with
    // it the reason names the missing file.
    const Case cases[] = {
        {"Win32", true, head},
        {"Android", false, head},
        {"OSX64", false, failed.arg(kScratch, QString())},
        {"OSX32", true, failed.arg(kScratch, stubText)},
        {"Linux64", true, failed.arg(kScratch, QString())}, // nothing is uploaded for Linux64
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.platform);
        // KPX is set or removed for each row, because a value left by the row before would change
        // the message.
        if (c.kpxSet) qputenv("KPX", kpx.path().toLocal8Bit());
        else qunsetenv("KPX");
        // 112.100 is below the required 112.132, so each row is refused for its version. The
        // platforms agree, which keeps the platform check from answering first.
        Agent agent({{"platform", c.platform}, {"version", "112.100"}});
        auto client = MakeClient(agent.port(), QString::fromLatin1(c.platform));
        EXPECT_FALSE(client->Connect());
        EXPECT_EQ(client->GetLastErrNo(), 14);
        EXPECT_EQ(client->GetLastError(), c.message);
    }
}

TEST(RAClientConnect, PlatformMismatchIsNotRetried)
{
    // The password is right and no version is given, so only the platform differs from the
    // client's.
    Agent agent({{"platform", "OSX64"}, {"password", kPassword}});
    auto client = MakeClient(agent.port(), QStringLiteral("Linux64"));
    client->SetCredential(Password(kPassword));
    // The listener would allow five retries. That it is not asked shows that the client itself
    // treats this refusal as final.
    IPtr<Listener> listener(new Listener(5));
    EXPECT_FALSE(client->Connect(listener));
    EXPECT_EQ(client->GetLastErrNo(), 13);
    EXPECT_EQ(
        client->GetLastError(),
        QStringLiteral(
            "Connection refused. Profile platform (Linux64) does not match remote/host machine platform (OSX64)"));
    EXPECT_EQ(listener->asked.load(), 0);
    EXPECT_EQ(listener->aborts.load(), 0);
    // A single recorded connect confirms from the agent's side that no second attempt was made.
    EXPECT_EQ(agent.events("connect").size(), 1);
    ExpectNoSecret(client->GetLastError(), kPassword);
}

TEST(RAClientConnect, ListenerDecidesTheRetries)
{
    for (int retries : {0, 1, 3}) {
        SCOPED_TRACE(retries);
        Agent agent({{"password", kPassword}});
        auto client = MakeClient(agent.port());
        // A wrong password fails in the same way on each attempt, so the listener alone decides
        // when the attempts end.
        client->SetCredential(Password(QStringLiteral("wrong")));
        IPtr<Listener> listener(new Listener(retries));
        QElapsedTimer t;
        t.start();
        EXPECT_FALSE(client->Connect(listener));
        // Attempts are 20 ms apart.
        EXPECT_GE(t.elapsed(), 20 * retries);
        // The listener is asked after each failure, including the last one, which it answers with
        // false. With 3 retries that makes 4 attempts and 4 questions, spread over at least 60 ms.
        EXPECT_EQ(listener->asked.load(), retries + 1);
        EXPECT_EQ(agent.events("connect").size(), retries + 1);
        EXPECT_EQ(listener->aborts.load(), 0);
        EXPECT_EQ(client->GetLastErrNo(), 3);
    }
    // A later success ends the retries.
    Agent agent;
    auto client = MakeClient(agent.port());
    IPtr<Listener> listener(new Listener(3));
    EXPECT_TRUE(client->Connect(listener));
    // The first attempt succeeds here, so the listener is not consulted at all.
    EXPECT_EQ(listener->asked.load(), 0);
}

TEST(RAClientConnect, LocalAgentNameOpensNoSocket)
{
    // A real listening port. If the client opened a socket after all, this server would see the
    // connection.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    // The profile name alone selects the local path. The host and port set below are valid and
    // must still go unused.
    TRAClient client(LocalAgentProfileName);
    client.SetHostName(QStringLiteral("127.0.0.1"));
    client.SetPort(server.serverPort());
    IPtr<Listener> listener(new Listener(3));
    EXPECT_TRUE(client.Connect(listener));
    EXPECT_TRUE(client.IsConnected());
    EXPECT_EQ(client.GetLastErrNo(), 0);
    EXPECT_TRUE(client.GetLastError().isEmpty());
    EXPECT_EQ(listener->asked.load(), 0);
    // Waits up to 200 ms, so a connection that arrives late would be noticed as well.
    EXPECT_FALSE(server.waitForNewConnection(200));
    EXPECT_FALSE(server.hasPendingConnections());
    client.Disconnect();
    EXPECT_FALSE(client.IsConnected());

    // With nothing listening at all it connects just the same.
    TRAClient offline(LocalAgentProfileName);
    // The port plays no part for this name, so Connect succeeds whatever number is set.
    offline.SetPort(1);
    EXPECT_TRUE(offline.Connect());
}

TEST(RAClientConnect, ManyThreadsAtOnce)
{
    Agent agent({{"password", kPassword}, {"challenges", 2}});
    constexpr int kThreads = 8;
    std::atomic<int> connected{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            // The factory hands out a raw pointer that the caller may delete. Each thread creates
            // and destroys its own client, so the factory's list is changed from eight threads at
            // once.
            std::unique_ptr<TRAClient> client(
                TRAClientFactory::GetInstance()->CreateClient(QStringLiteral("t%1").arg(i)));
            client->SetHostName(QStringLiteral("127.0.0.1"));
            client->SetPort(agent.port());
            client->SetPlatform(QStringLiteral("Linux64"));
            client->SetCredential(Password(kPassword));
            // Successes are counted and compared after the join, so the threads make no test
            // assertions themselves.
            if (client->Connect() && client->GetRemoteSysRoot() == kScratch) ++connected;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(connected.load(), kThreads);

    // One client connected from several threads: the connects take turns.
    auto shared = MakeClient(agent.port());
    // Set before the threads start, because they all use this one client.
    shared->SetCredential(Password(kPassword));
    std::atomic<int> ok{0};
    // The joined threads have to be removed first. Joining them again in the second loop would
    // throw.
    threads.clear();
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            if (shared->Connect()) ++ok;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(ok.load(), 4);
    EXPECT_TRUE(shared->IsConnected());
    // Connecting a client that is already connected still opens a new connection: 8 from the
    // separate clients and 4 from the shared one make 12.
    EXPECT_EQ(agent.events("connect").size(), kThreads + 4);
}

// ---- bad peers -----------------------------------------------------------------------------

TEST(RAClientConnect, ClosedPortAndUnknownHostFailPromptlyWithoutText)
{
    const kxtest::RefusingPort closed;
    const int closedPort = closed.port();
    // Stops the test here if no usable port was found, since a connect to port 0 would prove
    // nothing.
    ASSERT_GT(closedPort, 0);
    struct Case {
        QString host;
        int port;
    };
    // The first row fails at the TCP connect, the second already at the name lookup. The top-level
    // name "invalid" is reserved and does not resolve.
    const Case cases[] = {{QStringLiteral("127.0.0.1"), closedPort}, {QStringLiteral("nonexistent.invalid"), 64211}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host.toStdString());
        auto client = MakeClient(c.port);
        // Replaces the loopback address that MakeClient has set.
        client->SetHostName(c.host);
        client->SetCredential(Password(kPassword));
        QElapsedTimer t;
        t.start();
        EXPECT_FALSE(client->Connect());
        EXPECT_LT(t.elapsed(), 8000); // not at the 10 s connect time-out
        EXPECT_EQ(client->GetLastErrNo(), 3);
        // Unlike a refusal by the agent, these failures leave only the number 3, so a caller has
        // to supply its own wording for them.
        EXPECT_EQ(client->GetLastError(), QString());
        EXPECT_FALSE(client->IsConnected());
    }
}

TEST(RAClientConnect, SilentPeerEndsAtTheTimeOuts)
{
    // Short limits are enough here, because this peer sends nothing and the connect can only end
    // by running out of time.
    SetTimeouts(300, 300);
    {
        // Accepts (the kernel completes the handshake) and never greets.
        QTcpServer silent;
        ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
        auto client = MakeClient(silent.serverPort());
        client->SetCredential(Password(kPassword));
        QElapsedTimer t;
        t.start();
        EXPECT_FALSE(client->Connect());
        EXPECT_LT(t.elapsed(), 8000); // not at the 10 s default
        EXPECT_EQ(client->GetLastErrNo(), 3);
        // Only the exception class at the start is compared, so the wording after it may change.
        EXPECT_TRUE(client->GetLastError().startsWith(QStringLiteral("EIdReadTimeout: ")))
            << qPrintable(client->GetLastError());
        ExpectNoSecret(client->GetLastError(), kPassword);
    }
    {
        // Greets, then never answers the platform query.  The greeting and
        // the calls before that query have seconds, however busy the machine.
        SetTimeouts(10000, 2000);
        // The agent accepts the password and then hangs in VerifyPlatform, so the wait ends
        // through the communication time-out of 2000 ms, not the connect time-out.
        Agent agent({{"password", kPassword}}, {"--fail", "VerifyPlatform=hang"});
        auto client = MakeClient(agent.port());
        client->SetCredential(Password(kPassword));
        // Five retries would be granted, so a count of 0 below is the client's own decision.
        IPtr<Listener> listener(new Listener(5));
        QElapsedTimer t;
        t.start();
        EXPECT_FALSE(client->Connect(listener));
        EXPECT_LT(t.elapsed(), 20000);        // not at the 30 s default
        EXPECT_EQ(listener->asked.load(), 0); // a connection was open: no retry
        EXPECT_EQ(client->GetLastErrNo(), 3);
        EXPECT_FALSE(client->GetLastError().isEmpty());
        // The connection had been open, so the client must have dropped it when the time-out
        // struck.
        EXPECT_FALSE(client->IsConnected());
        ExpectNoSecret(client->GetLastError(), kPassword);
    }
}

TEST(RAClientConnect, AgentErrorDuringSessionSetUp)
{
    // The agent raises inside SetName: the message is the text, the
    // number stays unset until the end (3).
    Agent agent({}, {"--fail", "SetName=raise:EAgentError:no more sessions"});
    auto client = MakeClient(agent.port());
    EXPECT_FALSE(client->Connect());
    EXPECT_EQ(client->GetLastErrNo(), 3);
    // The text comes without an exception class in front, unlike the refusal of a wrong password.
    EXPECT_EQ(client->GetLastError(), QStringLiteral("no more sessions"));
}

// ---- SDK path, system root, error numbers ----------------------------------------------------

TEST(RAClientSDKPath, StoredAndExpandedByTheAgent)
{
    // The folder that the agent puts in front of an SDK name when it expands it.
    Agent agent({{"sdkRoot", "/Users/jo/SDKs"}});
    auto client = MakeClient(agent.port());
    // Called before Connect, so there is no agent to ask yet. The path is stored with backslashes,
    // and the name stays as given until the connect.
    client->SetSDKPath(QStringLiteral("/Applications/Xcode.app/SDKs"), QStringLiteral("iPhoneOS15.sdk"));
    EXPECT_EQ(client->SDKPath(), QStringLiteral("\\Applications\\Xcode.app\\SDKs"));
    EXPECT_EQ(client->SDKPathEx(), QStringLiteral("iPhoneOS15.sdk"));
    ASSERT_TRUE(client->Connect());
    // Told at connect: the agent's expansion, in "\" form.
    EXPECT_EQ(client->SDKPathEx(), QStringLiteral("\\Users\\jo\\SDKs\\iPhoneOS15.sdk"));
    // While connected the agent is asked at once, so the expanded name can be read straight after
    // this call. An empty path stays empty.
    client->SetSDKPath(QString(), QStringLiteral("MacOSX.sdk"));
    EXPECT_EQ(client->SDKPath(), QString());
    EXPECT_EQ(client->SDKPathEx(), QStringLiteral("\\Users\\jo\\SDKs\\MacOSX.sdk"));
    EXPECT_EQ(client->GetLastErrNo(), 0);
}

TEST(RAClientSDKPath, AgentFailureGivesItsCodeAndText)
{
    // Makes SetSDKPath answer false with code 7 and this text, which is a reported failure and not
    // an exception.
    Agent agent({}, {"--fail", "SetSDKPath=false:7:no such SDK"});
    auto client = MakeClient(agent.port());
    ASSERT_TRUE(client->Connect()) << qPrintable(client->GetLastError()); // the result at connect is not looked at
    client->SetSDKPath(QStringLiteral("C:/sdk"), QStringLiteral("x/y"));
    // The agent's own code comes through unchanged, with no operation number added.
    EXPECT_EQ(client->GetLastErrNo(), 7);
    EXPECT_EQ(client->GetLastError(), QStringLiteral("no such SDK"));
    // The path is converted and kept on the client's side, so it is stored even though the agent
    // refused the call.
    EXPECT_EQ(client->SDKPath(), QStringLiteral("C:\\sdk"));
    // The name is whatever the agent handed back (nothing, here).
    EXPECT_EQ(client->SDKPathEx(), QString());
    // Disconnected, the name is only kept, in "\\" form.
    client->Disconnect();
    // The same call as above, now without a session: the name is kept instead of being replaced by
    // the agent's empty answer.
    client->SetSDKPath(QStringLiteral("C:/sdk"), QStringLiteral("x/y"));
    EXPECT_EQ(client->SDKPathEx(), QStringLiteral("x\\y"));
}

TEST(RAClientSysRoot, DefaultAndSetRoots)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    TRAClient client(QStringLiteral("mac1"));
    const QString root = client.GetSysRoot();
    // With no root set, the default is built from the documents folder and the client's name, and
    // it ends in a slash.
    EXPECT_EQ(root, documents + QStringLiteral("/Brightwork/Profiles/mac1/"));
    // Asking for the root was enough to create the folder.
    EXPECT_TRUE(QDir(root).exists());
    EXPECT_EQ(client.SysRoot(), root);

    QTemporaryDir dir;
    struct Case {
        QString in;
        QString out;
        bool created;
    };
    // Local paths come back with forward slashes and exactly one at the end: "c/" gains no second
    // one, and "\d\e" becomes "/d/e/". Drive-letter paths get backslashes instead.
    const Case cases[] = {
        {dir.filePath("a/b"), dir.filePath("a/b") + "/", true},
        {dir.filePath("c") + "/", dir.filePath("c") + "/", true},
        {dir.path() + "\\d\\e", dir.filePath("d/e") + "/", true},
        // A drive-letter path keeps its Windows form and names no local folder.
        {QStringLiteral("C:/Work/Mirror"), QStringLiteral("C:\\Work\\Mirror\\"), false},
        {QStringLiteral("D:\\"), QStringLiteral("D:\\"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        client.SetSysRoot(c.in);
        EXPECT_EQ(client.GetSysRoot(), c.out);
        if (c.created) {
            EXPECT_TRUE(QDir(c.out).exists());
        }
    }
    // On this system such a path would be an ordinary file name in the current folder, so creating
    // it by mistake would leave an entry there.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("C:\\Work\\Mirror\\")));
    client.SetSysRoot(QString()); // ignored
    // The last row's root is still in place, so an empty argument neither clears it nor brings the
    // default back.
    EXPECT_EQ(client.GetSysRoot(), QStringLiteral("D:\\"));
    EXPECT_EQ(client.GetLastErrNo(), 0);
}

TEST(RAClientErrors, OperationNumbers)
{
    // The operation goes above the low byte and the error number into it: operation 2 with error 9
    // gives 0x209, which is 2 * 256 + 9 = 521. With raoNone the number stays as it is.
    EXPECT_EQ(RAErrorNumber(raoNone, 3), 3);
    EXPECT_EQ(RAErrorNumber(raoGetXcodeSDKs, 9), 0x209);
    EXPECT_EQ(RAErrorNumber(raoStapleApplication, 5), 0x1805);
    // Exceptions use 9 in the low byte. Several operations give the bare 9, so the operation
    // cannot be recovered from the number for those rows.
    const struct {
        TRAOperation op;
        std::int32_t number;
    } cases[] = {
        {raoNone, 9},
        {raoCodeSignApplication, 0x109},
        {raoPutFileArchive, 0x609},
        {raoCreateAndroidPackageFile, 9},
        {raoJarSignApplication, 9},
        {raoZipAlignApplication, 9},
        {raoGenerateKeyPair, 9},
        {raoGetDevices, 0xD09},
        {raoStripDebug, 9},
        {raoCreateUniversalFile, 0x1109},
        {raoCreateUWPPackageFile, 9},
        {raoSignUWPPackage, 9},
        {raoGetNotarizationInfo, 0x1709},
    };
    for (const auto& c : cases) EXPECT_EQ(RAExceptionErrorNumber(c.op), c.number) << int(c.op);
}

// ---- factory and profiles --------------------------------------------------------------------

TEST(RAClientFactory, FreesTheClientsStillListed)
{
    Agent agent;
    // Gives each client a flag of its own, so the test can tell which of them has been freed.
    auto freed = [] { return std::make_shared<bool>(false); };
    const std::shared_ptr<bool> f1 = freed(), f2 = freed(), f3 = freed();
    TRAClientFactory* factory = TRAClientFactory::GetInstance();
    ASSERT_EQ(TRAClientFactory::GetInstance(), factory);
    // c1 is deliberately not deleted by the test. It stays on the factory's list until
    // finalization frees it.
    TRAClient* c1 = factory->CreateClient(QStringLiteral("a"), IPtr<IVirtualFile>(new TrackedFileSystem(f1)));
    TRAClient* c2 = factory->CreateClient(QStringLiteral("b"), IPtr<IVirtualFile>(new TrackedFileSystem(f2)));
    TRAClient* c3 = factory->CreateClient(QStringLiteral("c"), IPtr<IVirtualFile>(new TrackedFileSystem(f3)));
    (void)c1;
    c3->SetHostName(QStringLiteral("127.0.0.1"));
    c3->SetPort(agent.port());
    c3->SetPlatform(QStringLiteral("Linux64"));
    // c3 is connected, so the finalization below also has to free a client with an open session.
    ASSERT_TRUE(c3->Connect());
    EXPECT_FALSE(*f1 || *f2 || *f3); // clients hold their file systems

    // A client must leave the list when it is deleted, or finalization would free it a second
    // time.
    delete c2; // leaves the list itself
    EXPECT_TRUE(*f2);

    // c1 and c3 are dangling after this call. Only the shared flags may be looked at from here on.
    RAClientBase::finalization(); // the package unloads
    EXPECT_TRUE(*f1);
    EXPECT_TRUE(*f3);

    // A new instance on the next use.
    TRAClientFactory* again = TRAClientFactory::GetInstance();
    ASSERT_NE(again, nullptr);
    // Deleted at once, so the new factory's list is empty when the last finalization runs.
    delete again->CreateClient(QStringLiteral("d"));
    RAClientBase::finalization();
}

TEST(RAClientProfile, NewClientInstanceIsConfiguredFromTheProfile)
{
    QTemporaryDir dir;
    // Has to be set before SetSysRoot, whose argument refers to it as $(RA_TEST_ROOT).
    qputenv("RA_TEST_ROOT", dir.path().toLocal8Bit());
    Agent agent({{"password", kPassword}, {"platform", "OSX64"}});

    RAClientProfile::TRAClientProfile profile;
    profile.SetProfileName(QStringLiteral("mac1"));
    profile.SetHost(QStringLiteral("127.0.0.1"));
    profile.SetPort(agent.port());
    profile.SetPlatform(QStringLiteral("OSX64"));
    ASSERT_TRUE(profile.SetSysRoot(QStringLiteral("$(RA_TEST_ROOT)/mirror")));
    profile.SetCredential(Password(kPassword));
    // Saved and read back, the password is stored encoded.
    const QString file = dir.filePath("mac1.profile");
    ASSERT_TRUE(profile.SaveProfileSettings(file));
    RAClientProfile::TRAClientProfile loaded;
    // The name is set on the new profile by hand, and the client created from it is expected to
    // carry it.
    loaded.SetProfileName(QStringLiteral("mac1"));
    ASSERT_TRUE(loaded.ReadProfileSettings(file));
    ASSERT_TRUE(loaded.GetCredential().IsEncrypted);

    const std::shared_ptr<bool> freed = std::make_shared<bool>(false);
    // The first profile still holds the password as plain text and the second holds it encoded.
    // Both must yield a client that can log in.
    for (RAClientProfile::TRAClientProfile* p : {&profile, &loaded}) {
        // The caller owns the returned client and the client holds the file system, so both go at
        // the end of the round.
        std::unique_ptr<TRAClient> client(p->GetNewClientInstance(new TrackedFileSystem(freed)));
        ASSERT_NE(client, nullptr);
        EXPECT_EQ(client->Name(), QStringLiteral("mac1"));
        EXPECT_EQ(client->HostName(), QStringLiteral("127.0.0.1"));
        EXPECT_EQ(client->Port(), agent.port());
        // The new client is configured but not connected. Connecting is left to the caller.
        EXPECT_FALSE(client->IsConnected());
        // The macro has been expanded to the temporary folder, and the closing slash was added.
        EXPECT_EQ(client->GetSysRoot(), dir.filePath("mirror") + "/");
        EXPECT_TRUE(QDir(dir.filePath("mirror")).exists());
        EXPECT_TRUE(client->Connect()) << qPrintable(client->GetLastError()); // platform and password from the profile
    }
    EXPECT_TRUE(*freed);

    // Without a stored root the client gets the profile's default.
    RAClientProfile::TRAClientProfile plain;
    plain.SetProfileName(QStringLiteral("linux2"));
    // A null file system is accepted for a client that is only configured, as here.
    std::unique_ptr<TRAClient> client(plain.GetNewClientInstance(nullptr));
    EXPECT_EQ(client->HostName(), QStringLiteral("localhost"));
    EXPECT_EQ(client->Port(), 64211);
    // The default root may contain a macro and has no closing slash, so the expected value is
    // expanded and completed by hand.
    EXPECT_EQ(client->GetSysRoot(),
              RAClientProfile::TRAClientProfile::ExpandRootMacro(plain.GetDefaultSysRoot()) + "/");
}
