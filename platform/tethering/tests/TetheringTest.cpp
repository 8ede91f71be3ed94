// Managers and app profiles talking over real sockets on loopback.
#include "tethering/Tethering.h"
#include "tethering/Protocol.h"

#include "kxtest/Ports.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QThread>
#include <QUdpSocket>

#include <functional>

namespace {

// Runs the event loop until `done` holds; false after the deadline.
bool waitFor(const std::function<bool()>& done, int ms = 15000)
{
    // A wait that should succeed returns as soon as its condition holds, so the long limit costs
    // time only when a test fails.
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        // Both ends of each connection live on this thread, so nothing moves between them unless
        // events are processed here.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

const QString kGroup = QStringLiteral("GlassviewLivePreview");

// The side that is found: a manager with one profile sharing "FormStream".
struct Server {
    TTetheringManager manager;
    // Declared after the manager and so destroyed before it, which lets the profile leave a
    // manager that still exists.
    TTetheringAppProfile profile;
    // Owned by the profile; this is just a shortcut for the tests.
    TLocalResource* stream = nullptr;
    QList<QString> connected, disconnected, commErrors;
    QList<TRemoteResource> received;
    // Copied into the reference argument of OnBeforeConnectProfile, so a test can have the server
    // refuse later devices.
    bool allow = true;

    Server(int discoveryPort, const QString& password)
    {
        manager.SetName("FTetManager");
        manager.SetDiscoveryPort(discoveryPort);
        manager.SetPassword(password);
        manager.SetAllowedAdapters("Network");
        manager.SetText("Server");
        // Enabled after port, password and adapters are set, so the listeners open with the final
        // settings.
        manager.SetEnabled(true);
        manager.OnCommError = [this](QObject*, const TTetheringManagerInfo&, const TTetheringProfileInfo& p) {
            commErrors << p.ProfileIdentifier;
        };
        profile.SetGroup(kGroup);
        profile.SetText("%s Glassview Live Preview Server");
        profile.SetEnabled(true);
        profile.OnBeforeConnectProfile = [this](QObject*, const TTetheringProfileInfo&, bool& ok) { ok = allow; };
        profile.OnAfterConnectProfile = [this](QObject*, const TTetheringProfileInfo& p) {
            // Reading the value here also checks that the peer's resources have arrived before the
            // event fires; otherwise the call would throw.
            connected << profile.GetRemoteResourceValue(p, "DeviceName").Value.AsString();
        };
        profile.OnDisconnect = [this](QObject*, const TTetheringProfileInfo& p) {
            disconnected << p.ProfileIdentifier;
        };
        profile.OnResourceReceived = [this](QObject*, const TRemoteResource& r) { received << r; };
        // Gets no value yet, so a form a device records must come from a SetValue() made by the
        // test.
        stream = profile.AddResource(TTetheringRemoteKind::Shared, TRemoteResourceType::Stream, "FormStream");
        profile.SetManager(&manager);
    }
};

// A preview app: finds the server by discovery and connects to its profile.
struct Device {
    TTetheringManager manager;
    // As in Server, the profile comes after the manager so that it is destroyed first.
    TTetheringAppProfile profile;
    QList<QByteArray> forms;
    QList<TRemoteResource> received;
    int connected = 0, disconnected = 0, commErrors = 0;
    QList<TTetheringProfileInfo> found;
    bool discoveryEnded = false;

    Device(int discoveryPort, const QString& password, const QString& name)
    {
        manager.SetDiscoveryPort(discoveryPort);
        // Devices share the discovery port number with the server on one machine, so only the
        // server may answer on it.
        manager.SetAnswersDiscovery(false);
        manager.SetPassword(password);
        manager.OnCommError = [this](QObject*, const TTetheringManagerInfo&, const TTetheringProfileInfo&) {
            ++commErrors;
        };
        manager.OnEndProfilesDiscovery = [this](QObject*, const QList<TTetheringProfileInfo>& list) {
            found = list;
            discoveryEnded = true;
        };
        profile.SetGroup(kGroup);
        profile.SetEnabled(true);
        // These values are set before there is a manager. The queued publish() finds no connected
        // peer, so the server learns them when the connection is made.
        profile.AddResource(TTetheringRemoteKind::Shared, TRemoteResourceType::Data, "DeviceName")
            ->SetValue(TResourceValue::FromString(name));
        profile.AddResource(TTetheringRemoteKind::Shared, TRemoteResourceType::Data, "DevicePlatform")
            ->SetValue(TResourceValue::FromInteger(3));
        profile.OnAfterConnectProfile = [this](QObject*, const TTetheringProfileInfo&) { ++connected; };
        profile.OnDisconnect = [this](QObject*, const TTetheringProfileInfo&) { ++disconnected; };
        profile.OnResourceUpdated = [this](QObject*, const TRemoteResource& r) {
            // Other names are skipped, because AsStream() throws for a value that is not a stream.
            if (r.Name == "FormStream") forms << r.Value.AsStream();
        };
        profile.OnResourceReceived = [this](QObject*, const TRemoteResource& r) { received << r; };
        profile.SetManager(&manager);
    }

    // Runs one discovery round and starts connecting to the single profile it must find. True
    // means the attempt began; tests wait for the connected counters themselves.
    bool discoverAndConnect()
    {
        // Reset so that a second call waits for its own round instead of seeing the end of the
        // last one.
        discoveryEnded = false;
        manager.DiscoverManagers(500);
        if (!waitFor([this] { return discoveryEnded; }) || found.size() != 1) return false;
        return profile.Connect(found[0]);
    }
};

} // namespace

// Follows the whole normal course with one server and two devices: discovery, login, reading
// resources, a changed value, strings both ways and a disconnection.
TEST(Tethering, DevicesFindTheServerConnectReadAndReceiveTheNewestValue)
{
    kxtest::ReservedPort port;
    ASSERT_GT(port.port(), 0);
    Server server(port.port(), "s3cret");
    // The password is not empty, so the server listens beyond loopback.
    EXPECT_FALSE(server.manager.ListensOnLoopbackOnly());
    ASSERT_GT(server.manager.ListeningPort(), 0);
    Device a(port.port(), "s3cret", "phone-a");
    Device b(port.port(), "s3cret", "phone-b");

    ASSERT_TRUE(a.discoverAndConnect());
    EXPECT_EQ(a.found[0].ProfileGroup, kGroup);
    EXPECT_EQ(a.found[0].ProfileText, QStringLiteral("%s Glassview Live Preview Server"));
    ASSERT_TRUE(b.discoverAndConnect());
    // Waits for both sides, because a device and the server learn of the finished login at
    // different moments.
    ASSERT_TRUE(waitFor([&] { return a.connected == 1 && b.connected == 1 && server.connected.size() == 2; }));
    // Which device is recorded first is not fixed, so the names are sorted before comparing.
    server.connected.sort();
    EXPECT_EQ(server.connected, (QList<QString>{"phone-a", "phone-b"}));
    const auto devices = server.profile.ConnectedProfiles();
    ASSERT_EQ(devices.size(), 2);
    EXPECT_EQ(server.profile.GetRemoteResourceValue(devices[0], "DevicePlatform").Value.AsInteger(), 3);
    // Devices share "DeviceName" and "DevicePlatform" but no "Version", so the lookup must throw
    // rather than return an empty value.
    EXPECT_THROW(server.profile.GetRemoteResourceValue(devices[0], "Version"), ETetheringException);

    // Three values set from a worker before the main thread turns: only the
    // newest goes out, to both devices.
    QThread* worker = QThread::create([&] {
        for (const char* v : {"one", "two", "three"}) {
            // Held around SetValue(), which takes the resource's lock itself, so this also checks
            // that a caller may nest the two.
            QMutexLocker lock(&server.stream->Monitor());
            server.stream->SetValue(TResourceValue::FromStream(v));
        }
    });
    worker->start();
    // Blocks the main thread without running its event loop, so the queued publish() cannot start
    // until all three values are set.
    worker->wait();
    delete worker;
    ASSERT_TRUE(waitFor([&] { return !a.forms.isEmpty() && !b.forms.isEmpty(); }));
    // Compares the whole list, so an earlier "one" or "two" would fail the test as well as a wrong
    // last value.
    EXPECT_EQ(a.forms, QList<QByteArray>{"three"});
    EXPECT_EQ(b.forms, QList<QByteArray>{"three"});

    // Strings both ways.
    ASSERT_TRUE(a.profile.SendString(a.profile.ConnectedProfiles().value(0), "Visibility", "TZuvLayout"));
    ASSERT_TRUE(waitFor([&] { return server.received.size() == 1; }));
    EXPECT_EQ(server.received[0].Hint, QStringLiteral("Visibility"));
    EXPECT_EQ(server.received[0].Value.AsString(), QStringLiteral("TZuvLayout"));
    for (const auto& p : server.profile.ConnectedProfiles()) server.profile.SendString(p, "Hide", "TZuvLayout");
    ASSERT_TRUE(waitFor([&] { return a.received.size() == 1 && b.received.size() == 1; }));
    EXPECT_EQ(b.received[0].Value.AsString(), QStringLiteral("TZuvLayout"));

    // Disconnecting one device tells both sides; the other stays.
    server.profile.Disconnect(server.profile.ConnectedProfiles().value(0));
    // Either device may be first in the server's list, so the two counters are added; exactly one
    // of them must have been told.
    ASSERT_TRUE(waitFor([&] { return server.disconnected.size() == 1 && a.disconnected + b.disconnected == 1; }));
    EXPECT_EQ(server.profile.ConnectedProfiles().size(), 1);
    EXPECT_TRUE(server.commErrors.isEmpty());
}

// Logins that fail must be reported to the device that tried and leave the server's other
// connection alone.
TEST(Tethering, AWrongPasswordIsRefusedAndTheConnectionsThatProveItStay)
{
    kxtest::ReservedPort port;
    Server server(port.port(), "right");
    Device good(port.port(), "right", "good");
    Device bad(port.port(), "wrong", "bad");
    ASSERT_TRUE(good.discoverAndConnect());
    ASSERT_TRUE(waitFor([&] { return server.connected.size() == 1; }));
    // Discovery does not check the password, so the device still finds the server and starts
    // connecting; the refusal comes during login.
    ASSERT_TRUE(bad.discoverAndConnect());
    ASSERT_TRUE(waitFor([&] { return bad.commErrors == 1; }));
    EXPECT_EQ(bad.connected, 0);
    EXPECT_EQ(server.connected, QList<QString>{"good"});
    EXPECT_EQ(server.profile.ConnectedProfiles().size(), 1);
    // A refusal from the profile's own handler ends it the same way.
    server.allow = false;
    // Has the right password, so only the handler's answer can turn it away.
    Device refused(port.port(), "right", "refused");
    ASSERT_TRUE(refused.discoverAndConnect());
    ASSERT_TRUE(waitFor([&] { return refused.commErrors == 1; }));
    EXPECT_EQ(server.profile.ConnectedProfiles().size(), 1);
    // The device already connected must not notice either refusal.
    EXPECT_EQ(good.disconnected, 0);
}

TEST(Tethering, ASecondConnectionOfTheSameProfileTakesTheFirstOnesPlace)
{
    kxtest::ReservedPort port;
    Server server(port.port(), "pw");
    Device device(port.port(), "pw", "twice");
    ASSERT_TRUE(device.discoverAndConnect());
    ASSERT_TRUE(waitFor([&] { return server.connected.size() == 1; }));
    // Reuses the entry found before, so the same two profiles meet again without a new discovery.
    ASSERT_TRUE(device.profile.Connect(device.found[0]));
    // The server's list reaching 2 shows that the second login completed, not that two connections
    // remain.
    ASSERT_TRUE(waitFor([&] { return server.connected.size() == 2 && device.connected == 2; }))
        << server.connected.size() << " " << device.connected << " " << server.disconnected.size() << " "
        << device.commErrors << " " << device.disconnected;
    // One connection each side, and the replaced one ended without events.
    EXPECT_TRUE(
        waitFor([&] { return server.manager.ConnectionCount() == 1 && device.manager.ConnectionCount() == 1; }));
    EXPECT_EQ(server.profile.ConnectedProfiles().size(), 1);
    EXPECT_TRUE(server.disconnected.isEmpty());
    EXPECT_TRUE(server.commErrors.isEmpty());
    server.stream->SetValue(TResourceValue::FromStream("once"));
    ASSERT_TRUE(waitFor([&] { return !device.forms.isEmpty(); }));
    // Exactly one copy arrives; a leftover first connection would have delivered the value twice.
    EXPECT_EQ(device.forms, QList<QByteArray>{"once"});
}

// A discovery port another program holds: the manager says so in its log
// and goes on, listening for connections as before (it waits for nothing).
TEST(Tethering, ADiscoveryPortHeldElsewhereLeavesTheManagerListening)
{
    kxtest::ReservedPort port;
    ASSERT_GT(port.port(), 0);
    QUdpSocket holder;
    // Binds the loopback address, the very one a server without a password uses for discovery, so
    // its bind must collide.
    ASSERT_TRUE(holder.bind(QHostAddress(QHostAddress::LocalHost), quint16(port.port())))
        << qPrintable(holder.errorString());
    Server server(port.port(), "");
    ASSERT_GT(server.manager.ListeningPort(), 0);
    QTcpSocket client;
    // Connects to the TCP port directly, since discovery cannot supply it here.
    client.connectToHost(QHostAddress(QHostAddress::LocalHost), server.manager.ListeningPort());
    EXPECT_TRUE(waitFor([&] { return client.state() == QAbstractSocket::ConnectedState; }));
}

// After checking the loopback default, walks through the settings that reopen or close the
// listeners.
TEST(Tethering, WithoutPasswordTheManagerListensOnLoopbackOnly)
{
    kxtest::ReservedPort port;
    Server server(port.port(), "");
    EXPECT_TRUE(server.manager.ListensOnLoopbackOnly());
    Device device(port.port(), "", "loop");
    ASSERT_TRUE(device.discoverAndConnect());
    ASSERT_TRUE(waitFor([&] { return device.connected == 1; }));
    // Going from no password to one makes the manager reopen with a wider reach.
    server.manager.SetPassword("now-one");
    EXPECT_FALSE(server.manager.ListensOnLoopbackOnly());
    server.manager.SetAllowedAdapters("Bluetooth");
    EXPECT_EQ(server.manager.ListeningPort(), 0);
    // Allows the network again first, so the port of 0 checked next is due to SetEnabled(false)
    // and not to the adapters.
    server.manager.SetAllowedAdapters("Network");
    server.manager.SetEnabled(false);
    EXPECT_EQ(server.manager.ListeningPort(), 0);
}

// Each fault is sent on its own connection while a logged-in device stays connected beside it.
TEST(Tethering, MalformedFramesCloseThatConnectionOnly)
{
    kxtest::ReservedPort port;
    Server server(port.port(), "pw");
    Device device(port.port(), "pw", "steady");
    ASSERT_TRUE(device.discoverAndConnect());
    ASSERT_TRUE(waitFor([&] { return server.connected.size() == 1; }));

    const QList<QByteArray> faults = {
        QByteArray("garbage that is no frame"),
        QByteArray("KT\6\x7f\xff\xff\xff", 7),                   // a payload past the limit
        tethering::encodeString({"Visibility", "before login"}), // out of turn
        tethering::writeFrame(tethering::MessageType::Auth, "cut"),
    };
    for (const QByteArray& bytes : faults) {
        QTcpSocket raw;
        raw.connectToHost(QHostAddress::LocalHost, server.manager.ListeningPort());
        ASSERT_TRUE(waitFor([&] { return raw.state() == QAbstractSocket::ConnectedState; }));
        raw.write(bytes);
        // The test never closes the socket itself, so reaching this state means the server ended
        // the connection. On failure the bytes are shown in hex.
        ASSERT_TRUE(waitFor([&] { return raw.state() == QAbstractSocket::UnconnectedState; })) << bytes.toHex().data();
    }
    // Only the device's connection is left, and no faulty one was ever counted as connected.
    EXPECT_EQ(server.manager.ConnectionCount(), 1);
    EXPECT_EQ(server.connected.size(), 1);
    EXPECT_TRUE(server.disconnected.isEmpty());
    // Sending a value shows that the remaining connection still works, not just that it is still
    // listed.
    server.stream->SetValue(TResourceValue::FromStream("still here"));
    ASSERT_TRUE(waitFor([&] { return !device.forms.isEmpty(); }));
    EXPECT_EQ(device.forms.last(), QByteArray("still here"));
}

TEST(Tethering, ADeviceDroppingMidStreamIsADisconnection)
{
    kxtest::ReservedPort port;
    Server server(port.port(), "pw");
    // Held by pointer so that the whole device can be destroyed in the middle of the test.
    auto device = std::make_unique<Device>(port.port(), "pw", "gone");
    ASSERT_TRUE(device->discoverAndConnect());
    ASSERT_TRUE(waitFor([&] { return server.connected.size() == 1; }));
    // Noted now, because the profile is no longer listed once the device is gone.
    const QString id = server.profile.ConnectedProfiles().value(0).ProfileIdentifier;
    // Destroys the device's profile and then its manager, so the connection ends without the
    // server asking for it.
    device.reset();
    // The loss may be reported as a disconnection or as a communication error, but the sum allows
    // just one event in total.
    ASSERT_TRUE(waitFor([&] { return server.disconnected.size() + server.commErrors.size() == 1; }));
    // Takes the identifier from whichever list received the event: the second argument is used
    // when the first list is empty.
    EXPECT_EQ(server.disconnected.value(0, server.commErrors.value(0)), id);
    EXPECT_TRUE(server.profile.ConnectedProfiles().isEmpty());
}
