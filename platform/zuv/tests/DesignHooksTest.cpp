// The hooks a designing host sets: the application window procedure, the
// host-application question, the gesture designer hook, added behaviour
// services and the presentation proxy factory.
#include "zuv/DesignHooks.h"

#include <gtest/gtest.h>

namespace Zuv {
namespace {

// A minimal service for the lookup test. Each call makes a new bitmap that the caller must delete;
// the width of 4 lets the test recognise it.
struct TIconService : TInterfacedObject, IPresentedControlBehavior {
    KX_INTERFACES(IPresentedControlBehavior)
    TBitmap* GetOverlayIcon() override { return new TBitmap(4, 4); }
};

TEST(ZuvDesignHooks, TheApplicationWindowAndTheHostQuestionAnswerWhatWasRegistered)
{
    EXPECT_EQ(ApplicationHWND(), 0u);
    // Registering returns the procedure it displaces, here an empty one, which the test keeps to
    // put back later.
    TApplicationHWNDProc before = RegisterApplicationHWNDProc([] { return quintptr(42); });
    EXPECT_FALSE(before);
    EXPECT_EQ(ApplicationHWND(), 42u);
    // Putting the empty procedure back hands over ours, still callable, and the window answer
    // returns to 0.
    TApplicationHWNDProc mine = RegisterApplicationHWNDProc(before);
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine(), 42u);
    EXPECT_EQ(ApplicationHWND(), 0u);

    EXPECT_EQ(Application(), nullptr);
    {
        // The inner scope matters: nothing resets the application by hand, so the null expected
        // afterwards must come from the object's end.
        TApplication app;
        SetApplication(&app);
        EXPECT_EQ(Application(), &app);
        EXPECT_FALSE(app.HasHostApplication());
        app.HostApplicationAssigned = [] { return true; };
        EXPECT_TRUE(Application()->HasHostApplication());
    }
    EXPECT_EQ(Application(), nullptr);
}

TEST(ZuvDesignHooks, TheGestureManagerHandsItsGesturesToTheDesignerHookWhenThereIsOne)
{
    TGestureManager manager;
    TCustomGestureCollectionItem gesture;
    gesture.GestureName = QStringLiteral("Circle");
    EXPECT_FALSE(manager.AddCustomGesture(&gesture));
    QStringList seen;
    // The hook is static and captures a local by reference, so it has to be cleared before this
    // test returns.
    TGestureManager::FDesignerHook = [&seen](TCustomGestureCollectionItem* g) { seen << g->GestureName; };
    EXPECT_TRUE(manager.AddCustomGesture(&gesture));
    // A null gesture is refused before the hook is reached, which would dereference it; the list
    // therefore holds just the one name.
    EXPECT_FALSE(manager.AddCustomGesture(nullptr));
    TGestureManager::FDesignerHook = nullptr;
    EXPECT_EQ(seen, QStringList{QStringLiteral("Circle")});
}

TEST(ZuvDesignHooks, AnAddedServiceAnswersBeforeTheListenersUntilItIsRemoved)
{
    // This object is shared by the whole process, so the service added below must be removed again
    // or it would show up in other tests.
    TBehaviorServices& services = TBehaviorServices::Current();
    const TGUID id = IPresentedControlBehavior::IID;
    EXPECT_FALSE(services.SupportsBehaviorService(id, nullptr));
    IPtr<IPresentedControlBehavior> icon(new TIconService);
    services.AddBehaviorService(id, icon);
    IPtr<IPresentedControlBehavior> got = Supports<IPresentedControlBehavior>(services.GetBehaviorService(id, nullptr));
    ASSERT_TRUE(got);
    // The test owns the returned bitmap and frees it through this pointer.
    std::unique_ptr<TBitmap> bitmap(got->GetOverlayIcon());
    EXPECT_EQ(bitmap->Width(), 4);
    services.RemoveBehaviorService(id);
    // A second removal is harmless.
    services.RemoveBehaviorService(id);
    EXPECT_FALSE(services.SupportsBehaviorService(id, nullptr));
}

TEST(ZuvDesignHooks, TheProxyFactoryRegistersReplacesAndUnregistersByClassTypeAndName)
{
    TPresentationProxyFactory f;
    const TPresentationProxyClassInfo native{QStringLiteral("TNativeEditProxy")};
    TPresentationProxyClass styled = StyledPresentationProxy(QStringLiteral("ZUV.Edit.Style.TStyledEdit"));
    EXPECT_EQ(styled->ClassName, QStringLiteral("TStyledPresentationProxy<ZUV.Edit.Style.TStyledEdit>"));
    EXPECT_EQ(StyledPresentationProxy(QString())->ClassName, QStringLiteral("TStyledPresentationProxy"));
    // Asking twice for one style name gives the same pointer, so proxy classes can be compared by
    // address.
    EXPECT_EQ(StyledPresentationProxy(QStringLiteral("ZUV.Edit.Style.TStyledEdit")), styled);

    f.Register(QStringLiteral("TEdit"), TControlType::Platform, &native);
    // Names ignore case, so "tedit" collides with "TEdit", and Register throws instead of
    // overwriting; Replace is the way to overwrite.
    EXPECT_THROW(f.Register(QStringLiteral("tedit"), TControlType::Platform, styled), EInvalidOperation);
    // The control type is part of the key: a Platform entry does not answer for Styled.
    EXPECT_EQ(f.Find(QStringLiteral("TEdit"), TControlType::Styled), nullptr);
    EXPECT_EQ(f.Replace(QStringLiteral("TEdit"), TControlType::Platform, styled), &native);
    EXPECT_EQ(f.Find(QStringLiteral("TEdit"), TControlType::Platform), styled);
    // With nothing to replace, Replace still registers the class and returns null.
    EXPECT_EQ(f.Replace(QStringLiteral("TMemo"), TControlType::Platform, styled), nullptr);
    f.Register(QStringLiteral("default-native"), &native);
    EXPECT_EQ(f.Find(QStringLiteral("Default-Native")), &native);
    // Three entries: TEdit, TMemo and default-native. The refused "tedit" and the replacement
    // added none.
    EXPECT_EQ(f.Count(), 3);
    f.Unregister(QStringLiteral("TEdit"), TControlType::Platform);
    // Unregistering an absent entry does nothing, so the three calls take away two entries and
    // leave TMemo.
    f.Unregister(QStringLiteral("TEdit"), TControlType::Platform);
    f.Unregister(QStringLiteral("default-native"));
    EXPECT_EQ(f.Count(), 1);
    EXPECT_EQ(f.Find(QStringLiteral("TMemo"), TControlType::Platform), styled);
}

} // namespace
} // namespace Zuv
