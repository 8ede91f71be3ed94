// The design window base: where it places itself, which designer it
// follows through the design notifications, and the exception watcher that
// takes stay-on-top design windows down to normal ones.
#include "mdformdesigner/ZuvDesignWindows.h"

#include "hostdesign/ComponentRoot.h"
#include "loom/ExceptionHandler.h"

#include "zuv/Registration.h"
#include "zuv/Shapes.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include <stdexcept>

namespace {

// Of the values answered here only the main window rectangle matters to the placement test. It
// starts at y = 0 and is 120 high, so a window placed below it has to begin past y = 120.
class TMainRectEnvironment : public TInterfacedObject, public IDesignEnvironment {
public:
    KX_INTERFACES(IDesignEnvironment)
    QString GetBackupName(const QString& f) override { return f; }
    QPoint GetDefaultPosition() override { return {}; }
    QRect GetMainWindowRect() override { return QRect(0, 0, 1024, 120); }
    int GetFileAge() override { return 0; }
    void PostDrop() override {}
};

// Reports itself active with no form open, so a window created while it is registered has a
// designer to bind to.
class TActiveDesigner : public TComponentDesigner {
public:
    using TComponentDesigner::TComponentDesigner;
    bool Active() override { return true; }
    QString GetExtension() override { return QStringLiteral("dwx"); }
};

// Each call builds a new designer, even for the same root. A test that compares designers by
// identity has to keep the pointer it got.
IPtr<IDesigner> designerOf(TComponent* root) { return IPtr<IDesigner>(new TRootDesigner(root)); }

TEST(ZuvDesignWindows, AWindowPlacesItselfBelowTheMainWindowOnlyWithAComponentDesigner)
{
    {
        // Built before this test registers a designer, and gone at the end of the block. With no
        // designer to ask for a main window rectangle, both coordinates stay at 200.
        TZuvDesignWindow alone;
        EXPECT_EQ(alone.ComponentDesigner(), nullptr);
        EXPECT_EQ(alone.Left, 200);
        EXPECT_EQ(alone.Top, 200);
    }
    IPtr<IComponentDesigner> zuv(new TActiveDesigner(QStringLiteral("TDwDesigner"), IPtr<IDesignEnvironment>(new TMainRectEnvironment)));
    // The designer is listed before the window is constructed, because the checks below follow the
    // constructor with no other call in between. The handle stays in scope for the rest of the
    // test.
    kx::RegistrationHandle listed = kx::addDesigner(zuv);
    TZuvDesignWindow window;
    EXPECT_EQ(window.ComponentDesigner(), zuv);
    EXPECT_EQ(window.Left, 200);
    // Only the vertical place changes: Top is 122, two pixels past the 120 high main window, while
    // Left keeps its 200.
    EXPECT_EQ(window.Top, 122);
    EXPECT_FALSE(window.Active());
}

TEST(ZuvDesignWindows, TheWindowFollowsTheOpenedDesignerAndStaysBoundWhenAnotherCloses)
{
    TComponent formA, formB;
    IPtr<IDesigner> a = designerOf(&formA), b = designerOf(&formB);
    TZuvDesignWindow window;
    // The window is not called directly. It has to be listening from its construction on for this
    // notification to reach it.
    NotifyDesignNotifications([&](IDesignNotification& n) { n.DesignerOpened(a, false); });
    EXPECT_EQ(window.Designer(), a);
    // The window compares the closed designer with its own: closing b leaves a bound, and only
    // closing a in the next step clears it.
    NotifyDesignNotifications([&](IDesignNotification& n) { n.DesignerClosed(b, false); });
    EXPECT_EQ(window.Designer(), a) << "another designer closed";
    NotifyDesignNotifications([&](IDesignNotification& n) { n.DesignerClosed(a, false); });
    EXPECT_EQ(window.Designer(), nullptr);
    // Binds directly, without a notification, and works on a window whose previous designer has
    // closed.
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
    // Installed before the first window exists, so the watcher finds this handler when it hooks in
    // and passes exceptions on to it. Installed later, it would replace the watcher's hook
    // instead.
    kx::applicationExceptionHandler() = [&](const std::exception& e) { handled << QString::fromUtf8(e.what()); };
    {
        TZuvDesignWindow first, second, third;
        first.StayOnTop = true;
        second.StayOnTop = true;
        ASSERT_NE(TExceptionWatcher::Instance(), nullptr);
        EXPECT_EQ(TZuvDesignWindow::Windows().size(), 3);
        // Handed straight to the application's handler rather than thrown, so the effect on the
        // windows can be checked on the next line.
        kx::HandleException(std::runtime_error("disk full"));
        EXPECT_FALSE(first.StayOnTop);
        EXPECT_FALSE(second.StayOnTop);
        EXPECT_FALSE(third.StayOnTop);
    }
    EXPECT_TRUE(TZuvDesignWindow::Windows().isEmpty());
    ZuvDesignWindows::finalization(); // the watcher goes with the unit
    EXPECT_EQ(TExceptionWatcher::Instance(), nullptr);
    EXPECT_EQ(handled, QStringList{QStringLiteral("disk full")});
    // The count goes from 1 to 2: the handler still receives exceptions once the watcher is gone,
    // and receives each of them once.
    kx::HandleException(std::runtime_error("after"));
    EXPECT_EQ(handled.size(), 2) << "the handler it found is back";
    // The test's handler captures a local list by reference, so it must not stay installed after
    // the test returns.
    kx::applicationExceptionHandler() = std::move(before);
}

TEST(ZuvDesignWindows, ASecondPasteIntoTheSameOwnerGetsFreshNamesAndAMalformedOneInsertsNothing)
{
    // The class registration has to outlast the pastes, which create components from class names
    // in text. The inner block destroys both forms and the window before the classes are
    // unregistered.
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
        EXPECT_FALSE(window.ClipboardComponents());
        IPtr<IDesignerSelections> copied(new TDesignerSelections);
        copied->Add(r);
        copied->Add(t);
        window.CopyComponents(&source, copied);

        IPtr<IDesignerSelections> first(new TDesignerSelections), second(new TDesignerSelections);
        // Names are unique per owner. The originals belong to source, so Rectangle1 and Text1 are
        // still free in target for the first paste. The second paste reads the same clipboard
        // content, finds both taken and moves on to Rectangle2 and Text2.
        window.PasteComponents(&target, &target, first);
        window.PasteComponents(&target, &target, second);
        ASSERT_EQ(first->GetCount(), 2);
        ASSERT_EQ(second->GetCount(), 2);
        auto name = [](const IPtr<IDesignerSelections>& s, int i) { return dynamic_cast<TComponent*>(s->Get(i))->Name(); };
        EXPECT_EQ(name(first, 0), QStringLiteral("Rectangle1")); // the stored names where free
        EXPECT_EQ(name(first, 1), QStringLiteral("Text1"));
        EXPECT_EQ(name(second, 0), QStringLiteral("Rectangle2")); // fresh ones the second time
        EXPECT_EQ(name(second, 1), QStringLiteral("Text2"));
        EXPECT_EQ(target.ComponentCount(), 4);
        EXPECT_EQ(dynamic_cast<TZuvObject*>(second->Get(0))->Parent(), &target);

        // Malformed text on the clipboard: the reader's error, nothing inserted.
        QGuiApplication::clipboard()->setText(QStringLiteral("object Ghost1: TNoSuchClass\r\nend\r\n"));
        // The class named in the text is not registered, so the paste throws. The selection stays
        // empty and the target keeps its 2 + 2 = 4 components from the pastes above.
        IPtr<IDesignerSelections> none(new TDesignerSelections);
        EXPECT_ANY_THROW(window.PasteComponents(&target, &target, none));
        EXPECT_EQ(none->GetCount(), 0);
        EXPECT_EQ(target.ComponentCount(), 4);
    }
    Zuv::UnregisterZuvClasses();
}

} // namespace
