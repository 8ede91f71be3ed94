// The design area: only the top-level style holding the selection is
// shown, centred, with sample text; the frame, its grips and its drags;
// zoom, backgrounds, multiple selections and palette drops.
#include "mdstyleeditor/ZuvStyleDesignerFrm.h"
#include "mdstyleeditor/ZuvStylePreviewFrm.h"
#include "mdstyleeditor/ZuvStyleStdPreviews.h"

#include "hostdesign/ComponentPalette.h"
#include "hostdesign/HelpAPI.h"
#include "hostdesign/ToolPalette.h"
#include "zuv/Registration.h"
#include "zuv/Styles.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Zuv::TAlignLayout;

// A palette entry of a class, as a package's palette page lists it.
class TClassItem final : public TInterfacedObject, public IOTAComponentPaletteItem {
public:
    KX_INTERFACES(IOTAComponentPaletteItem)
    explicit TClassItem(const QString& className) : name_(className) {}
    QString GetIDString() override { return name_; }
    QString GetName() override { return name_; }
    void SetName(const QString&) override {}
    QString GetHintText() override { return {}; }
    bool GetVisible() override { return true; }
    void SetVisible(bool) override {}
    bool GetEnabled() override { return true; }
    void SetEnabled(bool) override {}
    void Execute() override {}
    QString GetHelpName() override { return {}; }
    bool GetCanDelete() override { return false; }
    void Delete() override {}
    // The same string serves as identifier, display name and class name. A drop creates its object
    // from the class name, so it must name a registered class.
    QString GetClassName() override { return name_; }
    QString GetPackageName() override { return {}; }

private:
    QString name_;
};
using Zuv::TRectangle;

class StyleDesignerFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Zuv::RegisterZuvClasses();
        ZuvStyleDesignerFrm::Register();
        ZuvStyleStdPreviews::Register();
        style = std::make_unique<Zuv::TStyleContainer>();
        style->StyleName = "root";
        button = add<Zuv::TLayout>(style.get(), "buttonstyle", 80, 22);
        text = add<Zuv::TText>(button, "text", 60, 16);
        edit = add<Zuv::TLayout>(style.get(), "editstyle", 100, 22);
        prompt = add<Zuv::TLabel>(edit, "prompt", 50, 16);
        // The hooks record into the fixture, and they are filled in before the form receives them.
        hooks.Modified = [this] { ++modified; };
        hooks.ScaleChanged = [this](double s) { scales << s; };
        hooks.BackgroundChanged = [this](TDesignBackground b) { backgrounds << b; };
        designer = IPtr<TRootDesigner>(new TRootDesigner(&formOwner));
        // The preview is built before the form because the form's constructor takes a pointer to
        // it.
        preview = std::make_unique<TStyleDesignerPreview>(nullptr, &book);
        form = std::make_unique<TStyleDesignerForm>(hooks, IPtr<IDesigner>(designer.get()), style.get(), nullptr,
                                                    preview.get());
        // This size puts the middle of the design area at (200, 150), which the centring test
        // relies on.
        form->SetClientSize(400, 300);
    }
    void TearDown() override
    {
        // The form goes first because it was given raw pointers to the preview and the style. The
        // finalization calls follow once all three objects are gone.
        form.reset();
        preview.reset();
        style.reset();
        ZuvStyleStdPreviews::finalization();
        ZuvStylePreviewFrm::finalization();
        ZuvStyleDesignerFrm::finalization();
    }
    template <class T>
    T* add(TZuvObject* parent, const QString& name, double w, double h)
    {
        // Created without an owner, so the object belongs to the tree only through SetParent. The
        // offset of (3, 4) is the starting point for the positions checked after a drag.
        auto* c = new T(nullptr);
        c->StyleName = name;
        c->SetBounds(3, 4, w, h);
        c->SetParent(parent);
        return c;
    }

    TComponent formOwner;
    Zuv::TStyleBook book;
    std::unique_ptr<Zuv::TStyleContainer> style;
    Zuv::TLayout *button = nullptr, *edit = nullptr;
    Zuv::TText* text = nullptr;
    Zuv::TLabel* prompt = nullptr;
    TStyleDesignerFormHooks hooks;
    IPtr<TRootDesigner> designer;
    std::unique_ptr<TStyleDesignerPreview> preview;
    std::unique_ptr<TStyleDesignerForm> form;
    int modified = 0;
    QList<double> scales;
    QList<TDesignBackground> backgrounds;
};

} // namespace

