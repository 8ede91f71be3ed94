// The multi-tier server's web registrations: the palette, the units the
// file dispatchers need, the web-broker wizard's answers in order, and
// what the host's report lists.
#include "tierwebwizards/DSDuvEvidarReg.h"

#include "hostcore/Registrations.h"
#include "hostdesign/DesignRegistry.h"
#include "hostdesign/IDERegistry.h"
#include "hostdesign/ModuleCreation.h"
#include "hosttierserverdesign/TierServerExperts.h"
#include "kxtest/HostReport.h"
#include "kxtest/PackageUnits.h"
#include "kxtest/QtPrinters.h"
#include "loom/Dialogs.h"
#include "rezaveza/ServerComponents.h"

#include <QCheckBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A package's lines in the host's report, apart from the gallery categories
// (which another package loaded before may have made).
QStringList withoutCategories(const QStringList& lines, QStringList& categories)
{
    // Splits the lines in one pass and keeps their order: category lines are appended to the
    // caller's list, the others are returned.
    QStringList rest;
    for (const QString& line : lines)
        (line.startsWith(QLatin1String("  gallery category: ")) ? categories : rest) << line;
    return rest;
}

using namespace DSDuvEvidarReg;

// Gives each test its own registry, an empty dialog script and a temporary start directory, and
// clears created modules and open projects afterwards.
class TierWebWizardsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Points the startup directory at the temporary folder; the wizard test expects its new
        // project file there.
        qputenv("KPX_STARTUP_DIR", dir.path().toUtf8());
        // Drops answers left over from earlier, which would otherwise be given to this test's
        // dialogs.
        kx::DialogScript::clear();
        hook = kx::installDesignRegistry();
        // Runs after the hook is installed, so that the registrations land in this test's
        // registry.
        Register();
    }
    void TearDown() override
    {
        finalization();
        // finalization() also released the wizard type, which Register() does not add again.
        // Calling initialization() here restores it for the tests that follow.
        initialization();
        hook.reset();
        kx::DialogScript::clear();
        kx::clearCreatedModules();
        kx::clearOpenDocModules();
        kx::closeAllProjects();
    }
    // Collects the units that the selection editors matching the selected object ask for. The list
    // keeps duplicates, so a unit reported twice would be seen.
    QStringList requiredUnits(TComponent& root, TPersistent* selected)
    {
        // The designer is built over the given root, since the editor scans that root's
        // components.
        IPtr<IDesigner> designer(new TRootDesigner(&root));
        IPtr<IDesignerSelections> sel(new TDesignerSelections);
        sel->Add(selected);
        QStringList units;
        for (const IPtr<ISelectionEditor>& e : GetSelectionEditors(sel, designer))
            e->RequiresUnits([&](const QString& u) { units << u; });
        return units;
    }
    kx::RegistrationHandle hook;
    QTemporaryDir dir;
};

// Also fixes the order on the page, which is the order in Register().
TEST_F(TierWebWizardsTest, TheComponentsGoOnTheServerPage)
{
    QStringList names;
    for (const TPaletteEntry& e : PaletteEntries(sRezaVezaServerPalettePage))
        names << QString::fromLatin1(e.Class->ClassName);
    EXPECT_EQ(names, (QStringList{QStringLiteral("TDSHTTPService"), QStringLiteral("TDSHTTPServiceFileDispatcher"),
                                  QStringLiteral("TDSHTTPWebDispatcher")}));
    // Type 2 comes from initialization(), not from the Register() call in SetUp().
    EXPECT_TRUE(SupportedWizardTypes().contains(2));
}

// Adds dispatchers step by step to one root and keeps asking with the same selected one, which has
// no handler itself.
TEST_F(TierWebWizardsTest, ADispatchHandlerRequiresTheCommonUnitOnce)
{
    TComponent root;
    auto* plain = new TDSHTTPServiceFileDispatcher(&root);
    // A dispatcher without handlers requires nothing.
    EXPECT_EQ(requiredUnits(root, plain), QStringList());
    auto* handled = new TDSHTTPServiceFileDispatcher(&root);
    handled->AfterDispatch = [](const QString&, bool&) {};
    auto* before = new TDSHTTPServiceFileDispatcher(&root);
    before->BeforeDispatch = [](const QString&, bool&) {};
    // Two of the three dispatchers now have a handler, one After and one Before, yet the unit is
    // listed once. The selected one is still the plain one, so the root's components decide.
    EXPECT_EQ(requiredUnits(root, plain), QStringList{sDSHTTPCommonUnit});
    // Not for other classes.
    auto* service = new TDSHTTPService(&root);
    // The handled dispatchers are still on the root, but the editor is registered for the
    // dispatcher class and so is not used for a selected service.
    EXPECT_EQ(requiredUnits(root, service), QStringList());
}

