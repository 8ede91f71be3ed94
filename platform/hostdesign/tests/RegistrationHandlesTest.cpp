// Handles that take registrations away, and the removal of what a package
// left registered (kx::removeRegistrationsOf) for every kind the host records.
#include "hostdesign/RegistrationHandles.h"
#include "hostcore/EnvOptions.h"
#include "hostcore/HostEvents.h"
#include "hostcore/Registrations.h"
#include "hostdesign/DesignerDevices.h"
#include "hostdesign/EditorAPI.h"
#include "hostdesign/EditorViews.h"
#include "hostdesign/Gallery.h"
#include "hostdesign/IDERegistry.h"
#include "hostdesign/MainMenu.h"
#include "hostdesign/PlatformAPI.h"
#include "hostdesign/ProjectManagerNodes.h"
#include "hostdesign/ToolsAPI.h"
#include "rtl/Exceptions.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Declared only for these tests, so an answer to Supports<IProbe> comes from a probe that a test
// registered itself.
struct IProbe : IInterface {
    KX_INTERFACE(IProbe, IInterface, "{C3E1A0D2-7B44-4F0A-8E0C-2D5A9B7F6E21}");
    virtual QString Tag() = 0;
};

// Counts its live instances through the caller's int. A test reads that count to learn whether the
// host dropped its last reference, which the list of records alone can't show. The int must
// outlive every probe.
class TProbe : public TInterfacedObject, public IProbe {
public:
    TProbe(QString tag, int* alive) : tag_(std::move(tag)), alive_(alive) { ++*alive_; }
    ~TProbe() override { --*alive_; }
    KX_INTERFACES(IProbe)
    QString Tag() override { return tag_; }

private:
    QString tag_;
    int* alive_;
};

// The bodies are empty because the tests count registrations, not calls. The class name matters,
// though: the notifier is recorded under "(anonymous namespace)::TProbeNotifier", so renaming or
// moving the class changes a text that a test expects.
class TProbeNotifier : public TInterfacedObject, public IOTAIDENotifier {
public:
    KX_INTERFACES(IOTAIDENotifier)
    void AfterSave() override {}
    void BeforeSave() override {}
    void Destroyed() override {}
    void Modified() override {}
    void FileNotification(TOTAFileNotification, const QString&, bool&) override {}
    void BeforeCompile(const IPtr<IInterface>&, bool&) override {}
    void AfterCompile(bool) override {}
};

class TProbeMessageNotifier : public TInterfacedObject, public IOTAMessageNotifier {
public:
    KX_INTERFACES(IOTAMessageNotifier)
    void AfterSave() override {}
    void BeforeSave() override {}
    void Destroyed() override {}
    void Modified() override {}
    void MessageGroupAdded(const QString&) override {}
    void MessageGroupDeleted(const QString&) override {}
};

// Its id string, "Probe.Wizard", is the name under which the host records it; the removal test
// expects the line "wizard Probe.Wizard".
class TProbeWizard : public TInterfacedObject, public IOTAWizard {
public:
    KX_INTERFACES(IOTAWizard)
    void AfterSave() override {}
    void BeforeSave() override {}
    void Destroyed() override {}
    void Modified() override {}
    QString GetIDString() override { return QStringLiteral("Probe.Wizard"); }
    QString GetName() override { return QStringLiteral("Probe"); }
    TWizardState GetState() override { return wsEnabled; }
    void Execute() override {}
};

// The cast picks the IProbe side of the object before the pointer is widened to IInterface. The
// returned pointer holds the only reference, so once it is handed over, the registration alone
// keeps the probe alive.
IPtr<IInterface> probe(const QString& tag, int* alive)
{
    return IPtr<IInterface>(static_cast<IProbe*>(new TProbe(tag, alive)));
}

// Asks the services object anew on each call and keeps no reference afterwards, so the check
// itself doesn't keep a probe alive. An empty text means that no probe answers, so tests give
// their probes tags that aren't empty.
QString probeTag()
{
    const IPtr<IProbe> p = Supports<IProbe>(KestrixIDEServices());
    return p ? p->Tag() : QString();
}

