// The brush designer and dialog: the component's brush list, live edits,
// gradient angles, a colour text that names no colour, the colour dialog's
// Cancel and where "Make a Resource" shows.
#include "mdcontroleditors/ZuvCommonEditors.h"
#include "mdcontroleditors/ZuvDesignBrush.h"

#include "loom/Dialogs.h"
#include "zuv/Registration.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

// Works the brush designer through its own controls and checks the brush, colour or resource that
// comes out. The designer edits the brush it is pointed at directly, so there is no step that
// applies a change. Tests with a component set the designer, then the component, then the current
// brush. Dialogs are answered from a script: an answer is queued before the call that opens the
// dialog, and its callback can work the form while it is open. The registered classes and the
// script are shared state, so both are reset around each test.
class BrushDesigner : public ::testing::Test {
protected:
    void SetUp() override
    {
        Zuv::RegisterZuvClasses();
        kx::DialogScript::clear();
    }
    void TearDown() override
    {
        kx::DialogScript::clear();
        Zuv::UnregisterZuvClasses();
    }
    Zuv::TForm root_;
    // Built on the form's address and declared after it, so it is released while the form still
    // exists.
    IPtr<TRootDesigner> designer_{new TRootDesigner(&root_)};
};

TEST_F(BrushDesigner, ARectangleListsFillAndStrokeAndEditsGoStraightIntoTheBrush)
{
    auto* rect = new Zuv::TRectangle(&root_);
    rect->SetParent(&root_);
    TBrushDesigner d;
    d.SetDesigner(IPtr<IDesigner>(designer_.get()));
    d.SetComponent(rect);
    d.SetCurrentBrush(&rect->Fill);
    ASSERT_EQ(d.brushList->count(), 2);
    EXPECT_EQ(d.brushList->item(0)->text(), QStringLiteral("Fill"));
    EXPECT_EQ(d.brushList->item(1)->text(), QStringLiteral("Stroke"));
    EXPECT_EQ(d.brushList->currentRow(), 0);
    EXPECT_TRUE(d.LabelBitmapKind->isHidden());
    // The window is not shown here, so isVisible() would be false for every control; isVisibleTo()
    // asks whether the button would appear along with its window.
    EXPECT_FALSE(d.btnOK->isVisibleTo(&d.Window()));
    EXPECT_FALSE(designer_->IsModified());
    d.textSolidR->setValue(0x12);
    // Only the red byte is replaced: the fill was opaque white, so 0xFFFFFFFF becomes 0xFF12FFFF.
    EXPECT_EQ(rect->Fill.Color, 0xFF12FFFFu);
    EXPECT_TRUE(designer_->IsModified());
    d.brushList->setCurrentRow(1);
    EXPECT_EQ(d.CurrentBrush(), &rect->Stroke);
    EXPECT_FALSE(d.LabelBitmapKind->isHidden());
    // Tab indexes equal the values of TBrushKind, and changing the tab sets the kind of the
    // current brush, by now the stroke.
    d.BrushTabControl->setCurrentIndex(int(Zuv::TBrushKind::Gradient));
    EXPECT_EQ(rect->Stroke.Kind, Zuv::TBrushKind::Gradient);
}

TEST_F(BrushDesigner, GradientAnglesPlaceStartAndStopAndAStopLeftOfTheStartReadsLower)
{
    Zuv::TBrush brush(Zuv::TBrushKind::Gradient, 0xFF000000);
    TBrushDesigner d;
    d.SetCurrentBrush(&brush);
    // Positions are fractions of the area with y growing downwards, so angles turn anticlockwise:
    // 45 runs from the bottom left (0, 1) to the top right (1, 0).
    struct Case {
        double angle;
        QPointF start, stop;
    };
    for (const Case& c : {Case{0, {0, 0.5}, {1, 0.5}}, Case{45, {0, 1}, {1, 0}}, Case{90, {0.5, 1}, {0.5, 0}}}) {
        SCOPED_TRACE(c.angle);
        d.gradAngle->setValue(c.angle);
        EXPECT_NEAR(brush.Gradient.StartPosition.x(), c.start.x(), 1e-3);
        EXPECT_NEAR(brush.Gradient.StartPosition.y(), c.start.y(), 1e-3);
        EXPECT_NEAR(brush.Gradient.StopPosition.x(), c.stop.x(), 1e-3);
        EXPECT_NEAR(brush.Gradient.StopPosition.y(), c.stop.y(), 1e-3);
        EXPECT_NEAR(TBrushDesigner::GradientAngle(brush.Gradient), c.angle, 1e-6);
    }
    Zuv::TGradient left;
    left.StartPosition = QPointF(1, 0.5);
    left.StopPosition = QPointF(0, 0.5);
    // A stop left of the start reads 180 lower than the same slope towards the right, and the
    // result is not wrapped. (0, 0) to (1, 1) gives -45; swapped, the slope is the same and the
    // angle is -225.
    EXPECT_NEAR(TBrushDesigner::GradientAngle(left), -180, 1e-9);
    left.StartPosition = QPointF(0, 0);
    left.StopPosition = QPointF(1, 1);
    EXPECT_NEAR(TBrushDesigner::GradientAngle(left), -45, 1e-9);
    std::swap(left.StartPosition, left.StopPosition);
    EXPECT_NEAR(TBrushDesigner::GradientAngle(left), -45 - 180, 1e-9);
}

