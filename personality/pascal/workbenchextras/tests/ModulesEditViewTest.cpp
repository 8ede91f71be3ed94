// The Modules editor view: the "&Modules" command opens one tab and reuses
// it, the desktop keys saved and restored (zeros before the tab was shown,
// an edited file with too many columns or negative sizes clamped), and the
// tab closing with the last process only when the setting says so; the
// start-up registers the view's kind with the host's editor-view manager,
// which then makes the tab for the command and the desktop.
#include "workbenchextras/BaseModulesView.h"
#include "workbenchextras/ClassExplorerModel.h"
#include "workbenchextras/CoreProCmd.h"
#include "workbenchextras/ModulesViewEditView.h"

#include "hostdesign/EditorViews.h"
#include "hostdesign/MainMenu.h"

#include "LogFixture.h"

#include "kxtest/QtPrinters.h"

#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

using ModulesViewEditView::TModulesEditView;

namespace {

class ModulesEditViewTest : public wbxtest::LogFixture {
protected:
    void SetUp() override
    {
        wbxtest::LogFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        desktop = dir.filePath(QStringLiteral("project-desktop.ini"));
        BaseModulesView::TModulesView::SavedLayout() = {};
    }
    void TearDown() override
    {
        kx::closeAllEditorViews();
        DebugMgr().AutoCloseDebugViews.clear();
        wbxtest::LogFixture::TearDown();
    }
    static int modulesTabs()
    {
        int n = 0;
        for (const auto& v : kx::shownEditorViews()) n += v->GetCaption() == QStringLiteral("Modules");
        return n;
    }
    QTemporaryDir dir;
    QString desktop;
};

} // namespace

TEST_F(ModulesEditViewTest, TheCommandOpensOneModulesTabAndReusesIt)
{
    ASSERT_EQ(modulesTabs(), 0);
    IPtr<TModulesEditView> first = ModulesViewEditView::ShowModulesView();
    ASSERT_TRUE(first);
    EXPECT_EQ(modulesTabs(), 1);
    ASSERT_NE(first->Frame(), nullptr);
    EXPECT_EQ(first->Frame()->objectName(), QStringLiteral("Modules"));
    IPtr<TModulesEditView> again = ModulesViewEditView::ShowModulesView();
    EXPECT_EQ(again.get(), first.get());
    EXPECT_EQ(modulesTabs(), 1);
    EXPECT_EQ(kx::editorArea()->tabText(kx::editorArea()->currentIndex()), QStringLiteral("Modules"));
}

TEST_F(ModulesEditViewTest, DesktopKeysRoundTripAndANeverShownTabSavesZeros)
{
    // Never shown, no layout: zeros.
    IPtr<TModulesEditView> hidden(new TModulesEditView(nullptr));
    hidden->SaveViewState(desktop, QStringLiteral("ModulesView"));
    {
        QSettings ini(desktop, QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("ModulesView"));
        EXPECT_EQ(ini.value(QStringLiteral("CompUnitPane")).toInt(), 0);
        EXPECT_EQ(ini.value(QStringLiteral("EntryPointPane")).toInt(), 0);
        EXPECT_EQ(ini.value(QStringLiteral("ModulePaneColumnCount")).toInt(), 0);
        EXPECT_FALSE(ini.contains(QStringLiteral("Column0Width")));
    }
    hidden = nullptr;

    // A shown tab with a sort column: the keys come back in a new desktop load.
    IPtr<TModulesEditView> view = ModulesViewEditView::ShowModulesView();
    view->Frame()->resize(700, 400);
    view->Frame()->HeaderClick(1);
    view->Frame()->HeaderClick(1);
    view->Frame()->ModulesTree()->setColumnWidth(2, 222);
    const QString saved = dir.filePath(QStringLiteral("saved-desktop.ini"));
    view->SaveViewState(saved, QStringLiteral("ModulesView"));
    kx::closeAllEditorViews();
    view = nullptr;
    IPtr<TModulesEditView> loaded = TModulesEditView::LoadViewState(saved, QStringLiteral("ModulesView"));
    ASSERT_TRUE(loaded && loaded->Frame());
    EXPECT_FALSE(loaded->LayoutWaiting());
    const auto l = loaded->Frame()->GetLayout();
    EXPECT_EQ(l.ModulePaneSortColumn, 1);
    EXPECT_EQ(l.ModulePaneSortDirection, 1);
    EXPECT_EQ(l.ModulePaneColumnWidths.value(2), 222);
}

