// TPolyxUpdater: the "_ORC.rc" names of translated resource-string scripts,
// the scripts of the host's active project, where the notes are kept, a
// whole run over a project, and the project-source line of a translated
// script in both personalities.
#include "RCTestSupport.h"

#include "resscripttranslator/PolyxRCCommon.h"
#include "resscripttranslator/PolyxRCTranslator.h"
#include "resscripttranslator/PolyxRCUpdater.h"

#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxFileTypeStub.h"
#include "translationkernel/PolyxINTOptionProp.h"
#include "translationkernel/PolyxOTA.h"
#include "translationkernel/PolyxStrs.h"
#include "translationkernel/PolyxUtils.h"

#include "hostdesign/ProjectAPI.h"
#include "hostdesign/ProjectModel.h"

#include <kxtest/QtPrinters.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// A file type with a name and extensions and nothing else.
class TNamedFileType : public TPolyxFileTypeStub {
public:
    TNamedFileType(QString name, const QStringList& exts) : TPolyxFileTypeStub(std::move(name), exts) {}
};

// The updater with the translated file it works on open to the test.
class TUpdaterUnderTest : public TPolyxUpdater {
public:
    using TPolyxUpdater::FCurrXlatName;
};

// Each case has its own folder, updater and message list, but the file-type registry, the open
// projects, ShowErrorFunc and the repository option are global, so whatever SetUp or a case
// changes there has to be put back by TearDown.
class RCUpdater : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, while TearDown still runs.
        ASSERT_TRUE(dir_.isValid());
        // The lambda holds this, so it must not outlive the fixture; TearDown clears it.
        ShowErrorFunc = [this](const QString& m) { shown_ << m; };
        PolyxINTOptionProps->AutomaticallyQueryRepository.SetValue(false);
    }
    void TearDown() override
    {
        // types_ holds just what registerType added. The package's own type is therefore handled
        // apart, and registered only when absent so that it is not listed twice.
        for (const auto& t : types_) UnRegisterPolyxFileType(t);
        // The package's own type, when a test took it away.
        if (PolyxFileTypes->IndexOf(RCTranslator->PolyxFileType()) < 0)
            RegisterPolyxFileType(RCTranslator->PolyxFileType());
        // Without this the next case would start with an active project, and
        // TheActiveProjectGivesItsScripts expects none at its start.
        kx::closeAllProjects();
        ShowErrorFunc = nullptr;
        PolyxINTOptionProps->AutomaticallyQueryRepository.SetValue(true);
    }
    // The pointer kept in types_ is the registered one, so TearDown can take out exactly that
    // object.
    void registerType(const char* name, const QStringList& exts)
    {
        types_.push_back(IPtr<IPolyxFileType>(new TNamedFileType(QString::fromLatin1(name), exts)));
        RegisterPolyxFileType(types_.back());
    }
    // The name passed belongs to no project, so the list that comes back can only be that of the
    // active one.
    QStringList projectFiles()
    {
        EXPECT_TRUE(updater_.GetProjectFiles(QStringLiteral("ignored")));
        QStringList got;
        for (int i = 0; i < updater_.Files().Count(); ++i) got << updater_.Files().Strings(i);
        return got;
    }
    TConfigurableProject* openProject(const QString& fileName, const QStringList& files)
    {
        const IPtr<IOTAProject> project = kx::newProject(fileName);
        auto* p = dynamic_cast<TConfigurableProject*>(project.get());
        for (const QString& f : files) p->AddFile(f);
        kx::openProject(project);
        return p;
    }
    QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
    // Members are destroyed in reverse order, so the folder is removed after the updater is gone.
    QTemporaryDir dir_;
    QStringList shown_;
    std::vector<IPtr<IPolyxFileType>> types_;
    TUpdaterUnderTest updater_;
};

} // namespace

