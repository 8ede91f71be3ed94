// The add-service wizard's pages as a person goes through them: the
// automatic search with a base path given goes straight to the confirming
// page or, when it fails, to the page of files; the base folder page lets
// the person on only to an existing folder; finish on the page of files
// waits for the library, archive and unit; the service project file sets
// the base folder.
#include "ornithandroidsvc/AndroidServicesWizards.h"
#include "ornithandroidsvc/AndroidServicesIDECmd.h"

#include "hostdesign/AndroidServicesAPI.h"
#include "hostdesign/ProjectFileOps.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Dialogs.h"
#include "rtl/PackageResources.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kxtest/QtPrinters.h"

using namespace AndroidServicesWizards;

namespace {

// Makes an empty file along with its folders; the wizard's pages ask only whether a file exists.
void awTouch(const QString& Path)
{
    QDir().mkpath(QFileInfo(Path).path());
    QFile f(Path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(Path);
}

// Queues the steps for the next wizard dialog and must be called before Execute. The steps end by
// pressing Finish or Cancel, and that decides what Execute returns, even though the stored result
// is mrOk.
void awScript(std::function<void(TSimpleWizardForm*)> Steps)
{
    kx::DialogAnswer a;
    a.result = mrOk;
    // The steps run inside Execute, after this function has returned, so the closure owns them.
    // The locals they capture by reference belong to the test and outlive that call.
    a.onForm = [Steps = std::move(Steps)](QWidget* w) {
        auto* form = dynamic_cast<TSimpleWizardForm*>(w);
        ASSERT_TRUE(form);
        // Both wizards show the package's bitmap WIZARDIMAGE at their side.
        const QImage side(kx::packageResourcePath(QStringLiteral("ornithandroidsvc"), QLatin1String(kx::rtBitmap),
                                                  QStringLiteral("WIZARDIMAGE")));
        // Null images compare equal, so a missing picture has to stop here before the comparison
        // can pass for nothing.
        ASSERT_FALSE(side.isNull());
        EXPECT_EQ(form->ImageLabel->pixmap().toImage().convertToFormat(QImage::Format_ARGB32),
                  side.convertToFormat(QImage::Format_ARGB32));
        Steps(form);
    };
    kx::DialogScript::push(a);
}

// The wizards are created directly by the tests, so the package needs its resources here but no
// registered gallery item. Projects are not closed by this fixture; tests that open some do it
// themselves.
class AndroidServicesWizardsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kx::DialogScript::clear();
        // The package's resources, also after a test took the package down.
        AndroidServicesIDECmd::initialization();
    }
    void TearDown() override { kx::DialogScript::clear(); }
    QString path(const QString& Name) const { return QDir(dir_.path()).filePath(Name); }
    QTemporaryDir dir_;
};

