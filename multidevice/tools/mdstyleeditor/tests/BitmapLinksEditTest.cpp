// The bitmap links editor: scale files beside a source picture (real
// Adwaita icons at 16, 24 and 32 pixels), the seven grab handles on the
// zoomed picture, scales added and deleted with their messages, zoom.
#include "mdstyleeditor/ZuvBitmapLinksEdit.h"

#include "loom/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A single arg call fills both %1 places, as QString::arg replaces every occurrence of the
// lowest-numbered marker: 16 gives the 16x16 directory. The pictures come from the installed icon
// theme, so the fixture's setup fails on a machine without it.
const char* const kIcons = "/usr/share/icons/Adwaita/%1x%1/legacy/accessories-calculator-symbolic.symbolic.png";

QString icon(int size) { return QString::fromLatin1(kIcons).arg(size); }

// Drags a handle by (dx, dy) work-area pixels with the mouse.
void drag(TGrabHandle* h, int dx, int dy)
{
    // The events go straight to the handle and are handled before sendEvent returns, so a caller
    // can check the result at once. As in Qt's own mouse events, a move names no changed button
    // but still reports the left one as held, and a release names the left button with none held
    // any more.
    auto send = [h](QEvent::Type type, QPoint at) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(at), h->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(h, &e);
    };
    // The press point is the origin of the drag: the move lies exactly (dx, dy) from it, and the
    // release repeats the move's local point.
    send(QEvent::MouseButtonPress, {4, 4});
    send(QEvent::MouseMove, {4 + dx, 4 + dy});
    send(QEvent::MouseButtonRelease, {4 + dx, 4 + dy});
}

// For a source rectangle the four values are edges; for cap insets they are distances inwards from
// each edge, so (0, 0, 2, 1) there means 2 pixels in from the right and 1 up from the bottom.
Zuv::TBounds bounds(double l, double t, double r, double b)
{
    Zuv::TBounds x;
    x.Left = l, x.Top = t, x.Right = r, x.Bottom = b;
    return x;
}

