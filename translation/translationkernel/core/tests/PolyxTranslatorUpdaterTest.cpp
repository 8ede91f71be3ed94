// The custom updater on a small file type: first runs, the merge of new,
// changed, unchanged and unused strings with their history, the read-back
// of an edited translated file, overwrite, strings that cannot be read,
// notes that cannot be merged, and the dates it compares.
#include "TranslatorTestSupport.h"

#include "translationkernel/PolyxINTOptionProp.h"
#include "translationkernel/PolyxNewRepositoryEngine.h"
#include "translationkernel/PolyxStrs.h"

#include <kxtest/QtPrinters.h>

#include <QDir>
#include <QTemporaryDir>

using namespace trtest;

namespace {

// Each test gets a temporary directory with one source, src/strings.txt, whose translated copy
// goes to fr/strings.txt with its notes beside it in strings.txt.xlf. A test writes and dates the
// source, runs the updater, changes the notes or the translated file between runs, then runs again
// and reads the results from disk. The error hook, the options and the repository are
// process-wide, so both SetUp and TearDown set them; messages shown during a run end up in
// errors_.
class UpdaterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        QDir(dir_.path()).mkpath(QStringLiteral("src"));
        src_ = dir_.filePath(QStringLiteral("src/strings.txt"));
        xlatPath_ = dir_.filePath(QStringLiteral("fr"));
        ShowErrorFunc = [this](const QString& m) { errors_ << m; };
        // With lookups off, a new string keeps its original as its translation. Tests that need
        // the repository turn this back on themselves.
        PolyxINTOptionProps->AutomaticallyQueryRepository.SetValue(false);
        PolyxRepositoryGetRepository()->Clear();
    }
    void TearDown() override
    {
        // The hook's lambda captures this fixture, so it must not outlive the test.
        ShowErrorFunc = nullptr;
        PolyxINTOptionProps->AutomaticallyQueryRepository.SetValue(true);
        PolyxRepositoryGetRepository()->Clear();
    }
    // Writes the source with a date `ageDays` back.
    void writeSource(const QByteArray& text, double ageDays)
    {
        writeFile(src_, text);
        // The date is set after the write, because writing the file moves its modification time to
        // the present.
        PolyxSetFileDate(src_, Now() - ageDays);
    }
    // One run over the source; the translated names it reports.
    QStringList run(TLineUpdater& u, TStats& stats, bool overwrite = false)
    {
        // The list works both ways: it goes in with the source name and comes back from Execute
        // with the names of the translated files.
        TStringList files;
        files.Add(src_);
        u.Execute(files, QString(), QString(), dir_.filePath(QStringLiteral("src")), xlatPath_, stats, overwrite,
                  LCID_EN, LCID_FR, nullptr, TCallBackFunc());
        QStringList out;
        for (int i = 0; i < files.Count(); ++i) out << files.Strings(i);
        return out;
    }
    QString xlat() const { return QDir(xlatPath_).filePath(QStringLiteral("strings.txt")); }
    QString notes() const { return xlat() + QStringLiteral(".xlf"); }
    // Opens a fresh object on the file each time, so a check made through it sees what was saved,
    // not what an updater still holds in memory.
    IPtr<IPolyxNotesFile> loadNotes() const
    {
        IPtr<IPolyxNotesFile> f(new TLineNotesFile);
        f->Open(notes());
        return f;
    }
    static QStringList ids(const IPtr<IPolyxNotesFile>& f)
    {
        QStringList out;
        for (int i = 0; i < f->GetItems()->GetCount(); ++i) out << f->GetItems()->GetI(i)->GetID();
        return out;
    }
    // The first item with the id wins, and an unknown id gives an empty pointer. Callers use the
    // result directly, so they must ask for ids that the notes hold.
    static IPtr<IPolyxNotesItem> item(const IPtr<IPolyxNotesFile>& f, const QString& id)
    {
        for (int i = 0; i < f->GetItems()->GetCount(); ++i)
            if (f->GetItems()->GetI(i)->GetID() == id) return f->GetItems()->GetI(i);
        return {};
    }
    // Translates an item in the notes on disk and writes the translated
    // file, as the editor does.
    void translate(const QString& id, const QString& text)
    {
        auto f = loadNotes();
        auto it = item(f, id);
        // The notes keep texts in quoted form, so the plain word Bonjour is converted and stored
        // with quotation marks around it.
        it->SetXlatText(TLineMgr::ConvertFromRawString(text));
        it->SetStatus(rsTranslated);
        TLineCreator().Execute(f, xlat(), LCID_FR, nullptr);
        // The file has to be written before its date is taken. With an older date in the notes,
        // the next run would take the file for one edited outside and read it back.
        f->GetStats()->SetXlatDateTime(DateOfFile(xlat()));
        f->Save();
    }
    // Records the translated file's date in the notes (it is not edited).
    void settle()
    {
        auto f = loadNotes();
        f->GetStats()->SetXlatDateTime(DateOfFile(xlat()));
        f->Save();
    }
    QTemporaryDir dir_;
    QString src_;
    QString xlatPath_;
    QStringList errors_;
};

} // namespace

