// Notifications: notifier slots 3, 4 and 5, then the class-wide events;
// the shared switch that silences every instance; removed notifiers keep
// the other indices.
#include "SDKTestSupport.h"

namespace {

// Records what TPlatformSDKManager reports and compares the order of the reports with the expected
// one. A Listener appends tagged lines to a list owned by the test, and the hooks on the
// class-wide events append to that same list, so a single comparison shows notifiers running
// before events. The list is declared ahead of the managers and hooks, so it is destroyed after
// them.
class Listener : public TInterfacedObject, public IOTAPlatformSDKNotifier {
public:
    KX_INTERFACES(IOTAPlatformSDKNotifier)
    explicit Listener(QStringList* log, QString tag) : log_(log), tag_(std::move(tag)) {}
    void PlatformSDKChanged(const OTASDK& s) override { *log_ << tag_ + " changed " + s->GetName(); }
    void PlatformSDKAdded(const OTASDK& s) override { *log_ << tag_ + " added " + s->GetName(); }
    void PlatformSDKRemoved(const OTASDK& s) override { *log_ << tag_ + " removed " + s->GetName(); }

private:
    QStringList* log_;
    QString tag_;
};

class PlatformSDKNotify : public SDKTest {};

TEST_F(PlatformSDKNotify, NotifiersThenEventsInOrder)
{
    QStringList log;
    TPlatformSDKManager mgr(nullptr);
    const int first = mgr.AddNotifier(IPtr<IOTAPlatformSDKNotifier>(new Listener(&log, "n1")));
    const int second = mgr.AddNotifier(IPtr<IOTAPlatformSDKNotifier>(new Listener(&log, "n2")));
    EventHook added(TPlatformSDKManager::Events().PlatformSDKAdded,
                    [&](const OTASDK& s) { log << "ev added " + s->GetName(); });
    EventHook changed(TPlatformSDKManager::Events().PlatformSDKChanged,
                      [&](const OTASDK& s) { log << "ev changed " + s->GetName(); });
    EventHook removed(TPlatformSDKManager::Events().PlatformSDKRemoved,
                      [&](const OTASDK& s) { log << "ev removed " + s->GetName(); });
    const OTASDK sdk = mgr.AddPlatformSDK(described("S", "Android"));
    log.clear(); // the copy's values came in through its setters
    sdk->SetVersion("33");
    EXPECT_EQ(log, (QStringList{"n1 changed S", "n2 changed S", "ev changed S"}));
    log.clear();
    // Only n1 goes. The index returned for n2 is not renumbered, and n2 still reports the removal
    // ahead of the event.
    mgr.RemoveNotifier(first);
    mgr.RemovePlatformSDK(sdk);
    EXPECT_EQ(log, (QStringList{"n2 removed S", "ev removed S"}));
    log.clear();
    mgr.AddPlatformSDK(described("T", "Win32"));
    // Filling the added copy may log changes too, so only the presence of n2's line and the
    // event's last place are checked.
    EXPECT_TRUE(log.contains("n2 added T"));
    EXPECT_EQ(log.last(), "ev added T");
    EXPECT_GE(second, 0);
}

TEST_F(PlatformSDKNotify, DisabledForEveryInstance)
{
    QStringList log;
    TPlatformSDKManager service(nullptr);
    TPlatformSDKManager copy(nullptr);
    service.AddNotifier(IPtr<IOTAPlatformSDKNotifier>(new Listener(&log, "n")));
    EventHook added(TPlatformSDKManager::Events().PlatformSDKAdded, [&](const OTASDK&) { log << "ev"; });
    // The switch is static and outlives the test: it must be false again at the end, or later
    // tests in this process would hear nothing. The checks in between are EXPECTs, which carry on
    // after a failure.
    TPlatformSDKManager::FDisableNotifications = true;
    service.AddPlatformSDK(described("S", "Android"));
    copy.AddPlatformSDK(described("C", "Android"));
    EXPECT_TRUE(log.isEmpty());
    // Only the reports are silenced; the SDK is still added.
    EXPECT_EQ(service.GetPlatformSDKCount("Android"), 1);
    TPlatformSDKManager::FDisableNotifications = false;
}

TEST_F(PlatformSDKNotify, SDKsOutlivingTheirServiceCallNothing)
{
    OTASDK kept;
    {
        TPlatformSDKManager mgr(nullptr);
        kept = mgr.AddPlatformSDK(described("S", "Android"));
    }
    kept->SetVersion("34"); // no call into the freed service
    EXPECT_EQ(kept->GetVersion(), "34");
}

} // namespace
