// The device frame around a designed form: its size around the form or
// the device image, where it puts the form, the bands per border style,
// the grips under the mouse with their cursors, a drag that resizes and
// reports one modification, a click that is no drag, the view questions
// passed to the parent, and device images that are missing or damaged.
#include "mdformdesigner/ZuvControlSizer.h"
#include "mdformdesigner/ZuvDeviceDesignerTypes.h"

#include "hostdesign/IDETheme.h"
#include "rtl/Exceptions.h"
#include "zuv/Registration.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kxtest/QtPrinters.h"

using namespace ZuvControlSizer;
using namespace ZuvDeviceDesignerTypes;

namespace {

// Counts the modifications it hears.
class TCountingDesigner : public TRootDesigner {
public:
    using TRootDesigner::TRootDesigner;
    void Modified() override { ++modified; }
    int modified = 0;
};

// The parent of a sizer: a view or not, rotating on request.
class TParentView : public TInterfacedObject, public IViewDesignSupport {
public:
    KX_INTERFACES(IViewDesignSupport)
    int GetOrientation() override { return 2; }
    QString GetDeviceName() override { return QStringLiteral("Pixel"); }
    bool GetIsView() override { return view; }
    int GetOSFamily() override { return 3; }
    bool GetHasFixedSize() override { return true; }
    QImage GetViewBackground() override { return {}; }
    QImage GetViewMask() override { return {}; }
    void Rotate() override { ++rotations; }
    void ToggleBackground() override { ++toggles; }
    void SetMasterStyle(int Value) override { style = Value; }
    int GetMasterStyle() override { return style; }
    bool view = false;
    int rotations = 0, toggles = 0, style = 0;
};

// An enabled layout: the picture and the screen inside it.
TOTADeviceLayout screenIn(const QString& Picture, const QRect& Screen)
{
    TOTADeviceLayout layout;
    layout.Enabled = true;
    layout.BackgroundImage = Picture;
    layout.Left = Screen.left();
    layout.Top = Screen.top();
    layout.Width = Screen.width();
    layout.Height = Screen.height();
    return layout;
}

struct SizerTest : ::testing::Test {
    void SetUp() override
    {
        form.SetClientSize(400, 300);
        parentView = IPtr<TParentView>(new TParentView);
        parent.SetController(IPtr<IInterface>(static_cast<IViewDesignSupport*>(parentView.get())));
        sizer.SetParent(&parent);
        sizer.DeviceSettings = &settings;
    }
    void TearDown() override { sizer.SetParent(nullptr); }
    Zuv::TForm form;
    TZuvObject parent;
    IPtr<TParentView> parentView;
    TDeviceSettings settings;
    TControlSizer sizer;
};

TEST_F(SizerTest, ThinFrameAroundAFormWithoutDevice)
{
    sizer.SetBounds(20, 10, 0, 0);
    sizer.SetControl(&form);
    EXPECT_EQ(sizer.Width(), 414);
    EXPECT_EQ(sizer.Height(), 314);
    EXPECT_EQ(QPoint(form.Left, form.Top), QPoint(27, 17));
    EXPECT_EQ(sizer.ControlPosition(), QPoint(27, 17));
    // The form's window resized by the user: the frame follows.
    sizer.ControlResized(500, 200);
    EXPECT_EQ(QSizeF(sizer.Width(), sizer.Height()), QSizeF(514, 214));

    // The bands of the border styles.
    struct Row {
        Zuv::TFormBorderStyle style;
        int band;
    };
    for (const Row& r : {Row{Zuv::TFormBorderStyle::None, 0}, Row{Zuv::TFormBorderStyle::Single, 23},
                         Row{Zuv::TFormBorderStyle::Sizeable, 23}, Row{Zuv::TFormBorderStyle::ToolWindow, 16},
                         Row{Zuv::TFormBorderStyle::SizeToolWin, 16}})
        EXPECT_EQ(CaptionBand(r.style), r.band) << int(r.style);
}

TEST_F(SizerTest, DesktopFrameOfADeviceView)
{
    parentView->view = true;
    TDeviceFeatures desk(QStringLiteral("Desk"));
    sizer.SetDeviceFeatures(&desk);
    form.BorderStyle = Zuv::TFormBorderStyle::Single;
    // A view fits again only once its device changed (the container says
    // so when it applies the device): until then its size is the device
    // image's, here none.
    sizer.SetControl(&form);
    EXPECT_EQ(sizer.Width(), 0);
    // Applying the device: the form's size, then the frame around it.
    form.SetClientSize(400, 300);
    sizer.Changed();
    sizer.ResizeContainer();
    sizer.ResizeControl();
    EXPECT_EQ(sizer.CaptionHeight(), 23);
    EXPECT_EQ(sizer.Width(), 400 + 14);
    EXPECT_EQ(sizer.Height(), 300 + 14 + 23);
    EXPECT_EQ(QPoint(form.Left, form.Top), QPoint(7, 7));
    EXPECT_EQ(sizer.ControlPosition(), QPoint(7, 7 + 23));
}

TEST_F(SizerTest, DeviceImageAndScreenArea)
{
    parentView->view = true;
    QTemporaryDir dir;
    QImage picture(500, 900, QImage::Format_ARGB32);
    picture.fill(Qt::darkGray);
    const QString png = dir.filePath(QStringLiteral("phone.png"));
    ASSERT_TRUE(picture.save(png));
    TDeviceFeatures phone(QStringLiteral("Phone"));
    phone.FormFactor = dffPhone;
    TOTADeviceLayout layout = screenIn(png, QRect(40, 90, 320, 480));
    layout.MaskImage = dir.filePath(QStringLiteral("missing.png"));
    layout.StatusBarSize = 20;
    layout.StatusBarPosition = 2;
    phone.SetDeviceLayout(doPortrait, layout);
    sizer.SetDeviceFeatures(&phone);
    EXPECT_EQ(sizer.Background().Width(), 500);
    EXPECT_TRUE(sizer.Mask().IsEmpty()); // a missing file: empty
    EXPECT_EQ(sizer.GetViewBackground().size(), QSize(500, 900));
    EXPECT_TRUE(sizer.GetViewMask().isNull());

    settings.Statusbar = true;
    sizer.Changed();
    sizer.SetControl(&form);
    EXPECT_EQ(QSizeF(sizer.Width(), sizer.Height()), QSizeF(500, 900));
    // The status bar on the left cut off the screen area.
    EXPECT_EQ(QRect(form.Left, form.Top, form.ClientWidth(), form.ClientHeight()), QRect(60, 90, 300, 480));
    EXPECT_EQ(sizer.ControlPosition(), QPoint(60, 90));

    // Without its picture the form still gets the screen area; the frame
    // takes the picture's (empty) size.
    layout.BackgroundImage = dir.filePath(QStringLiteral("gone.png"));
    phone.SetDeviceLayout(doPortrait, layout);
    sizer.LoadBackground();
    sizer.Changed();
    sizer.ResizeContainer();
    sizer.ResizeControl();
    EXPECT_EQ(QSizeF(sizer.Width(), sizer.Height()), QSizeF(0, 0));
    EXPECT_EQ(QRect(form.Left, form.Top, form.ClientWidth(), form.ClientHeight()), QRect(60, 90, 300, 480));

    // A damaged picture: the graphic library's error reaches the caller.
    const QString damaged = dir.filePath(QStringLiteral("damaged.png"));
    QFile f(damaged);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(40, 'x'));
    f.close();
    layout.BackgroundImage = damaged;
    phone.SetDeviceLayout(doPortrait, layout);
    EXPECT_THROW(sizer.LoadBackground(), Exception);
    sizer.SetDeviceFeatures(nullptr);
}

