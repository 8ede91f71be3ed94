// The design surface: what it makes of the host form, the object under a
// point (children that take controls, right and bottom edges exclusive),
// the tab cycle wrapping both ways, rectangles drawn inside 3D
// containers, the designer options and the validation of renames.
#include "mdformdesigner/ZuvRootDesigner.h"
#include "mdformdesigner/ZuvSurface.h"

#include "rtl/Exceptions.h"
#include "zuv/Shapes.h"

#include <gtest/gtest.h>

#include "kxtest/QtPrinters.h"

using namespace ZuvSurface;

namespace {

// Members are destroyed in reverse order of declaration, so the surface, host form and designer go
// before the form, whose address each of them was given. Keep form first and surface after
// designer, since the surface is handed a raw designer pointer.
struct Surface : ::testing::Test {
    Surface()
    {
        form.SetName(QStringLiteral("Form1"));
        form.Caption = QStringLiteral("Form1");
        designer = IPtr<TRootDesigner>(new TRootDesigner(&form));
        hostForm = IPtr<IHostForm>(new ZuvRootDesigner::TZuvHostFormWrapper(&form, {}));
        surface = GetZuvDesignSurface(hostForm, &form, &form, nullptr, {}, designer.get());
        self = dynamic_cast<TZuvDesignSurface*>(surface.get());
    }
    ~Surface() override
    {
        // Runs before any member is destroyed, so the surface lets go of the form while both still
        // exist. A test that closes the surface itself must null self, or Close would run twice.
        if (self) self->Close();
    }
    // The form owns every control made here, whatever its parent, so tests need not free them. A
    // null parent keeps the control out of the form's tree, and accepts = false makes one that
    // cannot hold others.
    Zuv::TControl* control(const QString& name, TZuvObject* parent, double x, double y, double w, double h,
                           bool accepts = true)
    {
        auto* c = new Zuv::TLayout(&form);
        c->SetName(name);
        c->AcceptsControls = accepts;
        c->SetParent(parent);
        c->SetBounds(x, y, w, h);
        return c;
    }

