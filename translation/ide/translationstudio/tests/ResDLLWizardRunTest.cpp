// The wizard's run after OK: every file type's updater per language in the
// order of the project's files, the ORC file, the extra files and the misc
// files, the creator's resource-module projects, the choices stored in the
// project's options and the project saved; languages dropped from the
// choice; projects that fail in one way or another reported and passed
// over while the others go on; the save-first rules of ResDLLWizardExec;
// the update command and the enabling of the language commands.
#include "translationstudio/PolyxResDLLWizard.h"
#include "translationstudio/PolyxTranslatorManager.h"

#include "hostcore/Settings.h"
#include "hostdesign/MainMenu.h"
#include "loom/Actions.h"
#include "translationkernel/PolyxINTOptionProp.h"
#include "translationkernel/PolyxStats.h"
#include "translationkernel/PolyxWaitCursor.h"
#include "translationstudio/PolyxProject.h"

#include "hostdesign/ProjectAPI.h"

#include "ResDLLWizardTestSupport.h"
#include "WizardTestSupport.h"

namespace {

using namespace wizardrun;

// Fixture for the runs after OK. The file types' updaters and the creator all write to the one
// list `log`, so the order of its entries shows how their work follows on from each other. The
// handler and the creator are test doubles that the cases steer.
class ResDLLWizardRunTest : public WizardTest {
protected:
    // The base set-up runs first. Everything registered after it lives outside this object and has
    // to be taken back in TearDown.
    void SetUp() override
    {
        WizardTest::SetUp();
        SetPolyxTranslatorFolder(path(QStringLiteral("no-translators")));
        // The raw pointer is kept because the cases fill the double's own members, Extra and
        // Refused, which are set on the concrete class. handler_ holds the object, so handlerObj_
        // must not be used once handler_ has let it go.
        handlerObj_ = new TTestHandler;
        handler_ = IPtr<IPolyxResDLLProjectHandler>(handlerObj_);
        RegisterResDLLProjectHandler(handler_);
        creatorObj_ = new TTestCreator(&log);
        creator_ = IPtr<IPolyxResDLLProjectCreator>(creatorObj_);
        RegisterResDLLProjectCreator(creator_);
        // Type A takes .orc besides .aaa, so the resource-string file goes through A's updater and
        // shows up in the log as "A <language> App.orc". The loop also fixes the indexes the cases
        // use: types_[0] is A, types_[1] is B and types_[2] is C.
        for (auto [name, exts] : {std::pair{"A", QStringList{".aaa", ".orc"}}, std::pair{"B", QStringList{".bbb"}},
                                  std::pair{"C", QStringList{".ccc"}}}) {
            auto* type = new TLogFileType(QString::fromLatin1(name), exts, &log);
            types_.append(type);
            typeRefs_.append(IPtr<IPolyxFileType>(type));
            RegisterPolyxFileType(typeRefs_.back());
        }
        auto* w = new TTestWizard;
        galleryWizard_ = IPtr<IOTAWizard>(static_cast<IOTAProjectWizard*>(w));
        // One resource-string file serves every project of localizedProject, which ties it to each
        // project's file name.
        writeText(path(QStringLiteral("fixture.orc")), "STRINGTABLE { 1, \"Hello\" }\n");
        kx::resetMainMenu(false); // no unsaved modules to ask about
    }
    // The updaters and the creator hold a pointer to `log`, so they are unregistered before this
    // object goes; a registration left behind would write to a destroyed list. The ORC fixtures,
    // the translator folder and the main menu state would otherwise reach the next case too.
    void TearDown() override
    {
        for (const auto& t : typeRefs_) UnRegisterPolyxFileType(t);
        UnregisterResDLLProjectCreator(creator_);
        UnregisterResDLLProjectHandler(handler_);
        galleryWizard_ = nullptr;
        kx::clearORCFixtures();
        SetPolyxTranslatorFolder(QString());
        kx::resetMainMenu(true);
        WizardTest::TearDown();
    }

