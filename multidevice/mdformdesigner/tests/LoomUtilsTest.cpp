// ZUV pictures in Loom windows: colours, the checkerboard preview, the
// empty-image placeholder; and the host's menu entries over Loom items.
#include "mdformdesigner/ZuvLoomUtils.h"
#include "mdformdesigner/ZuvMenus.h"

#include "kxtest/QtPrinters.h"
#include "loom/Controls.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace ZuvLoomUtils;

namespace {

qint64 ident(const char* name)
{
    qint64 v = 0;
    EXPECT_TRUE(IdentToColor(name, v)) << name;
    return v;
}

TEST(LoomUtils, LoomColoursBecomeOpaqueZuvColours)
{
    EXPECT_EQ(GetZUVColor(0x0000FF), 0xFFFF0000u); // clRed: red in the low byte
    EXPECT_EQ(GetZUVColor(0x123456), 0xFF563412u);
    const QColor face = ColorToScreen(ident("clBtnFace"));
    EXPECT_EQ(GetZUVColor(ident("clBtnFace")), 0xFF000000u | face.rgb());
}

TEST(LoomUtils, APreviewIsACheckerboardClippedAtTheRightAndBottom)
{
    QImage preview;
    CreatePreview(static_cast<const Zuv::TBitmap*>(nullptr), preview, QRect(10, 10, 7, 5), 0xFFFFFF, 0x000000, 4,
                  false);
    ASSERT_EQ(preview.size(), QSize(7, 5));
    EXPECT_EQ(preview.format(), QImage::Format_RGB32);
    const QRgb white = qRgb(255, 255, 255), black = qRgb(0, 0, 0);
    const struct {
        QPoint at;
        QRgb colour;
    } cases[] = {{{0, 0}, white}, {{3, 3}, white}, {{4, 0}, black}, {{6, 3}, black},
                 {{0, 4}, black}, {{3, 4}, black}, {{4, 4}, white}, {{6, 4}, white}};
    for (const auto& c : cases) EXPECT_EQ(preview.pixel(c.at), c.colour) << c.at.x() << "," << c.at.y();
}

TEST(LoomUtils, APreviewDrawsTheBitmapStretchedOverTheBoard)
{
    Zuv::TBitmap bitmap(2, 1);
    bitmap.Image().setPixel(0, 0, qRgba(0, 0, 255, 255));
    bitmap.Image().setPixel(1, 0, 0);          // transparent: the board shows
    QImage preview(3, 3, QImage::Format_Mono); // replaced
    CreatePreview(&bitmap, preview, QRect(0, 0, 8, 4), 0xFFFFFF, 0x808080, 2, true);
    ASSERT_EQ(preview.size(), QSize(8, 4));
    EXPECT_EQ(preview.pixel(1, 1), qRgb(0, 0, 255));
    EXPECT_EQ(preview.pixel(3, 3), qRgb(0, 0, 255));
    EXPECT_EQ(preview.pixel(4, 0), qRgb(255, 255, 255));
    EXPECT_EQ(preview.pixel(6, 0), qRgb(128, 128, 128));
    // A rectangle of no size gives an empty preview.
    CreatePreview(&bitmap, preview, QRect(0, 0, 0, 5), 0xFFFFFF, 0, 4, false);
    EXPECT_TRUE(preview.isNull() || preview.size().isEmpty());
}

TEST(LoomUtils, AnEmptyImageShowsADottedFrameAndACrossAndLeavesThePainterAsItWas)
{
    QImage canvas(40, 40, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    const QPen pen(Qt::green, 3, Qt::DashLine);
    const QBrush brush(Qt::yellow, Qt::Dense4Pattern);
    p.setPen(pen);
    p.setBrush(brush);
    DrawEmptyImage(p, QRect(4, 4, 32, 32), 0x0000FF);
    EXPECT_EQ(p.pen(), pen);
    EXPECT_EQ(p.brush(), brush);
    p.end();
    // s = 8: the cross in the square from (12, 12) to (20, 20).
    const QRgb red = qRgb(255, 0, 0);
    for (const QPoint at : {QPoint(12, 12), QPoint(15, 15), QPoint(19, 19), QPoint(19, 12), QPoint(12, 19)})
        EXPECT_EQ(canvas.pixel(at), red) << at.x() << "," << at.y();
    EXPECT_NE(canvas.pixel(20, 20), red);
    EXPECT_NE(canvas.pixel(11, 20), red);
    // The frame from (8, 8), 25 pixels wide and high, dotted in grey text.
    QColor greyText = ColorToScreen(ident("clGrayText"));
    greyText.setAlpha(255);
    const QRgb grey = greyText.rgb();
    // Dots on each of the four edges (x or y 8 and 32), none just outside.
    const auto dotsOn = [&](QPoint from, QPoint step) {
        int n = 0;
        for (int k = 0; k <= 24; ++k) n += canvas.pixel(from + step * k) == grey;
        return n;
    };
    for (const auto& [from, step] : {std::pair{QPoint(8, 8), QPoint(1, 0)}, std::pair{QPoint(8, 32), QPoint(1, 0)},
                                     std::pair{QPoint(8, 8), QPoint(0, 1)}, std::pair{QPoint(32, 8), QPoint(0, 1)}}) {
        EXPECT_GT(dotsOn(from, step), 5) << from.x() << "," << from.y();
        EXPECT_LT(dotsOn(from, step), 25) << from.x() << "," << from.y(); // dotted, not solid
    }
    for (const auto& [from, step] : {std::pair{QPoint(8, 7), QPoint(1, 0)}, std::pair{QPoint(8, 33), QPoint(1, 0)},
                                     std::pair{QPoint(7, 8), QPoint(0, 1)}, std::pair{QPoint(33, 8), QPoint(0, 1)}})
        EXPECT_EQ(dotsOn(from, step), 0) << from.x() << "," << from.y();
}

// ---- the host's menu entries over Loom items ------------------------------------------------------------

TEST(MenuBridge, EntriesAreAddedAndInsertedAtTheirPlaces)
{
    TComponent form;
    auto* menu = new TPopupMenu(&form);
    auto* parent = new TMenuItem(&form);
    parent->SetName(QStringLiteral("Parent1"));
    menu->Items()->Add(parent);
    for (int i = 0; i < 3; ++i) {
        auto* sub = new TMenuItem(&form);
        sub->SetCaption(QStringLiteral("Sub%1").arg(i));
        parent->Add(sub);
    }
    IPtr<ZuvMenus::TMenuItemWrapper> wrapper(new ZuvMenus::TMenuItemWrapper(parent));
    IPtr<IMenuItem> added = wrapper->AddItem(QStringLiteral("Fourth"), 7, true, false, 0, {});
    ASSERT_TRUE(added);
    EXPECT_EQ(parent->Count(), 4);
    EXPECT_EQ(parent->Items(3)->Caption(), QStringLiteral("Fourth"));
    EXPECT_EQ(added->GetTag(), 7);
    EXPECT_TRUE(added->GetChecked());
    IPtr<IMenuItem> far =
        wrapper->InsertItem(10, QStringLiteral("Far"), 0, false, true, {}, 42, QStringLiteral("Far1"));
    EXPECT_EQ(parent->Items(4)->Caption(), QStringLiteral("Far"));
    EXPECT_EQ(parent->Items(4)->HelpContext(), 42);
    wrapper->InsertItem(1, QStringLiteral("Second"), 0, false, true, {}, 0, {});
    EXPECT_EQ(parent->Items(1)->Caption(), QStringLiteral("Second"));
    IPtr<IMenuItem> line = wrapper->InsertLine(0, QStringLiteral("Line1"));
    EXPECT_TRUE(parent->Items(0)->IsLine());
    // Two wrappers of one item are the same; of two items, not.
    IPtr<ZuvMenus::TMenuItemWrapper> one(new ZuvMenus::TMenuItemWrapper(parent->Items(2)));
    EXPECT_TRUE(one->SameAs(IPtr<IInterface>(ZuvMenus::IMenuItemFor(parent->Items(2)).get())));
    EXPECT_FALSE(one->SameAs(IPtr<IInterface>(ZuvMenus::IMenuItemFor(parent->Items(3)).get())));
    // By name among the form's components: a menu item, never another.
    auto* other = new TComponent(&form);
    other->SetName(QStringLiteral("Other1"));
    IPtr<IMenuItem> found = wrapper->FindByName(QStringLiteral("parent1"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->GetCount(), parent->Count());
    // Entries made through a wrapper belong to their item, not the form.
    EXPECT_FALSE(wrapper->FindByName(QStringLiteral("Far1")));
    EXPECT_EQ(parent->FindComponent(QStringLiteral("Far1")), parent->Find(QStringLiteral("Far")));
    EXPECT_FALSE(wrapper->FindByName(QStringLiteral("Other1")));
    EXPECT_FALSE(wrapper->FindByName(QStringLiteral("Nothing")));
    // A click reaches the handler with the entry's wrapper->
    QString clicked;
    IPtr<IMenuItem> withHandler =
        wrapper->AddItem(QStringLiteral("Run"), 0, false, false, 0,
                         [&](const IPtr<IMenuItem>& sender) { clicked = sender->GetCaption(); });
    withHandler->Click();
    EXPECT_EQ(clicked, QStringLiteral("Run"));
    // Once the item goes, its wrapper answers neutrally.
    IPtr<IMenuItem> gone = ZuvMenus::IMenuItemFor(parent->Items(5));
    delete parent->Items(5);
    EXPECT_EQ(gone->GetCaption(), QString());
    EXPECT_EQ(gone->GetCount(), 0);
    gone->Click();
    EXPECT_FALSE(gone->AddItem(QStringLiteral("x"), 0, false, false, 0, {}));
}

TEST(MenuBridge, TheHostsMenuInterfacesReachTheLoomMenusTheyWrap)
{
    TComponent form;
    auto* main = new TMainMenu(&form);
    const IPtr<IMainMenu> mainMenu = ZuvMenus::IMainMenuFor(main);
    const IPtr<IMenuItems> top = mainMenu->Items();
    ASSERT_TRUE(top);
    IPtr<IMenuItem> file = top->AddItem(QStringLiteral("&File"), 0, false, true, {}, 0, QStringLiteral("File1"));
    const IPtr<IMenuItems> items = Supports<IMenuItems>(file);
    ASSERT_TRUE(items);
    for (const char* caption : {"Open", "Save", "Close"})
        items->AddItem(QString::fromLatin1(caption), 0, false, true, {}, 0, QString());
    // A fourth appended at position 3; an index past the end appends too.
    items->AddItem(QStringLiteral("Exit"), 0, false, true, {}, 7, QStringLiteral("Exit1"));
    EXPECT_EQ(main->Items()->Items(0)->Items(3)->Caption(), QStringLiteral("Exit"));
    items->InsertItem(10, QStringLiteral("Last"), 0, false, true, {}, 0, QString());
    EXPECT_EQ(items->Count(), 5);
    EXPECT_EQ(items->Items(4)->GetCaption(), QStringLiteral("Last"));
    items->InsertItem(QStringLiteral("First"), 0, false, true, {}, 0, QString());
    items->AddLine(QStringLiteral("Line1"));
    items->InsertLine(QStringLiteral("Line0"));
    EXPECT_EQ(items->Items(0)->GetCaption(), QStringLiteral("-"));
    EXPECT_EQ(items->Items(1)->GetCaption(), QStringLiteral("First"));
    EXPECT_EQ(items->Count(), 8);
    // An entry bound to an action shows the action's caption.
    TAction action(&form);
    action.SetCaption(QStringLiteral("Refresh"));
    IPtr<IMenuItem> bound = items->AddActionItem(&action, QStringLiteral("Refresh1"));
    EXPECT_EQ(bound->GetCaption(), QStringLiteral("Refresh"));

    // Found by caption ('&' ignored) and by name; two wrappers of one item
    // are the same.
    EXPECT_TRUE(top->Find(QStringLiteral("file")));
    EXPECT_TRUE(Supports<IMenuItems>(top->Find(QStringLiteral("File")))->SameAs(IPtr<IInterface>(file.get())));
    EXPECT_FALSE(items->SameAs(IPtr<IInterface>(top.get())));
    EXPECT_FALSE(items->Find(QStringLiteral("Nothing")));

    // The entry's other properties, through the second interface.
    const IPtr<IMenuItem2> exit = Supports<IMenuItem2>(items->Find(QStringLiteral("Exit")));
    ASSERT_TRUE(exit);
    EXPECT_EQ(exit->GetHelpContext(), 7);
    EXPECT_EQ(exit->Name(), QStringLiteral("Exit1"));
    EXPECT_EQ(exit->MenuIndex(), 5); // after the line and "First" went in at the top
    EXPECT_TRUE(exit->HasParent());
    EXPECT_FALSE(exit->IsLine());
    exit->SetHint(QStringLiteral("Leave"));
    exit->SetShortCut(0x5058);
    exit->SetTag(3);
    TMenuItem* loomExit = main->Items()->Items(0)->Items(5);
    EXPECT_EQ(loomExit->Hint(), QStringLiteral("Leave"));
    EXPECT_EQ(loomExit->ShortCut(), 0x5058);
    EXPECT_EQ(loomExit->Tag, 3);
    EXPECT_TRUE(Supports<IMenuItems>(exit->GetParent())->SameAs(IPtr<IInterface>(file.get())));
    EXPECT_EQ(Supports<IInterfaceComponentReference>(mainMenu)->GetComponent(), main);

    items->Clear();
    EXPECT_EQ(items->Count(), 0);
    // A popup menu is a menu too.
    auto* popup = new TPopupMenu(&form);
    const IPtr<IMenu> asMenu = Supports<IMenu>(ZuvMenus::IPopupMenuFor(popup));
    ASSERT_TRUE(asMenu);
    asMenu->Items()->AddItem(QStringLiteral("Copy"), 0, false, true, {}, 0, QString());
    EXPECT_EQ(popup->Items()->Count(), 1);
}

} // namespace