// Drives the real wizard through a scripted answer and then compares the recorded project calls,
// including their order.
TEST_F(TierWebWizardsTest, TheWebBrokerWizardPassesItsAnswersInOrder)
{
    kx::DialogAnswer a;
    // Called with the wizard's form while it is open; it pages forward, ticks HTTPS on the second
    // step and finishes.
    a.onForm = [](QWidget* w) {
        auto* form = dynamic_cast<TSimpleWizardForm*>(w);
        ASSERT_TRUE(form);
        form->NextClick();
        form->findChild<QCheckBox*>(QStringLiteral("cbHTTPS"))->setChecked(true);
        form->NextClick();
        form->FinishClick();
    };
    // The answer must be queued before the wizard starts, because the wizard is run to its end
    // inside the next call.
    kx::DialogScript::push(a);
    ExecuteWebBrokerWizard(QStringLiteral("Corvane.Personality"));
    // Apart from HTTPS these are the values the wizard offers unchanged. CreateProject and
    // CreateModules follow the last setter, so all answers are in the project before it is
    // created.
    EXPECT_EQ(kx::lastServerProjectCalls(),
              (QStringList{QStringLiteral("PlatformTypes Win32"), QStringLiteral("FrameworkType "),
                           QStringLiteral("Personality Corvane.Personality"), QStringLiteral("ProjectType StandAlone"),
                           QStringLiteral("HTTPPort 8080"), QStringLiteral("HTTPS True"),
                           QStringLiteral("ServerFeatures TCPProtocol,ServerMethodClass"),
                           QStringLiteral("SelectedClassName TComponent"), QStringLiteral("CertFileInfo ;;"),
                           QStringLiteral("WebModuleAnswer WebModule"), QStringLiteral("ApacheInfo ;"),
                           QStringLiteral("CreateProject Corvane.Personality"), QStringLiteral("CreateModules")}));
    // The wizard must also leave its project active, saved by name in the temporary startup
    // directory set in SetUp().
    const auto modules = Supports<IOTAModuleServices>(KestrixIDEServices());
    ASSERT_TRUE(modules->GetActiveProject());
    EXPECT_EQ(modules->GetActiveProject()->GetFileName(), dir.filePath(QStringLiteral("Project1.cvproj")));
}

TEST(TierWebWizardsPackage, TheHostLoadsItAndReportsItsRegistrations)
{
    // An unfinished or failed run ends the test here, with the host's error output in the message.
    const kxtest::HostReport r = kxtest::runHostReport();
    ASSERT_TRUE(r.finished);
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    // The categories are the server wizards' package's already.
    QStringList categories;
    // The wizard type comes first since it is added in initialization(). The wizard itself is
    // listed twice, once for each personality. Category lines are split off because their presence
    // depends on which packages were loaded earlier.
    EXPECT_EQ(withoutCategories(r.packageLines(QStringLiteral("tierwebwizards")), categories),
              (QStringList{QStringLiteral("  server wizard type: 2"),
                           QStringLiteral("  component: Rezaveza Server.TDSHTTPService"),
                           QStringLiteral("  component: Rezaveza Server.TDSHTTPServiceFileDispatcher"),
                           QStringLiteral("  component: Rezaveza Server.TDSHTTPWebDispatcher"),
                           QStringLiteral("  selection editor: TDSCustomHTTPServiceFileDispatcher: "
                                          "TDSCustomHTTPServiceFileDispatcherSelectionEditor"),
                           QStringLiteral("  wizard: Vantrel.NewRezaVezaWebApp"),
                           QStringLiteral("  wizard: Vantrel.NewRezaVezaWebApp")}));
    // The categories it needs, made here or by a package loaded before.
    for (const QString& c : categories)
        EXPECT_TRUE(c.startsWith(QLatin1String("  gallery category: Kestrix.Ornith."))
                    || c.startsWith(QLatin1String("  gallery category: Kestrix.Corvane.")))
            << qPrintable(c);
    // The package's name in the error output would mean the host complained about it, even with
    // exit code 0.
    EXPECT_FALSE(r.err.contains(QStringLiteral("tierwebwizards"))) << qPrintable(r.err);
}

} // namespace
