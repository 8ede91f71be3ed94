// The surface's routing of the form's messages: what it answers itself,
// what reaches the host's input handler and the surface host, and what it
// leaves to ZUV (grab handles, the 3D gizmo, design-interactive controls);
// the local menu it opens.
#include "SurfaceFixture.h"

#include "hostdesign/DesignRegistry.h"
#include "kxtest/QtPrinters.h"
#include "loom/QtMenus.h"
#include "zuv/Registration.h"

#include <cmath>
#include <stdexcept>

using namespace ZuvSurface;

namespace {

// The surface host as the routing sees it: activations, help and in-place
// editing, in order.
struct RecordingHost : TInterfacedObject, ISurfaceHost {
    KX_INTERFACES(ISurfaceHost)
    void ConvertToTileStyle() override {}
    void ActivateSurface(bool activating) override { calls << (activating ? "activate" : "deactivate"); }
    void ShowHelp() override { calls << "help"; }
    void ModalEdit(QChar key, const IPtr<IInterface>& returnTo) override
    {
        calls << QStringLiteral("edit %1%2")
                     .arg(key.isNull() ? QStringLiteral("0") : QString(key),
                          returnTo ? QStringLiteral(" back") : QString());
    }
    QStringList calls;
};

struct Routing : SurfaceFixture {
    Routing()
    {
        host = IPtr<RecordingHost>(new RecordingHost);
        self->SetHost(host.get());
        self->InputHandler().OnKey = [this](const TDesignInputHandler::TKeyCall& call) { keys << call; };
        kx::clearPoppedUpMenus();
    }
    ~Routing() override
    {
        self->InputHandler().OnKey = nullptr;
        self->SetHost(nullptr);
        kx::clearPoppedUpMenus();
    }
    // The answer of the surface for one message.
    bool route(unsigned msg, std::uintptr_t w = 0, std::intptr_t l = 0, std::intptr_t* result = nullptr)
    {
        Zuv::TMessage m{msg, w, l, 0};
        const bool handled = self->IsDesignMsg(&form, m);
        if (result) *result = m.Result;
        return handled;
    }
    bool mouse(unsigned msg, QPoint p, std::uintptr_t keys = 0)
    {
        return route(msg, keys, Zuv::MakeLParam(p.x(), p.y()));
    }
    IPtr<RecordingHost> host;
    QList<TDesignInputHandler::TKeyCall> keys;
};

// A control that takes the mouse at design time, counting what it got.
struct InteractiveLayout : Zuv::TLayout {
    using Zuv::TLayout::TLayout;
    bool GetDesignInteractive() override { return true; }
    void MouseDown(Zuv::TMouseButton b, Zuv::TShiftState s, double x, double y) override
    {
        Zuv::TLayout::MouseDown(b, s, x, y);
        got << QStringLiteral("down %1,%2").arg(x).arg(y);
    }
    void MouseUp(Zuv::TMouseButton b, Zuv::TShiftState s, double x, double y) override
    {
        Zuv::TLayout::MouseUp(b, s, x, y);
        got << QStringLiteral("up %1,%2").arg(x).arg(y);
    }
    void DblClick() override { got << QStringLiteral("double"); }
    QStringList got;
};

TEST_F(Routing, WindowMessagesAreAnsweredAsTheTableSays)
{
    struct Case {
        unsigned msg;
        std::uintptr_t w;
        bool handled;
        std::intptr_t result;
        QStringList calls;
    } cases[] = {
        {Zuv::WM_ACTIVATE, 1, false, 0, {"activate"}},
        {Zuv::WM_ACTIVATE, 0, false, 0, {}},
        {Zuv::WM_MOUSEACTIVATE, 0, true, 4, {"activate"}},
        {Zuv::WM_CHILDACTIVATE, 0, true, 4, {"activate"}},
        {Zuv::CM_MOUSEENTER, 0, true, 0, {}},
        {Zuv::CM_MOUSELEAVE, 0, true, 0, {}},
        {Zuv::WM_SIZE, 0, false, 0, {}},
        {Zuv::WM_SETFOCUS, 0, false, 0, {}}, // the form has no ZUV parent
        {0x7FFF, 0, false, 0, {}},           // unknown: left to ZUV untouched
    };
    for (const Case& c : cases) {
        host->calls.clear();
        std::intptr_t result = -1;
        EXPECT_EQ(route(c.msg, c.w, 0, &result), c.handled) << c.msg;
        EXPECT_EQ(result, c.result) << c.msg;
        EXPECT_EQ(host->calls, c.calls) << c.msg;
    }
    EXPECT_TRUE(keys.isEmpty());
    // The close message hides the form and still reaches ZUV.
    form.Show();
    EXPECT_FALSE(route(Zuv::WM_CLOSE));
    EXPECT_FALSE(form.Window().isVisible());
}

TEST_F(Routing, KeysGoToTheInputHandlerByActionAndStartInPlaceEditing)
{
    using K = TDesignInputHandler::TKeyCall;
    struct Case {
        int key;
        bool up;
        QList<K> keys;
        QStringList calls;
    } cases[] = {
        {Zuv::VK_DELETE, false, {{1, 0, 0, false}}, {}},
        {Zuv::VK_LEFT, false, {{2, 0, 0, false}}, {}},
        {Zuv::VK_DOWN, true, {{5, 0, 0, true}}, {}},
        {Zuv::VK_TAB, false, {{6, 0, 0, false}}, {}},
        {Zuv::VK_ESCAPE, false, {{8, 0, 0, false}}, {}},
        // Backspace is neither a table key nor a code from 32 up.
        {Zuv::VK_BACK, false, {}, {}},
        {'A', false, {{9, 0, 'A', false}}, {"edit A"}},
        {'A', true, {{9, 0, 'A', true}}, {}},
        {Zuv::VK_RETURN, false, {}, {"edit 0"}},
        {Zuv::VK_SPACE, false, {{9, 0, 32, false}}, {}},
        // F1 (112) and F2 (113) are handled, then also edit by their code.
        {Zuv::VK_F1, false, {}, {"help", "edit p"}},
        {Zuv::VK_F1, true, {}, {"help"}},
        {113, false, {}, {"edit 0 back", "edit q"}},
        {229, false, {}, {"edit 0", QStringLiteral("edit ") + QChar(229)}},
        // Modifier keys: action 0.
        {Zuv::VK_SHIFT, false, {{0, 0, 0, false}}, {}},
        {Zuv::VK_CONTROL, true, {{0, Zuv::ssCtrl, 0, true}}, {}},
        {Zuv::VK_SHIFT, true, {{0, Zuv::ssShift, 0, true}}, {}},
        {161, true, {{0, Zuv::ssShift, 0, true}}, {}},
    };
    for (const Case& c : cases) {
        keys.clear();
        host->calls.clear();
        EXPECT_FALSE(route(c.up ? Zuv::WM_KEYUP : Zuv::WM_KEYDOWN, std::uintptr_t(c.key), 1)) << c.key;
        EXPECT_EQ(keys, c.keys) << c.key << (c.up ? " up" : " down");
        EXPECT_EQ(host->calls, c.calls) << c.key << (c.up ? " up" : " down");
    }
}

TEST_F(Routing, CharactersFromThirtyThreeAndEnterStartInPlaceEditing)
{
    const struct {
        int ch;
        QStringList calls;
    } cases[] = {
        {'x', {"edit x"}}, {13, {"edit 0"}}, {8, {}}, {32, {}}, {0xE9, {QStringLiteral("edit ") + QChar(0xE9)}},
        {256, {}}};
    for (const auto& c : cases) {
        host->calls.clear();
        EXPECT_FALSE(route(Zuv::WM_CHAR, std::uintptr_t(c.ch)));
        EXPECT_EQ(host->calls, c.calls) << c.ch;
    }
    EXPECT_TRUE(keys.isEmpty());
}

TEST_F(Routing, ModifierKeysArePassedOverWhileTheInputHandlerIsBusy)
{
    Zuv::TLayout* a = add(QStringLiteral("A"), nullptr, 10, 10, 40, 40);
    designer->SelectComponent(a);
    mouse(Zuv::WM_LBUTTONDOWN, {20, 20}, Zuv::MK_LBUTTON);
    mouse(Zuv::WM_MOUSEMOVE, {40, 40}, Zuv::MK_LBUTTON);
    ASSERT_TRUE(self->InputHandler().Busy());
    keys.clear();
    EXPECT_FALSE(route(Zuv::WM_KEYUP, Zuv::VK_CONTROL, 1));
    EXPECT_TRUE(keys.isEmpty());
}

TEST_F(Routing, AWheelTurnOrCancelModeEndsADragWithoutMovingAnything)
{
    for (unsigned msg : {unsigned(Zuv::WM_MOUSEWHEEL), unsigned(Zuv::CM_CANCELMODE)}) {
        Zuv::TLayout* a = add(QStringLiteral("A") + QString::number(msg), nullptr, 16, 16, 40, 40);
        mouse(Zuv::WM_LBUTTONDOWN, {36, 36}, Zuv::MK_LBUTTON);
        mouse(Zuv::WM_MOUSEMOVE, {60, 70}, Zuv::MK_LBUTTON);
        ASSERT_TRUE(self->Dragging()) << msg;
        EXPECT_FALSE(route(msg));
        EXPECT_FALSE(self->Dragging());
        EXPECT_FALSE(self->InputHandler().Dragging());
        mouse(Zuv::WM_LBUTTONUP, {60, 70});
        EXPECT_EQ(item(a)->GetBoundsRect(), QRect(16, 16, 40, 40));
        EXPECT_EQ(self->UndoStack().count(), 0);
        delete a;
    }
}

TEST_F(Routing, TheDesignerTakesPressesAndReleasesOfEveryButton)
{
    Zuv::TLayout* a = add(QStringLiteral("A"), nullptr, 10, 10, 40, 40);
    EXPECT_TRUE(mouse(Zuv::WM_RBUTTONDOWN, {20, 20}, Zuv::MK_RBUTTON));
    EXPECT_EQ(selection(), QList<TPersistent*>{a});
    EXPECT_TRUE(mouse(Zuv::WM_RBUTTONUP, {20, 20}));
    // The release of the right button opens the local menu at the point.
    ASSERT_EQ(kx::poppedUpMenus().size(), 1);
    EXPECT_EQ(kx::poppedUpMenus().first().Point, self->ClientToScreen({20, 20}));
    EXPECT_TRUE(mouse(Zuv::WM_MBUTTONDOWN, {300, 200}, Zuv::MK_MBUTTON));
    EXPECT_TRUE(mouse(Zuv::WM_MBUTTONUP, {300, 200}));
    EXPECT_EQ(selection(), QList<TPersistent*>{&form});
    EXPECT_TRUE(mouse(Zuv::WM_MOUSEMOVE, {100, 100}));
    EXPECT_EQ(kx::poppedUpMenus().size(), 1);
}

TEST_F(Routing, ARightClickOnAGrabHandleOpensTheMenuAndStillReachesTheHandle)
{
    Zuv::TLayout* a = add(QStringLiteral("A"), nullptr, 100, 100, 60, 40);
    designer->SelectComponent(a);
    Zuv::TControl* handle = self->Handles()->Handle(TGrabLocation::gBottomRight)->HandleIfMade();
    ASSERT_TRUE(handle);
    const QPointF centre = handle->LocalToAbsolute(QPointF(handle->Width() / 2, handle->Height() / 2));
    const QPoint p(int(centre.x()), int(centre.y()));
    ASSERT_EQ(form.ControlAt(QPointF(p)), handle);

    send(Zuv::WM_RBUTTONDOWN, p, Zuv::MK_RBUTTON);
    EXPECT_EQ(self->MouseObj(), handle);
    // ZUV gave the press to the handle, which took the mouse.
    EXPECT_EQ(form.Captured(), handle);
    EXPECT_TRUE(kx::poppedUpMenus().isEmpty());
    send(Zuv::WM_RBUTTONUP, p);
    ASSERT_EQ(kx::poppedUpMenus().size(), 1);
    EXPECT_EQ(kx::poppedUpMenus().first().Point, self->ClientToScreen(p));
    EXPECT_EQ(form.Captured(), nullptr);
    // Nothing moved or sized, the selection stayed.
    EXPECT_EQ(item(a)->GetBoundsRect(), QRect(100, 100, 60, 40));
    EXPECT_EQ(selection(), QList<TPersistent*>{a});
}

TEST_F(Routing, ALeftDragOnAGrabHandleSizesTheSelection)
{
    Zuv::TLayout* a = add(QStringLiteral("A"), nullptr, 96, 96, 64, 40);
    designer->SelectComponent(a);
    self->SnapDisabled = true;
    Zuv::TControl* handle = self->Handles()->Handle(TGrabLocation::gBottomRight)->HandleIfMade();
    ASSERT_TRUE(handle);
    const QPointF centre = handle->LocalToAbsolute(QPointF(handle->Width() / 2, handle->Height() / 2));
    const QPoint p(int(centre.x()), int(centre.y()));
    send(Zuv::WM_LBUTTONDOWN, p, Zuv::MK_LBUTTON);
    // The boxes are up at once, so the next move belongs to the designer.
    EXPECT_TRUE(self->Dragging());
    send(Zuv::WM_MOUSEMOVE, p + QPoint(1, 1), Zuv::MK_LBUTTON);
    send(Zuv::WM_MOUSEMOVE, p + QPoint(20, 10), Zuv::MK_LBUTTON);
    send(Zuv::WM_LBUTTONUP, p + QPoint(20, 10));
    EXPECT_FALSE(self->Dragging());
    EXPECT_EQ(item(a)->GetBoundsRect(), QRect(96, 96, 84, 50));
    EXPECT_EQ(self->UndoStack().count(), 1);
    EXPECT_EQ(form.Captured(), nullptr);
}

TEST_F(Routing, DesignInteractiveControlsGetTheLeftButtonThemselves)
{
    auto* c = add<InteractiveLayout>(QStringLiteral("Tabs1"), nullptr, 10, 10, 100, 50);
    EXPECT_FALSE(mouse(Zuv::WM_LBUTTONDOWN, {30, 20}, Zuv::MK_LBUTTON));
    EXPECT_FALSE(mouse(Zuv::WM_MOUSEMOVE, {31, 20}, Zuv::MK_LBUTTON)); // pressed: left to ZUV
    EXPECT_FALSE(mouse(Zuv::WM_LBUTTONUP, {30, 20}));
    EXPECT_FALSE(mouse(Zuv::WM_LBUTTONDBLCLK, {30, 20}, Zuv::MK_LBUTTON));
    EXPECT_EQ(c->got, (QStringList{"down 20,10", "up 20,10", "double"}));
    EXPECT_TRUE(selection().isEmpty());
    // Other buttons still go to the designer.
    EXPECT_TRUE(mouse(Zuv::WM_RBUTTONDOWN, {30, 20}, Zuv::MK_RBUTTON));
    EXPECT_EQ(selection(), QList<TPersistent*>{c});
}

TEST_F(Routing, TheKeyboardMenuOpensAtTheSelectionsCornerOrTheClientOrigin)
{
    form.Left = 200;
    form.Top = 100;
    EXPECT_FALSE(route(Zuv::WM_CONTEXTMENU, 0, Zuv::MakeLParam(-1, -1)));
    ASSERT_EQ(kx::poppedUpMenus().size(), 1);
    EXPECT_EQ(kx::poppedUpMenus().last().Point, QPoint(200, 100));
    Zuv::TLayout* a = add(QStringLiteral("A"), nullptr, 10, 20, 40, 30);
    designer->SelectComponent(a);
    route(Zuv::WM_CONTEXTMENU, 0, Zuv::MakeLParam(-1, -1));
    ASSERT_EQ(kx::poppedUpMenus().size(), 2);
    EXPECT_EQ(kx::poppedUpMenus().last().Point, QPoint(200 + 50, 100 + 20));
    // Alt+F10 is the other way from the keyboard; a mouse's context menu
    // message is left alone (the button's release opens the menu).
    route(Zuv::WM_KEYDOWN, 121, Zuv::KF_ALTDOWN);
    EXPECT_EQ(kx::poppedUpMenus().size(), 3);
    route(Zuv::WM_KEYDOWN, 121, 1);
    route(Zuv::WM_CONTEXTMENU, 0, Zuv::MakeLParam(30, 30));
    EXPECT_EQ(kx::poppedUpMenus().size(), 3);
}

// A component editor with verbs, one of which repeats a caption of
// another provider's entry, and one that opens the menu again.
struct VerbEditor : TComponentEditor {
    using TComponentEditor::TComponentEditor;
    static const TComponentEditorClassInfo Class;
    static inline QStringList verbs;
    static inline QStringList run;
    static inline std::function<void()> onPrepare;
    int GetVerbCount() override { return int(verbs.size()); }
    QString GetVerb(int i) override { return verbs.value(i); }
    void ExecuteVerb(int i) override
    {
        run << verbs.value(i);
        if (verbs.value(i) == QStringLiteral("Raise")) throw std::runtime_error("verb failed");
    }
    void PrepareItem(int i, const IPtr<IMenuItem>& item) override
    {
        if (i == 0) item->SetChecked(true);
        if (onPrepare) onPrepare();
    }
};
const TComponentEditorClassInfo VerbEditor::Class{
    "VerbEditor", [](TComponent* c, const IPtr<IDesigner>& d) { return new VerbEditor(c, d); }};

struct VerbSelectionEditor : TSelectionEditor {
    using TSelectionEditor::TSelectionEditor;
    static const TSelectionEditorClassInfo Class;
    int GetVerbCount() override { return 2; }
    QString GetVerb(int i) override { return i == 0 ? QStringLiteral("&Arrange") : QStringLiteral("Lock"); }
};
const TSelectionEditorClassInfo VerbSelectionEditor::Class{
    "VerbSelectionEditor", [](const IPtr<IDesigner>& d) { return new VerbSelectionEditor(d); }};

TEST_F(Routing, TheLocalMenuListsVerbsOnceWithSeparatorsBetweenGroups)
{
    Zuv::TLayout* a = add(QStringLiteral("A"), nullptr, 10, 10, 40, 40);
    kx::RegistrationList regs;
    TPersistentClass layout = Zuv::FindZuvClass(QStringLiteral("TLayout"));
    regs << kx::addComponentEditor(layout, &VerbEditor::Class)
         << kx::addSelectionEditor(layout, &VerbSelectionEditor::Class);
    VerbEditor::verbs = {"Edit Items...", "Arrange", "Raise"};
    VerbEditor::run.clear();
    designer->SelectComponent(a);
    TPopupMenu* menu = self->MakeLocalMenu(2 | 4 | 8); // the verbs alone
    ASSERT_TRUE(menu);
    QStringList shown;
    for (int i = 0; i < menu->Items()->Count(); ++i)
        if (menu->Items()->Items(i)->Visible()) shown << menu->Items()->Items(i)->Caption();
    // The selection editor's "&Arrange" is hidden by the component
    // editor's "Arrange"; so its separator stays but only once.
    EXPECT_EQ(shown, (QStringList{"Edit Items...", "Arrange", "Raise", "-", "Lock", "-"}));
    EXPECT_TRUE(menu->Items()->Items(0)->Checked()); // prepared by the editor
    EXPECT_EQ(menu->Items()->Items(0)->HelpContext(), 28500);
    menu->Items()->Items(1)->Click();
    EXPECT_EQ(VerbEditor::run, QStringList{"Arrange"});

    // A verb that raises leaves the menu usable.
    EXPECT_THROW(menu->Items()->Items(2)->Click(), std::runtime_error);
    self->ShowLocalMenu({5, 5});
    EXPECT_EQ(kx::poppedUpMenus().size(), 1);
    // The menu never opens twice at once: an opening from inside the
    // build is passed over, and a build that raises lets the next one run.
    VerbEditor::onPrepare = [this] { self->ShowLocalMenu({7, 7}); };
    self->ShowLocalMenu({6, 6});
    EXPECT_EQ(kx::poppedUpMenus().size(), 2);
    EXPECT_EQ(kx::poppedUpMenus().last().Point, QPoint(6, 6));
    VerbEditor::onPrepare = [] { throw std::runtime_error("prepare failed"); };
    EXPECT_THROW(self->ShowLocalMenu({8, 8}), std::runtime_error);
    VerbEditor::onPrepare = nullptr;
    self->ShowLocalMenu({9, 9});
    EXPECT_EQ(kx::poppedUpMenus().last().Point, QPoint(9, 9));
    regs.reset();
}

TEST_F(Routing, ClickingThroughTheGizmoFrameSelectsWhatLiesBehindIt)
{
    auto* viewport = add<Zuv::TViewport3D>(QStringLiteral("Viewport1"), nullptr, 0, 0, 400, 300);
    const auto cube = [&](const QString& name, QVector3D at, double size) {
        auto* c = new Zuv::TDummy(&form);
        c->SetName(name);
        c->SetParent(viewport);
        c->Position = at;
        c->Width = c->Height = c->Depth = size;
        c->SetDesign(true, true);
        return c;
    };
    // A big cube in front of a small one.
    Zuv::TDummy* big = cube(QStringLiteral("Big"), {0, 0, 0}, 4);
    Zuv::TDummy* small = cube(QStringLiteral("Small"), {0.9f, -0.6f, -8}, 1);
    designer->SelectComponent(big);
    TGizmo3D* gizmo = self->Handles()->Gizmo();
    ASSERT_TRUE(gizmo->Box()->Visible);
    const auto pixel = [&](QVector3D world) {
        const QPointF p = viewport->WorldToScreen(Zuv::TProjection::Camera, world);
        return QPoint(int(std::lround(p.x())), int(std::lround(p.y())));
    };
    const QPoint atCentre = pixel({0.9f, -0.6f, 2});
    const QPoint atCorner = pixel({-1.0f, 1.2f, 2});
    ASSERT_EQ(self->ControlUnder(atCentre), gizmo->Box());
    ASSERT_EQ(self->ControlUnder(atCorner), gizmo->Box());

    // On the frame where only the selected cube lies behind: the gizmo
    // keeps the mouse (ZUV routes it), hit testing is back on.
    EXPECT_FALSE(mouse(Zuv::WM_LBUTTONDOWN, atCorner, Zuv::MK_LBUTTON));
    EXPECT_EQ(self->MouseObj(), gizmo->Box());
    EXPECT_TRUE(gizmo->Box()->HitTest);
    EXPECT_TRUE(big->HitTest);
    EXPECT_FALSE(mouse(Zuv::WM_LBUTTONUP, atCorner));
    EXPECT_EQ(selection(), QList<TPersistent*>{big});

    // Where the small cube lies behind, the click goes through the frame
    // and selects it.
    ASSERT_EQ(viewport->ObjectAtPixel(atCentre), gizmo->Box());
    EXPECT_TRUE(mouse(Zuv::WM_LBUTTONDOWN, atCentre, Zuv::MK_LBUTTON));
    EXPECT_TRUE(mouse(Zuv::WM_LBUTTONUP, atCentre));
    EXPECT_EQ(selection(), QList<TPersistent*>{small});
    EXPECT_EQ(self->MouseObj(), nullptr);
    EXPECT_TRUE(gizmo->Box()->HitTest);
    EXPECT_TRUE(big->HitTest);
}

} // namespace
