/*
 * Drives the mirror hub with a fake designer that really writes a component and fake listeners
 * that record what reaches them. A test triggers the hub through ItemsModified, EnsureStream or an
 * editor view switch, then compares two records: the designer's list of write calls and the shared
 * log of listener names. The current source module outlives a single test, so the fixture clears
 * it afterwards, and the class registration is tied to a guard object's lifetime.
 */
#include "echorelay/MirrorHub.h"
#include "echorelay/MirrorCommon.h"

#include "hostdesign/EditWindows.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Classes.h"

#include <gtest/gtest.h>

#include <memory>

using MirrorHub::TMirrorHub;

namespace {

// A root designer that writes its root as loom writes components and
// counts the writes.
class TWritingDesigner : public TRootDesigner, public IInternalRoot {
public:
    KX_INTERFACES(IDesigner, IInternalRoot)
    explicit TWritingDesigner(const QString& name) : TWritingDesigner(new TComponent(nullptr), name) {}
    QString GetRootCaption() override { return root_->Name(); }
    void GoDormant() override {}
    void Resurrect() override {}
    bool IsDormant() override { return false; }
    void SaveDormantState() override {}
    void RestoreDormantState() override {}
    // The view name is recorded before the failure check, so an empty views list proves that no
    // write was even tried.
    QByteArray WriteToStream(const QString& ViewName) override
    {
        views << ViewName;
        if (fail) throw Exception("cannot write");
        return WriteRootComponent(*root_);
    }
    IPtr<IDesigner> GetRootDesigner() override { return IPtr<IDesigner>(static_cast<IDesigner*>(this)); }
    void GetPosition(int& Left, int& Top) override { Left = Top = 0; }

    QStringList views;
    bool fail = false;

private:
    // The base class needs the component before root_ exists, so the public constructor creates it
    // and delegates here. From then on root_ owns it.
    TWritingDesigner(TComponent* root, const QString& name) : TRootDesigner(root), root_(root) { root->SetName(name); }
    std::unique_ptr<TComponent> root_;
};

// A listener that records the streams it gets.
class TRecordingListener : public TInterfacedObject, public IMirrorListener {
public:
    KX_INTERFACES(IMirrorListener)
    TRecordingListener(QString name, QStringList* log) : name_(std::move(name)), log_(log) {}
    bool CanHandleStream() override { return wants; }
    // The stream pointer is kept only to compare identities between listeners. The bytes are
    // copied at once, so the checks never read the stream after the call.
    void SendStream(TMemoryStream* Stream) override
    {
        streams << Stream;
        positions << Stream->Position();
        bytes << QByteArray(Stream->Memory(), qsizetype(Stream->Size()));
        *log_ << name_;
    }
    bool wants = true;
    QList<TMemoryStream*> streams;
    QList<qint64> positions;
    QList<QByteArray> bytes;

private:
    QString name_;
    // Shared by the listeners of one test, which is what makes the order between them visible. It
    // must outlive them.
    QStringList* log_;
};

// The class the designed roots are written as.
struct TFormClass {
    // The address of info is what gets registered and later unregistered, so this object has to
    // stay in place for as long as the class is in use.
    TFormClass()
    {
        info.ClassName = "TMirrorForm";
        RegisterClass<TComponent>(&info);
    }
    ~TFormClass() { UnRegisterClass(&info); }
    TPersistentClassInfo info;
};

IPtr<TWritingDesigner> designer(const QString& name) { return IPtr<TWritingDesigner>(new TWritingDesigner(name)); }

// The cast selects the IDesigner base of a class with several bases, and the returned pointer
// holds its own reference.
IPtr<IDesigner> asDesigner(const IPtr<TWritingDesigner>& d)
{
    return IPtr<IDesigner>(static_cast<IDesigner*>(d.get()));
}

IPtr<IMirrorListener> asListener(const IPtr<TRecordingListener>& l)
{
    return IPtr<IMirrorListener>(static_cast<IMirrorListener*>(l.get()));
}

struct MirrorHubTest : ::testing::Test {
    // The current module is global state. Left set, it would break a later test that expects
    // EnsureStream to find no module.
    void TearDown() override { kx::setCurrentSourceModule(nullptr); }
    TFormClass formClass;
    QStringList log;
    // Declared last and so destroyed first: the hub lets go of its listeners while the log and the
    // class registration still exist.
    IPtr<TMirrorHub> hub{new TMirrorHub};
};

} // namespace