TEST_F(StyleDesignerFormTest, TheSampleDataPartsAreRegisteredInOrder)
{
    QStringList names;
    for (const TCustomDataRec& r : StyleDesignerSampleData()) {
        names << r.StyleName;
        EXPECT_EQ(r.DataKind, TDataKind::Text);
    }
    EXPECT_EQ(names, (QStringList{"text", "detailtext", "prompt", "caption"}));
}

TEST_F(StyleDesignerFormTest, OnlyTheTopLevelStyleOfTheSelectionIsShownCentredWithSampleText)
{
    // Constructing the form moves the style into its design view and stretches it over the whole
    // area. The root starts out selected, with every top-level style hidden.
    EXPECT_EQ(style->Parent(), &form->DesignView());
    EXPECT_EQ(style->Align(), TAlignLayout::Client);
    EXPECT_FALSE(button->Visible);
    EXPECT_FALSE(edit->Visible);
    EXPECT_EQ(form->SelectedObject(), style.get());
    EXPECT_FALSE(form->Selection().Visible) << "the design root has no frame";
    EXPECT_EQ(preview->SelectedStyle(), nullptr);

    form->Select(text);
    // The text lies inside the button style, so the selected root is found by going up to the
    // direct child of the container.
    EXPECT_EQ(form->SelectedRoot(), button);
    EXPECT_TRUE(button->Visible);
    EXPECT_EQ(button->Align(), TAlignLayout::Center);
    // Half of the 400 by 300 client area, whatever the (3, 4) offset the style was created with.
    EXPECT_EQ(button->AbsoluteRect().center(), QPointF(200, 150));
    EXPECT_EQ(text->Text, "Text");
    EXPECT_EQ(preview->SelectedStyle(), button);
    ASSERT_TRUE(preview->PreviewControl());
    EXPECT_TRUE(form->Selection().Visible);
    EXPECT_TRUE(form->Selection().ShowHandles);
    // The frame covers the selected text itself, not the top-level style that is shown because of
    // it.
    EXPECT_EQ(form->Selection().AbsoluteRect(), text->AbsoluteRect());

    form->Select(prompt);
    EXPECT_FALSE(button->Visible) << "the style shown before is hidden";
    EXPECT_EQ(text->Text, "") << "and its sample text cleared";
    EXPECT_TRUE(edit->Visible);
    EXPECT_EQ(prompt->Text, "Text");
    EXPECT_EQ(preview->SelectedStyle(), edit);

    // A client-aligned object: the frame without grips.
    prompt->SetAlign(TAlignLayout::Client);
    // Selecting another object and coming back makes the form set up the frame again under the new
    // alignment.
    form->Select(edit);
    form->Select(prompt);
    EXPECT_TRUE(form->Selection().Visible);
    EXPECT_FALSE(form->Selection().ShowHandles);

    form->Select(style.get());
    EXPECT_FALSE(form->Selection().Visible);
    EXPECT_EQ(preview->SelectedStyle(), nullptr);

    // A locked selection stays.
    form->LockSelection();
    form->Select(text);
    EXPECT_EQ(form->SelectedObject(), style.get());
    form->UnlockSelection();
}

TEST_F(StyleDesignerFormTest, DraggingTheFrameMovesAndSizesTheObjectAndAClickSelectsTheDeepestControl)
{
    form->Select(text);
    TDesignSelection& frame = form->Selection();
    const QPointF start = text->AbsoluteRect().topLeft();
    // The move: a press inside the frame, then 10 right and 5 down.
    frame.MouseDown(Zuv::TMouseButton::Left, 0, 20, 8);
    frame.MouseMove(0, 30, 13);
    frame.MouseUp(Zuv::TMouseButton::Left, 0, 30, 13);
    EXPECT_EQ(text->AbsoluteRect().topLeft(), start + QPointF(10, 5));
    // The move of (10, 5) added to the initial (3, 4) gives (13, 9).
    EXPECT_EQ(QPointF(text->Position.X(), text->Position.Y()), QPointF(13, 9)) << "in the parent's coordinates";
    EXPECT_EQ(frame.AbsoluteRect(), text->AbsoluteRect());
    // One notice for the whole drag, not one for each mouse move.
    EXPECT_EQ(modified, 1);

    // The bottom-right grip sizes it.
    frame.MouseDown(Zuv::TMouseButton::Left, 0, 60, 16);
    EXPECT_EQ(frame.DraggedGrip(), 4);
    frame.MouseMove(0, 70, 20);
    // The pointer went 10 right and 4 down from the grip, so 60 by 16 becomes 70 by 20. The object
    // is already resized during the move, before the button is released.
    EXPECT_EQ(text->Width(), 70);
    EXPECT_EQ(text->Height(), 20);
    frame.MouseUp(Zuv::TMouseButton::Left, 0, 70, 20);

    // After a drag a release selects nothing; a plain click does.
    form->ClickAt(button->AbsoluteRect().topLeft() + QPointF(1, 1));
    EXPECT_TRUE(designer->Activations() >= 0);
    IPtr<IDesignerSelections> list(new TDesignerSelections);
    designer->GetSelections(list);
    EXPECT_EQ(list->GetCount(), 0);
    // A fresh button press through the window procedure ends the state left by the drag. Without
    // it the next click would be swallowed like the one above.
    Zuv::TMessage down{Zuv::WM_LBUTTONDOWN, 0, 0, 0};
    form->WndProc(down);
    // One pixel in from the button's corner is still outside the text, which now sits at (13, 9),
    // so the button is the deepest control there.
    form->ClickAt(button->AbsoluteRect().topLeft() + QPointF(1, 1));
    designer->GetSelections(list);
    ASSERT_EQ(list->GetCount(), 1);
    EXPECT_EQ(list->Get(0), button);
    form->Select(list); // the controller hands the form the designer's selection
    form->ClickAt(text->AbsoluteRect().center());
    IPtr<IDesignerSelections> again(new TDesignerSelections);
    designer->GetSelections(again);
    EXPECT_EQ(again->Get(0), text);
}

