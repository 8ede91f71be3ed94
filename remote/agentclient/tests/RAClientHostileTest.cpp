// The client against an agent that misbehaves (the stand-in agent's hostile
// failure kinds): listings without end, streams longer or shorter than
// announced, answers trickled or held back with keep-alives, callbacks
// without end, a connection the agent closed; and credentials the agent's
// code page cannot hold.
#include "RAClientFilesTestSupport.h"

#include "hostcore/Settings.h"

#include <QElapsedTimer>

#include <thread>

using namespace filetest;

namespace {

QJsonObject Failing(const QString& method, QJsonObject failure)
{
    return QJsonObject{{"failures", QJsonObject{{method, failure}}}};
}

// Whether the client can still do work: a query of the agent's file system.
bool Usable(TRAClient& client, const QString& path)
{
    TDateTime date = 0;
    std::int64_t size = 0;
    return client.FileExists(path, date, size);
}

// The overall call time limit in the host settings for one test.
struct CallLimit {
    explicit CallLimit(int ms) { AppIniFile()->WriteInteger(AgentSettingsSection, CallTimeoutSetting, ms); }
    ~CallLimit() { AppIniFile()->DeleteKey(QLatin1String(AgentSettingsSection), QLatin1String(CallTimeoutSetting)); }
};

class CountingProgress : public TInterfacedObject, public IProgressListener {
public:
    KX_INTERFACES(IProgressListener)
    int changed = 0;
    void Changed(IProgressListenerControl, const QString&) override { ++changed; }
    void Completed() override {}
    bool Abort() override { return false; }
};

} // namespace

// An endless chain of folders ends at the depth limit with the path where
// it struck; the stack is not touched by the depth, and the client goes on.
TEST(RAClientHostile, AListingWithoutEndStopsAtTheDepthLimit)
{
    Dirs d;
    Write(d.path("scratch/top/a.txt"), "a");
    Agent agent(d.path("scratch"), Failing("ListFilesEx", {{"kind", "deep"}}));
    auto client = Connected(agent.port(), d.path("mirror"));
    EXPECT_FALSE(client->GetFiles("top", true, QString(), nullptr, nullptr));
    const QString error = client->GetLastError();
    EXPECT_TRUE(error.contains(QLatin1String("nested deeper than 512 levels"))) << qPrintable(error);
    EXPECT_TRUE(error.contains(QLatin1String("top\\d\\d\\d"))) << qPrintable(error);
    EXPECT_TRUE(client->IsConnected());
    EXPECT_TRUE(Usable(*client, "top\\a.txt")) << qPrintable(client->GetLastError());
}

// Frameworks inside frameworks deeper than any real one: the fetch stops
// with the path where the limit struck.
TEST(RAClientHostile, FrameworksNestedTooDeepStopAtTheLimit)
{
    Dirs d;
    QString framework = d.path("scratch/sdk/A.framework");
    for (int level = 0; level < 34; ++level) {
        Write(framework + "/A", "binary");
        framework += "/Frameworks/A.framework";
    }
    Agent agent(d.path("scratch"));
    auto client = Connected(agent.port(), d.path("mirror"));
    EXPECT_FALSE(client->GetFrameworkFiles(d.path("scratch/sdk"), "A", false, nullptr, nullptr));
    const QString error = client->GetLastError();
    EXPECT_TRUE(error.contains(QLatin1String("frameworks are nested deeper than 32 levels"))) << qPrintable(error);
    EXPECT_TRUE(client->IsConnected());
}

// A stream is as long as it was announced: longer or shorter fails the
// file and leaves no file behind, with or without a listener (the whole-
// file and the streamed path).  An agent that keeps sending after the
// cancel is disconnected; one that stops is still served.
TEST(RAClientHostile, AStreamIsAsLongAsItWasAnnounced)
{
    struct Case {
        const char* name;
        QJsonObject failure;
        const char* error;
        bool stillConnected;
    };
    const Case cases[] = {
        {"longer", {{"kind", "overlong"}, {"size", 100}, {"extra", 5000}}, "more than the 100 bytes", true},
        {"endless", {{"kind", "overlong"}, {"size", 100}, {"extra", -1}}, "after it was cancelled", false},
        {"shorter", {{"kind", "short"}, {"size", 100}}, "sent 50 of the 100 bytes", true},
    };
    for (const Case& c : cases) {
        for (const bool withListener : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (withListener ? " with a listener" : " without a listener"));
            Dirs d;
            Write(d.path("scratch/f.bin"), QByteArray(100, 'x'));
            Agent agent(d.path("scratch"), Failing("GetFile", c.failure));
            auto client = Connected(agent.port(), d.path("mirror"));
            IPtr<RecordingListener> listener(withListener ? new RecordingListener : nullptr);
            QElapsedTimer t;
            t.start();
            EXPECT_FALSE(client->GetFile("got", "f.bin", listener));
            EXPECT_LT(t.elapsed(), 60000);
            EXPECT_TRUE(client->GetLastError().contains(QLatin1String(c.error))) << qPrintable(client->GetLastError());
            EXPECT_EQ(Tree(d.path("mirror")), Names({"got/"})); // the folder is made, no file stays
            EXPECT_EQ(client->IsConnected(), c.stillConnected);
            if (c.stillConnected) { EXPECT_TRUE(Usable(*client, "f.bin")) << qPrintable(client->GetLastError()); }
        }
    }
}

