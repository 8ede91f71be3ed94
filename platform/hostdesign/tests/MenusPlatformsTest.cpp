/*
 * Drives the host's menu, platform and registration services through the calls a package makes,
 * then checks the state those calls leave behind. The menu cases insert items owned by a component
 * and look them up again by name, while the platform cases change which platforms the host knows
 * and which a personality may use. Calls made inside a kx::PackageScope are recorded under that
 * package's name, and registrationsOf() reads them back in order. The menu, the known platforms
 * and the registrations outlive a single test, so fixtures and tests reset them before or after
 * use.
 */
#include "hostcore/Registrations.h"
#include "hostdesign/IDERegistry.h"
#include "hostdesign/MainMenu.h"
#include "hostdesign/PlatformAPI.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/ToolsAPI.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Lists the direct children only, in menu order, so a test can compare the positions of neighbours
// with indexOf.
QStringList childNames(TMenuItem* parent)
{
    QStringList r;
    for (int i = 0; i < parent->Count(); ++i) r << parent->Items(i)->Name();
    return r;
}

// The owner passed in frees the item, so callers hold plain pointers. An empty caption falls back
// to the name, which leaves no way to ask for an empty caption here.
TMenuItem* newItem(TComponent* owner, const QString& name, const QString& caption = QString())
{
    auto* item = new TMenuItem(owner);
    item->SetName(name);
    item->SetCaption(caption.isEmpty() ? name : caption);
    return item;
}

// Gives each menu test a freshly reset menu and an empty registration list, so positions and
// records come from that test alone.
class MenusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kx::resetMainMenu(true);
        kx::clearRegistrations();
        nta = Supports<INTAServices>(KestrixIDEServices());
        // A fatal failure in SetUp keeps the test body from running, so the bodies use nta without
        // checking it again.
        ASSERT_TRUE(nta);
    }
    IPtr<INTAServices> nta;
    // Declared after nta and therefore destroyed before it, while the menu service is still
    // referenced.
    TComponent module; // the package's command module
};

} // namespace

TEST_F(MenusTest, StandardItemsThatPackagesNameExist)
{
    // Packages find their insertion points by these names, so renaming an item in the host breaks
    // its callers. The check is an EXPECT, so one run reports each missing name rather than
    // stopping at the first.
    for (const char* name : {"ProjectBuildItem",
                             "ProjectDependenciesItem",
                             "ViewsMenu",
                             "ToolsMenu",
                             "ComponentMenu",
                             "EditMenu",
                             "FileMenu",
                             "FileSaveAllItem",
                             "ViewMessagesItem",
                             "ViewToolPaletteItem",
                             "ViewPrjMgrItem",
                             "ViewObjInspItem",
                             "ViewStructureItem",
                             "ViewWatchesItem",
                             "ViewCPUItem",
                             "ViewDebugItem",
                             "ViewDesktopsMenu",
                             "ViewWelcomePageItem",
                             "HistoryMenuItem",
                             "EditWindowSeparator",
                             "SearchIncrementalItem",
                             "RunParametersItem",
                             "RunParametersSeparator",
                             "RunGotoCursorItem",
                             "RunInspectSeparator",
                             "RunAddBreakItem",
                             "RunAddSourceBreakpointItem",
                             "RunAddAddressBreakpointItem",
                             "ProjectViewResourcesItem",
                             "ToolsGalleryItem",
                             "ParcelryMenu",
                             "CustomToolsItem"})
        EXPECT_NE(nta->FindMenuItem(QString::fromLatin1(name)), nullptr) << name;
    // A name that is not in the menu gives null, not an exception. The next test inserts an item
    // of this very name and relies on it being absent.
    EXPECT_EQ(nta->FindMenuItem(QStringLiteral("ViewToolWindowsItem")), nullptr)
        << "packages add the Tool Windows submenu when the host has none";
}

