// The main window's hooks into the workspace page, offscreen: views dock
// into the workspace panel and follow its size, New and a successful open
// hide the views and clear the tree (a failed open keeps them), and the
// Tools menu's Make Dictionary command, and the stand-alone window's hint
// timing.
#include "translationkernel/PolyxCmdLine.h"
#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxMainForm.h"
#include "translationkernel/PolyxStatusViews.h"
#include "translationkernel/PolyxStrs.h"
#include "translationkernel/PolyxWorkspace.h"

#include "loom/Dialogs.h"
#include "loom/Hints.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QProcess>
#include <QProcessEnvironment>
#include <QResizeEvent>
#include <QStyle>
#include <QTreeWidget>

#include "ScriptedDirFixture.h"
#include "tests/KernelTestSupport.h"

#include <kxtest/QtPrinters.h>

using kx::DialogScript;

namespace {

class MainFormWorkspaceTest : public ScriptedDirTest {
protected:
    QString project(const QString& name)
    {
        return write(name, "[Environment]\nLCID=1033\n[Extensions]\nx=DEU,$00000407,de\n[Files]\n1=a.wsq,\n");
    }
};

} // namespace

TEST_F(MainFormWorkspaceTest, ViewsDockIntoTheWorkspacePanelAndFollowItsSize)
{
    QWidget view; // a view of some translator, created before it is docked
    {
        TPolyxfrmMain form;
        ASSERT_TRUE(bool(GlobalConfigureChildForm));
        QWidget* panel = form.Workspace->pnlWorkspace;
        view.show();
        GlobalConfigureChildForm(&view, false);
        EXPECT_EQ(view.parentWidget(), panel);
        EXPECT_TRUE(view.isHidden());
        // The panel grows: every docked view fills it again.
        panel->resize(321, 123);
        QResizeEvent resized(panel->size(), QSize());
        QApplication::sendEvent(panel, &resized);
        EXPECT_EQ(view.geometry(), panel->rect());
        EXPECT_EQ(form.Workspace->frmPolyxProjectStatus->geometry(), panel->rect());
        // A view that is docked already is only sized.
        view.show();
        view.resize(5, 5);
        GlobalConfigureChildForm(&view, true);
        EXPECT_FALSE(view.isHidden());
        EXPECT_EQ(view.size(), QSize(321, 123));
        view.setParent(nullptr); // the view is not the window's to delete
    }
    EXPECT_FALSE(bool(GlobalConfigureChildForm)) << "the hook goes with the window";
}

TEST_F(MainFormWorkspaceTest, NewAndOpenHideTheViewsAndClearTheTreeAFailedOpenKeepsThem)
{
    TPolyxfrmMain form;
    TPolyxWorkspace& ws = *form.Workspace;
    auto showStatus = [&] {
        ws.BuildTree();
        ASSERT_GT(ws.tvWorkspace->topLevelItemCount(), 0);
        ws.SelectNode(ws.tvWorkspace->topLevelItem(0));
        ASSERT_FALSE(ws.frmPolyxProjectStatus->isHidden());
    };
    form.OpenFile(project(QStringLiteral("one.qdk")));
    showStatus();
    // A failed open changes nothing on the page.
    EXPECT_THROW(form.OpenFile(write(QStringLiteral("bad.txt"), "x")), EQDKException);
    EXPECT_GT(ws.tvWorkspace->topLevelItemCount(), 0);
    EXPECT_FALSE(ws.frmPolyxProjectStatus->isHidden());
    struct Case {
        const char* what;
        std::function<void()> run;
    } cases[] = {
        {"open", [&] { form.OpenFile(project(QStringLiteral("two.qdk"))); }},
        {"new", [&] { form.FileNewExecute(); }},
    };
    for (const Case& c : cases) {
        form.OpenFile(project(QStringLiteral("one.qdk")));
        showStatus();
        c.run();
        EXPECT_EQ(ws.tvWorkspace->topLevelItemCount(), 0) << c.what;
        EXPECT_TRUE(ws.frmPolyxProjectStatus->isHidden()) << c.what;
        EXPECT_TRUE(ws.frmPolyxExplorer->isHidden()) << c.what;
        EXPECT_EQ(ws.frmPolyxProjectStatus->Node(), nullptr) << c.what;
    }
}

TEST_F(MainFormWorkspaceTest, MakeDictionaryIsAToolsCommandOfTranslatorMode)
{
    TPolyxfrmMain form;
    EXPECT_EQ(form.OptionsMakeDictionary->text(), QStringLiteral("&Make Dictionary"));
    EXPECT_EQ(form.OptionsMakeDictionary->toolTip(), QStringLiteral("Make Dictionary"));
    EXPECT_EQ(form.OptionsMakeDictionary->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+M")));
    EXPECT_EQ(form.OptionsMakeDictionary->isVisible(), IsTranslatorMode());
    QMenu* tools = nullptr;
    for (QAction* a : form.menuBar()->actions())
        if (a->text() == QStringLiteral("&Tools")) tools = a->menu();
    ASSERT_NE(tools, nullptr);
    EXPECT_TRUE(tools->actions().contains(form.OptionsMakeDictionary));
    // Without a selected node the command asks for the file and stops there.
    DialogScript::push(mrCancel);
    form.OptionsMakeDictionary->trigger();
    const auto asked = DialogScript::asked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].kind, kx::DialogKind::SaveFile);
    EXPECT_TRUE(asked[0].filter.startsWith(QStringLiteral("Dictionary files (*.dct)")))
        << asked[0].filter.toStdString();
}

TEST_F(MainFormWorkspaceTest, TheStandAloneWindowShowsHintsAfterFiftyMillisecondsForTenSeconds)
{
    ASSERT_FALSE(InIDE);
    TPolyxfrmMain form;
    EXPECT_EQ(kx::HintPause(), 50);
    EXPECT_EQ(kx::HintHidePause(), 10000);
    EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 50);
}

// Translator mode is read once per process, from its command line: the
// case runs again in a child started with "-T", where the menus of the mode
// show once the command line (without -I or -E) has run; here, without the
// switch, they stay hidden.
TEST(TranslatorModeMenusTest, ShowWithoutABatchSwitchOnlyInTranslatorMode)
{
    const bool child = qEnvironmentVariableIsSet("KX_TRANSLATOR_MODE_CHILD");
    ASSERT_EQ(IsTranslatorMode(), child);
    {
        TPolyxfrmMain form;
        form.ExecuteCmdLine(child ? QStringList{QStringLiteral("-T")} : QStringList{});
        ASSERT_EQ(form.CmdLine()->Mode(), ecmNone);
        for (QAction* a : {form.TranslatorsMenu->menuAction(), form.OptionsMakeDictionary,
                           form.Workspace->MakeDictionary, form.Workspace->EggBuild, form.Workspace->RecreateXlat})
            EXPECT_EQ(a->isVisible(), child) << a->text().toStdString();
    }
    if (child) return;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KX_TRANSLATOR_MODE_CHILD"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    const ::testing::TestInfo* self = ::testing::UnitTest::GetInstance()->current_test_info();
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_filter=%1.%2")
                 .arg(QString::fromLatin1(self->test_suite_name()), QString::fromLatin1(self->name())),
             QStringLiteral("-T")});
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString out = QString::fromLocal8Bit(p.readAll());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
}