TEST_F(MirrorHubTest, ListenersAreKeptOnceInTheOrderRegistered)
{
    IPtr<TRecordingListener> a(new TRecordingListener("a", &log)), b(new TRecordingListener("b", &log));
    hub->RegisterListener(asListener(a));
    hub->RegisterListener(asListener(b));
    // Neither the repeated registration nor the null below adds an entry, so the count stays at 2.
    hub->RegisterListener(asListener(a));
    hub->RegisterListener(nullptr);
    EXPECT_EQ(hub->ListenerCount(), 2);
    // Removing a listener that was never registered must leave the others alone.
    hub->UnregisterListener(IPtr<IMirrorListener>(new TRecordingListener("stranger", &log)));
    EXPECT_EQ(hub->ListenerCount(), 2);

    const auto d = designer("Form1");
    hub->ItemsModified(asDesigner(d));
    // One write, one stream object for both, in registration order, at its end.
    EXPECT_EQ(d->views, QStringList{QString()});
    EXPECT_EQ(log, (QStringList{"a", "b"}));
    ASSERT_EQ(a->streams.size(), 1);
    ASSERT_EQ(b->streams.size(), 1);
    EXPECT_EQ(a->streams[0], b->streams[0]);
    // The position equals the size, so a listener that wants to read the stream has to rewind it
    // first.
    EXPECT_EQ(a->positions[0], a->bytes[0].size());
    EXPECT_TRUE(a->bytes[0].startsWith("TPF0"));
    TComponent back(nullptr);
    // Reading the bytes back needs the written class to be registered, which the fixture's
    // formClass takes care of.
    ASSERT_NE(ReadRootComponent(a->bytes[0], 0, &back), nullptr);
    EXPECT_EQ(back.Name(), QStringLiteral("Form1"));

    hub->UnregisterListener(asListener(a));
    hub->ItemsModified(asDesigner(d));
    // The second broadcast adds only b, since a has been unregistered.
    EXPECT_EQ(log, (QStringList{"a", "b", "b"}));
}

TEST_F(MirrorHubTest, NothingIsWrittenWhenNoListenerWantsAStream)
{
    const auto d = designer("Form1");
    hub->ItemsModified(asDesigner(d)); // no listener at all
    IPtr<TRecordingListener> a(new TRecordingListener("a", &log));
    a->wants = false;
    hub->RegisterListener(asListener(a));
    hub->ItemsModified(asDesigner(d));
    // A null designer is accepted and ignored.
    hub->ItemsModified(nullptr);
    EXPECT_TRUE(d->views.isEmpty());
    EXPECT_TRUE(log.isEmpty());
    // A designer that cannot write its root is passed by.
    hub->ItemsModified(IPtr<IDesigner>(new TRootDesigner(nullptr)));
    EXPECT_TRUE(log.isEmpty());
}

// Here a is neither registered nor willing, while b is both. The log must end up as just a, which
// shows that EnsureStream looks only at its argument.
TEST_F(MirrorHubTest, EnsureStreamServesOneListenerWhateverItWants)
{
    IPtr<TRecordingListener> a(new TRecordingListener("a", &log)), b(new TRecordingListener("b", &log));
    a->wants = false;
    hub->RegisterListener(asListener(b));
    // No current module: nothing.
    hub->EnsureStream(asListener(a));
    EXPECT_TRUE(log.isEmpty());

    const auto d = designer("Phone");
    kx::setCurrentSourceModule(IPtr<kx::TSourceModule>(new kx::TSourceModule("Unit1.pas", "Unit1.zuv", asDesigner(d))));
    // Checks the lookup on its own first, so that a failure below points at the hub and not at the
    // module.
    EXPECT_EQ(MirrorCommon::GetActiveFormDesigner().get(), asDesigner(d).get());
    hub->EnsureStream(asListener(a));
    EXPECT_EQ(log, QStringList{"a"});
    ASSERT_EQ(a->bytes.size(), 1);
    TComponent back(nullptr);
    ASSERT_NE(ReadRootComponent(a->bytes[0], 0, &back), nullptr);
    EXPECT_EQ(back.Name(), QStringLiteral("Phone"));
}

