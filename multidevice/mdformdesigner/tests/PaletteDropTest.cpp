// Palette items dropped onto a designed form: a registered class's item is
// made in the nearest container under the point at its own size (a
// non-visual one's icon at the point), also when a "Ornith Component" drag
// names it; any palette item hears enter, over and leave and decides the
// cursor; a drag that enters and leaves keeps nothing.
#include "DropFixture.h"

#include "mdformdesigner/ZuvEditors.h"
#include "mdformdesigner/ZuvIcons.h"

#include "hostcore/RegistrationList.h"
#include "hostdesign/ComponentPalette.h"

#include <QApplication>

using namespace rootfixture;
using ZuvSurface::TZuvDesignerDropTarget;

namespace {

// A palette item of its own that records what it hears.
class TRecordingItem : public TBasePaletteItem, public IOTAPaletteDragDropOp {
public:
    KX_INTERFACES(IOTABasePaletteItem, IOTAPaletteDragDropOp)
    TRecordingItem() : TBasePaletteItem(QStringLiteral("Snippet1"), QStringLiteral("Snippet")) {}
    void DragOver(const IPtr<IOTAPaletteDragAcceptor>& target, int, int, bool& ok, int state) override
    {
        // The phase is noted before the answer is given, so a refused phase is recorded too.
        states << state;
        // Each phase overwrites the handle, so after a whole drag it holds what the acceptor gave
        // at the last one, the leave.
        handle = target->GetHandle();
        // This answer decides the cursor: false turns into deNone at the target, true into deCopy.
        ok = accept;
    }
    void DragDrop(const IPtr<IOTAPaletteDragAcceptor>& target, int x, int y) override
    {
        dropped << QPoint(x, y);
        root = Supports<IRoot>(target);
        // The hook runs inside the target's Drop call, so a test can look at the surface while the
        // drop is still under way.
        if (onDrop) onDrop();
    }
    bool accept = true;
    QList<int> states;
    QList<QPoint> dropped;
    QWidget* handle = nullptr;
    IPtr<IRoot> root;
    std::function<void()> onDrop;
};

// The fixture puts two registered classes on the palette around each test. The registrations come
// after the base set-up and go before the base tear-down, so they exist only while the base
// fixture is up.
struct PaletteDrop : dropfixture::DropFixture {
    void SetUp() override
    {
        DropFixture::SetUp();
        regs << kx::addComponents(QStringLiteral("Shapes"),
                                  {{Zuv::FindZuvClass(QStringLiteral("TRectangle")), &typeid(Zuv::TRectangle)},
                                   {Zuv::FindZuvClass(QStringLiteral("TTimer")), &typeid(Zuv::TTimer)}});
    }
    void TearDown() override
    {
        regs.reset();
        DropFixture::TearDown();
    }
    // Looks the class up from the base group and wraps its palette item as drag data. The caller
    // owns the result and must keep it alive until the drop is done, since the target is handed
    // only a raw pointer.
    static std::unique_ptr<QMimeData> dragOf(const QString& className)
    {
        return std::unique_ptr<QMimeData>(
            kx::NewPaletteDragData(kx::PaletteServices()->GetBaseGroup()->FindItem(className, true)));
    }
    // As a member initialiser this runs before SetUp, so the design registry is already installed
    // when the classes are added. Being declared before regs, it is also destroyed after it.
    kx::RegistrationHandle hook = kx::installDesignRegistry();
    kx::RegistrationList regs;
};

TEST_F(PaletteDrop, ARegisteredClassIsMadeInThePanelUnderThePointAtItsOwnSize)
{
    const auto drag = dragOf(QStringLiteral("TRectangle"));
    ASSERT_TRUE(drag);
    // The label is no container, so the search goes on to the panel around it. The drop point then
    // has to be turned into the panel's coordinates: with the panel at (100, 50), client (120, 65)
    // becomes (20, 15).
    const QPoint onLabel = surface->ClientToScreen({120, 65}); // inside Label1, in Panel1
    // The counter is static and may already have counted other drops, so only its difference is
    // compared.
    const int postDrops = TTestEnvironment::postDrops;
    EXPECT_EQ(target->DragEnter(drag.get(), onLabel), TZuvDesignerDropTarget::deCopy);
    EXPECT_EQ(target->DragOver(onLabel), TZuvDesignerDropTarget::deCopy);
    EXPECT_EQ(target->Drop(drag.get(), onLabel), TZuvDesignerDropTarget::deCopy);
    EXPECT_FALSE(target->DragData());
    EXPECT_EQ(TTestEnvironment::postDrops, postDrops + 1);
    Zuv::TControl* made = control(root, "Rectangle1");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->Parent(), control(root, "Panel1"));
    EXPECT_EQ(QPointF(made->Position.X(), made->Position.Y()), QPointF(20, 15));
    // A freshly constructed rectangle supplies the expected size, so the check holds even if the
    // class changes its default.
    const Zuv::TRectangle fresh;
    EXPECT_EQ(QSizeF(made->Width(), made->Height()), QSizeF(fresh.Width(), fresh.Height()));
    EXPECT_EQ(zuv(root).SelectionCount(), 1);
    EXPECT_EQ(zuv(root).Selected(0), made);
    EXPECT_TRUE(iconsTakeTheMouse());
}

