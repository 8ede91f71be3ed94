// The multi-device wizards in the running IDE: the gallery offers the
// multi-device application items and the Android service item that the
// loaded packages registered; a user picks "HD" in the application's kind
// dialog and gets a multi-device project with its program, its first form
// and its platforms, then picks "Remote Service" in the service dialog and
// gets a library project whose data module descends from TAndroidService.
// The Help menu's "Mobile Help Wizard" shows the Android help index from the
// local help folder in the walk-through window, and opens nothing outside.
// A built service is added to the application through the Android services
// manager: the user picks its files in the add-service wizard, and the
// application deploys the service library and the shared proxy library in
// Debug and Release, compiles the service's unit, carries its archive and
// lists the service; the remove wizard then takes all of it out again.
#include "JourneyHost.h"
#include "JourneySteps.h"

#include "hostcore/Settings.h"
#include "hostdesign/AndroidServicesAPI.h"
#include "hostdesign/DeploymentAPI.h"
#include "hostdesign/Gallery.h"
#include "hostdesign/MenuWizards.h"
#include "hostdesign/PlatformAPI.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/ProjectStorage.h"
#include "hostdesign/SimpleWizard.h"
#include "hostdesign/ToolsAPI.h"
#include "kxtest/ProjectFormat.h"
#include "loom/Dialogs.h"
#include "loom/Shell.h"
#include "rtl/PackageResources.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace journeys {
namespace {

// Saves the project and checks its file against the project format.
void expectProjectFormat(const IPtr<IOTAProject>& Project)
{
    kx::saveProjectFile(Project);
    const auto verdict = kxtest::projectFormatVerdict(Project->GetFileName());
    ASSERT_TRUE(verdict) << "xmllint (libxml2-utils) is installed by scripts/install-deps.sh";
    EXPECT_EQ(*verdict, QString()) << qPrintable(Project->GetFileName());
}

// The wizard shows the package's bitmap WIZARDIMAGE at its side.
void expectSidePicture(TSimpleWizardForm* Wizard, const char* Package)
{
    const QImage expected(
        kx::packageResourcePath(QLatin1String(Package), QLatin1String(kx::rtBitmap), QStringLiteral("WIZARDIMAGE")));
    ASSERT_FALSE(expected.isNull()) << Package;
    EXPECT_TRUE(Wizard->ImageLabel->isVisibleTo(Wizard));
    EXPECT_EQ(Wizard->ImageLabel->pixmap().toImage().convertToFormat(QImage::Format_ARGB32),
              expected.convertToFormat(QImage::Format_ARGB32));
}

// File > New > Other...: a gallery item of the Pascal projects chosen in
// the New Items dialog, its dialog (with the side picture of the item's
// package) answered by clicking Choice (a radio button's name) and then
// OK; answers the project the item made active.
IPtr<IOTAProject> runItem(JourneyHost& Host, const QString& Id, const QString& Choice, const char* Package)
{
    kx::DialogScript::clearAsked();
    kx::DialogAnswer answer;
    answer.onForm = [Package](QWidget* form) {
        auto* wizard = dynamic_cast<TSimpleWizardForm*>(form);
        ASSERT_TRUE(wizard);
        expectSidePicture(wizard, Package);
    };
    answer.press = QStringList{Choice, QStringLiteral("OK")};
    if (!newItemWithFileMenu(Host, QStringLiteral("Kestrix.Ornith.New"), Id, [&] { kx::DialogScript::push(answer); }))
        return {};
    QList<kx::DialogRecord> asked;
    for (const auto& r : kx::DialogScript::asked())
        if (r.caption != QLatin1String("New Items")) asked << r;
    EXPECT_FALSE(asked.isEmpty());
    if (!asked.isEmpty()) {
        EXPECT_EQ(asked[0].result, mrOk) << "the dialog was confirmed";
    }
    for (const auto& r : asked)
        if (r.kind == kx::DialogKind::Message) ADD_FAILURE() << r.text.toStdString();
    const auto modules = Supports<IOTAModuleServices>(KestrixIDEServices());
    return modules ? modules->GetActiveProject() : IPtr<IOTAProject>();
}

QString readText(const QString& Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST(Journey, AMultiDeviceApplicationAndAnAndroidServiceFromTheGallery)
{
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    const QStringList multi = VisibleNewItems(QStringLiteral("Kestrix.Ornith.MultiDevice"));
    for (const char* id : {"NewOrnithFmiApp", "NewOrnithFmiMobileHDApp", "NewOrnithFmiMobile3DApp"})
        EXPECT_TRUE(multi.contains(QLatin1String(id))) << id;
    EXPECT_TRUE(VisibleNewItems(QStringLiteral("Kestrix.Ornith.IndividualFiles"))
                    .contains(QStringLiteral("NewOrnithMobZuvForm")));
    EXPECT_TRUE(VisibleNewItems(QStringLiteral("Kestrix.Ornith.New")).contains(QStringLiteral("NewAndroidService")));

    // The multi-device application: HD chosen in its kind dialog.
    const IPtr<IOTAProject> app =
        runItem(host, QStringLiteral("NewOrnithFmiApp"), QStringLiteral("rHDZuv"), "ornithmobileforms");
    ASSERT_TRUE(app);
    const QString program = QFileInfo(app->GetFileName()).path() + QLatin1Char('/')
                            + QFileInfo(app->GetFileName()).completeBaseName() + QStringLiteral(".opr");
    EXPECT_TRUE(readText(program).contains(QStringLiteral("System.StartUpCopy"))) << qPrintable(program);
    // In the case's own start-up folder, not the working directory that
    // journeys running at once share.
    EXPECT_NE(QFileInfo(program).absolutePath(), QDir::current().absolutePath()) << qPrintable(program);
    EXPECT_EQ(AppIniFile()->ReadInteger(QStringLiteral("Globals"), QStringLiteral("WizardZuvNewMobileAppType"), -1), 0);
    const auto modules = Supports<IOTAProjectModules>(app);
    ASSERT_TRUE(modules);
    QStringList forms;
    for (int i = 0; i < modules->GetModuleCount(); ++i) forms << modules->GetModuleInfo(i).FormName;
    EXPECT_TRUE(forms.contains(QStringLiteral("Form1"))) << qPrintable(forms.join(u' '));
    const auto configs = Supports<IOTAProjectOptionsConfigurations>(app);
    ASSERT_TRUE(configs);
    for (const char* p : {"iOSDevice64", "Android", "Win32", "Win64", "OSX64"})
        EXPECT_TRUE(configs->GetPlatformSupported(QLatin1String(p))) << p;
    EXPECT_FALSE(configs->GetPlatformSupported(QStringLiteral("WinNX32")));
    const bool android = PlatformManager().PlatformAvailable(QStringLiteral("Android"), sOrnithPersonality);
    EXPECT_EQ(configs->GetPlatformEnabled(QStringLiteral("Android")), android);
    EXPECT_EQ(configs->BaseConfiguration()->GetValue(QStringLiteral("AUP_CAMERA")),
              android ? QStringLiteral("true") : QString());
    expectProjectFormat(app);

    // The Android service: a remote service chosen in its dialog.
    const IPtr<IOTAProject> service =
        runItem(host, QStringLiteral("NewAndroidService"), QStringLiteral("rRemoteService"), "ornithandroidsvc");
    ASSERT_TRUE(service);
    ASSERT_NE(service, app);
    EXPECT_EQ(Supports<ICustomProject>(service)->GetMSBuildOutputKind(), QStringLiteral("Library"));
    EXPECT_EQ(service->GetCurrentPlatform(), QStringLiteral("Android"));
    EXPECT_EQ(Supports<IOTAProjectPlatforms>(service)->GetSupportedPlatforms(), QStringList{QStringLiteral("Android")});
    const auto serviceConfigs = Supports<IOTAProjectOptionsConfigurations>(service);
    ASSERT_TRUE(serviceConfigs);
    EXPECT_EQ(serviceConfigs->BaseConfiguration()
                  ->PlatformConfiguration(QStringLiteral("Android"))
                  ->GetValue(QStringLiteral("AndroidServiceType")),
              QStringLiteral("Remote"));
    expectProjectFormat(service);
    const QString name = QFileInfo(service->GetFileName()).completeBaseName();
    const auto serviceModules = Supports<IOTAProjectModules>(service);
    ASSERT_TRUE(serviceModules);
    QStringList serviceForms;
    for (int i = 0; i < serviceModules->GetModuleCount(); ++i)
        serviceForms << serviceModules->GetModuleInfo(i).FormName;
    EXPECT_TRUE(serviceForms.contains(name + QStringLiteral("DM"))) << qPrintable(serviceForms.join(u' '));
}

void touch(const QString& Path)
{
    QDir().mkpath(QFileInfo(Path).path());
    QFile f(Path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(Path);
}

TEST(Journey, ABuiltAndroidServiceIsAddedToAnApplication)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    qputenv("KPX_STARTUP_DIR", work.path().toUtf8());
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    const IPtr<IOTAProject> app =
        runItem(host, QStringLiteral("NewOrnithFmiApp"), QStringLiteral("rHDZuv"), "ornithmobileforms");
    ASSERT_TRUE(app);
    const IPtr<IOTAProject> service =
        runItem(host, QStringLiteral("NewAndroidService"), QStringLiteral("rLocalService"), "ornithandroidsvc");
    ASSERT_TRUE(service);
    const auto deployment = Supports<IProjectDeployment>(app);
    ASSERT_TRUE(deployment) << "the deployment package attaches a deployment list";
    expectProjectFormat(app);
    expectProjectFormat(service);
    const auto manager = Supports<IOTAAndroidServicesManager>(KestrixIDEServices());
    ASSERT_TRUE(manager) << "the service package added its manager";

    // What building the service left behind.
    const QString name = QFileInfo(service->GetFileName()).completeBaseName();
    const QString so =
        Supports<ICustomProject>(service)->GetOutputFile(QStringLiteral("Debug"), QStringLiteral("Android"));
    const QString jar = QFileInfo(so).path() + QLatin1Char('/') + name + QStringLiteral(".jar");
    QString pas;
    for (const QString& f : Supports<ICustomProject>(service)->GetProjectFileList())
        if (f.endsWith(QLatin1String(".pas"))) pas = f;
    ASSERT_FALSE(pas.isEmpty()) << "the service's data-module unit";
    for (const QString& f : {so, jar, pas})
        if (!QFileInfo::exists(f)) touch(f);
    const auto env = Supports<IOTAServices>(KestrixIDEServices())->GetEnvironmentOptions();
    env->SetOptionValue(QStringLiteral("OpenAddedProjectFiles"), true);
    // The application builds for Android as Debug (its project options).
    Supports<IOTAProjectOptionsConfigurations>(app)
        ->BaseConfiguration()
        ->PlatformConfiguration(QStringLiteral("Android"))
        ->SetValue(QStringLiteral("BT_BuildType"), QStringLiteral("Debug"));

    // The wizard: files picked by hand.
    kx::DialogScript::clearAsked();
    kx::DialogAnswer answer;
    answer.onForm = [&](QWidget* form) {
        auto* wizard = dynamic_cast<TSimpleWizardForm*>(form);
        ASSERT_TRUE(wizard);
        expectSidePicture(wizard, "ornithandroidsvc");
        auto* manual = form->findChild<QRadioButton*>(QStringLiteral("RBManually"));
        ASSERT_TRUE(manual);
        manual->click();
        wizard->NextClick();
        const struct {
            const char* edit;
            QString file;
        } edits[] = {{"edSOFilePath", so},
                     {"edJarFilePath", jar},
                     {"edDataModulePath", pas},
                     {"edProjectFilePath", service->GetFileName()}};
        for (const auto& e : edits) {
            auto* edit = form->findChild<QLineEdit*>(QString::fromLatin1(e.edit));
            ASSERT_TRUE(edit) << e.edit;
            edit->setText(e.file);
        }
        EXPECT_TRUE(wizard->FinishButton->isEnabled());
        wizard->FinishClick();
    };
    kx::DialogScript::push(answer);
    EXPECT_TRUE(manager->ExecuteAddServiceWizard(app, QString()));
    for (const auto& r : kx::DialogScript::asked())
        if (r.kind == kx::DialogKind::Message) ADD_FAILURE() << r.text.toStdString();

    // Four deployment entries: the service and the proxy library per configuration.
    const QString proxy = QStringLiteral("$(KPX)\\lib\\android\\debug\\libProxyAndroidService.so");
    EXPECT_EQ(deployment->GetFilesOfClass(QStringLiteral("AndroidServiceOutput")).size(), 4);
    for (const char* config : {"Debug", "Release"}) {
        const QString c = QString::fromLatin1(config);
        const QString output = MakeRelativePath(
            app->GetFileName(), Supports<ICustomProject>(service)->GetOutputFile(c, QStringLiteral("Android")));
        for (const QString& local : {output, proxy}) {
            const auto entry = deployment->GetFile(c, QStringLiteral("Android"), local);
            ASSERT_TRUE(entry) << config << " " << qPrintable(local);
            EXPECT_EQ(entry->GetDeploymentClass(), QStringLiteral("AndroidServiceOutput"));
            EXPECT_TRUE(entry->GetEnabled(QStringLiteral("Android")));
        }
    }
    const QStringList files = Supports<ICustomProject>(app)->GetProjectFileList();
    EXPECT_TRUE(files.contains(pas)) << qPrintable(files.join(u' '));
    EXPECT_TRUE(files.contains(jar));
    const auto registry =
        Supports<IOTAAndroidServiceRegistry>(Supports<IOTAModuleServices>(KestrixIDEServices())->MainProjectGroup());
    ASSERT_TRUE(registry);
    ASSERT_EQ(registry->GetServices(app)->Count(), 1);
    EXPECT_EQ(registry->GetServices(app)->Item(0), service);
    EXPECT_TRUE(env->GetOptionValue(QStringLiteral("OpenAddedProjectFiles")).toBool()) << "the option is back";

    // Taking the service out again: the user ticks it, sees what goes, and confirms.
    kx::DialogScript::clearAsked();
    QStringList libraries, archives, units;
    kx::DialogAnswer remove;
    remove.onForm = [&](QWidget* form) {
        auto* wizard = dynamic_cast<TSimpleWizardForm*>(form);
        ASSERT_TRUE(wizard);
        expectSidePicture(wizard, "ornithandroidsvc");
        auto* services = form->findChild<QTreeWidget*>(QStringLiteral("LVServices"));
        ASSERT_TRUE(services);
        ASSERT_EQ(services->topLevelItemCount(), 1);
        EXPECT_EQ(services->topLevelItem(0)->text(0), service->GetFileName());
        EXPECT_FALSE(wizard->NextButton->isEnabled());
        services->topLevelItem(0)->setCheckState(0, Qt::Checked);
        EXPECT_TRUE(wizard->NextButton->isEnabled());
        wizard->NextClick();
        auto* files = form->findChild<QTreeWidget*>(QStringLiteral("LVFiles"));
        ASSERT_TRUE(files);
        ASSERT_EQ(files->topLevelItemCount(), 3);
        QStringList* groups[] = {&libraries, &archives, &units};
        for (int g = 0; g < 3; ++g)
            for (int i = 0; i < files->topLevelItem(g)->childCount(); ++i)
                *groups[g] << files->topLevelItem(g)->child(i)->text(0);
        EXPECT_TRUE(wizard->FinishButton->isEnabled());
        wizard->FinishClick();
    };
    kx::DialogScript::push(remove);
    EXPECT_TRUE(manager->ExecuteRemoveServicesWizard(app));
    EXPECT_EQ(libraries.size(), 2) << qPrintable(libraries.join(u' ')) << " (Debug and Release)";
    EXPECT_EQ(archives, QStringList{MakeRelativePath(app->GetFileName(), jar)});
    EXPECT_EQ(units, QStringList{MakeRelativePath(app->GetFileName(), pas)});
    EXPECT_TRUE(deployment->GetFilesOfClass(QStringLiteral("AndroidServiceOutput")).isEmpty())
        << "the service and proxy libraries left the deployment";
    const QStringList left = Supports<ICustomProject>(app)->GetProjectFileList();
    EXPECT_FALSE(left.contains(pas));
    EXPECT_FALSE(left.contains(jar));
    EXPECT_EQ(registry->GetServices(app)->Count(), 0);
    expectProjectFormat(app);
    expectProjectFormat(service);
    qunsetenv("KPX_STARTUP_DIR");
}

TEST(Journey, TheMobileHelpWizardShowsTheLocalHelpIndex)
{
    // The IDE's local help folder, as its identity names it.
    QTemporaryDir help;
    QDir().mkpath(help.filePath(QStringLiteral("android/en")));
    QFile page(help.filePath(QStringLiteral("android/en/index.html")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write(
        "<html><head><title>Set up Android</title></head><body><a href=\"https://example.org/\">SDK</a></body></html>");
    page.close();
    AppIniFile()->WriteString(QStringLiteral("Identity"), QStringLiteral("DEPLOYMENTWIZARDPATH"), help.path());

    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    kx::clearShellOpened();
    ASSERT_TRUE(host.click(kx::menuWizardItemName(QStringLiteral("VNTL.HelpMobileWizard"))));
    QWidget* window = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->findChild<QLineEdit*>(QStringLiteral("ebURL"))) window = w;
    ASSERT_TRUE(window) << "the walk-through window";
    for (int i = 0; i < 5; ++i) host.idle();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->findChild<QLineEdit*>(QStringLiteral("ebURL"))
                    ->text()
                    .endsWith(QStringLiteral("android/en/index.html")));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Set up Android"));
    EXPECT_TRUE(kx::shellOpened().isEmpty());
    AppIniFile()->EraseSection(QStringLiteral("Identity"));
}

} // namespace
} // namespace journeys
