// The live preview server with real preview apps (testsupport/previewpeer)
// on loopback.
#include "devicepreview/LivePreviewServer.h"
#include "devicepreview/LivePreviewAddInOpts.h"

#include "echorelay/MirrorHub.h"
#include "hostcore/Cryptutils.h"
#include "hostcore/Settings.h"
#include "hostdesign/SourceModules.h"
#include "kxtest/Ports.h"
#include "loom/Classes.h"
#include "previewpeer/PreviewPeerProcess.h"
#include "zuv/Registration.h"

#include <gtest/gtest.h>

#include <QFileInfo>

using namespace LivePreviewServer;
using LivePreviewCommon::TListenerStatus;

namespace {

// Records what the server tells its listeners.
class TRecordingListener : public TInterfacedObject, public ILivePreviewServerListener {
public:
    // ConnectDevice and DisconnectDevice keep the IDs in the order they are heard, repeats
    // included, so the tests can compare whole lists and exact sizes.
    KX_INTERFACES(ILivePreviewServerListener)
    void UpdateStatus() override { ++updates; }
    void ConnectDevice(const QString& ID) override { connected << ID; }
    void DisconnectDevice(const QString& ID) override { disconnected << ID; }
    int updates = 0;
    QStringList connected, disconnected;
};

// A ZUV form named `name`, as its designer writes it.
QByteArray zuvForm(const QString& name)
{
    // The scope object lives until the function returns, so looking up the class, creating the
    // form and writing it all happen inside it.
    Zuv::TZuvClassGroupScope scope;
    TPersistentClass cls = Zuv::FindZuvClass(QStringLiteral("TForm"));
    std::unique_ptr<TComponent> form(cls->Create(nullptr));
    form->SetName(name);
    return WriteRootComponent(*form);
}

// Gives the name of the form in these bytes, or an empty string when the reader returns no
// component, so a failed read shows up as a name mismatch. The component is declared after the
// scope and is therefore destroyed before it.
QString readBackName(const QByteArray& bytes)
{
    Zuv::TZuvClassGroupScope scope;
    std::unique_ptr<TComponent> back(ReadRootComponent(bytes, 0, nullptr));
    return back ? back->Name() : QString();
}

// A designer whose root is a ZUV form of that name.
class TPreviewFormDesigner : public TRootDesigner, public IInternalRoot {
public:
    KX_INTERFACES(IDesigner, IInternalRoot)
    explicit TPreviewFormDesigner(QString name) : TRootDesigner(nullptr), name_(std::move(name)) {}
    QString GetRootCaption() override { return name_; }
    void GoDormant() override {}
    void Resurrect() override {}
    bool IsDormant() override { return false; }
    void SaveDormantState() override {}
    void RestoreDormantState() override {}
    // The stream name is ignored: each call builds a fresh form and writes it, so there is no
    // designed state to keep between calls.
    QByteArray WriteToStream(const QString&) override { return zuvForm(name_); }
    IPtr<IDesigner> GetRootDesigner() override { return IPtr<IDesigner>(static_cast<IDesigner*>(this)); }
    void GetPosition(int& Left, int& Top) override { Left = Top = 0; }

private:
    QString name_;
};

// The newest form a peer wrote (a form may come twice: as the value it
// finds on connecting and as the update that was on its way).
QString lastFormName(PreviewPeerProcess& peer)
{
    // Forms are numbered from 1, so the count of "form" lines is also the number of the newest
    // one: after three lines, form(3) is read. With no line yet the name is empty and a waiting
    // test goes on polling.
    const int n = int(peer.linesStartingWith("form").size());
    return n == 0 ? QString() : readBackName(peer.form(n));
}

// Plays the hub's part towards the server. Empty bytes are allowed and give an empty stream.
void send(TLivePreviewServer& server, const QByteArray& bytes)
{
    TMemoryStream stream;
    stream.Write(bytes.constData(), bytes.size()); // left at its end, as the hub hands it
    // The stream is a local that dies on return, so whatever the server still needs afterwards has
    // to be copied during this call.
    server.SendStream(&stream);
}

// Sets up the settings and form classes the server depends on, but leaves creating the server to
// start(), because each test picks its own password and may want the hub running first.
struct LivePreviewServerTest : ::testing::Test {
    void SetUp() override
    {
        ASSERT_GT(port.port(), 0);
        // The server takes its discovery port from the settings, so this has to be stored before
        // start(). The peers are given the same number directly.
        kx::SettingsStore::instance().setValue(rkBaseRegKey + "\\Tethering", "DiscoveryPort",
                                               kx::SettingsValue::integerValue(port.port()));
        Zuv::RegisterZuvClasses();
    }
    void TearDown() override
    {
        // The server goes first, while the hub, the options and the form classes it may use still
        // exist.
        server = nullptr;
        if (hubStarted) MirrorHub::finalization();
        // The current module is global state; left in place, its designer would still be the
        // active one in the next test.
        kx::setCurrentSourceModule(nullptr);
        LivePreviewAddInOpts::finalization();
        Zuv::UnregisterZuvClasses();
    }
    // The server, with that password stored before it starts.
    TLivePreviewServer& start(const QString& password)
    {
        auto& opts = LivePreviewAddInOpts::LivePreviewOpts();
        // The options hold the password in encrypted form, so a plain one stored here would not
        // decrypt to what the peers send.
        opts.LivePreviewServicePassword.SetValue(Cryptutils::EncryptPassword(password));
        opts.Save();
        server = IPtr<TLivePreviewServer>(new TLivePreviewServer);
        // The listener joins after construction, so nothing the constructor reports can be part of
        // its counts.
        server->RegisterListener(IPtr<ILivePreviewServerListener>(listener.get()));
        return *server;
    }
    // Peers are told apart by name while the server's methods take IDs. Returns the first device
    // with that name, or an empty string when there is none.
    QString idOf(const QString& name)
    {
        for (const QString& id : server->DeviceIDs())
            if (server->GetDeviceName(id) == name) return id;
        return {};
    }

