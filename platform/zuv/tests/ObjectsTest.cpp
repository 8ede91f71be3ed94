// The object tree, colours and control geometry: parents and children,
// ownership against the tree, free notification, alignment, coordinates,
// hit testing and z-order.
#include "zuv/Forms.h"
#include "zuv/Shapes.h"

#include <gtest/gtest.h>

#include "kxtest/QtPrinters.h"

using namespace Zuv;

namespace {

// Keeps the freed objects in the order of the calls, for comparing pointers and not for following
// them. The reference counting calls do nothing, so the listener lives as a local and has to
// outlive its registrations.
struct Listener : IFreeNotification {
    QList<TZuvObject*> freed;
    HResult QueryInterface(const TGUID&, void**) override { return E_NOINTERFACE; }
    std::int32_t _AddRef() override { return -1; }
    std::int32_t _Release() override { return -1; }
    void FreeNotification(TZuvObject* object) override { freed << object; }
};

TEST(ZuvObjectsTest, ChildrenIndexAndParents)
{
    TZuvObject root;
    auto* a = new TZuvObject(&root);
    auto* b = new TZuvObject(&root);
    auto* c = new TZuvObject(&root);
    // The constructor's argument made root the owner, not the parent; the place in the tree comes
    // from this call, and the children are numbered in the order of the calls.
    for (TZuvObject* o : {a, b, c}) o->SetParent(&root);
    EXPECT_EQ(root.ChildrenCount(), 3);
    EXPECT_EQ(c->Index(), 2);
    // The order is now c, a, b, so a moves up to 1.
    c->SetIndex(0);
    EXPECT_EQ(root.Children(0), c);
    EXPECT_EQ(a->Index(), 1);
    c->SetIndex(99); // clamped
    EXPECT_EQ(c->Index(), 2);

    // Moving to another parent takes the child from the first.
    b->SetParent(a);
    EXPECT_EQ(root.ChildrenCount(), 2);
    EXPECT_EQ(b->Root(), &root);
    EXPECT_EQ(b->Index(), 0);
    // A parent inside the object's own subtree is refused.
    EXPECT_THROW(a->SetParent(b), EInvalidOperation);
    EXPECT_THROW(a->SetParent(a), EInvalidOperation);
    EXPECT_EQ(a->Parent(), &root);

    b->StyleName = QStringLiteral("Glyph");
    // The search ignores case and goes below the direct children: b sits under a.
    EXPECT_EQ(root.FindStyleResource(QStringLiteral("glyph")), b);
    EXPECT_EQ(root.FindStyleResource(QStringLiteral("none")), nullptr);

    // Removing detaches c without freeing it, so the pointer stays good and c can be put back
    // below.
    root.RemoveObject(c);
    EXPECT_EQ(c->Parent(), nullptr);
    EXPECT_EQ(c->Index(), -1);

    // The flag has to reach b, a grandchild. c is outside the tree at this moment and takes the
    // flag on joining.
    root.SetDesign(true);
    EXPECT_TRUE(b->IsDesigning());
    c->SetParent(&root); // a new child of a designed parent is designed too
    EXPECT_TRUE(c->IsDesigning());
}

TEST(ZuvObjectsTest, ParentFreesOnlyUnownedChildrenAndNotifies)
{
    TComponent owner;
    auto* owned = new TZuvObject(&owner);
    // A QPointer turns null when its object is destroyed, which lets the test see that the parent
    // freed the child without touching freed memory.
    QPointer<TZuvObject> loose;
    Listener listener;
    {
        auto* parent = new TZuvObject;
        owned->SetParent(parent);
        loose = new TZuvObject;
        loose->SetParent(parent);
        parent->AddFreeNotify(&listener);
        parent->AddFreeNotify(&listener); // once
        loose->AddFreeNotify(&listener);
        delete parent;
        // Two entries, the parent and the loose child: the second registration on the parent adds
        // no call. The parent's own notice comes first.
        ASSERT_EQ(listener.freed.size(), 2);
        EXPECT_EQ(listener.freed[0], parent);
    }
    EXPECT_TRUE(loose.isNull());
    // The child with an owner is detached and left alive, since its owner still has to free it.
    EXPECT_EQ(owned->Parent(), nullptr); // detached, still owned
    EXPECT_EQ(owner.ComponentCount(), 1);

    // A child freed first leaves its parent's list.
    TZuvObject p;
    auto* child = new TZuvObject;
    child->SetParent(&p);
    child->AddFreeNotify(&listener);
    // A listener taken off again hears nothing, so the count stays at 2 below.
    child->RemoveFreeNotify(&listener);
    delete child;
    EXPECT_EQ(p.ChildrenCount(), 0);
    EXPECT_EQ(listener.freed.size(), 2);
}

TEST(ZuvColorsTest, NamesAndTextForms)
{
    struct Case {
        QString text;
        bool ok;
        TAlphaColor value;
    };
    for (const Case& c :
         {Case{"Red", true, 0xFFFF0000}, Case{"claSteelblue", true, 0xFF4682B4}, Case{"WHITESMOKE", true, 0xFFF5F5F5},
          Case{"#80FF0000", true, 0x80FF0000}, Case{"#00FF00", true, 0xFF00FF00}, Case{"$7F0000FF", true, 0x7F0000FF},
          Case{"Null", true, 0}, Case{"#12345", false, 0}, Case{"Reddish", false, 0}, Case{"", false, 0}}) {
        // Starts with a value that no case expects, so "Null" has to write its 0 for the test to
        // pass.
        TAlphaColor v = 0x12345678;
        EXPECT_EQ(StringToAlphaColor(c.text, v), c.ok) << c.text.toStdString();
        // After a failed conversion the value is not checked, so callers should not rely on what
        // it holds.
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text.toStdString();
        }
    }
    EXPECT_EQ(AlphaColorToString(TAlphaColors::Red), QStringLiteral("Red"));
    // A colour without a name is written as # and eight hex digits, alpha first.
    EXPECT_EQ(AlphaColorToString(0x80FF0000), QStringLiteral("#80FF0000"));
    EXPECT_EQ(AlphaColorToIdent(TAlphaColors::Navy), QByteArray("claNavy"));
    // The identifier form keeps leading zeros, so it has eight digits after the x.
    EXPECT_EQ(AlphaColorToIdent(0x0000FF00), QByteArray("x0000FF00"));
    // Every name reads back to its value, and the first name of a value is
    // the one written.
    for (const TNamedColor& n : NamedColors()) {
        TAlphaColor v = 0;
        // The round trip is checked by value, so two names that share one value both pass.
        ASSERT_TRUE(IdentToAlphaColor(AlphaColorToIdent(n.Value), v)) << n.Name;
        EXPECT_EQ(v, n.Value) << n.Name;
    }
    EXPECT_GE(NamedColors().size(), 140);
    TAlphaColor v = 0;
    EXPECT_FALSE(IdentToAlphaColor("xZZ", v));
    EXPECT_FALSE(IdentToAlphaColor("Red", v)); // identifiers carry the prefix
}