TEST_F(BrushDesigner, AColourTextThatNamesNoColourRestoresTheStopAndChangesNothing)
{
    Zuv::TBrush brush(Zuv::TBrushKind::Gradient, 0xFF000000);
    // Set before the brush is handed over, because the designer then fills its fields from the
    // first stop.
    brush.Gradient.Points[0].Color = 0xFFFF0000;
    TBrushDesigner d;
    d.SetCurrentBrush(&brush);
    EXPECT_EQ(d.textGradHex->text(), Zuv::AlphaColorToString(0xFFFF0000));
    d.textGradHex->setText(QStringLiteral("no colour"));
    // setText() does not emit editingFinished, so the test does it by hand.
    emit d.textGradHex->editingFinished();
    EXPECT_EQ(d.textGradHex->text(), Zuv::AlphaColorToString(0xFFFF0000));
    EXPECT_EQ(brush.Gradient.Points[0].Color, 0xFFFF0000u);
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_EQ(kx::DialogScript::asked()[0].text, QStringLiteral("Invalid color string"));
    d.textGradHex->setText(QStringLiteral("#FF00FF00"));
    emit d.textGradHex->editingFinished();
    EXPECT_EQ(brush.Gradient.Points[0].Color, 0xFF00FF00u);
}

TEST_F(BrushDesigner, TheColourDialogsCancelGivesTheColourBackAndOkTheChosenOne)
{
    kx::DialogScript::push(mrCancel);
    EXPECT_EQ(ShowColorDialog(0xFF102030), 0xFF102030u);
    kx::DialogAnswer ok;
    ok.onForm = [](QWidget*) {
        // The leading :: is needed: inside this fixture the plain name means the test class, while
        // the qualified one finds the designer that the dialog has open.
        ASSERT_TRUE(::BrushDesigner);
        EXPECT_TRUE(::BrushDesigner->btnOK->isVisibleTo(&::BrushDesigner->Window()));
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(::BrushDesigner->BrushTabControl->isTabVisible(k), k == int(Zuv::TBrushKind::Solid));
        ::BrushDesigner->textSolidB->setValue(0x99);
    };
    ok.press = QStringList{QStringLiteral("btnOK")};
    kx::DialogScript::push(ok);
    // The blue box replaces the lowest byte, 0x30 by 0x99, and the scripted press of btnOK makes
    // the call return the edited colour.
    EXPECT_EQ(ShowColorDialog(0xFF102030), 0xFF102099u);
    Zuv::TGradient g;
    kx::DialogScript::push(mrCancel);
    EXPECT_FALSE(ShowGradientDialog(g));
}

TEST_F(BrushDesigner, MakeAResourceShowsOnlyOnColourTabsOfAComponentWithARoot)
{
    auto* rect = new Zuv::TRectangle(&root_);
    rect->SetParent(&root_);
    TBrushDesigner d;
    d.SetDesigner(IPtr<IDesigner>(designer_.get()));
    d.SetComponent(rect);
    d.SetCurrentBrush(&rect->Fill);
    EXPECT_TRUE(d.makeResLayout->isVisibleTo(&d.Window()));
    d.BrushTabControl->setCurrentIndex(int(Zuv::TBrushKind::None));
    EXPECT_FALSE(d.makeResLayout->isVisibleTo(&d.Window()));
    d.BrushTabControl->setCurrentIndex(int(Zuv::TBrushKind::Solid));
    // The click opens the prompt for the name, so its answer has to be queued first.
    kx::DialogScript::pushText(QStringLiteral("Red1"));
    d.btnMakeRes->click();
    auto* resource = dynamic_cast<Zuv::TBrushObject*>(root_.findChild<QObject*>(QStringLiteral("Red1")));
    ASSERT_TRUE(resource);
    EXPECT_EQ(resource->StyleName, QStringLiteral("Red1"));
    // Making the resource does not link the fill to it; that happens only when the entry is picked
    // in the list below.
    EXPECT_EQ(rect->Fill.Kind, Zuv::TBrushKind::Solid);
    d.BrushTabControl->setCurrentIndex(int(Zuv::TBrushKind::Resource));
    EXPECT_FALSE(d.makeResLayout->isVisibleTo(&d.Window()));
    ASSERT_EQ(d.resList->count(), 1);
    d.resList->setCurrentRow(0);
    EXPECT_EQ(rect->Fill.Resource, resource);
    EXPECT_EQ(rect->Fill.Kind, Zuv::TBrushKind::Resource);
    // Without a component there is no root.
    Zuv::TBrush loose(Zuv::TBrushKind::Solid, 0);
    // Declared after the brush it edits, so it is destroyed first.
    TBrushDesigner plain;
    plain.SetCurrentBrush(&loose);
    EXPECT_FALSE(plain.CanMakeResources());
}

TEST_F(BrushDesigner, TheBrushRowOpensTheDesignerOnTheBrush)
{
    auto* rect = new Zuv::TRectangle(&root_);
    TPersistentClass cls = Zuv::FindZuvClass(QStringLiteral("TRectangle"));
    IPtr<TBrushProperty> row(new TBrushProperty(IPtr<IDesigner>(designer_.get()), 1));
    // The class can be found by name because SetUp() registered it. The row is made for one
    // component, hence the single entry 0.
    row->SetPropEntry(0, rect, cls->FindProperty("Stroke"));
    kx::DialogAnswer a;
    // Cancel does not take the alpha back here, because the edit reaches the stroke while the form
    // is still open. ShowColorDialog() differs: its Cancel returns the colour passed in.
    a.result = mrCancel;
    a.onForm = [&](QWidget*) {
        ASSERT_TRUE(::BrushDesigner);
        EXPECT_EQ(::BrushDesigner->CurrentBrush(), &rect->Stroke);
        ::BrushDesigner->textSolidA->setValue(0x80);
    };
    kx::DialogScript::push(a);
    row->Edit();
    // Closing keeps the live edit.
    EXPECT_EQ(rect->Stroke.Color >> 24, 0x80u);
    EXPECT_EQ(kx::DialogScript::asked().last().caption, QStringLiteral("Brush Designer"));
}

} // namespace
