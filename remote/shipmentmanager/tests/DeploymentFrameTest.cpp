// The deployment view's widget offscreen: the nine columns, grey rows for
// missing local files, check boxes, header sort and the actions' rules.
#include "DeploymentTestSupport.h"

#include "shipmentmanager/DeploymentFrame.h"

#include "hostdesign/PlatformAPI.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Dialogs.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QListWidget>
#include <QTreeWidget>

namespace {

// Checks that the deployment list and the widget showing it stay in step in both directions. The
// fixture puts two files into a project's list, only one of them present on disk, then gives the
// frame the project and after that the platform and configuration to show. The tests read the
// tree's cells and the enabled state of the actions. Changes made through a check box, a cell
// editor or a scripted dialog are then looked up in the file's Linux64 record or in the tree's
// cells.
class DeploymentFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kx::setKnownPlatforms(kx::standardPlatformNames());
        kx::DialogScript::clear();
        const QString folder = QFileInfo(p.project->GetFileName()).absolutePath();
        writeText(folder + QStringLiteral("/b.txt"), "b");
        // The files go in as b.txt, then a.txt, so that list order and ascending order differ and
        // the sort test can tell them apart. Only b.txt was written to disk; a.txt supplies the
        // row with a missing file.
        for (const char* name : {"b.txt", "a.txt"}) {
            const auto f = p.deployment()->CreateFile(QStringLiteral("Debug"), QStringLiteral("Linux64"),
                                                      QString::fromLatin1(name));
            f->SetDeploymentClass(QStringLiteral("File"));
            f->SetEnabled(QStringLiteral("Linux64"), true);
        }
        frame.InitializeData(p.project);
        // The platform comes first here and the configuration second, the reverse of CreateFile.
        // Both name what the two files were created under.
        frame.Controller().ConfigurationChanged(QStringLiteral("Linux64"), QStringLiteral("Debug"));
    }
    // Runs while frame and p still exist, since googletest destroys the fixture's members only
    // afterwards.
    void TearDown() override
    {
        kx::DialogScript::clear();
        kx::closeAllProjects();
        kx::resetIDEServices();
    }
    // Reads one column from top to bottom, so the result also tells the order of the rows.
    QStringList column(int c) const
    {
        QStringList r;
        for (int i = 0; i < frame.vtFiles()->topLevelItemCount(); ++i) r << frame.vtFiles()->topLevelItem(i)->text(c);
        return r;
    }

    TDeployProject p{QStringLiteral("Linux64")};
    // Declared after p and therefore destroyed before it, so the frame does not outlive the
    // project helper it was filled from.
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
    // One enabled file that exists is enough: b.txt keeps Deploy available although a.txt is
    // missing.
    EXPECT_TRUE(frame.sbDeploy->isEnabled());
    // Rows and header at least 20 high, and alike.
    EXPECT_GE(frame.DefaultNodeHeight(), 20);
    EXPECT_GE(frame.DefaultNodeHeight(), tree->fontMetrics().height());
    EXPECT_EQ(tree->header()->height(), frame.DefaultNodeHeight());
    EXPECT_GE(tree->itemDelegate()->sizeHint(QStyleOptionViewItem(), tree->model()->index(0, 0)).height(),
              frame.DefaultNodeHeight());
}

