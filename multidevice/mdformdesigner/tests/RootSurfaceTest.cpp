// The design surface in the root designer: made when the root opens, over
// the designed form as its designer hook; a gesture of the input handler
// is undone by the root's Undo before a deletion's undelete; closing the
// root takes the surface off the form; an icon's place is written to the
// form file and read back; a selection holding a component that was freed
// meanwhile does no harm.
#include "RootFixture.h"

#include "mdformdesigner/ZuvSurface.h"

namespace {

using namespace rootfixture;

using RootSurfaceTest = Fixture;

TEST_F(RootSurfaceTest, OpeningMakesTheSurfaceAndClosingTakesItAway)
{
    IPtr<IRoot> root = open();
    TZuvRootDesigner& r = zuv(root);
    IPtr<IComponentDesignSurface> surface = r.Surface();
    ASSERT_TRUE(surface);
    EXPECT_EQ(Supports<IComponentDesignSurface>(r.DesignSurface()).get(), surface.get());
    auto* form = dynamic_cast<Zuv::TCustomForm*>(root->GetRootComponent());
    ASSERT_TRUE(form);
    EXPECT_EQ(Supports<IComponentDesignSurface>(form->Designer()).get(), surface.get());
    EXPECT_EQ(Supports<IZuvSurface>(surface)->GetForm(), form);
    EXPECT_EQ(Supports<IZuvSurface>(surface)->GetSurfaceHost().get(), static_cast<ISurfaceHost*>(&r));
    EXPECT_TRUE(surface->GetRootItem()->Equals(surface->GetItem(form)));
    // The form's text holds no design-tool shape.
    const QByteArray text = ObjectBinaryToText(r.WriteToStream(QString()));
    EXPECT_FALSE(text.contains("Ellipse")) << text.constData();
    root->Close();
    opened.clear();
    EXPECT_FALSE(r.Surface());
    EXPECT_FALSE(surface->GetRootItem());
}

TEST_F(RootSurfaceTest, UndoTakesBackTheGestureThenTheDeletion)
{
    IPtr<IRoot> root = open();
    TZuvRootDesigner& r = zuv(root);
    Zuv::TControl* rectangle = control(root, "Rectangle1");
    ASSERT_TRUE(rectangle);
    rectangle->SetBounds(16, 16, 40, 40);
    select(r, {rectangle});
    auto* surface = dynamic_cast<TDesignSurface*>(r.Surface().get());
    ASSERT_TRUE(surface);
    EXPECT_FALSE(r.GetEditState() & esCanUndo);
    ASSERT_TRUE(surface->InputHandler().KeyDown(TDesignInputHandler::vkRight, TDesignInputHandler::ssCtrl));
    EXPECT_EQ(rectangle->Position.X(), 17);
    EXPECT_TRUE(r.IsModified());
    EXPECT_TRUE(r.GetEditState() & esCanUndo);
    r.EditAction(eaUndo);
    EXPECT_EQ(rectangle->Position.X(), 16);
    EXPECT_FALSE(r.GetEditState() & esCanUndo);
    // A move, then a deletion: Undo brings the deleted rectangle back.
    surface->InputHandler().KeyDown(TDesignInputHandler::vkDown, TDesignInputHandler::ssCtrl);
    r.EditAction(eaDelete);
    EXPECT_FALSE(control(root, "Rectangle1"));
    EXPECT_EQ(surface->UndoStack().count(), 0);
    r.EditAction(eaUndo);
    ASSERT_TRUE(control(root, "Rectangle1"));
    EXPECT_EQ(control(root, "Rectangle1")->Position.Y(), 17);
}

TEST_F(RootSurfaceTest, AnIconsPlaceGoesThroughTheFormFile)
{
    const QByteArray text = "object Form1: TForm\r\n  ClientHeight = 300\r\n  ClientWidth = 400\r\n"
                            "  object Timer1: TTimer\r\n    Left = 230\r\n    Top = 140\r\n  end\r\nend\r\n";
    IPtr<IRoot> root = open(text);
    TZuvRootDesigner& r = zuv(root);
    TComponent* timer = root->GetRootComponent()->FindComponent(QStringLiteral("Timer1"));
    ASSERT_TRUE(timer);
    IPtr<IItem> icon = r.Surface()->GetItem(timer);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->GetBoundsRect().topLeft(), QPoint(230, 140));
    // Dragged to (-5, 300): the form file keeps that place.
    icon->SetBoundsRect(QRect(QPoint(-5, 300), QSize(28, 28)));
    const QByteArray written = ObjectBinaryToText(r.WriteToStream(QString()));
    EXPECT_TRUE(written.contains("  object Timer1: TTimer\r\n    Left = -5\r\n    Top = 300\r\n  end\r\n"))
        << written.constData();
    // The icon's item held here outlives the surface: the timer going with
    // the form must not reach the closed surface through it.
    root->Close();
    opened.clear();
    IPtr<IRoot> again = open(written);
    TComponent* read = again->GetRootComponent()->FindComponent(QStringLiteral("Timer1"));
    ASSERT_TRUE(read);
    EXPECT_EQ(zuv(again).Surface()->GetItem(read)->GetBoundsRect().topLeft(), QPoint(-5, 300));
}

TEST_F(RootSurfaceTest, AFreedSelectedComponentAnswersTheRootItem)
{
    IPtr<IRoot> root = open();
    TZuvRootDesigner& r = zuv(root);
    Zuv::TControl* rectangle = control(root, "Rectangle1");
    select(r, {rectangle});
    IPtr<IComponentDesignSurface> surface = r.Surface();
    IPtr<IItem> item = surface->GetItem(rectangle);
    delete rectangle;
    EXPECT_EQ(surface->GetItemsCount(), 0);
    // The tab cycle goes on from the start: Timer1 is all that is left.
    TComponent* timer = root->GetRootComponent()->FindComponent(QStringLiteral("Timer1"));
    EXPECT_TRUE(surface->FindNextItem(item, true)->Equals(surface->GetItem(timer)));
    EXPECT_TRUE(surface->ItemAtPoint({-30000, -30000})->Equals(surface->GetRootItem()));
    EXPECT_TRUE(surface->ItemAtPoint({30000, 30000})->Equals(surface->GetRootItem()));
    // The handles' item stands for nothing now; placing them does no harm.
    surface->GetGrabHandles()->Update();
}

} // namespace