TEST_F(StyleDesignerFormTest, ZoomStopsAtOneAndTheBackgroundsFillTheForm)
{
    // The scale is already at its minimum of 1, so this step changes nothing and the hook is not
    // called.
    form->ZoomOut();
    EXPECT_EQ(form->DesignScale(), 1.0);
    EXPECT_TRUE(scales.isEmpty());
    form->ZoomIn();
    form->ZoomIn();
    EXPECT_EQ(form->DesignScale(), 3.0);
    EXPECT_EQ(form->DesignView().Scale.Point, QPointF(3, 3));
    form->ZoomOut();
    // Each step changes the scale by 1 and is reported once: 1 to 2, 2 to 3, then back to 2. The
    // refused step at the start left no entry.
    EXPECT_EQ(scales, (QList<double>{2, 3, 2}));

    // The initial background is a bitmap fill, and choosing black or white switches the brush to a
    // solid colour.
    EXPECT_EQ(form->Fill.Kind, Zuv::TBrushKind::Bitmap);
    form->SetBackground(TDesignBackground::dbBlack);
    EXPECT_EQ(form->Fill.Kind, Zuv::TBrushKind::Solid);
    EXPECT_EQ(form->Fill.Color, 0xFF000000u);
    form->SetBackground(TDesignBackground::dbWhite);
    EXPECT_EQ(form->Fill.Color, 0xFFFFFFFFu);
    EXPECT_EQ(backgrounds, (QList<TDesignBackground>{TDesignBackground::dbBlack, TDesignBackground::dbWhite}));
    Zuv::TBitmap picture;
    form->PaintToBitmap(picture);
    // Only the root is selected, so no style or frame is drawn and the pixel shows the bare
    // background.
    EXPECT_EQ(picture.Image().pixel(1, 1), 0xFFFFFFFFu);
}

TEST_F(StyleDesignerFormTest, SeveralSelectedObjectsGetCornerMarksAndNoFrame)
{
    // Selecting the text first brings its button style into view, so both objects chosen next lie
    // in a visible style.
    form->Select(text);
    IPtr<IDesignerSelections> list(new TDesignerSelections);
    list->Add(text);
    list->Add(button);
    form->Select(list);
    EXPECT_FALSE(form->Selection().Visible);
    const QRectF t = text->AbsoluteRect();
    const QList<QPointF> marks = form->MultiSelectionMarks();
    // Four corners for each of two objects. They come in the order the objects were added, each
    // clockwise from the top left, so the first four belong to the text.
    ASSERT_EQ(marks.size(), 8);
    EXPECT_EQ(marks.mid(0, 4), (QList<QPointF>{t.topLeft(), t.topRight(), t.bottomRight(), t.bottomLeft()}));
    Zuv::TBitmap picture;
    form->SetBackground(TDesignBackground::dbWhite);
    form->PaintToBitmap(picture);
    // The white background set above makes the black mark at the text's bottom-right corner stand
    // out in the picture.
    EXPECT_EQ(picture.Image().pixel(int(t.right()), int(t.bottom())), 0xFF000000u);
}

