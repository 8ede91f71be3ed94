// The local agent's device listing, emulator console and emulator start,
// with stand-ins for device answers and the real adb for the server
// bookkeeping.
#include "LocalAgentTestSupport.h"

#include "RAUtils.h"
#include "kxtest/Ports.h"

#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>

#include <cmath>
#include <memory>

#include <unistd.h>

using namespace RALocalProxy;
using namespace localagenttest;

namespace {

// A stand-in emulator console; ends with the object.
class Console {
public:
    // Starts the helper program named by KX_FAKEEMUCONSOLE and blocks until it has printed one
    // whole line; "PORT 5554" makes port_ 5554. If the program does not start or prints something
    // else, port_ stays 0, which is why the tests assert a positive port before they use the
    // console.
    explicit Console(const QString& name, bool silent = false)
    {
        QStringList args{"--name", name};
        if (silent) args << "--silent";
        proc_.start(EnvPath("KX_FAKEEMUCONSOLE"), args);
        if (!proc_.waitForStarted(30000)) return;
        // Output can arrive in pieces, so they are joined until a line end is there.
        // waitForReadyRead returns false when the process ends or 30 seconds pass without data,
        // and that ends the loop too.
        QByteArray line;
        while (!line.contains('\n') && proc_.waitForReadyRead(30000)) line += proc_.readAllStandardOutput();
        if (line.startsWith("PORT ")) port_ = line.mid(5).trimmed().toInt();
    }
    ~Console()
    {
        // Closing its input tells the helper to end; one still up after two seconds is killed. The
        // last wait collects the exit, since destroying a QProcess that still runs kills the
        // process with a warning.
        proc_.closeWriteChannel();
        if (!proc_.waitForFinished(2000)) proc_.kill();
        proc_.waitForFinished(2000);
    }
    int Port() const { return port_; }
    // The form in which adb lists an emulator, made from the console port: 5554 gives
    // "emulator-5554".
    QString Id() const { return QStringLiteral("emulator-%1").arg(port_); }

private:
    QProcess proc_;
    int port_ = 0;
};

class LocalDevices : public LocalAgentTest {};

// The expected diagonal in inches: 2340 by 1080 pixels at 440 per inch is sqrt(6642000) / 440,
// about 5.857.
QString Diagonal(int height, int width, int density)
{
    QString s = FloatToStr(std::sqrt(double(height) * height + double(width) * width) / density);
    // The listing is compared as text, so the expected number needs the decimal sign of the
    // current locale.
    return s.replace('.', QLocale().decimalPoint());
}

// Gives one device as ten strings in the order of the listing, height before width. The results
// are joined with + into one flat list, so a field too many or too few would shift all that
// follows. Kind "1" is a device, "0" an emulator or a virtual device that is not running.
QStringList Entry(const QString& kind, const QString& name, const QString& target, const QString& id, bool connected,
                  bool online, int height, int width, int density, const QString& diagonal)
{
    return {kind,
            name,
            target,
            id,
            connected ? "true" : "false",
            online ? "true" : "false",
            QString::number(height),
            QString::number(width),
            QString::number(density),
            diagonal};
}

// The entries differ in the lines they have. The last one holds a second Name line with no dashed
// line before it; that must not begin an entry, so the expected list ends with Tablet.
const char* const AvdListing = "Available Android Virtual Devices:\n"
                               "    Name: Pixel_API_30\n"
                               "  Device: pixel (Google)\n"
                               "    Path: /home/u/.android/avd/Pixel_API_30.avd\n"
                               "  Target: Android 11.0 (API level 30)\n"
                               " Tag/ABI: google_apis/x86\n"
                               "    Skin: 1080x1920\n"
                               "---------\n"
                               "    Name: Nexus_5\n"
                               "    Path: /home/u/.android/avd/Nexus_5.avd\n"
                               "  Target: Android 4.4.2 (API level 19)\n"
                               "---------\n"
                               "    Name: Tablet\n"
                               "  Target: Android 9 (API level 28)\n"
                               "    Name: NotAnEntry\n"
                               "\n";

// What is connected comes first, in adb's order, then the virtual devices left over. Pixel_API_30
// is in both sources but once in the result: the running emulator's console gives the name, the
// virtual device of that name gives the target, and it is then no longer left over.
TEST_F(LocalDevices, ListsDevicesEmulatorsAndVirtualDevices)
{
    Console pixel("Pixel_API_30");
    ASSERT_GT(pixel.Port(), 0);
    const kxtest::RefusingPort deafPort; // nothing listens there
    // An emulator whose console refuses the connection stays in the list, with its id as the name
    // and no target.
    const QString deaf = QStringLiteral("emulator-%1").arg(deafPort.port());

    FakeTool android(Dir("tools"), "android");
    android.On({"list", "avd"}, AvdListing);
    FakeTool adb(Dir("platform-tools"), "adb");
    // For the first device the density property (440) wins over the 400dpi of the window dump. Its
    // size comes from the line that starts with init=1080x2340, not from the mDisplay line before
    // it or the 1x1 line after it.
    adb.On({"devices"}, QStringLiteral("List of devices attached\n0123456789ABCDEF\tdevice\n%1\tdevice\n%2\tdevice\n"
                                       "HT12345\toffline\n\n")
                            .arg(pixel.Id(), deaf))
        .On({"-s", "0123456789ABCDEF", "shell", "getprop", "ro.product.model"}, "Pixel 4a\r\n")
        .On({"-s", "0123456789ABCDEF", "shell", "getprop", "ro.sf.lcd_density"}, "440\n")
        .On({"-s", "0123456789ABCDEF", "shell", "dumpsys", "window"},
            "WINDOW MANAGER POLICY STATE\n  mDisplay init=1x1\n    init=1080x2340 400dpi cur=1080x2340 app=1080x2180\n"
            "    init=1x1 1dpi\n")
        .OnContains("HT12345", "", 1, "error: device offline\n");

    const TJSONList list = agent.GetDevices(adb.Path(), android.Path(), true);
    ASSERT_TRUE(list.isArray());
    // HT12345 is connected but not online: its id serves as the name, and size and diagonal are 0
    // with a density of 1, as for the emulators.
    const QStringList expected =
        Entry("1", "Pixel 4a", "", "0123456789ABCDEF", true, true, 2340, 1080, 440, Diagonal(2340, 1080, 440))
        + Entry("0", "Pixel_API_30", "Android 11.0 (API level 30)", pixel.Id(), true, true, 0, 0, 1, "0")
        + Entry("0", deaf, "", deaf, true, true, 0, 0, 1, "0")
        + Entry("1", "HT12345", "", "HT12345", true, false, 0, 0, 1, "0")
        + Entry("0", "Nexus_5", "Android 4.4.2 (API level 19)", "", false, false, 0, 0, 1, "0")
        + Entry("0", "Tablet", "Android 9 (API level 28)", "", false, false, 0, 0, 1, "0");
    EXPECT_EQ(Strings(list), expected);

    // The agent client reads it as records.
    RAClientBase::TRADeviceInfoArray devices;
    // Sixty strings make six records of ten; kind "1" becomes dtDevice and the diagonal text a
    // number again.
    ASSERT_TRUE(RAClientProxy::ReadDeviceList(list, devices));
    ASSERT_EQ(devices.size(), 6);
    EXPECT_EQ(devices[0].Kind, RAClientBase::dtDevice);
    EXPECT_NEAR(devices[0].DiagonalSize, 5.857, 0.001);
}

TEST_F(LocalDevices, ModelFromBuildPropertiesAndAnIdWithBlanks)
{
    FakeTool adb(Dir("platform-tools"), "adb");
    // An id with blanks cannot be told from the listing line by its first word. The scripted adb
    // knows no device "usb", so the expected entry can only come from calls that pass "usb dev 1"
    // as one argument.
    const QString longId = "usb dev 1";
    // No model property is scripted for either device. The first gets its name from build.prop,
    // whose density of 320 also wins over the 240dpi of the screen, though that line has no line
    // end. The second falls back to the manufacturer and the 160dpi of the window dump.
    adb.On({"devices"}, "List of devices attached\nusb dev 1\tdevice\nACME01\tdevice\n")
        .On({"-s", "usb", "shell", "getprop", "ro.product.model"}, "", 1, "error: device 'usb' not found\n")
        .On({"-s", "usb", "shell", "cat", "system/build.prop"}, "", 1, "error: device 'usb' not found\n")
        .On({"-s", longId, "shell", "cat", "system/build.prop"},
            "# build\nro.product.manufacturer=Maker\nro.product.model=Model X\nro.sf.lcd_density=320")
        .On({"-s", longId, "shell", "dumpsys", "window"}, "init=720x1280 240dpi\n")
        // Only a manufacturer, density from the screen.
        .On({"-s", "ACME01", "shell", "getprop", "ro.product.manufacturer"}, "Acme\n")
        .On({"-s", "ACME01", "shell", "dumpsys", "window"}, "  init=480x800 160dpi base=480x800\n");

    const TJSONList list = agent.GetDevices(adb.Path(), Dir("tools/android"), false);
    const QStringList expected = Entry("1", "Model X", "", longId, true, true, 1280, 720, 320, Diagonal(1280, 720, 320))
                                 + Entry("1", "Acme", "", "ACME01", true, true, 800, 480, 160, Diagonal(800, 480, 160));
    EXPECT_EQ(Strings(list), expected);
    EXPECT_TRUE(adb.Calls().contains(QStringList({"-s", longId, "shell", "getprop", "ro.product.model"})));
}

TEST_F(LocalDevices, ConsoleThatDoesNotAnswer)
{
    Console silent("Silent", true);
    ASSERT_GT(silent.Port(), 0);
    // Kept short because this console accepts a port but gives no answer, so the call below lasts
    // until the time-out.
    agent.SetConsoleTimeout(300);
    QString target = "x";
    TVirtualDeviceList avds{{"Silent", "Android 9"}};
    // Without an answer the id is returned, the old target "x" is cleared, and the virtual device
    // stays in the list although its name would have matched.
    EXPECT_EQ(agent.GetEmulatorDisplayName(silent.Id(), target, &avds), silent.Id());
    EXPECT_TRUE(target.isEmpty());
    EXPECT_EQ(avds.size(), 1);
    // An id without a port number comes back unchanged, and the list of virtual devices may be
    // null.
    EXPECT_EQ(agent.GetEmulatorDisplayName("emulator-x", target, nullptr), QStringLiteral("emulator-x"));

    agent.SetConsoleTimeout(30000); // a console that answers has seconds
    Console talking("silent");
    // The name returned is the console's own spelling, "silent", not the "Silent" of the list.
    EXPECT_EQ(agent.GetEmulatorDisplayName(talking.Id(), target, &avds), QStringLiteral("silent"));
    EXPECT_EQ(target, QStringLiteral("Android 9")); // matched without regard to case, and taken out
    EXPECT_TRUE(avds.isEmpty());
}

TEST_F(LocalDevices, AdbServerBookkeepingWithAStandIn)
{
    // A copy under a name of its own, so that no other adb counts as running.
    FakeTool adb(Dir("pt"), QStringLiteral("adb-%1").arg(::getpid()), true);
    adb.On({"devices"}, "List of devices attached\n\n");
    // Needs the state before any listing: the first query decides whether the adb server counts as
    // started by this unit, and the flag is then down for good until the state is reset.
    EXPECT_TRUE(FirstDeviceQueryPending());
    EXPECT_TRUE(agent.GetDevices(adb.Path(), "", true).isArray());
    EXPECT_FALSE(FirstDeviceQueryPending());
    EXPECT_EQ(StartedAdbPath(), adb.Path());
    // Later listings decide nothing.
    TLocalMethodsClient other;
    // A second client with another adb path leaves the recorded path as it is, so the record
    // belongs to the unit and not to one client.
    other.GetDevices(Dir("elsewhere/adb"), "", true);
    EXPECT_EQ(StartedAdbPath(), adb.Path());

    finalization();
    // The recorded path is what the unit's end uses to stop the server; it is cleared afterwards.
    EXPECT_EQ(adb.Calls().last(), QStringList({"kill-server"}));
    EXPECT_TRUE(StartedAdbPath().isEmpty());
}

TEST_F(LocalDevices, AdbAlreadyRunningIsNotStoppedAtTheEnd)
{
    FakeTool adb(Dir("pt"), QStringLiteral("adb-%1").arg(::getpid()), true);
    // The sleep keeps a process of this executable alive during the listing, which is how adb
    // counts as already running.
    adb.Rule({{"args", QJsonArray{"server"}}, {"sleepMs", 20000}});
    QProcess server;
    server.start(adb.Path(), {"server"});
    ASSERT_TRUE(server.waitForStarted());
    ASSERT_TRUE(adb.WaitForCall({"server"}));
    EXPECT_TRUE(agent.GetDevices(adb.Path(), "", true).isArray());
    // An empty path means that the server is not ours, so the unit's end must send no kill-server.
    EXPECT_TRUE(StartedAdbPath().isEmpty());
    finalization();
    EXPECT_FALSE(adb.Calls().contains(QStringList({"kill-server"})));
    server.kill();
    server.waitForFinished();
}

// ---- the real adb ----------------------------------------------------------------------------------

class RealAdb : public LocalDevices {
protected:
    void SetUp() override
    {
        LocalDevices::SetUp();
        // Resolves links to the real program file. The result is empty when no adb is found; the
        // skip then leaves copy empty, which the clean-up relies on.
        const QString system = QFileInfo(QStandardPaths::findExecutable("adb")).canonicalFilePath();
        if (system.isEmpty()) GTEST_SKIP() << "adb missing";
        // A copy under a name of its own, a server port reserved for it and
        // the private home (its keys), so that parallel runs and any other
        // adb server on the machine never meet.
        copy = Dir(QStringLiteral("platform-tools/adb-%1").arg(::getpid()));
        QDir().mkpath(Dir("platform-tools"));
        ASSERT_TRUE(QFile::copy(system, copy));
        // Held as a member so that the reservation lasts for the whole test.
        reserved = std::make_unique<kxtest::ReservedPort>();
        port = reserved->port();
        ASSERT_GT(port, 0);
        // The adb processes started later inherit this variable, both the clients and the server,
        // and so meet on the reserved port.
        qputenv("ANDROID_ADB_SERVER_PORT", QByteArray::number(port));
    }
    void TearDown() override
    {
        // Also runs after a skip, when copy is empty and there is nothing to stop. The base class
        // cleans up last, once the server has ended or the wait has run out.
        if (!copy.isEmpty() && RAUtils::IsAppRunning(copy, false)) QProcess::execute(copy, {"kill-server"});
        WaitServerGone();
        LocalDevices::TearDown();
    }
    bool ServerListens()
    {
        // A refused connection fails at once; the ten seconds matter only for a slow one.
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, quint16(port));
        return s.waitForConnected(10000);
    }
    bool WaitServerGone()
    {
        // The server can outlive the command that stops it, so its process is polled by path, for
        // 30 seconds at most. With an empty copy the answer is true at once.
        QElapsedTimer t;
        t.start();
        while (!copy.isEmpty() && RAUtils::IsAppRunning(copy, false)) {
            if (t.elapsed() > 30000) return false;
            QThread::msleep(20);
        }
        return true;
    }

