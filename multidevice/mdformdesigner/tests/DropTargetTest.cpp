// Drops onto a designed form: component text or a component stream lands
// in the nearest container under the point, at the point; a drag that
// enters and leaves keeps nothing; damaged data inserts nothing and its
// error reaches the caller; the form's window takes Qt's drops.
#include "DropFixture.h"

#include "mdformdesigner/ZuvDropTarget.h"
#include "mdformdesigner/ZuvEditors.h"
#include "mdformdesigner/ZuvSurface.h"

#include <QApplication>
#include <QDropEvent>

using namespace rootfixture;

namespace {

// The position written here, 300,200, is far from the points the tests drop at, so a component
// that kept it instead of moving to the drop point would be noticed.
const QByteArray kDropped = "object Shape1: TRectangle\r\n  Position.X = 300\r\n  Position.Y = 200\r\n"
                            "  Size.Width = 30\r\n  Size.Height = 10\r\nend\r\n";

struct DropTarget : dropfixture::DropFixture {
    // The caller owns the data and must keep it alive during the drag, since the target hands back
    // the very same pointer from DragData.
    static std::unique_ptr<QMimeData> components(const QByteArray& data)
    {
        auto mime = std::make_unique<QMimeData>();
        mime->setData(ZuvEditors::CF_COMPONENTS, data);
        return mime;
    }
};

TEST_F(DropTarget, TextDroppedOnALabelLandsInItsPanelAtThePoint)
{
    const auto mime = components(kDropped);
    // Panel1 starts at 100,50 and Label1 at 10,10 inside it with size 60 by 20, so the label
    // covers 110..170 by 60..80 on the form.
    const QPoint onLabel = surface->ClientToScreen({120, 65}); // inside Label1, in Panel1
    // The counter is static and may already have counted other drops, so only the difference is
    // checked.
    const int postDrops = TTestEnvironment::postDrops;
    EXPECT_EQ(target->DragEnter(mime.get(), onLabel), ZuvSurface::TZuvDesignerDropTarget::deCopy);
    EXPECT_EQ(target->DragOver(onLabel), ZuvSurface::TZuvDesignerDropTarget::deCopy);
    EXPECT_EQ(target->Drop(mime.get(), onLabel), ZuvSurface::TZuvDesignerDropTarget::deCopy);
    // Drop lets go of the data itself; no DragLeave follows it.
    EXPECT_FALSE(target->DragData());
    // The design environment heard of the drop.
    EXPECT_EQ(TTestEnvironment::postDrops, postDrops + 1);
    Zuv::TControl* shape = control(root, "Shape1");
    ASSERT_TRUE(shape);
    // The label under the point is passed over and its parent takes the component.
    EXPECT_EQ(shape->Parent(), control(root, "Panel1"));
    // The point is converted to the panel's coordinates: 120 - 100 = 20 and 65 - 50 = 15.
    EXPECT_EQ(position("Shape1"), QPointF(20, 15));
    EXPECT_EQ(shape->Width(), 30);
    // The dropped component is what is selected, and the surface knows it.
    EXPECT_EQ(zuv(root).SelectionCount(), 1);
    EXPECT_EQ(zuv(root).Selected(0), shape);
    // Every icon takes the mouse again.
    EXPECT_TRUE(iconsTakeTheMouse());
}

TEST_F(DropTarget, AStreamDroppedOnTheFormLandsOnTheForm)
{
    const QByteArray stream = ZuvEditors::ClipboardTextToStream(kDropped)->ToByteArray();
    // Makes sure that the binary path is tested here, not the text path again.
    ASSERT_EQ(TestStreamFormat(stream), sofBinary);
    const auto mime = components(stream);
    // Drop works without a DragEnter before it. The point 20,250 lies left of the panel and below
    // its bottom edge at 200, so the form is the container and the coordinates stay as they are.
    EXPECT_EQ(target->Drop(mime.get(), surface->ClientToScreen({20, 250})), ZuvSurface::TZuvDesignerDropTarget::deCopy);
    ASSERT_TRUE(control(root, "Shape1"));
    EXPECT_EQ(control(root, "Shape1")->Parent(), root->GetRootComponent());
    EXPECT_EQ(position("Shape1"), QPointF(20, 250));
    // The same again gets a name of its own.
    target->Drop(mime.get(), surface->ClientToScreen({40, 260}));
    // Shape1 is taken, so the second copy is named after its class, TRectangle, with a number; the
    // first copy keeps its name and place.
    ASSERT_TRUE(control(root, "Rectangle1"));
    EXPECT_EQ(position("Rectangle1"), QPointF(40, 260));
    EXPECT_EQ(position("Shape1"), QPointF(20, 250));
}

TEST_F(DropTarget, ADragThatEntersAndLeavesKeepsNothingAndOtherDataIsRefused)
{
    const auto mime = components(kDropped);
    target->DragEnter(mime.get(), surface->ClientToScreen({5, 5}));
    EXPECT_EQ(target->DragData(), mime.get());
    target->DragLeave();
    EXPECT_FALSE(target->DragData());
    QMimeData text;
    // The text is the same component as in kDropped, but offered as plain text: the MIME format
    // decides, not the content.
    text.setText(QString::fromLatin1(kDropped));
    EXPECT_EQ(target->DragEnter(&text, {}), ZuvSurface::TZuvDesignerDropTarget::deNone);
    EXPECT_EQ(target->DragOver({}), ZuvSurface::TZuvDesignerDropTarget::deNone);
    const int before = root->GetRootComponent()->ComponentCount();
    EXPECT_EQ(target->Drop(&text, {}), ZuvSurface::TZuvDesignerDropTarget::deNone);
    EXPECT_EQ(root->GetRootComponent()->ComponentCount(), before);
    // A palette entry by a name no entry has: nothing happens.
    QMimeData entry;
    entry.setData(ZuvEditors::CF_COMPONENT, QByteArray("TNoSuchEntry"));
    // The answer is still deCopy, because the format is accepted even though the name finds no
    // entry; the result alone doesn't prove that something was inserted.
    EXPECT_EQ(target->Drop(&entry, {}), ZuvSurface::TZuvDesignerDropTarget::deCopy);
    EXPECT_EQ(root->GetRootComponent()->ComponentCount(), before);
}

TEST_F(DropTarget, DamagedDataInsertsNothingAndItsErrorReachesTheCaller)
{
    const int before = root->GetRootComponent()->ComponentCount();
    // The damage differs: text that breaks off after an equals sign, an unknown class, and a
    // binary stream that ends after a property name. Its length is given as 4 + 1 + 10 + 1 + 6 + 1
    // + 5 = 28 bytes.
    for (const QByteArray& bad : {QByteArray("object Shape1: TRectangle\r\n  Size.Width = \r\n"),
                                  QByteArray("object Shape1: TNoSuchClass\r\nend\r\n"),
                                  QByteArray("TPF0\x0aTRectangle\x06Shape1\x05Width", 28)}) {
        const auto mime = components(bad);
        target->DragEnter(mime.get(), {});
        EXPECT_ANY_THROW(target->Drop(mime.get(), surface->ClientToScreen({120, 65}))) << bad.constData();
        // The state of the drag must be cleared on the way out of the exception too, or the next
        // drag would start with stale data.
        EXPECT_FALSE(target->DragData());
        EXPECT_EQ(root->GetRootComponent()->ComponentCount(), before) << bad.constData();
        for (const IPtr<ZuvSurface::IComponentIcon>& icon : surface->Icons()) EXPECT_TRUE(icon->GetVisual()->HitTest);
    }
}

TEST_F(DropTarget, TheFormsWindowTakesQtsDrops)
{
    auto* form = dynamic_cast<Zuv::TCustomForm*>(surface->GetForm());
    ASSERT_TRUE(form);
    QWidget& window = form->Window();
    // The window must be attached before the events are sent, since they reach the target only
    // through it.
    target->Attach();
    ASSERT_TRUE(target->Attached());
    EXPECT_TRUE(window.acceptDrops());
    const auto mime = components(kDropped);
    // Qt's events carry positions within the window, so there is no ClientToScreen here, unlike
    // the direct calls to the target.
    QDragEnterEvent enter(QPoint(120, 65), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers at once, so the event's accepted flag can be read on the next line.
    QApplication::sendEvent(&window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(120, 65), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    EXPECT_TRUE(drop.isAccepted());
    ASSERT_TRUE(control(root, "Shape1"));
    EXPECT_EQ(control(root, "Shape1")->Parent(), control(root, "Panel1"));
    // A damaged drop through the window is refused, not thrown.
    const auto bad = components("object Shape9: TNoSuchClass\r\nend\r\n");
    QDropEvent refused(QPointF(120, 65), Qt::CopyAction, bad.get(), Qt::LeftButton, Qt::NoModifier);
    // Qt doesn't support exceptions leaving an event handler, so the error that a direct Drop
    // would throw has to end as an event that isn't accepted.
    QApplication::sendEvent(&window, &refused);
    EXPECT_FALSE(refused.isAccepted());
    EXPECT_FALSE(control(root, "Shape9"));
}

} // namespace