// Runs the same steps twice, with a search that succeeds and one that fails. Next on the main page
// has to call the search once and then show the page that fits its answer.
TEST_F(AndroidServicesWizardsTest, TheAutomaticSearchLeadsToTheConfirmingOrTheFilesPage)
{
    for (const bool found : {true, false}) {
        // A new wizard for each round, since the paths found in the first one would otherwise
        // still be set in the second.
        IPtr<TAndroidServicesIDEWizardNewService> w(new TAndroidServicesIDEWizardNewService);
        // With the base path known beforehand, the automatic search skips the page that asks for
        // it.
        w->SetBasePath(dir_.path());
        int searches = 0;
        // The callback reaches the wizard by reference. Capturing the counted pointer by value
        // would let the wizard hold a callback that holds the wizard, and neither would be
        // released.
        w->SetOnFindFiles([&](IWizard* W, bool& Found) {
            ++searches;
            EXPECT_EQ(W, static_cast<IWizard*>(w.get()));
            w->SetSOFile(path(QStringLiteral("libSvc.so")));
            w->SetJarFile(path(QStringLiteral("Svc.jar")));
            // The failing round still reports a library and an archive and lacks only the unit, so
            // the page of files has something to start from.
            w->SetPasFile(found ? path(QStringLiteral("SvcDM.pas")) : QString());
            Found = found;
        });
        // These take what the steps see while the dialog is open; the checks follow after Execute,
        // when the pages may have been reset.
        TWizardFrame* shown = nullptr;
        bool finishOnShown = false;
        QString memo;
        awScript([&](TSimpleWizardForm* f) {
            ASSERT_TRUE(f);
            EXPECT_EQ(f->CurrentPage(), w->MainPage);
            EXPECT_TRUE(w->MainPage->RBAuto->isChecked());
            EXPECT_FALSE(f->BackButton->isEnabled());
            EXPECT_FALSE(f->FinishButton->isEnabled());
            f->NextClick();
            shown = f->CurrentPage();
            finishOnShown = f->FinishButton->isEnabled();
            memo = w->InfoPage->MemoLog->toPlainText();
            f->CancelClick();
        });
        // Cancel was pressed on the page reached, so Execute returns false in both rounds,
        // whatever the search found.
        EXPECT_FALSE(w->Execute());
        EXPECT_EQ(searches, 1);
        if (found) {
            EXPECT_EQ(shown, w->InfoPage);
            EXPECT_TRUE(finishOnShown);
            // The confirming page lists the library, the archive and the unit in this order, one
            // to a line.
            EXPECT_EQ(memo, QStringList({path(QStringLiteral("libSvc.so")), path(QStringLiteral("Svc.jar")),
                                         path(QStringLiteral("SvcDM.pas"))})
                                .join(u'\n'));
        } else {
            EXPECT_EQ(shown, w->SelectFilesPage);
            EXPECT_FALSE(finishOnShown) << "the files do not exist";
            // What the failed search did find is carried over, so the person has to fill in only
            // the rest.
            EXPECT_EQ(w->SelectFilesPage->edSOFilePath->text(), path(QStringLiteral("libSvc.so")));
        }
    }
}

// Without a base path the automatic search first asks for one. A missing folder keeps Next
// disabled, an existing one enables it and is stored, and the failing search then leads to the
// page of files.
TEST_F(AndroidServicesWizardsTest, TheBasePageGoesOnOnlyToAnExistingFolder)
{
    IPtr<TAndroidServicesIDEWizardNewService> w(new TAndroidServicesIDEWizardNewService);
    bool searched = false;
    w->SetOnFindFiles([&](IWizard*, bool& Found) {
        searched = true;
        Found = false;
    });
    awScript([&](TSimpleWizardForm* f) {
        f->NextClick();
        ASSERT_EQ(f->CurrentPage(), w->BasePage) << "automatic search without a base path";
        EXPECT_FALSE(f->NextButton->isEnabled());
        w->BasePage->edBasePath->setText(path(QStringLiteral("missing")));
        EXPECT_FALSE(f->NextButton->isEnabled());
        // The path typed above names no existing folder, so it stays in the edit field and does
        // not reach the wizard's base path.
        EXPECT_TRUE(w->GetBasePath().isEmpty());
        w->BasePage->edBasePath->setText(dir_.path());
        EXPECT_TRUE(f->NextButton->isEnabled());
        EXPECT_EQ(w->GetBasePath(), dir_.path());
        // Only this second Next runs the search; the first one merely opened the base folder page.
        f->NextClick();
        EXPECT_EQ(f->CurrentPage(), w->SelectFilesPage);
        // Back from any page goes to the main page, not the page before.
        f->BackClick();
        EXPECT_EQ(f->CurrentPage(), w->MainPage);
        EXPECT_FALSE(f->BackButton->isEnabled());
        f->CancelClick();
    });
    EXPECT_FALSE(w->Execute());
    EXPECT_TRUE(searched);
}