TEST_F(MirrorHubTest, ViewSwitchesBroadcastTheActiveFormOnlyAndAnyModifiedDesignerBroadcasts)
{
    IPtr<TRecordingListener> a(new TRecordingListener("a", &log));
    hub->RegisterListener(asListener(a));
    TEditWindow window;
    // A module without a form editor: nothing runs.
    kx::setCurrentSourceModule(IPtr<kx::TSourceModule>(new kx::TSourceModule("Plain.pas")));
    EXPECT_EQ(MirrorCommon::GetActiveFormEditor().get(), nullptr);
    // The hub is not called directly here: it hears the switch through the subscription it holds.
    SwitchEditorViews(&window);
    EXPECT_TRUE(log.isEmpty());

    const auto active = designer("Active");
    const auto other = designer("Other");
    kx::setCurrentSourceModule(IPtr<kx::TSourceModule>(new kx::TSourceModule("U.pas", "U.zuv", asDesigner(active))));
    SwitchEditorViews(&window);
    ASSERT_EQ(a->bytes.size(), 1);
    EXPECT_EQ(active->views.size(), 1);
    // A designer that is not the active one still broadcasts its own root.
    hub->ItemsModified(asDesigner(other));
    ASSERT_EQ(a->bytes.size(), 2);
    EXPECT_EQ(other->views.size(), 1);
    EXPECT_EQ(active->views.size(), 1);
    // The hub's view-switch subscription ends with it.
    hub = nullptr;
    SwitchEditorViews(&window);
    EXPECT_EQ(a->bytes.size(), 2);
}

TEST_F(MirrorHubTest, AFailedWriteReachesTheCallerAndNoListener)
{
    IPtr<TRecordingListener> a(new TRecordingListener("a", &log));
    hub->RegisterListener(asListener(a));
    const auto d = designer("Form1");
    d->fail = true;
    // The exception leaves ItemsModified unchanged, and the write comes before any delivery, so
    // the log stays empty.
    EXPECT_THROW(hub->ItemsModified(asDesigner(d)), Exception);
    EXPECT_TRUE(log.isEmpty());
}

// Uses no fixture, because the hub under test is the one that initialization creates. The test
// therefore registers the form class itself.
TEST(MirrorHubPackage, TheHubIsAServiceExtensionAndHearsDesignNotifications)
{
    TFormClass formClass;
    MirrorHub::initialization();
    auto service = Supports<IMirrorService>(KestrixIDEServices());
    ASSERT_TRUE(service);
    // Both sides are compared as IMirrorService pointers, because the addresses of different bases
    // of one object can differ.
    EXPECT_EQ(static_cast<IMirrorService*>(MirrorHub::Hub()), service.get());
    QStringList log;
    IPtr<TRecordingListener> a(new TRecordingListener("a", &log));
    service->RegisterListener(asListener(a));
    const auto d = designer("Form1");
    NotifyDesignNotifications([&](IDesignNotification& n) { n.ItemsModified(asDesigner(d)); });
    EXPECT_EQ(log, QStringList{"a"});
    MirrorHub::finalization();
    EXPECT_FALSE(Supports<IMirrorService>(KestrixIDEServices()));
    // After finalization the same notification must no longer reach the hub, although service
    // still keeps the object alive.
    NotifyDesignNotifications([&](IDesignNotification& n) { n.ItemsModified(asDesigner(d)); });
    EXPECT_EQ(log, QStringList{"a"});
    // The last hold on the hub goes, and with it the hub's on its listeners.
    EXPECT_EQ(a->refCount(), 2);
    service = nullptr;
    EXPECT_EQ(a->refCount(), 1);
}
