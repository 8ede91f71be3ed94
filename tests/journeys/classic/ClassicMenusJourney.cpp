// The classic explorer's menus and dictionary add-on, the explorer started
// as a person starts it: its window has its full menus
// and the Dictionary menu its add-ons show; the Object menu follows a SQLite
// table's attributes and the View menu's Refresh finds a table dropped
// behind the explorer's back gone; a dictionary is made through the
// Dictionary menu's dialog; an alias's Object menu offers the version list,
// whose Help, like the Help menu's Contents, asks the host's help; a person
// edits a table's text in the Blob Explorer, posts it with the navigator and
// finds it in the table after a refresh, then deletes a row with the data
// popup's Ctrl+Del and the sqlite3 client no longer finds it; the query
// popup's Filter narrows a script's result without running it again.
#include "ExplorerProgram.h"

#include "classicdbbrowser/DbBlobFm.h"
#include "classicdbbrowser/DbExplFm.h"
#include "classicdbbrowser/DbExplMenus.h"
#include "classicdbbrowser/ExplDbNodes.h"
#include "hostdesign/HelpAPI.h"
#include "kxtest/SqliteShell.h"
#include "loom/DBGrids.h"
#include "loom/Dialogs.h"
#include "vqe/Session.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace journeys {
namespace {

TEST(Journey, TheExplorersMenusRefreshATableSetAndMakeADictionary)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString lite = dir.filePath(QStringLiteral("shop.sqlite"));
    kxtest::RunSqliteShell(lite, "CREATE TABLE orders (id INTEGER PRIMARY KEY, memo TEXT);\n"
                                 "INSERT INTO orders VALUES (1, 'call back'), (2, 'ship it');\n"
                                 "CREATE TABLE stock (id INTEGER);\n");
    writeExplorerAliases(
        dir.filePath(QStringLiteral("vqe.cfg")),
        {{QStringLiteral("Lite"), QStringLiteral("SQLITE"), {QStringLiteral("DATABASE NAME=") + lite}}});
    kx::DialogScript::clear();
    // Editing database objects is switched on from the command line.
    ExplorerProgram program({QStringLiteral("-EnableEdits")});
    ASSERT_TRUE(program.started()) << qPrintable(program.error());
    DbExplFm::TDbExplorerForm* form = program.form();
    auto* commands = DbExplMenus::TExplorerCommands::Of(form);
    ASSERT_NE(commands, nullptr);
    // The package's definitions name a dictionary: its menu shows.
    EXPECT_TRUE(form->MenuItem(QStringLiteral("MDictionary"))->Visible());
    EXPECT_TRUE(form->MenuItem(QStringLiteral("MQuery"))->Visible());

    ExplDb::TDatabases* databases = program.showTree<ExplDb::TDatabases>();
    ASSERT_NE(databases, nullptr);
    databases->Find(QStringLiteral("Lite"))->Open();
    DbExplIF::TExploreObject* orders = databases->Find(QStringLiteral("Lite/Tables/orders"));
    ASSERT_NE(orders, nullptr);
    form->Select(orders);
    ASSERT_EQ(form->ActiveObject(), orders);
    // The table's items follow its attributes: it refreshes but is not
    // deleted in place; no registered action is offered for it.
    form->MenuItem(QStringLiteral("MObject"))->OnPopup(nullptr);
    EXPECT_EQ(form->MenuItem(QStringLiteral("MDelete"))->Enabled(), orders->Attributes().contains(DbExplIF::eaDelete));
    EXPECT_EQ(form->MenuItem(QStringLiteral("MRefresh"))->Enabled(),
              orders->Attributes().contains(DbExplIF::eaRefresh));
    EXPECT_FALSE(form->MenuItem(QStringLiteral("MActionsSep"))->Visible());
    // Refresh finds the table the sqlite client dropped gone.
    kxtest::RunSqliteShell(lite, "DROP TABLE stock;\n");
    form->Select(databases->Find(QStringLiteral("Lite/Tables")));
    form->MenuItem(QStringLiteral("MView"))->OnPopup(nullptr);
    ASSERT_TRUE(form->MenuItem(QStringLiteral("MRefresh"))->Enabled());
    form->MenuItem(QStringLiteral("MRefresh"))->Click();
    EXPECT_EQ(databases->Find(QStringLiteral("Lite/Tables/stock")), nullptr);
    EXPECT_NE(databases->Find(QStringLiteral("Lite/Tables/orders")), nullptr);
    EXPECT_EQ(form->UpdateCount(), 0);