// The item has no owner yet. Either the host takes it over when it is added to a menu, or the
// caller must free it.
TMenuItem* newItem(const QString& name)
{
    auto* item = new TMenuItem;
    item->SetName(name);
    item->SetCaption(name);
    return item;
}

// Made without an owning component, unlike the action in the handle test that belongs to a module.
TAction* newAction(const QString& name)
{
    auto* action = new TAction;
    action->SetName(name);
    return action;
}

// One "kind name" line for each record of the package, such as "service ProbeA". An empty package
// name asks for what was registered outside any PackageScope.
QStringList recordsOf(const QString& package)
{
    QStringList r;
    for (const auto& x : kx::registrationsOf(package)) r << x.kind + QLatin1Char(' ') + x.name;
    return r;
}

// Each test starts from fresh services, a fresh main menu and no records, so it can compare record
// counts with plain numbers. Services and records are cleared again afterwards, to leave nothing
// to later tests.
class RegistrationHandlesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kx::resetIDEServices();
        kx::resetMainMenu(true);
        kx::clearRegistrations();
    }
    void TearDown() override
    {
        kx::resetIDEServices();
        kx::clearRegistrations();
    }
    // A member and not a local, so it is still there when TearDown resets the services and the
    // last probes count themselves down.
    int alive = 0;
};

} // namespace

TEST_F(RegistrationHandlesTest, ExtensionHandleRemovesWhenResetAssignedOverOrDestroyed)
{
    {
        // Whatever is registered while this object lives is recorded under "pkg", which is how
        // recordsOf finds it.
        kx::PackageScope scope(QStringLiteral("pkg"));
        kx::ExtensionHandle h = kx::addExtension(probe(QStringLiteral("a"), &alive), QStringLiteral("ProbeA"));
        EXPECT_GE(h.index(), 0);
        EXPECT_EQ(probeTag(), QStringLiteral("a"));
        EXPECT_EQ(recordsOf(QStringLiteral("pkg")), QStringList{QStringLiteral("service ProbeA")});

        // The right side runs first, so for a moment both probes are registered. The assignment
        // then removes the old one: the count goes 1, 2, 1, and only ProbeB stays on record.
        h = kx::addExtension(probe(QStringLiteral("b"), &alive), QStringLiteral("ProbeB")); // a goes
        EXPECT_EQ(probeTag(), QStringLiteral("b"));
        EXPECT_EQ(alive, 1);
        EXPECT_EQ(recordsOf(QStringLiteral("pkg")), QStringList{QStringLiteral("service ProbeB")});

        // Moving hands the registration over without removing it. The source becomes empty, reads
        // as false and has index -1, so resetting it must not touch what the new handle holds.
        kx::ExtensionHandle moved = std::move(h);
        EXPECT_FALSE(h);
        EXPECT_EQ(h.index(), -1);
        h.reset(); // empty: nothing happens
        EXPECT_EQ(probeTag(), QStringLiteral("b"));
        // The services held the last reference to b, so removing the registration also destroys
        // the probe and the count falls to 0.
        moved.reset();
        EXPECT_EQ(alive, 0);
        EXPECT_EQ(probeTag(), QString());
        moved.reset(); // twice: nothing happens

        // Never reset by hand: the end of the block destroys the handle, and the checks after it
        // expect the probe, the extension and its record to be gone.
        kx::ExtensionHandle scoped = kx::addExtension(probe(QStringLiteral("c"), &alive));
        EXPECT_EQ(alive, 1);
    }
    EXPECT_EQ(alive, 0) << "destroyed with its handle";
    EXPECT_EQ(kx::extensionCount(), 0);
    EXPECT_TRUE(kx::registrations().isEmpty());
}

