/*
 * Checks how the host's services object answers for an interface: by its own services first, then
 * by extensions, the newest before older ones. The tests add and remove extensions and notifiers
 * by index, and follow each step both in what Supports finds and in the records kept for each
 * package. Small services and logging notifiers stand in for those of real packages. Services,
 * records and notifier lists are shared by the whole process, so the fixture resets the services
 * around each case and clears the records before it.
 */
#include "hostcore/MessageView.h"
#include "hostcore/Registrations.h"
#include "hostdesign/NotifierList.h"
#include "hostdesign/PlatformAPI.h"
#include "hostdesign/ToolsAPI.h"

#include <gtest/gtest.h>

namespace {

// A small interface in two versions: I2 extends I1.
struct ITestService1 : IInterface {
    KX_INTERFACE(ITestService1, IInterface, "{0E8C4B7A-2F16-4C4B-9D53-6E1D8A3C2B01}");
    virtual QString Who() = 0;
};
struct ITestService2 : ITestService1 {
    KX_INTERFACE(ITestService2, ITestService1, "{0E8C4B7A-2F16-4C4B-9D53-6E1D8A3C2B02}");
    virtual int Version() = 0;
};
// No class here implements it, so asking for it shows that an unknown interface gets no answer.
struct IOther : IInterface {
    KX_INTERFACE(IOther, IInterface, "{0E8C4B7A-2F16-4C4B-9D53-6E1D8A3C2B03}");
};

// Reports its own destruction through the flag, when one is given, so that a test can see that the
// last reference is gone. The flag must outlive the object.
class TOldService : public TInterfacedObject, public ITestService1 {
public:
    explicit TOldService(QString who, bool* freed = nullptr) : who_(std::move(who)), freed_(freed) {}
    ~TOldService() override
    {
        if (freed_) *freed_ = true;
    }
    KX_INTERFACES(ITestService1)
    QString Who() override { return who_; }

private:
    QString who_;
    bool* freed_;
};

// Names only the newer interface; being found by the older one as well is what the version test
// relies on.
class TNewService : public TInterfacedObject, public ITestService2 {
public:
    explicit TNewService(QString who) : who_(std::move(who)) {}
    KX_INTERFACES(ITestService2)
    QString Who() override { return who_; }
    int Version() override { return 2; }

private:
    QString who_;
};

class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kx::resetIDEServices();
        kx::clearRegistrations();
    }
    void TearDown() override
    {
        kx::resetIDEServices();
        // The environment options outlive a reset of the services: the
        // option a case sets goes back to unset.
        kx::setEnvironmentOption(QStringLiteral("VirtualScreenPosition"), QVariant());
    }
};

} // namespace

TEST_F(ServicesTest, HostServicesAnswerByTheirIds)
{
    IPtr<IKestrixIDEServices> ide = KestrixIDEServices();
    ASSERT_TRUE(ide);
    EXPECT_TRUE(Supports<IOTAServices>(ide));
    EXPECT_TRUE(Supports<INTAServices>(ide));
    EXPECT_TRUE(Supports<IOTAMessageServices>(ide));
    EXPECT_TRUE(Supports<IOTAPlatformServices>(ide));
    // The same question asked by the id itself, as a caller without the C++ type would put it.
    EXPECT_TRUE(ide->SupportsService(TGUID::parse("{8209041F-F37F-4570-88B8-6C310FFFF81A}")));
    EXPECT_FALSE(Supports<IOther>(ide));
    EXPECT_EQ(Supports<IOTAServices>(ide)->GetBaseRegistryKey(), QStringLiteral("Software\\Vantrel\\KPX\\20.0"));

    // Hides one service by its id; the others must go on answering.
    kx::setHostServiceHidden(INTAServices::IID, true);
    EXPECT_FALSE(Supports<INTAServices>(KestrixIDEServices()));
    EXPECT_TRUE(Supports<IOTAServices>(KestrixIDEServices()));
    // Now the services object as a whole is missing, and callers get null. The fixture's reset
    // brings it back for the next case.
    kx::setIDEServicesAvailable(false);
    EXPECT_FALSE(KestrixIDEServices());
}

