// Update records and the update dialog: new records' flags, the edit each
// kind performs on the source updater (golden text, re-parsed), by-section
// records that find no class, the grouped list the dialog shows, choices
// stored per change, and Cancel rejecting every change shown.
#include "hostcomsupport/UpdateInfo.h"
#include "hostcomsupport/UpdateDialog.h"

#include "kxtest/QtPrinters.h"
#include "loom/Dialogs.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

// Checks update records against a small Pascal unit in a temporary file, then checks the dialog
// that lets a user refuse them. The fixture writes kUnit afresh for each test and clears the
// scripted dialog answers before and after it. Source edits are compared with the same text
// changed by plain string replacement. The dialog tests use sampleBatch and look at the groups,
// the tree and the accepted flags. Edit offsets come from searching the text, so the searched
// strings must stay unique in kUnit.
const char* const kUnit = "unit Shapes;\ninterface\nuses SysUtils;\ntype\n  TShape = class(TObject)\n  private\n"
                          "    FSize: Integer;\n  public\n    procedure Draw;\n  end;\nimplementation\n"
                          "procedure TShape.Draw;\nbegin\nend;\nend.\n";

class UpdateInfoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        file_ = dir_.filePath(QStringLiteral("Shapes.pas"));
        QFile f(file_);
        // Opened without the Text flag, so line ends stay bare newlines and the text read back can
        // match kUnit on Windows too.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kUnit);
        // Drops answers another test may have left queued, which could otherwise reach this test's
        // dialogs.
        kx::DialogScript::clear();
    }
    void TearDown() override { kx::DialogScript::clear(); }
    QString read()
    {
        QFile f(file_);
        // A file that can't be opened reads as empty, which fails the comparison instead of
        // stopping the test.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QTemporaryDir dir_;
    QString file_;
};

TEST_F(UpdateInfoTest, NewRecordsAreDisplayableAcceptedAndNotSuperseded)
{
    const auto r =
        TUpdateInfoClass::Insert(3, 10, QStringLiteral(", ComObj"), 1, QStringLiteral("H"), QStringLiteral("A"));
    EXPECT_TRUE(r->Displayable());
    EXPECT_TRUE(r->Accepted());
    EXPECT_FALSE(r->Superseded());
    EXPECT_EQ(r->Group(), 3);
    EXPECT_EQ(r->Mode(), 1);
    // Group, offset, text, mode and heading differ from r while kind and action agree, and that
    // still counts as the same change.
    const auto same = TUpdateInfoClass::Insert(9, 99, QStringLiteral("other"), 2, QString(), QStringLiteral("A"));
    // The reverse case: group, offset, heading and action agree with r, but the kind differs.
    const auto other = TUpdateInfoClass::DeleteLen(3, 10, 2, QStringLiteral("H"), QStringLiteral("A"));
    EXPECT_TRUE(r->SameChange(*same));
    EXPECT_FALSE(r->SameChange(*other));
    const auto rename =
        TUpdateInfoClass::CoClassRename(4, QStringLiteral("Foo"), QStringLiteral("Bar"), QString(), QString());
    EXPECT_EQ(rename->OldName(), QStringLiteral("Foo"));
    EXPECT_EQ(rename->NewName(), QStringLiteral("Bar"));
}

TEST_F(UpdateInfoTest, EveryKindEditsTheSourceInOneCommit)
{
    TPascalClassManager m(file_);
    TPascalCodeUpdater u(&m);
    // Taken before any edit, so the offsets below are positions in the unchanged source.
    const QString text = m.Text();
    const qsizetype uses = m.InterfaceUsesEnd();
    const qsizetype size = text.indexOf(QStringLiteral("FSize"));
    const qsizetype draw = text.indexOf(QStringLiteral("    procedure Draw;"));
    TUpdateList batch;
    batch.push_back(TUpdateInfoClass::Insert(0, uses, QStringLiteral(", ComObj"), 2, QString(), QStringLiteral("a")));
    batch.push_back(TUpdateInfoClass::InsertBySection(1, QStringLiteral("TShape"), TPasVisibility::Public,
                                                      QStringLiteral("\r\n    procedure Fill;"), 2, QString(),
                                                      QStringLiteral("b")));
    // Five characters from size are exactly FSize. The next record inserts FExtent at the same
    // offset, and together they make a replacement.
    batch.push_back(TUpdateInfoClass::DeleteLenBySection(2, QStringLiteral("TShape"), TPasVisibility::Private, size, 5,
                                                         QString(), QStringLiteral("c")));
    batch.push_back(TUpdateInfoClass::Insert(2, size, QStringLiteral("FExtent"), 2, QString(), QStringLiteral("d")));
    // Removes the four spaces of indent before procedure Draw, so the expected text has that line
    // at the left margin.
    batch.push_back(TUpdateInfoClass::Delete(3, draw, draw + 4, QString(), QStringLiteral("e")));
    // Changes nothing in the source, yet Execute must still report success.
    batch.push_back(
        TUpdateInfoClass::CoClassRename(4, QStringLiteral("A"), QStringLiteral("B"), QString(), QStringLiteral("f")));
    // The queued edits reach the file with this last record, so the read below sees them.
    batch.push_back(TUpdateInfoClass::Commit(5));
    for (const auto& r : batch) EXPECT_TRUE(r->Execute(u)) << qPrintable(r->Action());
    // Fill follows Draw after a carriage return and newline because the inserted text brings its
    // own line end; the rest of the unit keeps bare newlines.
    const QString expected = QString::fromUtf8(kUnit)
                                 .replace(QStringLiteral("uses SysUtils;"), QStringLiteral("uses SysUtils, ComObj;"))
                                 .replace(QStringLiteral("FSize"), QStringLiteral("FExtent"))
                                 .replace(QStringLiteral("    procedure Draw;\n  end;"),
                                          QStringLiteral("procedure Draw;\r\n    procedure Fill;\n  end;"));
    EXPECT_EQ(read(), expected);
    // Draw and Fill: the class manager has parsed the committed text again.
    EXPECT_EQ(m.Unit().FindType(QStringLiteral("TShape"))->Methods.size(), 2);
    // A by-section record of a class that is not there queues nothing.
    const auto missing = TUpdateInfoClass::InsertBySection(6, QStringLiteral("TGone"), TPasVisibility::Public,
                                                           QStringLiteral("x"), 2, QString(), QString());
    EXPECT_FALSE(missing->Execute(u));
    EXPECT_FALSE(u.HasUpdates());
}