TEST_F(RegistrationHandlesTest, NotifierHandlesRemoveFromTheirService)
{
    const IPtr<IKestrixIDEServices> ide = KestrixIDEServices();
    // The service to register with is passed in, and the handle remembers it for the removal. The
    // message notifier below goes the same way through its own service.
    kx::NotifierHandle ideHandle =
        kx::addNotifier(Supports<IOTAServices>(ide), IPtr<IOTAIDENotifier>(new TProbeNotifier));
    kx::NotifierHandle msgHandle =
        kx::addNotifier(Supports<IOTAMessageServices>(ide), IPtr<IOTAMessageNotifier>(new TProbeMessageNotifier));
    EXPECT_EQ(kx::IDENotifiers().Count(), 1);
    // Both services draw from one index space, so one number can't mean two notifiers.
    EXPECT_NE(ideHandle.index(), msgHandle.index());
    EXPECT_EQ(kx::registrations().size(), 2);
    ideHandle.reset();
    EXPECT_EQ(kx::IDENotifiers().Count(), 0);
    EXPECT_EQ(kx::registrations().size(), 1);
    msgHandle.reset();
    EXPECT_TRUE(kx::registrations().isEmpty());
    // A null notifier isn't registered, and the handle comes back empty.
    EXPECT_FALSE(kx::addNotifier(Supports<IOTAServices>(ide), IPtr<IOTAIDENotifier>()));
}

TEST_F(RegistrationHandlesTest, MenuItemAndActionHandlesFreeWhatTheyHold)
{
    // Owns the action, so that the test can later free the action behind its handle's back.
    TComponent module;
    auto* action = new TAction(&module);
    action->SetName(QStringLiteral("ProbeCommand"));
    // The host's list isn't empty to begin with, so the later check compares with this count and
    // not with zero.
    const int hostActions = kx::HostActionList()->ActionCount(); // the host's own ("actnCompDummy")
    kx::ActionHandle actionHandle = kx::addAction(action);
    // The action is in the host's list already; adding the menu item binds it again.
    kx::MenuItemHandle itemHandle =
        kx::addActionMenu(QStringLiteral("ToolsMenu"), action, newItem(QStringLiteral("ProbeItem")), true, true);
    EXPECT_EQ(kx::HostActionList()->FindAction(QStringLiteral("ProbeCommand")), action);
    EXPECT_EQ(kx::HostMainMenu()->FindItem(QStringLiteral("ProbeItem")), itemHandle.get());
    // No PackageScope is open here, so the records stand under the empty package name.
    EXPECT_EQ(recordsOf(QString()),
              (QStringList{QStringLiteral("action ProbeCommand"), QStringLiteral("menu item ProbeItem")}))
        << "the action bound once more is recorded once";

    // Takes away the item alone. The action stays listed and recorded, because its own handle
    // still holds it.
    itemHandle.reset();
    EXPECT_EQ(kx::HostMainMenu()->FindItem(QStringLiteral("ProbeItem")), nullptr);
    EXPECT_EQ(recordsOf(QString()), QStringList{QStringLiteral("action ProbeCommand")});

    // Freed by its owner first: the record goes, the handle has nothing left.
    module.DestroyComponents();
    // The handle notices that its action was destroyed and gives null instead of a dangling
    // pointer, so the reset further down can't free the action a second time.
    EXPECT_EQ(actionHandle.get(), nullptr);
    EXPECT_EQ(kx::HostActionList()->ActionCount(), hostActions);
    EXPECT_EQ(kx::HostActionList()->FindAction(QStringLiteral("ProbeCommand")), nullptr);
    EXPECT_TRUE(kx::registrations().isEmpty());
    actionHandle.reset();

    // Refused: the item stays the caller's.
    const std::unique_ptr<TMenuItem> stray(newItem(QStringLiteral("Stray")));
    // Declared before the call that throws. The assignment is never reached, so the handle must
    // still be empty afterwards, and the unique_ptr frees the item.
    kx::MenuItemHandle refused;
    EXPECT_THROW(refused = kx::addActionMenu(QStringLiteral("NoSuchItem"), nullptr, stray.get()), Exception);
    EXPECT_EQ(refused.get(), nullptr);
}

