// TOFMMgr: shown and counted items, the 20000-character rule, Purge,
// EggBuild, MakeDictionary, the consistency check of Save and the read-back
// of an edited translated form when the statistics are checked.
#include "formfiletranslator/PolyxOFMMgr.h"

#include "formfiletranslator/PolyxFormNotes.h"
#include "formfiletranslator/PolyxOFMCommon.h"

#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxStrs.h"

#include "hostcore/Settings.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kxtest/QtPrinters.h"

#include "FormCreatorTestSupport.h"

// Each test writes a notes file by hand, opens a TOFMMgr on the form name beside it and checks
// what the manager answers or leaves on disk. The fixture's writeNotes turns MgrRow entries into
// items, so a test needs no source form. Error messages arrive through the global ShowErrorFunc
// and are gathered in shown_. Where storage matters, a second manager or the written form file is
// read, not the memory of the first.
extern "C" const char* Initialize();

namespace {

// One notes item as literal text. The order of the rows is the order in the file and so the index
// a test uses, while the order field is stored separately, as with the -1 of an unused item.
struct MgrRow {
    const char* id;
    const char* orig;
    const char* xlat;
    int order;
    bool localize;
    TResStatus status;
};

class FormMgr : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(Initialize(), nullptr);
        ofm_ = std::make_unique<OfmTypeRegistration>();
        ASSERT_TRUE(dir_.isValid());
        form_ = dir_.filePath(QStringLiteral("Form1.ofm"));
        // The handler captures this, so TearDown has to clear the global before the fixture goes
        // away.
        ShowErrorFunc = [this](const QString& m) { shown_ << m; };
    }
    void TearDown() override
    {
        ShowErrorFunc = nullptr;
        ofm_.reset();
        // A global switch that ShownAndCountedItems turns on. Left set, it would change the counts
        // of tests that run later.
        bShowAllProperties = false;
    }

    void writeNotes(std::initializer_list<MgrRow> rows)
    {
        IPtr<IPolyxNotesFile> f(new TPolyxFormNotesFile);
        f->GetStats()->SetOrigLCID(1033);
        f->GetStats()->SetXlatLCID(1031);
        // No translated form exists yet, so -1 stands in place of a file date.
        f->GetStats()->SetXlatDateTime(-1);
        for (const MgrRow& r : rows) {
            const IPtr<IPolyxNotesItem> item = f->CreateNotesItem();
            item->SetID(QString::fromLatin1(r.id));
            item->SetOrigText(QString::fromLatin1(r.orig));
            item->SetXlatText(QString::fromLatin1(r.xlat));
            item->SetStatus(r.status);
            const IPtr<IPolyxFormNotesItem> fi = Supports<IPolyxFormNotesItem>(item);
            fi->SetOrder(r.order);
            fi->SetLocalize(r.localize);
            fi->SetClassType(QStringLiteral("TForm1"));
            f->GetItems()->Add(item);
        }
        f->SaveAs(FileNameToNoteName(form_));
    }

    QTemporaryDir dir_;
    QString form_;
    QStringList shown_;
    std::unique_ptr<OfmTypeRegistration> ofm_;
};

TEST_F(FormMgr, ShownAndCountedItems)
{
    writeNotes({{"O:Form1.Caption", "'a'", "'a'", 0, true, rsUnTranslated},
                {"O:Form1.TabOrder", "1", "1", 1, false, rsUnTranslated},
                {"O:Form1.Hint", "'h'", "'h'", 2, true, rsTranslated}});
    TOFMMgr mgr(form_, false);
    EXPECT_TRUE(mgr.IsLineVisible(0));
    EXPECT_FALSE(mgr.IsLineVisible(1));
    // Rows 0 and 1 are both untranslated, but row 1 is not localizable and stays out of the count
    // until bShowAllProperties is set. The count then goes from 1 to 2.
    EXPECT_EQ(mgr.GetItemCount({rsUnTranslated}), 1);
    EXPECT_EQ(mgr.GetItemCount({rsUnTranslated, rsTranslated}), 2);
    bShowAllProperties = true;
    EXPECT_TRUE(mgr.IsLineVisible(1));
    EXPECT_EQ(mgr.GetItemCount({rsUnTranslated}), 2);
    EXPECT_TRUE(mgr.IsStringType(0));
    EXPECT_FALSE(mgr.IsStringType(1));
    // Only indexes 0 to 2 exist; an index past the end has to answer false instead of failing.
    EXPECT_FALSE(mgr.IsStorable(5));
    EXPECT_EQ(mgr.GetColInfo(idColId).Caption, QStringLiteral("Id"));
}

TEST_F(FormMgr, LongTranslationsStopBeingLocalizable)
{
    // Between the quotes stand 20001 characters, one more than the limit.
    const QByteArray longText = "'" + QByteArray(20001, 'x') + "'";
    writeNotes({{"O:Form1.Caption", "'a'", longText.constData(), 0, true, rsUnTranslated}});
    TOFMMgr mgr(form_, false);
    EXPECT_FALSE(mgr.CanLocalize(0));
    // The refusal is kept in the item itself: its localize flag is cleared and its status moves
    // from rsUnTranslated to rsTranslated.
    const auto item = Supports<IPolyxFormNotesItem>(mgr.Items()->GetI(0));
    EXPECT_FALSE(item->GetLocalize());
    EXPECT_EQ(item->GetStatus(), rsTranslated);
}

