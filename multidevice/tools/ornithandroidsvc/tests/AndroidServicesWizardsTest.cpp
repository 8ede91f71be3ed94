// The add-service wizard's pages as a person goes through them: the
// automatic search with a base path given goes straight to the confirming
// page or, when it fails, to the page of files; the base folder page lets
// the person on only to an existing folder; finish on the page of files
// waits for the library, archive and unit; the service project file sets
// the base folder.
#include "ornithandroidsvc/AndroidServicesWizards.h"

#include "hostdesign/ProjectAPI.h"
#include "loom/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kxtest/QtPrinters.h"

using namespace AndroidServicesWizards;

namespace {

void awTouch(const QString& Path)
{
    QDir().mkpath(QFileInfo(Path).path());
    QFile f(Path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(Path);
}

void awScript(std::function<void(TSimpleWizardForm*)> Steps)
{
    kx::DialogAnswer a;
    a.result = mrOk;
    a.onForm = [Steps = std::move(Steps)](QWidget* w) { Steps(dynamic_cast<TSimpleWizardForm*>(w)); };
    kx::DialogScript::push(a);
}

class AndroidServicesWizardsTest : public ::testing::Test {
protected:
    void SetUp() override { kx::DialogScript::clear(); }
    void TearDown() override { kx::DialogScript::clear(); }
    QString path(const QString& Name) const { return QDir(dir_.path()).filePath(Name); }
    QTemporaryDir dir_;
};

TEST_F(AndroidServicesWizardsTest, TheAutomaticSearchLeadsToTheConfirmingOrTheFilesPage)
{
    for (const bool found : {true, false}) {
        IPtr<TAndroidServicesIDEWizardNewService> w(new TAndroidServicesIDEWizardNewService);
        w->SetBasePath(dir_.path());
        int searches = 0;
        w->SetOnFindFiles([&](IWizard* W, bool& Found) {
            ++searches;
            EXPECT_EQ(W, static_cast<IWizard*>(w.get()));
            w->SetSOFile(path(QStringLiteral("libSvc.so")));
            w->SetJarFile(path(QStringLiteral("Svc.jar")));
            w->SetPasFile(found ? path(QStringLiteral("SvcDM.pas")) : QString());
            Found = found;
        });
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
        EXPECT_FALSE(w->Execute());
        EXPECT_EQ(searches, 1);
        if (found) {
            EXPECT_EQ(shown, w->InfoPage);
            EXPECT_TRUE(finishOnShown);
            EXPECT_EQ(memo, QStringList({path(QStringLiteral("libSvc.so")), path(QStringLiteral("Svc.jar")),
                                         path(QStringLiteral("SvcDM.pas"))})
                                .join(u'\n'));
        } else {
            EXPECT_EQ(shown, w->SelectFilesPage);
            EXPECT_FALSE(finishOnShown) << "the files do not exist";
            EXPECT_EQ(w->SelectFilesPage->edSOFilePath->text(), path(QStringLiteral("libSvc.so")));
        }
    }
}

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
        EXPECT_TRUE(w->GetBasePath().isEmpty());
        w->BasePage->edBasePath->setText(dir_.path());
        EXPECT_TRUE(f->NextButton->isEnabled());
        EXPECT_EQ(w->GetBasePath(), dir_.path());
        f->NextClick();
        EXPECT_EQ(f->CurrentPage(), w->SelectFilesPage);
        f->CancelClick();
    });
    EXPECT_FALSE(w->Execute());
    EXPECT_TRUE(searched);
}

TEST_F(AndroidServicesWizardsTest, FinishOnTheFilesPageWaitsForTheLibraryArchiveAndUnit)
{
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
    EXPECT_EQ(w->GetBasePath(), path(QStringLiteral("svc"))) << "the service project's folder";
}

} // namespace
