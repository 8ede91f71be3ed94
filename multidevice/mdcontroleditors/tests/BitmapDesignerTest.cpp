// The bitmap editor: zoom and the crop frame, crops and nearest-pixel
// zooms of Adwaita icons against ImageMagick's -crop and -scale, the
// resize panel's proposals, Clear and a file that is not an image.
#include "mdcontroleditors/ZuvDesignBitmap.h"

#include "hostdesign/HelpAPI.h"
#include "loom/Dialogs.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>

#include <gtest/gtest.h>

namespace {

// The tests read installed icons, so the Adwaita theme must be present at this place.
const QString kIcon = QStringLiteral("/usr/share/icons/Adwaita/256x256/places/user-trash.png");
const QString kSmallIcon = QStringLiteral("/usr/share/icons/Adwaita/48x48/places/folder-documents.png");

// Runs ImageMagick; fails the test when it does not end well.
QByteArray magick(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // Waits up to a minute. Just a crash or a timeout counts as a failure; the exit code is not
    // looked at, since compare also ends with 1 when two images merely differ.
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    // compare writes its metric to standard error, so that is the stream callers need.
    return p.readAllStandardError().trimmed();
}

// The number of differing pixels, by `compare -metric AE`.
QString differingPixels(const QString& a, const QString& b, const QString& diff)
{
    return QString::fromUtf8(
        magick(QStringLiteral("compare"), {QStringLiteral("-metric"), QStringLiteral("AE"), a, b, diff}));
}

// The dialog script is shared between tests, so it is emptied on both sides of each one. The
// pictures to compare go into a temporary directory that is removed with the fixture.
class BitmapDesigner : public ::testing::Test {
protected:
    void SetUp() override { kx::DialogScript::clear(); }
    void TearDown() override { kx::DialogScript::clear(); }
    QTemporaryDir dir_;
};

TEST_F(BitmapDesigner, ZoomMovesTheCropFrameAndACropAtZoomTwoMatchesImageMagicksCrop)
{
    ASSERT_TRUE(QFile::exists(kIcon));
    Zuv::TBitmap icon;
    icon.LoadFromFile(kIcon);
    TBitmapDesigner d;
    d.AssignFromBitmap(&icon);
    EXPECT_TRUE(d.btnOk->isEnabled());
    d.SetCropFrame(QRectF(10, 10, 50, 50));
    // The frame is kept in zoomed coordinates, so doubling the zoom turns 10, 10, 50, 50 into 20,
    // 20, 100, 100.
    d.SetZoom(2);
    EXPECT_EQ(*d.CropFrame(), QRectF(20, 20, 100, 100));
    EXPECT_EQ(d.labelScale->text(), QStringLiteral("Scale: 200%"));
    // Given at zoom 2, so in bitmap pixels it is 100 / 2 = 50 wide and 60 / 2 = 30 high at 10, 10,
    // the same area as 50x30+10+10 below.
    d.SetCropFrame(QRectF(20, 20, 100, 60));
    Zuv::TBitmap out;
    d.AssignToBitmap(&out);
    ASSERT_EQ(out.Width(), 50);
    ASSERT_EQ(out.Height(), 30);
    const QString ours = dir_.filePath(QStringLiteral("ours.png")),
                  theirs = dir_.filePath(QStringLiteral("theirs.png"));
    out.SaveToFile(ours);
    // +repage drops the canvas offset that -crop keeps in the PNG, which leaves a plain 50 x 30
    // picture.
    magick(QStringLiteral("convert"),
           {kIcon, QStringLiteral("-crop"), QStringLiteral("50x30+10+10"), QStringLiteral("+repage"), theirs});
    EXPECT_EQ(differingPixels(ours, theirs, dir_.filePath(QStringLiteral("d.png"))), QStringLiteral("0"));
}

TEST_F(BitmapDesigner, ZoomsAboveOneDrawNearestPixelsAsImageMagicksScale)
{
    for (const QString& icon : {kSmallIcon, kIcon}) {
        for (int zoom : {2, 3}) {
            SCOPED_TRACE(icon.toStdString() + " x" + std::to_string(zoom));
            Zuv::TBitmap b;
            b.LoadFromFile(icon);
            TBitmapDesigner d;
            d.AssignFromBitmap(&b);
            d.SetZoom(zoom);
            const QString ours = dir_.filePath(QStringLiteral("z.png")),
                          theirs = dir_.filePath(QStringLiteral("s.png"));
            ASSERT_TRUE(d.ZoomedBitmap().save(ours));
            // The zoom goes in as a percentage, 2 becoming 200%. At whole factors -scale repeats
            // pixels without blending, so not one may differ.
            magick(QStringLiteral("convert"),
                   {icon, QStringLiteral("-scale"), QStringLiteral("%1%").arg(zoom * 100), theirs});
            EXPECT_EQ(differingPixels(ours, theirs, dir_.filePath(QStringLiteral("d.png"))), QStringLiteral("0"));
        }
    }
}

TEST_F(BitmapDesigner, TheResizePanelKeepsTheAspectAndOkScalesTheBitmap)
{
    Zuv::TBitmap b(200, 100);
    b.Clear(0xFF336699);
    TBitmapDesigner d;
    d.AssignFromBitmap(&b);
    d.ResizeClick();
    // isVisibleTo asks whether the panel would show along with its window, so the check does not
    // need the window on screen.
    EXPECT_TRUE(d.resizeLayout->isVisibleTo(&d.Window()));
    EXPECT_FALSE(d.Layout1->isEnabled());
    EXPECT_EQ(d.newWidth->value(), 200);
    d.newWidth->setValue(50);
    EXPECT_EQ(d.newHeight->value(), 25);
    d.SetNewHeight(80);
    EXPECT_EQ(d.newWidth->value(), 160);
    // The scale applies to the bitmap's own 200 x 100 and not to the 160 x 80 proposed just
    // before, hence 100 x 50.
    d.SetResizeScale(0.5);
    EXPECT_EQ(d.newWidth->value(), 100);
    EXPECT_EQ(d.newHeight->value(), 50);
    EXPECT_EQ(d.ScaleLabel->text(), QStringLiteral("50%"));
    d.Button4->click();
    EXPECT_EQ(d.Bitmap().Width(), 100);
    EXPECT_EQ(d.Bitmap().Height(), 50);
    // One tick of the full duration ends the slide; until then the panel stays and the column
    // remains disabled.
    d.SlideTick(TBitmapDesigner::kSlideSeconds);
    EXPECT_FALSE(d.resizeLayout->isVisibleTo(&d.Window()));
    EXPECT_TRUE(d.Layout1->isEnabled());
}

TEST_F(BitmapDesigner, TheResizePanelSlidesInAndOutAndClosesOnlyWhenItIsUp)
{
    Zuv::TBitmap b(200, 100);
    TBitmapDesigner d;
    d.AssignFromBitmap(&b);
    const int h = d.resizeLayout->height();
    ASSERT_GT(h, 0);
    // Down from above the window's top edge to 0.
    d.ResizeClick();
    EXPECT_TRUE(d.Sliding());
    EXPECT_EQ(d.resizeLayout->y(), -h);
    // The test feeds the time in by hand and needs no running timer. The motion is linear: half
    // the time leaves the panel at half its height above the edge, rounded.
    d.SlideTick(TBitmapDesigner::kSlideSeconds / 2);
    EXPECT_EQ(d.resizeLayout->y(), int(std::lround(-h / 2.0)));
    d.SlideTick(TBitmapDesigner::kSlideSeconds / 2);
    EXPECT_EQ(d.resizeLayout->y(), 0);
    EXPECT_FALSE(d.Sliding());
    // Cancel: up again; the panel goes and the column comes back at the end.
    d.Button5->click();
    EXPECT_TRUE(d.Sliding());
    // Stops short of the end to show that the panel is hidden and the column enabled at the last
    // step, not when Cancel is clicked.
    d.SlideTick(TBitmapDesigner::kSlideSeconds * 0.9);
    EXPECT_TRUE(d.resizeLayout->isVisibleTo(&d.Window()));
    EXPECT_FALSE(d.Layout1->isEnabled());
    EXPECT_LT(d.resizeLayout->y(), 0);
    d.SlideTick(TBitmapDesigner::kSlideSeconds * 0.1);
    EXPECT_EQ(d.resizeLayout->y(), -h);
    EXPECT_FALSE(d.resizeLayout->isVisibleTo(&d.Window()));
    EXPECT_TRUE(d.Layout1->isEnabled());
    EXPECT_EQ(d.Bitmap().Width(), 200) << "Cancel keeps the bitmap";
    // The timer drives it the same way, a step of its interval per tick.
    d.ResizeClick();
    EXPECT_TRUE(d.slideTimer->isActive());
    EXPECT_GT(d.slideTimer->interval(), 0);
}

TEST_F(BitmapDesigner, TheResizePanelIsCentredButKeepsItsHeightBoxInTheWindow)
{
    TBitmapDesigner d;
    const int w = d.resizeLayout->width();
    const int box = d.newHeight->x();
    ASSERT_GT(box, 0);
    struct Case {
        int clientWidth, left;
    };
    // Centring gives 20 for a window 40 wider than the panel. In the last case it would give -(box
    // + 5), which cuts off the height box, so the position stops at -box and the box sits at the
    // window's left edge.
    for (const Case& c :
         {Case{651, int(std::lround((651 - w) / 2.0))}, Case{w + 40, 20}, Case{w - 2 * box - 10, -box}}) {
        SCOPED_TRACE(c.clientWidth);
        d.SetClientWidth(c.clientWidth);
        EXPECT_EQ(d.resizeLayout->x(), c.left);
    }
}

TEST_F(BitmapDesigner, HelpShowsTheEditorsTopic)
{
    // The record of shown help is shared, so it is emptied before and after.
    kx::resetHelp();
    TBitmapDesigner d;
    EXPECT_EQ(d.ActnHelp->text(), QStringLiteral("Help"));
    EXPECT_EQ(d.ActnHelp->shortcut(), QKeySequence(Qt::Key_F1));
    d.ActnHelp->trigger();
    EXPECT_EQ(kx::helpShown(), QStringList{QStringLiteral("context 16510")});
    kx::resetHelp();
}

TEST_F(BitmapDesigner, ClearThenOkGivesAnEmptyBitmapAndAFileThatIsNoImageChangesNothing)
{
    Zuv::TBitmap b(40, 20);
    b.Clear(0xFFFF0000);
    const QString notImage = dir_.filePath(QStringLiteral("notes.png"));
    {
        QFile f(notImage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is text, not a picture\n");
    }
    TBitmapDesigner d;
    d.AssignFromBitmap(&b);
    kx::DialogAnswer form;
    // Runs while the form is open, before btnOk is pressed, so the clicks act on a live dialog.
    form.onForm = [&](QWidget*) {
        d.Button1->click(); // Load... a file that is not an image
        EXPECT_EQ(d.Bitmap().Width(), 40);
        d.Button3->click(); // Clear
    };
    form.press = QStringList{QStringLiteral("btnOk")};
    // Answers are used in the order the dialogs open: the form takes the first, and the file
    // dialog opened by Load... from within it takes the second.
    kx::DialogScript::push(form);
    kx::DialogAnswer file;
    file.files = QStringList{notImage};
    file.text = notImage;
    kx::DialogScript::push(file);
    EXPECT_EQ(d.ShowModal(), mrOk);
    const QList<kx::DialogRecord> asked = kx::DialogScript::asked();
    // The form opened first but is recorded last, after the file dialog and the error message that
    // came up inside it.
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked[0].kind, kx::DialogKind::OpenFile);
    EXPECT_EQ(asked[1].kind, kx::DialogKind::Message);
    EXPECT_FALSE(asked[1].text.isEmpty());
    EXPECT_EQ(asked[2].caption, QStringLiteral("Bitmap Editor"));
    // Starts with a size, so an empty result proves that the cleared bitmap was really assigned.
    Zuv::TBitmap out(5, 5);
    d.AssignToBitmap(&out);
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_FALSE(d.editControl->isEnabled());
}

// Squares alternate every 8 pixels in both directions. Column 31 lies in the fourth square, as 31
// / 8 = 3, and is grey; a 32-pixel tile therefore repeats without a seam.
TEST_F(BitmapDesigner, TheBackgroundTileIsEightPixelSquares)
{
    TBitmapDesigner d;
    const QImage& tile = d.CheckboardBitmap().Image();
    ASSERT_EQ(tile.size(), QSize(32, 32));
    EXPECT_EQ(tile.pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(tile.pixel(8, 0), 0xFFA0A0A0u);
    EXPECT_EQ(tile.pixel(8, 8), 0xFFFFFFFFu);
    EXPECT_EQ(tile.pixel(31, 0), 0xFFA0A0A0u);
}

} // namespace