TEST_F(FormMgr, PurgeDropsUnusedItemsWithoutWritingTheForm)
{
    // The unused items stand on both sides of the one that stays, so a removal that shifts the
    // indexes must neither skip the last nor take the middle one.
    writeNotes({{"O:Form1.Gone", "'g'", "'g'", -1, true, rsUnused},
                {"O:Form1.Caption", "'a'", "'a'", 0, true, rsUnTranslated},
                {"O:Form1.Old", "'o'", "'o'", 1, true, rsUnused}});
    {
        TOFMMgr mgr(form_, false);
        mgr.Purge();
    }
    EXPECT_FALSE(QFile::exists(form_));
    TOFMMgr again(form_, false);
    ASSERT_EQ(again.GetCount(), 1);
    EXPECT_EQ(again.Items()->GetI(0)->GetID(), QStringLiteral("O:Form1.Caption"));
}

TEST_F(FormMgr, EggBuildLeavesFontNamesAndNonStringsAlone)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(PolyxBaseRegKey() + QStringLiteral("\\EggFormat"), true));
    // The pattern is applied to the text inside the quotes, and the result is quoted again: 'Main'
    // gives '[Main]', not ['Main'].
    reg.WriteString(QStringLiteral("UnTranslated.OFM"), QStringLiteral("[%s]"));
    writeNotes({{"O:Form1.Caption", "'Main'", "'Main'", 0, true, rsUnTranslated},
                {"O:Form1.Font.Name", "'Arial'", "'Arial'", 1, true, rsUnTranslated},
                {"O:Form1.Width", "300", "300", 2, true, rsUnTranslated},
                {"O:Form1.Hidden", "'x'", "'x'", 3, false, rsUnTranslated}});
    TOFMMgr mgr(form_, false);
    mgr.EggBuild();
    const auto items = mgr.Items();
    EXPECT_EQ(items->GetI(0)->GetXlatText(), QStringLiteral("'[Main]'"));
    EXPECT_NE(items->GetI(0)->GetStatus(), rsUnTranslated);
    // Each of these rows is left alone for another reason: a font name, a value that is no string,
    // and an item that is not localizable.
    for (int i = 1; i < 4; ++i) EXPECT_EQ(items->GetI(i)->GetXlatText(), items->GetI(i)->GetOrigText());
    // The translated form is written from the notes.
    QFile f(form_);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("Caption = '[Main]'"));
}

TEST_F(FormMgr, MakeDictionaryWritesStringValues)
{
    writeNotes({{"O:Form1.Caption", "'It''s'", "'Es'", 0, true, rsTranslated},
                {"O:Form1.Width", "300", "300", 1, true, rsUnTranslated},
                {"O:Form1.Wide", "#20013", "#20013", 2, true, rsUnTranslated}});
    TOFMMgr mgr(form_, false);
    TStringList dict;
    mgr.MakeDictionary(dict);
    ASSERT_EQ(dict.Count(), 1);
    // The fields are form file, id, original and translation. Values stay in form syntax, so the
    // doubled quote of 'It''s' is kept. The number and the bare character code give no line.
    EXPECT_EQ(dict.Strings(0), QStringLiteral("\"%1\",\"O:Form1.Caption\",\"'It''s'\",\"'Es'\"").arg(form_));
}

TEST_F(FormMgr, SaveReportsObjectsOutOfSyncAndSavesAnyway)
{
    writeNotes({{"O:Form1.Caption", "'a'", "'a'", 0, true, rsUnTranslated},
                {"O:Form1.O:B.Caption", "'b'", "'b'", 1, true, rsUnTranslated},
                {"O:Form1.Hint", "'h'", "'h'", 2, true, rsUnTranslated}});
    TOFMMgr mgr(form_, false);
    mgr.Save(false, 0, 0, true);
    ASSERT_EQ(shown_.size(), 1);
    // Form1.Hint follows a property of the inner object B, so Form1 turns up again after it was
    // left. The record number counts from one: index 2 is #3.
    EXPECT_EQ(shown_[0],
              QStringLiteral("Bad file: %1: Data = Invalid record #3 - Object out of sync: O:Form1").arg(form_));
    EXPECT_EQ(TOFMMgr(form_, false).GetCount(), 3);
}

TEST_F(FormMgr, AnEditedTranslatedFormIsReadBackWhenChecked)
{
    writeNotes({{"O:Form1.Caption", "'Main'", "'Main'", 0, true, rsUnTranslated}});
    {
        TOFMMgr mgr(form_, false);
        mgr.Save(true, 0, 0, true); // writes the translated form and records its date
    }
    {
        QFile f(form_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("object Form1: TForm1\r\n  Caption = 'Haupt'\r\nend\r\n");
    }
    {
        QFile f(form_);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The file is opened a second time because writing out the text on close would set the
        // time anew. The 60 seconds make its date differ clearly from the one Save recorded.
        f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
    }
    TOFMMgr mgr(form_, true);
    ASSERT_EQ(mgr.GetCount(), 1);
    EXPECT_EQ(mgr.Items()->GetI(0)->GetXlatText(), QStringLiteral("'Haupt'"));
    EXPECT_EQ(mgr.Items()->GetI(0)->GetStatus(), TranslatedStatus);
    EXPECT_EQ(PolyxFloatToStr(mgr.Stats()->GetXlatDateTime()), PolyxFloatToStr(DateOfFile(form_)));
    EXPECT_EQ(GetStats(form_, false).XlatLCID, 1031u);
}

} // namespace
