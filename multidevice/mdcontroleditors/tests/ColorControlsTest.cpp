// The colour controls under the mouse: the quad and the hue strip pick
// colours, the gradient editor adds, moves and removes stops; and the brush
// designer's quads and gradient editor write into the brush they edit.
#include "mdcontroleditors/ZuvColorControls.h"
#include "mdcontroleditors/ZuvCommonEditors.h"
#include "mdcontroleditors/ZuvDesignBrush.h"

#include "loom/Dialogs.h"
#include "zuv/Colors.h"
#include "zuv/Registration.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

using Zuv::TAlphaColor;

void mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons held)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void press(QWidget* w, QPoint at) { mouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton); }
void moveTo(QWidget* w, QPoint at) { mouse(w, QEvent::MouseMove, at, Qt::LeftButton); }
void release(QWidget* w, QPoint at) { mouse(w, QEvent::MouseButtonRelease, at, Qt::NoButton); }

// The markers' row of a gradient editor.
constexpr int kMarkerY = TGradientEditWidget::kBarHeight + TGradientEditWidget::kMarkerHeight / 2;

Zuv::TGradient twoStops(TAlphaColor from, TAlphaColor to)
{
    Zuv::TGradient g;
    g.Points = {{from, 0}, {to, 1}};
    return g;
}

} // namespace

TEST(ColorControls, TheQuadAndTheHueStripPickColoursAndTheBoxShowsThem)
{
    TColorQuadWidget quad;
    TColorPickerWidget picker;
    TColorBoxWidget box;
    quad.resize(101, 101);
    picker.resize(20, 121);
    quad.SetColorBox(&box);
    picker.SetColorQuad(&quad);
    int changes = 0;
    quad.OnChange = [&] { ++changes; };

    // A colour set from code stays exact and tells nobody.
    picker.SetColor(0x80123456);
    EXPECT_EQ(quad.Color(), 0x80123456u);
    EXPECT_EQ(box.Color(), 0x80123456u);
    EXPECT_EQ(changes, 0);

    // Right edge, halfway up: full saturation at half luminance.
    press(&quad, {100, 50});
    EXPECT_EQ(changes, 1);
    EXPECT_DOUBLE_EQ(quad.Sat(), 1.0);
    EXPECT_DOUBLE_EQ(quad.Lum(), 0.5);
    EXPECT_NEAR(quad.Alpha(), 0x80 / 255.0, 1e-6);
    // The top is white whatever the saturation, the bottom black.
    moveTo(&quad, {30, 0});
    EXPECT_EQ(quad.Color() & 0x00FFFFFF, 0x00FFFFFFu);
    moveTo(&quad, {30, 100});
    EXPECT_EQ(quad.Color() & 0x00FFFFFF, 0u);
    EXPECT_EQ(box.Color(), quad.Color());
    EXPECT_EQ(changes, 3);

    // The hue strip from the top (red) down: a third of the way is green.
    press(&quad, {100, 50});
    press(&picker, {10, 0});
    EXPECT_EQ(quad.Color(), 0x80FF0000u);
    press(&picker, {10, 40});
    EXPECT_EQ(quad.Color(), 0x8000FF00u);
    EXPECT_EQ(box.Color(), 0x8000FF00u);
    EXPECT_EQ(changes, 6) << "the strip's picks are the quad's changes too";

    // A grey keeps the hue it had; alpha changes only the alpha byte.
    quad.SetColor(0xFF808080);
    EXPECT_NEAR(quad.Hue(), 1.0 / 3, 0.01);
    quad.SetAlpha(0x40 / 255.0);
    EXPECT_EQ(quad.Color(), 0x40808080u);
}

