// TRCMgr: opening a script's notes (separate, embedded, or neither), Save
// with the translated script, Purge, EggBuild with the "RC" patterns,
// MakeDictionary, the read-back of an edited translated script when the
// statistics are checked, and GetStats.
#include "RCTestSupport.h"

#include "resscripttranslator/PolyxRCCommon.h"
#include "resscripttranslator/PolyxRCMgr.h"

#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxEggSupport.h"
#include "translationkernel/PolyxStrs.h"
#include "translationkernel/PolyxUtils.h"

#include "hostcore/Settings.h"

#include "rtl/Exceptions.h"

#include <kxtest/QtPrinters.h>

#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using rctest::rcNotes;

// The comment line, the trailing comment and the one literal that is already wide show whether a
// write touched more than the literals it should.
const QByteArray kMgrScript =
    "// app\r\nSTRINGTABLE\r\nBEGIN\r\n  1, \"One\"\r\n  2, \"Two\" /* 2 */\r\n  3, L\"Three\"\r\nEND\r\n";

// Gives each test a script path, the matching notes path and a list of the messages passed to
// ShowErrorFunc. Tests check that list to tell a reported failure from a silent one.
class RCMgr : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        rc_ = dir_.filePath(QStringLiteral("app.rc"));
        notes_ = dir_.filePath(QStringLiteral("app.rcn"));
        ShowErrorFunc = [this](const QString& m) { shown_ << m; };
    }
    // The hook is global and its lambda holds this fixture's address, so it has to be cleared
    // before the fixture goes away.
    void TearDown() override { ShowErrorFunc = nullptr; }
    // The script, older than now, and its notes recording its date.
    void writeScriptAndNotes(const IPtr<IPolyxNotesFile>& notes)
    {
        rctest::writeFile(rc_, kMgrScript);
        // TDateTime counts in days, so this is one day ago. The date recorded in the notes is read
        // back from the file instead of reusing the computed value, so the two agree and a check
        // does not take the script for an edited one.
        PolyxSetFileDate(rc_, Now() - 1);
        notes->GetStats()->SetXlatDateTime(DateOfFile(rc_));
        notes->GetStats()->SetOrigFileName(dir_.filePath(QStringLiteral("src.rc")));
        notes->SaveAs(notes_);
    }
    QTemporaryDir dir_;
    QString rc_;
    QString notes_;
    QStringList shown_;
};

// One item for each case: translated, untranslated with its text equal to the original, and
// unused. The unused one carries "Drei" while the script has "Three", so a wrongly written literal
// would be visible.
IPtr<IPolyxNotesFile> threeItems()
{
    return rcNotes({{"1", QStringLiteral("\"Eins\""), rsTranslated, QStringLiteral("\"One\"")},
                    {"2", QStringLiteral("\"Two\""), rsUnTranslated, QStringLiteral("\"Two\"")},
                    {"3", QStringLiteral("\"Drei\""), rsUnused, QStringLiteral("\"Three\"")}});
}

} // namespace

TEST_F(RCMgr, OpensTheNotesFileOrNotesEmbeddedInTheScript)
{
    writeScriptAndNotes(threeItems());
    {
        // The inner scope ends the manager before the notes file is removed and the script is
        // opened again in another way.
        TRCMgr mgr(rc_, false);
        EXPECT_EQ(mgr.GetCount(), 3);
        EXPECT_EQ(mgr.FileName(), rc_);
        EXPECT_EQ(mgr.NotesFile()->GetFileName(), notes_);
        EXPECT_EQ(TRCMgr::FileNameToNoteName(rc_), notes_);
    }
    // Notes embedded in an older translated script.
    QFile::remove(notes_);
    // The answer depends on what is on disk: with app.rcn gone, the script's own name comes back.
    EXPECT_EQ(TRCMgr::FileNameToNoteName(rc_), rc_);
    // The embedded item holds the original and the status but no current text; the translation
    // "Un" can come only from the table entry with id 1.
    rctest::writeFile(rc_, "/*Polyx: 5.0 45000.5 45000.25 45000.75 1 0 $00000409 $0000040C \"app.rc\" */\r\n"
                           "STRINGTABLE\r\nBEGIN\r\n  /* ID:1\x04Orig:\"One\"\x04Status:1\x04PrevOrig:\x04PrevCurr:\x04"
                           "Created:45000.5\x04Modified:0\x04"
                           "Comment:\x04 */\r\n  1, \"Un\"\r\nEND\r\n");
    {
        TRCMgr mgr(rc_, true);
        ASSERT_EQ(mgr.GetCount(), 1);
        EXPECT_EQ(mgr.Items()->GetI(0)->GetXlatText(), QStringLiteral("\"Un\""));
    }
    // The check saved the embedded notes as a notes file of their own.
    EXPECT_TRUE(QFileInfo::exists(notes_));
    // Neither: the script is not XML.
    QFile::remove(notes_);
    rctest::writeFile(rc_, kMgrScript);
    // The constructor throws, and the count below shows that the failed manager does not stay
    // among the open ones.
    EXPECT_THROW(TRCMgr(rc_, false), Exception);
    EXPECT_EQ(OpenMgrCount(), 0);
}

