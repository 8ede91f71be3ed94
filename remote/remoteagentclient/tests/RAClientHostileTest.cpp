// The client against an agent that misbehaves (the stand-in agent's hostile
// failure kinds): listings without end, streams longer or shorter than
// announced, answers trickled or held back with keep-alives, callbacks
// without end, a connection the agent closed; and credentials the agent's
// code page cannot hold.
#include "RAClientFilesTestSupport.h"

#include "hostcore/Settings.h"
#include "remoteagentclient/RACipher.h"
#include "remoteagentclient/RAClientProfile.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QMap>

#include <thread>

using namespace filetest;
using RAClientProfile::TRAClientProfile;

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
            if (c.stillConnected) {
                EXPECT_TRUE(Usable(*client, "f.bin")) << qPrintable(client->GetLastError());
            }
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
// another one.  Whichever way it comes (typed for a connection, a test or
// a deploy, saved in profile files, several in one go, read back after a
// restart) it is refused with the one message before anything reaches the
// agent, and a refused save leaves the earlier file.  Against an agent
// whose password is "??????".
TEST(RAClientHostile, PasswordsAreNotNarrowedIntoOtherPasswords)
{
    Dirs d;
    const QString narrowed = QStringLiteral("??????");
    const QString cyrillic = QStringLiteral("\u043f\u0430\u0440\u043e\u043b\u044c");
    const QString greek = QStringLiteral("\u03ba\u03c9\u03b4\u03b9\u03ba\u03cc");
    const QString wide = QStringLiteral("\U0001F511\U0001F511\U0001F511"); // three keys: six UTF-16 units
    Agent agent(d.path("scratch"), {{"password", narrowed}});
    auto client = [&] {
        auto c = std::make_unique<TRAClient>(QStringLiteral("box"));
        c->SetHostName(QStringLiteral("127.0.0.1"));
        c->SetPort(agent.port());
        c->SetPlatform(QStringLiteral("Linux64"));
        return c;
    };

    // Typed.
    struct Typed {
        QString password;
        bool connects;
    };
    const Typed typed[] = {
        {cyrillic, false}, {greek, false}, {wide, false}, {QStringLiteral("?\u043f????"), false}, {narrowed, true}};
    for (const Typed& t : typed) {
        const qsizetype before = agent.events("connect").size();
        auto c = client();
        c->SetCredential({t.password, true, false});
        EXPECT_EQ(c->Connect(), t.connects) << qPrintable(t.password) << qPrintable(c->GetLastError());
        if (!t.connects) {
            EXPECT_EQ(c->GetLastError(), RACipher::PasswordEncodingError(t.password));
            EXPECT_TRUE(c->GetLastError().contains(QLatin1String("code page 1252"))) << qPrintable(c->GetLastError());
            // Nothing reached the agent.
            EXPECT_EQ(agent.events("connect").size(), before) << qPrintable(t.password);
        }
        c->Disconnect();
    }

    // Saved, several profiles in one go, and read back as after a restart:
    // the refused ones keep their earlier file (or none), the others are
    // written whole, and no file logs in with a collapsed password.
    struct Saved {
        QString name;
        QString earlier; // the password of an earlier file; empty: none
        QString password;
        bool saved;
    };
    const Saved saved[] = {{"first", QString(), cyrillic, false},
                           {"second", narrowed, greek, false},
                           {"third", QString(), narrowed, true},
                           {"fourth", QStringLiteral("other"), narrowed, true}};
    const auto profileFile = [&](const QString& name) {
        return d.path(QStringLiteral("profiles/") + name + ".profile");
    };
    for (const Saved& s : saved) {
        if (s.earlier.isEmpty()) continue;
        TRAClientProfile p;
        p.SetCredential({s.earlier, true, false});
        ASSERT_TRUE(p.SaveProfileSettings(profileFile(s.name))) << qPrintable(p.WriteError());
    }
    QMap<QString, QByteArray> before;
    for (const Saved& s : saved) before[s.name] = Read(profileFile(s.name));
    for (const Saved& s : saved) {
        TRAClientProfile p;
        p.SetProfileName(s.name);
        p.SetCredential({s.password, true, false});
        EXPECT_EQ(p.SaveProfileSettings(profileFile(s.name)), s.saved) << qPrintable(s.name);
        if (!s.saved) {
            EXPECT_EQ(p.WriteError(), RACipher::PasswordEncodingError(s.password));
            EXPECT_EQ(Read(profileFile(s.name)), before[s.name]) << qPrintable(s.name);
        }
    }
    // The restart: each file read anew; what is there logs in with what
    // was saved, never with a narrowed form of a refused password.
    for (const Saved& s : saved) {
        TRAClientProfile p;
        if (!QFileInfo::exists(profileFile(s.name))) {
            EXPECT_FALSE(s.saved || !s.earlier.isEmpty()) << qPrintable(s.name);
            continue;
        }
        ASSERT_TRUE(p.ReadProfileSettings(profileFile(s.name))) << qPrintable(s.name);
        const QString stored = s.saved ? s.password : s.earlier;
        EXPECT_EQ(p.GetCredential().PasswordOrPassFile, RACipher::Encrypt(stored)) << qPrintable(s.name);
        auto c = client();
        c->SetCredential(p.GetCredential());
        EXPECT_EQ(c->Connect(), stored == narrowed) << qPrintable(s.name) << qPrintable(c->GetLastError());
        c->Disconnect();
    }

    // A password file far larger than any password is refused by name.
    Write(d.path("huge.pass"), QByteArray(100 * 1024, 'p'));
    auto c = client();
    c->SetCredential({d.path("huge.pass"), false, false});
    EXPECT_FALSE(c->Connect());
    EXPECT_TRUE(c->GetLastError().contains(QLatin1String("huge.pass\" is larger than")))
        << qPrintable(c->GetLastError());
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
    EXPECT_FALSE(
        client->Run("/bin", "true", QString(), QString(), nullptr, QString(), QString(), pid, commandFile, progress));
    EXPECT_EQ(progress->changed, 1);
}
