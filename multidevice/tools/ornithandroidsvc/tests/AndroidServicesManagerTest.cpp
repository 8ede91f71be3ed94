// The Android services manager without a deployment: which services count
// as carried by an application, the automatic search passing them over,
// the message for a service project that cannot be found, an application
// without deployment left as it was, and removing services (files and the
// application's list).
#include "ornithandroidsvc/AndroidServicesManager.h"

#include "hostdesign/ProjectFileOps.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kxtest/QtPrinters.h"

using namespace AndroidServicesManager;

namespace {

// Creates the missing folders first, since opening a file does not. Without Text the file stays
// empty, which is enough for libraries and archives that only have to exist.
void amWrite(const QString& Path, const QByteArray& Text = QByteArray())
{
    QDir().mkpath(QFileInfo(Path).path());
    QFile f(Path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(Path);
    f.write(Text);
}

// Opens a project in the host under the given name; nothing is written to disk, so names such as
// /w/App.oproj need no folder. AppType decides whether the project can count as a service:
// "Library" can, "Application" cannot.
IPtr<IOTAProject> amProject(const QString& FileName, const char* AppType)
{
    const IPtr<IOTAProject> p = kx::newProject(FileName, QStringLiteral("Android"));
    p->GetMSProjectFile().SetProperty(QStringLiteral("AppType"), QString::fromLatin1(AppType));
    kx::openProject(p);
    return p;
}

// The registry is reached through the main project group. It is looked up on each call, so no test
// holds on to one across closeAllProjects().
IPtr<IOTAAndroidServiceRegistry> amRegistry()
{
    return Supports<IOTAAndroidServiceRegistry>(Supports<IOTAModuleServices>(KestrixIDEServices())->MainProjectGroup());
}

// Gives App a newly made list of carried services, which is what the manager's searches and checks
// go by.
void amList(const IPtr<IOTAProject>& App, const QList<IPtr<IOTAProject>>& Services)
{
    const auto list = NewAndroidServiceList();
    for (const auto& s : Services) list->Add(s);
    amRegistry()->SetServices(App, list);
}

class AndroidServicesManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Open projects are state of the whole process. They are closed before and after each
        // test, so that a service left open elsewhere cannot be found by AddService.
        kx::closeAllProjects();
        kx::DialogScript::clear();
    }
    void TearDown() override
    {
        kx::closeAllProjects();
        kx::DialogScript::clear();
    }
    QString path(const QString& Name) const { return QDir(dir_.path()).filePath(Name); }
    QTemporaryDir dir_;
};

