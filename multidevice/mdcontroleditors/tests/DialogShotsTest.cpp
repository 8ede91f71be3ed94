// Pictures of the design dialogs as the window system draws them (offscreen),
// each checked for what it must show: the gradient editor's stops and the
// colour quad, the bitmap editor's zoomed pixels, the path designer's
// preview, the font dialog's sample in a heavy and a light face, and the
// language designer's rows.  The pictures stay in KX_DIALOG_SHOTS_DIR (the
// build tree) for a person to look at.
#include "mdcontroleditors/ZuvColorControls.h"
#include "mdcontroleditors/ZuvDesignBitmap.h"
#include "mdcontroleditors/ZuvDesignBrush.h"
#include "mdcontroleditors/ZuvDesignFont.h"
#include "mdcontroleditors/ZuvDesignLang.h"
#include "mdcontroleditors/ZuvDesignPath.h"

#include "zuv/Colors.h"
#include "zuv/Fonts.h"
#include "zuv/Registration.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Zuv::TAlphaColor;

class DialogShots : public ::testing::Test {
protected:
    void SetUp() override { Zuv::RegisterZuvClasses(); }
    void TearDown() override { Zuv::UnregisterZuvClasses(); }

    // The window as drawn, saved under the name for a person.
    QImage shot(QWidget& window, const QString& name)
    {
        window.show();
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        const QImage image = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        window.hide();
        const QString folder = qEnvironmentVariable("KX_DIALOG_SHOTS_DIR", scratch_.path());
        QDir().mkpath(folder);
        EXPECT_TRUE(image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
        return image;
    }
    // The picture's pixel at a point of one of the window's widgets.
    static QRgb at(const QImage& image, QWidget& window, QWidget* w, QPoint p)
    {
        return image.pixel(w->mapTo(&window, p));
    }
    static bool near(QRgb a, TAlphaColor b, int tolerance = 6)
    {
        return std::abs(qRed(a) - int((b >> 16) & 0xFF)) <= tolerance
               && std::abs(qGreen(a) - int((b >> 8) & 0xFF)) <= tolerance
               && std::abs(qBlue(a) - int(b & 0xFF)) <= tolerance;
    }
    QTemporaryDir scratch_;
};

// The dark pixels of a rectangle of the picture.
int ink(const QImage& image, const QRect& r)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128) ++n;
    return n;
}

} // namespace

TEST_F(DialogShots, TheBrushDesignersGradientTabShowsTheStopsAndTheColourQuad)
{
    Zuv::TBrush brush(Zuv::TBrushKind::Gradient, 0xFF000000);
    brush.Gradient.Points = {{0xFFFF0000, 0}, {0xFF00FF00, 0.5}, {0xFF0000FF, 1}};
    TBrushDesigner d;
    d.SetCurrentBrush(&brush);
    QWidget& w = d.Window();
    w.resize(420, 520);
    const QImage image = shot(w, QStringLiteral("brushdesigner-gradient"));
    TGradientEditWidget* e = d.gradEditor;
    ASSERT_GT(e->width(), 100);
    const int bar = TGradientEditWidget::kBarHeight / 2;
    EXPECT_TRUE(near(at(image, w, e, {e->XOf(0) + 1, bar}), 0xFFFF0000));
    EXPECT_TRUE(near(at(image, w, e, {e->XOf(0.5), bar}), 0xFF00FF00, 12));
    EXPECT_TRUE(near(at(image, w, e, {e->XOf(1) - 1, bar}), 0xFF0000FF));
    // Each stop's marker square shows its colour.
    const int square = TGradientEditWidget::kBarHeight + TGradientEditWidget::kMarkerHeight * 3 / 4;
    EXPECT_TRUE(near(at(image, w, e, {e->XOf(0.5), square}), 0xFF00FF00));
    // The quad shows the first stop's hue: white at its top, black at its
    // bottom, the full colour at the right edge halfway up; the colour box
    // shows the stop.
    TColorQuadWidget* q = d.gradQuad;
    ASSERT_GT(q->width(), 20);
    EXPECT_TRUE(near(at(image, w, q, q->PointOf(0.2, 1)), 0xFFFFFFFF));
    EXPECT_TRUE(near(at(image, w, q, q->PointOf(0.2, 0)), 0xFF000000));
    EXPECT_TRUE(near(at(image, w, q, q->PointOf(1, 0.5) - QPoint(0, 8)), 0xFFFF0000, 40));
    TColorBoxWidget* box = d.gradColorRect;
    EXPECT_TRUE(near(at(image, w, box, box->rect().center()), 0xFFFF0000));
}