TEST(ZuvControlsTest, CoordinatesThroughParentsRotationAndTheForm)
{
    TForm form;
    form.Left = 100;
    form.Top = 50;
    auto* panel = new TLayout(&form);
    panel->SetParent(&form);
    panel->SetBounds(10, 20, 200, 100);
    auto* box = new TRectangle(panel);
    box->SetParent(panel);
    box->SetBounds(5, 5, 40, 20);
    // The positions of the box and its panel add up: 10 + 5 across and 20 + 5 down.
    EXPECT_EQ(box->LocalToAbsolute({0, 0}), TPointF(15, 25));
    EXPECT_EQ(box->AbsoluteRect(), TRectF(15, 25, 40, 20));
    // The form's place comes on top: 100 + 15 + 1 = 116 and 50 + 25 + 2 = 77.
    EXPECT_EQ(box->LocalToScreen({1, 2}), TPointF(116, 77));
    EXPECT_EQ(box->ScreenToLocal({116, 77}), TPointF(1, 2));

    // Scale, then a quarter turn about the centre.
    box->Scale.SetPoint({2, 1});
    box->SetRotationAngle(90);
    // Scaling works from the top left corner, turning about the centre of the scaled box. From
    // that centre the corner is at (-40, -10), which a quarter turn clockwise takes to (10, -40).
    // With the centre at (55, 35) that gives (65, -5).
    const TPointF corner = box->LocalToAbsolute({0, 0});
    // The scaled box is 80 x 20 with its centre at (40, 10) from (15, 25).
    EXPECT_NEAR(corner.x(), 15 + 40 + 10, 1e-9);
    EXPECT_NEAR(corner.y(), 25 + 10 - 40, 1e-9);
    // The way back has to undo the turn and the scale together.
    const TPointF back = box->AbsoluteToLocal(corner);
    EXPECT_NEAR(back.x(), 0, 1e-9);
    EXPECT_NEAR(back.y(), 0, 1e-9);

    auto rotated = Supports<IRotatedControl>(static_cast<TZuvObject*>(box));
    ASSERT_TRUE(rotated);
    EXPECT_EQ(rotated->GetRotationAngle(), 90);
    EXPECT_EQ(rotated->GetScale().X(), 2);
    EXPECT_TRUE(Supports<IAlignableObject>(static_cast<TZuvObject*>(box)));
    EXPECT_FALSE(Supports<IDesignerControl>(static_cast<TZuvObject*>(box)));
    EXPECT_TRUE(Supports<IDesignerStorage>(static_cast<TZuvObject*>(&form)));
}

