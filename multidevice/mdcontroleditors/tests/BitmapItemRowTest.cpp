// The rows of the multi-resolution bitmap editor: scale entry, thumbnails,
// selection, the shared picture-area width and loading files.
#include "MultiResBitmapFixture.h"

#include "mdcontroleditors/ZuvBitmapItemEdit.h"

#include "loom/Dialogs.h"

#include <QLabel>

#include <QKeyEvent>

using namespace mrbtest;
using namespace ZuvBitmapItemEdit;

namespace {

// Builds editor rows by hand, works their fields and calls, and checks both what a row shows and
// what reached the item or collection behind it. The fixture supplies collection_, and row() binds
// a new frame to one item under the shared host_. Because the frames are siblings, selecting or
// resizing one also changes the others, and some tests check just that. Items get their scale from
// the order of Add(): the first has 1 and the second 2, which several tests rely on.
class BitmapItemRow : public MultiResFixture {
protected:
    // The item may be null, which gives a row without an item. host_ owns the frame, so a test
    // need not delete it.
    TBitmapItemFrame* row(Zuv::TCustomBitmapItem* item)
    {
        auto* r = new TBitmapItemFrame(&host_);
        r->SetItem(item);
        return r;
    }
    QWidget host_;
};

TEST_F(BitmapItemRow, TheScaleEntryStoresThreeDecimalsCappedAtAHundred)
{
    // The precisions count significant digits, while the text has three decimals. Typing 1.2345
    // stores 1.235; four digits show that as 1.235, but after a refresh three digits round it to
    // 1.24, printed as 1.240. A comma counts as the decimal point, blanks are dropped and 250 is
    // cut to 100.
    struct Case {
        const char* typed;
        double stored;
        const char* shownNow;       // precision 4
        const char* shownRefreshed; // precision 3
    };
    const Case cases[] = {
        {"1,5", 1.5, "1.500", "1.500"},
        {" 2 .5", 2.5, "2.500", "2.500"},
        {"250", 100, "100.000", "100.000"},
        {"1.2345", 1.235, "1.235", "1.240"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // With the collection emptied, the new item is alone and a typed scale cannot clash with
        // that of another item.
        collection_->Clear();
        Zuv::TCustomBitmapItem* item = collection_->Add();
        TBitmapItemFrame* r = row(item);
        EXPECT_TRUE(r->ScaleStep(QString::fromLatin1(c.typed)));
        EXPECT_DOUBLE_EQ(item->Scale(), c.stored);
        EXPECT_EQ(r->meScale->text(), QString::fromLatin1(c.shownNow));
        r->RefreshControls();
        EXPECT_EQ(r->meScale->text(), QString::fromLatin1(c.shownRefreshed));
        // The same scale again is no change; an empty text shows the scale.
        EXPECT_FALSE(r->ScaleStep(QString::fromLatin1(c.typed)));
        EXPECT_FALSE(r->ScaleStep(QString()));
        // The row goes before the next pass clears the collection, so it does not outlive its
        // item.
        delete r;
    }
}

TEST_F(BitmapItemRow, AScaleThatIsNoNumberOrRefusedIsAComponentError)
{
    Zuv::TCustomBitmapItem* one = collection_->Add();
    Zuv::TCustomBitmapItem* two = collection_->Add();
    TBitmapItemFrame* r = row(two);
    struct Case {
        const char* typed;
        QString message;
    };
    const Case cases[] = {
        {"abc", QStringLiteral("'abc' is not a valid floating point value")},
        {"0", QString()}, // the class library refuses it
        {"1", QString()}, // the scale of the other item
    };
    // Each attempt has to throw and leave the scale at 2, so the cases do not affect one another.
    // Only the first has its exact message checked; for the other two any text will do.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        try {
            r->ScaleStep(QString::fromLatin1(c.typed));
            ADD_FAILURE() << "no error";
        } catch (const EComponentError& e) {
            if (!c.message.isEmpty()) {
                EXPECT_EQ(e.Message(), c.message);
            }
            EXPECT_FALSE(e.Message().isEmpty());
        }
        EXPECT_DOUBLE_EQ(two->Scale(), 2);
    }
    EXPECT_DOUBLE_EQ(one->Scale(), 1);
}