TEST_F(PaletteDrop, ANonVisualClassGetsItsIconAtThePointAlsoWhenNamedByAComponentDrag)
{
    const auto drag = dragOf(QStringLiteral("TTimer"));
    // Drop is called with no DragEnter before it: the data passed to it is enough to make the
    // component.
    target->Drop(drag.get(), surface->ClientToScreen({250, 220}));
    TComponent* timer = root->GetRootComponent()->FindComponent(QStringLiteral("Timer2"));
    ASSERT_TRUE(timer);
    IPtr<ZuvSurface::IComponentIcon> icon = surface->IconOf(timer);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->GetBoundsRect().topLeft(), QPoint(250, 220));
    // The icon's place is also kept on the component itself, packed into its design info, and must
    // agree with the icon's top left corner.
    EXPECT_EQ(ZuvSurface::ComponentDesignInfo(timer), ZuvSurface::PackDesignInfo({250, 220}));

    // The same entry named by a component drag (a wide string).
    QMimeData named;
    const QString name = QStringLiteral("TRectangle");
    // The size is in bytes, two for each UTF-16 unit, followed by a two-byte terminator.
    // TRectangle has 10 characters, which gives 20 + 2 = 22 bytes.
    named.setData(ZuvEditors::CF_COMPONENT,
                  QByteArray(reinterpret_cast<const char*>(name.utf16()), name.size() * 2) + QByteArray(2, '\0'));
    EXPECT_EQ(target->DragEnter(&named, surface->ClientToScreen({30, 250})), TZuvDesignerDropTarget::deCopy);
    EXPECT_EQ(target->Drop(&named, surface->ClientToScreen({30, 250})), TZuvDesignerDropTarget::deCopy);
    Zuv::TControl* made = control(root, "Rectangle1");
    ASSERT_TRUE(made);
    // No container other than the form lies under this point, so the client point is also the
    // control's position without any shift.
    EXPECT_EQ(made->Parent(), root->GetRootComponent());
    EXPECT_EQ(QPointF(made->Position.X(), made->Position.Y()), QPointF(30, 250));
}

TEST_F(PaletteDrop, TheItemHearsEachPhaseDecidesTheCursorAndDropsWithTheIconsAside)
{
    IPtr<TRecordingItem> item(new TRecordingItem);
    kx::PaletteServices()
        ->GetBaseGroup()
        ->AddGroup(QStringLiteral("Snippets"), QStringLiteral("SnippetsGroup"))
        ->AddItem(item);
    std::unique_ptr<QMimeData> drag(kx::NewPaletteDragData(item));
    const QPoint at = surface->ClientToScreen({10, 10});
    // A refusal on entering does not end the drag. The item is asked again at the next move, and
    // its new answer changes the cursor.
    item->accept = false;
    EXPECT_EQ(target->DragEnter(drag.get(), at), TZuvDesignerDropTarget::deNone);
    item->accept = true;
    EXPECT_EQ(target->DragOver(at), TZuvDesignerDropTarget::deCopy);
    target->DragLeave();
    EXPECT_EQ(item->states, (QList<int>{IOTAPaletteDragDropOp::DragEnter, IOTAPaletteDragDropOp::DragMove,
                                        IOTAPaletteDragDropOp::DragLeave}));
    // Entering and leaving kept nothing.
    EXPECT_FALSE(target->DragData());
    auto* form = dynamic_cast<Zuv::TCustomForm*>(surface->GetForm());
    // A form without a window must yield a null handle. HasWindow is asked first, so the check
    // does not call Window() on such a form.
    EXPECT_EQ(item->handle, form && form->HasWindow() ? &form->Window() : nullptr);

    // Starts false, so the test also fails if the item's handler is never called.
    bool asideDuringDrop = false;
    item->onDrop = [&] { asideDuringDrop = !iconsTakeTheMouse(); };
    const int before = root->GetRootComponent()->ComponentCount();
    target->DragEnter(drag.get(), at);
    EXPECT_EQ(target->Drop(drag.get(), at), TZuvDesignerDropTarget::deCopy);
    // The item gets the screen point unchanged; it is not converted to client coordinates as it is
    // for a component's position.
    EXPECT_EQ(item->dropped, QList<QPoint>{at});
    // The acceptor leads to the form's root; the icons were out of the way.
    EXPECT_EQ(item->root, root);
    EXPECT_TRUE(asideDuringDrop);
    EXPECT_TRUE(iconsTakeTheMouse());
    // The item made nothing in its handler, so an equal count shows that the target adds no
    // component of its own for such an item.
    EXPECT_EQ(root->GetRootComponent()->ComponentCount(), before);
    EXPECT_FALSE(target->DragData());
    // The group was added to the shared palette, so it is taken out again. The checks above are
    // all EXPECTs, which do not return early, so a failed one still reaches this line.
    kx::PaletteServices()->GetBaseGroup()->RemoveItem(QStringLiteral("SnippetsGroup"));
}

TEST_F(PaletteDrop, TheFormsWindowTakesAPaletteItemsQtDrop)
{
    auto* form = dynamic_cast<Zuv::TCustomForm*>(surface->GetForm());
    ASSERT_TRUE(form);
    QWidget& window = form->Window();
    target->Attach();
    const auto drag = dragOf(QStringLiteral("TRectangle"));
    // Qt's drag events carry positions local to the window, unlike the screen points passed to the
    // target directly in the other tests.
    QDragEnterEvent enter(QPoint(20, 250), Qt::CopyAction, drag.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(20, 250), Qt::CopyAction, drag.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    EXPECT_TRUE(drop.isAccepted());
    // ASSERT stops here if nothing was made, because the next line dereferences the control.
    ASSERT_TRUE(control(root, "Rectangle1"));
    EXPECT_EQ(control(root, "Rectangle1")->Parent(), root->GetRootComponent());
}

} // namespace