// Exact comparison is enough because the expected values are small whole picture pixels, which a
// double holds without rounding.
bool same(const Zuv::TBounds& a, const Zuv::TBounds& b)
{
    return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

// The dialog script, the default locale and the multi-resolution editor hook outlive a single
// test, so they are reset around each one. The picture files belong to the fixture object, which
// GoogleTest makes anew for every test.
class BitmapLinksEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kx::DialogScript::clear();
        QLocale::setDefault(QLocale::c());
        ASSERT_TRUE(dir.isValid());
        // Each file's width is 16 times its scale, so the width of a loaded picture tells which
        // file it came from. There is deliberately no file for scale 3.
        for (const auto& [size, name] : {std::pair{16, "btn.png"}, {24, "btn@1.5x.png"}, {32, "btn@2x.png"}})
            ASSERT_TRUE(QFile::copy(icon(size), dir.filePath(QString::fromLatin1(name)))) << icon(size).toStdString();
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        kx::DialogScript::clear();
        // A test's hook may capture its local variables by reference; those are gone by now, so
        // the hook must not survive into the next test.
        SetMultiResBitmapEditor(nullptr);
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(BitmapLinksEditTest, EachScaleHasItsFileBesideTheSourcePicture)
{
    struct Case {
        const char* file;
        double scale;
        const char* expected;
    };
    // Scale 1 returns the path untouched, even without an extension. Other scales put a suffix
    // before the extension, rounded to at most one decimal with no trailing zero (0.75 gives 0.8,
    // 3.05 gives 3); without an extension there is no name at all.
    const Case cases[] = {
        {"/d/btn.png", 1, "/d/btn.png"},
        {"/d/btn.png", 2, "/d/btn@2x.png"},
        {"/d/btn.png", 1.5, "/d/btn@1.5x.png"},
        {"/d/btn.png", 3.05, "/d/btn@3x.png"},
        {"/d/btn.png", 0.75, "/d/btn@0.8x.png"},
        {"/d/btn", 2, ""},
        {"/d/btn", 1, "/d/btn"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScaleFileName(c.file, c.scale), QString::fromLatin1(c.expected)) << c.file << " " << c.scale;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(ScaleFileName("/d/btn.png", 1.5), "/d/btn@1,5x.png") << "the locale's decimal separator";
}

TEST_F(BitmapLinksEditTest, AddingAPictureLoadsTheFilesOfItsScalesAndTheLinksTakeTheirSizes)
{
    Zuv::TCustomMultiResBitmap image;
    // The picture has one scale more than the links and the files, which shows what happens to a
    // scale whose file is missing.
    for (double s : {1.0, 1.5, 2.0, 3.0}) image.Add()->SetScale(s);
    Zuv::TBitmapLinks links;
    for (double s : {1.0, 1.5, 2.0}) links.Add()->Scale = s;
    int edits = 0;
    SetMultiResBitmapEditor([&](const IPtr<IDesigner>&, Zuv::TCustomMultiResBitmap& b) {
        EXPECT_EQ(&b, &image);
        ++edits;
    });

    TBitmapLinksEditForm form;
    form.SetBitmapLinks(&links);
    form.SetSourceImage(&image);
    form.AddSourceImage(dir.filePath("btn.png"));
    EXPECT_EQ(edits, 1) << "the new picture opens in the multi-resolution bitmap editor";
    EXPECT_EQ(image.SizeKind, Zuv::TSizeKind::Source);
    // The last size is 0 because no 3x file exists: that item stays empty and the others still
    // load.
    const int sizes[] = {16, 24, 32, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(image.Items(i)->Width(), sizes[i]) << i;
        EXPECT_EQ(image.Items(i)->Height(), sizes[i]) << i;
    }
    // One index serves both lists because the links and the picture's items start with the same
    // scales in the same order.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(same(links.Links(i)->SourceRect, bounds(0, 0, sizes[i], sizes[i]))) << i;
    EXPECT_EQ(form.SourceBitmap().Width(), 16);

    // In a locale with a decimal comma the 1.5 file has a comma.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Without the rename the comma name would match no file, and the 1.5 item would stay empty.
    ASSERT_TRUE(QFile::rename(dir.filePath("btn@1.5x.png"), dir.filePath("btn@1,5x.png")));
    Zuv::TCustomMultiResBitmap again;
    for (double s : {1.0, 1.5}) again.Add()->SetScale(s);
    LoadScaleFiles(again, dir.filePath("btn.png"), nullptr);
    EXPECT_EQ(again.Items(1)->Width(), 24);
}

TEST_F(BitmapLinksEditTest, TheHandlesMoveTheSourceRectangleAndCapInsetsWithinThePicture)
{
    Zuv::TCustomMultiResBitmap image;
    image.Add()->SetScale(1);
    LoadScaleFiles(image, dir.filePath("btn.png"), nullptr); // 16 × 16
    Zuv::TBitmapLinks links;
    Zuv::TBitmapLink* link = links.Add();
    link->SourceRect = bounds(2, 2, 10, 10);
    TBitmapLinksEditForm form;
    form.SetBitmapLinks(&links);
    form.SetSourceImage(&image);
    // Every position below is a picture coordinate times this zoom: left 2 is at 8, right 10 at
    // 40, and the move handle sits at the middle, 6 times 4 = 24.
    ASSERT_EQ(form.ImageScale(), 4);
    EXPECT_EQ(form.Handle(ghTopLeft)->Position(), QPoint(8, 8));
    EXPECT_EQ(form.Handle(ghBottomRight)->Position(), QPoint(40, 40));
    EXPECT_EQ(form.Handle(ghMove)->Position(), QPoint(24, 24));
    EXPECT_EQ(form.SelectionBox()->geometry(), QRect(8, 8, 32, 32));

    struct Case {
        TGrabHandleKind handle;
        int dx, dy; // work-area pixels (4 a picture pixel)
        Zuv::TBounds sr, ci;
    };
    // Drags are divided by the zoom of 4. The top-left corner refuses a step out of range: 40
    // pixels would put left at 2 + 10 = 12, past right at 10. The other corners clamp instead:
    // right 10 + 10 = 20 becomes 16. Moving keeps the size of 8, so a shift of 25 stops at left 8.
    // A bottom-right inset grows as its handle goes up and left, so (-8, -4) gives 2 and 1.
    const Case cases[] = {
        {ghTopLeft, 4, 8, bounds(3, 4, 10, 10), bounds(0, 0, 0, 0)},
        {ghTopLeft, 40, 0, bounds(2, 2, 10, 10), bounds(0, 0, 0, 0)},  // past the right edge: refused
        {ghTopLeft, -12, 0, bounds(2, 2, 10, 10), bounds(0, 0, 0, 0)}, // left of the picture: refused
        {ghTopRight, 40, 0, bounds(2, 2, 16, 10), bounds(0, 0, 0, 0)}, // right is kept in the picture
        {ghBottomLeft, 0, 60, bounds(2, 2, 10, 16), bounds(0, 0, 0, 0)},
        {ghBottomRight, 80, 80, bounds(2, 2, 16, 16), bounds(0, 0, 0, 0)},
        {ghMove, 100, 0, bounds(8, 2, 16, 10), bounds(0, 0, 0, 0)}, // stopped at the picture's edge
        {ghMove, -100, -100, bounds(0, 0, 8, 8), bounds(0, 0, 0, 0)},
        {ghCapInsetsTopLeft, 8, 12, bounds(2, 2, 10, 10), bounds(2, 3, 0, 0)},
        {ghCapInsetsRottonRight, -8, -4, bounds(2, 2, 10, 10), bounds(0, 0, 2, 1)},
        {ghCapInsetsTopLeft, 60, 0, bounds(2, 2, 10, 10), bounds(0, 0, 0, 0)}, // outside the rectangle
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.handle << " " << c.dx << "," << c.dy);
        // The link is written directly, behind the form's back, so UpdateSelection must follow to
        // put the handles on the starting rectangle before the next drag.
        link->SourceRect = bounds(2, 2, 10, 10);
        link->CapInsets = bounds(0, 0, 0, 0);
        form.UpdateSelection();
        drag(form.Handle(c.handle), c.dx, c.dy);
        EXPECT_TRUE(same(link->SourceRect, c.sr)) << form.StatusLabel()->text().toStdString();
        EXPECT_TRUE(same(link->CapInsets, c.ci)) << form.StatusLabel()->text().toStdString();
    }
    // The last case was refused, so the status shows the starting values: source rectangle first,
    // then cap insets.
    EXPECT_EQ(form.StatusLabel()->text(), "(2,2,10,10) (0,0,0,0)");
}

TEST_F(BitmapLinksEditTest, ScalesAreAddedAndDeletedWithTheirMessagesAndZoomStaysBetweenOneAndTen)
{
    Zuv::TBitmapLinks links;
    links.Add()->Scale = 1;
    TBitmapLinksEditForm form;
    form.SetBitmapLinks(&links);
    EXPECT_FALSE(form.DeleteScaleEnabled()) << "one link cannot be deleted";
    // Calling the method directly bypasses the disabled state, so this proves that the deletion
    // itself keeps the last link.
    form.DeleteScale();
    EXPECT_EQ(links.Count(), 1);

    // The answers are queued beforehand and each AddScale takes one: text that is no number, zero,
    // a negative number, and a scale that is already there.
    for (const char* bad : {"abc", "0", "-1", "1"}) kx::DialogScript::pushText(QString::fromLatin1(bad));
    for (int i = 0; i < 4; ++i) form.AddScale();
    EXPECT_EQ(links.Count(), 1) << "nothing changed";
    const QList<kx::DialogRecord> asked = kx::DialogScript::asked();
    // Each of the four attempts leaves two records, the question at an even index and the message
    // refusing the answer at the next odd one.
    ASSERT_EQ(asked.size(), 8);
    EXPECT_EQ(asked[0].text, "Type new scale");
    EXPECT_EQ(asked[0].value, "2");
    for (int i : {1, 3, 5}) EXPECT_EQ(asked[i].text, "Invalid scale value");
    EXPECT_EQ(asked[7].text, "BitmapLink already exists for specicifed scale");

    kx::DialogScript::pushText("1.5");
    form.AddScale();
    ASSERT_EQ(links.Count(), 2);
    EXPECT_EQ(links.Links(1)->Scale, 1.5);
    // The added link becomes the current one, which is why the DeleteScale below removes it and
    // not the first.
    EXPECT_EQ(form.CurrentScaleIdx(), 1);
    EXPECT_EQ(form.ScalesBox()->count(), 2);
    EXPECT_EQ(form.ScalesBox()->item(1)->text(), "Scale 1.50x");
    EXPECT_EQ(form.ScalesBox()->currentRow(), 1);
    EXPECT_TRUE(form.DeleteScaleEnabled());
    form.DeleteScale();
    EXPECT_EQ(links.Count(), 1);
    EXPECT_EQ(form.CurrentScaleIdx(), 0);

    EXPECT_EQ(form.ZoomLabel()->text(), "400%");
    // An out-of-range zoom is ignored, not moved to the nearest limit: 0 leaves 4 where clamping
    // would give 1.
    form.ChangeImageScale(0);
    EXPECT_EQ(form.ImageScale(), 4);
    form.ChangeImageScale(1);
    EXPECT_EQ(form.ZoomLabel()->text(), "100%");
    form.ChangeImageScale(10);
    EXPECT_EQ(form.ZoomLabel()->text(), "1000%");
    form.ChangeImageScale(11);
    EXPECT_EQ(form.ImageScale(), 10);
}

TEST_F(BitmapLinksEditTest, WithoutLinksThePictureOfAScaleIsRefused)
{
    TBitmapLinksEditForm form;
    Zuv::TCustomMultiResBitmap image;
    try {
        form.CurrentScaleBitmap(&image);
        FAIL() << "no exception";
    } catch (const EBitmapLinksEditorException& e) {
        EXPECT_EQ(e.Message(), "BitmapLinks is nil");
    }
    Zuv::TBitmapLinks links;
    form.SetBitmapLinks(&links);
    // Once links are set, even an empty collection, a null picture yields an empty bitmap and no
    // exception.
    EXPECT_TRUE(form.CurrentScaleBitmap(nullptr).IsEmpty());
}

TEST_F(BitmapLinksEditTest, ALinkKeepsItsRectangleWhileThePictureOfItsScaleIsMissing)
{
    Zuv::TBitmapLinks links;
    links.Add()->SourceRect = bounds(2, 2, 10, 10);
    links.Add()->Scale = 2;
    links.Links(1)->SourceRect = bounds(40, 40, 50, 50);
    Zuv::TCustomMultiResBitmap image;
    image.Add()->SetScale(1);
    image.Add()->SetScale(2);
    LoadScaleFiles(image, dir.filePath("btn.png"), nullptr);
    // Only the bitmap is emptied; the item for scale 2 stays in the picture.
    image.Items(1)->SetBitmap(Zuv::TBitmap()); // the 2x file is gone
    TBitmapLinksEditForm form;
    form.SetBitmapLinks(&links);
    form.SetSourceImage(&image);
    // The rectangle at 40 to 50 would lie outside even the 32-pixel file, so any clipping here
    // would change it.
    form.ChangeCurrentScale(1);
    EXPECT_TRUE(same(links.Links(1)->SourceRect, bounds(40, 40, 50, 50))) << "nothing to clip it to";
    form.ChangeCurrentScale(0);
    EXPECT_TRUE(same(links.Links(0)->SourceRect, bounds(2, 2, 10, 10)));
    // A rectangle partly outside its picture is cut to it; one wholly
    // outside becomes the whole picture.
    links.Links(0)->SourceRect = bounds(8, 8, 30, 30);
    form.UpdateSourceImage();
    EXPECT_TRUE(same(links.Links(0)->SourceRect, bounds(8, 8, 16, 16)));
    links.Links(0)->SourceRect = bounds(20, 20, 30, 30);
    form.UpdateSourceImage();
    EXPECT_TRUE(same(links.Links(0)->SourceRect, bounds(0, 0, 16, 16)));
}

TEST_F(BitmapLinksEditTest, AHandleDraggedOutOfViewScrollsTowardsItTwentyPixelsATick)
{
    Zuv::TCustomMultiResBitmap image;
    image.Add()->SetScale(1);
    // The 2x file is loaded as the picture of scale 1, whose file name is the given path
    // unchanged.
    LoadScaleFiles(image, dir.filePath("btn@2x.png"), nullptr); // 32 × 32
    Zuv::TBitmapLinks links;
    links.Add()->SourceRect = bounds(0, 0, 8, 8);
    TBitmapLinksEditForm form;
    form.SetBitmapLinks(&links);
    form.SetSourceImage(&image);
    form.ChangeImageScale(10); // a work area of 320 pixels
    // The box is smaller than the work area in both directions, which leaves the scroll bars a
    // range to move through.
    form.ImageBox()->resize(120, 120);
    form.show();
    QScrollBar* h = form.ImageBox()->horizontalScrollBar();
    h->setValue(0);
    EXPECT_FALSE(form.Scrolling());

    // The right edge starts at 8 times 10 = 80 and ends at 280, inside the picture but beyond the
    // visible 120 pixels.
    drag(form.Handle(ghBottomRight), 200, 0); // the right edge to x = 280
    EXPECT_TRUE(form.Scrolling());
    int ticks = 0;
    // The test calls the ticks itself; the limit of 100 keeps it from hanging if scrolling never
    // ends, while 320 pixels need 16 steps of 20 at most.
    while (form.Scrolling() && ticks < 100) {
        const int before = h->value();
        form.ScrollTick();
        // The tick that ends the scrolling need not move a full 20 pixels, so the step is checked
        // only while scrolling goes on.
        if (form.Scrolling()) {
            EXPECT_EQ(h->value(), before + 20);
        }
        ++ticks;
    }
    EXPECT_FALSE(form.Scrolling()) << "it stops once nothing moves";
    EXPECT_LT(ticks, 100);
    EXPECT_EQ(h->value(), h->maximum()) << "the scroll box went as far as it can";

    // The cap-inset handles do not scroll.
    drag(form.Handle(ghCapInsetsTopLeft), 10, 10);
    EXPECT_FALSE(form.Scrolling());
}