    // Members are destroyed in reverse order, so the port declared first stays reserved until the
    // server is gone.
    kxtest::ReservedPort port;
    bool hubStarted = false;
    IPtr<TRecordingListener> listener{new TRecordingListener};
    IPtr<TLivePreviewServer> server;
};

} // namespace

// Three streams go in and one comes out: the newest is returned, the two before it are counted as
// dropped, and the stack is empty afterwards.
TEST(LivePreviewStreamStack, OnlyTheNewestOfTheQueuedStreamsGoesOut)
{
    TStreamStack stack;
    // Each source stream dies at the end of its pass, so the text read back below has to come from
    // a copy made by AddStream.
    for (const char* text : {"first", "second", "third"}) {
        TMemoryStream s;
        s.Write(text, qstrlen(text)); // positioned at its end
        stack.AddStream(&s);
    }
    EXPECT_EQ(stack.Count(), 3);
    stack.WaitStream(0); // signalled: no wait
    const auto last = stack.GetLastStream();
    ASSERT_TRUE(last);
    EXPECT_EQ(QByteArray(last->Memory(), qsizetype(last->Size())), QByteArray("third"));
    // The sources were left at their end, but the returned stream is rewound so that a reader
    // starts at its first byte.
    EXPECT_EQ(last->Position(), 0);
    EXPECT_EQ(stack.Dropped(), 2);
    EXPECT_EQ(stack.Count(), 0);
    // Taking from the emptied stack gives null instead of the last stream again.
    EXPECT_FALSE(stack.GetLastStream());
}