TEST_F(DeploymentFrameTest, CheckBoxesSortAndActionRules)
{
    QTreeWidget* tree = frame.vtFiles();
    EXPECT_FALSE(frame.sbDelete->isEnabled());
    EXPECT_FALSE(frame.sbCheckSelection->isEnabled());
    // Row 1 is a.txt, which has no local file: these two actions follow the selection, not the
    // state of the disk.
    tree->topLevelItem(1)->setSelected(true);
    EXPECT_TRUE(frame.sbDelete->isEnabled());
    EXPECT_TRUE(frame.sbChangeOverwrite->isEnabled());

    // Unchecking b.txt (the only existing file) disables Deploy.
    tree->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(p.deployment()
                     ->GetFile(QStringLiteral("Debug"), QStringLiteral("Linux64"), QStringLiteral("b.txt"))
                     ->GetEnabled(QStringLiteral("Linux64")));
    // a.txt is still enabled for Linux64 but missing on disk, so no row is left that could be
    // deployed.
    EXPECT_FALSE(frame.sbDeploy->isEnabled());

    emit tree->header()->sectionClicked(colLocalName);
    // Ascending after the first click, descending after the second. The descending order is also
    // the order the rows began in, so this first check is the one that proves a sort took place.
    EXPECT_EQ(column(colLocalName), (QStringList{"a.txt", "b.txt"}));
    emit tree->header()->sectionClicked(colLocalName);
    EXPECT_EQ(column(colLocalName), (QStringList{"b.txt", "a.txt"}));
}

TEST_F(DeploymentFrameTest, InPlaceEditorsAndThePlatformsButton)
{
    QTreeWidget* tree = frame.vtFiles();
    QAbstractItemDelegate* editors = tree->itemDelegate();
    const auto b = frame.Controller().Rows()[0];
    // Edits a cell of row 0 the way the view would: the delegate creates the editor, the text is
    // set, and setModelData commits it. Returns the entries the box offered before the edit.
    // Events are processed before returning, so that work posted by the commit is done when the
    // caller reads the record or the cell.
    auto edit = [&](int c, const QString& text) {
        const QModelIndex index = tree->model()->index(0, c);
        std::unique_ptr<QWidget> editor(editors->createEditor(tree->viewport(), QStyleOptionViewItem(), index));
        auto* box = qobject_cast<QComboBox*>(editor.get());
        EXPECT_TRUE(box) << c;
        if (!box) return QStringList();
        QStringList items;
        for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
        box->setCurrentText(text);
        editors->setModelData(editor.get(), tree->model(), index);
        QCoreApplication::processEvents();
        return items;
    };
    EXPECT_EQ(edit(colOverwrite, QStringLiteral("Never")), (QStringList{"Always", "Never"}));
    // The shown words stand for a flag: "Never" is stored as false.
    EXPECT_FALSE(b->GetOverwrite(QStringLiteral("Linux64")));
    EXPECT_EQ(column(colOverwrite).value(0), "Never");
    EXPECT_EQ(edit(colRemoteName, QStringLiteral("c.bin")), QStringList{""});
    EXPECT_EQ(b->GetRemoteName(QStringLiteral("Linux64")), "c.bin");
    edit(colRemotePath, QStringLiteral("data\\"));
    EXPECT_EQ(b->GetRemoteDir(QStringLiteral("Linux64")), "data\\");
    // The path went into the history list the next editor offers.
    EXPECT_TRUE(edit(colRemotePath, QStringLiteral("data\\")).contains("data\\"));
    // The local name is not editable in place, so the delegate returns no editor for that column.
    EXPECT_FALSE(
        editors->createEditor(tree->viewport(), QStyleOptionViewItem(), tree->model()->index(0, colLocalName)));

    // The Platforms button: Select Platforms, then the cell shows the change.
    Supports<IOTAProjectPlatforms>(p.project)->SetSupported(QStringLiteral("Android"), true);
    kx::DialogAnswer answer;
    answer.onForm = [](QWidget* form) {
        auto* list = form->findChild<QListWidget*>(QStringLiteral("cbPlatforms"));
        list->findItems(QStringLiteral("Android"), Qt::MatchExactly).first()->setCheckState(Qt::Checked);
    };
    answer.press = {QStringLiteral("BtnOK")};
    // The answer must be queued before EditPlatforms, which opens the form and returns only when
    // it is closed.
    kx::DialogScript::push(answer);
    EXPECT_TRUE(frame.EditPlatforms(b));
    QCoreApplication::processEvents();
    // Android was added to the existing Linux64 record, so it is listed second.
    EXPECT_EQ(column(colPlatforms).value(0), "[Linux64,Android]");
}

} // namespace
