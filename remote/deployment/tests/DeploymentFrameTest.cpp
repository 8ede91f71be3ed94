// The deployment view's widget offscreen: the nine columns, grey rows for
// missing local files, check boxes, header sort and the actions' rules.
#include "DeploymentTestSupport.h"

#include "shipmentmanager/DeploymentFrame.h"

#include "hostdesign/PlatformAPI.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Dialogs.h"

#include <QAction>
#include <QHeaderView>
#include <QTreeWidget>

namespace {

// Builds a project whose deployment list holds b.txt, present on disk, and a.txt, missing, loads
// it into a deployment frame and checks what the tree and the action buttons show. Both tests
// start from the state SetUp leaves, act through the tree's items and header, and read back the
// tree, the buttons or the project's deployment list.
class DeploymentFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kx::setKnownPlatforms(kx::standardPlatformNames());
        kx::DialogScript::clear();
        const QString folder = QFileInfo(p.project->GetFileName()).absolutePath();
        // Only b.txt is written, which leaves a.txt as a listed entry without a local file.
        writeText(folder + QStringLiteral("/b.txt"), "b");
        // b.txt is added before a.txt so that the listed order differs from the alphabetical one
        // and a sort becomes visible.
        for (const char* name : {"b.txt", "a.txt"}) {
            const auto f = p.deployment()->CreateFile(QStringLiteral("Debug"), QStringLiteral("Linux64"), QString::fromLatin1(name));
            f->SetDeploymentClass(QStringLiteral("File"));
            f->SetEnabled(QStringLiteral("Linux64"), true);
        }
        frame.InitializeData(p.project);
        // Platform comes first here and configuration second, the reverse of CreateFile above.
        frame.Controller().ConfigurationChanged(QStringLiteral("Linux64"), QStringLiteral("Debug"));
    }
    void TearDown() override
    {
        kx::DialogScript::clear();
        kx::closeAllProjects();
        kx::resetIDEServices();
    }
    QStringList column(int c) const
    {
        QStringList r;
        for (int i = 0; i < frame.vtFiles()->topLevelItemCount(); ++i) r << frame.vtFiles()->topLevelItem(i)->text(c);
        return r;
    }

    // Declared before the frame, so it is destroyed after it and outlives the widget that shows
    // it.
    TDeployProject p{QStringLiteral("Linux64")};
    TDeploymentFrame frame;
};

TEST_F(DeploymentFrameTest, ListsRowsWithTheirTextsAndGreyMissingFiles)
{
    QTreeWidget* tree = frame.vtFiles();
    ASSERT_EQ(tree->columnCount(), 9);
    EXPECT_EQ(tree->headerItem()->text(7), "Remote Status");
    EXPECT_EQ(column(colLocalName), (QStringList{"b.txt", "a.txt"}));
    EXPECT_EQ(column(colPlatforms), (QStringList{"[Linux64]", "[Linux64]"}));
    EXPECT_EQ(column(colRemoteStatus), (QStringList{"Not Connected", "Not Connected"}));
    // a.txt does not exist: grey; b.txt does.
    EXPECT_NE(tree->topLevelItem(0)->foreground(0).color(), tree->topLevelItem(1)->foreground(0).color());
    // One checked file that exists is enough for Deploy, even with a.txt missing.
    EXPECT_TRUE(frame.sbDeploy->isEnabled());
}

TEST_F(DeploymentFrameTest, CheckBoxesSortAndActionRules)
{
    QTreeWidget* tree = frame.vtFiles();
    EXPECT_FALSE(frame.sbDelete->isEnabled());
    EXPECT_FALSE(frame.sbCheckSelection->isEnabled());
    tree->topLevelItem(1)->setSelected(true);
    EXPECT_TRUE(frame.sbDelete->isEnabled());
    EXPECT_TRUE(frame.sbChangeOverwrite->isEnabled());

    // Unchecking b.txt (the only existing file) disables Deploy.
    tree->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(p.deployment()->GetFile(QStringLiteral("Debug"), QStringLiteral("Linux64"), QStringLiteral("b.txt"))
                     ->GetEnabled(QStringLiteral("Linux64")));
    // a.txt is still enabled in the list, but it has no local file to send.
    EXPECT_FALSE(frame.sbDeploy->isEnabled());

    // Emitting the signal stands in for a mouse click; the first click sorts ascending, the second
    // on the same column descending.
    emit tree->header()->sectionClicked(colLocalName);
    EXPECT_EQ(column(colLocalName), (QStringList{"a.txt", "b.txt"}));
    emit tree->header()->sectionClicked(colLocalName);
    EXPECT_EQ(column(colLocalName), (QStringList{"b.txt", "a.txt"}));
}

} // namespace