TEST_F(StyleDesignerFormTest, PaletteDropsMakeTheClassInTheStyleButAStyleBookIsRefused)
{
    IPtr<IOTABasePaletteItem> book(new TClassItem("TStyleBook"));
    std::unique_ptr<QMimeData> bookDrag(kx::NewPaletteDragData(book));
    // Entering is accepted for a palette item as such. The class is judged in DragOver and again
    // in Drop, and both refuse a style book.
    EXPECT_EQ(form->DragEnter(bookDrag.get(), {10, 10}), 1);
    EXPECT_EQ(form->DragOver({10, 10}), 0);
    EXPECT_EQ(form->Drop(bookDrag.get(), {10, 10}), 0);

    IPtr<IOTABasePaletteItem> circle(new TClassItem("TCircle"));
    std::unique_ptr<QMimeData> drag(kx::NewPaletteDragData(circle));
    EXPECT_EQ(form->DragEnter(drag.get(), {10, 10}), 1);
    EXPECT_EQ(form->DragOver({10, 10}), 1);
    // With the root selected, the new object becomes a direct child of the style.
    form->Select(style.get());
    const int before = style->ChildrenCount();
    EXPECT_EQ(form->Drop(drag.get(), {10, 10}), 1);
    ASSERT_EQ(style->ChildrenCount(), before + 1);
    // The old child count is the index of the object appended last.
    TZuvObject* made = style->Children(before);
    EXPECT_TRUE(dynamic_cast<Zuv::TCircle*>(made));
    EXPECT_EQ(made->Owner(), form.get());
    EXPECT_FALSE(made->StyleName.isEmpty());
    EXPECT_TRUE(designer->IsModified());
    EXPECT_EQ(form->DragOver({10, 10}), 0) << "the drag is forgotten after the drop";
}

TEST_F(StyleDesignerFormTest, AnInsertedItemIsCentredInTheSelectedObjectAndSelected)
{
    form->Select(button);
    auto* item = new TRectangle(nullptr);
    item->SetBounds(0, 0, 20, 10);
    // Hidden beforehand to show that InsertItem itself makes the item visible.
    item->Visible = false;
    form->InsertItem(item);
    EXPECT_EQ(item->Parent(), button);
    EXPECT_TRUE(item->Visible);
    // The button is 80 by 22 and the item 20 by 10, so centring gives (80 - 20) / 2 = 30 and (22 -
    // 10) / 2 = 6.
    EXPECT_EQ(QPointF(item->Position.X(), item->Position.Y()), QPointF(30, 6));
    IPtr<IDesignerSelections> list(new TDesignerSelections);
    // The selection is read from the designer, so the insertion must have been announced there and
    // not only kept in the form.
    designer->GetSelections(list);
    ASSERT_EQ(list->GetCount(), 1);
    EXPECT_EQ(list->Get(0), item);
}

TEST_F(StyleDesignerFormTest, TheEmbeddedWindowTakesPaletteDropsOnceItExists)
{
    form->ContainerHandleCreated();
    // The second call must not install a second drop target, or one drop would create two objects.
    form->ContainerHandleCreated();
    QWidget& window = form->Window();
    EXPECT_TRUE(window.acceptDrops());
    IPtr<IOTABasePaletteItem> circle(new TClassItem("TCircle"));
    std::unique_ptr<QMimeData> drag(kx::NewPaletteDragData(circle));
    const int before = style->ChildrenCount();
    // The events are sent in the order of a real drag. The form remembers the dragged item from
    // the enter event, and the move and drop depend on it.
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, drag.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent move(QPoint(22, 22), Qt::CopyAction, drag.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &move);
    EXPECT_TRUE(move.isAccepted());
    QDropEvent drop(QPointF(22, 22), Qt::CopyAction, drag.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(style->ChildrenCount(), before + 1) << "one component for one drop, though the target was set twice";
}

TEST_F(StyleDesignerFormTest, FOneInTheFormOpensItsHelpTopic)
{
    // The record of shown help is shared between tests, so it is emptied both before and after.
    kx::resetHelp();
    // Key code 113 is F2, right next to F1 at 112, and shows that a neighbouring key opens no
    // help.
    Zuv::TMessage other{Zuv::WM_KEYDOWN, 113, 0, 0};
    form->WndProc(other);
    EXPECT_TRUE(kx::helpShown().isEmpty());
    Zuv::TMessage f1{Zuv::WM_KEYDOWN, 112, 0, 0};
    form->WndProc(f1);
    EXPECT_EQ(kx::helpShown(), QStringList{QStringLiteral("context 16531")});
    kx::resetHelp();
}