TEST_F(RCMgr, SaveWritesTheNotesAndTheTranslatedScript)
{
    writeScriptAndNotes(threeItems());
    const TDateTime scriptDate = DateOfFile(rc_);
    TRCMgr mgr(rc_, false);
    // The name set here waits in the manager until Save, which moves it into the statistics and
    // leaves the manager's own empty.
    mgr.SetOrigFileName(dir_.filePath(QStringLiteral("other.rc")));
    // The original LCID is passed as 0 and the statistics still read 0x409 afterwards, while 0x40C
    // is taken over as the translation's.
    mgr.Save(true, 0, 0x40C, true);
    // Only the literals changed, the unused item's is kept, the date too.
    EXPECT_EQ(
        rctest::readFile(rc_),
        "// app\r\nSTRINGTABLE\r\nBEGIN\r\n  1, L\"Eins\"\r\n  2, L\"Two\" /* 2 */\r\n  3, L\"Three\"\r\nEND\r\n");
    EXPECT_EQ(DateOfFile(rc_), scriptDate);
    EXPECT_TRUE(mgr.OrigFileName().isEmpty());
    EXPECT_EQ(mgr.Stats()->GetOrigFileName(), dir_.filePath(QStringLiteral("other.rc")));
    EXPECT_EQ(mgr.Stats()->GetXlatLCID(), 0x40Cu);
    EXPECT_EQ(mgr.Stats()->GetOrigLCID(), 0x409u);
    IPtr<IPolyxNotesFile> saved(new TPolyxRCNotesFile);
    saved->Open(notes_);
    // The saved notes must carry the script's date, or the next check would treat the script just
    // written as edited by hand. The dates are compared in their text form, as one of them has
    // been through the notes file.
    EXPECT_EQ(PolyxFloatToStr(saved->GetStats()->GetXlatDateTime()), PolyxFloatToStr(scriptDate));
    EXPECT_TRUE(shown_.isEmpty()) << shown_.join(QLatin1Char('\n')).toStdString();
}

TEST_F(RCMgr, AFailedWriteIsReportedAndAForeignNameIsRefused)
{
    writeScriptAndNotes(threeItems());
    TRCMgr mgr(rc_, false);
    // The script is broken only after the manager has opened, so the fault is met while saving. It
    // is reported through ShowErrorFunc, once and with the script's name, and does not throw.
    const QByteArray broken = "STRINGTABLE\r\nBEGIN\r\n  1, \"One\r\nEND\r\n";
    rctest::writeFile(rc_, broken);
    mgr.Save(true, 0, 0, true);
    EXPECT_EQ(rctest::readFile(rc_), broken);
    ASSERT_EQ(shown_.size(), 1);
    EXPECT_TRUE(shown_[0].contains(rc_)) << shown_[0].toStdString();
    // The notes of a file that is not a script would take its own name.
    mgr.SetFileName(dir_.filePath(QStringLiteral("app.txt")));
    rctest::writeFile(mgr.FileName(), "text");
    // With createXlat false no script would be written, so the exception comes from the notes name
    // alone.
    EXPECT_THROW(mgr.Save(false, 0, 0, true), Exception);
    EXPECT_EQ(rctest::readFile(mgr.FileName()), "text");
}

TEST_F(RCMgr, PurgeDropsUnusedItemsAndLeavesTheScript)
{
    writeScriptAndNotes(threeItems());
    TRCMgr mgr(rc_, false);
    mgr.Purge();
    // Still the narrow "One" and not L"Eins": purging saves the notes without writing the
    // translations into the script.
    EXPECT_EQ(rctest::readFile(rc_), kMgrScript);
    IPtr<IPolyxNotesFile> saved(new TPolyxRCNotesFile);
    saved->Open(notes_);
    ASSERT_EQ(saved->GetItems()->GetCount(), 2);
    EXPECT_EQ(saved->GetItems()->GetI(0)->GetID(), QStringLiteral("1"));
    EXPECT_EQ(saved->GetItems()->GetI(1)->GetID(), QStringLiteral("2"));
}