    // An open project "<dir>/<Name>.kpxproj" with a.aaa and b.bbb (and
    // files beside them as given), its ORC fixture and its options.
    IPtr<TDocumentProject> localizedProject(const QString& dir, const QList<QPair<std::uint32_t, QString>>& langs = {},
                                            const QStringList& more = {})
    {
        // The first letter is raised for the file name: "app" gives "app/App.kpxproj". `dir` must
        // not be empty, because its first character is read.
        const QString name = dir + QLatin1Char('/') + dir.at(0).toUpper() + dir.mid(1) + QStringLiteral(".kpxproj");
        const IPtr<TDocumentProject> p = makeProject(name);
        open(p); // the wizard's IDE notifier makes the options entry
        projects_.append(p);
        // `index` is read back after Add and the entry is fetched through it, not through `fresh`:
        // when the list already has an entry for this project, `fresh` is not the one in use.
        auto fresh = std::make_unique<TPolyxOptions>(p->GetFileName());
        int index = -1;
        list_.Add(fresh, index); // or the entry the notifier made
        fillOptions(list_.PolyxOptionsFromIndex(index), p, langs);
        // Each file's content is its own name. The files join the project as a.aaa, b.bbb and then
        // `more`, and that is the order in which the resource-module project lists them later.
        for (const QString& f : QStringList{QStringLiteral("a.aaa"), QStringLiteral("b.bbb")} + more) {
            writeText(path(dir + QLatin1Char('/') + f), f.toUtf8());
            p->AddFile(path(dir + QLatin1Char('/') + f));
        }
        kx::setORCFixture(p->GetFileName(), path(QStringLiteral("fixture.orc")));
        return p;
    }
    // Puts the given languages in place of the project's choice, as the dialog would leave it.
    // FPath becomes absolute below the base directory, for example <base>/DEU for "DEU", while the
    // options are later expected to hold just "DEU". FOrigLangList is left alone, so a language
    // missing from `langs` can still be recognised as dropped.
    static void choose(TProj* proj, const QList<QPair<std::uint32_t, QString>>& langs)
    {
        proj->FLangList.clear();
        for (const auto& [lcid, ext] : langs) {
            auto l = std::make_unique<TLang>();
            l->FName = LCIDToLangName(lcid);
            l->FLCID = lcid;
            l->FExt = ext;
            l->FPath = QDir(kx::fromWindowsPath(proj->FBaseDir)).absoluteFilePath(ext);
            l->FUpdateMode = sCreateNew;
            proj->FLangList.push_back(std::move(l));
        }
    }
    // Returns the entries that start with `prefix`, or all of them for an empty prefix, and then
    // empties the whole log. Entries that do not match are lost as well, so a case can't ask twice
    // about the same run.
    QStringList runLog(const QString& prefix = QString())
    {
        QStringList r;
        for (const QString& l : std::as_const(log))
            if (prefix.isEmpty() || l.startsWith(prefix)) r << l;
        log.clear();
        return r;
    }
    // Takes the records as an argument, so that a case can judge forms and messages from one
    // reading of the dialog script.
    static QStringList formsShown(const QList<kx::DialogRecord>& asked)
    {
        QStringList r;
        for (const auto& d : asked)
            if (d.kind == kx::DialogKind::Form) r << d.caption;
        return r;
    }
    // Collects every message box in the order shown, questions included, so an empty result means
    // the run said nothing at all.
    static QStringList errorsShown(const QList<kx::DialogRecord>& asked)
    {
        QStringList r;
        for (const auto& d : asked)
            if (d.kind == kx::DialogKind::Message) r << d.text;
        return r;
    }