    QString copy;
    std::unique_ptr<kxtest::ReservedPort> reserved;
    int port = 0;
};

TEST_F(RealAdb, FirstListingStartsTheServerAndTheUnitStopsIt)
{
    const TJSONList list = agent.GetDevices(copy, Dir("tools/android"), true);
    ASSERT_TRUE(list.isArray());
    // Expects an empty list, so the test presumes that this server finds no device or emulator on
    // the machine.
    EXPECT_TRUE(list.toArray().isEmpty()) << qPrintable(agent.LastErrorText());
    EXPECT_EQ(StartedAdbPath(), copy);
    EXPECT_TRUE(RAUtils::IsAppRunning(copy, false));
    EXPECT_TRUE(ServerListens());

    finalization();
    EXPECT_TRUE(StartedAdbPath().isEmpty());
    // The process must be gone before the port is tried, or the server could still accept while it
    // ends.
    EXPECT_TRUE(WaitServerGone());
    EXPECT_FALSE(ServerListens());
}

TEST_F(RealAdb, ARunningServerIsLeftAlone)
{
    // The server is up before the first listing, so the listing must not claim it; TearDown stops
    // it after the test.
    ASSERT_EQ(QProcess::execute(copy, {"start-server"}), 0);
    ASSERT_TRUE(ServerListens());
    const TJSONList list = agent.GetDevices(copy, "", true);
    ASSERT_TRUE(list.isArray());
    EXPECT_TRUE(list.toArray().isEmpty());
    EXPECT_TRUE(StartedAdbPath().isEmpty());
    finalization();
    EXPECT_TRUE(ServerListens());
}

