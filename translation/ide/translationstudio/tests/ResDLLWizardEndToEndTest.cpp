// The localized-project wizard from end to end, headless through the host
// stand-in with the real translators loaded: a Pascal project with a form,
// a resource script and the compiler's resource-string file gets two
// languages through the wizard (answered by the dialog script); then a
// source changes and the update command carries the change over.
#include "translationstudio/PolyxResDLLWizard.h"
#include "translationstudio/PolyxTranslatorManager.h"

#include "hostcore/HostEvents.h"
#include "hostcore/PackageLoader.h"
#include "hostcore/Settings.h"
#include "hostdesign/MainMenu.h"
#include "hostdesign/ProjectDocuments.h"
#include "translationstudio/PolyxProjContainer.h"

#include "translationkernel/PolyxControls.h"

#include <QDirIterator>
#include <QPushButton>
#include <QTreeWidget>

#include "ResDLLWizardTestSupport.h"
#include "StudioTestSupport.h"

namespace {

using namespace wizardrun;

class ResDLLWizardEndToEndTest : public StudioTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(
            loadTranslators(loader_, {QStringLiteral("formfiletranslator"), QStringLiteral("resscripttranslator")}));

        // The fixture, copied.
        const QDir fixtures(qEnvironmentVariable("KX_STUDIO_FIXTURES") + QStringLiteral("/pascalapp"));
        ASSERT_TRUE(fixtures.exists()) << qUtf8Printable(fixtures.path());
        QDir().mkpath(path(QStringLiteral("src")));
        for (const QString& f : fixtures.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(fixtures.filePath(f), path(QStringLiteral("src/") + f)));

        // The host's main form: the update command and the options list.
        kx::fireMainFormCreated();
        ASSERT_TRUE(PolyxUpdateResDLLExpert());
        ASSERT_TRUE(PolyxOptionsList);
        kx::resetMainMenu(false); // nothing unsaved

        handler_ = IPtr<IPolyxResDLLProjectHandler>(new TTestHandler);
        RegisterResDLLProjectHandler(handler_);
        creator_ = IPtr<IPolyxResDLLProjectCreator>(new TTestCreator(&log));
        RegisterResDLLProjectCreator(creator_);
        wizardObject_ = new TTestWizard;
        wizard_ = IPtr<IOTAWizard>(static_cast<IOTAProjectWizard*>(wizardObject_));

        project_ = kx::newDocumentProject(src(QStringLiteral("App.kpxproj")), sOrnithPersonality);
        for (const QString& f : {QStringLiteral("App.opr"), QStringLiteral("Unit1.pas"), QStringLiteral("Strings.rc")})
            project_->AddFile(src(f));
        project_->SetFormName(src(QStringLiteral("Unit1.pas")), QStringLiteral("Form1"));
        kx::setORCFixture(project_->GetFileName(), src(QStringLiteral("App.orc")));
        open(project_);
    }
    void TearDown() override
    {
        UnregisterResDLLProjectCreator(creator_);
        UnregisterResDLLProjectHandler(handler_);
        wizard_ = nullptr;
        kx::clearORCFixtures();
        SetPolyxTranslatorFolder(QString());
        kx::resetMainMenu(true);
        StudioTest::TearDown();
    }
    QString src(const QString& relative) const { return path(QStringLiteral("src/") + relative); }
    // The files below a language folder, relative to it, sorted.
    QStringList filesOf(const QString& lang) const
    {
        QStringList r;
        const QDir dir(src(lang));
        QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) r << dir.relativeFilePath(it.next());
        r.sort();
        return r;
    }
    static QStringList messages()
    {
        QStringList r;
        for (const kx::DialogRecord& d : kx::DialogScript::asked())
            if (d.kind == kx::DialogKind::Message) r << d.text;
        return r;
    }

    kx::PackageLoader loader_;
    QStringList log;
    IPtr<IPolyxResDLLProjectHandler> handler_;
    IPtr<IPolyxResDLLProjectCreator> creator_;
    TTestWizard* wizardObject_ = nullptr;
    IPtr<IOTAWizard> wizard_;
    IPtr<TDocumentProject> project_;
};