TEST(ColorControls, TheGradientEditorAddsMovesAndRemovesStopsWithTheMouse)
{
    TGradientEditWidget edit;
    edit.resize(215, 40); // the bar runs from x = 7 to x = 207
    edit.SetGradient(twoStops(0xFF000000, 0xFFFFFFFF));
    ASSERT_EQ(edit.XOf(0), 7);
    ASSERT_EQ(edit.XOf(1), 207);
    int changes = 0, selections = 0;
    edit.OnChange = [&] { ++changes; };
    edit.OnSelectPoint = [&] { ++selections; };

    // A press on the bar away from the markers adds a stop of the colour there.
    press(&edit, {edit.XOf(0.25), 5});
    release(&edit, {edit.XOf(0.25), 5});
    ASSERT_EQ(edit.Gradient().Points.size(), 3);
    EXPECT_EQ(edit.CurrentPoint(), 1);
    EXPECT_DOUBLE_EQ(edit.Gradient().Points[1].Offset, 0.25);
    EXPECT_EQ(edit.Gradient().Points[1].Color, Zuv::InterpolateColor(0xFF000000, 0xFFFFFFFF, 0.25));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(selections, 1);

    // A press on a marker selects it; dragging it past a neighbour keeps the
    // stops in order and the dragged one current.
    press(&edit, {edit.XOf(0), kMarkerY});
    EXPECT_EQ(edit.CurrentPoint(), 0);
    EXPECT_EQ(selections, 2);
    moveTo(&edit, {edit.XOf(0.5), kMarkerY});
    release(&edit, {edit.XOf(0.5), kMarkerY});
    ASSERT_EQ(edit.Gradient().Points.size(), 3);
    EXPECT_EQ(edit.CurrentPoint(), 1);
    EXPECT_EQ(edit.CurrentColor(), 0xFF000000u);
    EXPECT_DOUBLE_EQ(edit.Gradient().Points[0].Offset, 0.25);
    EXPECT_DOUBLE_EQ(edit.Gradient().Points[1].Offset, 0.5);
    EXPECT_EQ(changes, 2);

    // Dragged well below the control it goes; a small wobble does not.
    press(&edit, {edit.XOf(0.5), kMarkerY});
    moveTo(&edit, {edit.XOf(0.5), edit.height() + TGradientEditWidget::kRemoveDistance});
    EXPECT_EQ(edit.Gradient().Points.size(), 3);
    moveTo(&edit, {edit.XOf(0.5), edit.height() + TGradientEditWidget::kRemoveDistance + 1});
    release(&edit, {edit.XOf(0.5), edit.height() + 40});
    ASSERT_EQ(edit.Gradient().Points.size(), 2);
    EXPECT_EQ(edit.Gradient().Points[0].Offset, 0.25);
    EXPECT_EQ(edit.Gradient().Points[1].Color, 0xFFFFFFFFu);

    // Two stops always stay: neither the drag nor Delete takes one more.
    press(&edit, {edit.XOf(1), kMarkerY});
    moveTo(&edit, {edit.XOf(1), -TGradientEditWidget::kRemoveDistance - 5});
    release(&edit, {edit.XOf(1), -TGradientEditWidget::kRemoveDistance - 5});
    EXPECT_EQ(edit.Gradient().Points.size(), 2);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(&edit, &del);
    EXPECT_EQ(edit.Gradient().Points.size(), 2);
    press(&edit, {edit.XOf(0.75), 5});
    release(&edit, {edit.XOf(0.75), 5});
    ASSERT_EQ(edit.Gradient().Points.size(), 3);
    QApplication::sendEvent(&edit, &del);
    EXPECT_EQ(edit.Gradient().Points.size(), 2);
}

TEST(ColorControls, TheBrushDesignersQuadsAndGradientEditorWriteIntoTheBrush)
{
    Zuv::RegisterZuvClasses();
    Zuv::TForm root;
    IPtr<TRootDesigner> designer(new TRootDesigner(&root));
    Zuv::TBrush brush(Zuv::TBrushKind::Gradient, 0xFF000000);
    brush.Gradient.Points = {{0xFFFF0000, 0}, {0xFF0000FF, 1}};
    {
        TBrushDesigner d;
        d.SetDesigner(IPtr<IDesigner>(designer.get()));
        d.SetCurrentBrush(&brush);
        d.gradEditor->resize(215, 40);
        EXPECT_EQ(d.gradColorRect->Color(), 0xFFFF0000u);
        EXPECT_EQ(d.textGradR->value(), 255);

        // A stop added with the mouse is in the brush and shown by the quad.
        press(d.gradEditor, {d.gradEditor->XOf(0.5), 5});
        release(d.gradEditor, {d.gradEditor->XOf(0.5), 5});
        ASSERT_EQ(brush.Gradient.Points.size(), 3);
        EXPECT_TRUE(designer->IsModified());
        const TAlphaColor middle = Zuv::InterpolateColor(0xFFFF0000, 0xFF0000FF, 0.5);
        EXPECT_EQ(d.gradColorRect->Color(), middle);
        EXPECT_EQ(d.textGradHex->text(), Zuv::AlphaColorToString(middle));

        // The quad recolours the current stop; the boxes show it.
        d.gradQuad->resize(101, 101);
        press(d.gradQuad, d.gradQuad->PointOf(0.5, 1));
        EXPECT_EQ(brush.Gradient.Points[1].Color, 0xFFFFFFFFu);
        EXPECT_EQ(d.textGradB->value(), 255);
        // The alpha box goes into the stop, the others stay.
        d.textGradA->setValue(0x40);
        EXPECT_EQ(brush.Gradient.Points[1].Color, 0x40FFFFFFu);
        // The blue box composes the colour.
        d.textGradB->setValue(0);
        EXPECT_EQ(brush.Gradient.Points[1].Color, 0x40FFFF00u);
        EXPECT_EQ(d.gradColorRect->Color(), 0x40FFFF00u);

        // Selecting the first stop shows its colour.
        press(d.gradEditor, {d.gradEditor->XOf(0), kMarkerY});
        EXPECT_EQ(d.textGradHex->text(), Zuv::AlphaColorToString(0xFFFF0000));

        // On the solid tab the quad sets the brush's colour.
        d.BrushTabControl->setCurrentIndex(int(Zuv::TBrushKind::Solid));
        EXPECT_EQ(brush.Kind, Zuv::TBrushKind::Solid);
        d.solidQuad->resize(101, 101);
        press(d.solidQuad, d.solidQuad->PointOf(1, 0));
        EXPECT_EQ(brush.Color & 0x00FFFFFF, 0u);
        EXPECT_EQ(d.textSolidHex->text(), Zuv::AlphaColorToString(brush.Color));
        // The gradient was left as it was edited.
        EXPECT_EQ(brush.Gradient.Points[1].Color, 0x40FFFF00u);
    }
    Zuv::UnregisterZuvClasses();
}
