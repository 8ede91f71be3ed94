// The form container in the host's designer windows: the panel in the
// embedded designer, the host-form answers of the embedded and the
// undocked wrapper, the choice between them, and a wrapper whose panel is
// gone.
#include "RootFixture.h"

#include "mdformdesigner/ZuvFormContainer.h"
#include "mdformdesigner/ZuvFormHostWrappers.h"
#include "mdformdesigner/ZuvFormPositioner.h"
#include "mdformdesigner/ZuvWidgetDesignForm.h"

#include "hostdesign/ToolsAPI.h"
#include "loom/Controls.h"

#include <QKeyEvent>

namespace {

using namespace rootfixture;
using namespace ZuvFormContainer;

// A designer hook that answers nothing.
class TWrapperTestHook : public TInterfacedObject, public Zuv::IDesignerHook {
public:
    // The tests put this hook on a form only so that a later SetDesigner or Release shows as a
    // change of the form's Designer().
    KX_INTERFACES(Zuv::IDesignerHook)
    void Modified() override {}
    void Notification(TComponent*, int) override {}
    bool CanInsertComponent(TComponent*) override { return true; }
    bool IsDesignMsg(TZuvObject*, Zuv::TMessage&) override { return false; }
    void UpdateBorder() override {}
    void PaintGrid() override {}
    void DrawSelectionMarks(TZuvObject*) override {}
    bool IsSelected(TPersistent*) override { return false; }
    bool IsView() override { return false; }
    bool GetHasFixedSize() override { return false; }
    void DesignerModified(bool) override {}
    void ValidateRename(TComponent*, const QString&, const QString&) override {}
    // The base name goes back unchanged, without a check whether it is already taken.
    QString UniqueName(const QString& BaseName) override { return BaseName; }
    TComponent* GetRoot() override { return nullptr; }
    void FormFamilyChanged(const QString&, const QString&, const QString&) override {}
    void SelectComponent(TPersistent*) override {}
    void Decorate(QObject*) override {}
};

struct HostWrappersTest : Fixture {
    void TearDown() override
    {
        // The option outlives a single test, and the undocked test turns it off. Without this line
        // later tests would get the undocked wrapper.
        kx::setEnvironmentOption(QStringLiteral("InternalEmbeddedDesigner"), true);
        // Showing the embedded host opens a form editor for this file name. It is closed before
        // the base fixture takes down what it was showing.
        CloseFormDesignerEditor(QStringLiteral("/src/Unit1.zuv"));
        Fixture::TearDown();
    }
    // A container around the open root's form.
    TFormContainerForm* container(const IPtr<IRoot>& root)
    {
        // Returned as a bare pointer: the tests either hold it in a unique_ptr or pass it to
        // CreateHostWrapper. The cast picks the IDesigner side of the root designer.
        auto* c = new TFormContainerForm(IPtr<IDesigner>(static_cast<IDesigner*>(&zuv(root))), nullptr);
        c->SetControl(dynamic_cast<Zuv::TCustomForm*>(root->GetRootComponent()));
        return c;
    }
};

TEST_F(HostWrappersTest, PanelFillsTheEmbeddedDesigner)
{
    IPtr<IRoot> root = open();
    std::unique_ptr<TFormContainerForm> c(container(root));
    auto* wrapper = dynamic_cast<TZuvEditorFormDesignerWrapper*>(c->GetFormWrapper());
    ASSERT_NE(wrapper, nullptr);
    // The wrapper is asked for a second time by way of another interface of the container; both
    // ways must end at the same object.
    EXPECT_EQ(Supports<IGetEditorFormDesignerWrapper>(static_cast<IViewDesignSupport*>(c.get()))->GetFormWrapper(),
              wrapper);
    EXPECT_EQ(wrapper->GetRootClassName(), QStringLiteral("TForm"));
    EXPECT_FALSE(wrapper->Multiview());
    EXPECT_EQ(c->BorderStyle, Zuv::TFormBorderStyle::None);

    TEditorFormDesigner editor;
    editor.resize(900, 700);
    EXPECT_FALSE(wrapper->IsChildView(&editor));
    // Display puts the wrapper's panel into the designer. From here on sizes run one way: designer
    // to panel, panel to container.
    editor.Display(wrapper);
    EXPECT_TRUE(wrapper->IsChildView(&editor));
    EXPECT_EQ(editor.ActiveDesigner().get(), c->FormDesigner().get());
    EXPECT_EQ(c->LoomHost(), wrapper->Panel());
    EXPECT_EQ(c->Window().parentWidget(), wrapper->Panel());
    EXPECT_EQ(wrapper->Panel()->size(), QSize(900, 700));
    EXPECT_EQ(QSize(c->ClientWidth(), c->ClientHeight()), QSize(900, 700));
    EXPECT_TRUE(wrapper->IsModule(root->GetModule()));
    EXPECT_FALSE(wrapper->IsModule(nullptr));

    // The panel follows the designer; the container the panel.
    editor.resize(300, 200);
    EXPECT_EQ(wrapper->Panel()->size(), QSize(300, 200));
    EXPECT_EQ(QSize(c->ClientWidth(), c->ClientHeight()), QSize(300, 200));
    // 300 by 200 is too small for the form and its frame, so both scroll bars appear.
    EXPECT_TRUE(c->VScroll()->Visible);
    EXPECT_TRUE(c->HScroll()->Visible);

    // A hidden panel stops following the designer: the resize to 800 by 600 leaves it at 300 by
    // 200.
    wrapper->HideDesigner();
    EXPECT_TRUE(wrapper->Panel()->isHidden());
    editor.resize(800, 600);
    EXPECT_EQ(wrapper->Panel()->size(), QSize(300, 200));

    // Without its panel the wrapper has no container.
    delete wrapper->Panel();
    // The wrapper notices the deletion and answers null, not a dangling pointer.
    EXPECT_EQ(wrapper->Panel(), nullptr);
    // The container is reached through the panel, so ContainerForm throws when there is none.
    // ADD_FAILURE catches the case where it returns normally. IsChildView, asked afterwards, must
    // answer false without throwing.
    try {
        wrapper->ContainerForm();
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Container Form not set"));
    }
    EXPECT_FALSE(wrapper->IsChildView(&editor));
}

TEST_F(HostWrappersTest, DisplayActivatesTheContainer)
{
    // Set before the container is displayed, since Display is what brings up the position display.
    // It is turned off again at the end, because TearDown restores only the embedded designer
    // option.
    kx::setEnvironmentOption(QStringLiteral("VirtualScreenPosition"), true);
    IPtr<IRoot> root = open();
    auto* form = dynamic_cast<Zuv::TCustomForm*>(root->GetRootComponent());
    // The name has to be on the form before Display, which turns it into the master style.
    form->DesignerDeviceName = QStringLiteral("Google Pixel");
    std::unique_ptr<TFormContainerForm> c(container(root));
    TEditorFormDesigner editor;
    editor.resize(900, 700);
    editor.Display(c->GetFormWrapper());
    // The device name became the master style; the position display sits
    // in the boundary for the form.
    EXPECT_EQ(form->DesignerMasterStyle, 3);
    EXPECT_TRUE(c->MasterStyle().DeviceNameRead());
    ASSERT_NE(ZuvFormPositioner::TFormPositioner::Screen(), nullptr);
    EXPECT_EQ(ZuvFormPositioner::TFormPositioner::Screen()->Parent(), c->Boundary());
    EXPECT_TRUE(ZuvFormPositioner::TFormPositioner::GetVisible());
    // A drag of the thumbnail reports the root modified.
    zuv(root).ResetModified();
    // The modified flag has just been cleared, so finding it set afterwards proves that this call
    // reported the change.
    c->FormMoved();
    EXPECT_TRUE(zuv(root).IsModified());
    // The position display is reached through the class and not through this container. It is
    // taken out of the boundary first, as a child would go when the container is destroyed.
    ZuvFormPositioner::TFormPositioner::Screen()->SetParent(nullptr);
    kx::setEnvironmentOption(QStringLiteral("VirtualScreenPosition"), false);
}

TEST_F(HostWrappersTest, EmbeddedHostFormAnswers)
{
    IPtr<IRoot> root = open();
    TFormContainerForm* c = container(root);
    auto* form = dynamic_cast<Zuv::TCustomForm*>(root->GetRootComponent());
    // With the embedded designer option on, the choice falls on the embedded wrapper; the undocked
    // test turns the option off before it gets here.
    IPtr<IHostForm> host = CreateHostWrapper(c);
    ASSERT_NE(dynamic_cast<TEmbeddedFormHostWrapper*>(host.get()), nullptr);

    EXPECT_EQ(host->GetBorderStyle(), 0);
    EXPECT_EQ(host->GetCaption(), QStringLiteral("Main"));
    // The caption is not kept in the wrapper: the new text goes straight to the designed form.
    host->SetCaption(QStringLiteral("Other"));
    EXPECT_EQ(form->Caption, QStringLiteral("Other"));
    EXPECT_TRUE(host->IsContainerHost());
    EXPECT_EQ(host->GetWindowState(), 0);
    EXPECT_EQ(host->GetForm(), form);
    // An embedded form has no host window of its own to offer, so both window questions give null,
    // and the modal call returns 0 at once.
    EXPECT_EQ(host->GetWindow(), nullptr);
    EXPECT_EQ(host->GetParentWindow(), nullptr);
    EXPECT_EQ(host->GetScrollPosition(), 0);
    EXPECT_EQ(host->ShowModal(), 0);
    // The designer as the form's hook: what the root designer answers.
    const IPtr<IDesigner> rootDesigner(static_cast<IDesigner*>(&zuv(root)));
    // A foreign hook goes in first, so that the comparison after SetDesigner can only hold if the
    // host replaced it with the root designer's own hook interface.
    form->SetDesigner(IPtr<Zuv::IDesignerHook>(new TWrapperTestHook));
    host->SetDesigner(rootDesigner);
    EXPECT_EQ(form->Designer().get(), Supports<Zuv::IDesignerHook>(rootDesigner).get());
    auto* child = dynamic_cast<Zuv::TControl*>(form->FindComponent(QStringLiteral("Rectangle1")));
    ASSERT_NE(child, nullptr);
    // Design mode has to reach the children too, hence the look at Rectangle1 in both directions.
    host->SetDesigning(false);
    EXPECT_FALSE(form->IsDesigning());
    EXPECT_FALSE(child->IsDesigning());
    host->SetDesigning(true);
    EXPECT_TRUE(form->IsDesigning());
    EXPECT_TRUE(child->IsDesigning());

    // Visible once the module's form editor shows the container.
    EXPECT_FALSE(host->GetVisible());
    // Show goes through the form editor of the module, which can then be found by file name;
    // GetVisible depends on that editor showing this container.
    host->Show();
    IPtr<IFormDesignerEditor> editor = FindFormDesignerEditor(QStringLiteral("/src/Unit1.zuv"));
    ASSERT_NE(editor.get(), nullptr);
    EXPECT_TRUE(editor->GetShown());
    EXPECT_TRUE(host->GetVisible());
    EXPECT_EQ(editor->GetFormDesigner()->Displayed(), c->GetFormWrapper());
    EXPECT_TRUE(c->GetFormWrapper()->IsChildView(editor->GetFormDesigner()));
    // A view name the editor does not know is refused, even with a valid wrapper.
    EXPECT_FALSE(editor->ShowView(QStringLiteral("Other.View"),
                                  IPtr<IGetEditorFormDesignerWrapper>(static_cast<IGetEditorFormDesignerWrapper*>(c))));

    // A form root stays the root's when the host lets it go; the container
    // leaves design mode, the form loses its hook.
    c->SetDesign(true, false);
    // Container design mode and a hook are both set beforehand, so the checks after Release see a
    // change and not merely the starting state.
    form->SetDesigner(IPtr<Zuv::IDesignerHook>(new TWrapperTestHook));
    host->Release(form);
    EXPECT_FALSE(c->IsDesigning());
    EXPECT_EQ(form->Designer().get(), nullptr);
    EXPECT_EQ(host->GetForm(), form);
    EXPECT_EQ(form->Parent(), c->Boundary());
}

TEST_F(HostWrappersTest, UndockedWindowOfItsOwn)
{
    // The wrapper is chosen when CreateHostWrapper runs, so the option has to be off before that.
    kx::setEnvironmentOption(QStringLiteral("InternalEmbeddedDesigner"), false);
    IPtr<IRoot> root = open();
    TFormContainerForm* c = container(root);
    IPtr<IHostForm> host = CreateHostWrapper(c);
    auto* undocked = dynamic_cast<TUndockedFormHostWrapper*>(host.get());
    ASSERT_NE(undocked, nullptr);
    ASSERT_NE(undocked->UndockedContainer(), nullptr);
    // The wrapper made this window itself, named after the module's file and holding its root
    // component.
    EXPECT_TRUE(undocked->OwnsUndocked());
    EXPECT_FALSE(undocked->Multiview());
    EXPECT_EQ(undocked->UndockedContainer()->FileName(), QStringLiteral("/src/Unit1.zuv"));
    EXPECT_EQ(undocked->UndockedContainer()->Root(), root->GetRootComponent());

    host->Show();
    EXPECT_TRUE(undocked->UndockedContainer()->isVisible());
    EXPECT_EQ(undocked->UndockedContainer()->FormDesigner()->Displayed(), c->GetFormWrapper());
    // The nesting is the same as in the embedded case: the container's window lies in the
    // wrapper's panel, and the panel in the designer of the undocked window.
    EXPECT_EQ(c->Window().parentWidget(), dynamic_cast<TZuvEditorFormDesignerWrapper*>(c->GetFormWrapper())->Panel());
    // The module has no form editor in this mode.
    EXPECT_FALSE(host->GetVisible());

    // Release undocks and hides the window but does not destroy it, as the wrapper still hands it
    // out below.
    host->Release(root->GetRootComponent());
    EXPECT_FALSE(undocked->UndockedContainer()->Docked());
    EXPECT_FALSE(undocked->UndockedContainer()->isVisible());
}

TEST_F(HostWrappersTest, CustomModulesMakeAContainerAroundTheRoot)
{
    IPtr<IRoot> root = open();
    auto* form = dynamic_cast<Zuv::TCustomForm*>(root->GetRootComponent());
    const IPtr<IDesigner> rootDesigner(static_cast<IDesigner*>(&zuv(root)));
    IPtr<TZuvCustomFormCustomModule> module(new TZuvCustomFormCustomModule(form, rootDesigner));
    // cmaMultiView is a bit number, not a mask, hence the shift.
    EXPECT_NE(module->GetAttributes() & (1u << cmaMultiView), 0u);
    EXPECT_EQ(ZuvCustomFormCustomModuleClass()->ClassName, QStringLiteral("TZuvCustomFormCustomModule"));

    IPtr<IHostForm> host;
    TZuvObject* container = nullptr;
    // Both results come back through the reference arguments: host receives the wrapper, and
    // container the object being designed, which for a form root is the form itself.
    module->CreateDesignerForm(rootDesigner, form, host, container);
    ASSERT_NE(host.get(), nullptr);
    EXPECT_EQ(container, form);
    EXPECT_EQ(host->GetForm(), form);
    auto* wrapper = dynamic_cast<TCommonFormHostWrapper*>(host.get());
    ASSERT_NE(wrapper, nullptr);
    // The container is made hidden; showing it is left to the host's Show.
    EXPECT_FALSE(wrapper->Form()->Visible);
    EXPECT_EQ(form->Parent(), wrapper->Form()->Boundary());
    EXPECT_EQ(wrapper->Form()->Sizer()->Control(), form);
    // A container made by the module supports several views, unlike the one the helper above
    // builds directly, whose wrapper answers false.
    EXPECT_TRUE(dynamic_cast<TZuvEditorFormDesignerWrapper*>(wrapper->Form()->GetFormWrapper())->Multiview());
    // Release comes before the host is dropped. The form then has no parent and survives the
    // container, since it still belongs to the root.
    host->Release(form);
    host = nullptr;
    EXPECT_EQ(form->Parent(), nullptr);

    // A root that is no form gets nothing from the form module.
    Zuv::TTextControl text;
    // Host starts with a wrapper in it, so the null found afterwards shows that the method clears
    // the argument and does not just leave it alone.
    host = IPtr<IHostForm>(new TEmbeddedFormHostWrapper(nullptr));
    container = nullptr;
    module->CreateDesignerForm(rootDesigner, &text, host, container);
    EXPECT_EQ(host.get(), nullptr);
    EXPECT_EQ(container, nullptr);

    // A control root: a control form in the container, freed on release.
    auto* control = new Zuv::TTextControl;
    control->SetBounds(0, 0, 120, 30);
    // A plain control cannot be a form root, so it is wrapped in a TControlForm. The host's form
    // is that wrapper, while the return value and container are the control itself.
    EXPECT_EQ(ZuvControlCreateDesignerForm(module.get(), rootDesigner, control, host, container), control);
    EXPECT_EQ(container, control);
    ASSERT_NE(host.get(), nullptr);
    // The QPointer turns null when the control form is deleted, which is how the test sees that
    // Release freed it.
    QPointer<TComponent> controlForm = host->GetForm();
    ASSERT_NE(dynamic_cast<ZuvWidgetDesignForm::TControlForm*>(controlForm.data()), nullptr);
    EXPECT_EQ(control->Parent(), controlForm.data());
    host->Release(control);
    EXPECT_TRUE(controlForm.isNull());
    EXPECT_EQ(control->Parent(), nullptr);
    host = nullptr;
    // Release freed the form around the control but only unparented the control, so the test still
    // has to delete it.
    delete control;
}

TEST_F(HostWrappersTest, IDERegisterGivesControlRootsTheirContainer)
{
    IPtr<IRoot> root = open();
    const IPtr<IDesigner> rootDesigner(static_cast<IDesigner*>(&zuv(root)));
    Zuv::TTextControl text;
    // Registration comes before CreateCustomModule, which finds the control module only once it is
    // registered.
    ZuvFormContainer::IDERegister();
    IPtr<TCustomModule> module = CreateCustomModule(&text, rootDesigner);
    auto* controlModule = dynamic_cast<ZuvWidgetDesignForm::TControlCustomModule*>(module.get());
    ASSERT_NE(controlModule, nullptr);
    IPtr<IHostForm> host;
    TZuvObject* container = nullptr;
    controlModule->CreateDesignerForm(rootDesigner, &text, host, container);
    ASSERT_NE(host.get(), nullptr);
    EXPECT_NE(dynamic_cast<TCommonFormHostWrapper*>(host.get()), nullptr);
    EXPECT_EQ(container, &text);
    // The text control is a local of this test. It has to be out of the design form before that
    // form is freed, or it would be destroyed a second time at the end of the scope.
    host->Release(&text);
    host = nullptr;

    // Taken away again: no control module, no control design form.
    ZuvFormContainer::IDEUnregister();
    // Unregistering has two sides: the procedure that makes the design form is empty again, and
    // the factory no longer answers with the control module.
    EXPECT_FALSE(ZuvWidgetDesignForm::CreateDesignerFormProc());
    EXPECT_EQ(dynamic_cast<ZuvWidgetDesignForm::TControlCustomModule*>(CreateCustomModule(&text, rootDesigner).get()),
              nullptr);
}

TEST_F(HostWrappersTest, WindowsNestAndTheFrameFollowsTheFormsWindow)
{
    IPtr<IRoot> root = open();
    TZuvRootDesigner& r = zuv(root);
    // This is the container the root designer made when the root was opened, not one from the
    // fixture's helper.
    auto* container = dynamic_cast<TCommonFormHostWrapper*>(r.HostForm().get())->Form();
    ASSERT_TRUE(container);
    auto* form = dynamic_cast<Zuv::TCustomForm*>(root->GetRootComponent());
    // Form in boundary in container, window in window.
    ASSERT_TRUE(form->HasWindow());
    EXPECT_EQ(form->Window().parentWidget(), &container->Boundary()->Window());
    EXPECT_EQ(container->Boundary()->Window().parentWidget(), &container->Window());
    EXPECT_EQ(container->Boundary()->Window().pos(), QPoint(0, 0));
    // The frame leaves 7 units on each side of the form, so the form starts at (7, 7) inside the
    // boundary.
    EXPECT_EQ(form->Window().pos(), QPoint(7, 7));
    container->SetClientSize(900, 700);
    container->ResizeClientArea();
    container->Window().show();

    // The form's window resized (the object inspector's client size): it
    // stays where the frame puts it and the frame grows with it at once.
    form->SetClientSize(500, 400);
    // The sizer is the form plus the frame on both sides: 500 + 2 * 7 = 514 and 400 + 2 * 7 = 414.
    EXPECT_EQ(QSizeF(container->Sizer()->Width(), container->Sizer()->Height()), QSizeF(514, 414));
    EXPECT_EQ(form->Window().pos(), QPoint(7, 7));
    // Moved elsewhere and resized: back in place, as the frame's rule says.
    form->Window().move(40, 50);
    EXPECT_EQ(form->Window().pos(), QPoint(40, 50)); // a move alone is left as it is
    // It is the resize, not the move before it, that makes the frame put the window back. The
    // sizer follows to 300 + 14 by 200 + 14, and the form's Left and Top are written too, so form
    // and window agree.
    form->Window().resize(300, 200);
    EXPECT_EQ(form->Window().pos(), QPoint(7, 7));
    EXPECT_EQ(QPoint(form->Left, form->Top), QPoint(7, 7));
    EXPECT_EQ(QSizeF(container->Sizer()->Width(), container->Sizer()->Height()), QSizeF(314, 214));
    // Too large for the container: the scroll bars come.
    form->SetClientSize(1200, 300);
    EXPECT_TRUE(container->HScroll()->Visible);
    // Scrolled: the window moves with the frame.
    container->HScroll()->SetValue(100);
    // Scrolling by 100 shifts the window left by as much, 7 - 100 = -93, and leaves the vertical
    // place alone.
    EXPECT_EQ(form->Window().pos(), QPoint(-93, 7));

    // A window cannot go into its own child.
    try {
        // The form's window lies in the boundary's, and that one in the container's, so this would
        // close a circle. The call must throw before it changes anything; the parent is checked
        // again afterwards.
        ReparentWindow(container->Window(), form->Window(), QPoint());
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot place the window \"ContainerForm\" inside \"Form1\""));
    }
    EXPECT_EQ(form->Window().parentWidget(), &container->Boundary()->Window());

    // Closed: the form's window leaves the boundary's before it goes.
    QPointer<QWidget> boundaryWindow = &container->Boundary()->Window();
    // Closing the root also destroys the boundary and its window, which the QPointer shows by
    // turning null.
    r.Close();
    EXPECT_FALSE(boundaryWindow);
}

