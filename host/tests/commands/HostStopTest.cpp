// The host's stop: what the packages queued for the main thread and that has
// not run (a call a thread queued quietly, a call posted to the application)
// goes while their code is still loaded.
#include "HostApp.h"

#include "rtl/Thread.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <memory>
#include <thread>

#include <dlfcn.h>

namespace {

bool loaded(const QString& Library)
{
    void* h = dlopen(QFile::encodeName(Library).constData(), RTLD_LAZY | RTLD_NOLOAD);
    if (!h) return false;
    dlclose(h);
    return true;
}

// What a queued call holds: counts its release and whether the package was
// still loaded then.
struct Held {
    QString package;
    int releases = 0;
    bool loadedAtRelease = false;
    std::shared_ptr<int> make()
    {
        return std::shared_ptr<int>(new int(0), [this](int* p) {
            ++releases;
            loadedAtRelease = loaded(package);
            delete p;
        });
    }
};

class HostStopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        held.package = QDir(folder).filePath(QStringLiteral("fxbase.so"));
        ASSERT_TRUE(QFile::exists(held.package)) << held.package.toStdString();
        host.start(folder);
        ASSERT_TRUE(loaded(held.package));
    }
    // mayRun: whether the call may have run (the stop runs what the packages'
    // threads queued while their code is loaded; what is left is dropped).
    void stopAndCheck(bool mayRun)
    {
        host.stop();
        EXPECT_EQ(held.releases, 1) << "the call went with the host's stop";
        EXPECT_TRUE(held.loadedAtRelease) << "it went before the packages were unloaded";
        EXPECT_FALSE(loaded(held.package));
        QCoreApplication::processEvents();
        EXPECT_FALSE(CheckSynchronize()) << "nothing is left queued";
        if (!mayRun) {
            EXPECT_FALSE(ran);
        }
    }
    const QString folder = qEnvironmentVariable("KX_FIXTURE_DIR");
    kx::HostApp host;
    Held held;
    bool ran = false;
};

TEST_F(HostStopTest, ACallAThreadQueuedQuietlyThatHasNotRunGoesBeforeThePackagesCode)
{
    // A worker's last notification: no wake of the main thread comes for it
    // before the host stops.
    std::thread([this, call = held.make()] { TThread::QueueQuietly(nullptr, [this, call] { ran = true; }); }).join();
    stopAndCheck(true);
}

TEST_F(HostStopTest, ACallPostedToTheApplicationThatHasNotRunGoesBeforeThePackagesCode)
{
    std::thread([this, call = held.make()] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [this, call] { ran = true; }, Qt::QueuedConnection);
    }).join();
    stopAndCheck(false);
}

} // namespace