TEST_F(SizerTest, GripsCursorsDragsAndClicks)
{
    IPtr<TCountingDesigner> designer(new TCountingDesigner(&form));
    sizer.SetControl(&form);
    sizer.Designer = static_cast<IDesigner*>(designer.get());
    int clicks = 0;
    sizer.OnSizerClick = [&] { ++clicks; };
    const double w = sizer.Width(), h = sizer.Height();

    // Grips and the cursors over them.
    struct Row {
        double x, y;
        TSizeDimensions dims;
        int cursor;
    };
    for (const Row& r :
         {Row{w - 3, h - 3, sdWidth | sdHeight, crSizeNWSE}, Row{w / 2, h - 3, sdHeight, crSizeNS},
          Row{w - 3, h / 2, sdWidth, crSizeWE}, Row{w / 2, h / 2, 0, crDefault}, Row{3, h - 3, 0, crDefault}}) {
        EXPECT_EQ(sizer.GetSizeDimension(r.x, r.y), r.dims) << r.x << "," << r.y;
        sizer.MouseMove(0, r.x, r.y);
        EXPECT_EQ(sizer.Cursor(), r.cursor) << r.x << "," << r.y;
    }

    // A drag of the bottom-right grip by (+10, +20): one modification, at mouse-up.
    sizer.MouseDown(Zuv::TMouseButton::Left, 0, w - 3, h - 3);
    EXPECT_TRUE(sizer.Sizing());
    sizer.MouseMove(0, w + 2, h + 7);
    sizer.MouseMove(0, w + 7, h + 17);
    EXPECT_EQ(designer->modified, 0);
    sizer.MouseUp(Zuv::TMouseButton::Left, 0, w + 7, h + 17);
    EXPECT_EQ(designer->modified, 1);
    EXPECT_EQ(QSizeF(sizer.Width(), sizer.Height()), QSizeF(w + 10, h + 20));
    EXPECT_EQ(QSize(form.ClientWidth(), form.ClientHeight()), QSize(410, 320));
    EXPECT_EQ(clicks, 0);

    // A click outside the grips: the click, no modification; a click on a
    // grip without moving: nothing.
    sizer.MouseDown(Zuv::TMouseButton::Left, 0, 20, 20);
    sizer.MouseUp(Zuv::TMouseButton::Left, 0, 20, 20);
    EXPECT_EQ(clicks, 1);
    sizer.MouseDown(Zuv::TMouseButton::Left, 0, sizer.Width() - 2, sizer.Height() - 2);
    sizer.MouseUp(Zuv::TMouseButton::Left, 0, sizer.Width() - 2, sizer.Height() - 2);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(designer->modified, 1);

    // Locked: no sizing, the cursor stays.
    sizer.Locked = true;
    sizer.MouseMove(0, 20, 20);
    sizer.MouseMove(0, sizer.Width() - 2, sizer.Height() - 2);
    EXPECT_EQ(sizer.Cursor(), crDefault);
    sizer.MouseDown(Zuv::TMouseButton::Left, 0, sizer.Width() - 2, sizer.Height() - 2);
    EXPECT_FALSE(sizer.Sizing());
    sizer.Designer = nullptr;
}