TEST_F(BitmapItemRow, KeysOtherThanANumbersAreRefusedWithABeep)
{
    Zuv::TCustomBitmapItem* item = collection_->Add();
    TBitmapItemFrame* r = row(item);
    r->meScale->clear();
    // The beep count is a running total, so only the difference from here on matters.
    const int beeps = kx::messageBeeps();
    // The x is dropped with one beep while the comma passes; Return then commits 3,5 as 3.5.
    typeText(r->meScale, QStringLiteral("3x,5"));
    EXPECT_EQ(r->meScale->text(), QStringLiteral("3,5"));
    EXPECT_EQ(kx::messageBeeps(), beeps + 1);
    pressKey(r->meScale, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(item->Scale(), 3.5);
}

TEST_F(BitmapItemRow, ThumbnailsKeepTheirProportionsAndAreNeverEnlarged)
{
    // A picture is shrunk to fit, centred, and set one pixel below the centre. 64 x 32 in 40 x 40
    // shrinks by 0.625 to 40 x 20, with y at (40 - 20) / 2 + 1 = 11. 32 x 128 in a height of 50
    // becomes 12.5 wide, rounded to 13, with x at (100 - 13) / 2 = 43. An empty picture gives an
    // empty rectangle at the middle.
    struct Case {
        QRect area;
        QSize pixels;
        QRect drawn;
    };
    const Case cases[] = {
        {QRect(0, 0, 40, 40), QSize(64, 32), QRect(0, 11, 40, 20)},
        {QRect(0, 0, 40, 40), QSize(16, 16), QRect(12, 13, 16, 16)},
        {QRect(0, 1, 100, 50), QSize(32, 128), QRect(43, 2, 13, 50)},
        {QRect(0, 0, 40, 40), QSize(0, 0), QRect(20, 21, 0, 0)},
    };
    for (const Case& c : cases) EXPECT_EQ(ThumbnailRect(c.area, c.pixels), c.drawn) << c.pixels.width();

    // In a row: a 16 x 16 picture stays 16 x 16, on a frame, with the
    // checkerboard's cells of 8 behind the transparent pixels.
    Zuv::TCustomBitmapItem* item = collection_->Add();
    // CreateBitmapFromFile() takes no path, so the file name has to be in the item first.
    item->FileName = adwaita(16);
    item->SetBitmap(*item->CreateBitmapFromFile());
    TBitmapItemFrame* r = row(item);
    r->resize(382, 56);
    EXPECT_FALSE(r->IsEmpty());
    EXPECT_EQ(r->RealSize(), QSize(16, 16));
    EXPECT_EQ(r->BitmapRect().size(), QSize(16, 16));
    EXPECT_EQ(r->Thumbnail().size(), QSize(16, 16));
    EXPECT_EQ(r->lbSize->text(), QStringLiteral("16 \u00D7 16"));
}

TEST_F(BitmapItemRow, SelectingARowDeselectsTheOthersAndReportsOnce)
{
    QList<TBitmapItemFrame*> rows;
    QMap<TBitmapItemFrame*, int> reports;
    for (int i = 0; i < 3; ++i) {
        rows << row(collection_->Add());
        // The count goes to the row passed in, not the one the handler was set on, so a report for
        // the wrong row would show.
        rows.last()->OnSelChanged = [&reports](TBitmapItemFrame* r) { ++reports[r]; };
    }
    rows[0]->SetSelected(true);
    rows[2]->SetSelected(true);
    // Selecting the third row takes the selection from the first, and that loss raises no event:
    // the first row's count stays at 1.
    EXPECT_FALSE(rows[0]->Selected());
    EXPECT_FALSE(rows[1]->Selected());
    EXPECT_TRUE(rows[2]->Selected());
    EXPECT_EQ(reports.value(rows[0]), 1); // its own selection only
    EXPECT_EQ(reports.value(rows[1]), 0);
    EXPECT_EQ(reports.value(rows[2]), 1);
    rows[2]->SetSelected(true);
    EXPECT_EQ(reports.value(rows[2]), 1);
    // The events come back after the others were deselected.
    rows[1]->SetSelected(true);
    EXPECT_EQ(reports.value(rows[1]), 1);
    EXPECT_TRUE(bool(rows[2]->OnSelChanged));
}

TEST_F(BitmapItemRow, EveryRowGetsThePictureAreaWidthOfTheOneResized)
{
    QList<TBitmapItemFrame*> rows;
    for (int i = 0; i < 3; ++i) {
        rows << row(collection_->Add());
        rows.last()->resize(382, 56);
    }
    int resized = 0;
    // Only the middle row has a handler, so the count shows that one resize is reported once
    // although the other rows follow it.
    rows[1]->OnResizeArea = [&resized](TBitmapItemFrame*) { ++resized; };
    rows[1]->SetPictureAreaWidth(120);
    for (TBitmapItemFrame* r : rows) {
        EXPECT_EQ(r->PictureAreaWidth(), 120);
        EXPECT_EQ(r->pInfo->width(), 382 - 120 - r->Splitter1->width());
    }
    EXPECT_EQ(resized, 1);
    // A negative width becomes 0, and the other rows receive the corrected value.
    rows[1]->SetPictureAreaWidth(-5);
    EXPECT_EQ(rows[0]->PictureAreaWidth(), 0);
}

TEST_F(BitmapItemRow, AFileLoadedIntoAScaleTwoItemSetsAnEmptyCollectionsSize)
{
    Zuv::TCustomBitmapItem* one = collection_->Add();
    Zuv::TCustomBitmapItem* two = collection_->Add();
    ASSERT_DOUBLE_EQ(two->Scale(), 2);
    TBitmapItemFrame* r = row(two);
    int changed = 0;
    r->OnItemChanged = [&changed](TBitmapItemFrame*) { ++changed; };
    r->edFileName->setText(adwaita(32));
    r->Apply();
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(two->Width(), 32);
    EXPECT_EQ(two->FileName, adwaita(32));
    // The collection's size is measured at scale 1, so 32 pixels at scale 2 give 32 / 2 = 16.
    EXPECT_EQ(collection_->Width, 16);
    EXPECT_EQ(collection_->Height, 16);
    // A set size stays.
    TBitmapItemFrame* r1 = row(one);
    // 24 pixels at scale 1 would ask for a size of 24, but the 16 set before wins.
    r1->edFileName->setText(adwaita(24));
    r1->Apply();
    EXPECT_EQ(collection_->Width, 16);
    // A blank name clears the item's file name.
    r1->edFileName->setText(QStringLiteral("  "));
    r1->Apply();
    EXPECT_TRUE(one->FileName.isEmpty());
}

TEST_F(BitmapItemRow, FilesThatAreNoUsablePicturesLeaveTheRowEmptyAndKeepTheirName)
{
    QByteArray broken;
    {
        QFile f(adwaita(16));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        broken = f.readAll();
        // The signature and the IHDR chunk take 8 + 25 = 33 bytes and the next chunk's length four
        // more, so byte 40 is the last letter of that chunk's type, which its checksum covers.
        broken[40] = char(broken[40] ^ 0x5A); // inside the first chunk after the header
    }
    const QString files[] = {
        file(QStringLiteral("notes.png"), "these are notes, not a picture\n"),
        file(QStringLiteral("empty.png"), QByteArray()),
        file(QStringLiteral("broken.png"), broken),
        file(QStringLiteral("huge.png"), pngClaiming(200000, 200000)),
        file(QStringLiteral("big.png"), pngClaiming(20000, 20000)),
        file(QStringLiteral("tall.png"), pngClaiming(16, 70000)),
        dir_.filePath(QStringLiteral("missing.png")),
    };
    Zuv::TCustomBitmapItem* item = collection_->Add();
    TBitmapItemFrame* r = row(item);
    for (const QString& f : files) {
        SCOPED_TRACE(f.toStdString());
        // Each pass first puts a good picture back, so an empty row afterwards is the result of
        // Apply() and not a leftover. The item is changed without the row knowing, hence
        // RefreshControls().
        item->FileName = adwaita(16);
        item->SetBitmap(*item->CreateBitmapFromFile());
        r->RefreshControls();
        ASSERT_FALSE(r->IsEmpty());
        r->edFileName->setText(f);
        r->Apply();
        EXPECT_TRUE(r->IsEmpty());
        EXPECT_TRUE(item->IsEmpty());
        EXPECT_EQ(item->FileName, f);
        EXPECT_EQ(r->lbSize->text(), QStringLiteral("Empty"));
    }
}

TEST_F(BitmapItemRow, ARowWithoutAnItemShowsEmptyReadOnlyFields)
{
    TBitmapItemFrame* r = row(nullptr);
    // isHidden() reads the field's own flag, so it works although host_ is never shown.
    EXPECT_TRUE(r->meScale->isHidden());
    EXPECT_TRUE(r->meScale->isReadOnly());
    EXPECT_TRUE(r->edFileName->isReadOnly());
    EXPECT_TRUE(r->edFileName->text().isEmpty());
    EXPECT_FALSE(r->FileOpen1->isEnabled());
    r->Apply(); // nothing to apply, nothing raised
    EXPECT_TRUE(r->IsEmpty());
}

TEST_F(BitmapItemRow, TheFileDialogStartsInTheWindowsFolderAndTellsItTheFolderChosen)
{
    Zuv::TCustomBitmapItem* item = collection_->Add();
    TBitmapItemFrame* r = row(item);
    QString asked, told;
    r->OnGetInitialDir = [&asked](TBitmapItemFrame*, double, QString& dir) {
        asked = QStringLiteral("yes");
        dir = QStringLiteral("/usr/share/icons/Adwaita/48x48/legacy");
    };
    // The scale comes as a double, and arg() prints 1.0 as plain 1, hence the text expected below.
    r->OnSetInitialDir = [&told](TBitmapItemFrame*, double scale, const QString& dir) {
        told = QStringLiteral("%1 %2").arg(scale).arg(dir);
    };
    r->SetSelected(true);
    // The dialog script is static state, so it is emptied before and after. The pushed path is the
    // file dialog's answer and must be queued before the action runs.
    kx::DialogScript::clear();
    kx::DialogScript::pushText(adwaita(48));
    r->FileOpen1Execute();
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_EQ(asked, QStringLiteral("yes"));
    EXPECT_EQ(item->Width(), 48);
    EXPECT_EQ(told, QStringLiteral("1 /usr/share/icons/Adwaita/48x48/legacy"));
    kx::DialogScript::clear();
}

} // namespace