// Only names are computed here; none of these files exists. The path below src is carried over to
// de, and only the last extension counts: "x.orc.rc" ends in ".rc" and keeps its name, while
// "Upper.ORC" becomes "Upper_ORC.rc" although its extension is in capitals.
TEST_F(RCUpdater, ResourceStringScriptsTranslateToResourceScripts)
{
    const struct {
        const char* source;
        const char* xlat;
        const char* notes;
    } cases[] = {
        {"src/Strings.orc", "de/Strings_ORC.rc", "de/Strings_ORC.rcn"},
        {"src/Upper.ORC", "de/Upper_ORC.rc", "de/Upper_ORC.rcn"},
        {"src/app.rc", "de/app.rc", "de/app.rcn"},
        {"src/sub/x.orc.rc", "de/sub/x.orc.rc", "de/sub/x.orc.rcn"},
    };
    for (const auto& c : cases) {
        const QString xlat = updater_.GetXlatFileName(path(c.source), path("de"), path("src"), nullptr);
        EXPECT_EQ(xlat, path(c.xlat)) << c.source;
        // The notes name is derived from the translated name, hence "Strings_ORC.rcn";
        // FileNameToNoteName would turn the source name "Strings.orc" into "Strings.orn".
        EXPECT_EQ(updater_.GetNotesFileName(xlat), path(c.notes)) << c.source;
    }
    EXPECT_EQ(updater_.GetCreator().get(), Creator.get());
    EXPECT_TRUE(Updater);
}

TEST_F(RCUpdater, TheActiveProjectGivesItsScripts)
{
    // Having no project open is not a failure: the call returns true with an empty list.
    EXPECT_TRUE(updater_.GetProjectFiles(QString()));
    EXPECT_EQ(updater_.Files().Count(), 0);
    // "App.res" bears the name of the project App.oproj and gives nothing, while "extra.RES"
    // stands for its script and comes back as "extra.rc". The files need not exist on disk.
    const QStringList modules{path("a.rc"),    path("B.ORC"),     path("main.cpp"),
                              path("App.res"), path("extra.RES"), path("notes.txt")};
    openProject(path("App.oproj"), modules);
    // The package's file type serves ".rc" and ".orc".
    EXPECT_EQ(projectFiles(), (QStringList{path("a.rc"), path("B.ORC"), path("extra.rc")}));
    // Without it only the resource files count; another type's extensions
    // do not; the name is compared ignoring case.
    UnRegisterPolyxFileType(RCTranslator->PolyxFileType());
    registerType("OtherFileType", {".rc", ".orc"});
    EXPECT_EQ(projectFiles(), QStringList{path("extra.rc")});
    registerType("rcfiletype", {".orc"});
    // The new type has ".orc" alone, so B.ORC returns and a.rc stays out. Exact lists after
    // repeated calls also require GetProjectFiles to replace its earlier result, not add to it.
    EXPECT_EQ(projectFiles(), (QStringList{path("B.ORC"), path("extra.rc")}));
}

TEST_F(RCUpdater, NotesAreSeparateUnlessTheTranslatedScriptEmbedsThem)
{
    const QString xlat = path("app.rc");
    // IsSeparatedNotes takes no file name but goes by this field, which is set by hand because no
    // Execute has run.
    updater_.FCurrXlatName = xlat;
    // The default version is global. The checks before it is restored are EXPECTs, since a failing
    // ASSERT would return and leave "5.0" to later cases.
    const QString savedVersion = PolyxDefaultNotesVersion;
    EXPECT_TRUE(updater_.IsSeparatedNotes(true, true));
    EXPECT_TRUE(updater_.IsSeparatedNotes(false, false));
    PolyxDefaultNotesVersion = QStringLiteral("5.0");
    // With both arguments false the default version decides, and 5.0 means embedded notes. A true
    // first argument gives separate notes all the same.
    EXPECT_FALSE(updater_.IsSeparatedNotes(false, false));
    EXPECT_TRUE(updater_.IsSeparatedNotes(true, false));
    PolyxDefaultNotesVersion = savedVersion;
    // With the second argument true the script on disk decides instead: without a Polyx comment
    // its notes are separate, with one that says 5.0 they are embedded.
    rctest::writeFile(xlat, "STRINGTABLE\r\nBEGIN\r\nEND\r\n");
    EXPECT_TRUE(updater_.IsSeparatedNotes(false, true));
    rctest::writeFile(xlat, "/*Polyx: 5.0 1 1 1 0 0 $00000409 $00000407 \"app.rc\" */\r\n");
    EXPECT_FALSE(updater_.IsSeparatedNotes(false, true));
}