TEST_F(SizerTest, ViewQuestionsGoToTheParent)
{
    IPtr<IViewDesignSupport> view = Supports<IViewDesignSupport>(&sizer);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->GetOrientation(), 2);
    EXPECT_EQ(view->GetDeviceName(), QStringLiteral("Pixel"));
    EXPECT_EQ(view->GetOSFamily(), 3);
    EXPECT_TRUE(view->GetHasFixedSize());
    view->Rotate();
    view->ToggleBackground();
    view->SetMasterStyle(2);
    EXPECT_EQ(parentView->rotations, 1);
    EXPECT_EQ(parentView->toggles, 1);
    EXPECT_EQ(view->GetMasterStyle(), 2);

    // Without a parent that answers: the defaults.
    TControlSizer loose;
    EXPECT_EQ(loose.GetOrientation(), 0);
    EXPECT_TRUE(loose.GetDeviceName().isEmpty());
    EXPECT_FALSE(loose.GetIsView());
    EXPECT_EQ(loose.GetOSFamily(), 5);
    EXPECT_FALSE(loose.GetHasFixedSize());
    EXPECT_EQ(loose.GetMasterStyle(), 0);
    loose.Rotate(); // nothing to pass it to
}

// The frame painted with a pixel of room around it (the thin frame's edge
// lies one pixel outside).
QImage painted(TControlSizer& Sizer)
{
    Zuv::TBitmap bitmap(int(Sizer.Width()) + 2, int(Sizer.Height()) + 2);
    bitmap.Clear(0);
    if (bitmap.Canvas().BeginScene()) {
        Sizer.PaintTo(bitmap.Canvas(), QRectF(1, 1, Sizer.Width(), Sizer.Height()));
        bitmap.Canvas().EndScene();
    }
    return bitmap.Image().copy();
}

