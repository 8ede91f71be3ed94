// Shared pieces of the remote-operation tests: the stand-in agent with a
// scratch tree of the test's own, profiles pointing at it, a recording
// progress callback and connection callback, and file helpers.
#pragma once

#include "ProfileTestSupport.h"

#include "hostdesign/HostProgress.h"
#include "kxtest/Ports.h"
#include "standinagent/StandInAgentProcess.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>

#include <atomic>

namespace remoteops {

// One progress report as the service sent it.
struct Report {
    int type, cur, total;
    QString status, path, file;
    int percent;
};

// Records every report and answers true, or false from the report whose
// index is `failAt` on.
struct Recorder {
    QList<Report> reports;
    int failAt = -1;
    TOTAGetProfileFilesProgressCallback callback()
    {
        return [this](int t, int c, int n, const QString& s, const QString& p, const QString& f, int pc) {
            reports.append({t, c, n, s, p, f, pc});
            return failAt < 0 || reports.size() <= failAt;
        };
    }
    QList<int> types() const
    {
        QList<int> r;
        for (const Report& x : reports) r << x.type;
        return r;
    }
    QStringList statuses(int type) const
    {
        QStringList r;
        for (const Report& x : reports)
            if (x.type == type) r << x.status;
        return r;
    }
    QString all() const
    {
        QString r;
        for (const Report& x : reports)
            r += QStringLiteral("%1 %2/%3 %4 | %5 | %6 | %7\n")
                     .arg(x.type)
                     .arg(x.cur)
                     .arg(x.total)
                     .arg(x.status, x.path, x.file)
                     .arg(x.percent);
        return r;
    }
};

// A connection callback that counts and answers as told.
class CountingCallback : public TInterfacedObject, public IOTAConnectionCallback {
public:
    KX_INTERFACES(IOTAConnectionCallback)
    explicit CountingCallback(int retries) : retriesLeft(retries) {}
    bool Retry() override
    {
        ++retries;
        return retriesLeft-- > 0;
    }
    bool Abort() override
    {
        ++aborts;
        return false;
    }
    int retriesLeft;
    std::atomic<int> retries{0};
    std::atomic<int> aborts{0};
};

inline void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    f.write(bytes);
}

inline QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Holds a handler of a class-wide event for one scope.
template <class Event>
struct EventHandler {
    Event& event;
    int cookie;
    template <class H>
    EventHandler(Event& e, H&& h) : event(e), cookie(e.Add(std::forward<H>(h)))
    {}
    ~EventHandler() { event.Remove(cookie); }
};

class RemoteOpsTest : public ProfileTest {
protected:
    void SetUp() override
    {
        ProfileTest::SetUp();
        AppIniFile()->WriteInteger(RAClientBase::AgentSettingsSection, RAClientBase::ConnectTimeoutSetting, 60000);
        AppIniFile()->WriteInteger(RAClientBase::AgentSettingsSection, RAClientBase::CommunicationTimeoutSetting,
                                   60000);
        kx::setProgressFormCancel(false);
    }
    void TearDown() override
    {
        kx::setProgressFormCancel(false);
        ProfileTest::TearDown();
    }
    // The agent with its scratch folder two levels below a folder of the
    // test ("..\..\" from the scratch folder stays inside it).
    std::unique_ptr<StandInAgentProcess> startAgent(QJsonObject config = {})
    {
        scratch_ = dir_.filePath(QStringLiteral("agent/a/b/scratch"));
        QDir().mkpath(scratch_);
        config.insert(QStringLiteral("scratchDir"), scratch_);
        if (!config.contains(QStringLiteral("acceptPlatforms")))
            config.insert(QStringLiteral("acceptPlatforms"),
                          QJsonArray::fromStringList(kx::standardPlatformNames() + QStringList{"osx64"}));
        if (!config.contains(QStringLiteral("environment")))
            config.insert(QStringLiteral("environment"), QJsonObject{{"KX_AGENT_HOME", "/home/agent"}});
        return std::make_unique<StandInAgentProcess>(config);
    }
    OTAProfile profile(TRemoteProfileManager& mgr, const QString& name, const QString& platform, int port,
                       const QString& pass = QString())
    {
        return mgr.AddProfile(name, platform, QStringLiteral("127.0.0.1"), port, password(pass),
                              dir_.filePath(QStringLiteral("mirror/") + name), {}, false);
    }
    static TRemoteProfile* impl(const OTAProfile& p) { return static_cast<TRemoteProfile*>(p.get()); }
    // The frame's end: parameters reset and the client given back.
    static void expectFrameClosed(TRemoteProfileManager& mgr, const OTAProfile& p)
    {
        EXPECT_EQ(impl(p)->ClientRefCount(), 0);
        EXPECT_FALSE(impl(p)->CachedClient());
        const TProfileManagerCallbackParams& cp = mgr.CallbackParams();
        EXPECT_FALSE(cp.ConnectionCallback);
        EXPECT_FALSE(cp.ProgressCallback);
        EXPECT_EQ(cp.OverwriteControl, 0);
        EXPECT_EQ(cp.ListenerControl, RAClientBase::PROGRESS_LISTENER_CONTINUE);
        EXPECT_TRUE(cp.FileProgressMsg.isEmpty());
    }

    QTemporaryDir dir_;
    QString scratch_;
};

} // namespace remoteops