// Each step uses the menu left by the one before: items placed as siblings, then as children, then
// moved, and at last removed with their owner. Reordering the steps changes the expected
// positions.
TEST_F(MenusTest, InsertAfterBeforeAndAsChild)
{
    TMenuItem* project = nta->FindMenuItem(QStringLiteral("ProjectMenu"));
    auto* deployAction = new TAction(&module);
    deployAction->SetName(QStringLiteral("ProjectDeployCommand"));
    deployAction->SetCaption(QStringLiteral("Deploy"));
    {
        // Only the two insertions in this block are credited to the package. Those made after the
        // closing brace do not appear in its registrations below.
        kx::PackageScope scope(QStringLiteral("connectionprofiles"));
        auto* deployItem = new TMenuItem(&module); // caption from its action
        deployItem->SetName(QStringLiteral("ProjectDeployItem"));
        // With both trailing flags left out, the new item becomes the next sibling of the named
        // one: if ProjectBuildItem is at index 3, ProjectDeployItem lands at 4.
        nta->AddActionMenu(QStringLiteral("ProjectBuildItem"), deployAction, deployItem);
        nta->AddActionMenu(QStringLiteral("ProjectDependenciesItem"), nullptr,
                           newItem(&module, QStringLiteral("ProjectDeployManagerItem"), QStringLiteral("Deployment")));
    }
    const QStringList names = childNames(project);
    EXPECT_EQ(names.indexOf(QStringLiteral("ProjectDeployItem")),
              names.indexOf(QStringLiteral("ProjectBuildItem")) + 1);
    EXPECT_EQ(names.indexOf(QStringLiteral("ProjectDeployManagerItem")),
              names.indexOf(QStringLiteral("ProjectDependenciesItem")) + 1);
    // The lookup by name has to reach the inserted item, since the caption, parent and action are
    // checked on what the host finds and not on the local pointer.
    TMenuItem* deploy = nta->FindMenuItem(QStringLiteral("ProjectDeployItem"));
    ASSERT_NE(deploy, nullptr);
    EXPECT_EQ(deploy->Parent(), project) << "a sibling, not a child";
    EXPECT_EQ(deploy->Caption(), QStringLiteral("Deploy"));
    EXPECT_EQ(deploy->Action(), deployAction);

    // Before a named item, and as first or last child of a menu.
    nta->AddActionMenu(QStringLiteral("ViewDesktopsMenu"), nullptr,
                       newItem(&module, QStringLiteral("ViewToolWindowsItem")), false, false);
    // The first flag selects after (true) or before (false), the second selects child or sibling.
    // With false, false the new item sits directly in front of ViewDesktopsMenu, so its index plus
    // one is that menu's index.
    TMenuItem* views = nta->FindMenuItem(QStringLiteral("ViewsMenu"));
    EXPECT_EQ(childNames(views).indexOf(QStringLiteral("ViewToolWindowsItem")) + 1,
              childNames(views).indexOf(QStringLiteral("ViewDesktopsMenu")));
    // For a child insertion the first flag picks the end: true appends and false puts the item at
    // the front. Last goes in before First so that the final order, First then Last, comes from
    // the flags and not from the order of the calls.
    nta->AddActionMenu(QStringLiteral("ViewToolWindowsItem"), nullptr, newItem(&module, QStringLiteral("Last")), true,
                       true);
    nta->AddActionMenu(QStringLiteral("ViewToolWindowsItem"), nullptr, newItem(&module, QStringLiteral("First")), false,
                       true);
    nta->AddActionMenu(QStringLiteral("ComponentMenu"), nullptr, newItem(&module, QStringLiteral("ImportWSDLMenuItem")),
                       true, true);
    EXPECT_EQ(childNames(nta->FindMenuItem(QStringLiteral("ViewToolWindowsItem"))),
              (QStringList{QStringLiteral("First"), QStringLiteral("Last")}));
    TMenuItem* component = nta->FindMenuItem(QStringLiteral("ComponentMenu"));
    // ComponentMenu comes from the host, so the appended item is checked at Count() - 1 and the
    // test does not depend on how many items the menu starts with.
    EXPECT_EQ(component->Items(component->Count() - 1)->Name(), QStringLiteral("ImportWSDLMenuItem"));

    // Moving an item already in the menu keeps the target's place right.
    TMenuItem* first = nta->FindMenuItem(QStringLiteral("First"));
    // First is at 0 and Last at 1 before the move. Taking First out shifts Last to 0, so the place
    // after it is 1; an index worked out before the removal would be 2, past the end of the one
    // remaining item.
    nta->AddActionMenu(QStringLiteral("Last"), nullptr, first, true, false);
    EXPECT_EQ(childNames(nta->FindMenuItem(QStringLiteral("ViewToolWindowsItem"))),
              (QStringList{QStringLiteral("Last"), QStringLiteral("First")}));

    // An unknown reference name throws instead of dropping the item silently. The item X still
    // belongs to the module, so the exception does not leak it.
    EXPECT_THROW(nta->AddActionMenu(QStringLiteral("NoSuchItem"), nullptr, newItem(&module, QStringLiteral("X"))),
                 Exception);
    // The reference item exists here, so it is the null new item that causes the exception.
    EXPECT_THROW(nta->AddActionMenu(QStringLiteral("ToolsMenu"), nullptr, nullptr), Exception);

    // The first call passed an action, which is recorded ahead of its menu item. The second passed
    // null and adds just the item, which makes three records from two calls.
    const auto regs = kx::registrationsOf(QStringLiteral("connectionprofiles"));
    QStringList seen;
    for (const auto& r : regs) seen << r.kind + QLatin1Char(':') + r.name;
    EXPECT_EQ(seen,
              (QStringList{QStringLiteral("action:ProjectDeployCommand"), QStringLiteral("menu item:ProjectDeployItem"),
                           QStringLiteral("menu item:ProjectDeployManagerItem")}));

    // Freeing the package's module takes its items out of the host's menu.
    module.DestroyComponents();
    // The module's components are freed at this point, so deploy, first and deployAction must no
    // longer be followed. Only lookups by name are still valid.
    EXPECT_EQ(nta->FindMenuItem(QStringLiteral("ProjectDeployItem")), nullptr);
    EXPECT_EQ(nta->FindMenuItem(QStringLiteral("ViewToolWindowsItem")), nullptr);
}