    Zuv::TForm form;
    IPtr<TRootDesigner> designer;
    IPtr<IHostForm> hostForm;
    IPtr<IComponentDesignSurface> surface;
    // Borrowed from surface, which keeps the object alive; null if the cast failed or a test has
    // already closed it.
    TZuvDesignSurface* self = nullptr;
};

TEST_F(Surface, ConstructionHooksTheFormWithGridDefaults)
{
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(Supports<IZuvSurface>(surface)->GetForm(), &form);
    // The cast picks the IDesignerHook base of the surface, so both sides compare the same
    // interface pointer.
    EXPECT_EQ(form.Designer().get(), static_cast<Zuv::IDesignerHook*>(self));
    EXPECT_EQ(self->GridSize(), QSize(8, 8));
    EXPECT_TRUE(self->DisplayGrid());
    EXPECT_EQ(self->ShiftState(), 0);
    EXPECT_EQ(self->GetRoot(), &form);
    self->Close();
    EXPECT_EQ(form.Designer().get(), nullptr);
    self = nullptr;
}

TEST(SurfaceCreation, AHostFormWithoutZuvFormIsAnInvalidCast)
{
    TComponent plain;
    Zuv::TForm other;
    IPtr<IHostForm> hostForm(new ZuvRootDesigner::TZuvHostFormWrapper(nullptr, {}));
    // A wrapper around no form and an empty host pointer must fail alike, even though a usable
    // form is passed as the second argument.
    EXPECT_THROW(GetZuvDesignSurface(hostForm, &other, &plain, nullptr, {}, nullptr), EInvalidCast);
    EXPECT_THROW(GetZuvDesignSurface({}, &other, &plain, nullptr, {}, nullptr), EInvalidCast);
}

TEST_F(Surface, HitTestTakesOnlyContainersWithExclusiveRightAndBottomEdges)
{
    // With no parent, Panel is the top of the searched tree and points count from its own corner.
    // HitTest looks below the control it is given: a point on bare Panel gives null, not Panel.
    Zuv::TControl* panel = control(QStringLiteral("Panel"), nullptr, 0, 0, 200, 200);
    Zuv::TControl* inner = control(QStringLiteral("Inner"), panel, 10, 10, 10, 10);
    Zuv::TControl* leaf = control(QStringLiteral("Leaf"), panel, 50, 50, 20, 20, false);
    Zuv::TControl* nested = control(QStringLiteral("Nested"), inner, 2, 2, 4, 4);
    // Inner covers 10 up to but not including 20 on both axes, so 19.4 hits and 20 misses. Nested
    // starts at 10 + 2 = 12 and ends before 16, so (12, 12) finds it while (16, 16) falls back to
    // Inner. (55, 55) lies only on Leaf, which takes no controls.
    struct Case {
        QPointF point;
        TZuvObject* expected;
    } cases[] = {
        {{10, 10}, inner}, {{19.4, 19.4}, inner}, {{20, 15}, nullptr}, {{15, 20}, nullptr},   {{12, 12}, nested},
        {{16, 16}, inner}, {{55, 55}, nullptr},   {{-1, -1}, nullptr}, {{1e9, 1e9}, nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(HitTest(panel, c.point), c.expected) << c.point.x() << "," << c.point.y();
    Q_UNUSED(leaf);
    EXPECT_EQ(HitTest(nullptr, {1, 1}), nullptr);
}

TEST_F(Surface, APointOutsideEveryControlAnswersTheRoot)
{
    control(QStringLiteral("Panel"), &form, 0, 0, 50, 50);
    // Where HitTest answers null for a miss, ObjectAtPoint falls back to the root, so its caller
    // still gets an object.
    EXPECT_EQ(self->ObjectAtPoint({-5000, -5000}), &form);
    EXPECT_EQ(self->ObjectAtPoint({1e7, 1e7}), &form);
}

TEST(SurfaceTabStep, WrapsBothWays)
{
    // Index -1 stands for no current entry: forward then starts at 0 and backward at the last, 2
    // of 3. A single entry steps to itself, and a count of 0 gives -1, which must not be used as
    // an index.
    struct Case {
        int count, index;
        bool forward;
        int expected;
    } cases[] = {
        {3, 0, true, 1},   {3, 2, true, 0}, {3, 0, false, 2}, {3, 2, false, 1}, {3, -1, true, 0},
        {3, -1, false, 2}, {1, 0, true, 0}, {1, 0, false, 0}, {0, 0, true, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TabStep(c.count, c.index, c.forward), c.expected) << c.count << " " << c.index << " " << c.forward;
}

TEST_F(Surface, TabCycleVisitsObjectsDepthFirstThenOwnedComponents)
{
    Zuv::TControl* a = control(QStringLiteral("A"), &form, 0, 0, 10, 10);
    Zuv::TControl* a1 = control(QStringLiteral("A1"), a, 0, 0, 5, 5);
    Zuv::TControl* b = control(QStringLiteral("B"), &form, 20, 0, 10, 10);
    auto* timer = new TComponent(&form);
    timer->SetName(QStringLiteral("Timer1"));
    // A1 comes before B because a control's children follow it directly. The timer has no parent
    // and is reached only through its owner, after the whole visual tree.
    const QList<TPersistent*> expected{a, a1, b, timer};
    EXPECT_EQ(TabCycle(&form, &form, {}, {}), expected);
    // A skipped object's children are not visited; no-icon components stay out.
    EXPECT_EQ(TabCycle(
                  &form, &form, [&](TZuvObject* o) { return o == a; }, [](TComponent*) { return true; }),
              QList<TPersistent*>{b});
    // The cycle is A, A1, B, Timer1, so forward from the last and backward from the first both
    // wrap.
    EXPECT_EQ(self->NextObject(timer, true), a);
    EXPECT_EQ(self->NextObject(a, false), timer);
    EXPECT_EQ(self->NextObject(a1, true), b);
}

TEST(SurfaceTabCycle, AnEmptyDesignAnswersTheGivenObject)
{
    Zuv::TForm form;
    IPtr<TRootDesigner> designer(new TRootDesigner(&form));
    IPtr<IHostForm> hostForm(new ZuvRootDesigner::TZuvHostFormWrapper(&form, {}));
    IPtr<IComponentDesignSurface> surface = GetZuvDesignSurface(hostForm, &form, &form, nullptr, {}, designer.get());
    auto* self = dynamic_cast<TZuvDesignSurface*>(surface.get());
    // The root itself is not part of the cycle, so with no children or components there is nothing
    // to step to and the argument comes back.
    EXPECT_EQ(self->NextObject(&form, true), &form);
    EXPECT_EQ(self->NextObject(&form, false), &form);
    self->Close();
}

TEST(SurfaceRectangles, MadeRelativeAndNormalised)
{
    // The corners are given backwards, making width and height -20. Normalised, the rectangle
    // starts at (10, 20) with size 20 by 20; taking off the origin (5, 5) gives (5, 15).
    EXPECT_EQ(RelativeNormalized(QRectF(QPointF(30, 40), QPointF(10, 20)), {5, 5}), QRectF(5, 15, 20, 20));
    EXPECT_EQ(RelativeNormalized(QRectF(10, 20, 5, 5), {10, 20}), QRectF(0, 0, 5, 5));
}

TEST_F(Surface, HidingNonVisualComponentsKeepsControlsOrALoneForm)
{
    Zuv::TControl* a = control(QStringLiteral("A"), &form, 0, 0, 10, 10);
    auto* timer = new TComponent(&form);
    Zuv::TForm3D form3d;
    // A form stays only when it is the sole entry. Beside a control it is dropped along with the
    // timer, and a timer alone leaves nothing.
    EXPECT_EQ(VisibleSelection({&form3d}), QList<TPersistent*>{&form3d});
    EXPECT_EQ(VisibleSelection({&form}), QList<TPersistent*>{&form});
    EXPECT_EQ(VisibleSelection({&form3d, a, timer}), QList<TPersistent*>{a});
    EXPECT_TRUE(VisibleSelection({timer}).isEmpty());

    // Selected before the options are applied, because hiding non-visual components must also take
    // them out of the current selection.
    designer->SelectComponent(timer);
    TDesignerOptions options;
    // Unequal steps, both different from the default 8, would show a swap of width and height.
    options.GridSizeX = 4;
    options.GridSizeY = 6;
    options.DisplayGrid = false;
    options.ShowCaptions = true;
    options.ShowNonVisualComponents = false;
    self->ApplyDesignerOptions(options);
    EXPECT_EQ(self->GridSize(), QSize(4, 6));
    EXPECT_FALSE(self->DisplayGrid());
    EXPECT_TRUE(self->ShowCaptions());
    EXPECT_FALSE(self->IsSelected(timer));

    // The same options applied again must leave a selected control alone.
    designer->SelectComponent(a);
    self->ApplyDesignerOptions(options);
    EXPECT_TRUE(self->IsSelected(a));
}

TEST_F(Surface, RenameValidation)
{
    Zuv::TControl* a = control(QStringLiteral("Button1"), &form, 0, 0, 10, 10);
    // Refused in turn: a leading digit, an empty name, and a name that differs from the root's
    // Form1 only in case.
    EXPECT_THROW(self->ValidateRename(a, a->Name(), QStringLiteral("1bad")), Exception);
    EXPECT_THROW(self->ValidateRename(a, a->Name(), QString()), Exception);
    EXPECT_THROW(self->ValidateRename(a, a->Name(), QStringLiteral("form1")), Exception);
    // A component's present name does not count as a duplicate of itself.
    EXPECT_NO_THROW(self->ValidateRename(a, a->Name(), QStringLiteral("Button1")));
    EXPECT_NO_THROW(self->ValidateRename(a, a->Name(), QStringLiteral("OkButton")));
    // Validation only checks; the accepted OkButton has not been assigned.
    EXPECT_EQ(a->Name(), QStringLiteral("Button1"));
    // A form root keeps its caption.
    self->ValidateRename(&form, form.Name(), QStringLiteral("MainForm"));
    EXPECT_EQ(form.Caption, QStringLiteral("Form1"));
}

TEST(SurfaceRename, AFrameRootSetsTheHostingFormsCaption)
{
    Zuv::TForm host;
    host.Caption = QStringLiteral("Host");
    Zuv::TFrame frame;
    frame.SetName(QStringLiteral("Frame1"));
    frame.SetParent(&host);
    // The designer's root is the frame while the host form wraps the form around it, so root and
    // form differ here.
    IPtr<TRootDesigner> designer(new TRootDesigner(&frame));
    IPtr<IHostForm> hostForm(new ZuvRootDesigner::TZuvHostFormWrapper(&host, {}));
    IPtr<IComponentDesignSurface> surface = GetZuvDesignSurface(hostForm, &host, &frame, nullptr, {}, designer.get());
    auto* self = dynamic_cast<TZuvDesignSurface*>(surface.get());
    // For a frame root, validating has a side effect: the new name goes into the host's caption at
    // once.
    self->ValidateRename(&frame, frame.Name(), QStringLiteral("Header"));
    EXPECT_EQ(host.Caption, QStringLiteral("Header"));
    self->Close();
}

TEST_F(Surface, HookPassesModificationsAndSelectionsToTheDesigner)
{
    Zuv::TControl* a = control(QStringLiteral("A"), &form, 0, 0, 10, 10);
    // One call with true both marks the design modified and counts one activation.
    self->DesignerModified(true);
    EXPECT_TRUE(designer->IsModified());
    EXPECT_EQ(designer->Activations(), 1);
    self->SelectComponent(a);
    EXPECT_TRUE(self->IsSelected(a));
    EXPECT_FALSE(self->IsSelected(nullptr));
    EXPECT_FALSE(self->IsView());
    EXPECT_FALSE(self->GetHasFixedSize());
    // The round trip must hold wherever the window stands, so no absolute screen position is
    // assumed.
    EXPECT_EQ(self->ScreenToClient(self->ClientToScreen({7, 9})), QPoint(7, 9));
}

TEST_F(Surface, ContainersAndContainment)
{
    Zuv::TControl* panel = control(QStringLiteral("Panel"), &form, 0, 0, 50, 50);
    Zuv::TControl* label = control(QStringLiteral("Label"), panel, 0, 0, 10, 10, false);
    auto* timer = new TComponent(&form);
    Zuv::TForm3D form3d;
    // Forms count as containers, a control only if it accepts controls, and a non-visual component
    // or null never does.
    struct Case {
        TPersistent* object;
        bool container;
    } cases[] = {{&form, true}, {&form3d, true}, {panel, true}, {label, false}, {timer, false}, {nullptr, false}};
    for (const Case& c : cases) EXPECT_EQ(ZUVIsContainer(c.object), c.container) << (c.object ? "object" : "null");

    // Containment reaches through several levels and includes the object itself. The timer has no
    // parent, so the form contains it as its owner, while Panel does not.
    EXPECT_TRUE(ItemContains(&form, panel));
    EXPECT_TRUE(ItemContains(&form, label));
    EXPECT_TRUE(ItemContains(&form, timer));
    EXPECT_TRUE(ItemContains(panel, label));
    EXPECT_TRUE(ItemContains(panel, panel));
    EXPECT_FALSE(ItemContains(panel, timer));
    EXPECT_FALSE(ItemContains(label, panel));
    EXPECT_FALSE(ItemContains(nullptr, panel));
    EXPECT_FALSE(ItemContains(&form, nullptr));
}

TEST_F(Surface, FreedComponentsInTheSelectionDoNoHarm)
{
    Zuv::TControl* a = control(QStringLiteral("A"), &form, 0, 0, 10, 10);
    auto* timer = new TComponent(&form);
    IPtr<IDesignerSelections> both(new TDesignerSelections);
    both->Add(a);
    both->Add(timer);
    designer->SetSelections(both);
    // Both are freed while still selected, so the designer and surface must not follow the old
    // pointers afterwards.
    delete a;
    delete timer;
    TDesignerOptions options;
    options.ShowNonVisualComponents = false;
    // Hiding non-visual components filters the selection, which is where a stale entry would be
    // touched.
    self->ApplyDesignerOptions(options);
    IPtr<IDesignerSelections> now(new TDesignerSelections);
    designer->GetSelections(now);
    EXPECT_EQ(now->GetCount(), 0);
    // The form is empty again, so stepping returns its argument and the point finds only the root.
    EXPECT_EQ(self->NextObject(&form, true), &form);
    EXPECT_EQ(self->ObjectAtPoint({5, 5}), &form);
}

} // namespace
