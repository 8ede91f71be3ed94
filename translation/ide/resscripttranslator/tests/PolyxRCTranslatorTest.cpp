// The translator, its file type "RCFileType" (registered while the package
// is loaded, removed with its translator) and the editor form, whose
// translation column takes only C literals.
#include "RCTestSupport.h"

#include "resscripttranslator/PolyxRCCommon.h"
#include "resscripttranslator/PolyxRCMgr.h"
#include "resscripttranslator/PolyxRCTranslator.h"

#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxGrid.h"
#include "translationkernel/PolyxGridModel.h"
#include "translationkernel/PolyxINTOptionProp.h"
#include "translationkernel/PolyxOTA.h"
#include "translationkernel/PolyxUtils.h"

#include <kxtest/QtPrinters.h>

#include <QTemporaryDir>

#include <memory>

namespace {

// Gives a null pointer when the type is not registered, so callers have to test the result before
// using it.
IPtr<IPolyxFileType> registeredRCType()
{
    const int i = PolyxFileTypes->IndexOf(QStringLiteral("RCFileType"));
    return i < 0 ? IPtr<IPolyxFileType>() : PolyxFileTypes->GetPolyxFileType(i);
}

} // namespace

TEST(RCTranslator, TheFileTypeIsRegisteredWhileThePackageIsLoaded)
{
    ASSERT_TRUE(RCTranslator);
    const IPtr<IPolyxFileType> type = registeredRCType();
    ASSERT_TRUE(type);
    // The pointers are compared because the registry must hold the translator's own object, not
    // just a type of the same name.
    EXPECT_EQ(type.get(), RCTranslator->PolyxFileType().get());
    EXPECT_EQ(type->GetDesc(), QStringLiteral("Resource Scripts"));
    EXPECT_EQ(type->GetExts()->Count(), 2);
    // Looking up the second extension leads to the same entry as the type itself, so ".orc" is not
    // claimed by another type.
    EXPECT_EQ(PolyxFileTypes->ExtIndexOf(QStringLiteral(".orc")), PolyxFileTypes->IndexOf(type));
    EXPECT_EQ(type->GetSubKey(), QStringLiteral("\\RC"));
    EXPECT_EQ(type->GetColumnCount(), 10);
    EXPECT_EQ(type->GetColumnInfo(idColPrevCurr).Caption, QStringLiteral("Previous current text"));
    EXPECT_EQ(type->GetUpdater().get(), Updater.get());
    EXPECT_EQ(RCTranslator->GetMgrClass(), RCMgrClass());
    // The personality flag is global and selects the form of the line: false gives USERC. It is
    // saved and put back so that other tests see the value they expect.
    const bool saved = GlobalInOrnith;
    GlobalInOrnith = false;
    EXPECT_EQ(type->FormatItem(QStringLiteral("/p/a.rc"), nullptr), QStringLiteral("USERC(\"/p/a.rc\");\r\n"));
    GlobalInOrnith = saved;
    // A second translator adds a type of its own and takes it away again.
    const int count = PolyxFileTypes->Count();
    {
        TPolyxRCTranslator other;
        EXPECT_EQ(PolyxFileTypes->Count(), count + 1);
    }
    EXPECT_EQ(PolyxFileTypes->Count(), count);
    // Both types had the same name, so this makes sure that the second translator took away its
    // own and left the package's in place.
    EXPECT_EQ(registeredRCType().get(), RCTranslator->PolyxFileType().get());
}

TEST(RCTranslator, StatisticsAndBulkOperationsGoThroughTheManager)
{
    QTemporaryDir dir;
    const QString rc = dir.filePath(QStringLiteral("app.rc"));
    rctest::writeFile(rc, "STRINGTABLE\r\nBEGIN\r\n  1, \"One\"\r\nEND\r\n");
    // The notes know the script as it is: nothing to read back.
    const auto notes = rctest::rcNotes({{"1", QStringLiteral("\"Eins\"")}});
    notes->GetStats()->SetXlatDateTime(DateOfFile(rc));
    notes->SaveAs(dir.filePath(QStringLiteral("app.rcn")));
    const TFileStats stats = RCTranslator->PolyxFileType()->GetStats(rc, false);
    EXPECT_EQ(stats.Translated, 1);
    EXPECT_EQ(stats.XlatLCID, 0x407u);
    const QString dictionary = dir.filePath(QStringLiteral("dictionary.txt"));
    TPolyxListRequestData data;
    // The dictionary's file name travels as a plain pointer to a QString, so the string must live
    // until List returns.
    data.UserData = const_cast<QString*>(&dictionary);
    RCTranslator->PolyxFileType()->List(leMakeDictionary, {rc}, &data, TCallBackFunc());
    // The notes were built without an original text, and "x" is what rcNotes fills in. Trimming
    // drops the line break at the end of the file.
    EXPECT_EQ(QString::fromUtf8(rctest::readFile(dictionary).trimmed()),
              QStringLiteral("\"%1\",\"1\",\"\"x\"\",\"\"Eins\"\"").arg(rc));
    // Both GetStats and List must have freed the managers they made for the file.
    EXPECT_EQ(OpenMgrCount(), 0);
}