// Calls kx::UpdateActions() directly in place of waiting for the idle loop, which makes each
// update pass happen at a known point.
TEST_F(MenusTest, ActionUpdatesRunWhenIdleThroughTheMenu)
{
    auto* action = new TAction(&module);
    // Captured by reference, so changing it between two passes changes what the same handler does.
    bool canDeploy = false;
    // The sender is the action being updated, which is what makes the static_cast valid. The
    // handler changes the action alone; the menu item follows because the two were joined by
    // AddActionMenu.
    action->OnUpdate = [&](TComponent* s) {
        nta->MenuBeginUpdate();
        static_cast<TAction*>(s)->SetVisible(canDeploy);
        nta->MenuEndUpdate();
    };
    nta->AddActionMenu(QStringLiteral("ProjectBuildItem"), action,
                       newItem(&module, QStringLiteral("ProjectDeployItem")));
    TMenuItem* item = nta->FindMenuItem(QStringLiteral("ProjectDeployItem"));
    // The first pass hides the item and the second shows it again, so a hidden item's action must
    // still get its updates. If hidden ones were skipped, the item could never come back.
    kx::UpdateActions();
    EXPECT_FALSE(item->Visible());
    canDeploy = true;
    kx::UpdateActions();
    EXPECT_TRUE(item->Visible());
}

TEST_F(MenusTest, ImagesAreAppended)
{
    // Empty icons are enough, because they count as entries and only the numbering is under test.
    TImageList mine;
    mine.Add(QIcon());
    mine.Add(QIcon());
    const int before = nta->GetImageList()->Count();
    // The result is the index of the first image added. With 10 images already present it is 10,
    // the two new ones are 10 and 11, and a package adds that offset to its own image numbers.
    EXPECT_EQ(nta->AddImages(&mine), before);
    EXPECT_EQ(nta->GetImageList()->Count(), before + 2);
}

namespace {
// The cases change the platforms the host knows, their flags, which ones a
// personality may use and the registrations; each case sets what it needs
// and leaves the host as it found it new.
class PlatformsTest : public ::testing::Test {
protected:
    // Runs even when an ASSERT ends the body early. The reset is done here and not in SetUp,
    // because the fresh-process case below must see the platforms as the program started with
    // them.
    void TearDown() override
    {
        PlatformManager().SetAvailablePlatforms(sOrnithPersonality, {});
        kx::setKnownPlatforms({QStringLiteral("Win32")});
        kx::clearRegistrations();
    }
};
} // namespace

