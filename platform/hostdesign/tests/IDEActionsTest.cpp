// The host's answers for Loom actions in the action-list editor, and the
// object a framework registers beside its actions record.
#include "hostdesign/ComponentDesigner.h"
#include "hostdesign/IDEActions.h"

#include "loom/Actions.h"
#include "loom/Controls.h"
#include "loom/Menus.h"

#include <gtest/gtest.h>

#include "kxtest/QtPrinters.h"

namespace {

TEST(HostIDEActions, LoomActionsAreCopiedWhole)
{
    TComponent owner;
    auto* source = new TAction(&owner);
    source->SetName(QStringLiteral("Open1"));
    source->SetCaption(QStringLiteral("&Open"));
    source->SetCategory(QStringLiteral("File"));
    source->SetHint(QStringLiteral("Open|Opens a file"));
    source->SetImageIndex(4);
    source->SetChecked(true);
    source->SetEnabled(false);
    source->SetVisible(false);
    source->SetHelpContext(12);
    source->SetShortCut(ShortCut(Qt::Key_O, Qt::ControlModifier));
    auto* dest = new TAction(&owner);
    HostIDEActions().AssignAction(source, dest);
    EXPECT_EQ(std::tuple(dest->Caption(), dest->Category(), dest->Hint(), dest->ImageIndex(), dest->Checked(),
                         dest->Enabled(), dest->Visible(), dest->HelpContext(), dest->ShortCut()),
              std::tuple(source->Caption(), source->Category(), source->Hint(), 4, true, false, false, 12,
                         source->ShortCut()));
    // Anything that is not a Loom action is left alone.
    auto* other = new TComponent(&owner);
    HostIDEActions().AssignAction(other, dest);
    HostIDEActions().AssignAction(source, other);
    EXPECT_EQ(dest->Caption(), QStringLiteral("&Open"));
}

TEST(HostIDEActions, LoomClassesLinksAndNoImagesOfTheirOwn)
{
    RegisterStandardControls(); // as the host does at start
    const TIDEActions& host = HostIDEActions();
    ASSERT_TRUE(host.DefaultActionClass());
    EXPECT_EQ(host.DefaultActionClass()->ClassName, QByteArray("TAction"));
    EXPECT_EQ(host.BaseActionClass(), host.DefaultActionClass());
    ASSERT_TRUE(host.BaseActionListClass());
    EXPECT_EQ(host.BaseActionListClass()->ClassName, QByteArray("TActionList"));

    TActionList list;
    EXPECT_EQ(host.CreateImageList(&list), nullptr);
    int told = 0;
    std::unique_ptr<TImageLink> link = host.CreateImageLink([&] { ++told; });
    ASSERT_TRUE(link);
    host.RegisterImageLink(&list, link.get());
    EXPECT_EQ(link->Images(), nullptr);
    TBaseImageList images;
    link->SetImages(&images);
    images.Change();
    EXPECT_EQ(told, 2);
    host.UnregisterImageLink(&list, link.get());
    EXPECT_EQ(link->Images(), &images);
}

TEST(HostIDEActions, AFrameworkAnswersWithTheObjectItRegistered)
{
    class Custom : public TIDEActions {
    public:
        TPersistentClass DefaultActionClass() const override { return nullptr; }
    } custom;
    const TDesignRecordClassInfo record{QStringLiteral("TCdActions"), {}};
    EXPECT_EQ(&FrameworkIDEActions(QStringLiteral("CD")), &HostIDEActions());
    {
        kx::RegistrationHandle h = kx::addActionsInFramework(QStringLiteral("CD"), &record, &custom);
        EXPECT_EQ(FrameworkActions(QStringLiteral("cd")), &record);
        EXPECT_EQ(&FrameworkIDEActions(QStringLiteral("cd")), &custom);
        EXPECT_EQ(FrameworkIDEActions(QStringLiteral("cd")).DefaultActionClass(), nullptr);
    }
    EXPECT_EQ(FrameworkActions(QStringLiteral("CD")), nullptr);
    EXPECT_EQ(&FrameworkIDEActions(QStringLiteral("CD")), &HostIDEActions());
    // A record without an object: the host answers.
    kx::RegistrationHandle plain = kx::addActionsInFramework(QStringLiteral("CD"), &record);
    EXPECT_EQ(&FrameworkIDEActions(QStringLiteral("CD")), &HostIDEActions());
}

} // namespace