QRgb at(const QImage& Image, double X, double Y) { return Image.pixel(int(X) + 1, int(Y) + 1); }

TEST_F(SizerTest, ThinFrameWithGripsInTheThemesColours)
{
    kx::setIdeThemeColor(clThemeWindow, QColor(0, 0, 0xFF));
    sizer.SetControl(&form);
    ASSERT_EQ(sizer.PaintMode(), TPaintMode::ThinFrame);
    const double w = sizer.Width(), h = sizer.Height();
    QImage image = painted(sizer);
    EXPECT_EQ(at(image, 3, 100), 0xFFD3D3D3u); // the margin, light grey
    const QRgb edge = image.pixel(0, 100);     // the outer edge, half in the theme's blue
    EXPECT_GT(qBlue(edge), qRed(edge) + 60);
    EXPECT_EQ(at(image, w - 3, h - 3), 0xFFFFFFFFu); // the corner grip (moved by 1, 1)
    EXPECT_EQ(at(image, w - 3, std::ceil(h / 2)), 0xFFFFFFFFu);
    EXPECT_EQ(at(image, std::ceil(w / 2), h - 3), 0xFFFFFFFFu);
    EXPECT_EQ(at(image, w - 3, 40), 0xFFD3D3D3u); // no grip there
    // The grip's outline is black: left edge of the corner grip.
    EXPECT_EQ(qRed(at(image, w - 7 + 1, h - 3)), 0);
    // Locked: no grips.
    sizer.Locked = true;
    image = painted(sizer);
    EXPECT_EQ(at(image, w - 3, h - 3), 0xFFD3D3D3u);
    // Hidden, or without a form: nothing at all.
    sizer.Locked = false;
    sizer.ShowSizer = false;
    EXPECT_EQ(at(painted(sizer), 3, 100), 0u);
    kx::setIdeThemeColor(clThemeWindow, QColor());
}

TEST_F(SizerTest, DeviceImageIsDrawnUnscaledAtTheOrigin)
{
    parentView->view = true;
    settings.Background = true;
    QTemporaryDir dir;
    QImage picture(60, 90, QImage::Format_ARGB32);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 60; ++x) picture.setPixel(x, y, qRgba(x * 4, y * 2, 200, 255));
    const QString png = dir.filePath(QStringLiteral("phone.png"));
    ASSERT_TRUE(picture.save(png));
    TDeviceFeatures phone(QStringLiteral("Phone"));
    phone.FormFactor = dffPhone;
    const TOTADeviceLayout layout = screenIn(png, QRect(5, 10, 50, 70));
    phone.SetDeviceLayout(doPortrait, layout);
    sizer.SetDeviceFeatures(&phone);
    sizer.Changed();
    sizer.SetControl(&form);
    ASSERT_EQ(sizer.PaintMode(), TPaintMode::DeviceImage);
    const QImage image = painted(sizer);
    for (const QPoint p : {QPoint(0, 0), QPoint(59, 89), QPoint(30, 45), QPoint(3, 80)})
        EXPECT_EQ(at(image, p.x(), p.y()), picture.pixel(p)) << p.x() << "," << p.y();
    sizer.SetDeviceFeatures(nullptr);
}

