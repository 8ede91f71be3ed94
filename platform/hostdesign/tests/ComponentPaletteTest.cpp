// The palette's component entries: registered classes appear by name in
// their page's group and go with their registration; dragged onto a
// designer's acceptor they make the component at the drop point.
#include "hostdesign/ComponentPalette.h"
#include "hostdesign/ComponentRoot.h"
#include "hostdesign/DesignRegistry.h"

#include "hostcore/RegistrationList.h"
#include "hostcore/Registrations.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace {

class TPaletteThing : public TComponent {
public:
    using TComponent::TComponent;
};

TPersistentClassInfo classInfo(const char* name)
{
    TPersistentClassInfo info;
    info.ClassName = name;
    info.Create = [](TComponent* owner) -> TComponent* { return new TPaletteThing(owner); };
    return info;
}
const TPersistentClassInfo gDial = classInfo("TCpDial");
const TPersistentClassInfo gGauge = classInfo("TCpGauge");

// A designer's window as a palette item sees it: the acceptor, and the root
// behind it, which records what it is asked to make.
class TDropSite : public TInterfacedObject, public IOTAPaletteDragAcceptor, public IRoot {
public:
    KX_INTERFACES(IOTAPaletteDragAcceptor, IRoot)
    QWidget* window = nullptr;
    bool open = true;
    TComponent rootComponent;
    struct Made {
        TPersistentClass cls;
        QPoint at;
    };
    QList<Made> made;

    QWidget* GetHandle() override { return window; }
    void Open() override {}
    QString GetFileName() override { return {}; }
    IPtr<IInterface> GetModule() override { return {}; }
    TComponent* GetRootComponent() override { return open ? &rootComponent : nullptr; }
    void Show() override {}
    void ShowAs(int) override {}
    void Hide() override {}
    void Close() override {}
    TComponent* CreateComponentPos(TPersistentClass cls, int x, int y) override
    {
        made << Made{cls, {x, y}};
        return nullptr;
    }
};

IPtr<IOTABasePaletteItem> findItem(const QString& name)
{
    return kx::PaletteServices()->GetBaseGroup()->FindItem(name, true);
}

TEST(ComponentPalette, RegisteredClassesAreFoundByNameInTheirPagesGroupAndGoWithTheirPackage)
{
    kx::RegistrationHandle hook = kx::installDesignRegistry();
    // A package's literal, which goes with the package's code.
    const QString pageLiteral = QStringLiteral("Dials");
    {
        kx::PackageScope scope(QStringLiteral("dclcpdials"));
        RegisterComponents(pageLiteral, {{&gDial, &typeid(TPaletteThing)}, {&gGauge, &typeid(TPaletteThing)}});
        RegisterNoIcon({{&gGauge, &typeid(TPaletteThing)}}); // no page: no second item
    }
    IPtr<IOTAPaletteGroup> page = kx::PaletteServices()->GetBaseGroup()->FindItemGroup(QStringLiteral("Dials"));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->GetCount(), 2);
    // The group, which another package's classes may keep, holds texts of its own.
    EXPECT_EQ(page->GetIDString(), pageLiteral);
    EXPECT_NE(page->GetIDString().constData(), pageLiteral.constData());
    EXPECT_NE(page->GetName().constData(), pageLiteral.constData());
    IPtr<IOTAComponentPaletteItem> dial = Supports<IOTAComponentPaletteItem>(findItem(QStringLiteral("TCpDial")));
    ASSERT_TRUE(dial);
    EXPECT_EQ(dial->GetClassName(), QStringLiteral("TCpDial"));
    EXPECT_EQ(dial->GetName(), QStringLiteral("TCpDial"));
    EXPECT_EQ(dial->GetPackageName(), QStringLiteral("dclcpdials"));
    EXPECT_TRUE(Supports<IOTAPaletteDragDropOp>(dial));
    // The items are no registrations of their own: the package's records
    // are its two components and its one no-icon class.
    EXPECT_EQ(kx::registrationsOf(QStringLiteral("dclcpdials")).size(), 3);
    kx::removeRegistrationsOf(QStringLiteral("dclcpdials"));
    EXPECT_FALSE(findItem(QStringLiteral("TCpDial")));
    EXPECT_FALSE(findItem(QStringLiteral("TCpGauge")));
    EXPECT_FALSE(kx::PaletteServices()->GetBaseGroup()->FindItemGroup(QStringLiteral("Dials")));
}

TEST(ComponentPalette, ADropMakesTheComponentAtTheWindowsPointWhileTheClassIsRegistered)
{
    kx::RegistrationHandle hook = kx::installDesignRegistry();
    kx::RegistrationList regs;
    regs << kx::addComponents(QStringLiteral("Dials"), {{&gDial, &typeid(TPaletteThing)}});
    IPtr<IOTAPaletteDragDropOp> op = Supports<IOTAPaletteDragDropOp>(findItem(QStringLiteral("TCpDial")));
    ASSERT_TRUE(op);
    QWidget window;
    window.move(200, 100);
    IPtr<TDropSite> site(new TDropSite);
    site->window = &window;
    const QPoint screen = window.mapToGlobal(QPoint(30, 40));
    struct Case {
        int state;
        bool accepted;
    } cases[] = {{IOTAPaletteDragDropOp::DragEnter, true},
                 {IOTAPaletteDragDropOp::DragMove, true},
                 {IOTAPaletteDragDropOp::DragLeave, false}};
    for (const Case& c : cases) {
        bool accept = !c.accepted;
        op->DragOver(site, screen.x(), screen.y(), accept, c.state);
        EXPECT_EQ(accept, c.accepted) << c.state;
    }
    op->DragDrop(site, screen.x(), screen.y());
    ASSERT_EQ(site->made.size(), 1);
    EXPECT_EQ(site->made[0].cls, &gDial);
    EXPECT_EQ(site->made[0].at, QPoint(30, 40));

    // A closed root and a disabled item: refused, nothing made.
    bool accept = true;
    site->open = false;
    op->DragOver(site, screen.x(), screen.y(), accept, IOTAPaletteDragDropOp::DragEnter);
    EXPECT_FALSE(accept);
    op->DragDrop(site, screen.x(), screen.y());
    site->open = true;
    Supports<IOTABasePaletteItem>(op)->SetEnabled(false);
    op->DragDrop(site, screen.x(), screen.y());
    Supports<IOTABasePaletteItem>(op)->SetEnabled(true);
    EXPECT_EQ(site->made.size(), 1);

    // The class went with its registration: the item someone still holds makes nothing.
    regs.reset();
    accept = true;
    op->DragOver(site, screen.x(), screen.y(), accept, IOTAPaletteDragDropOp::DragMove);
    EXPECT_FALSE(accept);
    op->DragDrop(site, screen.x(), screen.y());
    EXPECT_EQ(site->made.size(), 1);
}

} // namespace