    // The order's memo edited in the Blob Explorer, posted with the
    // navigator, is in the table after a refresh.
    form->Select(databases->Find(QStringLiteral("Lite/Tables/orders")));
    form->ShowPage(QStringLiteral("Data"));
    TDBGrid* grid = form->TableGrid();
    ASSERT_EQ(grid->model()->rowCount(), 2);
    grid->setCurrentIndex(grid->model()->index(0, 1));
    form->MenuItem(QStringLiteral("MBlobExplorer"))->Click();
    DbBlobFm::TBlobForm* viewer = commands->BlobViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->Caption(), QStringLiteral("Column: memo"));
    ASSERT_EQ(viewer->Memo()->toPlainText(), QStringLiteral("call back"));
    viewer->Memo()->moveCursor(QTextCursor::End);
    for (const QChar c : QStringLiteral(" on Monday")) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(viewer->Memo(), &press);
    }
    QToolButton* post = form->Navigator()->Button(nbPost);
    ASSERT_TRUE(post->isEnabled());
    post->click();
    EXPECT_FALSE(post->isEnabled());
    form->MenuItem(QStringLiteral("MBlobExplorer"))->Click();
    EXPECT_EQ(commands->BlobViewer(), nullptr);
    form->MenuItem(QStringLiteral("MView"))->OnPopup(nullptr);
    form->MenuItem(QStringLiteral("MRefresh"))->Click();
    form->ShowPage(QStringLiteral("Data"));
    grid = form->TableGrid();
    ASSERT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(grid->model()->index(0, 1).data().toString(), QStringLiteral("call back on Monday"));
    EXPECT_EQ(kxtest::RunSqliteShell(lite, "SELECT memo FROM orders WHERE id = 1;"),
              QStringLiteral("call back on Monday\n"));

    // The first order deleted from the focused grid with Ctrl+Del (the data
    // popup's hidden "Delete"), after the grid's question.
    form->Widget()->activateWindow();
    QApplication::setActiveWindow(form->Widget());
    grid->setCurrentIndex(grid->model()->index(0, 0));
    grid->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), grid);
    TMenuItem* deleteRow = form->MenuItem(QStringLiteral("PMTDeleteRow"));
    ASSERT_NE(deleteRow, nullptr);
    EXPECT_EQ(deleteRow->ShortCut(), ShortCut(Qt::Key_Delete, Qt::ControlModifier));
    kx::DialogScript::clear();
    kx::DialogScript::push(mrYes);
    deleteRow->Click();
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_EQ(kx::DialogScript::asked()[0].text, QStringLiteral("Delete record?"));
    ASSERT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(grid->model()->index(0, 1).data().toString(), QStringLiteral("ship it"));
    EXPECT_EQ(kxtest::RunSqliteShell(lite, "SELECT id, memo FROM orders;"), QStringLiteral("2|ship it\n"));

    // An alias offers the version list among its object actions.
    form->Select(databases->Find(QStringLiteral("Lite")));
    form->MenuItem(QStringLiteral("MObject"))->OnPopup(nullptr);
    EXPECT_TRUE(form->MenuItem(QStringLiteral("MActionsSep"))->Visible());
    TMenuItem* objectMenu = form->MenuItem(QStringLiteral("MObject"));
    TMenuItem* versions = objectMenu->Find(QStringLiteral("&Version Information..."));
    ASSERT_NE(versions, nullptr);
    EXPECT_EQ(objectMenu->Find(QStringLiteral("&VQE Administrator...")), nullptr);
    kx::DialogScript::clear();
    kx::resetHelp();
    // Its Help button asks the host's help for the list's topic.
    kx::DialogAnswer help;
    help.press = {QStringLiteral("HelpBtn")};
    kx::DialogScript::push(help);
    versions->Click();
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_EQ(kx::DialogScript::asked()[0].caption, QStringLiteral("VQE Version Information"));
    EXPECT_EQ(kx::DialogScript::asked()[0].helpContext, 4016);
    EXPECT_EQ(kx::helpShown(), QStringList{QStringLiteral("context 4016")});
    // The Help menu's Contents asks it for the window's topic.
    form->MenuItem(QStringLiteral("MContents"))->Click();
    EXPECT_EQ(kx::helpShown(), (QStringList{QStringLiteral("context 4016"), QStringLiteral("context 1000")}));

    // The query popup's Filter item keeps the rows of the script's result
    // that hold; the script is not run again.
    form->ShowPage(QStringLiteral("Enter SQL"));
    // The program's window takes a "---" line between statements.
    form->QueryMemo()->setPlainText(
        QStringLiteral("INSERT INTO orders VALUES (3, 'pack it')\n---\nSELECT id, memo FROM orders ORDER BY id"));
    form->QueryMemo()->document()->setModified(true);
    form->ExecuteQuery();
    ASSERT_EQ(form->QueryGrid()->model()->rowCount(), 2);
    TMenuItem* queryFilter = form->MenuItem(QStringLiteral("PMQFilter"));
    ASSERT_TRUE(queryFilter->Visible());
    kx::DialogScript::clear();
    kx::DialogAnswer filter;
    filter.onForm = [](QWidget* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("FilterEdit"))->setText(QStringLiteral("memo LIKE 'pack%'"));
    };
    filter.press = {QStringLiteral("OKBtn")};
    kx::DialogScript::push(filter);
    queryFilter->Click();
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    ASSERT_EQ(form->QueryGrid()->model()->rowCount(), 1);
    EXPECT_EQ(form->QueryGrid()->model()->index(0, 1).data().toString(), QStringLiteral("pack it"));
    EXPECT_EQ(kxtest::RunSqliteShell(lite, "SELECT count(*) FROM orders;"), QStringLiteral("2\n"));

    // A new dictionary in the SQLite database through the Dictionary menu.
    kx::DialogScript::clear();
    kx::DialogAnswer create;
    create.onForm = [](QWidget* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("DRName"))->setText(QStringLiteral("Shop rules"));
        dialog->findChild<QComboBox*>(QStringLiteral("DbList"))->setCurrentText(QStringLiteral("Lite"));
    };
    create.press = {QStringLiteral("OKBtn")};
    kx::DialogScript::push(create);
    form->MenuItem(QStringLiteral("MDRNew"))->Click();
    EXPECT_TRUE(Session().FindDictionary(QStringLiteral("Shop rules")));
    EXPECT_EQ(kxtest::RunSqliteShell(lite, "SELECT count(*) FROM sqlite_master WHERE name LIKE 'VQESDD%';"),
              QStringLiteral("6\n"));
    EXPECT_EQ(form->UpdateCount(), 0);
    kx::DialogScript::clear();
}

} // namespace
} // namespace journeys
