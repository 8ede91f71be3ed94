// The Data Explorer window: its View command placed in the host's View
// menu by the rules (after the Messages item; else under a Tool Windows
// submenu made before the desktops item), the window holding the explorer
// tree, the View command showing it, the placement below the main window,
// and everything taken away again at finalization.
#include "dbviewhost/DataExplorerImpl.h"
#include "dbviewhost/ExplorerDockReg.h"
#include "dbviewhost/ExplorerImages.h"
#include "dbviewhost/ExplorerTree.h"

#include "hostdesign/DataExplorerAPI.h"
#include "hostdesign/MainMenu.h"
#include "kxtest/QtPrinters.h"
#include "loom/Actions.h"
#include "loom/Menus.h"

#include <gtest/gtest.h>

#include <QRect>

using namespace ExplorerDockReg;

namespace {

struct ExplorerDockTest : ::testing::Test {
    void SetUp() override
    {
        DataExplorerImpl::initialization();
        ExplorerImages::initialization();
    }
    void TearDown() override
    {
        ExplorerDockReg::finalization();
        ExplorerImages::finalization();
        DataExplorerImpl::finalization();
        kx::resetMainMenu(true);
    }
    static QStringList namesBelow(TMenuItem* item)
    {
        QStringList names;
        for (int i = 0; item && i < item->Count(); ++i) names << item->Items(i)->Name();
        return names;
    }
};

} // namespace

TEST_F(ExplorerDockTest, TheViewCommandFollowsMessagesAndShowsTheWindow)
{
    kx::resetMainMenu(true);
    ProductStartup();
    TDataExplorerDockForm* form = DataExplorerDockForm();
    ASSERT_TRUE(form);
    ASSERT_TRUE(form->Frame());
    EXPECT_EQ(form->Caption(), "Data Explorer");
    EXPECT_EQ(form->DeskSection(), "DataExplorerContainer");
    EXPECT_EQ(form->Frame()->DefaultNodeHeight(), std::max(20, form->LineHeight()));
    TMenuItem* messages = kx::HostMainMenu()->FindItem("ViewMessagesItem");
    ASSERT_TRUE(messages);
    const QStringList views = namesBelow(messages->Parent());
    const int at = int(views.indexOf("ViewMessagesItem"));
    EXPECT_EQ(views.value(at + 1), "ViewDataExplorerMenuItem");
    EXPECT_EQ(kx::HostMainMenu()->FindItem("ViewDataExplorerMenuItem")->Action(), form->ViewDataExplorerCmd);
    EXPECT_EQ(form->Tag, 0);
    ProductStartup();
    EXPECT_EQ(namesBelow(messages->Parent()).count("ViewDataExplorerMenuItem"), 1) << "one window, one entry";

    form->SetVisible(false);
    form->ViewDataExplorerCmdExecute();
    EXPECT_TRUE(form->Visible());

    ExplorerDockReg::finalization();
    EXPECT_EQ(DataExplorerDockForm(), nullptr);
    EXPECT_EQ(kx::HostMainMenu()->FindItem("ViewDataExplorerMenuItem"), nullptr);
}

TEST_F(ExplorerDockTest, WithoutTheNamedItemsTheCommandGoesUnderToolWindows)
{
    kx::resetMainMenu(false);
    auto* views = new TMenuItem(kx::HostMainMenu());
    views->SetName("ViewsMenu");
    kx::HostMainMenu()->Items()->Add(views);
    auto* desktops = new TMenuItem(kx::HostMainMenu());
    desktops->SetName("ViewDesktopsMenu");
    views->Add(desktops);
    ProductStartup();
    EXPECT_EQ(namesBelow(views), QStringList({"ViewToolWindowsItem", "ViewDesktopsMenu"}));
    EXPECT_EQ(namesBelow(kx::HostMainMenu()->FindItem("ViewToolWindowsItem")),
              QStringList({"ViewDataExplorerMenuItem"}));
    EXPECT_EQ(kx::HostMainMenu()->FindItem("ViewToolWindowsItem")->Caption(), "&Tool Windows");
}

// Two fifths (whole fifths) of the height below the main window, less 2,
// from 2 pixels below it.
TEST(ExplorerDockPlacement, TwoFifthsOfTheSpaceBelowTheMainWindow)
{
    EXPECT_EQ(TDataExplorerDockForm::PlacementFor(QRect(0, 0, 800, 100), QRect(0, 0, 1280, 1000), 250),
              QRect(0, 102, 250, 356));
    EXPECT_EQ(TDataExplorerDockForm::PlacementFor(QRect(30, 40, 800, 100), QRect(0, 0, 1280, 1000), 300),
              QRect(30, 142, 300, (1000 - 140 - 2) / 5 * 2 - 2));
}

// The image module: 0 to 9 and 11 to 13 published; a system image copied
// in once.
TEST(ExplorerImagesTest, FixedIndexesAndSystemImagesOnce)
{
    ExplorerImages::initialization();
    EXPECT_EQ(QList<int>({piClosedFolder, piOpenFolder, piConnection, piDatabase, piFields, piIndexes, piNoConnection,
                          piPackages, piStoredProc, piSynonyms, piTables, piViews, piServerMethods}),
              QList<int>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13}));
    TDataExplorerImages* images = DataExplorerImages();
    EXPECT_EQ(images->Count(), 14);
    const int folder = images->AddSystemImage(4);
    EXPECT_EQ(folder, 14);
    EXPECT_EQ(images->AddSystemImage(4), folder);
    EXPECT_EQ(images->Count(), 15);
    EXPECT_EQ(images->AddImages({QIcon(), QIcon()}), 15);
    EXPECT_EQ(images->Count(), 17);
    ExplorerImages::finalization();
}
