// The multi-resolution bitmap editor's preview, source rectangle and
// commands: the scale menu, the rendered part, mouse editing, add,
// delete, fill, apply, finish, the size boxes and dropped files.
#include "MultiResBitmapFixture.h"

#include "loom/Dialogs.h"
#include "rtl/SysUtils.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>

using namespace mrbtest;
using namespace ZuvMultiResBitmapEdit;

namespace {

// The helpers prepare a collection and a window that is ready to query. Items put into the
// collection directly, as loaded() does, need to be there before open(), or be followed by
// RefreshImmediately(), for rows to exist for them.
class MultiResBitmapCommands : public MultiResFixture {
protected:
    TMultiResBitmapForm* open()
    {
        TMultiResBitmapForm* f =
            ShowMultiResBitmapEditor(IPtr<IDesigner>(designer_), collection_.get(), "Image1.MultiResBitmap");
        // Rows are otherwise rebuilt later by a timer; refreshing here lets a test call GetFrames
        // right after open().
        f->RefreshImmediately();
        return f;
    }
    Zuv::TCustomBitmapItem* loaded(const QString& fileName)
    {
        Zuv::TCustomBitmapItem* item = collection_->Add();
        // The file name has to be set first, because CreateBitmapFromFile takes no argument and
        // reads the item's own FileName. The collection keeps the item; callers only borrow the
        // pointer.
        item->FileName = fileName;
        item->SetBitmap(*item->CreateBitmapFromFile());
        return item;
    }
    // An opaque picture of ImageMagick's making (a gradient, no alpha).
    QString opaque(int w, int h)
    {
        // The size is part of the name, so pictures of different sizes made in one test don't
        // overwrite each other.
        const QString path = dir_.filePath(QStringLiteral("opaque%1x%2.png").arg(w).arg(h));
        run(QStringLiteral("convert"),
            {QStringLiteral("-size"), QStringLiteral("%1x%2").arg(w).arg(h), QStringLiteral("gradient:red-blue"),
             QStringLiteral("-rotate"), QStringLiteral("0"), QStringLiteral("-alpha"), QStringLiteral("off"),
             QStringLiteral("PNG24:") + path});
        return path;
    }
    // deleteLater only posts an event, so a closed window lives on until that event is delivered.
    // The null receiver delivers it for every object, after which a QPointer to the window can be
    // tested.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

TEST_F(MultiResBitmapCommands, TheScaleMenuRemembersWhileHiddenAndPreviewShowsTheScale)
{
    TMultiResBitmapForm* f = open();
    QStringList captions;
    for (QAction* a : f->PopupMenu3->actions()) captions << a->text() + "=" + a->data().toString();
    // Each action carries its scale times 10000 as an integer, so 1 / 4 is 2500 and 4 is 40000.
    EXPECT_EQ(captions, (QStringList{"1 / 4=2500", "1 / 2=5000", "1=10000", "2=20000", "4=40000"}));
    EXPECT_TRUE(f->RightPanel->isHidden());
    const int narrow = f->width();
    // With the panel hidden a choice is only marked: the tag becomes 20000 while the effective
    // scale stays 0. Showing the panel then applies it as 20000 / 10000 = 2.
    f->PreviewMenuClick(20000);
    EXPECT_TRUE(f->RightPanel->isHidden());
    EXPECT_DOUBLE_EQ(f->PreviewScale(), 0);
    EXPECT_EQ(f->MarkedPreviewTag(), 20000);
    f->actPreviewExecute();
    EXPECT_FALSE(f->RightPanel->isHidden());
    EXPECT_DOUBLE_EQ(f->PreviewScale(), 2);
    EXPECT_TRUE(f->actPreview->isChecked());
    EXPECT_GT(f->width(), narrow);
    // With the panel visible the choice takes effect at once, and hiding the panel must keep it as
    // the last scale, so that showing it again brings back 0.5 rather than 1.
    f->PreviewMenuClick(5000);
    EXPECT_DOUBLE_EQ(f->PreviewScale(), 0.5);
    f->actPreviewExecute();
    EXPECT_TRUE(f->RightPanel->isHidden());
    EXPECT_DOUBLE_EQ(f->LastPreviewScale(), 0.5);
    EXPECT_EQ(f->width(), narrow);
    f->actPreviewExecute();
    EXPECT_DOUBLE_EQ(f->PreviewScale(), 0.5);
}

TEST_F(MultiResBitmapCommands, OnlyTheVisiblePartIsRenderedSnappedOutwardsToSixteen)
{
    struct Case {
        int W, H;
        QRect area;
        int h, v;
        QRect part;
    };
    // The corners in QPoint form are inclusive. In the first case a 185 x 168 area rounds up to
    // 192 x 176, so the last pixel is (191, 175). In the second, columns 100 to 284 widen to 96 to
    // 287. In the third, 847 + 185 = 1032 passes the picture's edge, so the part ends at 1023. A
    // 10 x 10 picture is taken whole, without rounding.
    const Case cases[] = {
        {1024, 1024, QRect(0, 0, 185, 168), 0, 0, QRect(QPoint(0, 0), QPoint(191, 175))},
        {1024, 1024, QRect(0, 0, 185, 168), 100, 50, QRect(QPoint(96, 32), QPoint(287, 223))},
        {1024, 1024, QRect(0, 0, 185, 168), 847, 864, QRect(QPoint(832, 848), QPoint(1023, 1023))},
        {10, 10, QRect(0, 0, 185, 168), 0, 0, QRect(0, 0, 10, 10)},
    };
    for (const Case& c : cases) EXPECT_EQ(VisiblePart(c.W, c.H, c.area, c.h, c.v), c.part) << c.h;

    // A 256 x 256 picture at scale 4 in a 185 x 168 box: rendered is the part
    // seen, and it equals ImageMagick's enlargement of the same region.
    const QString picture = opaque(256, 256);
    Zuv::TCustomBitmapItem* item = loaded(picture);
    TMultiResBitmapForm* f = open();
    f->GetFrames(0)->SetSelected(true);
    f->SetPreviewScale(4);
    f->PreviewScrollBox->setFixedSize(185, 168);
    f->DoUpdatePreview(true);
    const QRect part = f->PreviewSourceRect();
    // 256 pixels at scale 4 make the 1024 x 1024 used in the table above. The real client
    // rectangle is passed because it can be smaller than the fixed size of the scroll box.
    EXPECT_EQ(part, VisiblePart(1024, 1024, f->PreviewClientRect(), 0, 0));
    EXPECT_EQ(part.left() % 16, 0);
    EXPECT_EQ((part.right() + 1) % 16, 0);
    EXPECT_LT(part.width(), 1024);
    const QImage rendered = f->PreviewBitmap();
    ASSERT_EQ(rendered.size(), part.size());
    const QString ours = dir_.filePath(QStringLiteral("ours.png"));
    const QString theirs = dir_.filePath(QStringLiteral("theirs.png"));
    // RGB32 drops the alpha channel, so only colours enter the comparison.
    ASSERT_TRUE(rendered.convertToFormat(QImage::Format_RGB32).save(ours));
    // The part is in preview pixels and the crop in picture pixels, hence the divisions by 4. They
    // leave no remainder because the edges lie on multiples of 16: a part 192 wide crops 48.
    // +repage drops the crop's offset, and -scale enlarges by repeating pixels without smoothing.
    run(QStringLiteral("convert"),
        {picture, QStringLiteral("-crop"),
         QStringLiteral("%1x%2+%3+%4")
             .arg(part.width() / 4)
             .arg(part.height() / 4)
             .arg(part.left() / 4)
             .arg(part.top() / 4),
         QStringLiteral("+repage"), QStringLiteral("-scale"), QStringLiteral("400%"), theirs});
    // The AE metric counts differing pixels, so "0" means the two pictures are identical; null:
    // discards the difference image.
    const QString ae = run(QStringLiteral("compare"),
                           {QStringLiteral("-metric"), QStringLiteral("AE"), ours, theirs, QStringLiteral("null:")});
    EXPECT_EQ(ae.trimmed(), QStringLiteral("0"));
    (void)item;
}

TEST_F(MultiResBitmapCommands, ASmallPictureIsCentred)
{
    loaded(adwaita(16));
    TMultiResBitmapForm* f = open();
    f->GetFrames(0)->SetSelected(true);
    f->SetPreviewScale(1);
    f->PreviewScrollBox->setFixedSize(200, 180);
    f->DoUpdatePreview(true);
    QRect frame;
    QPoint at;
    ASSERT_TRUE(f->CalcPreviewInfo(frame, at));
    // The expected offset uses the paint box's actual size, not the 200 x 180 of the scroll box
    // around it. The whole picture fits at scale 1, so the rendered bitmap starts at the frame's
    // corner and is the full 16 x 16.
    EXPECT_EQ(frame, QRect((f->PreviewPaintBox->width() - 16) / 2, (f->PreviewPaintBox->height() - 16) / 2, 16, 16));
    EXPECT_EQ(at, frame.topLeft());
    EXPECT_EQ(f->PreviewBitmap().size(), QSize(16, 16));
}

TEST_F(MultiResBitmapCommands, TheSourceRectangleIsMadeDraggedAndClampedWithTheMouse)
{
    loaded(opaque(64, 64));
    TMultiResBitmapForm* f = open();
    f->GetFrames(0)->SetSelected(true);
    f->SetPreviewScale(2);
    // At scale 2 the picture takes 128 x 128, which fits in this box; nothing scrolls, so the
    // frame computed below stays valid for the whole test.
    f->PreviewScrollBox->setFixedSize(300, 300);
    f->SetSourceRectVisible(true);
    f->DoUpdatePreview(true);
    QRect frame;
    QPoint at;
    ASSERT_TRUE(f->CalcPreviewInfo(frame, at));
    // Turns picture coordinates into the viewport coordinates the mouse handlers take. The factor
    // 2 is the preview scale, so (40, 30) lies 80 and 60 pixels from the frame's corner.
    const auto screen = [&](int x, int y) {
        return f->PreviewPaintBox->mapTo(f->PreviewScrollBox->viewport(), frame.topLeft() + QPoint(x * 2, y * 2));
    };
    // A press away from the rectangle makes a 4 x 4 one there that the
    // drag sizes from its bottom-right corner.
    f->PreviewMouseDown(screen(40, 30));
    EXPECT_EQ(f->SourceRect(), QRect(40, 30, 4, 4));
    EXPECT_EQ(f->ActiveCorner(), int(TMultiResBitmapForm::crBottomRight));
    EXPECT_TRUE(f->TimerAutoScroll->isActive());
    // The top-left corner stays fixed and the size follows the pointer: 50 - 40 = 10 wide and 45 -
    // 30 = 15 high.
    f->PreviewMouseMove(screen(50, 45));
    EXPECT_EQ(f->SourceRect(), QRect(40, 30, 10, 15));
    f->PreviewMouseMove(screen(20, 10)); // never narrower or lower than 4
    EXPECT_EQ(f->SourceRect(), QRect(40, 30, 4, 4));
    f->PreviewMouseUp(screen(20, 10));
    EXPECT_FALSE(f->TimerAutoScroll->isActive());
    // Near the edge the new one stays inside.
    f->PreviewMouseDown(screen(63, 63));
    EXPECT_EQ(f->SourceRect(), QRect(60, 60, 4, 4));
    f->PreviewMouseUp(screen(63, 63));
    // Moving the whole rectangle stops at the picture's edge.
    f->SetSourceRect(QRect(10, 10, 16, 16));
    // (18, 18) is the middle of the 16 x 16 rectangle at (10, 10), far enough from the corners to
    // grab the whole of it. Dragging to x = 200 stops the left edge at 64 - 16 = 48; the pointer's
    // y is unchanged, so the top stays at 10.
    f->PreviewMouseDown(screen(18, 18));
    EXPECT_EQ(f->ActiveCorner(), int(TMultiResBitmapForm::crAll));
    f->PreviewMouseMove(screen(200, 18));
    EXPECT_EQ(f->SourceRect(), QRect(48, 10, 16, 16));
    // Leaving the preview ends a drag just as a release does, so no corner may remain active
    // afterwards.
    f->PreviewMouseLeave();
    EXPECT_FALSE(f->Dragging());
    EXPECT_EQ(f->ActiveCorner(), 0);
    // The rectangle now lies at (48, 10), so this double click falls outside it and makes a new 4
    // x 4 one at the clicked point.
    f->PreviewDblClick(screen(2, 70 / 2));
    EXPECT_EQ(f->SourceRect(), QRect(2, 35, 4, 4));
}

TEST_F(MultiResBitmapCommands, DraggingNearTheEdgeScrollsThePreview)
{
    loaded(opaque(256, 256));
    TMultiResBitmapForm* f = open();
    f->GetFrames(0)->SetSelected(true);
    f->SetPreviewScale(4);
    f->PreviewScrollBox->setFixedSize(185, 168);
    f->SetSourceRectVisible(true);
    f->DoUpdatePreview(true);
    const QSize client = f->PreviewScrollBox->viewport()->size();
    // Starting at 100 leaves room to scroll both ways; from 0 the upward step could not be seen.
    f->PreviewScrollBox->SetHorzPosition(100);
    f->PreviewScrollBox->SetVertPosition(100);
    // The step grows as the pointer nears an edge: 2 pixels from the right edge scrolls by 7, 3
    // pixels from the top by 6. The tick is called directly with a position, so the test depends
    // on neither the real cursor nor the timer.
    f->AutoScrollTick(QPoint(client.width() - 2, 3));
    EXPECT_EQ(f->PreviewScrollBox->HorzPosition(), 100 + 7);
    EXPECT_EQ(f->PreviewScrollBox->VertPosition(), 100 - 6);
    EXPECT_EQ(f->TimerAutoScroll->interval(), 50);
}

TEST_F(MultiResBitmapCommands, AddAndDeleteKeepAFixedCollectionsItems)
{
    TMultiResBitmapForm* f = open();
    f->actAddExecute();
    f->actAddExecute();
    f->actAddExecute();
    ASSERT_EQ(collection_->Count(), 3);
    EXPECT_TRUE(designer_->IsModified());
    // Deleting the last row selects the one before; another the one after.
    f->FrameByItem(collection_->Items(2))->SetSelected(true);
    f->actDeleteExecute();
    EXPECT_EQ(collection_->Count(), 2);
    EXPECT_EQ(f->ItemIndex(), 1);
    f->FrameByItem(collection_->Items(0))->SetSelected(true);
    f->actDeleteExecute();
    ASSERT_EQ(collection_->Count(), 1);
    // Deleting its neighbours doesn't renumber the remaining item: it keeps scale 2 although it is
    // now the only one.
    EXPECT_DOUBLE_EQ(collection_->Items(0)->Scale(), 2);
    EXPECT_EQ(f->ItemIndex(), 0);
    // Fixed: the item stays, its picture and file go.
    f->actLockExecute();
    EXPECT_TRUE(collection_->Fixed());
    EXPECT_FALSE(f->actAdd->isEnabled());
    Zuv::TCustomBitmapItem* item = collection_->Items(0);
    item->FileName = adwaita(16);
    item->SetBitmap(*item->CreateBitmapFromFile());
    f->FrameByItem(item)->SetSelected(true);
    f->actDeleteExecute();
    // Has to hold before item is used again, since removing the item from the collection would
    // leave the pointer dangling.
    ASSERT_EQ(collection_->Count(), 1);
    EXPECT_TRUE(item->IsEmpty());
    EXPECT_TRUE(item->FileName.isEmpty());
}

TEST_F(MultiResBitmapCommands, FillAllFromFileAddsAnItemEvenWhenTheDialogIsCancelled)
{
    TMultiResBitmapForm* f = open();
    kx::DialogScript::clear();
    kx::DialogScript::push(mrCancel);
    f->FileOpen1Execute();
    // The item is added before the dialog's answer is known, so cancelling still leaves one.
    EXPECT_EQ(collection_->Count(), 1);
    EXPECT_EQ(f->FrameCount(), 1);
    // A second item is needed to show that the fill reaches every item and not just the first.
    collection_->Add();
    kx::DialogScript::pushText(adwaita(32));
    f->FileOpen1Execute();
    EXPECT_EQ(collection_->Width, 16);
    EXPECT_EQ(collection_->Height, 16);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(collection_->Items(i)->FileName, adwaita(32));
        EXPECT_FALSE(collection_->Items(i)->IsEmpty());
    }
    // The folder of the fill-all dialog is kept under the key 0, apart from the rows' own folders,
    // which are keyed by their scale.
    EXPECT_EQ(f->InitialDirs().value(0), QStringLiteral("/usr/share/icons/Adwaita/32x32/legacy"));
    // A file that is no picture changes nothing.
    kx::DialogScript::pushText(file(QStringLiteral("no.png"), "no"));
    f->FileOpen1Execute();
    EXPECT_EQ(collection_->Items(0)->FileName, adwaita(32));
    kx::DialogScript::clear();
}

TEST_F(MultiResBitmapCommands, ApplyDoublesTheSourceRectangleWhenTheFileDoubles)
{
    loaded(adwaita(32));
    TMultiResBitmapForm* f = open();
    f->SetSourceRect(QRect(4, 6, 8, 10));
    // Only the edit box changes here; the item keeps its old file until actRefreshExecute applies
    // the text.
    f->GetFrames(0)->edFileName->setText(adwaita(64));
    f->actRefreshExecute();
    EXPECT_EQ(collection_->Items(0)->Width(), 64);
    // Position and size are multiplied by 64 / 32 = 2, so the rectangle still covers the same part
    // of the picture.
    EXPECT_EQ(f->SourceRect(), QRect(8, 12, 16, 20));
    f->actRefreshExecute(); // the same size again: kept
    EXPECT_EQ(f->SourceRect(), QRect(8, 12, 16, 20));
}

TEST_F(MultiResBitmapCommands, FinishAnsweredNoKeepsTheDataAndSelectsTheComponent)
{
    for (TModalResult answer : {mrNo, mrYes}) {
        SCOPED_TRACE(int(answer));
        collection_->Clear();
        loaded(adwaita(16));
        collection_->Width = 16;
        collection_->Height = 16;
        // The window deletes itself when it closes, so a QPointer is needed to see that it has
        // gone.
        QPointer<TMultiResBitmapForm> f = open();
        QList<TPersistent*> selected;
        designer_->OnSelectionChanged = [&selected](const IPtr<IDesignerSelections>& list) {
            selected.clear();
            for (int i = 0; i < list->GetCount(); ++i) selected << list->Get(i);
        };
        kx::DialogScript::clear();
        kx::DialogScript::push(answer);
        f->actApplyAndCloseExecute();
        flushDeletes();
        EXPECT_TRUE(f.isNull());
        EXPECT_EQ(selected, QList<TPersistent*>{owner_});
        // Yes clears the file names and the nominal size, No leaves both as they were; the window
        // closes either way.
        EXPECT_EQ(collection_->Items(0)->FileName.isEmpty(), answer == mrYes);
        EXPECT_EQ(collection_->Width, answer == mrYes ? 0 : 16);
        // The handler refers to a local of this round, so it must be removed before the round
        // ends.
        designer_->OnSelectionChanged = nullptr;
    }
    // Cancel is the one answer that keeps the window open, even after pending deletions have been
    // delivered.
    QPointer<TMultiResBitmapForm> f = open();
    kx::DialogScript::push(mrCancel);
    f->actApplyAndCloseExecute();
    flushDeletes();
    EXPECT_FALSE(f.isNull());
    kx::DialogScript::clear();
}

TEST_F(MultiResBitmapCommands, TheWidthBoxTakesDigitsOnly)
{
    TMultiResBitmapForm* f = open();
    f->show();
    ASSERT_TRUE(f->meWidth->isEnabled());
    f->meWidth->clear();
    // The beep counter keeps running across the program, so the test compares the difference and
    // not the total.
    const int beeps = kx::messageBeeps();
    typeText(f->meWidth, QStringLiteral("a"));
    EXPECT_EQ(kx::messageBeeps(), beeps + 1);
    EXPECT_EQ(f->meWidth->text(), QString());
    // The space is refused and the digits on both sides join to 12; Return then stores the number
    // in the collection.
    typeText(f->meWidth, QStringLiteral("1 2"));
    pressKey(f->meWidth, Qt::Key_Return);
    EXPECT_EQ(collection_->Width, 12);
    EXPECT_EQ(f->meWidth->text(), QStringLiteral("12"));
    // Pasted text that is no integer: the class library's error, the shown
    // value restored.
    f->meHeight->setText(QStringLiteral("1x"));
    try {
        f->UpdateHeight();
        ADD_FAILURE() << "no error";
    } catch (const EComponentError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'1x' is not a valid integer value"));
    }
    // No height was set on the collection, so the restored text is empty, not "0".
    EXPECT_EQ(f->meHeight->text(), QString());
    // Size kinds: the default size is shown read-only; by image none.
    f->cbSizeKind->setCurrentIndex(1);
    f->SizeKindChange();
    EXPECT_EQ(f->meWidth->text(), QStringLiteral("16"));
    EXPECT_FALSE(f->meWidth->isEnabled());
    f->cbSizeKind->setCurrentIndex(2);
    f->SizeKindChange();
    EXPECT_TRUE(f->meWidth->isHidden());
}

TEST_F(MultiResBitmapCommands, DroppedFilesGetScalesFromTheirSizes)
{
    struct Case {
        QList<QSize> sizes;
        QList<QPair<int, double>> scales;
    };
    // Each result pairs the index of a dropped file with its scale, in rising order of scale. The
    // smallest size is the base: with 16, 24 and 48 the scales are 1, 24 / 16 = 1.5 and 48 / 16 =
    // 3. An empty size is passed over, and 24 x 20 against 16 x 16 gets none, as 24 / 16 and 20 /
    // 16 differ.
    const Case cases[] = {
        {{QSize(16, 16), QSize(32, 32), QSize(24, 20)}, {{0, 1.0}, {1, 2.0}}},
        {{QSize(32, 32), QSize(64, 64)}, {{0, 1.0}, {1, 2.0}}},
        {{QSize(64, 64), QSize(32, 32)}, {{1, 1.0}, {0, 2.0}}},
        {{QSize(), QSize(24, 24), QSize(48, 48), QSize(16, 16)}, {{3, 1.0}, {1, 1.5}, {2, 3.0}}},
        {{QSize(), QSize()}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(DropScales(c.sizes), c.scales) << c.sizes.size();

    TMultiResBitmapForm* f = open();
    // Only the first two files may become items: the others have a size that fits no common scale,
    // content that is no picture, and a claimed size that is too big.
    f->DropFiles({adwaita(16), adwaita(32), file(QStringLiteral("odd.png"), pngClaiming(24, 20)),
                  file(QStringLiteral("notes.png"), "notes"),
                  file(QStringLiteral("huge.png"), pngClaiming(90000, 90000))},
                 QPoint(10, 10));
    ASSERT_EQ(collection_->Count(), 2);
    EXPECT_EQ(collection_->ScaleArray(), (QList<double>{1, 2}));
    EXPECT_EQ(collection_->ItemByScale(2, true, true)->Width(), 32);
    EXPECT_EQ(f->FrameCount(), 2);
    // Either order.
    collection_->Clear();
    // The collection was cleared behind the window's back, so its rows are brought up to date
    // before the next drop.
    f->RefreshImmediately();
    f->DropFiles({adwaita(64), adwaita(32)}, QPoint(10, 10));
    EXPECT_EQ(collection_->ItemByScale(1, true, true)->FileName, adwaita(32));
    EXPECT_EQ(collection_->ItemByScale(2, true, true)->FileName, adwaita(64));
    // One file on a row goes to that row whatever its size.
    f->show();
    TBitmapItemFrame* row = f->FrameByItem(collection_->ItemByScale(2, true, true));
    const QPoint onRow = row->mapTo(f, QPoint(5, 5));
    f->DropFiles({adwaita(96)}, onRow);
    EXPECT_EQ(collection_->ItemByScale(2, true, true)->Width(), 96);
    EXPECT_EQ(collection_->ItemByScale(1, true, true)->Width(), 32);
    EXPECT_EQ(collection_->Count(), 2);
    // A fixed collection takes no drops.
    collection_->SetFixed(true);
    f->DropFiles({adwaita(16), adwaita(48)}, QPoint(10, 10));
    EXPECT_EQ(collection_->Count(), 2);
}

TEST_F(MultiResBitmapCommands, HeaderSizesAgreeWithPngcheckAndIdentify)
{
    for (int s : {16, 24, 32, 48, 64, 96}) {
        const Zuv::TSizeF size = Zuv::TBitmapCodecManager::GetImageSize(adwaita(s));
        EXPECT_EQ(run(QStringLiteral("identify"),
                      {QStringLiteral("-ping"), QStringLiteral("-format"), QStringLiteral("%wx%h"), adwaita(s)})
                      .trimmed(),
                  QStringLiteral("%1x%2").arg(size.width()).arg(size.height()));
        // Both %1 marks are replaced by the one argument, giving for instance "(16x16,", the form
        // in which pngcheck prints a size.
        EXPECT_TRUE(run(QStringLiteral("pngcheck"), {adwaita(s)}).contains(QStringLiteral("(%1x%1,").arg(s)));
    }
    // A claimed huge size is read from the header; nothing is decoded.
    const QString huge = file(QStringLiteral("huge.png"), pngClaiming(20000, 18000));
    const Zuv::TSizeF size = Zuv::TBitmapCodecManager::GetImageSize(huge);
    EXPECT_EQ(QSize(int(size.width()), int(size.height())), QSize(20000, 18000));
    EXPECT_TRUE(run(QStringLiteral("pngcheck"), {huge}).contains(QStringLiteral("(20000x18000,")));
    // ... and such a picture is refused before it is decoded.
    Zuv::TBitmap bitmap;
    // Decoding would need 20000 x 18000 = 360 million pixels, so the size limit has to act on the
    // header alone.
    EXPECT_THROW(Zuv::TBitmapCodecManager::LoadFromFile(huge, bitmap), Zuv::EBitmapSizeTooBig);
}

// A picture of the window for a person (KX_DIALOG_SHOTS_DIR): three scales,
// the second previewed at 4; the preview shows the picture's own pixels.
TEST_F(MultiResBitmapCommands, AShotOfTheWindowShowsTheRowsAndThePreview)
{
    loaded(adwaita(16));
    Zuv::TCustomBitmapItem* two = loaded(opaque(32, 32));
    loaded(adwaita(48))->SetScale(3);
    TMultiResBitmapForm* f = open();
    f->resize(760, 360);
    f->FrameByItem(two)->SetSelected(true);
    f->SetPreviewScale(4);
    // Several passes let layout and repaint requests that are posted by earlier events take effect
    // before the preview is measured.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    f->DoUpdatePreview(true);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    const QImage image = f->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString folder = qEnvironmentVariable("KX_DIALOG_SHOTS_DIR", dir_.path());
    QDir().mkpath(folder);
    EXPECT_TRUE(image.save(folder + QStringLiteral("/multiresbitmap.png")));
    QRect frame;
    QPoint at;
    ASSERT_TRUE(f->CalcPreviewInfo(frame, at));
    // At scale 4 one picture pixel covers 4 x 4 preview pixels, so a point 2 pixels inside the
    // frame still shows pixel (0, 0).
    const QPoint inPicture = f->PreviewPaintBox->mapTo(f, frame.topLeft() + QPoint(2, 2));
    ASSERT_TRUE(image.rect().contains(inPicture));
    // The mask drops the alpha byte, which can differ between the grabbed window and the item's
    // bitmap.
    EXPECT_EQ(image.pixel(inPicture) & 0xFFFFFF, two->Bitmap().Image().pixel(0, 0) & 0xFFFFFF);
    EXPECT_EQ(f->FrameCount(), 3);
}

} // namespace