TEST_F(ModulesEditViewTest, AnEditedDesktopIsClamped)
{
    {
        QSettings ini(desktop, QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("ModulesView"));
        ini.setValue(QStringLiteral("CompUnitPane"), -500);
        ini.setValue(QStringLiteral("EntryPointPane"), QStringLiteral("wide"));
        ini.setValue(QStringLiteral("ModulePaneColumnCount"), 1000000);
        ini.setValue(QStringLiteral("Column0Width"), -7);
        ini.setValue(QStringLiteral("Column1Width"), 140);
        ini.setValue(QStringLiteral("ModulePaneSortColumn"), 99);
        ini.setValue(QStringLiteral("ModulePaneSortDir"), 5);
    }
    IPtr<TModulesEditView> view = TModulesEditView::LoadViewState(desktop, QStringLiteral("ModulesView"));
    ASSERT_TRUE(view && view->Frame());
    const auto l = view->Frame()->GetLayout();
    EXPECT_EQ(l.ModulePaneColumnCount, 5);
    EXPECT_EQ(l.ModulePaneColumnWidths.value(0), 80); // negative: not applied
    EXPECT_EQ(l.ModulePaneColumnWidths.value(1), 140);
    EXPECT_EQ(l.ModulePaneSortColumn, -1); // no such column
    EXPECT_GT(l.CompUnitHeight, 0);
    // A second load applies to the open tab.
    EXPECT_EQ(TModulesEditView::LoadViewState(desktop, QStringLiteral("ModulesView")).get(), view.get());
    EXPECT_EQ(modulesTabs(), 1);
}

TEST_F(ModulesEditViewTest, TheTabClosesWithTheLastProcessOnlyWhenTheSettingSaysSo)
{
    for (const bool autoClose : {false, true}) {
        if (autoClose) DebugMgr().AutoCloseDebugViews << ModulesViewEditView::sModulesViewSetting;
        ModulesViewEditView::ShowModulesView();
        TProcess* a = debugger.NewProcess();
        TProcess* b = debugger.NewProcess();
        DebuggerKernel()->ntfyProcGone(a);
        EXPECT_EQ(modulesTabs(), 1) << autoClose; // one process is left
        DebuggerKernel()->ntfyProcGone(b);
        EXPECT_EQ(modulesTabs(), autoClose ? 0 : 1) << autoClose;
        DebugMgr().ReleaseGoneProcesses();
    }
}

TEST_F(ModulesEditViewTest, TheStartUpRegistersTheKindAndTheManagerMakesTheTab)
{
    using ModulesViewEditView::sModulesViewIdentifier;
    kx::resetMainMenu(true);
    ASSERT_FALSE(EditViewManager()->IsRegistered(sModulesViewIdentifier));
    CoreProCmd::ProductStartup();
    ASSERT_TRUE(EditViewManager()->IsRegistered(sModulesViewIdentifier));
    const int made = EditViewManager()->CreatedCount(sModulesViewIdentifier);
    CoreProCmd::Commands()->DebugModulesCommandExecute();
    EXPECT_EQ(EditViewManager()->CreatedCount(sModulesViewIdentifier), made + 1);
    EXPECT_EQ(modulesTabs(), 1);
    CoreProCmd::Commands()->DebugModulesCommandExecute(); // the open tab is reused
    EXPECT_EQ(EditViewManager()->CreatedCount(sModulesViewIdentifier), made + 1);

    // The desktop restores the kind through the manager, with its layout.
    kx::closeAllEditorViews();
    {
        QSettings ini(desktop, QSettings::IniFormat);
        ini.setValue(QStringLiteral("ModulesView/ModulePaneSortColumn"), 4);
        ini.setValue(QStringLiteral("ModulesView/ModulePaneSortDir"), 1);
    }
    ASSERT_TRUE(EditViewManager()->LoadViewState(sModulesViewIdentifier, desktop, QStringLiteral("ModulesView")));
    IPtr<TModulesEditView> restored = ModulesViewEditView::FindModulesView();
    ASSERT_TRUE(restored);
    ASSERT_NE(restored->Frame(), nullptr);
    EXPECT_EQ(restored->Frame()->GetLayout().ModulePaneSortColumn, 4);
    EXPECT_EQ(restored->Frame()->GetLayout().ModulePaneSortDirection, 1);
    restored = nullptr;

    // Unloading withdraws the kind: the manager makes no more Modules tabs.
    CoreProCmd::finalization();
    ClassExplorerModel::finalization();
    DebugMgr().AutoCloseDebugViews.removeAll(QStringLiteral("Modules View"));
    kx::resetMainMenu(true);
    EXPECT_FALSE(EditViewManager()->IsRegistered(sModulesViewIdentifier));
    EXPECT_FALSE(EditViewManager()->OpenView(sModulesViewIdentifier));
}
