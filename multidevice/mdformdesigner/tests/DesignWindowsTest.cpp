// The design window base: where it places itself, which designer it
// follows through the design notifications, and the exception watcher that
// takes stay-on-top design windows down to normal ones.
#include "mdformdesigner/ZuvDesignWindows.h"

#include "hostcontrols/InspListBox.h"
#include "hostdesign/ComponentRoot.h"
#include "hostdesign/DesktopForms.h"
#include "hostdesign/MainWindow.h"
#include "hostdesign/ObjectInspector.h"
#include "loom/Classes.h"
#include "loom/ExceptionHandler.h"
#include "rtl/ObjectStream.h"

#include "zuv/Registration.h"
#include "zuv/Shapes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMainWindow>

#include <memory>
#include <stdexcept>

namespace {

// Host surroundings cut down to what placing a window needs: a main window 120 high at the top of
// the screen. The Top of 122 expected in the tests follows from that height, so the two have to
// change together.
class TMainRectEnvironment : public TInterfacedObject, public IDesignEnvironment {
public:
    KX_INTERFACES(IDesignEnvironment)
    QString GetBackupName(const QString& f) override { return f; }
    QPoint GetDefaultPosition() override { return {}; }
    QRect GetMainWindowRect() override { return QRect(0, 0, 1024, 120); }
    int GetFileAge() override { return 0; }
    void PostDrop() override {}
};

// Reports itself active, which is what lets a new design window pick it from the host's list and
// bind to it while being constructed.
class TActiveDesigner : public TComponentDesigner {
public:
    using TComponentDesigner::TComponentDesigner;
    bool Active() override { return true; }
    QString GetExtension() override { return QStringLiteral("dwx"); }
};

// Each call makes a new designer, even for the same root, so a test that compares designers has to
// keep the pointer it got.
IPtr<IDesigner> designerOf(TComponent* root) { return IPtr<IDesigner>(new TRootDesigner(root)); }

// Whether the window is the active one once the window system's queued
// events are handled.
bool activeAfterEvents(QWidget* window)
{
    // Stops as soon as the window is active and gives up after ten rounds, so a window that never
    // comes forward fails the test instead of hanging it.
    for (int i = 0; i < 10 && QApplication::activeWindow() != window; ++i) QCoreApplication::processEvents();
    return QApplication::activeWindow() == window;
}

TEST(ZuvDesignWindows, AWindowPlacesItselfBelowTheMainWindowOnlyWithAComponentDesigner)
{
    {
        // No component designer is listed yet, so the window stays at its default place of (200,
        // 200).
        TZuvDesignWindow alone;
        EXPECT_EQ(alone.ComponentDesigner(), nullptr);
        EXPECT_EQ(alone.Left, 200);
        EXPECT_EQ(alone.Top, 200);
    }
    IPtr<IComponentDesigner> zuv(
        new TActiveDesigner(QStringLiteral("TDwDesigner"), IPtr<IDesignEnvironment>(new TMainRectEnvironment)));
    // Listed before the window is made, since the window looks for its component designer on
    // construction. Locals go in reverse order, so the window is also gone before the handle is.
    kx::RegistrationHandle listed = kx::addDesigner(zuv);
    TZuvDesignWindow window;
    EXPECT_EQ(window.ComponentDesigner(), zuv);
    EXPECT_EQ(window.Left, 200);
    // Two below the main window's height of 120; Left keeps its default.
    EXPECT_EQ(window.Top, 122);
    // The component designer is active, but the window was never shown: the two answers are
    // independent.
    EXPECT_FALSE(window.Active());
}

TEST(ZuvDesignWindows, TheWindowFollowsTheOpenedDesignerAndStaysBoundWhenAnotherCloses)
{
    TComponent formA, formB;
    IPtr<IDesigner> a = designerOf(&formA), b = designerOf(&formB);
    TZuvDesignWindow window;
    // The test registers the window nowhere; being constructed is enough for it to hear the
    // notifications.
    NotifyDesignNotifications([&](IDesignNotification& n) { n.DesignerOpened(a, false); });
    EXPECT_EQ(window.Designer(), a);
    NotifyDesignNotifications([&](IDesignNotification& n) { n.DesignerClosed(b, false); });
    EXPECT_EQ(window.Designer(), a) << "another designer closed";
    NotifyDesignNotifications([&](IDesignNotification& n) { n.DesignerClosed(a, false); });
    EXPECT_EQ(window.Designer(), nullptr);
    // A window let go by its designer can be bound again, here directly and without a
    // notification.
    window.SetDesigner(b);
    EXPECT_EQ(window.Designer(), b);
    formB.SetName(QStringLiteral("Form1"));
    EXPECT_FALSE(window.UniqueName(&formA).isEmpty());
}

TEST(ZuvDesignWindows, AnApplicationExceptionTakesEveryStayOnTopDesignWindowDownAndStillReachesTheHandler)
{
    ZuvDesignWindows::finalization(); // no watcher from an earlier window of this process
    QStringList handled;
    std::function<void(const std::exception&)> before = kx::applicationExceptionHandler();
    // Set before the first design window exists, because the watcher passes exceptions on to the
    // handler it finds. The lambda refers to the local list above, so the saved handler has to be
    // put back before the test ends.
    kx::applicationExceptionHandler() = [&](const std::exception& e) { handled << QString::fromUtf8(e.what()); };
    {
        TZuvDesignWindow first, second, third;
        Zuv::TForm other; // a ZUV form that is no design window
        first.SetStayOnTop(true);
        second.SetStayOnTop(true);
        first.Show();
        // Set directly on the Qt window, past the design window code, to show later that the
        // watcher leaves forms alone that are not design windows.
        other.Window().setWindowFlag(Qt::WindowStaysOnTopHint);
        // The flag is the window's own; a shown window stays shown.
        EXPECT_TRUE(first.Window().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_TRUE(first.Window().isVisible());
        EXPECT_TRUE(second.StayOnTop());
        EXPECT_FALSE(third.StayOnTop());
        ASSERT_NE(TExceptionWatcher::Instance(), nullptr);
        // Three design windows; the plain form is not in the list that the watcher works through.
        EXPECT_EQ(TZuvDesignWindow::Windows().size(), 3);
        kx::HandleException(std::runtime_error("disk full"));
        EXPECT_FALSE(first.StayOnTop());
        EXPECT_FALSE(first.Window().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // Qt hides a window when its flags are changed, so a visible one has to be shown again
        // after losing the flag.
        EXPECT_TRUE(first.Window().isVisible());
        EXPECT_FALSE(second.StayOnTop());
        EXPECT_FALSE(third.StayOnTop());
        EXPECT_TRUE(other.Window().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }
    // The windows took themselves off the list as the block ended, so nothing is left that a later
    // exception could reach.
    EXPECT_TRUE(TZuvDesignWindow::Windows().isEmpty());
    ZuvDesignWindows::finalization(); // the watcher goes with the unit
    EXPECT_EQ(TExceptionWatcher::Instance(), nullptr);
    // Passed on exactly once, although two windows had to be taken down.
    EXPECT_EQ(handled, QStringList{QStringLiteral("disk full")});
    kx::HandleException(std::runtime_error("after"));
    EXPECT_EQ(handled.size(), 2) << "the handler it found is back";
    kx::applicationExceptionHandler() = std::move(before);
}

TEST(ZuvDesignWindows, DestroyingADesignWindowBringsTheMainWindowForwardAlsoWhileOthersStayOpen)
{
    std::unique_ptr<QMainWindow> main(kx::CreateHostMainWindow());
    // Creating the window also makes it known as the host's main window, which is how a design
    // window finds it when it is destroyed.
    ASSERT_EQ(kx::hostMainWindow(), main.get());
    main->show();
    ASSERT_TRUE(activeAfterEvents(main.get()));
    // Held by pointer so that the test decides which window goes first.
    auto first = std::make_unique<TZuvDesignWindow>();
    auto second = std::make_unique<TZuvDesignWindow>();
    for (TZuvDesignWindow* w : {first.get(), second.get()}) {
        w->SetStayOnTop(true);
        w->Show();
        w->Window().activateWindow();
        // Each window has to be in front before the next step; otherwise the main window could
        // still be active from the start and the checks below would prove nothing.
        ASSERT_TRUE(activeAfterEvents(&w->Window()));
    }
    // The second window is in front; the first goes.
    first.reset();
    // The second window is still open and stays on top, yet the main window becomes the active
    // one.
    EXPECT_TRUE(activeAfterEvents(main.get()));
    EXPECT_EQ(QApplication::activeWindow(), main.get());
    // The one left in front again; it goes too.
    second->Window().activateWindow();
    ASSERT_TRUE(activeAfterEvents(&second->Window()));
    second.reset();
    EXPECT_TRUE(activeAfterEvents(main.get()));
    EXPECT_EQ(QApplication::activeWindow(), main.get());
}

TEST(ZuvDesignWindows, ASecondPasteIntoTheSameOwnerGetsFreshNamesAndAMalformedOneInsertsNothing)
{
    // The reader finds the classes of pasted components by their registered names. The block
    // inside makes sure that forms and window are gone before the classes are unregistered.
    Zuv::RegisterZuvClasses();
    {
        Zuv::TForm source, target;
        source.SetName(QStringLiteral("Form1"));
        target.SetName(QStringLiteral("Form2"));
        auto* r = new Zuv::TRectangle(&source);
        r->SetName(QStringLiteral("Rectangle1"));
        r->SetParent(&source);
        auto* t = new Zuv::TText(&source);
        t->SetName(QStringLiteral("Text1"));
        t->SetParent(&source);
        TZuvDesignWindow window;
        window.SetDesigner(designerOf(&target));
        // Nothing to paste before the copy, so the later pastes cannot live on what an earlier
        // test left on the clipboard.
        EXPECT_FALSE(window.ClipboardComponents());
        IPtr<IDesignerSelections> copied(new TDesignerSelections);
        copied->Add(r);
        copied->Add(t);
        window.CopyComponents(&source, copied);

        IPtr<IDesignerSelections> first(new TDesignerSelections), second(new TDesignerSelections);
        // The target is both owner and parent. Both pastes read the same clipboard content, so the
        // second one meets the names that the first one has just used up.
        window.PasteComponents(&target, &target, first);
        window.PasteComponents(&target, &target, second);
        ASSERT_EQ(first->GetCount(), 2);
        ASSERT_EQ(second->GetCount(), 2);
        auto name = [](const IPtr<IDesignerSelections>& s, int i) {
            return dynamic_cast<TComponent*>(s->Get(i))->Name();
        };
        EXPECT_EQ(name(first, 0), QStringLiteral("Rectangle1")); // the stored names where free
        EXPECT_EQ(name(first, 1), QStringLiteral("Text1"));
        // Names are compared within the owner: Rectangle1 in the source form does not count, but
        // the one from the first paste does, which makes the second Rectangle2.
        EXPECT_EQ(name(second, 0), QStringLiteral("Rectangle2")); // fresh ones the second time
        EXPECT_EQ(name(second, 1), QStringLiteral("Text2"));
        EXPECT_EQ(target.ComponentCount(), 4);
        EXPECT_EQ(dynamic_cast<TZuvObject*>(second->Get(0))->Parent(), &target);

        // Malformed text on the clipboard: the reader's error, nothing inserted.
        QGuiApplication::clipboard()->setText(QStringLiteral("object Ghost1: TNoSuchClass\r\nend\r\n"));
        IPtr<IDesignerSelections> none(new TDesignerSelections);
        // The class is not registered, so reading fails. Neither the selection nor the owner may
        // show a trace of the attempt: 0 selected and still the 4 components of the two good
        // pastes.
        EXPECT_ANY_THROW(window.PasteComponents(&target, &target, none));
        EXPECT_EQ(none->GetCount(), 0);
        EXPECT_EQ(target.ComponentCount(), 4);
    }
    Zuv::UnregisterZuvClasses();
}

TEST(ZuvDesignWindows, APastedControlsChildrenJoinTheOwnerUnderNamesOfTheirOwn)
{
    Zuv::RegisterZuvClasses();
    {
        Zuv::TForm source, target;
        source.SetName(QStringLiteral("Form1"));
        target.SetName(QStringLiteral("Form2"));
        auto* panel = new Zuv::TRectangle(&source);
        panel->SetName(QStringLiteral("Rectangle1"));
        panel->SetParent(&source);
        auto* label = new Zuv::TText(&source);
        label->SetName(QStringLiteral("Text1"));
        label->SetParent(panel);
        TZuvDesignWindow window;
        window.SetDesigner(designerOf(&target));
        IPtr<IDesignerSelections> copied(new TDesignerSelections);
        // Only the panel is selected for the copy; the text travels with it as its child.
        copied->Add(panel);
        window.CopyComponents(&source, copied);

        IPtr<IDesignerSelections> first(new TDesignerSelections), second(new TDesignerSelections);
        window.PasteComponents(&target, &target, first);
        window.PasteComponents(&target, &target, second);
        // The selection gets the pasted control alone and not its child, although both join the
        // owner.
        ASSERT_EQ(first->GetCount(), 1);
        ASSERT_EQ(second->GetCount(), 1);
        auto* again = dynamic_cast<TZuvObject*>(second->Get(0));
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->Name(), QStringLiteral("Rectangle2"));
        ASSERT_EQ(again->ChildrenCount(), 1);
        EXPECT_EQ(again->Children(0)->Name(), QStringLiteral("Text2")) << "the child is renamed too";
        EXPECT_EQ(again->Children(0)->Owner(), &target) << "the owner owns the child";
        // Every name once in the owner: four components, four names.
        QStringList names;
        for (TComponent* c : target.ComponentList()) names << c->Name();
        // Sorted so that the check depends on the names and not on the order in which the owner
        // lists its components.
        names.sort();
        EXPECT_EQ(names, (QStringList{QStringLiteral("Rectangle1"), QStringLiteral("Rectangle2"),
                                      QStringLiteral("Text1"), QStringLiteral("Text2")}));
        // Written out as text to see that the child appears once: it is reachable both through its
        // parent and through its owner, and must not be written for each of them.
        const QByteArray written = ObjectBinaryToText(WriteRootComponent(target));
        EXPECT_EQ(written.count("object Text1:"), 1) << written.constData();
        EXPECT_EQ(written.count("object Text2:"), 1) << written.constData();
    }
    Zuv::UnregisterZuvClasses();
}

// Does not override Active, so windows do not bind to it on construction.
class TIdleDesigner : public TComponentDesigner {
public:
    using TComponentDesigner::TComponentDesigner;
    QString GetExtension() override { return QStringLiteral("dwi"); }
};

// A root of plain components, designed by the component designer given.
class TDwRoot : public TComponentRoot {
public:
    explicit TDwRoot(const IPtr<IComponentDesigner>& designer)
        : TComponentRoot(designer, {}, QStringLiteral("/src/Dw1.dwx"), false, {}, {}, QStringLiteral("Dw1"), {}, {}, {},
                         {})
    {}
    // Hands over a bare component, so the test can work with a root that is no form.
    std::unique_ptr<TComponent> NewRoot() override { return std::make_unique<TComponent>(); }
};

// A dialog that counts what the host hands it.
class TCountingWindow : public TZuvDesignWindow {
public:
    using TZuvDesignWindow::TZuvDesignWindow;
    void SelectionChanged(const IPtr<IDesigner>&, const IPtr<IDesignerSelections>& s) override
    {
        // A null or empty selection is noted as an empty string, so being told of it still counts
        // as being heard. The first selected object has to be a component, as the cast is not
        // checked.
        heard << (s && s->GetCount() > 0 ? dynamic_cast<TComponent*>(s->Get(0))->Name() : QString());
    }
    void ForceActive() override
    {
        ++forced;
        // The base has to be called as well: the count alone would not bring the window to the
        // front, which the test checks too.
        TZuvDesignWindow::ForceActive();
    }
    QStringList heard;
    int forced = 0;
};

TEST(ZuvDesignWindows, TheWindowIsTheHostsDesignWindowAndWorksThroughItsComponentDesigner)
{
    // Not active: a new window is bound to no component designer until a
    // designer of that component designer is set.
    IPtr<IComponentDesigner> dw(
        new TIdleDesigner(QStringLiteral("TDwDesigner"), IPtr<IDesignEnvironment>(new TMainRectEnvironment)));
    kx::RegistrationHandle listed = kx::addDesigner(dw);
    IPtr<TDwRoot> root(new TDwRoot(dw));
    root->Open();
    Zuv::RegisterZuvClasses();
    auto* edit = new Zuv::TRectangle(root->GetRootComponent());
    edit->SetName(QStringLiteral("Edit1"));
    // The opened root is itself the designer, so what the windows do to the designer can be read
    // back from the root.
    const IPtr<IDesigner> designer(static_cast<IDesigner*>(root.get()));

    TCountingWindow window, other;
    EXPECT_EQ(window.ComponentDesigner(), nullptr);
    EXPECT_EQ(window.Top, 200);
    // The host's interfaces, answered by the window itself.
    IPtr<IDesignWindow> asWindow(static_cast<IDesignWindow*>(&window));
    EXPECT_EQ(Supports<IActivatable>(asWindow).get(), static_cast<IActivatable*>(&window));
    const IPtr<IEditHandler> edits = Supports<IEditHandler>(asWindow);
    ASSERT_TRUE(edits);
    // Bound to nothing, the window offers no edit action and turns a copy down instead of failing.
    EXPECT_EQ(edits->GetEditState(), TEditState(0));
    EXPECT_FALSE(edits->EditAction(eaCopy));
    EXPECT_TRUE(Supports<IDesignNotification>(asWindow));

    // Without a component designer the host is not asked.
    IPtr<IDesignerSelections> selection(new TDesignerSelections);
    selection->Add(edit);
    window.SetSelection(selection);
    EXPECT_EQ(root->SelectionCount(), 0);

    // The designer names its component designer: found in the host's list.
    window.SetDesigner(designer);
    other.SetDesigner(designer);
    EXPECT_EQ(window.ComponentDesigner(), dw);
    EXPECT_EQ(window.Top, 122);

    // The selection goes to the designer; the other window hears of it,
    // the window that made the change does not.
    window.SetSelection(selection);
    ASSERT_EQ(root->SelectionCount(), 1);
    EXPECT_EQ(root->Selected(0), edit);
    // The other window was bound but not told at the time of binding, so this one entry comes from
    // the change of selection.
    EXPECT_EQ(other.heard, QStringList{edit->Name()});
    EXPECT_TRUE(window.heard.isEmpty());

    // The inspector takes the keyboard with the typed character; its edit
    // taken, the window comes forward again.
    TObjectInspector inspector;
    inspector.show();
    window.Show();
    kx::PropInspServices()->SelectObjects(designer, selection);
    const int opacityRow = inspector.Rows().Find(QStringLiteral("Opacity"));
    // Asserted and not just expected, since the index is used to select the row on the next line.
    ASSERT_GE(opacityRow, 0);
    inspector.List()->SetItemIndex(opacityRow);
    window.ActivateInspector(QChar(u'0'));
    EXPECT_EQ(inspector.ValueEdit()->text(), QStringLiteral("0"));
    inspector.ValueEdit()->setText(QStringLiteral("0.5"));
    // Committing the value does two things, which are checked in turn: it writes the property and
    // it calls ForceActive on the window that had handed over the keyboard.
    emit inspector.ValueEdit()->returnPressed();
    EXPECT_EQ(edit->Opacity, 0.5);
    EXPECT_EQ(window.forced, 1);
    // Coming forward is a request to the window system, so its events have to be handled before
    // the active window is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &window.Window()) << "the window is in front again";
    // The inspector forgets the window once it has handed back, so a later commit does not pull it
    // forward again.
    inspector.CommitValue();
    EXPECT_EQ(window.forced, 1) << "handed back once";

    // A window that goes before the edit ends is not called.
    {
        // Goes out of scope while the inspector still has it down as the window to return to. The
        // commit after the block must write 0.25 without calling it.
        TCountingWindow passing;
        passing.SetDesigner(designer);
        passing.ActivateInspector(QChar(u'F'));
    }
    inspector.ValueEdit()->setText(QStringLiteral("0.25"));
    inspector.CommitValue();
    EXPECT_EQ(edit->Opacity, 0.25);
    // The inspector lets go of the component before the root that owns it is closed.
    kx::PropInspServices()->SetSelection(nullptr);
    root->Close();
    Zuv::UnregisterZuvClasses();
}

} // namespace