TEST_F(RegistrationHandlesTest, WhatAPackageLeftIsRemovedAndNamedInOrder)
{
    const IPtr<IKestrixIDEServices> ide = KestrixIDEServices();
    // The test keeps its own reference, so the wizard outlives its removal; the check below looks
    // at the host's list of wizards and not at the object's life.
    IPtr<TProbeWizard> wizard(new TProbeWizard);
    TMenuItem* item = nullptr;
    kx::ActionHandle listed; // outlives what it holds
    {
        // These are mostly the plain registration calls, which return no handle. Nothing undoes
        // them when the scope ends, so the records must carry all that is needed to remove them.
        kx::PackageScope scope(QStringLiteral("leaver"));
        AddOTAExtension(probe(QStringLiteral("left"), &alive), QStringLiteral("ProbeService"));
        Supports<IOTAServices>(ide)->AddNotifier(IPtr<IOTAIDENotifier>(new TProbeNotifier));
        item = newItem(QStringLiteral("LeftItem"));
        // One call, two records: first the action, then the menu item. The nine registering calls
        // in this block therefore give ten lines in the expected list.
        Supports<INTAServices>(ide)->AddActionMenu(QStringLiteral("ToolsMenu"), newAction(QStringLiteral("LeftAction")),
                                                   item);
        // Held by a handle as well as by the package's record, to show that the removal by package
        // and the handle don't get in each other's way.
        listed = kx::addAction(newAction(QStringLiteral("ListedAction")));
        RegisterPackageWizard(wizard);
        RegisterDesktopFormClass(QStringLiteral("TLeftForm"), QStringLiteral("LeftSection"),
                                 QStringLiteral("LeftForm"));
        RegisterPropertySheetClass(QStringLiteral("TLeftPage"));
        kx::setKnownPlatforms(kx::standardPlatformNames());
        PlatformManager().Add(IPtr<IOTAPlatform>(
            new TBasePlatform(QStringLiteral("Left64"), QStringLiteral("Left"), QStringLiteral("/"), 0)));
        // Recorded with the kind "notifier" and a fixed name, since a bare function has no name of
        // its own to show.
        RegisterEnvSave([](TInitializeEnvFileSave&) {});
    }
    kx::ExtensionHandle other;
    {
        kx::PackageScope scope(QStringLiteral("stayer"));
        // A second package offering the same interface. Its probe must survive the removal below,
        // which goes by package name and not by what is registered.
        other = kx::addExtension(probe(QStringLiteral("stays"), &alive), QStringLiteral("StayService"));
    }

    // Gives one "kind name" line for each record, in the order in which they were registered.
    const QStringList removed = kx::removeRegistrationsOf(QStringLiteral("leaver"));
    EXPECT_EQ(removed, (QStringList{QStringLiteral("service ProbeService"),
                                    QStringLiteral("notifier (anonymous namespace)::TProbeNotifier"),
                                    QStringLiteral("action LeftAction"), QStringLiteral("menu item LeftItem"),
                                    QStringLiteral("action ListedAction"), QStringLiteral("wizard Probe.Wizard"),
                                    QStringLiteral("view LeftForm"), QStringLiteral("option page TLeftPage"),
                                    QStringLiteral("platform Left64"),
                                    QStringLiteral("notifier environment options save hook")}));
    // Two probes were alive before, "left" and "stays".
    EXPECT_EQ(alive, 1) << "only the other package's service is left";
    EXPECT_EQ(probeTag(), QStringLiteral("stays"));
    EXPECT_EQ(kx::IDENotifiers().Count(), 0);
    EXPECT_EQ(kx::HostMainMenu()->FindItem(QStringLiteral("LeftItem")), nullptr);
    EXPECT_EQ(kx::HostActionList()->FindAction(QStringLiteral("ListedAction")), nullptr);
    // The handle was never reset; it lost its action when the package's records were removed.
    EXPECT_EQ(listed.get(), nullptr);
    listed.reset(); // gone already: nothing happens
    EXPECT_TRUE(kx::registeredWizards().isEmpty());
    EXPECT_TRUE(kx::registeredDesktopForms().isEmpty());
    EXPECT_TRUE(kx::registeredPropertySheets().isEmpty());
    EXPECT_FALSE(PlatformManager().PlatformExists(QStringLiteral("Left64")));
    EXPECT_EQ(recordsOf(QStringLiteral("stayer")), QStringList{QStringLiteral("service StayService")});
    EXPECT_TRUE(kx::removeRegistrationsOf(QStringLiteral("leaver")).isEmpty()) << "nothing left the second time";
}