// Fills in the page of files one field at a time and watches Finish and the warning labels after
// each entry. Choosing the files by hand must never start the search.
TEST_F(AndroidServicesWizardsTest, FinishOnTheFilesPageWaitsForTheLibraryArchiveAndUnit)
{
    // Three files are created, but no svc/Svc.oproj, so that the project file can be seen to be
    // optional.
    awTouch(path(QStringLiteral("out/libSvc.so")));
    awTouch(path(QStringLiteral("out/Svc.jar")));
    awTouch(path(QStringLiteral("svc/SvcDM.pas")));
    IPtr<TAndroidServicesIDEWizardNewService> w(new TAndroidServicesIDEWizardNewService);
    bool searched = false;
    w->SetOnFindFiles([&](IWizard*, bool&) { searched = true; });
    const auto* page = w->SelectFilesPage;
    awScript([&](TSimpleWizardForm* f) {
        w->MainPage->RBManually->click();
        EXPECT_FALSE(w->GetAutoSearchFiles());
        f->NextClick();
        ASSERT_EQ(f->CurrentPage(), page);
        // Each row sets one field. The archive comes twice, first wrong and then right, and Finish
        // stays disabled through both because the unit is still missing. Only the last row
        // completes library, archive and unit.
        const struct {
            QLineEdit* edit;
            QLabel* warning;
            const char* file;
            bool finish;
        } steps[] = {
            {page->edSOFilePath, page->warnSOFile, "out/libSvc.so", false},
            {page->edJarFilePath, page->warnJarFile, "out/Missing.jar", false},
            {page->edJarFilePath, page->warnJarFile, "out/Svc.jar", false},
            {page->edProjectFilePath, page->warnProjectFile, "svc/Svc.oproj", false}, // not checked, not there
            {page->edDataModulePath, page->warnDatamoduleFile, "svc/SvcDM.pas", true},
        };
        for (const auto& s : steps) {
            s.edit->setText(path(QString::fromLatin1(s.file)));
            EXPECT_EQ(f->FinishButton->isEnabled(), s.finish) << s.file;
            // A warning shows exactly when its file is missing. That holds for Svc.oproj too: it
            // gets a warning, yet does not keep Finish disabled.
            EXPECT_EQ(s.warning->isVisibleTo(page), !QFileInfo::exists(path(QString::fromLatin1(s.file)))) << s.file;
        }
        f->FinishClick();
    });
    EXPECT_TRUE(w->Execute());
    EXPECT_FALSE(searched);
    EXPECT_EQ(w->GetSOFile(), path(QStringLiteral("out/libSvc.so")));
    EXPECT_EQ(w->GetJarFile(), path(QStringLiteral("out/Svc.jar")));
    EXPECT_EQ(w->GetPasFile(), path(QStringLiteral("svc/SvcDM.pas")));
    EXPECT_EQ(w->GetServiceFileName(), path(QStringLiteral("svc/Svc.oproj")));
    // No base path was typed in. It follows from the project file, so svc/Svc.oproj gives the
    // folder svc, even though that file does not exist.
    EXPECT_EQ(w->GetBasePath(), path(QStringLiteral("svc"))) << "the service project's folder";
}

} // namespace