TEST_F(RCUpdater, ARunOverTheProjectWritesTranslatedScriptsAndNotes)
{
    QDir().mkpath(path("src"));
    const QByteArray rc = "STRINGTABLE\r\nBEGIN\r\n  1, \"One\"\r\n  2, L\"Two\"\r\nEND\r\n";
    const QByteArray orc = "STRINGTABLE\r\nBEGIN\r\n  65000, \"Resource string\"\r\nEND\r\n";
    rctest::writeFile(path("src/app.rc"), rc);
    rctest::writeFile(path("src/Strings.orc"), orc);
    openProject(path("src/App.oproj"), {path("src/app.rc"), path("src/Strings.orc")});
    TStringList files;
    TStats stats;
    // An empty list together with a project name makes Execute collect the active project's
    // scripts into files, which holds two names afterwards. The de folder is not made beforehand;
    // the run has to create it.
    updater_.Execute(files, QString(), path("src/App.oproj"), path("src"), path("de"), stats, false, 0x409, 0x407,
                     nullptr, TCallBackFunc());
    EXPECT_TRUE(shown_.isEmpty()) << shown_.join(QLatin1Char('\n')).toStdString();
    // Two entries from app.rc and one from Strings.orc.
    EXPECT_EQ(stats.NewCount, 3);
    ASSERT_EQ(files.Count(), 2);
    // Nothing is translated yet, so the original texts are written, as wide literals. The L that
    // "Two" already has is not doubled.
    EXPECT_EQ(rctest::readFile(path("de/app.rc")), "STRINGTABLE\r\nBEGIN\r\n  1, L\"One\"\r\n  2, L\"Two\"\r\nEND\r\n");
    EXPECT_EQ(rctest::readFile(path("de/Strings_ORC.rc")),
              "STRINGTABLE\r\nBEGIN\r\n  65000, L\"Resource string\"\r\nEND\r\n");
    // A fresh object reads the notes back from disk. The original text is stored with its quotes.
    IPtr<IPolyxNotesFile> notes(new TPolyxRCNotesFile);
    notes->Open(path("de/Strings_ORC.rcn"));
    ASSERT_EQ(notes->GetItems()->GetCount(), 1);
    EXPECT_EQ(notes->GetItems()->GetI(0)->GetOrigText(), QStringLiteral("\"Resource string\""));
    EXPECT_TRUE(QFileInfo::exists(path("de/app.rcn")));
}

