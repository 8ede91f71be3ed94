// The classic explorer's main window, the explorer started as a person
// starts it: a closed alias is dragged onto the
// databases and becomes a saved copy, the copy's tables show in the Summary
// list as a list of names, and a table's rows on its Data page.
#include "ExplorerProgram.h"

#include "classicdbbrowser/DbExplFm.h"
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
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace journeys {
namespace {

// Drags over the object's node and drops there, as the mouse would.
void dropOn(DbExplFm::TDbExplorerForm* form, DbExplIF::TExploreObject* target)
{
    QTreeWidgetItem* node = form->EOToNode(target);
    ASSERT_NE(node, nullptr);
    QTreeWidget* tree = node->treeWidget();
    const QPoint at = tree->visualItemRect(node).center();
    std::unique_ptr<QMimeData> data(form->DragMimeData());
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(at, actions, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &enter);
    QDragMoveEvent move(at, actions, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &move);
    ASSERT_TRUE(move.isAccepted());
    QDropEvent drop(QPointF(at), actions, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &drop);
}

TEST(Journey, TheExplorersWindowCopiesADraggedAliasAndShowsItsTables)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString lite = dir.filePath(QStringLiteral("shop.sqlite"));
    kxtest::RunSqliteShell(lite, "CREATE TABLE orders (id INTEGER PRIMARY KEY, total NUMERIC);\n"
                                 "CREATE TABLE stock (id INTEGER PRIMARY KEY);\n"
                                 "INSERT INTO orders (total) VALUES (12.5), (7);\n");
    writeExplorerAliases(dir.filePath(QStringLiteral("vqe.cfg")),
                         {{QStringLiteral("Lite"), QStringLiteral("SQLITE"), {QStringLiteral("DATABASE NAME=") + lite}}});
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
    EXPECT_EQ(listed, (QStringList{QStringLiteral("orders"), QStringLiteral("stock")}));
    form->Select(tables->Children()->FindByName(QStringLiteral("orders")));
    form->ShowPage(QStringLiteral("Data"));
    EXPECT_EQ(form->TableGrid()->model()->rowCount(), 2);
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
    program.stop();
    kx::DialogScript::clear();
}

} // namespace
} // namespace journeys