// ---- emulator start ----------------------------------------------------------------------------------

TEST_F(LocalDevices, StartEmulatorWaitsUntilItsConsoleNamesIt)
{
    Console console("Pixel_API_30");
    ASSERT_GT(console.Port(), 0);
    FakeTool emulator(Dir("emulator"), "emulator");
    FakeTool adb(Dir("platform-tools"), "adb");
    // Not there at first, then listed.
    adb.On({"devices"}, "List of devices attached\n\n", 0, "", 2);
    // The rule before this one answers two calls, then this one takes over, which makes the three
    // device listings counted below.
    adb.On({"devices"}, QStringLiteral("List of devices attached\n%1\tdevice\n\n").arg(console.Id()));

    bool destroyed = false;
    // Passed without a reference of the test's own, so the agent's release of it must destroy the
    // object by the time the call returns.
    auto* cb = new RecordingCallback;
    cb->destroyed_ = &destroyed;
    EXPECT_TRUE(agent.StartAndroidEmulator(adb.Path(), emulator.Path(), "Pixel_API_30", cb));
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(emulator.Calls(), QList<QStringList>({{"@Pixel_API_30", "-gpu", "on"}}));
    EXPECT_EQ(adb.Calls().size(), 3);

    // The name must match exactly; a cancel ends the wait.
    IPtr<RecordingCallback> cancel(new RecordingCallback([](const QJsonValue&) { return QJsonValue("2"); }));
    // Unlike the lookup in the list of virtual devices, case counts here. The callback answers "2"
    // to the first cancel query, so exactly one message is recorded.
    EXPECT_FALSE(agent.StartAndroidEmulator(adb.Path(), emulator.Path(), "pixel_api_30", cancel.get()));
    EXPECT_EQ(cancel->messages, QList<QJsonValue>({QJsonArray{2}}));

    // Without a callback: until the time-out.
    agent.SetEmulatorStartTimeout(300);
    QElapsedTimer t;
    t.start();
    // No emulator has this name and nobody can cancel, so only the time-out of 300 ends the wait.
    EXPECT_FALSE(agent.StartAndroidEmulator(adb.Path(), emulator.Path(), "Other", nullptr));
    EXPECT_GE(t.elapsed(), 300);
    agent.SetEmulatorStartTimeout(30000); // one that comes has seconds
    EXPECT_TRUE(agent.StartAndroidEmulator(adb.Path(), emulator.Path(), "Pixel_API_30", nullptr));
}

TEST_F(LocalDevices, EmulatorThatFailsToStart)
{
    FakeTool emulator(Dir("emulator"), "emulator");
    emulator.Rule({{"stderr", "PANIC: Missing emulator engine program for 'x86' CPU.\n"}, {"exit", 1}});
    IPtr<RecordingCallback> cb(new RecordingCallback);
    // The adb path names no file made here; the start fails before adb matters. The error joins
    // the quoted command line, the exit code and the tool's error output with its line ends turned
    // into CR LF, and no cancel query is sent because the wait never begins.
    EXPECT_FALSE(agent.StartAndroidEmulator(Dir("adb"), emulator.Path(), "Pixel", cb.get()));
    EXPECT_EQ(agent.LastErrNo(), 8);
    EXPECT_EQ(agent.LastErrorText(), QStringLiteral("Unable to execute '\"%1\" @Pixel -gpu on' (Error 1)\r\n"
                                                    "PANIC: Missing emulator engine program for 'x86' CPU.\r\n")
                                         .arg(emulator.Path()));
    EXPECT_TRUE(cb->messages.isEmpty());
}

} // namespace
