// The classic explorer's main window, the explorer started as a person
// starts it: a closed alias is dragged onto the
// databases and becomes a saved copy, the copy's tables show in the Summary
// list as a list of names, and a table's rows on its Data page.  A
// Firebird table dragged onto its database's tables becomes a copy with
// every column and its type once applied.
#include "ExplorerProgram.h"

#include "classicdbbrowser/DbExplFm.h"
#include "classicdbbrowser/DbSql.h"
#include "classicdbbrowser/ExplDbNodes.h"
#include "kxtest/SqliteShell.h"
#include "loom/DBGrids.h"
#include "loom/Dialogs.h"
#include "vqe/Session.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QListView>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace journeys {
namespace {

// Drags over the object's node and drops there, as the mouse would.
void dropOn(DbExplFm::TDbExplorerForm* form, DbExplIF::TExploreObject* target)
{
    // ASSERT_* returns only from the function it stands in, so a failure here ends the helper
    // while the calling test goes on to its own checks.
    QTreeWidgetItem* node = form->EOToNode(target);
    ASSERT_NE(node, nullptr);
    QTreeWidget* tree = node->treeWidget();
    // visualItemRect answers in the viewport's coordinates, which is why the point needs no
    // mapping and why the events below go to the viewport and not to the tree.
    const QPoint at = tree->visualItemRect(node).center();
    // The drag events keep only a pointer to this data, so it has to live until the drop has been
    // delivered; it is freed when the helper returns. StartDrag comes before this call in both
    // tests.
    std::unique_ptr<QMimeData> data(form->DragMimeData());
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(at, actions, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &enter);
    QDragMoveEvent move(at, actions, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &move);
    // Events sent directly arrive whatever the target answered, whereas a real drag drops only
    // where the last move was accepted. This check keeps that rule, so a refusing target fails
    // here.
    ASSERT_TRUE(move.isAccepted());
    QDropEvent drop(QPointF(at), actions, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &drop);
}

TEST(Journey, TheExplorersWindowCopiesADraggedAliasAndShowsItsTables)
{
    // Declared before the program, so it is destroyed after it, and the database and alias files
    // outlast the explorer even when an assertion leaves the test early.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString lite = dir.filePath(QStringLiteral("shop.sqlite"));
    kxtest::RunSqliteShell(lite, "CREATE TABLE orders (id INTEGER PRIMARY KEY, total NUMERIC);\n"
                                 "CREATE TABLE stock (id INTEGER PRIMARY KEY);\n"
                                 "INSERT INTO orders (total) VALUES (12.5), (7);\n");
    writeExplorerAliases(
        dir.filePath(QStringLiteral("vqe.cfg")),
        {{QStringLiteral("Lite"), QStringLiteral("SQLITE"), {QStringLiteral("DATABASE NAME=") + lite}}});
    // The dialog script is static state shared by the tests of one process; leftovers from another
    // test would spoil the check at the end that nothing was asked.
    kx::DialogScript::clear();
    ExplorerProgram program;
    ASSERT_TRUE(program.started()) << qPrintable(program.error());
    DbExplFm::TDbExplorerForm* form = program.form();
    ExplDb::TDatabases* databases = program.showTree<ExplDb::TDatabases>();
    ASSERT_NE(databases, nullptr);
    DbExplIF::TExploreObject* alias = databases->Children()->FindByName(QStringLiteral("Lite"));
    ASSERT_NE(alias, nullptr);

    // The closed alias dragged onto the databases: a saved copy.
    form->Select(alias);
    ASSERT_NE(form->StartDrag(form->CurrentTree()), nullptr);
    dropOn(form, databases);
    form->EndDrag();
    // "Lite" is taken, so the copy gets the name "Lite1". Asking the session and not just the tree
    // shows that the drop alone registered the alias, with no apply step.
    ASSERT_TRUE(Session().IsAlias(QStringLiteral("Lite1")));
    DbExplIF::TExploreObject* copy = databases->Children()->FindByName(QStringLiteral("Lite1"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(form->ActiveObject(), copy);

    // The copy's tables as a list of names, and a table's rows.
    ASSERT_TRUE(program.click(QStringLiteral("MOpen")));
    EXPECT_TRUE(copy->Active());
    DbExplIF::TExploreObject* tables = databases->Find(QStringLiteral("Lite1/Tables"));
    ASSERT_NE(tables, nullptr);
    form->Select(tables);
    form->SetViewStyle(DbExplFm::vsList);
    form->ShowPage(QStringLiteral("Summary"));
    QStringList listed;
    for (int i = 0; i < form->SummaryIcons()->model()->rowCount(); ++i)
        listed << form->SummaryIcons()->model()->index(i, 0).data().toString();
    // List equality also compares order, so "orders" has to come before "stock".
    EXPECT_EQ(listed, (QStringList{QStringLiteral("orders"), QStringLiteral("stock")}));
    form->Select(tables->Children()->FindByName(QStringLiteral("orders")));
    form->ShowPage(QStringLiteral("Data"));
    // The two rows were inserted through the file behind "Lite"; finding them under "Lite1" shows
    // that the copy kept the database path.
    EXPECT_EQ(form->TableGrid()->model()->rowCount(), 2);
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
    program.stop();
    kx::DialogScript::clear();
}

TEST(Journey, TheExplorersWindowCopiesADraggedFirebirdTableWithItsColumnTypes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Set before isql starts, because a child process inherits the environment as it is at that
    // moment; isql and the explorer then share one lock directory.
    qputenv("FIREBIRD_LOCK", QFile::encodeName(dir.path()));
    qputenv("FIREBIRD_TMP", QFile::encodeName(dir.path()));
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (isql.isEmpty()) GTEST_SKIP() << "Firebird: isql-fb (firebird3.0-utils) is not installed";
    const QString file = dir.filePath(QStringLiteral("shop.fdb"));
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(isql, {QStringLiteral("-q")});
    p.write(QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA';\n"
                           "CREATE TABLE CUSTOMERS (ID INTEGER NOT NULL, NAME VARCHAR(40), PRICE NUMERIC(4, 2));\n"
                           "COMMIT;\nQUIT;\n")
                .arg(file)
                .toUtf8());
    p.closeWriteChannel();
    // Waits up to two minutes. The result is not looked at, since the existence of the file
    // decides below whether the test can run.
    p.waitForFinished(120000);
    if (!QFile::exists(file)) GTEST_SKIP() << "Firebird: the embedded engine cannot make a database";
    writeExplorerAliases(dir.filePath(QStringLiteral("vqe.cfg")),
                         {{QStringLiteral("Fb"),
                           QStringLiteral("QUILLITE"),
                           {QStringLiteral("DATABASE NAME=") + file, QStringLiteral("USER NAME=SYSDBA")}}});
    kx::DialogScript::clear();
    ExplorerProgram program;
    ASSERT_TRUE(program.started()) << qPrintable(program.error());
    DbExplFm::TDbExplorerForm* form = program.form();
    ExplDb::TDatabases* databases = program.showTree<ExplDb::TDatabases>();
    ASSERT_NE(databases, nullptr);
    DbExplIF::TExploreObject* alias = databases->Children()->FindByName(QStringLiteral("Fb"));
    ASSERT_NE(alias, nullptr);
    form->Select(alias);
    ASSERT_TRUE(program.click(QStringLiteral("MOpen")));
    DbExplIF::TExploreObject* tables = databases->Find(QStringLiteral("Fb/Tables"));
    DbExplIF::TExploreObject* customers = databases->Find(QStringLiteral("Fb/Tables/CUSTOMERS"));
    ASSERT_TRUE(tables && customers);

    // The table dragged onto the tables: a new copy, applied with the toolbar.
    form->Select(customers);
    ASSERT_NE(form->StartDrag(form->CurrentTree()), nullptr);
    dropOn(form, tables);
    form->EndDrag();
    DbExplIF::TExploreObject* copy = tables->Children()->FindByName(QStringLiteral("CUSTOMERS1"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(form->ActiveObject(), copy);
    // The copy's node is in the tree before this click; the catalogue query below needs the table
    // itself, so the apply comes first.
    form->ToolButton(QStringLiteral("SBApply"))->click();
    EXPECT_EQ(copy->State(), DbExplIF::esOld);
    auto* fb = dynamic_cast<DbSql::TDbSQL*>(alias);
    ASSERT_NE(fb, nullptr);
    // Each column becomes "name type length scale", joined by semicolons in field order. TRIM
    // removes the padding of catalogue names, and COALESCE turns the missing length of a number
    // into 0. Type 8 is INTEGER and 37 is VARCHAR, here of 40 characters. NUMERIC(4, 2) is stored
    // as a SMALLINT, type 7, with scale -2, hence "PRICE 7 0 -2".
    EXPECT_EQ(
        fb->QueryForString(QStringLiteral(
            "SELECT LIST(t, ';') FROM (SELECT TRIM(rf.RDB$FIELD_NAME) || ' ' || f.RDB$FIELD_TYPE || ' ' ||"
            " COALESCE(f.RDB$CHARACTER_LENGTH, 0) || ' ' || f.RDB$FIELD_SCALE AS t FROM RDB$RELATION_FIELDS rf"
            " JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE WHERE rf.RDB$RELATION_NAME = 'CUSTOMERS1'"
            " ORDER BY rf.RDB$FIELD_POSITION)")),
        QStringLiteral("ID 8 0 0;NAME 37 40 0;PRICE 7 0 -2"));
    // No answer was queued in this test, so the drop and the apply are both expected to go through
    // without a question.
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
    program.stop();
    kx::DialogScript::clear();
}

} // namespace
} // namespace journeys