// Checks a server without any device: first the names and defaults it starts with, then that each
// setter reaches both the running manager and the stored settings, and last which streams are let
// through to the worker.
TEST_F(LivePreviewServerTest, TheChannelIsSetUpAndTheOptionsAreStored)
{
    TLivePreviewServer& s = start("pass-1");
    // The lines below dereference the manager and the profile, so the test stops here when the
    // channel did not come up.
    ASSERT_TRUE(s.TetheringReady());
    EXPECT_EQ(s.Manager()->Name(), QStringLiteral("FTetManager"));
    EXPECT_EQ(s.Manager()->AllowedAdapters(), QStringLiteral("Network"));
    EXPECT_EQ(s.Manager()->Password(), QStringLiteral("pass-1"));
    EXPECT_EQ(s.Manager()->Text(), LivePreviewCommon::HostName() + " Glassview Live Preview Server");
    EXPECT_EQ(s.Profile()->Name(), QStringLiteral("FTetProfile"));
    // The profile keeps the %s unfilled, unlike the manager's text, and a change of the server
    // name further down leaves it as it is.
    EXPECT_EQ(s.Profile()->Text(), QStringLiteral("%s Glassview Live Preview Server"));
    EXPECT_EQ(s.Profile()->Group(), QStringLiteral("GlassviewLivePreview"));
    ASSERT_NE(s.Profile()->FindResource("FormStream"), nullptr);
    EXPECT_EQ(s.Profile()->FindResource("FormStream")->ResType(), TRemoteResourceType::Stream);
    // Broadcasting is on by default and written back.
    EXPECT_TRUE(s.GetEnabled());
    const QString key = rkBaseRegKey + "\\LivePreview";
    EXPECT_EQ(kx::SettingsStore::instance().value(key, "LivePreviewBroadcast")->integer, 1);
    EXPECT_EQ(listener->updates, 1);

    s.SetServerName("Studio");
    EXPECT_EQ(s.Manager()->Text(), QStringLiteral("Studio Glassview Live Preview Server"));
    EXPECT_EQ(s.Profile()->Text(), QStringLiteral("%s Glassview Live Preview Server"));
    // An empty name makes the server fall back to the computer's name, which HostName() keeps to
    // at most 15 characters.
    s.SetServerName("");
    EXPECT_TRUE(s.FriendlyServerName().startsWith(LivePreviewCommon::HostName()));
    EXPECT_LE(LivePreviewCommon::HostName().size(), 15);

    s.SetServerPassword("new secret");
    const QString stored = kx::SettingsStore::instance().value(key, "LivePreviewServicePassword")->text;
    // What is stored must differ from the typed password and still decrypt to it, while the getter
    // and the manager work with the plain text.
    EXPECT_NE(stored, QStringLiteral("new secret"));
    EXPECT_EQ(Cryptutils::DecryptPassword(stored), QStringLiteral("new secret"));
    EXPECT_EQ(s.GetServerPassword(), QStringLiteral("new secret"));
    EXPECT_EQ(s.Manager()->Password(), QStringLiteral("new secret"));
    // In Qt's permission flags 0x0077 covers read, write and execute for the group and for others.
    // The settings file holds the password, so none of these bits may be set.
    EXPECT_EQ(QFileInfo(kx::SettingsStore::instance().fileName()).permissions() & 0x0077, 0);
    // One update was counted before the setters; two name changes and one password change add
    // three, which makes 4.
    EXPECT_EQ(listener->updates, 4);

    // Unknown devices, and streams with no device or while off.
    EXPECT_EQ(s.GetDeviceName("nobody"), QString());
    EXPECT_EQ(s.GetDevicePlatform("nobody"), 0);
    EXPECT_EQ(s.GetDeviceStatus("nobody"), TListenerStatus::Unavailable);
    // Broadcasting is on at this point, so it is the lack of a device that makes the answer false.
    EXPECT_FALSE(s.CanHandleStream());
    // What reached the worker: queued, published or dropped.
    auto queued = [&] { return s.Worker()->Stack().Count() + s.Worker()->Published() + s.Worker()->Stack().Dropped(); };
    // This empty stream is sent while the server is on and the next one, with content, while it is
    // off. Neither may show up in the sum.
    send(s, "");
    s.SetEnabled(false);
    send(s, "TPF0");
    EXPECT_EQ(queued(), 0);
    EXPECT_EQ(kx::SettingsStore::instance().value(key, "LivePreviewBroadcast")->integer, 0);
    // Switching off also closes the listening port, which then reads 0.
    EXPECT_EQ(s.Manager()->ListeningPort(), 0);
    s.SetEnabled(true);
    // SendStream takes this one although no device is connected: it does not ask CanHandleStream,
    // which is a question for the hub.
    send(s, "TPF0");
    // The worker may hold the stream for a moment between taking it off the stack and counting it
    // as published, so the sum is polled for up to 20 seconds.
    QDeadlineTimer deadline(20000);
    while (queued() != 1 && !deadline.hasExpired()) QThread::msleep(5);
    EXPECT_EQ(queued(), 1);
}

