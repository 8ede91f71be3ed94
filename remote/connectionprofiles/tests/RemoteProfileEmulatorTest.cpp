// The emulator start of EnsureDeviceForRun through the local agent: the
// default Android SDK's emulator and adb (stand-ins recording their calls),
// the emulator's console naming the started device, and the device
// manager's reload that then finds it running.
#include "RemoteOpsTestSupport.h"

#include "hostdesign/ExternalDevices.h"
#include "hostdesign/PlatformSDKAPI.h"
#include "hostdesign/ProjectModel.h"
#include "toolkitregistry/PlatformSDKManager.h"

#include <QElapsedTimer>
#include <QJsonDocument>

using namespace remoteops;

namespace {

// Turns the variable's bytes into a path with the file system's encoding. An unset variable gives
// an empty path.
QString envPath(const char* name) { return QFile::decodeName(qgetenv(name)); }

// An SDK tool played by the stand-in: a link under the tool's name with its
// rule file beside it; every call is logged.
class FakeTool {
public:
    explicit FakeTool(const QString& path) : path_(path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile::link(envPath("KX_FAKESDKTOOL"), path);
        QFile f(path + ".json");
        if (f.open(QIODevice::WriteOnly)) f.write("{\"rules\": []}");
    }
    void On(const QStringList& args, const QString& out)
    {
        // The file is truncated, so a further call replaces the earlier rule instead of adding to
        // it.
        QFile f(path_ + ".json");
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(
                QJsonDocument(QJsonObject{{"rules", QJsonArray{QJsonObject{{"args", QJsonArray::fromStringList(args)},
                                                                           {"stdout", out}}}}})
                    .toJson());
    }
    QList<QStringList> Calls() const
    {
        // The log holds one JSON object per line with the arguments under "args". Without a log
        // the list is empty, which here means the tool has not been called.
        QList<QStringList> r;
        QFile f(path_ + ".log");
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray& line : f.readAll().split('\n'))
                if (!line.isEmpty()) {
                    QStringList args;
                    for (const QJsonValue& v : QJsonDocument::fromJson(line).object().value("args").toArray())
                        args << v.toString();
                    r << args;
                }
        return r;
    }
    const QString& Path() const { return path_; }

private:
    QString path_;
};

// A running emulator's console answering with its device name.
class Console {
public:
    explicit Console(const QString& name)
    {
        proc_.start(envPath("KX_FAKEEMUCONSOLE"), {"--name", name});
        if (!proc_.waitForStarted(30000)) return;
        // The output may come in pieces, so it is collected up to the line's end. A line "PORT
        // 5554" gives 5554; on a timeout or any other text port_ stays 0, which the test checks
        // for.
        QByteArray line;
        while (!line.contains('\n') && proc_.waitForReadyRead(30000)) line += proc_.readAllStandardOutput();
        if (line.startsWith("PORT ")) port_ = line.mid(5).trimmed().toInt();
    }
    ~Console()
    {
        // Closing its input lets the process end by itself. It is killed only if it is still there
        // after five seconds, and the last wait collects it before the QProcess is destroyed.
        proc_.closeWriteChannel();
        if (!proc_.waitForFinished(5000)) proc_.kill();
        proc_.waitForFinished(5000);
    }
    // The form in which adb names a running emulator, with the console's port as its number.
    QString Id() const { return QStringLiteral("emulator-%1").arg(port_); }
    int Port() const { return port_; }

private:
    QProcess proc_;
    int port_ = 0;
};

class EmulatorStartTest : public RemoteOpsTest {
protected:
    void SetUp() override
    {
        RemoteOpsTest::SetUp();
        kx::resetExternalDevices();
        // Registers the SDK manager as a host service so that the code under test can reach it;
        // TearDown() takes it out by this index.
        sdkIndex_ =
            AddOTAExtension(IPtr<IInterface>(static_cast<PlatformSDKManager::IPlatformSDKManager*>(sdks_.get())));
    }
    void TearDown() override
    {
        RemoveOTAExtension(sdkIndex_);
        kx::resetExternalDevices();
        RemoteOpsTest::TearDown();
    }
    IPtr<PlatformSDKManager::TPlatformSDKManager> sdks_{new PlatformSDKManager::TPlatformSDKManager(nullptr)};
    int sdkIndex_ = -1;
};