// Four records in three groups: group 0 is a delete and an insert that make one replacement, group
// 1 is a single insert, and group 2 is hidden and already refused.
TUpdateList sampleBatch()
{
    TUpdateList b;
    b.push_back(
        TUpdateInfoClass::DeleteLen(0, 1, 3, QStringLiteral("Replacing Old with New"), QStringLiteral("Deleting Old")));
    // With an empty heading here, the group has to keep the title of the record before.
    b.push_back(TUpdateInfoClass::Insert(0, 1, QStringLiteral("New"), 2, QString(), QStringLiteral("Adding New")));
    b.push_back(TUpdateInfoClass::Insert(1, 9, QStringLiteral(", ComObj"), 2, QStringLiteral("Adding ComObj"),
                                         QStringLiteral("Adding ComObj to the uses list")));
    b.push_back(
        TUpdateInfoClass::Insert(2, 9, QStringLiteral("x"), 2, QStringLiteral("Hidden"), QStringLiteral("old")));
    b.back()->SetDisplayable(false);
    b.back()->SetAccepted(false);
    return b;
}

TEST_F(UpdateInfoTest, TheDialogListsDisplayableChangesByGroup)
{
    TUpdateList batch = sampleBatch();
    const QList<Pcomupdui::TUpdateGroup> groups = Pcomupdui::DisplayableGroups(batch);
    // Group 2 is missing because its record is not displayable.
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].Heading, QStringLiteral("Replacing Old with New"));
    EXPECT_EQ(groups[0].Actions, (QStringList{"Deleting Old", "Adding New"}));
    EXPECT_EQ(groups[0].Records.size(), 2);
    EXPECT_EQ(groups[1].Heading, QStringLiteral("Adding ComObj"));
    Pcomupdui::TUpdatesDialog d(batch, QStringLiteral("Shapes"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Apply Updates - Shapes"));
    ASSERT_EQ(d.Changes->topLevelItemCount(), 2);
    EXPECT_EQ(d.Changes->topLevelItem(0)->childCount(), 2);
    EXPECT_EQ(d.Changes->topLevelItem(1)->checkState(0), Qt::Checked);
}

TEST_F(UpdateInfoTest, ChoicesAreStoredPerChangeAndCancelRejectsAll)
{
    TUpdateList batch = sampleBatch();
    kx::DialogAnswer a;
    a.onForm = [](QWidget* form) {
        auto* tree = form->findChild<QTreeWidget*>(QStringLiteral("Changes"));
        ASSERT_TRUE(tree);
        // Top item 0 stands for group 0, so one unticked box has to refuse both of its records.
        tree->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    };
    a.press = {QStringLiteral("OKButton")};
    kx::DialogScript::push(a);
    EXPECT_EQ(Pcomupdui::ShowUpdates(batch, QStringLiteral("Shapes")), mrOk);
    EXPECT_FALSE(batch[0]->Accepted());
    EXPECT_FALSE(batch[1]->Accepted()); // both records of the change
    EXPECT_TRUE(batch[2]->Accepted());
    EXPECT_FALSE(batch[3]->Accepted()); // not shown: untouched

    TUpdateList again = sampleBatch();
    kx::DialogAnswer cancel;
    cancel.press = {QStringLiteral("CancelButton")};
    kx::DialogScript::push(cancel);
    EXPECT_EQ(Pcomupdui::ShowUpdates(again, QStringLiteral("Shapes")), mrCancel);
    // The fourth record is left out because it starts refused and would prove nothing.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(again[i]->Accepted()) << i;
    // Headless without a script the dialog is cancelled: nothing accepted.
    TUpdateList headless = sampleBatch();
    Pcomupdui::ShowUpdates(headless, QStringLiteral("Shapes"));
    EXPECT_FALSE(headless[2]->Accepted());
}

} // namespace