TEST_F(LivePreviewServerTest, PreviewAppsGetTheCurrentFormThenEachNewOneAndHideAnswers)
{
    // The hub with a form open: the first device gets it as it connects.
    MirrorHub::initialization();
    // Set at once, so that TearDown shuts the hub down even when an assertion ends the test early.
    hubStarted = true;
    // The hub finds the form through the current module, so the module has to be in place before
    // the first device connects.
    kx::setCurrentSourceModule(IPtr<kx::TSourceModule>(
        new kx::TSourceModule("Unit1.pas", "Unit1.zuv", IPtr<IDesigner>(new TPreviewFormDesigner("PhoneForm")))));
    TLivePreviewServer& s = start("s3cret");
    PreviewPeerProcess a(port.port(), "s3cret", {"--name", "Phone A", "--platform", "3", "--version", "2.1"});
    ASSERT_TRUE(a.waitForLine("form", 1)) << a.lines().join('\n').toStdString();
    EXPECT_EQ(readBackName(a.form(1)), QStringLiteral("PhoneForm"));
    PreviewPeerProcess b(port.port(), "s3cret", {"--name", "Tablet B", "--platform", "9"});
    ASSERT_TRUE(b.waitForLine("connected"));
    // The peer's own "connected" line does not prove that the server has listed it yet, hence the
    // second wait.
    ASSERT_TRUE(b.waitUntil([&] { return s.DeviceIDs().size() == 2; }));

    const QString idA = idOf("Phone A"), idB = idOf("Tablet B");
    ASSERT_FALSE(idA.isEmpty());
    ASSERT_FALSE(idB.isEmpty());
    EXPECT_EQ(s.GetDevicePlatform(idA), 3);
    EXPECT_EQ(s.GetDeviceProtocol(idA), QStringLiteral("2.1"));
    EXPECT_EQ(s.GetDeviceDescription(idA), QStringLiteral("A preview app"));
    EXPECT_EQ(s.GetDeviceStatus(idA), TListenerStatus::Broadcasting);
    EXPECT_EQ(s.GetDeviceForm(idA), QString());
    // Platform number 9 has no name of its own and falls back to "Unknown".
    EXPECT_EQ(LivePreviewCommon::PlatformName(s.GetDevicePlatform(idB)), QStringLiteral("Unknown"));
    EXPECT_EQ(listener->connected.size(), 2);
    EXPECT_TRUE(s.CanHandleStream());

    // A new form reaches both; each reads back with loom's reader.
    send(s, zuvForm("SecondForm"));
    // The number of forms a peer receives is not fixed, so the wait looks at the newest form and
    // not at a count.
    ASSERT_TRUE(a.waitUntil([&] { return lastFormName(a) == "SecondForm"; }));
    ASSERT_TRUE(b.waitUntil([&] { return lastFormName(b) == "SecondForm"; }));

    // Visibility: a class that is not a control is hidden on every device;
    // controls and unknown classes get no answer.
    a.send("visibility TLayout");
    a.send("visibility TNoSuchClass");
    a.send("visibility TTimer");
    ASSERT_TRUE(a.waitForLine("hide"));
    // The second device asked nothing; it hears the answer because a hidden class is hidden
    // everywhere.
    ASSERT_TRUE(b.waitForLine("hide"));
    EXPECT_EQ(a.linesStartingWith("hide"), QStringList{"hide TTimer"});
    EXPECT_EQ(b.linesStartingWith("hide"), QStringList{"hide TTimer"});

    // Disconnecting one device from the server.
    s.DisconnectDevice(idB);
    ASSERT_TRUE(b.waitForLine("disconnected"));
    // The peer's line and the listener's call come from opposite ends of the connection, so each
    // is awaited separately. The ID list must match exactly: the other device was not touched.
    ASSERT_TRUE(a.waitUntil([&] { return listener->disconnected == QStringList{idB}; }));
    EXPECT_EQ(s.DeviceIDs(), QStringList{idA});
}