TEST_F(RCMgr, EggBuildAppliesTheRCPatternsInLiteralSyntax)
{
    TRegistry reg;
    // Patterns are looked up in the settings by status and type, here "UnTranslated" and "RC".
    ASSERT_TRUE(reg.OpenKey(PolyxBaseRegKey() + QStringLiteral("\\EggFormat"), true));
    // The pattern is itself literal syntax. With "Two" for %s and %% giving one percent sign it
    // reads "[" "Two" "]%", and the adjacent literals join to "[Two]%".
    reg.WriteString(QStringLiteral("UnTranslated.RC"), QStringLiteral("\"[\" %s \"]%%\""));
    writeScriptAndNotes(threeItems());
    TRCMgr mgr(rc_, false);
    mgr.EggBuild();
    const auto items = mgr.Items();
    EXPECT_EQ(items->GetI(1)->GetXlatText(), QStringLiteral("\"[Two]%\""));
    EXPECT_EQ(items->GetI(1)->GetStatus(), GetEggStatus(rsUnTranslated, QStringLiteral("RC")));
    // No pattern for these statuses: left as they are.
    EXPECT_EQ(items->GetI(0)->GetXlatText(), QStringLiteral("\"Eins\""));
    EXPECT_EQ(items->GetI(0)->GetStatus(), rsTranslated);
    EXPECT_EQ(items->GetI(2)->GetXlatText(), QStringLiteral("\"Drei\""));
    // EggBuild writes the translated script as well as changing the items in memory.
    EXPECT_TRUE(rctest::readFile(rc_).contains("2, L\"[Two]%\" /* 2 */")) << rctest::readFile(rc_).constData();
    // Settings outlive the test, so the pattern is taken out again for later ones.
    reg.DeleteValue(QStringLiteral("UnTranslated.RC"));
}

TEST_F(RCMgr, MakeDictionaryWritesOneQuotedLinePerItem)
{
    writeScriptAndNotes(threeItems());
    TRCMgr mgr(rc_, false);
    TStringList list;
    // A line already in the list shows that the dictionary is appended and the list is not
    // cleared.
    list.Add(QStringLiteral("kept"));
    mgr.MakeDictionary(list);
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Strings(0), QStringLiteral("kept"));
    // The fields are file, id, original and translation. The texts keep their own quotes inside
    // the field's quotes, so "One" appears as ""One"". The unused item 3 is listed too.
    EXPECT_EQ(list.Strings(1), QStringLiteral("\"%1\",\"1\",\"\"One\"\",\"\"Eins\"\"").arg(rc_));
    EXPECT_EQ(list.Strings(3), QStringLiteral("\"%1\",\"3\",\"\"Three\"\",\"\"Drei\"\"").arg(rc_));
}

TEST_F(RCMgr, AnEditedTranslatedScriptIsReadBackWhenTheStatisticsAreChecked)
{
    writeScriptAndNotes(threeItems());
    rctest::writeFile(rc_, "STRINGTABLE\r\nBEGIN\r\n  1, \"Eins!\"\r\n  2, \"Zwei\"\r\n  3, \"Three\"\r\nEND\r\n");
    // Half a day old against the one day recorded in the notes: the script is newer than its notes
    // know, which makes the check read it back.
    PolyxSetFileDate(rc_, Now() - 0.5);
    const TDateTime edited = DateOfFile(rc_);
    TRCMgr mgr(rc_, true);
    const auto items = mgr.Items();
    EXPECT_EQ(items->GetI(0)->GetXlatText(), QStringLiteral("\"Eins!\""));
    EXPECT_EQ(items->GetI(1)->GetXlatText(), QStringLiteral("\"Zwei\""));
    // The notes take over the edited script's date, and the script itself keeps it, so the same
    // edit is not read a second time.
    EXPECT_EQ(PolyxFloatToStr(mgr.Stats()->GetXlatDateTime()), PolyxFloatToStr(edited));
    EXPECT_EQ(DateOfFile(rc_), edited);
    // The statistics from the open manager, and from a manager of its own.
    EXPECT_EQ(GetStats(rc_, false).Translated, mgr.Stats()->GetTranslated());
    EXPECT_TRUE(shown_.isEmpty()) << shown_.join(QLatin1Char('\n')).toStdString();
}

TEST_F(RCMgr, GetStatsOfAScriptWithoutAnOpenManager)
{
    writeScriptAndNotes(threeItems());
    const TFileStats stats = GetStats(rc_, true);
    // Three items give one translated and one untranslated; the unused one counts as neither.
    EXPECT_EQ(stats.Translated, 1);
    EXPECT_EQ(stats.UnTranslated, 1);
    EXPECT_EQ(OpenMgrCount(), 0);
}
