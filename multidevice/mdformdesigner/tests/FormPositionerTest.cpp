// The form screen-position display on a 1920 x 1080 monitor: its sizes,
// corners, the thumbnails' geometry, dragging the designed form,
// collapsing, the wallpaper, and the option that turns it on.
#include "mdformdesigner/ZuvFormPositioner.h"

#include "hostcore/Settings.h"
#include "hostdesign/ToolsAPI.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kxtest/QtPrinters.h"

using namespace ZuvFormPositioner;

namespace {

const QString kKey = rkBaseRegKey + QStringLiteral("\\Form Designer");

// Position and size of a control in its parent's coordinates, as one rectangle that can be
// compared in a single check.
QRectF boundsOf(const Zuv::TControl& c) { return {c.Position.X(), c.Position.Y(), c.Width(), c.Height()}; }

// Drives a screen directly, without the positioner and its animation, so the test sets the size by
// hand after the click.
TEST(FormPositionerTest, SizesCornersAndThumbnails)
{
    Zuv::TLayout boundary;
    boundary.SetSize(400, 300);
    TVirtualScreen screen(nullptr, QSize(1920, 1080));
    screen.SetParent(&boundary);
    // Both sizes keep the monitor's proportions: 1920 x 1080 divided by 30 is 64 x 36, divided by
    // 7.5 it is 256 x 144.
    EXPECT_EQ(screen.OriginalSize(), QSizeF(64, 36));
    EXPECT_EQ(screen.ExpandedSize(), QSizeF(256, 144));
    struct Corner {
        TVirtualScreen::TAnchorPoint anchor;
        QPointF at;
    };
    // The screen keeps 8 pixels from the edges of the 400 x 300 boundary: 400 - 64 - 8 = 328 and
    // 300 - 36 - 8 = 256.
    for (const Corner& c :
         {Corner{TVirtualScreen::apTopLeft, {8, 8}}, Corner{TVirtualScreen::apBottomLeft, {8, 256}},
          Corner{TVirtualScreen::apTopRight, {328, 8}}, Corner{TVirtualScreen::apBottomRight, {328, 256}}}) {
        screen.AnchorPoint = c.anchor;
        screen.AdjustAnchorPosition(64, 36);
        EXPECT_EQ(boundsOf(screen), QRectF(c.at, QSizeF(64, 36))) << c.anchor;
    }

    // Expanded, a form at (960, 540) of 480 x 270 is drawn from (128, 72)
    // to (194, 117) with an 8-pixel title bar.
    int zoomIn = 0, zoomOut = 0;
    screen.OnZoomIn = [&](TComponent*) { ++zoomIn; };
    screen.OnZoomOut = [&](TComponent*) { ++zoomOut; };
    EXPECT_EQ(screen.Hint(), QStringLiteral("Form Screen Position"));
    // The click leaves button mode, which starts the timer for the collapse check and drops the
    // hint.
    screen.Click();
    EXPECT_FALSE(screen.ButtonMode());
    EXPECT_TRUE(screen.Timer().Enabled());
    EXPECT_EQ(screen.Timer().Interval(), 500);
    EXPECT_EQ(screen.Hint(), QString());
    // The thumbnails below are scaled by the current width, 256 / 1920, so the size has to be set
    // before the forms are added.
    screen.SetSize(256, 144);
    Zuv::TForm form, other;
    form.Left = 960;
    form.Top = 540;
    form.SetClientSize(480, 270);
    other.SetClientSize(192, 108);
    TFormShape* shape = screen.AddForm(&form, true);
    TFormShape* dimmed = screen.AddForm(&other, false);
    // 960 and 540 scale to 128 and 72. The client area of 480 x 270 scales to 64 x 36; the
    // rectangle is 66 x 45, which leaves 2 more in width and 9 in height, 8 of them the title bar.
    EXPECT_EQ(boundsOf(*shape), QRectF(QPointF(128, 72), QPointF(194, 117)));
    EXPECT_EQ(shape->TitleBarHeight, 8);
    // The thumbnail keeps the form's full client size; it is reduced only when drawn.
    EXPECT_EQ(QSize(shape->Thumbnail().Width(), shape->Thumbnail().Height()), QSize(480, 270));
    EXPECT_EQ(screen.Shapes().first(), dimmed); // at the back

    // Dragged beyond the left edge: stops there, Left 0; one move reported.
    int moves = 0;
    screen.OnFormMoved = [&](TComponent*) { ++moves; };
    // Mouse positions are in the shape's own coordinates, so this one is the spot where the shape
    // is held.
    screen.ShapeMouseDown(shape, {10, 10});
    EXPECT_TRUE(screen.Dragging());
    screen.ShapeMouseMove(shape, {-500, 10});
    EXPECT_EQ(shape->Position.X(), 0);
    EXPECT_EQ(form.Left, 0);
    // A purely horizontal drag must leave Top exactly at 540, without drift from scaling to the
    // thumbnail and back.
    EXPECT_EQ(form.Top, 540);
    screen.ShapeMouseMove(shape, {1000, 1000});
    // Stopped at the opposite corner as well: the whole rectangle stays inside, so its left edge
    // ends at 256 - 66 = 190.
    EXPECT_EQ(boundsOf(*shape).bottomRight(), QPointF(256, 144));
    screen.ShapeMouseUp(shape, {});
    // The two moves are reported once, when the button is released.
    EXPECT_EQ(moves, 1);
    // For a left edge at 190 this is 1920 * 190 / 256 = 1425.
    EXPECT_EQ(form.Left, int(1920 * shape->Position.X() / 256));
    // A form that is not designed cannot be dragged.
    const QRectF before = boundsOf(*dimmed);
    screen.ShapeMouseDown(dimmed, {1, 1});
    screen.ShapeMouseMove(dimmed, {50, 50});
    screen.ShapeMouseUp(dimmed, {});
    EXPECT_EQ(boundsOf(*dimmed), before);
    EXPECT_EQ(moves, 1);
    // Activating swaps the designed mark between the two shapes and moves the newly designed one
    // to the end of the list, the front.
    screen.ActivateForm(&other);
    EXPECT_TRUE(dimmed->DesignedForm);
    EXPECT_FALSE(shape->DesignedForm);
    EXPECT_EQ(screen.Shapes().last(), dimmed);

    // The mouse near the screen keeps it open, away it collapses.
    screen.CheckCollapse(boundsOf(screen).topLeft() - QPointF(7, 7));
    // Seven pixels outside still counts as near and nine does not, so the tolerance lies between
    // them.
    EXPECT_FALSE(screen.ButtonMode());
    screen.CheckCollapse(boundsOf(screen).topLeft() - QPointF(9, 0));
    EXPECT_TRUE(screen.ButtonMode());
    EXPECT_FALSE(screen.Timer().Enabled());
    // One report for each change of mode over the whole test, so the check that kept the screen
    // open reported nothing.
    EXPECT_EQ(zoomIn, 1);
    EXPECT_EQ(zoomOut, 1);
    // Screen and boundary are both locals, so they are separated before either is destroyed.
    screen.SetParent(nullptr);
}

TEST(FormPositionerTest, Wallpaper)
{
    QTemporaryDir dir;
    TVirtualScreen screen(nullptr, QSize(1920, 1080));
    // The settings store is shared by the whole process; a value left there would replace the
    // plain colour that the later comparison relies on.
    kx::SettingsStore::instance().deleteValue(kKey, QStringLiteral("DesktopWallpaper"));
    screen.LoadDesktopWallpaper();
    ASSERT_EQ(QSize(screen.Bitmap.Width(), screen.Bitmap.Height()), QSize(256, 144));
    const QRgb plain = screen.Bitmap.Image().pixel(10, 10);
    EXPECT_EQ(qAlpha(plain), 255);
    EXPECT_EQ(screen.WrapMode, Zuv::TImageWrapMode::Stretch);
    // An unreadable file: the plain colour, nothing raised.
    const QString broken = dir.filePath(QStringLiteral("broken.png"));
    {
        // The block closes the file, so its contents are on disk before the screen tries to load
        // it.
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    kx::SettingsStore::instance().setValue(kKey, QStringLiteral("DesktopWallpaper"), kx::SettingsValue::string(broken));
    EXPECT_NO_THROW(screen.LoadDesktopWallpaper());
    EXPECT_EQ(screen.Bitmap.Image().pixel(10, 10), plain);
    // A picture is stretched over the bitmap.
    const QString red = dir.filePath(QStringLiteral("red.png"));
    // Smaller than the 256 x 144 bitmap on purpose: the pixel checked at (200, 100) lies outside
    // 32 x 18 and is red only if the picture was stretched.
    QImage picture(32, 18, QImage::Format_ARGB32);
    picture.fill(QColor(255, 0, 0));
    ASSERT_TRUE(picture.save(red));
    kx::SettingsStore::instance().setValue(kKey, QStringLiteral("DesktopWallpaper"), kx::SettingsValue::string(red));
    screen.LoadDesktopWallpaper();
    EXPECT_EQ(screen.Bitmap.Image().pixel(200, 100), qRgb(255, 0, 0));
    kx::SettingsStore::instance().deleteValue(kKey, QStringLiteral("DesktopWallpaper"));
}

// The positioner's state is static, so the order matters: first no screen at all, then one made
// under the option, and Finalize at the end so that the next test starts without one.
TEST(FormPositionerTest, OnlyWithTheOption)
{
    Zuv::TForm form;
    EXPECT_FALSE(TFormPositioner::EnsureVirtualDisplay());
    // Without a screen Busy answers true, and adding a form does nothing instead of creating one.
    EXPECT_TRUE(TFormPositioner::Busy());
    TFormPositioner::AddForm(&form, true);
    EXPECT_EQ(TFormPositioner::Screen(), nullptr);
    EXPECT_FALSE(TFormPositioner::GetVisible());

    kx::setEnvironmentOption(QStringLiteral("VirtualScreenPosition"), true);
    Zuv::TLayout boundary;
    boundary.SetSize(400, 300);
    TFormPositioner::Activate(&boundary, &form, true, {});
    ASSERT_TRUE(TFormPositioner::Screen());
    EXPECT_TRUE(TFormPositioner::GetVisible());
    EXPECT_FALSE(TFormPositioner::Busy());
    EXPECT_EQ(TFormPositioner::Screen()->Parent(), &boundary);
    TFormPositioner::AddForm(&form, true);
    // The form was already passed to Activate; adding it again must not make a second shape.
    EXPECT_EQ(TFormPositioner::Screen()->Shapes().size(), 1);
    // Once made, the screen stays whatever the option says.
    kx::setEnvironmentOption(QStringLiteral("VirtualScreenPosition"), false);
    EXPECT_TRUE(TFormPositioner::EnsureVirtualDisplay());
    TFormPositioner::Activate(&boundary, nullptr, true, {});
    // Activating without a form hides the display but keeps the screen.
    EXPECT_FALSE(TFormPositioner::GetVisible());
    TFormPositioner::Screen()->SetParent(nullptr);
    TFormPositioner::Finalize();
    EXPECT_EQ(TFormPositioner::Screen(), nullptr);
}

TEST(FormPositionerTest, ExpandingAndCollapsingAnimateTheWidth)
{
    kx::setEnvironmentOption(QStringLiteral("VirtualScreenPosition"), true);
    Zuv::TLayout boundary;
    boundary.SetSize(600, 400);
    Zuv::TForm form;
    TFormPositioner::Activate(&boundary, &form, true, {});
    TVirtualScreen* screen = TFormPositioner::Screen();
    ASSERT_TRUE(screen);
    Zuv::TFloatAnimation* zoom = TFormPositioner::ZoomAnimation();
    ASSERT_TRUE(zoom);
    EXPECT_EQ(zoom->Duration, 0.25);
    // The size is asked from the screen instead of being written down, because the positioner is
    // not given one here.
    const QSize monitor = screen->MonitorSize();
    const double collapsed = screen->OriginalSize().width(), expanded = screen->ExpandedSize().width();
    ASSERT_EQ(screen->Width(), collapsed);
    const auto proportional = [&] { return double(monitor.height()) * screen->Width() / monitor.width(); };

    // Expanding: the width grows over a quarter second, the height in the
    // monitor's proportions, the corner kept.
    screen->Click();
    EXPECT_TRUE(zoom->Running());
    // The test drives the animation itself, so no real time passes: 0.125 s is half of 0.25 s, and
    // the width is exactly half way.
    zoom->ProcessTick(0.125);
    EXPECT_DOUBLE_EQ(screen->Width(), (collapsed + expanded) / 2);
    EXPECT_DOUBLE_EQ(screen->Height(), proportional());
    // The right edge stays 8 pixels from the boundary's edge, so the position has to move left as
    // the width grows.
    EXPECT_DOUBLE_EQ(screen->Position.X() + screen->Width(), 600 - 8);
    // Collapsing half way: the expansion is finished first, then it runs back.
    screen->Click();
    EXPECT_TRUE(zoom->Running());
    // The start value is the full expanded width and not the half-way one, so the way back begins
    // from a complete expansion.
    EXPECT_EQ(zoom->StartValue, expanded);
    EXPECT_EQ(zoom->StopValue, collapsed);
    // Longer than the duration: the animation must stop at its end value and not run past it.
    zoom->ProcessTick(0.3);
    EXPECT_FALSE(zoom->Running());
    EXPECT_EQ(QSizeF(screen->Width(), screen->Height()), screen->OriginalSize());
    EXPECT_DOUBLE_EQ(screen->Position.Y() + screen->Height(), 400 - 8);

    screen->SetParent(nullptr);
    TFormPositioner::Finalize();
    EXPECT_EQ(TFormPositioner::ZoomAnimation(), nullptr);
    // The option is process-wide too, and the test before this one expects it to be off at its
    // start.
    kx::setEnvironmentOption(QStringLiteral("VirtualScreenPosition"), false);
}

} // namespace