    // Declared before the doubles so that it is destroyed after them: members go in reverse order,
    // and the doubles hold its address.
    QStringList log;
    TTestHandler* handlerObj_ = nullptr;
    TTestCreator* creatorObj_ = nullptr;
    IPtr<IPolyxResDLLProjectHandler> handler_;
    IPtr<IPolyxResDLLProjectCreator> creator_;
    // Not owning. Entry i here is the same object as entry i of typeRefs_, which holds the
    // reference.
    QList<TLogFileType*> types_;
    QList<IPtr<IPolyxFileType>> typeRefs_;
    IPtr<IOTAWizard> galleryWizard_;
};

// The full order of a run. For each language the log gets seven entries: the updaters A, B and C
// over the project ("*"), the ORC file, the handler's extra file, the misc file and last the
// creator. C has its "*" entry although the project has no .ccc file of its own. The creator comes
// last because its project lists the files translated before it.
TEST_F(ResDLLWizardRunTest, TwoLanguagesRunEveryUpdaterThenTheCreatorAndStoreTheChoices)
{
    const auto p = localizedProject(QStringLiteral("app"));
    // An extra file and a misc file that are not the project's own.
    writeText(path(QStringLiteral("app/x.bbb")), "x");
    writeText(path(QStringLiteral("app/m.ccc")), "m");
    // The extra file is given by its full path, the misc file below by a name relative to the
    // project. Both must end up in the same place under the language folder.
    handlerObj_->Extra[p->GetFileName()] = {path(QStringLiteral("app/x.bbb"))};
    TfrmLocalizedProjectWizard& w = start(rdmNormal);
    ASSERT_EQ(w.ProjCount(), 1);
    TProj* proj = w.GetProj(0);
    choose(proj, {{0x407, QStringLiteral("DEU")}, {0x40C, QStringLiteral("FRA")}});
    proj->FMiscFilesList.push_back(std::make_unique<TMiscFile>(QStringLiteral("m.ccc"), QStringLiteral("kind c")));
    // Emptied just before the run, so that the records read afterwards belong to ProcessRequest
    // and not to the start of the wizard.
    kx::DialogScript::clear();

    w.ProcessRequest(true, false);

    QStringList expected;
    for (std::uint32_t lcid : {0x407u, 0x40Cu}) {
        const QString lang = LCIDToLangName(lcid);
        expected << QStringLiteral("A %1 *").arg(lang) << QStringLiteral("B %1 *").arg(lang)
                 << QStringLiteral("C %1 *").arg(lang) << QStringLiteral("A %1 App.orc").arg(lang)
                 << QStringLiteral("B %1 x.bbb").arg(lang) << QStringLiteral("C %1 m.ccc").arg(lang)
                 << QStringLiteral("create App.kpxproj %1").arg(lcid == 0x407 ? "DEU" : "FRA");
    }
    EXPECT_EQ(runLog(), expected);
    EXPECT_EQ(proj->FStats.ProjCount, 1);
    EXPECT_EQ(proj->FStats.LangCount, 2);
    // A single entry although two languages ran: the project is compiled once, and both languages
    // use that compile's resource strings.
    EXPECT_EQ(kx::compiledProjects(), QStringList{p->GetFileName() + QStringLiteral("|make")});
    const QList<kx::DialogRecord> asked = kx::DialogScript::asked();
    EXPECT_EQ(errorsShown(asked), QStringList());
    ASSERT_EQ(formsShown(asked).size(), 1);
    EXPECT_TRUE(formsShown(asked).first().startsWith(QStringLiteral("Processed")))
        << formsShown(asked).first().toStdString();

    // Translated files of both languages, and their resource-module projects
    // listing them.
    for (const QString& ext : {QStringLiteral("DEU"), QStringLiteral("FRA")}) {
        SCOPED_TRACE(ext.toStdString());
        for (const QString& f : {QStringLiteral("a.aaa"), QStringLiteral("b.bbb"), QStringLiteral("x.bbb"),
                                 QStringLiteral("m.ccc"), QStringLiteral("Debug/App.orc")})
            EXPECT_TRUE(QFile::exists(path(QStringLiteral("app/%1/%2").arg(ext, f)))) << f.toStdString();
        // The creator's file has the language on its first line and then the translated files in
        // the order they were run: the project's own, the ORC file, the extra file and the misc
        // file.
        const QByteArray resProject = readText(path(QStringLiteral("app/%1/App_%1.kpxproj").arg(ext)));
        EXPECT_TRUE(resProject.startsWith(ext.toUtf8() + "\n"));
        EXPECT_EQ(resProject, ext.toUtf8() + "\na.aaa\nb.bbb\nDebug/App.orc\nx.bbb\nm.ccc\n");
    }

    // The options: language directories relative to the root, the misc
    // file with its kind, the sources; the project written with them.
    TPolyxOptions* o = list_.GetPolyxOptions(p->GetFileName());
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(o->LangCount(), 2);
    EXPECT_EQ(o->GetLang(0).FPath, QStringLiteral("DEU"));
    EXPECT_EQ(o->GetLang(1).FPath, QStringLiteral("FRA"));
    ASSERT_EQ(o->MiscFileCount(), 1);
    EXPECT_EQ(o->GetMiscFile(0).Kind, QStringLiteral("kind c"));
    // Only membership is checked, not order. The ORC file is stored with a backslash,
    // "Debug\App.orc", although on disk it was looked up as Debug/App.orc.
    QStringList sources;
    for (int i = 0; i < o->SourceFileCount(); ++i) sources << o->SourceFile(i);
    for (const QString& f :
         {QStringLiteral("a.aaa"), QStringLiteral("b.bbb"), QStringLiteral("Debug\\App.orc"), QStringLiteral("x.bbb")})
        EXPECT_TRUE(sources.contains(f)) << f.toStdString() << " in " << sources.join(QLatin1Char(' ')).toStdString();
    const QByteArray saved = readText(p->GetFileName());
    EXPECT_TRUE(saved.contains("DEU") && saved.contains("FRA")) << saved.toStdString();
    // Without an active language the base language's entry is written.
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Vantrel\\Locales"), false));
    EXPECT_TRUE(reg.ValueExists(p->GetTargetName()));
    // The ORC output is off again after the compile.
    EXPECT_FALSE(kx::compilerOptions(IPtr<IInterface>(static_cast<IOTAProject*>(p.get())))->GetModified());
}

TEST_F(ResDLLWizardRunTest, ALanguageDroppedFromTheChoiceLeavesTheOptionsAndClearsTheActiveOne)
{
    // DEU and FRA are stored, and FRA and ITA are chosen below. One run therefore covers a dropped
    // language, a kept one and a new one.
    const auto p =
        localizedProject(QStringLiteral("app"), {{0x407, QStringLiteral("DEU")}, {0x40C, QStringLiteral("FRA")}});
    TPolyxOptions* o = list_.GetPolyxOptions(p->GetFileName());
    o->SetActiveLang(QStringLiteral("DEU"));
    // The old-layout project of the dropped language is in the group.
    const QString old = path(QStringLiteral("app/DEU/App.kpxproj"));
    const auto oldProject = makeProject(QStringLiteral("app/DEU/App.kpxproj"));
    open(oldProject);
    open(p);
    TfrmLocalizedProjectWizard& w = start(rdmNormal);
    // The old-layout project is open as well, so the wizard may list more than one project. Only
    // the one under test stays enabled, and it is looked up by name rather than by position.
    for (const auto& r : w.FProjList) r->FEnabled = r->FName == p->GetFileName();
    TProj* proj = w.GetProj(w.ProjListLoc(p->GetFileName()));
    ASSERT_NE(proj, nullptr);
    // FOrigLangList holds the stored languages. DEU counts as dropped because it is in this list
    // but not in the new choice.
    ASSERT_EQ(proj->FOrigLangList.size(), 2u);
    choose(proj, {{0x40C, QStringLiteral("FRA")}, {0x410, QStringLiteral("ITA")}});

    w.ProcessRequest(false, false);

    ASSERT_EQ(o->LangCount(), 2);
    EXPECT_EQ(o->GetLang(0).FExt, QStringLiteral("FRA"));
    EXPECT_EQ(o->GetLang(1).FExt, QStringLiteral("ITA"));
    // DEU was the active language. Once it has left the options, the active language has to be
    // empty, or it would name a language the project no longer has.
    EXPECT_EQ(o->ActiveLang(), QString());
    EXPECT_FALSE(ProjectFromName(old));
    EXPECT_EQ(runLog(QStringLiteral("create")), (QStringList{"create App.kpxproj FRA", "create App.kpxproj ITA"}));
}

// Each failing project is reported and passed over; the projects after it
// are still processed, and only the ones that went through are saved.
TEST_F(ResDLLWizardRunTest, FailingProjectsAreReportedAndTheOthersStillRun)
{
    // Six projects run in the order they are made here, and the expected messages and log entries
    // below follow that order. Each one before "good" fails at a different point: compile,
    // handler, one file, an exception, and activation for its second language.
    const auto bad = localizedProject(QStringLiteral("bad"));
    bad->SetCompileFails(true);
    const auto refused = localizedProject(QStringLiteral("refused"));
    handlerObj_->Refused.insert(refused->GetFileName());
    const auto fails = localizedProject(QStringLiteral("fails"), {}, {QStringLiteral("f.ccc")});
    // All projects share C's updater, so failures are set by file name. f.ccc and t.ccc each
    // belong to one project, which keeps a failure from touching the others.
    types_[2]->updater->FailOn.insert(QStringLiteral("f.ccc"));
    const auto throws = localizedProject(QStringLiteral("throws"), {}, {QStringLiteral("t.ccc")});
    types_[2]->updater->ThrowOn.insert(QStringLiteral("t.ccc"));
    const auto closes = localizedProject(QStringLiteral("closes"), {}, {QStringLiteral("c.ccc")});
    const auto good = localizedProject(QStringLiteral("good"));
    // The project "closes" is closed while its first language runs.
    bool closed = false;
    TfrmLocalizedProjectWizard& w = start(rdmNormal);
    ASSERT_EQ(w.ProjCount(), 6);
    for (const auto& r : w.FProjList) choose(r.get(), {{0x407, QStringLiteral("DEU")}, {0x40C, QStringLiteral("FRA")}});
    kx::DialogScript::clear();
    // The updater calls this for every project and language, so `closed` makes sure the project is
    // closed just once. The close happens while C runs for DEU: that language still reaches the
    // creator, and the activation for FRA is what fails.
    types_[2]->updater->OnRun = [&](const QString& project) {
        if (!closed && project == closes->GetFileName()) {
            closed = true;
            kx::closeProject(IPtr<IOTAProject>(static_cast<IOTAProject*>(closes.get())));
        }
    };

    w.ProcessRequest(true, false);
    // The callback refers to locals of this case, but the updater lives until TearDown, so it is
    // taken off here.
    types_[2]->updater->OnRun = nullptr;

    const QList<kx::DialogRecord> asked = kx::DialogScript::asked();
    // "f.ccc" is reported twice, once per language, because a file that fails does not end its
    // project. The exception on t.ccc appears once, since it ends the project in its first
    // language. A refused project and a closed one both end in a message, but a different one
    // here: no handler for the first, no activation for the second.
    EXPECT_EQ(errorsShown(asked),
              (QStringList{QStringLiteral("Compiling Bad.kpxproj failed."),
                           QStringLiteral("Unable to find handler for project \"%1\".").arg(refused->GetFileName()),
                           QStringLiteral("Cannot translate f.ccc."), QStringLiteral("Cannot translate f.ccc."),
                           QStringLiteral("Updater broke on t.ccc."),
                           QStringLiteral("Unable to activate project \"%1\".").arg(closes->GetFileName())}));
    EXPECT_EQ(formsShown(asked).size(), 1); // the statistics, after all
    // `saved` is checked through the project file on disk. The set-up writes the sources but not
    // the project file, so the file exists only if the run saved it.
    struct Case {
        IPtr<TDocumentProject> project;
        bool saved;
    };
    for (const Case& c : {Case{bad, false}, Case{refused, false}, Case{fails, true}, Case{throws, false},
                          Case{closes, false}, Case{good, true}}) {
        SCOPED_TRACE(c.project->GetFileName().toStdString());
        EXPECT_EQ(QFile::exists(c.project->GetFileName()), c.saved);
        // The entry can be gone, for instance after the project was closed. If it is still there,
        // it must hold no languages, because the choices of a project that did not go through are
        // not stored.
        TPolyxOptions* o = list_.GetPolyxOptions(c.project->GetFileName());
        if (c.saved) {
            ASSERT_NE(o, nullptr);
            EXPECT_EQ(o->LangCount(), 2);
        } else if (o) {
            EXPECT_EQ(o->LangCount(), 0);
        }
    }
    // "Closes" has DEU only, and "Throws" has nothing because the exception came before its
    // creator's turn.
    EXPECT_EQ(runLog(QStringLiteral("create")),
              (QStringList{"create Fails.kpxproj DEU", "create Fails.kpxproj FRA", "create Closes.kpxproj DEU",
                           "create Good.kpxproj DEU", "create Good.kpxproj FRA"}));
}

TEST_F(ResDLLWizardRunTest, AProjectClosedAfterTheDialogIsReportedAndPassedOver)
{
    const auto one = localizedProject(QStringLiteral("one"));
    localizedProject(QStringLiteral("two"));
    TfrmLocalizedProjectWizard& w = start(rdmNormal);
    ASSERT_EQ(w.ProjCount(), 2);
    for (const auto& r : w.FProjList) choose(r.get(), {{0x407, QStringLiteral("DEU")}});
    // The wizard made its list at the start and still has both projects, so ProcessRequest itself
    // has to notice that this one is gone.
    kx::closeProject(IPtr<IOTAProject>(static_cast<IOTAProject*>(one.get())));
    kx::DialogScript::clear();
    w.ProcessRequest(false, false);
    EXPECT_EQ(errorsShown(kx::DialogScript::asked()),
              QStringList{QStringLiteral("Unable to find handler for project \"%1\".").arg(one->GetFileName())});
    EXPECT_EQ(runLog(QStringLiteral("create")), QStringList{"create Two.kpxproj DEU"});
    EXPECT_FALSE(QFile::exists(one->GetFileName()));
}

// A project the host does not make active (it is still loading it): the
// run waits 9000 ms by the tick count for it, then stops without a message;
// the projects before it keep what they wrote and the active project is
// put back.
TEST_F(ResDLLWizardRunTest, AProjectTheHostDoesNotActivateStopsTheRunSilentlyAfterTheWait)
{
    const auto good = localizedProject(QStringLiteral("good"));
    const auto held = localizedProject(QStringLiteral("held"));
    TfrmLocalizedProjectWizard& w = start(rdmNormal);
    ASSERT_EQ(w.ProjCount(), 2);
    // The held project must be second: the case needs a project that has finished before the run
    // stops.
    ASSERT_EQ(w.FProjList[1]->FName, held->GetFileName());
    for (const auto& r : w.FProjList) choose(r.get(), {{0x407, QStringLiteral("DEU")}});
    ASSERT_TRUE(ActivateProject(good->GetFileName()));
    const QString activeBefore = ActiveProjectName();
    const auto savedClock = TWaitCursor::TickCount;
    std::int64_t now = 0;
    int ticks = 0;
    // Each reading moves the clock on by 500 ms, so a wait of 9000 ms is over after about 18
    // readings and takes no real time.
    TWaitCursor::TickCount = [&] {
        ++ticks;
        return now += 500;
    };
    const QString heldName = held->GetFileName();
    kx::setActivationHeld([&](const IPtr<IOTAProject>& p) { return p->GetFileName() == heldName; });
    // The clock and the hold refer to locals above. This object is declared after them and so
    // destroyed first, which puts the real clock back before those locals go, also when an ASSERT
    // leaves the case early.
    struct Restore {
        std::function<std::int64_t()> clock;
        ~Restore()
        {
            kx::setActivationHeld({});
            TWaitCursor::TickCount = clock;
        }
    } restore{savedClock};
    kx::DialogScript::clear();

    w.ProcessRequest(true, false);

    const QList<kx::DialogRecord> asked = kx::DialogScript::asked();
    EXPECT_TRUE(errorsShown(asked).isEmpty()) << errorsShown(asked).join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(formsShown(asked).isEmpty()) << "a stopped run shows no statistics";
    EXPECT_EQ(runLog(QStringLiteral("create")), QStringList{"create Good.kpxproj DEU"});
    EXPECT_TRUE(QFile::exists(good->GetFileName()));
    EXPECT_FALSE(QFile::exists(held->GetFileName()));
    // With 9000 ms and steps of 500 ms the limit is 2 * 18 + 4 = 40 readings. That leaves room for
    // a few readings outside the wait but not for one that goes on without end.
    EXPECT_LE(ticks, 2 * (cActivateProjectTimeout / 500) + 4) << "the wait is bounded by the tick count";
    EXPECT_EQ(ActiveProjectName(), activeBefore);
}

// ---- ResDLLWizardExec ---------------------------------------------------------------

TEST_F(ResDLLWizardRunTest, UnsavedModulesAreSavedFirstOrTheWizardDoesNotOpen)
{
    // `answer` is what the person replies to the question; without a value nothing is put in the
    // dialog script. `messages` lists every message box in order, the question included.
    struct Case {
        const char* name;
        TResDLLMode mode;
        bool unsaved;
        bool automatic;
        std::optional<TModalResult> answer; // to the question
        bool saveFails;
        bool actionRuns;
        QStringList messages;
    };
    const QString question = sSaveFilesFirst;
    // With unsaved modules the update mode asks first, unless the automatic option is set. No, or
    // a save that fails, adds a second message and keeps the action from running.
    const Case cases[] = {
        {"nothing unsaved", rdmUpdateResDLL, false, false, {}, false, true, {}},
        {"saved after Yes", rdmUpdateResDLL, true, false, mrYes, false, true, {question}},
        {"No", rdmUpdateResDLL, true, false, mrNo, false, false, {question, sCannotProceedUnsaved}},
        {"saved by the option", rdmUpdateResDLL, true, true, {}, false, true, {}},
        {"saving fails", rdmUpdateResDLL, true, false, mrYes, true, false, {question, sUnableToSaveFiles}},
        {"set active asks nothing", rdmSetActiveLang, true, false, {}, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kx::resetMainMenu(c.unsaved);
        kx::closeAllModules();
        QTemporaryDir moduleDir;
        // Makes a save that must fail: the module is changed in memory and its directory is then
        // deleted, so there is nowhere to write it.
        if (c.saveFails) {
            const QString file = moduleDir.filePath(QStringLiteral("sub/unit.pas"));
            writeText(file, "unit x;");
            kx::openModule(file)->Buffer()->SetText(QStringLiteral("changed"));
            QDir(moduleDir.filePath(QStringLiteral("sub"))).removeRecursively();
        }
        // Set in every round, also to false, so that no case inherits the option from the one
        // before.
        if (PolyxINTOptionProps) PolyxINTOptionProps->AutomaticSaveFiles.SetValue(c.automatic);
        kx::DialogScript::clear();
        if (c.answer) kx::DialogScript::push(*c.answer);
        bool ran = false;
        ResDLLWizardExec(PolyxWizardPagesFor(c.mode), QString(), c.mode, [&](TfrmLocalizedProjectWizard* f) {
            ran = true;
            // While the action runs, the global pointer is the form passed in. After
            // ResDLLWizardExec it must be null again, whether the wizard was opened or not.
            EXPECT_EQ(f, frmLocalizedProjectWizard);
        });
        EXPECT_EQ(ran, c.actionRuns);
        QStringList texts;
        for (const auto& d : kx::DialogScript::asked())
            if (d.kind == kx::DialogKind::Message) texts << d.text;
        EXPECT_EQ(texts, c.messages);
        EXPECT_EQ(frmLocalizedProjectWizard, nullptr);
        // The module whose save failed is still open and changed, so it is closed before the next
        // round.
        kx::closeAllModules();
    }
    if (PolyxINTOptionProps) PolyxINTOptionProps->AutomaticSaveFiles.SetValue(false);
    kx::resetMainMenu(true);
}

TEST_F(ResDLLWizardRunTest, TheWizardTakesTheCreatorsLanguagesAndItsOKRunsTheAction)
{
    localizedProject(QStringLiteral("app"));
    // The same dialog is left once with Cancel and once with OK. The languages are offered both
    // times, but only OK runs the action.
    for (TModalResult result : {mrCancel, mrOk}) {
        kx::DialogScript::clear();
        QStringList offered;
        kx::DialogAnswer answer;
        answer.result = result;
        answer.onForm = [&](QWidget* form) {
            auto* w = static_cast<TfrmLocalizedProjectWizard*>(form);
            // Two clicks lead from the start page over the projects to the languages. Column 2 of
            // the list holds the short language name, such as DEU.
            w->NextBtn->click();
            w->NextBtn->click();
            for (int i = 0; i < w->lvLanguages->topLevelItemCount(); ++i)
                offered << w->lvLanguages->topLevelItem(i)->text(2);
        };
        kx::DialogScript::push(answer);
        bool ran = false;
        ResDLLWizardExec(PolyxWizardPagesFor(rdmNormal), QStringLiteral("Test Wizard"), rdmNormal,
                         [&](TfrmLocalizedProjectWizard*) { ran = true; });
        EXPECT_EQ(ran, result == mrOk);
        EXPECT_EQ(offered, (QStringList{"DEU", "FRA", "ITA"}));
        ASSERT_EQ(formsShown(kx::DialogScript::asked()), QStringList{QStringLiteral("Test Wizard")});
    }
}

// ---- the update command ---------------------------------------------------------------

TEST_F(ResDLLWizardRunTest, TheUpdateCommandRunsTheStoredLanguagesOfTheActiveProject)
{
    const IPtr<IPolyxUpdateResDLLExpert> expert(new TPolyxUpdateResDLLExpert);
    // A project without stored languages gives a message and nothing else: no updater and no
    // creator runs.
    const auto bare = localizedProject(QStringLiteral("bare"));
    kx::DialogScript::clear();
    expert->Execute();
    EXPECT_EQ(errorsShown(kx::DialogScript::asked()), QStringList{sNoLanguagesToUpdate});
    EXPECT_EQ(runLog(), QStringList());

    const auto p = localizedProject(QStringLiteral("app"), {{0x407, QStringLiteral("DEU")}});
    // The project opened last is the active one. "bare" stays open beside it, so the single
    // "create" entry also shows that the command keeps to the active project.
    ASSERT_EQ(ActiveProjectName(), p->GetFileName());
    int refreshed = 0;
    GlobalRefreshTM = [&] { ++refreshed; };
    kx::DialogScript::clear();
    expert->Execute();
    // Taken off before the second Execute: the callback refers to a local counter, and the check
    // below expects exactly one refresh from the first update.
    GlobalRefreshTM = nullptr;
    EXPECT_EQ(errorsShown(kx::DialogScript::asked()), QStringList());
    EXPECT_EQ(formsShown(kx::DialogScript::asked()), QStringList()); // no wizard, no statistics
    EXPECT_EQ(runLog(QStringLiteral("create")), QStringList{"create App.kpxproj DEU"});
    EXPECT_EQ(refreshed, 1);
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("app/DEU/a.aaa"))));
    EXPECT_TRUE(QFile::exists(p->GetFileName()));
    EXPECT_EQ(list_.GetPolyxOptions(p->GetFileName())->GetLang(0).FPath, QStringLiteral("DEU"));

    // A source change reaches the translated file with the next update.
    writeText(path(QStringLiteral("app/a.aaa")), "changed");
    expert->Execute();
    // The test updater writes the language name, a colon and the source's text, so the new content
    // is visible in the translated file.
    EXPECT_EQ(readText(path(QStringLiteral("app/DEU/a.aaa"))), LCIDToLangName(0x407).toUtf8() + ":changed");
}