namespace {

// Opens a project and gives it its files. The names are all that counts; nothing under /w exists
// on disk.
IPtr<IOTAProject> rwProject(const QString& FileName, const char* AppType, const QStringList& Files = {})
{
    const IPtr<IOTAProject> p = kx::newProject(FileName, QStringLiteral("Android"));
    p->GetMSProjectFile().SetProperty(QStringLiteral("AppType"), QString::fromLatin1(AppType));
    kx::openProject(p);
    const auto ops = Supports<IOTAProjectFileOperations>(p);
    for (const QString& f : Files) ops->AddFile(f, true);
    return p;
}

// Gives the project's module a form (a module of the form or data-module kind).
void rwForm(const IPtr<IOTAProject>& Project, const QString& FileName, const QString& FormName)
{
    // SetFormName is reached through the concrete project class, so the interface is cast down
    // first. The file must belong to the project already, which is why rwProject runs before.
    auto* project = dynamic_cast<TConfigurableProject*>(Project.get());
    ASSERT_TRUE(project);
    project->SetFormName(FileName, FormName);
}

// The application shares three files with Calibrate and none with Tracker. Choosing Calibrate
// offers the two that have a form, CalibrateDM.pas and Gauge.inc; Shared.pas has none and is kept
// out. Choosing Tracker leaves nothing to remove.
TEST_F(AndroidServicesWizardsTest, TheRemoveWizardListsServicesAndTheUnitsTheApplicationShares)
{
    // The fixture does not do this, and projects left open by another test would join the same
    // project group.
    kx::closeAllProjects();
    const auto app = rwProject(QStringLiteral("/w/App.oproj"), "Application",
                               {QStringLiteral("/w/Main.pas"), QStringLiteral("/w/svc/CalibrateDM.pas"),
                                QStringLiteral("/w/svc/Shared.pas"), QStringLiteral("/w/svc/Gauge.inc")});
    // The data module and a form without the ".pas" kind of name are shared
    // modules; a plain unit the application also compiles is not.
    const auto calibrate = rwProject(QStringLiteral("/w/svc/Calibrate.oproj"), "Library",
                                     {QStringLiteral("/w/svc/CalibrateDM.pas"), QStringLiteral("/w/svc/Shared.pas"),
                                      QStringLiteral("/w/svc/Gauge.inc")});
    rwForm(calibrate, QStringLiteral("/w/svc/CalibrateDM.pas"), QStringLiteral("CalibrateDM"));
    rwForm(calibrate, QStringLiteral("/w/svc/Gauge.inc"), QStringLiteral("GaugeForm"));
    const auto tracker =
        rwProject(QStringLiteral("/w/svc/Tracker.oproj"), "Library", {QStringLiteral("/w/svc/TrackerDM.pas")});
    // Listed between the two services although it is an application, to show that the wizard goes
    // by the AppType and not by the list alone.
    const auto helper = rwProject(QStringLiteral("/w/Helper.oproj"), "Application");
    const auto list = NewAndroidServiceList();
    for (const auto& s : {calibrate, helper, tracker}) list->Add(s);
    Supports<IOTAAndroidServiceRegistry>(Supports<IOTAModuleServices>(KestrixIDEServices())->MainProjectGroup())
        ->SetServices(app, list);

    for (const bool withShared : {true, false}) {
        IPtr<TAndroidServicesIDEWizardRemoveServices> w(new TAndroidServicesIDEWizardRemoveServices);
        w->SetHostApp(app);
        QStringList listed, shared;
        // Starts as true so that the false expected in the second round has to come from the
        // wizard.
        bool finish = true;
        awScript([&](TSimpleWizardForm* f) {
            QTreeWidget* lv = w->MainPage->LVServices;
            for (int i = 0; i < lv->topLevelItemCount(); ++i) listed << lv->topLevelItem(i)->text(0);
            EXPECT_FALSE(f->NextButton->isEnabled()) << "nothing chosen";
            ASSERT_EQ(lv->topLevelItemCount(), 2);
            // The first round chooses item 0, Calibrate, and the second item 1, Tracker. The other
            // item is ticked and unticked below, so "all selected" has to follow in both
            // directions.
            lv->topLevelItem(withShared ? 0 : 1)->setCheckState(0, Qt::Checked);
            EXPECT_TRUE(f->NextButton->isEnabled());
            EXPECT_FALSE(w->GetAllServicesSelected());
            lv->topLevelItem(withShared ? 1 : 0)->setCheckState(0, Qt::Checked);
            EXPECT_TRUE(w->GetAllServicesSelected());
            lv->topLevelItem(withShared ? 1 : 0)->setCheckState(0, Qt::Unchecked);
            EXPECT_FALSE(w->GetAllServicesSelected());
            // After the other item has been unticked again, only this round's service may remain
            // chosen.
            EXPECT_EQ(w->GetServiceList(), QList<IPtr<IOTAProject>>{withShared ? calibrate : tracker});
            f->NextClick();
            // Group 2 holds the units shared with the application. It is read after Next, once the
            // page has been filled for the chosen service.
            shared = w->SelectionPage->GroupItems(2);
            finish = f->FinishButton->isEnabled();
            f->CancelClick();
        });
        EXPECT_FALSE(w->Execute());
        EXPECT_EQ(listed,
                  QStringList({QStringLiteral("/w/svc/Calibrate.oproj"), QStringLiteral("/w/svc/Tracker.oproj")}))
            << "the application is no service";
        if (withShared) {
            // The page shows paths relative to the application's folder with backslashes, so
            // /w/svc/Gauge.inc appears as svc\Gauge.inc, while the list of files to delete keeps
            // the full paths.
            EXPECT_EQ(shared, QStringList({QStringLiteral("svc\\CalibrateDM.pas"), QStringLiteral("svc\\Gauge.inc")}));
            EXPECT_EQ(w->GetDeleteFileList(),
                      QStringList({QStringLiteral("/w/svc/CalibrateDM.pas"), QStringLiteral("/w/svc/Gauge.inc")}));
            EXPECT_TRUE(finish);
        } else {
            EXPECT_TRUE(shared.isEmpty());
            EXPECT_TRUE(w->GetDeleteFileList().isEmpty());
            EXPECT_FALSE(finish) << "nothing would be removed";
        }
    }
    kx::closeAllProjects();
}

// The selection page is filled from the services chosen at the time of Next. Coming back with
// another choice must replace the earlier result, or a file of a service that stays would be
// removed.
TEST_F(AndroidServicesWizardsTest, GoingBackAndChoosingOtherServicesForgetsWhatWasListedBefore)
{
    kx::closeAllProjects();
    const auto app =
        rwProject(QStringLiteral("/w/App.oproj"), "Application", {QStringLiteral("/w/svc/CalibrateDM.pas")});
    const auto calibrate =
        rwProject(QStringLiteral("/w/svc/Calibrate.oproj"), "Library", {QStringLiteral("/w/svc/CalibrateDM.pas")});
    rwForm(calibrate, QStringLiteral("/w/svc/CalibrateDM.pas"), QStringLiteral("CalibrateDM"));
    const auto tracker =
        rwProject(QStringLiteral("/w/svc/Tracker.oproj"), "Library", {QStringLiteral("/w/svc/TrackerDM.pas")});
    const auto list = NewAndroidServiceList();
    list->Add(calibrate);
    list->Add(tracker);
    Supports<IOTAAndroidServiceRegistry>(Supports<IOTAModuleServices>(KestrixIDEServices())->MainProjectGroup())
        ->SetServices(app, list);
    IPtr<TAndroidServicesIDEWizardRemoveServices> w(new TAndroidServicesIDEWizardRemoveServices);
    w->SetHostApp(app);
    QStringList first;
    // Starts as true, so that the final check cannot pass without the steps having run.
    bool finish = true;
    awScript([&](TSimpleWizardForm* f) {
        QTreeWidget* lv = w->MainPage->LVServices;
        ASSERT_EQ(lv->topLevelItemCount(), 2);
        lv->topLevelItem(0)->setCheckState(0, Qt::Checked);
        f->NextClick();
        // Copied before going back, because the second Next fills the list anew.
        first = w->GetDeleteFileList();
        f->BackClick();
        ASSERT_EQ(f->CurrentPage(), w->MainPage);
        // Swaps the choice from Calibrate to Tracker, which shares no unit with the application,
        // so the second listing has to come out empty.
        lv->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        lv->topLevelItem(1)->setCheckState(0, Qt::Checked);
        f->NextClick();
        finish = f->FinishButton->isEnabled();
        f->CancelClick();
    });
    EXPECT_FALSE(w->Execute());
    EXPECT_EQ(first, QStringList{QStringLiteral("/w/svc/CalibrateDM.pas")});
    // The cancelled wizard still holds its last choice, so the lists can be examined after Execute
    // has returned false.
    EXPECT_EQ(w->GetServiceList(), QList<IPtr<IOTAProject>>{tracker});
    EXPECT_TRUE(w->GetDeleteFileList().isEmpty()) << "Calibrate is no longer chosen";
    EXPECT_TRUE(w->SelectionPage->GroupItems(2).isEmpty());
    EXPECT_FALSE(finish);
    kx::closeAllProjects();
}

} // namespace