// One well-behaved device is connected before a series of faulty ones and must still receive forms
// after them.
TEST_F(LivePreviewServerTest, BadPeersAreRefusedOrDroppedAndTheGoodOneStays)
{
    TLivePreviewServer& s = start("right");
    PreviewPeerProcess good(port.port(), "right", {"--name", "Good"});
    ASSERT_TRUE(good.waitForLine("connected"));
    ASSERT_TRUE(good.waitUntil([&] { return s.DeviceIDs().size() == 1; }));

    // The fault makes this peer use another password than the one passed here, so it is refused
    // and never becomes a device.
    PreviewPeerProcess wrong(port.port(), "right", {"--name", "Wrong", "--fault", "wrong-password"});
    ASSERT_TRUE(wrong.waitForLine("refused"));
    PreviewPeerProcess malformed(port.port(), "right", {"--name", "Malformed", "--fault", "malformed"});
    ASSERT_TRUE(malformed.waitForLine("closed"));
    PreviewPeerProcess dropping(port.port(), "right", {"--name", "Dropping", "--fault", "drop-mid-stream"});
    ASSERT_TRUE(dropping.waitForLine("dropped"));
    PreviewPeerProcess huge(port.port(), "right", {"--fault", "huge-strings"});
    ASSERT_TRUE(huge.waitForLine("connected"));
    // Two devices remain and two disconnects are reported. Both are awaited, since the server may
    // notice a lost peer later than the peer prints its own line.
    ASSERT_TRUE(huge.waitUntil([&] { return s.DeviceIDs().size() == 2 && listener->disconnected.size() == 2; }))
        << listener->connected.join(',').toStdString() << " / " << listener->disconnected.join(',').toStdString();

    // Only the good device and the one with capped strings are left.
    const QString hugeId = idOf(QString(kMaxDeviceText, QLatin1Char('N')));
    ASSERT_FALSE(hugeId.isEmpty());
    EXPECT_EQ(s.GetDeviceDescription(hugeId).size(), kMaxDeviceText);
    EXPECT_FALSE(idOf("Good").isEmpty());
    EXPECT_TRUE(idOf("Wrong").isEmpty());
    send(s, zuvForm("AfterFaults"));
    ASSERT_TRUE(good.waitUntil([&] { return lastFormName(good) == "AfterFaults"; }));
}

TEST_F(LivePreviewServerTest, WithoutPasswordTheServerAnswersThisMachineOnly)
{
    // An empty password limits listening to loopback, and a local peer with an empty password
    // still gets in.
    TLivePreviewServer& s = start("");
    EXPECT_TRUE(s.Manager()->ListensOnLoopbackOnly());
    PreviewPeerProcess local(port.port(), "", {"--name", "Local"});
    ASSERT_TRUE(local.waitForLine("connected"));
    // Setting a password on the running server is enough to open it to other machines; no restart
    // is needed.
    s.SetServerPassword("now");
    EXPECT_FALSE(s.Manager()->ListensOnLoopbackOnly());
}