// Without earlier notes both strings count as new. Each starts with its original as its
// translation and the untranslated status, so the translated file has the same bytes as the
// source.
TEST_F(UpdaterTest, AFirstRunMakesNotesAndTheTranslatedFile)
{
    writeSource("A=Hello\nB=World\n", 2);
    TLineUpdater u;
    TStats stats;
    EXPECT_EQ(run(u, stats), QStringList{xlat()});
    EXPECT_EQ(stats.NewCount, 2);
    const auto f = loadNotes();
    EXPECT_EQ(ids(f), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    const auto a = item(f, QStringLiteral("A"));
    EXPECT_EQ(a->GetOrigText(), QStringLiteral("\"Hello\""));
    EXPECT_EQ(a->GetXlatText(), QStringLiteral("\"Hello\""));
    EXPECT_EQ(a->GetStatus(), rsUnTranslated);
    const auto st = f->GetStats();
    EXPECT_EQ(st->GetOrigLCID(), LCID_EN);
    EXPECT_EQ(st->GetXlatLCID(), LCID_FR);
    EXPECT_EQ(st->GetOrigFileName(), src_);
    // The date has been through the notes file as text, so it is compared in its written form and
    // not as a double, whose last bits may differ.
    EXPECT_EQ(PolyxFloatToStr(st->GetOrigDateTime()), PolyxFloatToStr(DateOfFile(src_)));
    EXPECT_EQ(readFile(xlat()), QByteArray("A=Hello\nB=World\n"));
    EXPECT_EQ(u.creator->runs, 1);
    std::int32_t keep = -1;
    EXPECT_EQ(u.GetTranslatorCount(keep), 1);
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join(QLatin1Char(10)).toStdString();
}

// The second run sorts six entries: D and A are unchanged, B is changed, both E lines are new and
// C is unused, which gives the counts 2, 1, 2 and 1. D is never translated, so the unchanged group
// holds one translated and one untranslated item.
TEST_F(UpdaterTest, TheMergeKeepsTranslationsAndHistoryAndPutsUnusedItemsLast)
{
    writeSource("A=Hello\nB=World\nC=Gone\nD=Same\n", 3);
    TLineUpdater u;
    TStats first;
    run(u, first);
    translate(QStringLiteral("A"), QStringLiteral("Bonjour"));
    translate(QStringLiteral("B"), QStringLiteral("Monde"));
    translate(QStringLiteral("C"), QStringLiteral("Parti"));
    // D and A change places, B's original changes, C goes, E is new and
    // comes twice.
    writeSource("D=Same\nB=Earth\nA=Hello\nE=New\nE=Again\n", 1);
    TStats stats;
    run(u, stats);
    EXPECT_EQ(stats.NewCount, 2);
    EXPECT_EQ(stats.ChangedCount, 1);
    EXPECT_EQ(stats.UnchangedCount, 2);
    EXPECT_EQ(stats.UnusedCount, 1);
    // The merged list: the file's order, then the unused items.  (The
    // saved document keeps its units where they stood and holds one unit
    // per id.)
    EXPECT_EQ(ids(u.NewNotesFile()), (QStringList{QStringLiteral("D"), QStringLiteral("B"), QStringLiteral("A"),
                                                  QStringLiteral("E"), QStringLiteral("E"), QStringLiteral("C")}));
    const auto f = loadNotes();
    const auto a = item(f, QStringLiteral("A"));
    EXPECT_EQ(a->GetXlatText(), QStringLiteral("\"Bonjour\""));
    EXPECT_EQ(a->GetStatus(), rsTranslated);
    const auto b = item(f, QStringLiteral("B"));
    EXPECT_EQ(b->GetOrigText(), QStringLiteral("\"Earth\""));
    // A changed original does not keep its old translation as current. World became Earth, so the
    // pair World and Monde moves to history slot 0 and the translation starts again as a copy of
    // Earth.
    EXPECT_EQ(b->GetXlatText(), QStringLiteral("\"Earth\""));
    EXPECT_EQ(b->GetStatus(), rsUnTranslated);
    EXPECT_EQ(b->GetPrevOrigText(0), QStringLiteral("\"World\""));
    EXPECT_EQ(b->GetPrevXlatText(0), QStringLiteral("\"Monde\""));
    const auto c = item(f, QStringLiteral("C"));
    EXPECT_EQ(c->GetStatus(), rsUnused);
    // The translation stays with the unused item, so it can still be offered if the string
    // returns.
    EXPECT_EQ(c->GetXlatText(), QStringLiteral("\"Parti\""));
    // The unused item is not written; the creator writes the rest.
    EXPECT_EQ(readFile(xlat()), QByteArray("D=Same\nB=Earth\nA=Bonjour\nE=New\nE=Again\n"));

    // The unused string comes back with its old text: it counts as changed.
    writeSource("C=Gone\n", 0);
    TStats again;
    run(u, again);
    // Gone is the same original as before, but the item was unused, so it is not treated as
    // unchanged: it becomes untranslated and Parti moves into its history.
    EXPECT_EQ(again.ChangedCount, 1);
    const auto c2 = item(loadNotes(), QStringLiteral("C"));
    EXPECT_EQ(c2->GetStatus(), rsUnTranslated);
    EXPECT_EQ(c2->GetPrevXlatText(0), QStringLiteral("\"Parti\""));
}

TEST_F(UpdaterTest, AChangedOriginalIsFilledFromTheRepositoryWhenAsked)
{
    PolyxINTOptionProps->AutomaticallyQueryRepository.SetValue(true);
    // The rest of the test depends on this pair being in the repository, so a refused entry stops
    // it here.
    ASSERT_TRUE(
        PolyxRepositoryAddString(QStringLiteral("Cancel"), LCID_EN, QStringLiteral("Annuler"), LCID_FR, QString()));
    writeSource("A=Ok\nB=Cancel\n", 2);
    TLineUpdater u;
    TStats stats;
    run(u, stats);
    const auto f = loadNotes();
    // Ok has no match in the repository and stays untranslated, while Cancel is filled in and gets
    // the separate automatic status, which tells it from a translator's own work.
    EXPECT_EQ(item(f, QStringLiteral("A"))->GetStatus(), rsUnTranslated);
    const auto b = item(f, QStringLiteral("B"));
    EXPECT_EQ(b->GetXlatText(), QStringLiteral("\"Annuler\""));
    EXPECT_EQ(b->GetStatus(), rsAutoTranslated);
    // A's original changes from Ok to Cancel, so the lookup is now tested on a changed string and
    // not on a new one.
    writeSource("A=Cancel\nB=Cancel\n", 1);
    TStats second;
    run(u, second);
    const auto a = item(loadNotes(), QStringLiteral("A"));
    EXPECT_EQ(a->GetXlatText(), QStringLiteral("\"Annuler\""));
    EXPECT_EQ(a->GetStatus(), rsAutoTranslated);
    // A was still untranslated when its original changed, so there was no translation to save. In
    // the merge test above, B had been translated and its old pair was kept.
    EXPECT_EQ(a->GetPrevOrigText(0), QString()) << "an untranslated item keeps no history";
}

// Both files differ from the dates in the notes. The translated file is read first, which turns A
// into Salut with the translated status; the merge with the source then adds C, and the file is
// written again with all three lines.
TEST_F(UpdaterTest, AnEditedTranslatedFileIsReadBackBeforeTheMerge)
{
    writeSource("A=Hello\nB=World\n", 3);
    TLineUpdater u;
    TStats first;
    run(u, first);
    // A translator edits the translated file outside the tools.
    writeFile(xlat(), "A=Salut\nB=World\n");
    // File dates are held to two seconds, so an edit made right after the first run could carry
    // the recorded date. Setting it a day back makes the difference certain.
    PolyxSetFileDate(xlat(), Now() - 1);
    writeSource("A=Hello\nB=World\nC=More\n", 0.5);
    TStats stats;
    run(u, stats);
    const auto f = loadNotes();
    const auto a = item(f, QStringLiteral("A"));
    EXPECT_EQ(a->GetXlatText(), QStringLiteral("\"Salut\""));
    EXPECT_EQ(a->GetStatus(), TranslatedStatus);
    EXPECT_EQ(a->GetOrigText(), QStringLiteral("\"Hello\""));
    EXPECT_EQ(ids(f), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_EQ(readFile(xlat()), QByteArray("A=Salut\nB=World\nC=More\n"));
    EXPECT_EQ(stats.NewCount, 1);
    EXPECT_TRUE(u.loaded.contains(xlat()));
}

// The source is not touched between the runs. Overwrite alone makes A count as new again and drops
// Bonjour along with its status.
TEST_F(UpdaterTest, OverwriteRebuildsFromScratch)
{
    writeSource("A=Hello\n", 2);
    TLineUpdater u;
    TStats first;
    run(u, first);
    translate(QStringLiteral("A"), QStringLiteral("Bonjour"));
    TStats stats;
    run(u, stats, true);
    EXPECT_EQ(stats.NewCount, 1);
    const auto a = item(loadNotes(), QStringLiteral("A"));
    EXPECT_EQ(a->GetStatus(), rsUnTranslated);
    EXPECT_EQ(a->GetXlatText(), QStringLiteral("\"Hello\""));
}

TEST_F(UpdaterTest, UnreadableStringsLeaveTheNotesAndDropTheName)
{
    writeSource("A=Hello\n", 2);
    TLineUpdater u;
    TStats first;
    run(u, first);
    const QByteArray before = readFile(notes());
    // The readable line A=Changed comes before the bad one, so a merge of only the strings read so
    // far would show up as a difference in the notes.
    writeSource("A=Changed\n!bad\n", 1);
    TStats stats;
    // A source that cannot be read leaves no name in the list, so the caller is not told of a
    // translated file for it.
    EXPECT_TRUE(run(u, stats).isEmpty());
    EXPECT_EQ(readFile(notes()), before);
}

// An item without an id cannot be matched with a source string, so the merge is given up as a
// whole: B's new original is not taken over, the notes keep their bytes and the counts stay at
// zero.
TEST_F(UpdaterTest, NotesWithAMissingIdAreReportedAndKept)
{
    writeSource("A=Hello\nB=World\n", 2);
    TLineUpdater u;
    TStats first;
    run(u, first);
    {
        auto f = loadNotes();
        f->GetItems()->GetI(1)->SetID(QString());
        // Recording the current date keeps the run from reading back the translated file, so the
        // error comes from the merge.
        f->GetStats()->SetXlatDateTime(DateOfFile(xlat()));
        f->Save();
    }
    const QByteArray before = readFile(notes());
    writeSource("A=Hello\nB=Earth\n", 1);
    TStats stats;
    run(u, stats);
    ASSERT_EQ(errors_.size(), 1);
    // The message counts from one, so the item at index 1 is called item 2.
    EXPECT_TRUE(errors_[0].contains(QStringLiteral("Item 2 of the notes file"))) << errors_[0].toStdString();
    EXPECT_TRUE(errors_[0].contains(QStringLiteral("has no id"))) << errors_[0].toStdString();
    EXPECT_EQ(readFile(notes()), before);
    EXPECT_EQ(stats.ChangedCount, 0);
}

TEST_F(UpdaterTest, DatesCompareAsTheirWrittenTexts)
{
    writeSource("A=Hello\n", 2);
    TLineUpdater u;
    TStats first;
    run(u, first);
    // A date that differs below the written precision is the same date.
    auto f = loadNotes();
    const TDateTime date = DateOfFile(src_);
    f->GetStats()->SetOrigDateTime(date + 1e-13);
    f->Save();
    TStats second;
    run(u, second);
    // A merge would have put the single string into one of these counts, as the third run below
    // shows with one unchanged string.
    EXPECT_EQ(second.UnchangedCount + second.ChangedCount + second.NewCount, 0) << "no merge ran";
    f = loadNotes();
    // One second is 1/86400 of a day, about 0.0000116, which is large enough to show in the
    // written text, so the dates differ and the merge runs.
    f->GetStats()->SetOrigDateTime(date - 1.0 / 86400);
    f->Save();
    TStats third;
    run(u, third);
    EXPECT_EQ(third.UnchangedCount, 1);
}

// The file list is empty and the second argument names the translated file to read. That file does
// not exist, and the failure reaches the caller as an exception and not through ShowErrorFunc.
TEST_F(UpdaterTest, ReadingAMissingTranslatedFileRaises)
{
    TLineUpdater u;
    TStringList files;
    TStats stats;
    try {
        u.Execute(files, dir_.filePath(QStringLiteral("nothing.txt")), QString(), QString(), QString(), stats, false,
                  LCID_EN, LCID_FR, nullptr, TCallBackFunc());
        // Without this line the test would pass when nothing is thrown.
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("File not found: ") + dir_.filePath(QStringLiteral("nothing.txt")));
    }
}

TEST_F(UpdaterTest, AnOpenManagerGetsTheUpdatedNotes)
{
    writeSource("A=Hello\n", 2);
    TLineUpdater u;
    TStats first;
    run(u, first);
    // The manager is opened on the translated file before the second run and is not reopened. Its
    // count of two shows that the run passed the merged notes on to it, while loadNotes checks
    // that they were saved as well.
    TLineMgr mgr(xlat(), false);
    writeSource("A=Hello\nB=World\n", 1);
    TStats stats;
    run(u, stats);
    EXPECT_EQ(mgr.GetCount(), 2);
    EXPECT_EQ(ids(loadNotes()), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
}

TEST_F(UpdaterTest, TheProjectGivesTheFilesWhenTheCallerGivesNone)
{
    writeSource("A=Hello\n", 2);
    TLineUpdater u;
    // Gives the updater a project with one source. The list passed to Execute is empty, so the
    // name that comes back can only stem from this entry.
    u.projectFiles[QStringLiteral("p.kpj")] = {src_};
    TStringList files;
    TStats stats;
    u.Execute(files, QString(), QStringLiteral("p.kpj"), dir_.filePath(QStringLiteral("src")), xlatPath_, stats, false,
              LCID_EN, LCID_FR, nullptr, TCallBackFunc());
    ASSERT_EQ(files.Count(), 1);
    EXPECT_EQ(files.Strings(0), xlat());
    EXPECT_TRUE(QFileInfo::exists(notes()));
}

namespace {

// The C++ personality's ".ORC" scripts are read from an 8-bit copy.
class TOrcUpdater : public TLineUpdater {
public:
    bool IsCppPersonalityProject(const QString& project) override { return project == QLatin1String("cpp.kpj"); }
    bool LoadStrings(const QString& fileName) override
    {
        seen = fileName;
        // The bytes must be taken here, since the temporary copy is gone when Execute returns.
        bytes = readFile(fileName);
        return TLineUpdater::LoadStrings(fileName);
    }
    QString seen;
    QByteArray bytes;
};

} // namespace

TEST_F(UpdaterTest, OrcScriptsOfTheCppPersonalityAreReadFromAPrivateEightBitCopy)
{
    const QString orc = dir_.filePath(QStringLiteral("src/Strings.ORC"));
    // The accented letter takes two bytes in UTF-8 but the single byte E9 in the 8-bit copy, so
    // the bytes show which of the two was read.
    writeFile(orc, QStringLiteral("A=Caf\u00E9\n").toUtf8());
    PolyxSetFileDate(orc, Now() - 1);
    TOrcUpdater u;
    TStringList files;
    files.Add(orc);
    TStats stats;
    u.Execute(files, QString(), QStringLiteral("cpp.kpj"), dir_.filePath(QStringLiteral("src")), xlatPath_, stats,
              false, LCID_EN, LCID_FR, nullptr, TCallBackFunc());
    EXPECT_TRUE(u.seen.startsWith(PolyxPrivateTempDir())) << u.seen.toStdString();
    EXPECT_EQ(u.bytes, QByteArray("A=Caf\xE9\n"));
    EXPECT_FALSE(QFileInfo::exists(u.seen)) << "the copy is deleted";
    const QString xlat = QDir(xlatPath_).filePath(QStringLiteral("Strings.ORC"));
    ASSERT_EQ(files.Count(), 1);
    EXPECT_EQ(files.Strings(0), xlat);
    IPtr<IPolyxNotesFile> f(new TLineNotesFile);
    f->Open(xlat + QStringLiteral(".xlf"));
    EXPECT_EQ(f->GetStats()->GetOrigFileName(), orc) << "the notes name the real script";
    // The date must also be the script's own. If the notes held the date of the copy, the next run
    // would find a difference and merge without need.
    EXPECT_EQ(PolyxFloatToStr(f->GetStats()->GetOrigDateTime()), PolyxFloatToStr(DateOfFile(orc)));

    // Another project reads the script itself.
    TOrcUpdater other;
    TStringList again;
    // A new list is needed because the first one now holds the translated name. The separate
    // target directory keeps the two runs from sharing notes.
    again.Add(orc);
    TStats s2;
    other.Execute(again, QString(), QStringLiteral("pascal.kpj"), dir_.filePath(QStringLiteral("src")),
                  dir_.filePath(QStringLiteral("de")), s2, false, LCID_EN, 0x407, nullptr, TCallBackFunc());
    EXPECT_EQ(other.seen, orc);
}

TEST_F(UpdaterTest, ARepositoryThatFailsToLoadLeavesTheNotes)
{
    writeSource("A=Hello\n", 2);
    TLineUpdater u;
    TStats first;
    run(u, first);
    settle();
    const QByteArray before = readFile(notes());
    const QString bad = dir_.filePath(QStringLiteral("broken.tmx"));
    // The header tag is cut off, so the file is not well-formed XML and cannot be loaded.
    writeFile(bad, "<tmx version=\"1.4\"><header");
    PolyxRepositorySetFileName(bad);
    // SetUp turned the lookup off; it has to be on for the merge to turn to the repository for the
    // new string B.
    PolyxINTOptionProps->AutomaticallyQueryRepository.SetValue(true);
    writeSource("A=Hello\nB=New\n", 1);
    TStats stats;
    run(u, stats);
    ASSERT_EQ(errors_.size(), 1);
    EXPECT_TRUE(errors_[0].startsWith(QStringLiteral("Unable to update the notes of"))) << errors_[0].toStdString();
    EXPECT_EQ(readFile(notes()), before);
    // B was new, but the counts of a merge that failed are not passed on.
    EXPECT_EQ(stats.NewCount, 0);
}

TEST_F(UpdaterTest, ATranslatedFileAloneIsReadWithTheLanguagesOfItsNotes)
{
    writeSource("A=Hello\nB=World\n", 2);
    TLineUpdater u;
    TStats first;
    run(u, first);
    std::int32_t none = -1;
    const int counted = u.GetTranslatorCount(none);
    writeFile(xlat(), "A=Salut\nB=World\n");
    TStringList files;
    TStats stats;
    // No languages given: the notes of the translated file name them.
    u.Execute(files, xlat(), QString(), QString(), QString(), stats, false, 0, 0, nullptr, TCallBackFunc());
    const auto f = loadNotes();
    EXPECT_EQ(item(f, QStringLiteral("A"))->GetXlatText(), QStringLiteral("\"Salut\""));
    EXPECT_EQ(item(f, QStringLiteral("A"))->GetStatus(), TranslatedStatus);
    EXPECT_EQ(item(f, QStringLiteral("B"))->GetStatus(), rsUnTranslated) << "an unchanged translation stays";
    EXPECT_EQ(f->GetStats()->GetOrigFileName(), src_) << "the notes keep their source";
    EXPECT_EQ(f->GetStats()->GetXlatLCID(), LCID_FR);
    // The notes take over the date of the file just read, so a later run does not see it as edited
    // again.
    EXPECT_EQ(PolyxFloatToStr(f->GetStats()->GetXlatDateTime()), PolyxFloatToStr(DateOfFile(xlat())));
    EXPECT_EQ(stats.ChangedCount, 1);
    EXPECT_EQ(u.GetTranslatorCount(none), counted) << "a run without given languages is not counted";
}