TEST_F(ResDLLWizardRunTest, TheLanguageCommandsFollowTheActiveProject)
{
    TAction add, remove, setActive, update;
    // Holds the addresses of local actions and is itself passed on by address, so it must be unset
    // before this case ends.
    const TPolyxLanguageActions actions{&add, &remove, &setActive, &update};
    auto* object = new TPolyxUpdateResDLLExpert;
    const IPtr<IPolyxUpdateResDLLExpert> expert(object);
    SetPolyxLanguageActions(&actions);
    // `othersEnabled` stands for Remove, Set Active and Update, which change together here. An
    // empty `caption` means the caption is not checked.
    struct Case {
        const char* name;
        bool project;
        bool langs;
        bool addEnabled;
        bool othersEnabled;
        QString caption;
    };
    const Case cases[] = {
        {"no project", false, false, false, false, QStringLiteral("&Set Active...  (<none>)")},
        {"no languages", true, false, true, false, QStringLiteral("&Set Active...  (<none>)")},
        {"languages", true, true, true, true, QStringLiteral("&Set Active...  (%1)").arg(LCIDToLangName(0x407))},
        // A resource-module project itself: only Add.
        {"resource module", true, true, true, false, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kx::closeAllProjects();
        // The list is destroyed and built again at the same address, so whoever holds a pointer to
        // list_ finds an empty list and no options from the round before.
        list_.~TPolyxOptionsList();
        new (&list_) TPolyxOptionsList;
        // This branch doesn't read `langs`; for this row the value only serves the
        // HasLocalizedProjects check at the end. The project counts as a resource module through
        // its personality.
        if (QByteArray(c.name) == "resource module") {
            open(makeProject(QStringLiteral("res/DEU/App_DEU.kpxproj"), sTestResPersonality));
            EXPECT_TRUE(ActiveProjectIsResourceDLL());
        } else if (c.project) {
            EXPECT_FALSE(ActiveProjectIsResourceDLL());
            const auto p =
                localizedProject(QString::fromLatin1(c.name).remove(QLatin1Char(' ')),
                                 c.langs ? QList<QPair<std::uint32_t, QString>>{{0x407, QStringLiteral("DEU")}}
                                         : QList<QPair<std::uint32_t, QString>>{});
            if (c.langs) {
                // The language's resource-module project is where the container looks.
                writeText(path(QStringLiteral("languages/DEU/Languages_DEU.kpxproj")), "DEU\n");
                // The project's folder comes from the case name without spaces, so "languages"
                // gives languages/Languages.kpxproj, and the path written above has to match that.
                list_.GetPolyxOptions(p->GetFileName())->SetActiveLang(QStringLiteral("DEU"));
            }
        }
        // Called directly, because the active language was set after the project was opened and
        // the actions have to be worked out from the final state.
        object->OnActiveProjectChanged();
        EXPECT_EQ(add.Enabled(), c.addEnabled);
        EXPECT_EQ(remove.Enabled(), c.othersEnabled);
        EXPECT_EQ(setActive.Enabled(), c.othersEnabled);
        EXPECT_EQ(update.Enabled(), c.othersEnabled);
        if (!c.caption.isEmpty()) {
            EXPECT_EQ(setActive.Caption(), c.caption);
        }
        EXPECT_EQ(object->HasLocalizedProjects(false), c.langs);
    }
    SetPolyxLanguageActions(nullptr);
}

// A module notifier attached to a project that was closed but is still
// held is taken off when the package's record of notifiers goes: the
// project's later saves reach no code of the package.
TEST_F(ResDLLWizardRunTest, NotifiersOfClosedProjectsStillHeldAreRemovedAtTheEnd)
{
    // `p` keeps the project object alive after the close, which is what lets its notifier remain
    // attached.
    const auto p = localizedProject(QStringLiteral("app"));
    ASSERT_GE(PolyxNotifierInfoList()->IndexOf(p->GetFileName()), 0);
    kx::closeProject(IPtr<IOTAProject>(static_cast<IOTAProject*>(p.get())));
    ASSERT_GE(PolyxNotifierInfoList()->IndexOf(p->GetFileName()), 0); // still alive, still attached
    int saves = 0;
    // Counts the saves that reach the package through the notifier. The first save must count,
    // which proves the notifier was still attached; the save after finalization must leave the
    // count at 1.
    types_[0]->updater->OnAfterSave = [&](const QString&) { ++saves; };
    kx::saveDocumentProject(p);
    EXPECT_EQ(saves, 1);
    // What the package's end does, then its start again for the next cases.
    PolyxWizardNotifiers::finalization();
    PolyxWizardNotifiers::initialization();
    kx::saveDocumentProject(p);
    EXPECT_EQ(saves, 1);
    // The callback counts in a local variable, so it is removed before that variable goes.
    types_[0]->updater->OnAfterSave = nullptr;
}

} // namespace