// However the agent keeps a call busy, the call ends within the call time
// limit, the connection is closed and the client says so.
TEST(RAClientHostile, ACallEndsWithinTheCallTimeLimit)
{
    CallLimit limit(3000);
    struct Case {
        const char* method;
        QJsonObject failure;
    };
    const Case cases[] = {
        {"GetEnv", {{"kind", "trickle"}, {"ms", 300}}},
        {"GetEnv", {{"kind", "stall"}}},
        {"Run", {{"kind", "callbacks"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method + (" " + c.failure["kind"].toString().toStdString()));
        Dirs d;
        Agent agent(d.path("scratch"), Failing(c.method, c.failure));
        auto client = Connected(agent.port(), d.path("mirror"));
        QElapsedTimer t;
        t.start();
        IPtr<CountingProgress> progress(new CountingProgress);
        bool ok = true;
        if (QLatin1String(c.method) == QLatin1String("GetEnv")) {
            QString value;
            ok = client->GetEnv("HOME", value);
        } else {
            std::int32_t pid = 0;
            QString commandFile;
            ok = client->Run("/bin", "true", QString(), QString(), nullptr, QString(), QString(), pid, commandFile,
                             progress);
            EXPECT_GT(progress->changed, 0);
        }
        EXPECT_FALSE(ok);
        EXPECT_LT(t.elapsed(), 60000);
        EXPECT_TRUE(client->GetLastError().contains(QLatin1String("call time limit of 3000 ms")))
            << qPrintable(client->GetLastError());
        EXPECT_FALSE(client->IsConnected());
    }
}

// A connection the agent closed is not connected any more.
TEST(RAClientHostile, AClientWhoseAgentWentAwayIsNotConnected)
{
    Dirs d;
    Agent agent(d.path("scratch"));
    auto client = Connected(agent.port(), d.path("mirror"));
    EXPECT_TRUE(client->IsConnected());
    agent.stop();
    QElapsedTimer t;
    t.start();
    while (client->IsConnected() && t.elapsed() < 20000) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(client->IsConnected());
}

// A password the code page cannot hold would collapse into "?" and match
// another one: it is refused, and Connect says why.
TEST(RAClientHostile, PasswordsAreNotNarrowedIntoOtherPasswords)
{
    Dirs d;
    const QString narrowed = QStringLiteral("??????");
    Agent agent(d.path("scratch"), {{"password", narrowed}});
    TRAClient client(QStringLiteral("box"));
    client.SetHostName(QStringLiteral("127.0.0.1"));
    client.SetPort(agent.port());
    client.SetPlatform(QStringLiteral("Linux64"));
    TRACredential credential;
    credential.PasswordOrPassFile = QStringLiteral("\u043f\u0430\u0440\u043e\u043b\u044c");
    client.SetCredential(credential);
    EXPECT_FALSE(client.Connect());
    EXPECT_TRUE(client.GetLastError().contains(QLatin1String("code page 1252"))) << qPrintable(client.GetLastError());
    EXPECT_EQ(agent.events("connect").size(), 0);

    // A password of the code page's characters connects as before.
    credential.PasswordOrPassFile = narrowed;
    client.SetCredential(credential);
    EXPECT_TRUE(client.Connect()) << qPrintable(client.GetLastError());

    // A password file far larger than any password is refused by name.
    Write(d.path("huge.pass"), QByteArray(100 * 1024, 'p'));
    credential.PasswordOrPassFile = d.path("huge.pass");
    credential.IsPassword = false;
    client.SetCredential(credential);
    EXPECT_FALSE(client.Connect());
    EXPECT_TRUE(client.GetLastError().contains(QLatin1String("huge.pass\" is larger than"))) << qPrintable(client.GetLastError());
}

// A run's progress listener that frees its client: the run ends at once,
// and the client goes when it has returned (the sanitizer build checks
// that nothing touches it afterwards).
TEST(RAClientHostile, ARunWhoseListenerFreesTheClientEndsSafely)
{
    class FreeingProgress : public TInterfacedObject, public IProgressListener {
    public:
        KX_INTERFACES(IProgressListener)
        TRAClient* client = nullptr;
        int changed = 0;
        void Changed(IProgressListenerControl, const QString&) override
        {
            if (changed++ == 0) TRAClient::Free(client);
        }
        void Completed() override {}
        bool Abort() override { return false; }
    };
    Dirs d;
    Agent agent(d.path("scratch"), Failing("Run", {{"kind", "callbacks"}}));
    TRAClient* client = TRAClientFactory::GetInstance()->CreateClient(QStringLiteral("box"));
    client->SetHostName(QStringLiteral("127.0.0.1"));
    client->SetPort(agent.port());
    client->SetPlatform(QStringLiteral("Linux64"));
    client->SetSysRoot(d.path("mirror"));
    ASSERT_TRUE(client->Connect()) << qPrintable(client->GetLastError());
    IPtr<FreeingProgress> progress(new FreeingProgress);
    progress->client = client;
    std::int32_t pid = 0;
    QString commandFile;
    EXPECT_FALSE(client->Run("/bin", "true", QString(), QString(), nullptr, QString(), QString(), pid, commandFile, progress));
    EXPECT_EQ(progress->changed, 1);
}
