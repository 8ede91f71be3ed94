// A profile's agent clients against the stand-in agent over TCP: the
// cached client and its user count, clones used at the same time, and a
// changed profile that hands out a new client while holders keep theirs.
#include "ProfileTestSupport.h"

#include "remoteagentclient/RACipher.h"
#include "standinagent/StandInAgentProcess.h"

#include <QTemporaryDir>

#include <memory>
#include <thread>

namespace {

const QString kPassword = QStringLiteral("pr0file-P\u00e4ss");

// The client answers a round trip: a value set on the agent reads back.
// The agent's environment is one for all its connections, so clients that
// work at once each use a variable of their own.
bool roundTrip(TRAClient* client, const QString& value)
{
    const QString name = QStringLiteral("KX_PROFILE_TEST_") + value;
    return client->SetEnv(name, value) && client->GetEnv(name) == value;
}

class ClientTest : public ProfileTest {
protected:
    void SetUp() override
    {
        ProfileTest::SetUp();
        // Generous transport time-outs: a loaded machine (sanitizer builds,
        // parallel tests) must not turn a slow answer into a failure.
        AppIniFile()->WriteInteger(RAClientBase::AgentSettingsSection, RAClientBase::ConnectTimeoutSetting, 60000);
        AppIniFile()->WriteInteger(RAClientBase::AgentSettingsSection, RAClientBase::CommunicationTimeoutSetting,
                                   60000);
    }
    OTAProfile profileFor(TRemoteProfileManager& mgr, int port, const TOTARemoteProfileCredential& credential)
    {
        return mgr.AddProfile("agent", "Linux64", "127.0.0.1", port, credential, root_.path(), {}, false);
    }
    QTemporaryDir root_;
};

TEST_F(ClientTest, GetClientConnectsWithTheStoredEncoding)
{
    StandInAgentProcess agent({{"password", kPassword}});
    TRemoteProfileManager mgr(nullptr);
    const OTAProfile p = profileFor(mgr, agent.port(), password(RACipher::Encrypt(kPassword), true));
    auto profile = Supports<IRemoteProfile>(p);
    ASSERT_TRUE(profile);
    TRAClient* client = profile->GetClient(nullptr, false);
    ASSERT_TRUE(client);
    EXPECT_EQ(client->Name(), "agent");
    EXPECT_EQ(client->HostName(), "127.0.0.1");
    EXPECT_EQ(client->Port(), agent.port());
    ASSERT_TRUE(client->Connect()) << qPrintable(client->GetLastError());
    EXPECT_TRUE(roundTrip(client, "1"));
    ASSERT_EQ(agent.events("SetName").size(), 1);

    // A second user gets the same client; the last release disconnects it.
    EXPECT_EQ(profile->GetClient(nullptr, false), client);
    auto* impl = static_cast<TRemoteProfile*>(p.get());
    EXPECT_EQ(impl->ClientRefCount(), 2);
    profile->ReleaseClient();
    EXPECT_TRUE(client->IsConnected());
    profile->ReleaseClient();
    EXPECT_FALSE(client->IsConnected());
    EXPECT_FALSE(impl->CachedClient());
    TRAClient* next = profile->GetClient(nullptr, false);
    EXPECT_NE(next, nullptr);
    profile->ReleaseClient();
}

TEST_F(ClientTest, WrongPasswordAndPasswordFile)
{
    QTemporaryDir dir;
    const QString passFile = dir.filePath("pass.txt");
    {
        QFile f(passFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("from-a-file");
    }
    StandInAgentProcess agent({{"passwordFile", passFile}});
    TRemoteProfileManager mgr(nullptr);
    const OTAProfile wrong = profileFor(mgr, agent.port(), password("guess"));
    TRAClient* c1 = Supports<IRemoteProfile>(wrong)->GetClient(nullptr, false);
    EXPECT_FALSE(c1->Connect());
    EXPECT_FALSE(c1->GetLastError().contains("guess"));
    Supports<IRemoteProfile>(wrong)->ReleaseClient();

    const OTAProfile file =
        mgr.AddProfile("file", "Linux64", "127.0.0.1", agent.port(), {passFile, false, true}, root_.path(), {}, false);
    TRAClient* c2 = Supports<IRemoteProfile>(file)->GetClient(nullptr, false);
    EXPECT_TRUE(c2->Connect()) << qPrintable(c2->GetLastError());
    Supports<IRemoteProfile>(file)->ReleaseClient();
}

TEST_F(ClientTest, TwoClonesWorkAtOnce)
{
    StandInAgentProcess agent({{"password", kPassword}});
    TRemoteProfileManager mgr(nullptr);
    const OTAProfile p = profileFor(mgr, agent.port(), password(kPassword));
    auto profile = Supports<IRemoteProfile>(p);
    std::unique_ptr<TRAClient> a(profile->CloneClient());
    std::unique_ptr<TRAClient> b(profile->CloneClient());
    ASSERT_NE(a.get(), b.get());
    EXPECT_FALSE(static_cast<TRemoteProfile*>(p.get())->CachedClient()); // clones are not cached
    bool okA = false, okB = false;
    std::thread ta([&] { okA = a->Connect() && roundTrip(a.get(), "a"); });
    std::thread tb([&] { okB = b->Connect() && roundTrip(b.get(), "b"); });
    ta.join();
    tb.join();
    EXPECT_TRUE(okA) << qPrintable(a->GetLastError());
    EXPECT_TRUE(okB) << qPrintable(b->GetLastError());
    EXPECT_TRUE(a->IsConnected());
    EXPECT_TRUE(b->IsConnected());
    EXPECT_EQ(agent.events("SetName").size(), 2);
}

TEST_F(ClientTest, AChangedProfileGivesANewClientAndHoldersKeepTheirs)
{
    StandInAgentProcess agent({{"password", kPassword}});
    TRemoteProfileManager mgr(nullptr);
    const OTAProfile p = profileFor(mgr, agent.port(), password(kPassword));
    auto profile = Supports<IRemoteProfile>(p);
    TRAClient* held = profile->GetClient(nullptr, false);
    ASSERT_TRUE(held->Connect()) << qPrintable(held->GetLastError());

    p->SetSystemRoot(root_.filePath("elsewhere"));
    auto* impl = static_cast<TRemoteProfile*>(p.get());
    EXPECT_FALSE(impl->CachedClient());
    EXPECT_EQ(impl->RetiredClientCount(), 1);
    EXPECT_TRUE(held->IsConnected());
    EXPECT_TRUE(roundTrip(held, "still")); // the holder's client still works

    TRAClient* fresh = profile->GetClient(nullptr, false);
    EXPECT_NE(fresh, held);
    ASSERT_TRUE(fresh->Connect()) << qPrintable(fresh->GetLastError());
    EXPECT_TRUE(roundTrip(fresh, "new"));
    profile->ReleaseClient(); // the fresh one
    EXPECT_FALSE(fresh->IsConnected());
    profile->ReleaseClient(); // the one dropped by the change
    EXPECT_FALSE(held->IsConnected());
    EXPECT_EQ(impl->RetiredClientCount(), 0);
}

TEST_F(ClientTest, ChangesInsideABracketDropTheClientOnce)
{
    TRemoteProfileManager mgr(nullptr);
    const OTAProfile p = profileFor(mgr, 1, password(kPassword));
    auto profile = Supports<IRemoteProfile>(p);
    auto* impl = static_cast<TRemoteProfile*>(p.get());
    TRAClient* c = profile->GetClient(nullptr, false);
    p->BeginUpdate();
    p->SetHostName("a");
    p->SetPortNumber(2);
    p->SetHostName("b");
    EXPECT_EQ(impl->CachedClient(), c);
    p->EndUpdate();
    EXPECT_FALSE(impl->CachedClient());
    EXPECT_EQ(impl->RetiredClientCount(), 1);
    TRAClient* d = profile->GetClient(nullptr, false);
    EXPECT_EQ(d->HostName(), "b");
    EXPECT_EQ(d->Port(), 2);
}

} // namespace