TEST(ZuvControlsTest, HitTestingAndZOrder)
{
    TForm form;
    auto* back = new TRectangle(&form);
    back->SetParent(&form);
    back->SetBounds(0, 0, 100, 100);
    auto* front = new TRectangle(&form);
    front->SetParent(&form);
    front->SetBounds(50, 50, 100, 100);
    auto* inner = new TEllipse(front);
    inner->SetParent(front);
    // The position counts from front, so in the form the ellipse's bounds run from 60 to 70 both
    // ways.
    inner->SetBounds(10, 10, 10, 10);
    // This is the corner of the ellipse's bounds, outside its outline: the hit goes by the
    // rectangle, with its top left corner included.
    EXPECT_EQ(form.ControlAt({60, 60}), inner);
    EXPECT_EQ(form.ControlAt({55, 55}), front);
    EXPECT_EQ(form.ControlAt({10, 10}), back);
    EXPECT_EQ(form.ControlAt({300, 300}), nullptr);
    // The point is not in front's own coordinates, where inner lies from 10 to 20 and would be
    // missed.
    EXPECT_EQ(front->ObjectAtPoint({60, 60}), static_cast<IControl*>(inner));

    inner->HitTest = false; // passed through
    EXPECT_EQ(form.ControlAt({60, 60}), front);
    // The point (55, 55) lies in both rectangles, so the answer depends on the order of the
    // children alone.
    front->SendToBack();
    EXPECT_EQ(form.ControlAt({55, 55}), back);
    front->BringToFront();
    EXPECT_EQ(form.ControlAt({55, 55}), front);
    front->Visible = false;
    EXPECT_EQ(form.ControlAt({120, 120}), nullptr);
    // inner's own Visible was not changed; the hidden parent is what makes the answer false.
    EXPECT_FALSE(inner->GetParentedVisible());
}

TEST(ZuvControlsTest, AlignmentWithMarginsAndPadding)
{
    TForm form;
    form.SetClientSize(400, 300);
    // Leaves 390 of the 400 for the aligned controls, starting at x = 10.
    form.Padding.Left = 10;
    auto make = [&](TAlignLayout a, double w, double h) {
        auto* c = new TLayout(&form);
        c->SetSize(w, h);
        c->SetParent(&form);
        c->SetAlign(a);
        return c;
    };
    TLayout* top = make(TAlignLayout::Top, 50, 40);
    TLayout* mostBottom = make(TAlignLayout::MostBottom, 50, 30);
    TLayout* left = make(TAlignLayout::Left, 60, 10);
    left->Margins.Right = 5;
    TLayout* client = make(TAlignLayout::Client, 1, 1);
    TLayout* center = make(TAlignLayout::Center, 20, 10);
    TLayout* contents = make(TAlignLayout::Contents, 1, 1);
    // Needed after the margin was changed on a control already aligned. Top takes 40 and the
    // bottom 30, leaving 230. Left takes 60 plus its margin of 5, so the client starts at 75 and
    // is 325 wide. Center sits in that remaining area: 75 + 162.5 - 10 = 227.5. Contents covers
    // the whole padded area, whatever the others took.
    form.Realign();
    struct Case {
        TLayout* c;
        TRectF r;
    };
    for (const Case& k :
         {Case{top, {10, 0, 390, 40}}, Case{mostBottom, {10, 270, 390, 30}}, Case{left, {10, 40, 60, 230}},
          Case{client, {75, 40, 325, 230}}, Case{center, {227.5, 150, 20, 10}}, Case{contents, {10, 0, 390, 300}}})
        EXPECT_EQ(TRectF(k.c->Position.Point, TSizeF(k.c->Width(), k.c->Height())), k.r) << k.c->Index();

    // A control aligns its own children in its padding.
    client->Padding.Top = 4;
    auto* bar = new TLayout(&form);
    bar->SetParent(client);
    bar->SetSize(10, 12);
    // Setting the alignment places the bar at once, without a call to Realign: it sits below the
    // padding and gets the client's width instead of its own 10.
    bar->SetAlign(TAlignLayout::Top);
    EXPECT_EQ(bar->Position.Point, TPointF(0, 4));
    EXPECT_EQ(bar->Width(), 325);
    // The new size has to travel down both levels by itself: 500 - 75 = 425 for the client, and
    // the same for the bar inside it.
    form.SetClientSize(500, 300);
    EXPECT_EQ(client->Width(), 425);
    EXPECT_EQ(bar->Width(), 425);
}

} // namespace