// Being carried takes three things at once: the service is on the application's own list, its
// AppType is Library and its platform is Android. Helper fails on the type and Desk on the
// platform, though both are listed.
TEST_F(AndroidServicesManagerTest, AServiceCountsAsCarriedWhenListedAndReportingAndroidService)
{
    const auto app = amProject(QStringLiteral("/w/App.oproj"), "Application");
    const auto other = amProject(QStringLiteral("/w/Other.oproj"), "Application");
    const auto calibrate = amProject(QStringLiteral("/w/svc/Calibrate.oproj"), "Library");
    const auto helper = amProject(QStringLiteral("/w/Helper.oproj"), "Application");
    const auto desktop = kx::newProject(QStringLiteral("/w/Desk.oproj"), QStringLiteral("Win32"));
    desktop->GetMSProjectFile().SetProperty(QStringLiteral("AppType"), QStringLiteral("Library"));
    kx::openProject(desktop);
    amList(app, {calibrate, helper, desktop});
    // The other rows show that case does not matter in the name, that Tracker is unknown, that the
    // list of App says nothing about Other, and that a null application gives false.
    const struct {
        IPtr<IOTAProject> app;
        const char* name;
        bool registered;
    } cases[] = {
        {app, "Calibrate", true}, {app, "cALIBRATE", true},    {app, "Helper", false},   {app, "Desk", false},
        {app, "Tracker", false},  {other, "Calibrate", false}, {{}, "Calibrate", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsServiceRegistered(c.app, QString::fromLatin1(c.name)), c.registered) << c.name;
}

// The folder holds two candidates: Alpha with a library only, and Beta with library, archive and
// project file. The same search runs before and after Alpha is put on the application's list.
TEST_F(AndroidServicesManagerTest, TheSearchPassesOverServicesTheApplicationCarries)
{
    const auto app = amProject(QStringLiteral("/w/App.oproj"), "Application");
    const auto alpha = amProject(path(QStringLiteral("Alpha.oproj")), "Library");
    amWrite(path(QStringLiteral("Android/Debug/libAlpha.so")));
    amWrite(path(QStringLiteral("Android/Debug/libBeta.so")));
    amWrite(path(QStringLiteral("Android/Debug/Beta.jar")));
    // BetaDM.pas is never written to disk. The search learns its name from the reference whose
    // DesignClass is a service class and resolves it against the folder of Beta.oproj.
    amWrite(path(QStringLiteral("Beta.oproj")),
            "<Project><ItemGroup><PQCReference Include=\"BetaDM.pas\"><DesignClass>TAndroidIntentService</DesignClass>"
            "</PQCReference></ItemGroup></Project>");
    // The search settles on libAlpha.so and reports failure when its archive is missing; it does
    // not go on to the complete Beta.
    auto f = FindRequiredFiles(app, dir_.path());
    EXPECT_EQ(QFileInfo(f.SOFile).fileName(), QStringLiteral("libAlpha.so")) << "nothing carried yet";
    EXPECT_FALSE(f.Found) << "Alpha has no archive";
    // From here on Alpha is carried, so the search skips its library and reaches libBeta.so.
    amList(app, {alpha});
    f = FindRequiredFiles(app, dir_.path());
    EXPECT_TRUE(f.Found);
    EXPECT_EQ(QFileInfo(f.SOFile).fileName(), QStringLiteral("libBeta.so"));
    EXPECT_EQ(f.PasFile, path(QStringLiteral("BetaDM.pas")));
    EXPECT_EQ(f.ServiceFileName, path(QStringLiteral("Beta.oproj")));
}

// Tries a project file that does not exist and one that cannot be parsed. Both end in the same
// single error message with the file name filled in, and AddService returns false.
TEST_F(AndroidServicesManagerTest, AServiceProjectThatCannotBeFoundIsReportedAndNothingChanges)
{
    const auto app = amProject(QStringLiteral("/w/App.oproj"), "Application");
    AndroidServiceFiles::TServiceFiles files;
    files.ServiceFileName = path(QStringLiteral("Missing.oproj"));
    files.PasFile = path(QStringLiteral("MissingDM.pas"));
    files.JarFile = path(QStringLiteral("Missing.jar"));
    // The file is there, but its tags do not match, so loading it as XML fails.
    amWrite(path(QStringLiteral("Broken.oproj")), "<Project><Unclosed></Project>");
    for (const QString& name : {files.ServiceFileName, path(QStringLiteral("Broken.oproj"))}) {
        // Forgets the dialogs of the round before, so that exactly one message can be expected for
        // each name.
        kx::DialogScript::clearAsked();
        files.ServiceFileName = name;
        EXPECT_FALSE(AddService(app, files));
        const auto asked = kx::DialogScript::asked();
        ASSERT_EQ(asked.size(), 1) << qPrintable(name);
        EXPECT_EQ(asked[0].text, QStringLiteral("Unable to find %1 service project in the project group. Please add it "
                                                "to the project group and try again.")
                                     .arg(name));
        EXPECT_EQ(asked[0].type, mtError);
        EXPECT_EQ(asked[0].buttons, TMsgDlgButtons(mbOK) | mbHelp);
        EXPECT_EQ(asked[0].helpContext, 16519);
    }
    // Checked after both failures: neither the application's files nor its list of services may
    // have grown.
    EXPECT_TRUE(Supports<ICustomProject>(app)->GetProjectFileList().isEmpty());
    EXPECT_EQ(amRegistry()->GetServices(app)->Count(), 0);
}

// AddService returns true because the service project was found, although nothing was added. The
// result therefore tells whether the project was found, not whether the application now carries
// the service.
TEST_F(AndroidServicesManagerTest, AnApplicationWithoutDeploymentIsLeftAsItWas)
{
    const auto app = amProject(QStringLiteral("/w/App.oproj"), "Application");
    // This project is only open and has no file on disk, so AddService has to find it among the
    // open projects.
    const auto service = amProject(path(QStringLiteral("Svc.oproj")), "Library");
    AndroidServiceFiles::TServiceFiles files;
    files.ServiceFileName = path(QStringLiteral("Svc.oproj"));
    files.PasFile = path(QStringLiteral("SvcDM.pas"));
    files.JarFile = path(QStringLiteral("Svc.jar"));
    EXPECT_TRUE(AddService(app, files)) << "the service project was found";
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
    EXPECT_TRUE(Supports<ICustomProject>(app)->GetProjectFileList().isEmpty());
    EXPECT_EQ(amRegistry()->GetServices(app)->Count(), 0);
}

// Files and services are passed as two separate lists: the first is taken out of the project, the
// second off the application's list. Tracker is in neither and must keep both its unit and its
// place.
TEST_F(AndroidServicesManagerTest, RemovingTakesFilesOutOfTheProjectAndServicesOffTheList)
{
    const auto app = amProject(QStringLiteral("/w/App.oproj"), "Application");
    const auto calibrate = amProject(QStringLiteral("/w/svc/Calibrate.oproj"), "Library");
    const auto tracker = amProject(QStringLiteral("/w/svc/Tracker.oproj"), "Library");
    const auto ops = Supports<IOTAProjectFileOperations>(app);
    ASSERT_TRUE(ops);
    for (const char* f : {"/w/App.pas", "/w/svc/CalibrateDM.pas", "/w/svc/Calibrate.jar", "/w/svc/TrackerDM.pas"})
        ops->AddFile(QString::fromLatin1(f), true);
    amList(app, {calibrate, tracker});
    // The library path and NotListed.jar are not files of the project. They are passed over
    // without disturbing the removal of the other two, so four project files become two.
    RemoveServices(app,
                   {QStringLiteral("DebugAndroidsvc\\libCalibrate.so"), QStringLiteral("/w/svc/CalibrateDM.pas"),
                    QStringLiteral("/w/svc/Calibrate.jar"), QStringLiteral("/w/svc/NotListed.jar")},
                   {calibrate});
    EXPECT_EQ(Supports<ICustomProject>(app)->GetProjectFileList(),
              QStringList({QStringLiteral("/w/App.pas"), QStringLiteral("/w/svc/TrackerDM.pas")}));
    const auto left = amRegistry()->GetServices(app);
    ASSERT_EQ(left->Count(), 1);
    // Compares the interface itself, so the remaining entry has to be the very project that was
    // listed and not just one of the same name.
    EXPECT_EQ(left->Item(0), tracker);
}

} // namespace