TEST_F(RegistrationHandlesTest, ARemovalThatRaisesIsNamedAndTheOthersStillGo)
{
    int removed = 0;
    {
        kx::PackageScope scope(QStringLiteral("p"));
        // Recorded directly with removal functions of the test's own, so that the middle one can
        // be made to raise.
        kx::recordRegistration(QStringLiteral("view"), QStringLiteral("A"), [&] { ++removed; });
        kx::recordRegistration(QStringLiteral("view"), QStringLiteral("B"),
                               [] { throw Exception(QStringLiteral("cannot")); });
        kx::recordRegistration(QStringLiteral("view"), QStringLiteral("C"), [&] { ++removed; });
    }
    // The exception from B is caught inside and turned into text on B's line. C is removed all the
    // same, so the counter ends at 2 while three lines come back.
    const QStringList lines = kx::removeRegistrationsOf(QStringLiteral("p"));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("view A"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("view B (removing it failed: "))) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral("cannot"))) << lines[1].toStdString();
    EXPECT_EQ(removed, 2);
    // B's record is dropped too, although its removal raised, so it isn't tried a second time.
    EXPECT_TRUE(kx::registrations().isEmpty());
}

// A unit's list of handles takes its registrations away newest first, once,
// and goes on past a removal that raises; the helpers for wizards, option
// pages, views, default forms and event handlers each undo what they did.
TEST_F(RegistrationHandlesTest, AListTakesEverythingAwayNewestFirst)
{
    // Declared before the list, because the handles write to it by reference and may still do so
    // while the list is being destroyed.
    QStringList order;
    kx::RegistrationList list;
    // Four handles go in and the empty one is dropped, which leaves three.
    list << kx::RegistrationHandle([&] { order << QStringLiteral("a"); }) << kx::RegistrationHandle()
         << kx::RegistrationHandle([&] {
                order << QStringLiteral("b");
                throw Exception(QStringLiteral("cannot"));
            })
         << kx::RegistrationHandle([&] { order << QStringLiteral("c"); });
    EXPECT_EQ(list.size(), 3) << "an empty handle is not kept";
    // Runs c, then b, which raises, then still a. Only after that does the exception reach the
    // caller.
    EXPECT_THROW(list.reset(), Exception);
    EXPECT_EQ(order, (QStringList{QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")}));
    EXPECT_TRUE(list.empty());
    // The list was emptied although the first reset raised, so this one neither raises nor runs
    // anything.
    list.reset();
    EXPECT_EQ(order.size(), 3) << "taken away once";

    {
        kx::RegistrationList scoped;
        scoped << kx::RegistrationHandle([&] { order << QStringLiteral("d"); });
        // The handles now belong to the new list alone. Its end removes d, and the list moved from
        // has nothing to remove.
        kx::RegistrationList moved = std::move(scoped);
        EXPECT_TRUE(scoped.empty());
    }
    EXPECT_EQ(order.last(), QStringLiteral("d")) << "destroying the list takes its registrations away";
}

TEST_F(RegistrationHandlesTest, HelpersUndoWhatTheyRegister)
{
    // The host may have idle handlers of its own, so later counts are compared with this one.
    const int idleBefore = kx::HostIdle().Count();
    // Both variables stand before the list: the idle handler writes to one by reference, and the
    // address of the other is given to the desktop form's registration.
    int called = 0;
    int field = 0;
    kx::RegistrationList list;
    {
        kx::PackageScope scope(QStringLiteral("pkg"));
        // Five helpers are called, but the one for the null wizard returns an empty handle, so the
        // list keeps four.
        list << kx::addWizard(IPtr<IOTAWizard>()) // none: nothing registered
             << kx::addOptionPage(QStringLiteral("TProbePage"), QStringLiteral("Probe.Page"),
                                  [](TComponent*) { return nullptr; })
             << kx::addDesktopForm(QStringLiteral("TProbeView"), QStringLiteral("ProbeView"),
                                   QStringLiteral("ProbeView"), &field)
             << kx::addDefaultForm(QStringLiteral("TProbeView")) << kx::addHandler(kx::HostIdle(), [&] { ++called; });
    }
    EXPECT_EQ(list.size(), 4);
    EXPECT_TRUE(kx::registeredPropertySheets().contains(QStringLiteral("TProbePage")));
    ASSERT_EQ(kx::registeredDesktopForms().size(), 1);
    EXPECT_EQ(kx::registeredDesktopForms()[0].className, QStringLiteral("TProbeView"));
    EXPECT_EQ(kx::registeredDefaultForms(), QStringList{QStringLiteral("TProbeView")});
    EXPECT_EQ(kx::HostIdle().Count(), idleBefore + 1);
    // Raises the event once, to show that the handler is really called and not merely counted.
    kx::HostIdle().Send();
    EXPECT_EQ(called, 1);

    list.reset();
    EXPECT_FALSE(kx::registeredPropertySheets().contains(QStringLiteral("TProbePage")));
    EXPECT_TRUE(kx::registeredDesktopForms().isEmpty());
    EXPECT_TRUE(kx::registeredDefaultForms().isEmpty());
    EXPECT_EQ(kx::HostIdle().Count(), idleBefore);
    // Sent again after the removal: a handler still connected would bring the counter to 2.
    kx::HostIdle().Send();
    EXPECT_EQ(called, 1);
    // The handles took the package's records away along with the registrations, so a removal by
    // package finds nothing to repeat.
    EXPECT_TRUE(kx::removeRegistrationsOf(QStringLiteral("pkg")).isEmpty()) << "nothing left for the loader";
}

// A handle whose registration was made over since (the same key registered
// again, by the same handle assigned over or by someone else) leaves the
// newer registration alone; the newer handle then takes it away.
TEST_F(RegistrationHandlesTest, AHandleTakesAwayOnlyItsOwnRegistration)
{
    // The cases below refer to this list, the category and the fake pointers by reference, so all
    // three must outlive the loop.
    TActionList actions;
    const auto category =
        GalleryCategoryManager()->AddCategory(nullptr, QStringLiteral("Probe.Category"), QStringLiteral("Probe"), 0);
    // Variant 1 gives address 16 and variant 2 gives 32: distinct and not null, which is all a
    // comparison needs.
    const auto fake = [](int v) {
        return reinterpret_cast<TDidUzaEnvOptions*>(quintptr(v) * 16);
    }; // compared, never used
    // One kind of registration: add() registers the same key each time, and current() asks the
    // host what that key holds now. A new kind of handle gets its check by adding a row here.
    struct Case {
        const char* what;
        // Called with 1 and then 2. Where nothing in the registration can differ, as for the
        // editor view, the number is ignored and current() can only say "set".
        std::function<kx::RegistrationHandle(int variant)> add;
        std::function<QString()> current; // empty: nothing registered
    };
    const Case cases[] = {
        {"environment options",
         [&](int v) {
             return kx::addEnvOptions(QStringLiteral("ProbeOS"), QStringLiteral("Probe.Personality"),
                                      [&fake, v] { return fake(v); });
         },
         [&] {
             TDidUzaEnvOptions* p =
                 PlatformManager().GetEnvOptions(QStringLiteral("ProbeOS"), QStringLiteral("Probe.Personality"));
             // Turns the pointer back into the variant that was registered; an unknown or null
             // pointer counts as nothing registered.
             return p == fake(1) ? QStringLiteral("1") : p == fake(2) ? QStringLiteral("2") : QString();
         }},
        {"device attribute",
         [](int v) { return kx::addDeviceAttribute(QStringLiteral("ProbeDefine"), QString::number(v), 7); },
         [] { return TDesignerDeviceManager::DeviceAttribute(QStringLiteral("ProbeDefine"), 7); }},
        {"editor view",
         [](int) {
             return kx::addEditView({QStringLiteral("ProbeView"), {}, {}, {}});
         },
         [] {
             return EditViewManager()->IsRegistered(QStringLiteral("ProbeView")) ? QStringLiteral("set") : QString();
         }},
        {"editor action list", [&](int v) { return kx::addActionList(&actions, 0, 0, {}, QString::number(v)); },
         [] { return kx::editorActionLists().isEmpty() ? QString() : kx::editorActionLists().first().category; }},
        {"gallery item",
         [&](int v) {
             // Takes the first registration away by its key before the second is made. The first
             // handle then outlives its own registration and must not mistake the newer item of
             // the same id for it.
             UnregisterNewHandler(QStringLiteral("ProbeItem")); // someone took it away before
             return kx::addNewHandler(QStringLiteral("ProbeItem"), QStringLiteral("TProbeItem"), {}, {category},
                                      QString(), QString::number(v), true, QString());
         },
         [] {
             for (const TNewItemInfo& i : RegisteredNewItems())
                 if (i.id == QLatin1String("ProbeItem")) return i.caption;
             return QString();
         }},
        {"form template",
         [](int v) {
             return kx::addProjFormTemplateClass(QStringLiteral("Probe.Personality"), QStringLiteral("Probe"),
                                                 QString::number(v), {});
         },
         [] {
             // Read from the records: a name like "2 Probe.Personality Probe" ends as wanted and
             // gives "2", its first word.
             for (const kx::Registration& r : kx::registrations())
                 if (r.kind == QLatin1String("form template")
                     && r.name.endsWith(QLatin1String(" Probe.Personality Probe")))
                     return r.name.section(QLatin1Char(' '), 0, 0);
             return QString();
         }},
        {"property sheet class",
         [](int) {
             // As with the gallery item, the class is unregistered by name first, so the first
             // handle is left holding something already gone.
             UnregisterPropertySheetClass(QStringLiteral("TProbeSheet")); // someone took it away before
             return kx::addPropertySheetClass(QStringLiteral("TProbeSheet"));
         },
         [] {
             return kx::registeredPropertySheets().contains(QStringLiteral("TProbeSheet")) ? QStringLiteral("set")
                                                                                           : QString();
         }},
        {"project menu",
         [](int v) {
             return kx::addProjectMenu(QStringLiteral("ProbeMenu"),
                                       [v](const IPtr<IModelContainer>&) { return TProjectMenuCommands(v, nullptr); });
         },
         [] {
             TProjectMenuManager& m = TProjectMenuManager::Instance();
             // The name stays listed while any registration holds it.
             if (!m.IsRegistered(QStringLiteral("ProbeMenu")) || !m.MenuNames().contains(QStringLiteral("ProbeMenu")))
                 return QString();
             // The serial tells two registrations of one name apart, so an unchanged serial shows
             // that the newer one wasn't touched.
             return QString::number(m.MenuSerial(QStringLiteral("ProbeMenu")));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kx::RegistrationHandle first = c.add(1);
        EXPECT_FALSE(c.current().isEmpty());
        kx::RegistrationHandle second = c.add(2);
        // Remembered and not written out, since the cases answer with different texts: "2", "set"
        // or a serial number.
        const QString afterSecond = c.current();
        EXPECT_FALSE(afterSecond.isEmpty());
        // The step under test. A handle that removed by key alone would take the second
        // registration away here, and current() would turn empty.
        first.reset();
        EXPECT_EQ(c.current(), afterSecond) << "the newer registration stays";
        second.reset();
        EXPECT_EQ(c.current(), QString());
    }
    EXPECT_FALSE(TProjectMenuManager::Instance().MenuNames().contains(QStringLiteral("ProbeMenu")))
        << "the last registration takes the name off the list";
    // The fixture makes no reset of the gallery itself, so the category added above is cleared
    // here.
    kx::resetGallery();
}