TEST_F(LivePreviewServerTest, AnAppInThisProcessGetsTheNewestFormsInOrder)
{
    // A preview app made of the same class library, in this process (so
    // that the worker's way to the wire also runs under ThreadSanitizer,
    // which cannot start the peer program).
    TLivePreviewServer& s = start("same");
    TTetheringManager manager;
    manager.SetDiscoveryPort(port.port());
    // This manager searches but does not answer, so the single profile expected below is the
    // server's and not its own.
    manager.SetAnswersDiscovery(false);
    manager.SetPassword("same");
    TTetheringAppProfile app;
    // The group ties both sides together: it has to equal the server's for the two profiles to
    // meet.
    app.SetGroup(TLivePreviewServer::GroupName);
    app.SetEnabled(true);
    // What the server shows for a device comes from these resources. The platform is an integer,
    // and 5 is checked below as "Linux".
    const QList<std::pair<QString, TResourceValue>> values = {{"DeviceName", TResourceValue::FromString("Inside")},
                                                              {"DeviceDescription", TResourceValue::FromString("")},
                                                              {"Version", TResourceValue::FromString("1")},
                                                              {"DevicePlatform", TResourceValue::FromInteger(5)}};
    for (const auto& [name, value] : values)
        app.AddResource(TTetheringRemoteKind::Shared, TRemoteResourceType::Data, name)->SetValue(value);
    app.SetManager(&manager);
    QStringList forms;
    // Notes the forms in the order of arrival and passes over updates of other resources.
    app.OnResourceUpdated = [&](QObject*, const TRemoteResource& r) {
        if (r.Name == TLivePreviewServer::StreamName) forms << readBackName(r.Value.AsStream());
    };
    QList<TTetheringProfileInfo> found;
    // A flag of its own, because a search that finds nothing also ends and would leave the list
    // just as empty as before.
    bool ended = false;
    manager.OnEndProfilesDiscovery = [&](QObject*, const QList<TTetheringProfileInfo>& list) {
        found = list;
        ended = true;
    };
    manager.DiscoverManagers(300);
    // Both ends live in this process, so the wait has to run the event loop between checks for
    // callbacks delivered through it. The condition is tried once more after the 20-second limit,
    // and that result is returned.
    auto wait = [](const std::function<bool()>& done) {
        QDeadlineTimer deadline(20000);
        while (!done() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(2);
        }
        return done();
    };
    ASSERT_TRUE(wait([&] { return ended; }));
    ASSERT_EQ(found.size(), 1);
    ASSERT_TRUE(app.Connect(found[0]));
    ASSERT_TRUE(wait([&] { return s.DeviceIDs().size() == 1; }));
    EXPECT_EQ(LivePreviewCommon::PlatformName(s.GetDevicePlatform(s.DeviceIDs().value(0))), QStringLiteral("Linux"));
    // Told again that the same profile connected, the server keeps one
    // device, refreshed, and its listeners hear it again.
    s.ConnectedProfile(s.Profile()->ConnectedProfiles().value(0));
    EXPECT_EQ(s.DeviceIDs().size(), 1);
    EXPECT_EQ(s.GetDeviceName(s.DeviceIDs().value(0)), QStringLiteral("Inside"));
    // One call came from the real connection and one from the repeated report, which makes two for
    // a single device.
    EXPECT_EQ(listener->connected.size(), 2);

    // Three forms in a row: whatever the worker skips, the app never gets
    // an older one after a newer one, and the last it gets is the third.
    const QStringList names = {"Form1", "Form2", "Form3"};
    for (const QString& name : names) send(s, zuvForm(name));
    ASSERT_TRUE(wait([&] { return !forms.isEmpty() && forms.last() == "Form3"; })) << forms.join(',').toStdString();
    // Each form must have a higher position in names than the one before it, so Form1, Form3
    // passes (0 < 2), while Form3, Form2 or the same form twice fails. A single form has no pair
    // to compare.
    for (qsizetype i = 1; i < forms.size(); ++i)
        EXPECT_LT(names.indexOf(forms[i - 1]), names.indexOf(forms[i])) << forms.join(',').toStdString();
    // Every stream must be accounted for: if Form2 was skipped, two published and one dropped give
    // 3. It is awaited because the app can receive the last form before the worker has counted it.
    EXPECT_TRUE(wait([&] { return s.Worker()->Published() + s.Worker()->Stack().Dropped() == 3; }));
    // The callback writes to forms, a local destroyed before app, so the profile is detached while
    // both still exist.
    app.SetManager(nullptr);
}