TEST_F(EmulatorStartTest, StartsTheSDKsEmulatorAndReloadsTheDevices)
{
    // The emulator tool only logs its call and opens no console, so one with the device's name has
    // to run beforehand. adb then lists its id, which leads to the port where that name can be
    // asked for.
    Console console("Pixel_API_30");
    ASSERT_GT(console.Port(), 0);
    const QString root = dir_.filePath("android-sdk");
    FakeTool emulator(root + "/tools/emulator");
    FakeTool adb(root + "/platform-tools/adb");
    adb.On({"devices"}, QStringLiteral("List of devices attached\n%1\tdevice\n\n").arg(console.Id()));
    const OTASDK sdk = sdks_->AddPlatformSDK("Android", true);
    ASSERT_TRUE(sdk);
    sdk->SetSystemRoot(root);
    Supports<IOTAPlatformSDKAndroid>(sdk)->SetSDKAdbPath(adb.Path());

    // An Android project without a profile: the local agent starts it.
    TRemoteProfileManager mgr(nullptr);
    IPtr<TConfigurableProject> p(new TConfigurableProject(QStringLiteral("App"), true));
    p->SetFileName(dir_.filePath("proj/App.oproj"));
    p->SetCurrent("Android", "Debug");
    p->SetPlatforms({"Android"});
    const IPtr<IOTAProject> ota(p.get());
    kx::setExternalDevices("Android", {{"Pixel_API_30", true, false}});
    // The manager's scan finds the emulator running once it was started.
    kx::setExternalDeviceScanner("Android", [&] {
        // The device counts as running only once the emulator's log shows the start with exactly
        // these arguments. A reload that came before the start would still find it stopped.
        const bool started = emulator.Calls().contains(QStringList{"@Pixel_API_30", "-gpu", "on"});
        return QList<ExternalDeviceManager::TExternalDevice>{{"Pixel_API_30", true, started}};
    });
    // The counter is not reset here, so the checks compare against its value before the call.
    const int reloads = kx::externalDeviceReloadCount();

    // Answers yes to the one question asked, whether the emulator is to be started.
    kx::DialogScript::push(mrYes);
    QString message;
    int help = -1;
    EXPECT_EQ(mgr.EnsureDeviceForRun(ota, "Android", message, help), dsOK);
    EXPECT_EQ(emulator.Calls(), QList<QStringList>({{"@Pixel_API_30", "-gpu", "on"}}));
    EXPECT_TRUE(adb.Calls().contains(QStringList{"devices"}));
    EXPECT_EQ(kx::externalDeviceReloadCount(), reloads + 1);
    EXPECT_TRUE(ExternalDeviceManager::IsEmulatorRunning("Pixel_API_30"));
    EXPECT_EQ(Comprgrs::ProgressMonitor()->Title(), "Launching emulator");
    EXPECT_EQ(Comprgrs::ProgressMonitor()->FileName(), "Pixel_API_30");
    EXPECT_FALSE(mgr.RunClient());

    // Running now: no question, no second start.
    EXPECT_EQ(mgr.EnsureDeviceForRun(ota, "Android", message, help), dsOK);
    EXPECT_EQ(emulator.Calls().size(), 1);
    // Still the single dialog of the first call, so the second one found the device running and
    // asked nothing.
    EXPECT_EQ(kx::DialogScript::asked().size(), 1);
}

TEST_F(EmulatorStartTest, WithoutAnAndroidSDKNothingStarts)
{
    TRemoteProfileManager mgr(nullptr);
    IPtr<TConfigurableProject> p(new TConfigurableProject(QStringLiteral("App"), true));
    p->SetCurrent("Android", "Debug");
    p->SetPlatforms({"Android"});
    // The device is known but not running, so the question comes up as before; only the SDK is
    // absent.
    kx::setExternalDevices("Android", {{"emu", true, false}});
    const int reloads = kx::externalDeviceReloadCount();
    kx::DialogScript::push(mrYes);
    QString message;
    int help = -1;
    // The form ran and was not cancelled; the work routine had no SDK.
    EXPECT_EQ(mgr.EnsureDeviceForRun(IPtr<IOTAProject>(p.get()), "Android", message, help), dsOK);
    // Nothing was started, so the devices are not loaded again and the emulator still counts as
    // stopped, even though the answer above is OK.
    EXPECT_EQ(kx::externalDeviceReloadCount(), reloads);
    EXPECT_FALSE(ExternalDeviceManager::IsEmulatorRunning("emu"));
}

} // namespace
