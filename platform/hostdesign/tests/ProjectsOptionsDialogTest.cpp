// The host's in-memory projects (module services, project group, platform
// settings, the project manager's bracket) and its environment options
// dialog (pages by class, the page path, broadcasts 110 and 273).
#include "hostdesign/IDERegistry.h"
#include "hostdesign/OptionsDialog.h"
#include "hostdesign/ProjectAPI.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/ToolsAPI.h"

#include <gtest/gtest.h>

namespace {

TEST(HostProjects, ModuleServicesAnswerTheMainGroupAndActiveProject)
{
    // ms is taken once and held to the end. The last check still asks it after its service has
    // been hidden from lookups and reset.
    const auto ms = Supports<IOTAModuleServices>(KestrixIDEServices());
    ASSERT_TRUE(ms);
    EXPECT_FALSE(ms->MainProjectGroup());
    EXPECT_FALSE(ms->GetActiveProject());

    const IPtr<IOTAProject> a = kx::newProject("/w/app.oproj", "Android");
    const IPtr<IOTAProject> b = kx::newProject("/w/lib.oproj");
    EXPECT_EQ(a->GetProjectName(), "app");
    EXPECT_EQ(a->GetCurrentPlatform(), "Android");
    // Opening a project makes it the active one: after a and then b, b answers at first, until
    // SetActiveProject moves the choice back to a. Opening the first project also brings the main
    // group into being, which was null above.
    kx::openProject(a);
    kx::openProject(b);
    const auto group = ms->MainProjectGroup();
    ASSERT_TRUE(group);
    EXPECT_EQ(group->GetProjectCount(), 2);
    EXPECT_EQ(group->GetProject(0), a);
    // Index 2 is one past the end of a group of two. It gives a null pointer and does not throw.
    EXPECT_FALSE(group->GetProject(2));
    EXPECT_EQ(ms->GetActiveProject(), b);
    group->SetActiveProject(a);
    EXPECT_EQ(ms->GetActiveProject(), a);

    // Hiding works on the lookup by interface id, so a fresh Supports call comes back empty while
    // ms, taken earlier, stays usable.
    kx::setHostServiceHidden(IOTAModuleServices::IID, true);
    EXPECT_FALSE(Supports<IOTAModuleServices>(KestrixIDEServices()));
    kx::resetIDEServices();
    // Closing the projects takes the main group away as well, so a host without projects answers
    // null and not an empty group. It also keeps a and b out of the tests that run later in this
    // process.
    kx::closeAllProjects();
    EXPECT_FALSE(ms->MainProjectGroup());
}

TEST(HostProjects, PlatformSettingsPerPlatform)
{
    // The IPtr that newProject returns is a temporary, so from here on p alone holds the project.
    const auto p = Supports<IOTAProjectPlatforms>(kx::newProject("/w/app.oproj", "OSX64"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GetSupportedPlatforms(), QStringList{"OSX64"});
    // Support is switched per platform: adding iOSDevice64 and dropping OSX64 leaves a list of
    // one, with the platform given to newProject gone.
    p->SetSupported("iOSDevice64", true);
    p->SetSupported("OSX64", false);
    EXPECT_EQ(p->GetSupportedPlatforms(), QStringList{"iOSDevice64"});
    EXPECT_EQ(p->GetProfile("iOSDevice64"), "");
    // Profiles and SDKs are kept by platform name. One never set reads as empty text, and setting
    // iOSDevice64 leaves OSX64 empty.
    p->SetProfile("iOSDevice64", "mac");
    p->SetSDK("iOSDevice64", "iPhoneOS17.0");
    EXPECT_EQ(p->GetProfile("iOSDevice64"), "mac");
    EXPECT_EQ(p->GetProfile("OSX64"), "");
    EXPECT_EQ(p->GetSDK("iOSDevice64"), "iPhoneOS17.0");
    // Changes made through the platforms interface mark the project itself as modified, which is
    // read here through its other interface.
    EXPECT_TRUE(Supports<IOTAProject>(p)->GetModified());
}

TEST(HostProjects, OneProjectObjectAnswersBothFamilies)
{
    const IPtr<IOTAProject> p = kx::newProject("/w/Game.oproj", "Android");
    const auto custom = Supports<ICustomProject>(p);
    const auto configs = Supports<IProjectBuildConfigurations>(p);
    const auto platforms = Supports<IOTAProjectPlatforms>(p);
    ASSERT_TRUE(custom && configs && platforms);
    EXPECT_EQ(custom->GetProjectName(), "Game");
    EXPECT_EQ(custom->GetFileName(), "/w/Game.oproj");
    EXPECT_EQ(custom->GetCurrentConfiguration(), p->GetCurrentConfiguration());
    // Written through one interface and read back through the other: this fails if the two
    // families keep separate copies of the current platform.
    p->SetCurrentPlatform("iOSDevice64");
    EXPECT_EQ(custom->GetCurrentPlatform(), "iOSDevice64");
    // One list of platforms behind both interfaces.
    EXPECT_TRUE(configs->IsPlatformAvailable("Android"));
    platforms->SetSupported("Linux64", true);
    platforms->SetSupported("Android", false);
    EXPECT_TRUE(configs->IsPlatformAvailable("Linux64"));
    EXPECT_FALSE(configs->IsPlatformAvailable("Android"));
    ASSERT_TRUE(configs->Configuration("debug"));
    // Going from the custom interface back to IOTAProject must give the very pointer the test
    // started with, or comparing projects by pointer, as the group checks do, would break.
    EXPECT_EQ(Supports<IOTAProject>(custom), p);

    // A project made as a TConfigurableProject answers the module services' interface too.
    IPtr<TConfigurableProject> direct(new TConfigurableProject("Pkg"));
    direct->SetPlatforms({"Win64"});
    // The cast chooses which base interface the query starts from. The lookup has to find
    // IOTAProject from there.
    const auto asOTA = Supports<IOTAProject>(static_cast<ICustomProject*>(direct.get()));
    ASSERT_TRUE(asOTA);
    EXPECT_EQ(asOTA->GetProjectName(), "Pkg");
    EXPECT_EQ(Supports<IOTAProjectPlatforms>(asOTA)->GetSupportedPlatforms(), QStringList{"Win64"});
}

TEST(HostProjects, ProjectManagerBracketCountsOutermostEnds)
{
    const auto pm = Supports<IOTAProjectManager>(KestrixIDEServices());
    ASSERT_TRUE(pm);
    // The count belongs to the whole process and other tests may have raised it, so the checks
    // compare against this starting value.
    const int before = kx::projectManagerUpdateCount();
    pm->BeginUpdate();
    pm->BeginUpdate();
    // Two begins and one end leave a depth of 1. The update count moves only when the depth gets
    // back to 0.
    pm->EndUpdate();
    EXPECT_EQ(kx::projectManagerUpdateDepth(), 1);
    EXPECT_EQ(kx::projectManagerUpdateCount(), before);
    pm->EndUpdate();
    pm->EndUpdate(); // unbalanced: ignored
    EXPECT_EQ(kx::projectManagerUpdateDepth(), 0);
    EXPECT_EQ(kx::projectManagerUpdateCount(), before + 1);
}

// A page that logs the broadcasts it gets and refuses OK a set number of times.
class Page : public TPropertySheet {
public:
    Page(TComponent* owner, QStringList* log, const QString& name, int refusals)
        : TPropertySheet(owner), log_(log), name_(name), refusals_(refusals)
    {}
    // The page writes to the log while it is being destroyed, so the list behind log_ has to
    // outlive the page.
    ~Page() override { *log_ << name_ + " freed"; }
    void PageShown() override { *log_ << name_ + " shown"; }
    // A result other than 0 refuses the message. The call is logged before the decision, so
    // refused rounds show in the log too.
    qintptr PropertySheetBroadcast(int msg, qintptr param) override
    {
        *log_ << QString("%1 %2 %3").arg(name_).arg(msg).arg(param);
        // Only validation uses up a refusal. With refusals at 1 the first OK gets 1 and the next
        // gets 0; the closing broadcast always gets 0.
        if (msg == cmPropertySheetValidate && refusals_ > 0) {
            --refusals_;
            return 1;
        }
        return 0;
    }

private:
    QStringList* log_;
    QString name_;
    int refusals_;
};

class AddIn : public TAddInOptions {
public:
    using TAddInOptions::TAddInOptions;
    void CustomizeDialog(QStringList& sheets) override
    {
        // A class already in the list is not added again, so the second page, which also has a
        // factory, is listed once.
        if (!sheets.contains("TSecondPage")) sheets << "TSecondPage";
    }
};
// RegisterAddInOptions fills this through its address, and unregistering sets it back to null. The
// test does not delete it.
AddIn* gAddIn = nullptr;

TEST(HostOptionsDialog, OpensAtThePagePathAndBroadcastsValidateAndClose)
{
    // The factories capture this list by reference, so they must be unregistered before the test
    // returns.
    QStringList log;
    RegisterPropertySheetFactory("TFirstPage", "Environment.First",
                                 [&](TComponent* o) { return new Page(o, &log, "first", 1); });
    RegisterPropertySheetFactory("TSecondPage", "Deployment.Second",
                                 [&](TComponent* o) { return new Page(o, &log, "second", 0); });
    TEnvironmentOptions::RegisterAddInOptions<AddIn>("AddIn", &gAddIn);
    ASSERT_TRUE(gAddIn);

    // Opened at the second page, the user also looks at the first one: the
    // first refuses one OK and keeps the dialog open.
    QList<TModalResult> answers = {mrOk, mrOk};
    QStringList listed;
    QStringList tree;
    // The runner plays the user. It is called again after a refused OK, which is why two mrOk
    // answers are needed: the first is turned down by the first page, the second closes the
    // dialog.
    kx::setOptionsDialogRunner([&](kx::OptionsDialogState& s) {
        listed = s.pageClasses;
        tree = s.pagePaths;
        if (s.attempts == 1) {
            EXPECT_EQ(s.pages.size(), 1);
            TPropertySheet* second = s.selected;
            // An unknown path given to ShowPage returns null and leaves the selection alone,
            // unlike an unknown path given when the dialog opens.
            EXPECT_EQ(s.ShowPage("nowhere"), nullptr);
            EXPECT_EQ(s.selected, second);
            // Page paths are matched ignoring case. This call also makes the first page, which
            // then stands before the second in pages although it was made later.
            TPropertySheet* first = s.ShowPage("ENVIRONMENT.FIRST");
            EXPECT_EQ(s.selected, first);
            EXPECT_EQ(s.pages, (QList<TPropertySheet*>{first, second})); // in list order
            EXPECT_EQ(s.ShowPage("Deployment.Second"), second);          // made once
        }
        // Once the prepared answers run out, Cancel ends the dialog instead of letting it ask
        // forever.
        return answers.isEmpty() ? mrCancel : answers.takeFirst();
    });
    EXPECT_TRUE(TEnvironmentOptions::Edit(DefaultEnvironmentOptionsDialog, "deployment.second"));
    EXPECT_EQ(listed, QStringList({"TFirstPage", "TSecondPage"}));
    EXPECT_EQ(tree, QStringList({"Environment.First", "Deployment.Second"}));
    // The three "shown" entries come from opening and from the two successful ShowPage calls. In
    // the refused round the second page is still asked after the first has said no. Message 273
    // carries 1 for OK.
    EXPECT_EQ(log, QStringList({"second shown", "first shown", "second shown", "first 110 0",
                                "second 110 0", // first refuses: stays open
                                "first 110 0", "second 110 0", "first 273 1", "second 273 1", "second freed",
                                "first freed"})); // freed in the order they were made
    EXPECT_EQ(kx::lastOptionsDialogPage(), "deployment.second");

    // A page never shown is neither made nor told how the dialog closed; an
    // unknown path opens the first page.
    log.clear();
    kx::setOptionsDialogRunner([](kx::OptionsDialogState&) { return mrOk; });
    EXPECT_TRUE(EditEnvironmentOptions(DefaultEnvironmentOptionsDialog, "Deployment.Second"));
    EXPECT_EQ(log, QStringList({"second shown", "second 110 0", "second 273 1", "second freed"}));
    log.clear();
    kx::setOptionsDialogRunner([](kx::OptionsDialogState&) { return mrCancel; });
    EXPECT_FALSE(EditEnvironmentOptions(DefaultEnvironmentOptionsDialog, "nowhere"));
    // Cancel skips validation: no 110 is sent, and 273 carries 0.
    EXPECT_EQ(log, QStringList({"first shown", "first 273 0", "first freed"}));

    // Without a runner (a headless host) the dialog closes with Cancel.
    kx::setOptionsDialogRunner(nullptr);
    log.clear();
    EXPECT_FALSE(EditEnvironmentOptions(DefaultEnvironmentOptionsDialog, "Environment.First"));
    EXPECT_EQ(log.first(), "first shown");

    // The add-in and the factories live in registries that outlast this test, so they are taken
    // out by hand before log goes out of scope.
    TEnvironmentOptions::UnregisterAddInOptions("AddIn");
    EXPECT_FALSE(gAddIn);
    UnregisterPropertySheetFactory("TFirstPage");
    UnregisterPropertySheetFactory("TSecondPage");
    EXPECT_FALSE(kx::registeredPropertySheets().contains("TFirstPage"));
}

} // namespace