TEST_F(ServicesTest, ExtensionsAreFoundByIdAndOlderVersionNewestFirst)
{
    bool oldFreed = false;
    int oldIdx = -1;
    int newIdx = -1;
    {
        kx::PackageScope scope(QStringLiteral("connectionprofiles"));
        oldIdx = AddOTAExtension(
            IPtr<IInterface>(static_cast<ITestService1*>(new TOldService(QStringLiteral("old"), &oldFreed))));
    }
    {
        kx::PackageScope scope(QStringLiteral("toolkitregistry"));
        newIdx = AddOTAExtension(IPtr<IInterface>(static_cast<ITestService2*>(new TNewService(QStringLiteral("new")))));
    }
    ASSERT_GE(oldIdx, 0);
    ASSERT_NE(oldIdx, newIdx);
    IPtr<IKestrixIDEServices> ide = KestrixIDEServices();

    // The newest extension answers the older interface version too.
    IPtr<ITestService1> s1 = Supports<ITestService1>(ide);
    ASSERT_TRUE(s1);
    EXPECT_EQ(s1->Who(), QStringLiteral("new"));
    IPtr<ITestService2> s2 = Supports<ITestService2>(ide);
    ASSERT_TRUE(s2);
    EXPECT_EQ(s2->Version(), 2);
    EXPECT_FALSE(Supports<IOther>(ide));

    const auto regs = kx::registrations();
    ASSERT_EQ(regs.size(), 2);
    EXPECT_EQ(regs[0].package, QStringLiteral("connectionprofiles"));
    EXPECT_EQ(regs[0].kind, QStringLiteral("service"));
    // No name was given when the extension was added, so the record is named after its class.
    EXPECT_TRUE(regs[0].name.contains(QStringLiteral("TOldService"))) << regs[0].name.toStdString();

    // With the newest gone, the older extension answers again. It implements only the first
    // version, so the second isn't found any more.
    RemoveOTAExtension(newIdx);
    s1 = Supports<ITestService1>(ide);
    ASSERT_TRUE(s1);
    EXPECT_EQ(s1->Who(), QStringLiteral("old"));
    EXPECT_FALSE(Supports<ITestService2>(ide));
    EXPECT_EQ(kx::registrations().size(), 1);

    // Drops the test's own reference first; it would otherwise keep the object alive, and the flag
    // would stay false after the removal.
    s1 = nullptr;
    RemoveOTAExtension(oldIdx);
    EXPECT_TRUE(oldFreed) << "the services object released the extension";
    EXPECT_FALSE(Supports<ITestService1>(ide));
    RemoveOTAExtension(oldIdx); // removed twice: nothing happens
    // An index that was never given out is ignored as well.
    RemoveOTAExtension(12345);
    EXPECT_EQ(kx::extensionCount(), 0);
}

TEST_F(ServicesTest, ExtensionIndicesStayValidWhenOthersGo)
{
    QList<int> idx;
    for (int i = 0; i < 5; ++i)
        idx << AddOTAExtension(IPtr<IInterface>(static_cast<ITestService1*>(new TOldService(QString::number(i)))),
                               QStringLiteral("svc%1").arg(i));
    // Removes svc1 and svc3 from the middle. If the indices were positions in a list, idx[3] and
    // idx[4] would now point at the wrong extensions.
    RemoveOTAExtension(idx[1]);
    RemoveOTAExtension(idx[3]);
    const int later =
        AddOTAExtension(IPtr<IInterface>(static_cast<ITestService1*>(new TOldService(QStringLiteral("5")))));
    EXPECT_FALSE(idx.contains(later)) << "indices are not reused";
    RemoveOTAExtension(later);
    // With "5" removed, the newest left is "4". Once that goes too, the answer is "2", because "3"
    // was removed earlier.
    EXPECT_EQ(Supports<ITestService1>(KestrixIDEServices())->Who(), QStringLiteral("4"));
    RemoveOTAExtension(idx[4]);
    EXPECT_EQ(Supports<ITestService1>(KestrixIDEServices())->Who(), QStringLiteral("2"));
    QStringList names;
    for (const auto& r : kx::registrations()) names << r.name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("svc0"), QStringLiteral("svc2")}));
}