TEST_F(SizerTest, WindowFrameButtonsPerFamilyAndBorder)
{
    parentView->view = true;
    settings.Background = true;
    TDeviceFeatures desk(QStringLiteral("Desk"));
    sizer.SetDeviceFeatures(&desk);
    form.BorderStyle = Zuv::TFormBorderStyle::Single;
    sizer.SetControl(&form);
    form.SetClientSize(400, 300);
    sizer.Changed();
    sizer.ResizeContainer();
    sizer.ResizeControl();
    ASSERT_EQ(sizer.PaintMode(), TPaintMode::WindowFrame);
    ASSERT_EQ(QSizeF(sizer.Width(), sizer.Height()), QSizeF(414, 337));
    const double w = sizer.Width(), sx = sizer.Sizer.x(), sy = sizer.Sizer.y();
    const auto reddish = [](QRgb c) { return qRed(c) > qGreen(c) + 20; };
    const auto greyish = [](QRgb c) { return qAbs(qRed(c) - qGreen(c)) < 6 && qAbs(qGreen(c) - qBlue(c)) < 6; };
    // Windows: a dark red close button at the right of the caption band,
    // two grey ones left of it; the body light grey at opacity 0.9.
    const QRectF c = QRectF(0, 0, w, sy + sizer.CaptionHeight()).adjusted(5, 2, -5, -2);
    const double closeX = c.right() - 3 * sx, buttonY = c.center().y();
    QImage image = painted(sizer);
    EXPECT_TRUE(reddish(at(image, closeX, buttonY)));
    const QRgb minimize = at(image, closeX - 6 * sx, buttonY);
    EXPECT_TRUE(greyish(minimize));
    EXPECT_LT(qRed(minimize), 0xD3 - 20);
    const QRgb body = at(image, 3, 200);
    EXPECT_NEAR(qRed(body), 0xD3, 1);
    EXPECT_NEAR(qAlpha(body), 0.9 * 255, 2);
    // A tool window: the close button only.
    form.BorderStyle = Zuv::TFormBorderStyle::ToolWindow;
    sizer.ApplyBorderStyle();
    image = painted(sizer);
    EXPECT_TRUE(reddish(at(image, closeX, buttonY)));
    EXPECT_EQ(at(image, closeX - 6 * sx, buttonY), at(image, 3, 200));
    // macOS: the first ellipse red at the left of the caption band.
    form.BorderStyle = Zuv::TFormBorderStyle::Single;
    desk.OSFamily = osfMacOS;
    image = painted(sizer);
    const double ellipseX = c.left() + sx + 0.85 * sx + 0.5, ellipseY = c.center().y() + 0.5;
    EXPECT_TRUE(reddish(at(image, ellipseX, ellipseY)));
    EXPECT_FALSE(reddish(at(image, closeX, buttonY))); // no close button of the other families
    // No border: no caption band, no buttons.
    form.BorderStyle = Zuv::TFormBorderStyle::None;
    image = painted(sizer);
    EXPECT_FALSE(reddish(at(image, ellipseX, ellipseY)));
    sizer.SetDeviceFeatures(nullptr);
}

TEST_F(SizerTest, CustomDeviceBodyWithoutProfile)
{
    parentView->view = true;
    settings.Background = true;
    sizer.Changed();
    sizer.SetControl(&form);
    ASSERT_EQ(sizer.PaintMode(), TPaintMode::CustomDevice);
    ASSERT_EQ(QSizeF(sizer.Width(), sizer.Height()), QSizeF(414, 314));
    const double w = sizer.Width(), h = sizer.Height();
    QImage image = painted(sizer);
    const QRgb margin = at(image, 3, 100);
    EXPECT_EQ(qRed(margin) | qGreen(margin) | qBlue(margin), 0);
    EXPECT_NEAR(qAlpha(margin), 0.9 * 255, 2);
    EXPECT_EQ(at(image, w - 3, h - 3), 0xFFFFFFFFu); // the one grip, white
    sizer.Locked = true;
    image = painted(sizer);
    EXPECT_EQ(qRed(at(image, w - 3, h - 3)), 0);
}

} // namespace