TEST_F(ResDLLWizardEndToEndTest, TwoLanguagesThroughTheWizardThenAnUpdate)
{
    // The person: on to the languages, German and French, on to Finish.
    std::vector<TWizPage> seen;
    kx::DialogAnswer answer;
    answer.onForm = [&](QWidget* form) {
        auto* w = static_cast<TfrmLocalizedProjectWizard*>(form);
        for (int step = 0; step < 12 && w->FCurrPage != pgFinish; ++step) {
            seen.push_back(w->FCurrPage);
            if (w->FCurrPage == pgSelectLanguages)
                for (int i = 0; i < w->lvLanguages->topLevelItemCount(); ++i) {
                    QTreeWidgetItem* row = w->lvLanguages->topLevelItem(i);
                    if (row->text(2) == QStringLiteral("DEU") || row->text(2) == QStringLiteral("FRA"))
                        row->setCheckState(0, Qt::Checked);
                }
            w->NextBtn->click();
        }
        seen.push_back(w->FCurrPage);
    };
    answer.press = {QStringLiteral("NextBtn")};
    kx::DialogScript::clear();
    kx::DialogScript::push(answer);
    ResDLLWizardExec(PolyxWizardPagesFor(rdmNormal), QString(), rdmNormal,
                     [&](TfrmLocalizedProjectWizard* f) { wizardObject_->DoAction(f); });

    EXPECT_EQ(seen, (std::vector<TWizPage>{pgStart, pgSelectProjects, pgSelectLanguages, pgPath, pgMiscFiles,
                                           pgUpdateMode, pgFinish}));
    EXPECT_EQ(messages(), QStringList());
    // The languages run in the order of their names.
    EXPECT_EQ(log, (QStringList{"create App.kpxproj FRA", "create App.kpxproj DEU"}));
    // Per language: the translated form, resource script and resource-string
    // file, each with its notes, and the language's resource-module project
    // (written by the creator) listing the translated files.
    for (const QString& lang : {QStringLiteral("DEU"), QStringLiteral("FRA")}) {
        SCOPED_TRACE(lang.toStdString());
        EXPECT_EQ(filesOf(lang),
                  (QStringList{QStringLiteral("App_%1.kpxproj").arg(lang), "Debug/App_ORC.rc", "Debug/App_ORC.rcn",
                               "Strings.rc", "Strings.rcn", "Unit1.ofm", "Unit1.ofn"}));
        EXPECT_EQ(readText(src(QStringLiteral("%1/App_%1.kpxproj").arg(lang))),
                  lang.toUtf8() + "\nUnit1.ofm\nStrings.rc\nDebug/App_ORC.rc\n");
        EXPECT_TRUE(readText(src(lang + QStringLiteral("/Unit1.ofn"))).contains("Name of the file"));
        EXPECT_TRUE(readText(src(lang + QStringLiteral("/Strings.rcn"))).contains("Goodbye for now"));
        EXPECT_TRUE(readText(src(lang + QStringLiteral("/Debug/App_ORC.rcn"))).contains("Unable to open the file"));
    }

    // The options stored in the project (written to its file), and the
    // settings' entry of the program's language (the base language: no
    // language is active yet).
    TPolyxOptions* options = PolyxOptionsList->GetPolyxOptions(project_->GetFileName());
    ASSERT_NE(options, nullptr);
    ASSERT_EQ(options->LangCount(), 2);
    EXPECT_EQ(options->GetLang(0).FPath, QStringLiteral("FRA"));
    EXPECT_EQ(options->GetLang(1).FPath, QStringLiteral("DEU"));
    const std::unique_ptr<TPolyxOptions> reread = std::make_unique<TPolyxOptions>(project_->GetFileName());
    {
        const auto loaded = kx::loadDocumentProject(project_->GetFileName());
        TProjectNodeIniFile ini(loaded->PersonalityNode(), loaded->GetFileName());
        reread->LoadFromIni(&ini);
    }
    EXPECT_EQ(reread->LangCount(), 2);
    EXPECT_EQ(reread->GetBaseDir(), options->GetBaseDir());
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Vantrel\\Locales"), false));
    EXPECT_TRUE(reg.ValueExists(project_->GetTargetName()));
    // The update command now knows the project's languages.
    ASSERT_NE(ProjContainer(), nullptr);
    EXPECT_EQ(ProjContainer()->GetCount(), 2);

    // A source changes; the update command carries it into both languages.
    QByteArray form = readText(src(QStringLiteral("Unit1.ofm")));
    form.replace("Name of the file", "Name of the document");
    writeText(src(QStringLiteral("Unit1.ofm")), form);
    {
        // Later than the stored date of the source, which counts in steps of
        // two seconds.
        QFile f(src(QStringLiteral("Unit1.ofm")));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(10), QFileDevice::FileModificationTime));
    }
    log.clear();
    kx::DialogScript::clear();
    PolyxUpdateResDLLExpert()->Execute();
    EXPECT_EQ(messages(), QStringList());
    EXPECT_EQ(log, (QStringList{"create App.kpxproj FRA", "create App.kpxproj DEU"}));
    for (const QString& lang : {QStringLiteral("DEU"), QStringLiteral("FRA")}) {
        SCOPED_TRACE(lang.toStdString());
        EXPECT_TRUE(readText(src(lang + QStringLiteral("/Unit1.ofn"))).contains("Name of the document"));
        EXPECT_TRUE(readText(src(lang + QStringLiteral("/Unit1.ofm"))).contains("Name of the document"));
    }
    EXPECT_EQ(options->LangCount(), 2);
    EXPECT_EQ(options->GetLang(1).FPath, QStringLiteral("DEU"));

    // The unit's end takes the update command and its IDE notifier away.
    const int notifiers = kx::IDENotifiers().Count();
    PolyxLocalizedProjectWizardForm::finalization();
    EXPECT_FALSE(PolyxUpdateResDLLExpert());
    EXPECT_FALSE(PolyxHasLocalizedProjects);
    EXPECT_EQ(kx::IDENotifiers().Count(), notifiers - 1);
    PolyxLocalizedProjectWizardForm::initialization(); // as the package is, for its own end
    EXPECT_TRUE(PolyxUpdateResDLLExpert());
}

} // namespace