TEST_F(ServicesTest, HiddenHostServiceCanBeAnsweredByAnExtension)
{
    // Answers for an interface that the host serves itself, with a platform name of its own, so
    // the list that comes back tells who answered.
    class TFakePlatforms : public TInterfacedObject, public IOTAPlatformServices {
    public:
        KX_INTERFACES(IOTAPlatformServices)
        QStringList AllPlatforms() override { return {QStringLiteral("Fake")}; }
        IPtr<IOTAPlatform> GetPlatform(const QString&) override { return {}; }
        bool IsPlatformKnown(const QString& n) override { return n == QLatin1String("Fake"); }
        QString GetPlatformDisplayName(const QString&) override { return {}; }
        bool PlatformHasDevices(const QString&, bool) override { return false; }
        QString GetProjectPlatformSDK(const QString&, const IPtr<IInterface>&) override { return {}; }
        bool PlatformSDKServes(const QString&, const QString&, int) override { return false; }
    };
    // The host knows its own platform alone, whatever an earlier case in
    // this process made it know.
    kx::setKnownPlatforms({QStringLiteral("Win32")});
    const int i = AddOTAExtension(IPtr<IInterface>(static_cast<IOTAPlatformServices*>(new TFakePlatforms)));
    // The host's own service comes first (it knows its own platform)...
    EXPECT_EQ(Supports<IOTAPlatformServices>(KestrixIDEServices())->AllPlatforms(),
              QStringList{QStringLiteral("Win32")});
    // ...unless a test hides it.
    kx::setHostServiceHidden(IOTAPlatformServices::IID, true);
    EXPECT_EQ(Supports<IOTAPlatformServices>(KestrixIDEServices())->AllPlatforms(),
              QStringList{QStringLiteral("Fake")});
    RemoveOTAExtension(i);
}

namespace {
// Writes "name:file" to a shared log, which shows both who was called and in which order.
class TCountingNotifier : public TInterfacedObject, public IOTAIDENotifier {
public:
    explicit TCountingNotifier(QStringList* log, QString name) : log_(log), name_(std::move(name)) {}
    KX_INTERFACES(IOTAIDENotifier)
    void AfterSave() override {}
    void BeforeSave() override {}
    void Destroyed() override {}
    void Modified() override {}
    void FileNotification(TOTAFileNotification, const QString& fileName, bool&) override
    {
        *log_ << name_ + QLatin1Char(':') + fileName;
        // Called after logging. It may take this notifier out of its list, so the list must hold a
        // reference until the call returns; the function being run is a member of the object.
        if (onCall) onCall();
    }
    void BeforeCompile(const IPtr<IInterface>&, bool&) override {}
    void AfterCompile(bool) override {}
    std::function<void()> onCall;

private:
    QStringList* log_;
    QString name_;
};

// Logs a group's arrival as "+name" and its removal as "-name".
class TGroupNotifier : public TInterfacedObject, public IOTAMessageNotifier {
public:
    explicit TGroupNotifier(QStringList* log) : log_(log) {}
    KX_INTERFACES(IOTAMessageNotifier)
    void AfterSave() override {}
    void BeforeSave() override {}
    void Destroyed() override {}
    void Modified() override {}
    void MessageGroupAdded(const QString& n) override { *log_ << QStringLiteral("+") + n; }
    void MessageGroupDeleted(const QString& n) override { *log_ << QStringLiteral("-") + n; }

private:
    QStringList* log_;
};
} // namespace

