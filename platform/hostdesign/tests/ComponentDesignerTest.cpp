// The component-designer framework: the designer list by name and
// extension, registrations that go with their handles, the protected
// environment, custom modules made for a root's class, and framework
// actions.
#include "hostdesign/ComponentDesigner.h"

#include "rtl/Exceptions.h"

#include <gtest/gtest.h>

#include "kxtest/QtPrinters.h"

namespace {

// Puts stub objects into the registries that the whole program shares, looks them up again, and
// checks that they are gone once their handles are. The stub designer adds nothing but an
// extension to a name. The stub environment throws from some methods and answers from others, so
// the protecting wrapper is seen both swallowing errors and passing values on. Because the
// registries outlive a test, what is added must leave before the test ends, and the designer count
// is compared with its starting value.
class FakeDesigner : public TComponentDesigner {
public:
    FakeDesigner(QString name, QString ext) : TComponentDesigner(std::move(name), {}), ext_(std::move(ext)) {}
    QString GetExtension() override { return ext_; }

private:
    QString ext_;
};

class RaisingEnvironment : public TInterfacedObject, public IDesignEnvironment {
public:
    KX_INTERFACES(IDesignEnvironment)
    QString GetBackupName(const QString&) override { throw Exception(QStringLiteral("backup")); }
    QPoint GetDefaultPosition() override { return {3, 4}; }
    // Not an Exception like the other two throws: the wrapper has to swallow standard exceptions
    // as well.
    QRect GetMainWindowRect() override { throw std::runtime_error("rect"); }
    int GetFileAge() override { return 42; }
    void PostDrop() override { throw Exception(QStringLiteral("drop")); }
};

TEST(ComponentDesignerTest, DesignerListByNameAndExtensionWithHandles)
{
    // The list may already hold designers, so later counts are relative to this one.
    const int before = Designers()->Count();
    IPtr<IComponentDesigner> a(new FakeDesigner(QStringLiteral("TFormA"), QStringLiteral("fma")));
    IPtr<IComponentDesigner> b(new FakeDesigner(QStringLiteral("TFormA"), QStringLiteral("fmb")));
    {
        kx::RegistrationHandle ha = kx::addDesigner(a);
        EXPECT_EQ(Designers()->FindByExtension(QStringLiteral("FMA")), a);
        EXPECT_EQ(Designers()->FindByExtension(QStringLiteral(".fma")), a);
        EXPECT_EQ(Designers()->FindByName(QStringLiteral("tforma")), a);
        // A designer of a listed name takes its place.
        Designers()->Add(b);
        EXPECT_EQ(Designers()->Count(), before + 1);
        EXPECT_EQ(Designers()->FindByName(QStringLiteral("TFormA")), b);
        // The displaced designer is gone altogether: its extension does not find it any more,
        // although ha is still alive.
        EXPECT_EQ(Designers()->FindByExtension(QStringLiteral("fma")), nullptr);
        // Add returned no handle that is kept here. Taking b out and adding it again through
        // addDesigner lets the end of the block remove it.
        Designers()->Remove(b);
        kx::RegistrationHandle hb = kx::addDesigner(b);
        EXPECT_EQ(Designers()->FindByExtension(QStringLiteral("fmb")), b);
    }
    // The handles go in reverse order: hb takes b out, then ha finds its designer already
    // displaced and must not remove anything else.
    EXPECT_EQ(Designers()->Count(), before);
    EXPECT_EQ(Designers()->FindByName(QStringLiteral("TFormA")), nullptr);
    // An index out of range gives null and does not throw.
    EXPECT_EQ(Designers()->Get(-1), nullptr);
}

TEST(ComponentDesignerTest, ProtectedEnvironmentAnswersEmptyValuesForErrors)
{
    // Protecting a null environment still gives an object that can be called; it answers with an
    // empty string and 0.
    const IPtr<IDesignEnvironment> nothing = ProtectEnvironment({});
    EXPECT_EQ(nothing->GetBackupName(QStringLiteral("a.zuv")), QString());
    EXPECT_EQ(nothing->GetFileAge(), 0);
    const IPtr<IDesignEnvironment> p = ProtectEnvironment(IPtr<IDesignEnvironment>(new RaisingEnvironment));
    EXPECT_EQ(p->GetBackupName(QStringLiteral("a.zuv")), QString());
    EXPECT_EQ(p->GetMainWindowRect(), QRect());
    EXPECT_EQ(p->GetDefaultPosition(), QPoint(3, 4));
    EXPECT_EQ(p->GetFileAge(), 42);
    EXPECT_NO_THROW(p->PostDrop());
    EXPECT_EQ(ProtectEnvironment(p), p); // not wrapped twice
    // The host's own: backups keep the name with "~" before the extension.
    const IPtr<IDesignEnvironment> host = kx::hostDesignEnvironment();
    EXPECT_EQ(host->GetBackupName(QStringLiteral("/p/Unit1.zuv")), QStringLiteral("/p/Unit1.~zuv"));
    // A name without an extension gets ".~" at its end, so the backup never has the name of the
    // file itself.
    EXPECT_EQ(host->GetBackupName(QStringLiteral("/p/Makefile")), QStringLiteral("/p/Makefile.~"));
    EXPECT_GT(host->GetFileAge(), 0);
    // Initializers run at once with the host's environment, protected.
    IPtr<IDesignEnvironment> got;
    RegisterInitializeDesigner([&](const IPtr<IDesignEnvironment>& e) { got = e; });
    ASSERT_TRUE(got);
    EXPECT_EQ(got->GetBackupName(QStringLiteral("x.a")), QStringLiteral("x.~a"));
}

TEST(ComponentDesignerTest, CustomModulesFrameworkActionsAndTopLevels)
{
    TPersistentClassInfo base, derived;
    base.ClassName = "TCdBase";
    derived.ClassName = "TCdDerived";
    derived.Parent = &base;
    class Module : public TCustomModule {
    public:
        using TCustomModule::TCustomModule;
        bool Nestable() override { return true; }
    };
    const TDesignRecordClassInfo record{
        QStringLiteral("TCdModule"),
        [](TComponent* r, const IPtr<IDesigner>& d) -> TCustomModule* { return new Module(r, d); }};
    // Ties the C++ type TComponent to base, so that root, a plain TComponent, is matched with
    // modules recorded for base.
    RegisterClass<TComponent>(&base);
    TComponent root;
    EXPECT_EQ(CreateCustomModule(&root, {}), nullptr); // nothing recorded
    {
        kx::RegistrationHandle h = kx::addCustomModule(&base, &record);
        IPtr<TCustomModule> m = CreateCustomModule(&root, {});
        ASSERT_TRUE(m);
        EXPECT_TRUE(m->Nestable());
        EXPECT_EQ(m->Root(), &root);
        // The later record for the same class wins: the answer changes from Module's true to the
        // plain module's false while h is still alive.
        kx::RegistrationHandle plain = kx::addCustomModule(&base, PlainCustomModuleClass());
        EXPECT_FALSE(CreateCustomModule(&root, {})->Nestable());
    }
    // base is a local of this test, so it has to leave the class registry before it is destroyed.
    UnRegisterClass(&base);

    // The factory is left empty because only the record's address is compared; nothing is created
    // from it.
    const TDesignRecordClassInfo actions{QStringLiteral("TCdActions"), {}};
    {
        kx::RegistrationHandle h = kx::addActionsInFramework(QStringLiteral("CD"), &actions);
        EXPECT_EQ(FrameworkActions(QStringLiteral("cd")), &actions);
    }
    EXPECT_EQ(FrameworkActions(QStringLiteral("CD")), nullptr);
}

} // namespace