// A Loom control that wants the Tab key.
class TTabWanter : public QObject {
public:
    // Qt sends ShortcutOverride to ask whether a widget wants a key for itself, and an accepted
    // event means yes. Returning true keeps the event from the widget, so the answer given here
    // stands. Other events pass through untouched.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::ShortcutOverride) return false;
        // Counted for any key asked about, including those that are turned down.
        ++asked;
        if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Tab) e->accept();
        return true;
    }
    int asked = 0;
};

TEST_F(HostWrappersTest, PanelAsksTheLoomWindowAboveWhichKeysItWants)
{
    IPtr<IRoot> root = open();
    std::unique_ptr<TFormContainerForm> c(container(root));
    auto* wrapper = dynamic_cast<TZuvEditorFormDesignerWrapper*>(c->GetFormWrapper());
    // A new QKeyEvent starts out accepted, so it is ignored first; otherwise silence would read as
    // yes. sendEvent returns only after delivery, so the flag can be read at once.
    const auto ask = [&](int key) {
        QKeyEvent e(QEvent::ShortcutOverride, key, Qt::NoModifier);
        e.ignore();
        QCoreApplication::sendEvent(wrapper->Panel(), &e);
        return e.isAccepted();
    };
    // Without a Loom window above: unanswered.
    {
        TEditorFormDesigner loose;
        loose.Display(wrapper);
        EXPECT_FALSE(ask(Qt::Key_Tab));
        // The panel is hidden, forgotten by the designer and unparented, in that order. Left as a
        // child widget, it would be deleted with the local designer, and the next block needs it
        // again.
        wrapper->HideDesigner();
        loose.Forget(wrapper);
        wrapper->Panel()->setParent(nullptr);
    }

    // Declared before the inner scope, so the host window and its filter outlive the designer
    // placed inside it.
    TWinControl loomHost(nullptr, new QWidget);
    TTabWanter wanter;
    loomHost.Widget()->installEventFilter(&wanter);
    {
        TEditorFormDesigner editor(loomHost.Widget());
        editor.Display(wrapper);
        EXPECT_TRUE(ask(Qt::Key_Tab));
        // Tab is accepted at the first question, so the window is asked exactly once.
        EXPECT_EQ(wanter.asked, 1);
        EXPECT_FALSE(ask(Qt::Key_Left));
        // Left is not accepted, and Qt passes an ignored key event on to the parent widgets. The
        // filter may thus see it more than once, so only a higher count is required.
        EXPECT_GT(wanter.asked, 1);
        wrapper->HideDesigner();
        editor.Forget(wrapper);
        wrapper->Panel()->setParent(nullptr);
    }
    // The form belongs to the root, so the container lets go of it before the unique_ptr destroys
    // the container at the end of the test.
    c->SetControl(nullptr);
}

} // namespace