// What the host knows before any package is loaded, asked in a fresh
// process (the test program run again for this case alone).
TEST_F(PlatformsTest, HostKnowsOnlyWin32UntilPackagesAddTheRest)
{
    // The threadsafe style starts the test program again for the child, whereas a plain fork would
    // inherit whatever earlier tests had changed. The flag is global, so the old value is kept and
    // put back at the end.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs in the child only, so the parent learns the result through stderr and the
    // exit code. Exit code 3 marks a missing service, and the square brackets are escaped because
    // the expected text is a regular expression.
    EXPECT_EXIT(
        {
            auto ps = Supports<IOTAPlatformServices>(KestrixIDEServices());
            if (!ps) std::_Exit(3);
            std::fprintf(stderr, "known [%s] Win32 %d Win64 %d Android %d registrations %d\n",
                         qPrintable(ps->AllPlatforms().join(QLatin1Char(','))),
                         int(ps->IsPlatformKnown(QStringLiteral("Win32"))),
                         int(ps->IsPlatformKnown(QStringLiteral("Win64"))),
                         int(ps->IsPlatformKnown(QStringLiteral("Android"))), int(kx::registrations().size()));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "known \\[Win32\\] Win32 1 Win64 0 Android 0 registrations 0\n")
        << "the host's own platform is no package's registration";
    GTEST_FLAG_SET(death_test_style, style);
}

TEST_F(PlatformsTest, NineKnownPlatformsWithTheirAnswers)
{
    auto ps = Supports<IOTAPlatformServices>(KestrixIDEServices());
    ASSERT_TRUE(ps);
    // Must come before the queries: the results of GetPlatform further down are used without a
    // check and would be null for an unknown platform.
    kx::setKnownPlatforms(kx::standardPlatformNames());
    EXPECT_EQ(ps->AllPlatforms(), kx::standardPlatformNames());
    // Spells the list out instead of trusting the function against itself. The order matters as
    // well, since platforms added later are placed by it.
    EXPECT_EQ(kx::standardPlatformNames(),
              (QStringList{QStringLiteral("Win32"), QStringLiteral("Win64"), QStringLiteral("OSX32"),
                           QStringLiteral("OSX64"), QStringLiteral("iOSSimulator"), QStringLiteral("iOSDevice32"),
                           QStringLiteral("iOSDevice64"), QStringLiteral("Android"), QStringLiteral("Linux64")}));
    EXPECT_TRUE(ps->IsPlatformKnown(QStringLiteral("Android")));
    // Platform names are matched with their case, unlike the personality names tested further
    // down.
    EXPECT_FALSE(ps->IsPlatformKnown(QStringLiteral("android")));
    EXPECT_FALSE(ps->IsPlatformKnown(QStringLiteral("Linux32")));
    EXPECT_EQ(ps->GetPlatformDisplayName(QStringLiteral("iOSDevice64")), QStringLiteral("iOS Device 64-bit"));
    // An unknown name gives an empty display name and not the name itself, so a caller that wants
    // a fallback has to supply it.
    EXPECT_EQ(ps->GetPlatformDisplayName(QStringLiteral("Nope")), QString());
    auto osx = ps->GetPlatform(QStringLiteral("OSX64"));
    ASSERT_TRUE(osx);
    EXPECT_EQ(osx->GetId(), 4096);
    EXPECT_EQ(osx->GetPathDelim(), QStringLiteral("/"));
    EXPECT_TRUE(osx->IsRemoteProfileRequiredToCompile());
    EXPECT_FALSE(ps->GetPlatform(QStringLiteral("Win64"))->IsSDKRequiredToCompile());
    EXPECT_TRUE(ps->GetPlatform(QStringLiteral("Android"))->PlatformSupports(psMobile));
    EXPECT_FALSE(ps->GetPlatform(QStringLiteral("Linux64"))->PlatformSupports(psMobile));
}

TEST_F(PlatformsTest, KnownSetAndFlagsSetByTestsAndPackagesAddUnknownOnes)
{
    kx::clearRegistrations();
    kx::setKnownPlatforms({QStringLiteral("Win32"), QStringLiteral("Win64"), QStringLiteral("iOSDevice64")});
    EXPECT_EQ(PlatformManager().AllPlatforms(),
              (QStringList{QStringLiteral("Win32"), QStringLiteral("Win64"), QStringLiteral("iOSDevice64")}));
    // Setting the known list directly records nothing. Only the Add call within the scope below
    // leaves a registration.
    EXPECT_TRUE(kx::registrations().isEmpty());

    // A placeholder macOS platform, added the way a package does it.
    class TPlaceholder : public TBasePlatform {
    public:
        TPlaceholder() : TBasePlatform(QStringLiteral("OSX64"), QStringLiteral("macOS"), QStringLiteral("/"), 1) {}
    };
    {
        kx::PackageScope scope(QStringLiteral("connectionprofiles"));
        EXPECT_FALSE(PlatformManager().PlatformExists(QStringLiteral("OSX64")));
        // The counted pointer keeps the platform alive for the call that sets its id and the one
        // that adds it.
        IPtr<TPlaceholder> p(new TPlaceholder);
        p->SetId(4096);
        // Names are unique: the second object with the same name is refused with false, no
        // exception, and leaves no second record, which is why one registration is expected below.
        EXPECT_TRUE(PlatformManager().Add(p));
        EXPECT_FALSE(PlatformManager().Add(IPtr<TPlaceholder>(new TPlaceholder))) << "known already";
    }
    EXPECT_EQ(Supports<IOTAPlatformServices>(KestrixIDEServices())->GetPlatformDisplayName(QStringLiteral("OSX64")),
              QStringLiteral("macOS"));
    // The known list was Win32, Win64, iOSDevice64. OSX64 comes after Win64 and before iOSDevice64
    // in the standard order, so it lands at 2, where appending would have given 3.
    EXPECT_EQ(PlatformManager().AllPlatforms().indexOf(QStringLiteral("OSX64")), 2) << "standard order";
    // Fatal on a wrong size, because the next line reads element 0.
    ASSERT_EQ(kx::registrationsOf(QStringLiteral("connectionprofiles")).size(), 1);
    EXPECT_EQ(kx::registrations()[0].kind, QStringLiteral("platform"));

    IPtr<IOTAPlatform> win = PlatformManager().GetPlatform(QStringLiteral("Win64"));
    // The setters used here belong to the concrete class and not to the interface, hence the cast.
    // The pointer does not own the object; win keeps it alive.
    auto* base = dynamic_cast<TBasePlatform*>(win.get());
    ASSERT_NE(base, nullptr);
    // The first argument is the need for an SDK to compile, the second the need for one to run.
    // Different values show that the two are not mixed up.
    base->SetSDKRequired(true, false);
    base->SetAvailablePersonalities({QStringLiteral("Ornith.Personality")});
    EXPECT_TRUE(win->IsSDKRequiredToCompile());
    EXPECT_FALSE(win->IsSDKRequiredToRun());
    EXPECT_TRUE(win->IsAvailable(QStringLiteral("Ornith.Personality")));
    EXPECT_FALSE(win->IsAvailable(QStringLiteral("Corvane.Personality")));
}

TEST_F(PlatformsTest, AvailabilityByPersonalityAndPlatformsAddedToAProject)
{
    kx::clearRegistrations();
    kx::setKnownPlatforms({QStringLiteral("Win32"), QStringLiteral("Win64"), QStringLiteral("Android")});
    // Known and available are separate questions: Win64 stays known to the host but is left out of
    // this personality's list.
    PlatformManager().SetAvailablePlatforms(sOrnithPersonality, {QStringLiteral("Win32"), QStringLiteral("Android")});
    // Covers an allowed platform, a personality in lower case that still matches, a known platform
    // outside the list, a personality that was given no list, and an empty platform name.
    struct Case {
        const char* platform;
        QString personality;
        bool available;
    } cases[] = {{"Android", sOrnithPersonality, true},
                 {"Win32", QStringLiteral("ornith.personality"), true},
                 {"Win64", sOrnithPersonality, false},
                 {"Android", sCorvanePersonality, false},
                 {"", sOrnithPersonality, false}};
    for (const Case& c : cases)
        EXPECT_EQ(PlatformManager().PlatformAvailable(QString::fromLatin1(c.platform), c.personality), c.available)
            << c.platform;

    IPtr<TConfigurableProject> project(new TConfigurableProject(QStringLiteral("P")));
    project->SetPlatforms({QStringLiteral("Win32")});
    // The cast selects the project interface first, and the service receives it as a plain
    // IInterface.
    EXPECT_TRUE(PlatformManager().AddPlatformToProject(IPtr<IInterface>(static_cast<IOTAProject*>(project.get())),
                                                       QStringLiteral("Android")));
    EXPECT_TRUE(project->GetModified());
    // Adding a platform twice counts as success but changes nothing: the list checked next holds
    // Android once. True therefore means that the project has the platform, not that it was just
    // added.
    EXPECT_TRUE(PlatformManager().AddPlatformToProject(IPtr<IInterface>(static_cast<IOTAProject*>(project.get())),
                                                       QStringLiteral("Android")))
        << "already there";
    EXPECT_EQ(project->GetSupportedPlatforms(), (QStringList{QStringLiteral("Win32"), QStringLiteral("Android")}));
    // The platform has to reach the configurations too, not just the project's own list.
    for (TBuildConfiguration* c : project->Configurations())
        EXPECT_TRUE(c->Platforms().contains(QStringLiteral("Android"))) << c->Name().toStdString();
    // An empty platform name and a null project are both answered with false and no exception.
    EXPECT_FALSE(
        PlatformManager().AddPlatformToProject(IPtr<IInterface>(static_cast<IOTAProject*>(project.get())), QString()));
    EXPECT_FALSE(PlatformManager().AddPlatformToProject({}, QStringLiteral("Android")));
    PlatformManager().SetAvailablePlatforms(sOrnithPersonality, {});
}

// Supported and enabled are kept apart for each platform, and neither of them alters the project's
// own platform list.
TEST_F(PlatformsTest, OptionsConfigurationsKeepTwoFlagsPerPlatform)
{
    IPtr<TConfigurableProject> project(new TConfigurableProject(QStringLiteral("P")));
    auto configs =
        Supports<IOTAProjectOptionsConfigurations>(IPtr<IInterface>(static_cast<IOTAProject*>(project.get())));
    ASSERT_TRUE(configs);
    EXPECT_EQ(configs->BaseConfiguration(), project->Configuration(QStringLiteral("Base")));
    EXPECT_FALSE(configs->GetPlatformSupported(QStringLiteral("Android"))) << "never set";
    configs->SetPlatformSupported(QStringLiteral("Android"), true);
    // A flag can be stored for a name outside the standard list. Since it is false, the platform
    // is missing from PlatformsSupported() below, which names just those set to true.
    configs->SetPlatformSupported(QStringLiteral("WinNX32"), false);
    configs->SetPlatformEnabled(QStringLiteral("Win32"), true);
    EXPECT_TRUE(project->GetModified());
    EXPECT_TRUE(configs->GetPlatformSupported(QStringLiteral("Android")));
    EXPECT_FALSE(configs->GetPlatformEnabled(QStringLiteral("Android"))) << "the flags are apart";
    EXPECT_FALSE(configs->GetPlatformSupported(QStringLiteral("WinNX32")));
    EXPECT_EQ(project->PlatformsSupported(), QStringList{QStringLiteral("Android")});
    EXPECT_EQ(project->PlatformsEnabled(), QStringList{QStringLiteral("Win32")});
    EXPECT_TRUE(project->GetSupportedPlatforms().isEmpty()) << "the flags add no platform";

    // Passing false makes a project without configurations, so asking it for the interface gives
    // an empty pointer that callers have to check.
    IPtr<TConfigurableProject> bare(new TConfigurableProject(QStringLiteral("Q"), false));
    EXPECT_FALSE(Supports<IOTAProjectOptionsConfigurations>(IPtr<IInterface>(static_cast<IOTAProject*>(bare.get()))))
        << "offered with the configurations";
}

namespace {
// Minimal wizard that remembers whether the host told it that it was removed. The test holds its
// own reference, so the flag can still be read afterwards.
class TTestWizard : public TInterfacedObject, public IOTAWizard {
public:
    KX_INTERFACES(IOTAWizard)
    void AfterSave() override {}
    void BeforeSave() override {}
    void Destroyed() override { destroyed = true; }
    void Modified() override {}
    // This id, and not the result of GetName, is what the registration record shows.
    QString GetIDString() override { return QStringLiteral("Kestrix.WSDLWizard"); }
    QString GetName() override { return QStringLiteral("WSDL Importer"); }
    TWizardState GetState() override { return wsEnabled; }
    void Execute() override {}
    bool destroyed = false;
};

class TProfileAddIn : public TAddInOptions {
public:
    using TAddInOptions::TAddInOptions;
    void CustomizeDialog(QStringList& sheets) override
    {
        // The same page name can also be registered as a property sheet class, so the check keeps
        // a list that already has it from naming it twice.
        if (!sheets.contains(QStringLiteral("TRemoteProfilePage"))) sheets << QStringLiteral("TRemoteProfilePage");
    }
};
} // namespace

// Makes four kinds of registration under one package, then undoes each with its matching call and
// expects an empty list.
TEST(IDERegistryTest, ViewsWizardsAndOptionPagesAreRecorded)
{
    kx::clearRegistrations();
    TProfileAddIn* addIn = nullptr;
    IPtr<TTestWizard> wizard(new TTestWizard);
    int wizardIdx = -1;
    {
        kx::PackageScope scope(QStringLiteral("dbviewhost"));
        RegisterDesktopFormClass(QStringLiteral("TDataExplorerDockForm"), QStringLiteral("DataExplorerContainer"),
                                 QStringLiteral("DataExplorerDockForm"));
        wizardIdx = RegisterPackageWizard(wizard);
        // The add-in is created during this call and stored through the pointer. Unregistering
        // writes null to the same variable, so it must live as long as the registration.
        TEnvironmentOptions::RegisterAddInOptions(QStringLiteral("TRemoteProfileAddInEnvironmentOptions"), &addIn);
        RegisterPropertySheetClass(QStringLiteral("TRemoteProfilePage"));
    }
    ASSERT_NE(addIn, nullptr);
    EXPECT_EQ(addIn->Owner(), Application());
    EXPECT_EQ(TEnvironmentOptions::PropertySheets(), QStringList{QStringLiteral("TRemoteProfilePage")});
    QStringList seen;
    for (const auto& r : kx::registrationsOf(QStringLiteral("dbviewhost"))) seen << r.kind + QLatin1Char(':') + r.name;
    // Records keep the order of the calls, so moving a registration above changes this list.
    EXPECT_EQ(seen,
              (QStringList{QStringLiteral("view:DataExplorerDockForm"), QStringLiteral("wizard:Kestrix.WSDLWizard"),
                           QStringLiteral("option page:TRemoteProfileAddInEnvironmentOptions"),
                           QStringLiteral("option page:TRemoteProfilePage")}));
    EXPECT_EQ(kx::registeredDesktopForms().size(), 1);
    EXPECT_EQ(kx::registeredDesktopForms()[0].package, QStringLiteral("dbviewhost"));

    TEnvironmentOptions::UnregisterAddInOptions(QStringLiteral("TRemoteProfileAddInEnvironmentOptions"));
    EXPECT_EQ(addIn, nullptr) << "the variable is cleared when the add-in goes";
    // Removal goes by the index that registration returned, so that value has to be kept. It also
    // calls the wizard's Destroyed().
    RemovePackageWizard(wizardIdx);
    EXPECT_TRUE(wizard->destroyed);
    UnregisterDesktopFormClass(QStringLiteral("TDataExplorerDockForm"));
    UnregisterPropertySheetClass(QStringLiteral("TRemoteProfilePage"));
    EXPECT_TRUE(kx::registrations().isEmpty());
}

#include "hostdesign/MainWindow.h"

#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>

#include <memory>

TEST(MainWindowTest, MenuBarAndMessagesFollowTheHost)
{
    // The reset comes before the window is made, so that items added by earlier tests cannot show
    // up in the menu bar.
    kx::resetMainMenu(true);
    std::unique_ptr<QMainWindow> w(kx::CreateHostMainWindow());
    QStringList titles;
    // QAction::text() keeps the ampersand that marks the shortcut letter, so the expected titles
    // include it.
    for (QAction* a : w->menuBar()->actions()) titles << a->text();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("&File"), QStringLiteral("&Edit"), QStringLiteral("&Search"),
                                   QStringLiteral("&View"), QStringLiteral("&Project"), QStringLiteral("&Run"),
                                   QStringLiteral("&Component"), QStringLiteral("&Tools"), QStringLiteral("&Help")}));
    // Found by type and object name together; a change to either one gives null.
    auto* list = w->findChild<QListWidget*>(QStringLiteral("MessageView"));
    ASSERT_NE(list, nullptr);
}