namespace {

// Shows a real editor form on a script with two entries and collects the messages it raises. The
// second entry contains %d, so a text typed there also has to pass the check of format specifiers.
class RCForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        ShowErrorFunc = [this](const QString& m) { shown_ << m; };
        rc_ = dir_.filePath(QStringLiteral("app.rc"));
        rctest::writeFile(rc_, "STRINGTABLE\r\nBEGIN\r\n  1, \"One\"\r\n  2, \"Two %d\"\r\nEND\r\n");
        rctest::rcNotes({{"1", QStringLiteral("\"One\""), rsUnTranslated, QStringLiteral("\"One\"")},
                         {"2", QStringLiteral("\"Two %d\""), rsUnTranslated, QStringLiteral("\"Two %d\"")}})
            ->SaveAs(dir_.filePath(QStringLiteral("app.rcn")));
        form_ = std::make_unique<TPolyxRCForm>();
        form_->show();
        form_->LoadFromFile(rc_, -1, -1);
    }
    void TearDown() override
    {
        // The form takes the package's file type with it.
        form_.reset();
        // Other tests need the package's type in the registry, so it is registered again, but only
        // when it is really gone, which avoids a second entry.
        if (PolyxFileTypes->IndexOf(RCTranslator->PolyxFileType()) < 0)
            RegisterPolyxFileType(RCTranslator->PolyxFileType());
        ShowErrorFunc = nullptr;
    }
    TPolyxGrid* grid() const { return form_->PolyxGrid(); }
    // Tests name items by their index in the manager; the grid may place them on other rows, so
    // the model translates the index.
    int row(int index) const { return grid()->Model()->GetMgrToRow(index); }
    IPtr<IPolyxNotesItem> item(int index) const { return form_->Mgr()->Items()->GetI(index); }
    // Types the text into the cell as a person would and leaves it.
    bool type(TPolyxAllColId col, int index, const QString& text)
    {
        const int c = form_->EnumToCol(col);
        grid()->SetCurrentCell(c, row(index));
        // Setting the cells from code skips the editing steps of the grid, so the previous text is
        // stored by hand before the new one goes in. IsCurrCellOk then runs the check that leaving
        // the cell would run, and its answer is the result.
        grid()->OldValue = grid()->GetCells(c, row(index));
        grid()->SetCells(c, row(index), text);
        return grid()->IsCurrCellOk();
    }
    QTemporaryDir dir_;
    QString rc_;
    QStringList shown_;
    std::unique_ptr<TPolyxRCForm> form_;
};

} // namespace

TEST_F(RCForm, TheColumnsAreTheDefaultOrder)
{
    EXPECT_EQ(form_->ColIds(), DefColIds());
    EXPECT_EQ(form_->GetTranslator(), RCTranslator);
    ASSERT_TRUE(form_->Mgr());
    EXPECT_EQ(form_->Mgr()->GetCount(), 2);
}

TEST_F(RCForm, TheTranslationColumnTakesOnlyLiterals)
{
    const struct {
        const char* typed;
        bool valid;
    } cases[] = {
        {"\"Eins", false},
        {"\"Eins\\q\"", false},
        {"\"Eins\\n\"", true},
        {"\"Eins\" \"und zwei\"", true},
    };
    for (const auto& c : cases) {
        shown_.clear();
        EXPECT_EQ(type(idColCurr, 0, QString::fromUtf8(c.typed)), c.valid) << c.typed;
        // A message appears exactly when the text is refused. The list is emptied in each round,
        // so an earlier message cannot hide a missing one.
        EXPECT_EQ(shown_.isEmpty(), c.valid) << c.typed;
    }
    // The item started as untranslated; accepting a valid text passed it through the status rule.
    EXPECT_EQ(item(0)->GetStatus(), TranslatedStatus);
    // Bare text is quoted when the option says so.
    PolyxINTOptionProps->AutomaticQuoteStrings.SetValue(true);
    // The %d matches the original "Two %d", so once the quotes are added the text also passes the
    // format check.
    EXPECT_TRUE(type(idColCurr, 1, QStringLiteral("Zwei %d")));
    EXPECT_EQ(item(1)->GetXlatText(), QStringLiteral("\"Zwei %d\""));
    EXPECT_EQ(item(1)->GetStatus(), TranslatedStatus);
}