// Three batch runs with translations typed into the notes between them: the
// translated script each run makes or keeps is the one the notes record, so
// no run takes it for edited and reads its older texts back.
TEST_F(RCUpdater, TranslationsTypedBetweenBatchRunsAreKept)
{
    QDir().mkpath(path("src"));
    const QString source = path("src/app.rc");
    const QString xlat = path("de/app.rc");
    const QString notesName = path("de/app.rcn");
    // The script is named in the list and no project is given, so the run works on this one file.
    auto runOnce = [&] {
        TStringList files;
        files.Add(source);
        TStats stats;
        updater_.Execute(files, QString(), QString(), path("src"), path("de"), stats, false, 0x409, 0x407, nullptr,
                         TCallBackFunc());
        EXPECT_TRUE(shown_.isEmpty()) << shown_.join(QLatin1Char('\n')).toStdString();
    };
    auto notes = [&] {
        IPtr<IPolyxNotesFile> n(new TPolyxRCNotesFile);
        n->Open(notesName);
        return n;
    };
    // Plays the translator: only the notes change, and the translated script keeps its old text
    // and date until the next run.
    auto type = [&](int index, const char* text) {
        const IPtr<IPolyxNotesFile> n = notes();
        const IPtr<IPolyxNotesItem> item = n->GetItems()->GetI(index);
        item->SetXlatText(QString::fromLatin1(text));
        item->SetStatus(rsTranslated);
        n->SaveAs(notesName);
    };
    // Both dates go through PolyxFloatToStr, so they are compared at the precision of that text
    // form and not bit by bit.
    auto expectRecordedDate = [&](const char* run) {
        EXPECT_EQ(PolyxFloatToStr(notes()->GetStats()->GetXlatDateTime()), PolyxFloatToStr(DateOfFile(xlat))) << run;
    };
    // The source is older than any file a run makes.
    rctest::writeFile(source, "STRINGTABLE\r\nBEGIN\r\n  1, \"One\"\r\n  2, \"Two\"\r\nEND\r\n");
    PolyxSetFileDate(source, Now() - 2);
    runOnce();
    ASSERT_TRUE(QFileInfo::exists(xlat));
    expectRecordedDate("first run");
    type(0, "\"Eins\"");

    // The source is unchanged here; only the notes hold something new, "Eins" for the first entry.
    runOnce();
    expectRecordedDate("second run");
    type(1, "\"Zwei\"");

    // Entries 1 and 2 stay as they were and must keep their translations; only entry 3 is new. The
    // date set next is later than that of the first version, yet still earlier than the files the
    // runs made.
    rctest::writeFile(source, "STRINGTABLE\r\nBEGIN\r\n  1, \"One\"\r\n  2, \"Two\"\r\n  3, \"Three\"\r\nEND\r\n");
    PolyxSetFileDate(source, Now() - 1);
    runOnce();
    expectRecordedDate("third run");
    const IPtr<IPolyxNotesFile> n = notes();
    ASSERT_EQ(n->GetItems()->GetCount(), 3);
    EXPECT_EQ(n->GetItems()->GetI(0)->GetXlatText(), QStringLiteral("\"Eins\""));
    EXPECT_EQ(n->GetItems()->GetI(0)->GetStatus(), rsTranslated);
    EXPECT_EQ(n->GetItems()->GetI(1)->GetXlatText(), QStringLiteral("\"Zwei\""));
    EXPECT_EQ(n->GetItems()->GetI(1)->GetStatus(), rsTranslated);
    EXPECT_EQ(n->GetItems()->GetI(2)->GetStatus(), rsUnTranslated);
    // The untranslated third entry goes out with its original text.
    EXPECT_EQ(rctest::readFile(xlat),
              "STRINGTABLE\r\nBEGIN\r\n  1, L\"Eins\"\r\n  2, L\"Zwei\"\r\n  3, L\"Three\"\r\nEND\r\n");
}

TEST(RCFormatItem, TheLineOfEachPersonality)
{
    // Both globals are set for the checks and put back at the end, so the result does not hang on
    // what ran before.
    const bool saved = GlobalInOrnith;
    const bool inIDE = InIDE;
    InIDE = false;
    GlobalInOrnith = true;
    EXPECT_EQ(RCFormatItem(QStringLiteral("C:\\p\\Strings.rc")),
              QStringLiteral("{$R 'C:\\p\\Strings.res' 'C:\\p\\Strings.rc'}\r\n"));
    // The dot in the folder "v1.2" must not be taken for the start of an extension: ".res" is
    // added after "app".
    EXPECT_EQ(RCFormatItem(QStringLiteral("/w/v1.2/app")), QStringLiteral("{$R '/w/v1.2/app.res' '/w/v1.2/app'}\r\n"));
    GlobalInOrnith = false;
    // The "%1" belongs to the path and has to come through unchanged, which rules out running a
    // further placeholder replacement over the finished line.
    EXPECT_EQ(RCFormatItem(QStringLiteral("/w/%1 app.rc")), QStringLiteral("USERC(\"/w/%1 app.rc\");\r\n"));
    GlobalInOrnith = saved;
    InIDE = inIDE;
}
