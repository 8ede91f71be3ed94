// The host's report with every package loaded: each platform, personality
// with its traits and service that a package adds is listed with the
// package that added it; and two sessions of the host in one process.
#include "JourneyHost.h"

#include "kxtest/HostReport.h"

#include <gtest/gtest.h>

namespace journeys {
namespace {

// The lines of one section of the report ("Platforms:", ...), without
// their indentation.
QStringList section(const QString& report, const QString& title)
{
    QStringList lines;
    bool in = false;
    for (const QString& line : report.split(QLatin1Char('\n'))) {
        if (line == title) {
            in = true;
            continue;
        }
        if (!in) continue;
        if (!line.startsWith(QLatin1String("  "))) break;
        lines << line.mid(2);
    }
    return lines;
}

TEST(Journey, ReportListsWhatThePackagesRegister)
{
    JourneyHost host;
    EXPECT_EQ(host.errors(), QStringList());
    const QString report = host.app().report(false);

    // Every built package loaded and registered.
    const QStringList built = JourneyHost::builtPackages();
    ASSERT_FALSE(built.isEmpty()) << "no package in " << qPrintable(JourneyHost::packageFolder());
    int registered = 0;
    for (const QString& name : built) {
        if (report.contains(QStringLiteral("\n%1: registered\n").arg(name))) {
            ++registered;
            continue;
        }
        // An on-demand package is left for whoever loads it.
        EXPECT_FALSE(report.contains(QStringLiteral("\n%1: ").arg(name)))
            << qPrintable(name) << " is listed but not registered";
    }
    EXPECT_TRUE(report.startsWith(QStringLiteral("Packages: %1 loaded, 0 failed\n").arg(registered)))
        << qPrintable(report);

    EXPECT_EQ(
        section(report, QStringLiteral("Platforms:")),
        (QStringList{
            QStringLiteral("Win32 \"Windows 32-bit\" (host)"),
            QStringLiteral("Win64 \"Windows 64-bit\" (ornithwin64)"),
            QStringLiteral(
                "OSX32 \"macOS 32-bit\" (ornithmacos): build types Debug \"Normal\", AppStore \"Application Store\""),
            QStringLiteral(
                "OSX64 \"macOS 64-bit\" (ornithmacos): build types Debug \"Normal\", AppStore \"Application Store\", "
                "DeveloperID \"Developer ID\""),
            QStringLiteral("iOSSimulator \"iOS Simulator\" (ornithios): build types none"),
            QStringLiteral(
                "iOSDevice32 \"iOS Device 32-bit\" (ornithios): build types Debug \"Development\", Adhoc \"Ad hoc\""),
            QStringLiteral(
                "iOSDevice64 \"iOS Device 64-bit\" (ornithios): build types Debug \"Development\", Adhoc \"Ad hoc\", "
                "AppStore \"Application Store\""),
            QStringLiteral("Android \"Android\" (ornithandroid): build types AppStore \"Application Store\", Debug "
                           "\"Development\""),
            QStringLiteral("Linux64 \"Linux 64-bit\" (ornithlinux)"),
        }))
        << qPrintable(report);

    // Each personality with the package that added it and its traits by
    // name: the Pascal personality's own, the host's traits it gets at
    // registration, and those other packages add to it.
    const QStringList personalities = section(report, QStringLiteral("Personalities:"));
    ASSERT_EQ(personalities.size(), 4) << qPrintable(report);
    const QString pascal = personalities[0];
    EXPECT_TRUE(pascal.startsWith(QStringLiteral("Ornith.Personality (ornithworkbench): traits ")))
        << qPrintable(pascal);
    QStringList traits = pascal.section(QStringLiteral(": traits "), 1).split(QStringLiteral(", "));
    traits.sort();
    QStringList expectedTraits{// ornithworkbench: the creation trait and the traits object
                               "IProjectCreationTrait", "IDefaultOptionsTrait", "IMSBProjectCreationTrait",
                               "IExtensionsTrait", "ILegacyExtensionsTrait", "IModuleCreatorTrait", "IDebuggerTrait",
                               "IDBKDebuggerTrait", "IInheritedFormCreator", "IViewMenuToggleFormUnitItemTrait",
                               "ICompilerEnvOptionsTrait", "IActivePersonalityIconTrait", "IInstallPackagesTrait",
                               "ICreatePackageTrait", "IProjectNamingTrait", "IProjectOutputsTrait", "IDebugInfoTrait",
                               "IProjectSupportsDeploymentTrait", "IFileAssociationTrait", "IOTAHelpTrait",
                               "IOTAPersonalityHelpTrait", "ILoomHelpTrait",
                               // the host's common registration
                               "ICompilerTrait", "IOTARuntimePackagesTrait",
                               // ornithcomwizards: importing components and type libraries
                               "IImportComponentTrait", "IImportTypeLibrary", "ITypelibTrait"};
    expectedTraits.sort();
    EXPECT_EQ(traits, expectedTraits);
    EXPECT_EQ(personalities.mid(1),
              (QStringList{
                  QStringLiteral("QDK.Personality (translationstudio): traits none"),
                  QStringLiteral("Design.Personality (modelbridge): traits IProjectCreationTrait, ICompilerTrait, "
                                 "IActivePersonalityIconTrait, IMSBProjectCreationTrait"),
                  QStringLiteral(
                      "W32ResourceDLL.Personality (translationwin): traits ICompilerTrait, IProjectCreationTrait")}));

    // Each service with its package.
    EXPECT_EQ(section(report, QStringLiteral("Services:")),
              (QStringList{QStringLiteral("TMirrorHub (echorelay)"),
                           QStringLiteral("TIDEVisualizationService (graphviewservice)"),
                           QStringLiteral("TCodeTemplateManager (snippetmanager)"),
                           QStringLiteral("TDataExplorerIDEService (dbviewhost)"),
                           QStringLiteral("TCodeFormatterServices (modelbridge)"),
                           // the modeling engine's and the refactoring engine's add-ins (the refactoring
                           // engine a companion of the modeling engine), credited to the host
                           QStringLiteral("TModelEngineTest ()"), QStringLiteral("TRefactorEngine ()"),
                           QStringLiteral("TPasCodeQueryServices (ornithworkbench)"),
                           QStringLiteral("AndroidServicesManager (ornithandroidsvc)"),
                           QStringLiteral("RemoteProfileManager::TRemoteProfileManager (connectionprofiles)"),
                           QStringLiteral("PlatformSDKManager::TPlatformSDKManager (toolkitregistry)"),
                           QStringLiteral("TFindReferencesForm (restructurer)"),
                           QStringLiteral("TRefactoringForm (restructurer)"),
                           QStringLiteral("TDeploymentService (shipmentmanager)"),
                           // the to-do list, made when the main form exists
                           QStringLiteral("To-Do List (tasklist)")}))
        << qPrintable(report);
}

// Two sessions in one process (every package loaded, registered, finalized
// and unloaded, twice): the second starts from what the first left, and
// the host must have kept nothing of a package that went, so the second
// session's report is the first one's.
TEST(Journey, TheHostLoadsAndUnloadsEveryPackageTwiceInOneProcess)
{
    const kxtest::HostReport once = kxtest::runHostReport();
    ASSERT_TRUE(once.finished);
    ASSERT_EQ(once.exitCode, 0) << qPrintable(once.err);
    ASSERT_TRUE(once.out.startsWith(QStringLiteral("Packages: "))) << qPrintable(once.out);
    const kxtest::HostReport twice = kxtest::runHostReport({QStringLiteral("--repeat"), QStringLiteral("2")});
    ASSERT_TRUE(twice.finished);
    EXPECT_EQ(twice.exitCode, 0) << qPrintable(twice.err);
    EXPECT_EQ(twice.out, once.out);
}

} // namespace
} // namespace journeys