TEST_F(DialogShots, TheBitmapEditorShowsTheBitmapsPixelsAtItsZoom)
{
    Zuv::TBitmap b(4, 4);
    const TAlphaColor colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) b.Image().setPixel(x, y, colours[(x + y) % 4]);
    TBitmapDesigner d;
    d.AssignFromBitmap(&b);
    d.SetZoom(8);
    const QImage image = shot(d.Window(), QStringLiteral("bitmapeditor-zoom8"));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            SCOPED_TRACE(QStringLiteral("%1,%2").arg(x).arg(y).toStdString());
            EXPECT_TRUE(near(at(image, d.Window(), d.Preview, {8 * x + 4, 8 * y + 4}), colours[(x + y) % 4], 0));
        }
    EXPECT_EQ(d.labelScale->text(), QStringLiteral("Scale: 800%"));
}

TEST_F(DialogShots, ThePathDesignersPreviewDrawsThePathStretchedIntoItsBox)
{
    TPathDataDesigner d;
    d.PathData->setPlainText(QStringLiteral("M 0 0 L 100 0 L 0 100 Z"));
    QWidget& w = d.Window();
    QImage image = shot(w, QStringLiteral("pathdesigner-triangle"));
    // The preview box: (68, 16), 280 x 134; the triangle fills its top left half.
    const TAlphaColor grey = 0xFF808080;
    EXPECT_TRUE(near(image.pixel(68 + 30, 16 + 30), grey));
    EXPECT_FALSE(near(image.pixel(68 + 250, 16 + 110), grey));
    // A text that does not parse keeps the triangle.
    d.PathData->setPlainText(QStringLiteral("M 0 0 L oops"));
    image = shot(w, QStringLiteral("pathdesigner-refused"));
    EXPECT_TRUE(near(image.pixel(68 + 30, 16 + 30), grey));
    EXPECT_FALSE(near(image.pixel(68 + 250, 16 + 110), grey));
}

TEST_F(DialogShots, TheFontDialogsSampleIsDrawnInTheChosenFace)
{
    TFontDialogDesigner d;
    const QString family = QStringLiteral("DejaVu Sans");
    const QRect sample(160, 274, 300, 48);
    d.Setup(family, 28, Zuv::FaceStyleExt(family, QStringLiteral("Bold")));
    const int bold = ink(shot(d.Window(), QStringLiteral("fontdialog-bold")), sample);
    d.Setup(family, 28, Zuv::FaceStyleExt(family, QStringLiteral("ExtraLight")));
    const int light = ink(shot(d.Window(), QStringLiteral("fontdialog-extralight")), sample);
    EXPECT_GT(light, 50) << "the sample is drawn";
    EXPECT_GT(bold, light * 2) << "the bold face is heavier";
}

TEST_F(DialogShots, TheLanguageDesignersRowsShowTheOriginalsInTheSourceColumn)
{
    TComponent root;
    auto* lang = new Zuv::TLang(&root);
    lang->Original = {QStringLiteral("OK"), QStringLiteral("Cancel")};
    lang->AddLang(QStringLiteral("de"));
    TLangDesigner d;
    d.FLang = lang;
    d.FillLangList();
    d.ShowLayouts();
    d.RebuildOriginalList();
    d.ItemTranslate(1)->setText(QStringLiteral("Abbrechen"));
    d.OriginalList->setCurrentRow(-1);
    QWidget& w = d.Window();
    const QImage image = shot(w, QStringLiteral("langdesigner"));
    // The header is one line high, right above the rows.
    EXPECT_LT(d.Header1->height(), 2 * d.Header1->fontMetrics().height() + 8);
    EXPECT_LE(d.OriginalList->mapTo(&w, QPoint(0, 0)).y() - d.Header1->mapTo(&w, QPoint(0, d.Header1->height())).y(),
              2);
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        QLabel* text = d.ItemText(row);
        ASSERT_TRUE(text);
        // The original is written at the left of its cell, and nothing past
        // the words but the row's background.
        const QPoint origin = text->mapTo(&w, QPoint(0, 0));
        const int words = text->fontMetrics().horizontalAdvance(text->text());
        EXPECT_GT(ink(image, QRect(origin, QSize(words + 2, text->height()))), 5);
        EXPECT_EQ(ink(image, QRect(origin + QPoint(words + 8, 0), QSize(text->width() - words - 10, text->height()))),
                  0);
    }
}