TEST_F(ServicesTest, NotifierListRemovalDuringIteration)
{
    QStringList log;
    // A list of the test's own, apart from the host's. It holds the only references, so the plain
    // pointers above it go stale once their notifier is removed.
    TNotifierList<IOTAIDENotifier> list;
    auto* a = new TCountingNotifier(&log, QStringLiteral("a"));
    auto* b = new TCountingNotifier(&log, QStringLiteral("b"));
    auto* c = new TCountingNotifier(&log, QStringLiteral("c"));
    const int ia = list.Add(IPtr<IOTAIDENotifier>(a));
    const int ib = list.Add(IPtr<IOTAIDENotifier>(b));
    const int ic = list.Add(IPtr<IOTAIDENotifier>(c));
    int id = -1;
    // a removes itself and b, and adds d: b is skipped, d waits for the next round.
    a->onCall = [&] {
        list.Remove(ia);
        list.Remove(ib);
        id = list.Add(IPtr<IOTAIDENotifier>(new TCountingNotifier(&log, QStringLiteral("d"))));
    };
    bool cancel = false;
    list.ForEach(
        [&](const IPtr<IOTAIDENotifier>& n) { n->FileNotification(ofnFileOpened, QStringLiteral("x"), cancel); });
    EXPECT_EQ(log, (QStringList{QStringLiteral("a:x"), QStringLiteral("c:x")}));
    // Four were added and two removed, which leaves c and d.
    EXPECT_EQ(list.Count(), 2);
    // Its index is no longer in use: the removal reports false and takes nothing else away.
    EXPECT_FALSE(list.Remove(ia));
    log.clear();
    list.ForEach(
        [&](const IPtr<IOTAIDENotifier>& n) { n->FileNotification(ofnFileOpened, QStringLiteral("y"), cancel); });
    EXPECT_EQ(log, (QStringList{QStringLiteral("c:y"), QStringLiteral("d:y")}));
    EXPECT_TRUE(list.Remove(ic));
    // d keeps the index it was given during the first round, although a, b and c have all gone
    // since.
    EXPECT_TRUE(list.Get(id));
}

TEST_F(ServicesTest, NotifiersOfTheThreeServicesShareOneIndexSpace)
{
    QStringList log;
    IPtr<IKestrixIDEServices> ide = KestrixIDEServices();
    auto ota = Supports<IOTAServices>(ide);
    auto msg = Supports<IOTAMessageServices>(ide);
    const int ideIdx = ota->AddNotifier(IPtr<IOTAIDENotifier>(new TCountingNotifier(&log, QStringLiteral("ide"))));
    const int msgIdx = msg->AddNotifier(IPtr<IOTAMessageNotifier>(new TGroupNotifier(&log)));
    EXPECT_NE(ideIdx, msgIdx);
    // The message notifier isn't among these, although its index comes from the same numbers.
    EXPECT_EQ(kx::IDENotifiers().Count(), 1);

    const int g = msg->AddMessageGroup(QStringLiteral("HTML View Errors"));
    msg->AddToolMessage(QStringLiteral("a.html"), QStringLiteral("bad"), QStringLiteral("Error"), 1, 2, g);
    EXPECT_EQ(kx::MessageView().Messages(g).size(), 1);
    msg->RemoveMessageGroup(g);
    EXPECT_EQ(log, (QStringList{QStringLiteral("+HTML View Errors"), QStringLiteral("-HTML View Errors")}));

    // Each index removes its own notifier, whichever service is asked.
    Supports<INTAServices>(ide)->RemoveNotifier(msgIdx);
    // Would log a third line if the group notifier were still registered.
    msg->AddMessageGroup(QStringLiteral("Other"));
    EXPECT_EQ(log.size(), 2);
    msg->RemoveNotifier(ideIdx);
    EXPECT_EQ(kx::IDENotifiers().Count(), 0);
    // Removing a notifier by index also drops its record, even when another service is asked to do
    // it.
    EXPECT_TRUE(kx::registrations().isEmpty());
}

TEST_F(ServicesTest, GeneralServicesAndEnvironmentOptions)
{
    auto ota = Supports<IOTAServices>(KestrixIDEServices());
    // The root directory is read from this variable, so it must be set before the first question.
    qputenv("KPX_ROOT_DIR", "/opt/kpx");
    EXPECT_EQ(ota->GetRootDirectory(), QStringLiteral("/opt/kpx"));
    // Only the macro is replaced; the backslash after it stays as it is.
    EXPECT_EQ(ota->ExpandRootMacro(QStringLiteral("$(KPX)\\bin")), QStringLiteral("/opt/kpx\\bin"));
    auto env = ota->GetEnvironmentOptions();
    EXPECT_FALSE(env->GetOptionValue(QStringLiteral("VirtualScreenPosition")).isValid());
    // Set after env was fetched: the object reads current values and is no snapshot. The next line
    // also spells the name in lower case, since names are matched without regard to case.
    kx::setEnvironmentOption(QStringLiteral("VirtualScreenPosition"), true);
    EXPECT_TRUE(env->GetOptionValue(QStringLiteral("virtualscreenposition")).toBool());
}
