// Journey: the Data Explorer in the running host.  Its window docks in the
// main window and the View command shows it; the veVizeriv root lists the
// drivers of the registration packages over the registry files; a person
// expands a SQLite connection down to a table's indexes and fields (the
// connection's picture follows connect and close), views a table's rows
// in an editor tab, opens the SQL window, views the same rows through the
// DadoVAD definition and edits that definition in its connection editor,
// designs a new table that the tree then shows, drops
// it again, sees a selected connection in the Object Inspector with its
// passwords masked, and the drivers of the registration package go with it when
// it is unloaded and come back when it is loaded.
#include "JourneyHost.h"
#include "JourneySteps.h"

#include "dbservers/DbServers.h"

#include "hostcore/PackageLoader.h"
#include "hostdesign/DataExplorerAPI.h"
#include "hostdesign/DesktopForms.h"
#include "hostdesign/EditorViews.h"
#include "hostdesign/ObjectInspector.h"
#include "hostdesign/ToolsAPI.h"
#include "kxtest/SqliteShell.h"
#include "loom/Dialogs.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>

namespace journeys {
namespace {

void writeFile(const QString& file, const QString& text)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

// The explorer's tree as a person sees it.
struct Explorer {
    QTreeView* view = nullptr;
    QAbstractItemModel* model() const { return view->model(); }

    QStringList children(const QModelIndex& parent) const
    {
        view->expand(parent);
        QApplication::processEvents();
        QStringList texts;
        for (int r = 0; r < model()->rowCount(parent); ++r) texts << model()->index(r, 0, parent).data().toString();
        return texts;
    }
    // The node of a path of texts ("veVizeriv/Sqlite/Shop"), each parent
    // expanded on the way; invalid when one is missing.
    QModelIndex at(const QString& path) const
    {
        QModelIndex node;
        for (const QString& text : path.split(u'/')) {
            if (node.isValid()) {
                view->expand(node);
                QApplication::processEvents();
            }
            QModelIndex found;
            for (int r = 0; r < model()->rowCount(node) && !found.isValid(); ++r)
                if (model()->index(r, 0, node).data().toString() == text) found = model()->index(r, 0, node);
            if (!found.isValid()) return {};
            node = found;
        }
        return node;
    }
    // Right-clicks the node and chooses the caption from its menu; false
    // when the menu has no such enabled, visible entry.
    bool choose(const QModelIndex& node, const QString& caption) const
    {
        view->scrollTo(node);
        view->setCurrentIndex(node);
        emit view->customContextMenuRequested(view->visualRect(node).center());
        QMenu* menu = view->parentWidget()->findChild<QMenu*>(QString(), Qt::FindDirectChildrenOnly);
        if (!menu) return false;
        for (QAction* a : menu->actions()) {
            if (a->text() == caption && a->isVisible() && a->isEnabled()) {
                menu->close();
                a->trigger();
                QApplication::processEvents();
                return true;
            }
        }
        menu->close();
        return false;
    }
};

const QString kShopPassword = QStringLiteral("shop-Pw!41");
const QString kShopDSPassword = QStringLiteral("shop-DS!42");

QStringList gMessages;
void keepMessage(QtMsgType, const QMessageLogContext&, const QString& text) { gMessages << text; }

QWidget* tab(const QString& caption)
{
    QTabWidget* tabs = kx::editorArea();
    for (int i = 0; tabs && i < tabs->count(); ++i)
        if (tabs->tabText(i) == caption) return tabs->widget(i);
    return nullptr;
}

TEST(Journey, TheDataExplorerExploresAndEditsASqliteConnection)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString db = work.filePath(QStringLiteral("shop.sqlite"));
    kxtest::RunSqliteShell(db, "CREATE TABLE Orders (Id INTEGER PRIMARY KEY, Total NUMERIC(10,2));\n"
                               "CREATE INDEX IX_Total ON Orders (Total);\n"
                               "INSERT INTO Orders VALUES (1, 150), (2, 20);\n"
                               // The table "KEEP" (its quotes part of the name) beside KEEP.
                               "CREATE TABLE \"\"\"KEEP\"\"\" (Id INTEGER PRIMARY KEY, \"x\"\"; --\" TEXT);\n"
                               "INSERT INTO \"\"\"KEEP\"\"\" VALUES (1, 'one');\n"
                               "CREATE TABLE KEEP (Id INTEGER PRIMARY KEY);\nINSERT INTO KEEP VALUES (1), (2), (3);\n");
    writeFile(work.filePath(QStringLiteral("connections.vvreg")),
              QStringLiteral("[Shop]\nDriverName=Sqlite\nDatabase=%1\nPassword=%2\nDSAuthenticationPassword=%3\n")
                  .arg(db, kShopPassword, kShopDSPassword));
    writeFile(work.filePath(QStringLiteral("drivers.vvreg")),
              QStringLiteral("[Installed Drivers]\nSqlite=1\nMySQL=1\nQuillite=1\n"));
    qputenv("KPX_VEVIZERIV_CONNECTIONS", QFile::encodeName(work.filePath(QStringLiteral("connections.vvreg"))));
    qputenv("KPX_VEVIZERIV_DRIVERS", QFile::encodeName(work.filePath(QStringLiteral("drivers.vvreg"))));
    writeFile(work.filePath(QStringLiteral("definitions.dvdef")),
              QStringLiteral("[Shop DV]\nDriverID=SQLite\nDatabase=%1\n").arg(db));
    qputenv("KPX_DADOVAD_DEFINITIONS", QFile::encodeName(work.filePath(QStringLiteral("definitions.dvdef"))));
    kx::DialogScript::clear();

    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    host.app().showMainWindow();
    ASSERT_TRUE(Supports<IOTADataExplorerService>(KestrixIDEServices())) << "the data-explorer service is added";
    EXPECT_EQ(piTables, 11);

    // View > Data Explorer shows the docked window.
    ASSERT_TRUE(host.click(QStringLiteral("ViewDataExplorerMenuItem")));
    TDockableToolbarForm* form = nullptr;
    for (TDockableToolbarForm* f : kx::dockableToolbarForms())
        if (f->DeskSection() == QLatin1String("DataExplorerContainer")) form = f;
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->Visible());
    ASSERT_TRUE(form->DockWidget());
    EXPECT_EQ(form->DockWidget()->parentWidget(), kx::hostMainWindow());
    Explorer e;
    e.view = form->Widget()->findChild<QTreeView*>(QStringLiteral("VirtualStringTree1"));
    ASSERT_TRUE(e.view);

    // Both roots; the DadoVAD definition lists the same tables.
    EXPECT_EQ(e.children(QModelIndex()), QStringList({"veVizeriv", "DadoVAD"}));
    EXPECT_EQ(e.children(e.at(QStringLiteral("DadoVAD/SQLite/Shop DV/Tables"))),
              QStringList({"\"\"\"KEEP\"\"\"", "KEEP", "Orders"}));

    // The root and the drivers; the connection closed until its lists are read.
    const QModelIndex root = e.at(QStringLiteral("veVizeriv"));
    ASSERT_TRUE(root.isValid());
    const QStringList drivers = e.children(root);
    for (const char* d : {"Sqlite", "MySQL", "Quillite Server"})
        EXPECT_TRUE(drivers.contains(QString::fromLatin1(d))) << d << " in " << drivers.join(',').toStdString();
    QModelIndex shop = e.at(QStringLiteral("veVizeriv/Sqlite/Shop"));
    ASSERT_TRUE(shop.isValid());
    const qint64 closedPicture = shop.data(Qt::DecorationRole).value<QIcon>().cacheKey();
    EXPECT_EQ(e.children(shop), QStringList({"Tables", "Views", "Procedures"}));
    EXPECT_EQ(e.children(e.at(QStringLiteral("veVizeriv/Sqlite/Shop/Tables"))),
              QStringList({"\"\"\"KEEP\"\"\"", "KEEP", "Orders"}));
    EXPECT_EQ(e.children(e.at(QStringLiteral("veVizeriv/Sqlite/Shop/Tables/Orders"))),
              QStringList({"Indices", "Id", "Total"}));
    EXPECT_EQ(e.children(e.at(QStringLiteral("veVizeriv/Sqlite/Shop/Tables/Orders/Indices"))),
              QStringList({"IX_Total"}));
    shop = e.at(QStringLiteral("veVizeriv/Sqlite/Shop"));
    EXPECT_NE(shop.data(Qt::DecorationRole).value<QIcon>().cacheKey(), closedPicture) << "connected";

    // Selecting the connection shows it in the Object Inspector (View >
    // Object Inspector): its parameters as rows, the two passwords masked
    // and never logged.
    {
        TObjectInspector* inspector = showObjectInspector(host);
        ASSERT_TRUE(inspector);
        gMessages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
        e.view->setCurrentIndex(shop);
        QApplication::processEvents();
        TInspectorRows& r = inspector->Rows();
        ASSERT_GE(r.Find(QStringLiteral("ConnectionName")), 0) << "the selected connection is shown";
        EXPECT_EQ(r.Value(r.Find(QStringLiteral("ConnectionName"))), QStringLiteral("Shop"));
        r.Expand(r.Find(QStringLiteral("Properties")));
        ASSERT_GE(r.Find(QStringLiteral("Properties.Database")), 0);
        EXPECT_EQ(r.Value(r.Find(QStringLiteral("Properties.Database"))), db);
        QStringList shown;
        for (int i = 0; i < r.Count(); ++i) shown << r.At(i).Path + u'=' + r.Value(i);
        for (const char* secret : {"Properties.Password=********", "Properties.DSAuthenticationPassword=********"})
            EXPECT_TRUE(shown.contains(QString::fromLatin1(secret)))
                << secret << " in " << shown.join(' ').toStdString();
        qInstallMessageHandler(previous);
        for (const QString& line : gMessages + shown)
            EXPECT_FALSE(line.contains(kShopPassword) || line.contains(kShopDSPassword)) << line.toStdString();
        kx::PropInspServices()->SetSelection(nullptr);
    }

    // View: the rows in an editor tab; a second View brings it forward.
    ASSERT_TRUE(e.choose(e.at(QStringLiteral("veVizeriv/Sqlite/Shop/Tables/Orders")), QStringLiteral("&View")));
    QWidget* rows = tab(QStringLiteral("Shop: View Orders"));
    ASSERT_TRUE(rows);
    auto* grid = rows->findChild<QTableView*>();
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->model()->rowCount(), 2);
    const int tabs = kx::editorArea()->count();
    ASSERT_TRUE(e.choose(e.at(QStringLiteral("veVizeriv/Sqlite/Shop/Tables/Orders")), QStringLiteral("&View")));
    EXPECT_EQ(kx::editorArea()->count(), tabs);

    // View on the table "KEEP" in both trees: its own row and its column
    // named as it is (KEEP has three rows).
    for (const char* path :
         {"veVizeriv/Sqlite/Shop/Tables/\"\"\"KEEP\"\"\"", "DadoVAD/SQLite/Shop DV/Tables/\"\"\"KEEP\"\"\""}) {
        SCOPED_TRACE(path);
        const int before = kx::editorArea()->count();
        ASSERT_TRUE(e.choose(e.at(QString::fromUtf8(path)), QStringLiteral("&View")));
        ASSERT_EQ(kx::editorArea()->count(), before + 1);
        auto* keepGrid = kx::editorArea()->widget(before)->findChild<QTableView*>();
        ASSERT_TRUE(keepGrid);
        EXPECT_EQ(keepGrid->model()->rowCount(), 1);
        EXPECT_EQ(keepGrid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("x\"; --"));
    }

    // SQL Window: an editor tab with the SQL memo.
    ASSERT_TRUE(e.choose(e.at(QStringLiteral("veVizeriv/Sqlite/Shop")), QStringLiteral("SQL &Window")));
    EXPECT_TRUE(tab(QStringLiteral("Shop: SQL Window"))) << "the SQL window opens as a tab";

    // DadoVAD: View shows the same rows in the DadoVAD frame's tab.
    ASSERT_TRUE(e.choose(e.at(QStringLiteral("DadoVAD/SQLite/Shop DV/Tables/Orders")), QStringLiteral("&View")));
    QWidget* dvRows = tab(QStringLiteral("Shop DV: View Orders"));
    ASSERT_TRUE(dvRows);
    auto* dvGrid = dvRows->findChild<QTableView*>();
    ASSERT_TRUE(dvGrid);
    EXPECT_EQ(dvGrid->model()->rowCount(), 2);

    // DadoVAD: Modify opens the connection editor on the definition's
    // parameters; a row added there is saved to the definitions file.
    QStringList shown;
    kx::DialogAnswer edit;
    edit.result = mrCancel;
    edit.onForm = [&shown](QWidget* f) {
        auto* g = f->findChild<QTableWidget*>();
        ASSERT_TRUE(g);
        for (int r = 0; r < g->rowCount(); ++r) shown << g->item(r, 0)->text() + u'=' + g->item(r, 1)->text();
        auto* add = f->findChild<QPushButton*>(QStringLiteral("ButtonAdd"));
        ASSERT_TRUE(add);
        add->click();
        g->item(g->rowCount() - 1, 0)->setText(QStringLiteral("LockingMode"));
        g->item(g->rowCount() - 1, 1)->setText(QStringLiteral("Normal"));
    };
    edit.press = QStringList({QStringLiteral("OK")});
    kx::DialogScript::push(edit);
    ASSERT_TRUE(e.choose(e.at(QStringLiteral("DadoVAD/SQLite/Shop DV")), QStringLiteral("&Modify")));
    EXPECT_EQ(shown, QStringList({QStringLiteral("DriverID=SQLite"), QStringLiteral("Database=") + db}));
    EXPECT_EQ(kx::DialogScript::asked().value(0).caption, "Shop DV");
    {
        QFile defs(work.filePath(QStringLiteral("definitions.dvdef")));
        ASSERT_TRUE(defs.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromUtf8(defs.readAll()).contains(QStringLiteral("LockingMode=Normal")));
    }

    // New Table: a designer tab; Save asks for the name, creates the table
    // and the tree shows it.
    ASSERT_TRUE(e.choose(e.at(QStringLiteral("veVizeriv/Sqlite/Shop/Tables")), QStringLiteral("&New Table")));
    QWidget* designer = tab(QStringLiteral("Shop: New Table 1"));
    ASSERT_TRUE(designer);
    auto* name = designer->findChild<QLineEdit*>(QStringLiteral("EditName"));
    auto* type = designer->findChild<QComboBox*>(QStringLiteral("ComboBoxTypes"));
    ASSERT_TRUE(name && type);
    name->setText(QStringLiteral("Code"));
    type->setCurrentIndex(type->findText(QStringLiteral("INTEGER")));
    kx::DialogScript::push(kx::DialogAnswer{.result = mrOk, .text = QStringLiteral("Things")});
    designer->findChild<QToolButton*>(QStringLiteral("ButtonSave"))->click();
    QApplication::processEvents();
    EXPECT_EQ(kxtest::RunSqliteShell(db, "SELECT name FROM pragma_table_info('Things');").trimmed(), "Code");
    EXPECT_TRUE(tab(QStringLiteral("Shop: Alter Things"))) << "the tab is renamed";
    EXPECT_EQ(e.children(e.at(QStringLiteral("veVizeriv/Sqlite/Shop/Tables"))),
              QStringList({"\"\"\"KEEP\"\"\"", "KEEP", "Orders", "Things"}));

    // Drop: the table and its node go, without a question.
    ASSERT_TRUE(e.choose(e.at(QStringLiteral("veVizeriv/Sqlite/Shop/Tables/Things")), QStringLiteral("&Drop")));
    EXPECT_EQ(kxtest::RunSqliteShell(db, "SELECT count(*) FROM sqlite_master WHERE name = 'Things';").trimmed(), "0");
    EXPECT_EQ(e.children(e.at(QStringLiteral("veVizeriv/Sqlite/Shop/Tables"))),
              QStringList({"\"\"\"KEEP\"\"\"", "KEEP", "Orders"}));

    // The table "KEEP" (its quotes part of its name) shows its own columns,
    // and Drop drops that table: KEEP keeps its three rows.
    const QString quotedKeep = QStringLiteral("veVizeriv/Sqlite/Shop/Tables/\"\"\"KEEP\"\"\"");
    const QStringList keepChildren = e.children(e.at(quotedKeep));
    EXPECT_EQ(keepChildren.mid(std::max<qsizetype>(0, keepChildren.size() - 2)), QStringList({"Id", "x\"; --"}))
        << keepChildren.join(u',').toStdString();
    ASSERT_TRUE(e.choose(e.at(quotedKeep), QStringLiteral("&Drop")));
    EXPECT_EQ(
        kxtest::RunSqliteShell(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name;").trimmed(),
        "KEEP\nOrders");
    EXPECT_EQ(kxtest::RunSqliteShell(db, "SELECT count(*) FROM KEEP;").trimmed(), "3");
    EXPECT_EQ(e.children(e.at(QStringLiteral("veVizeriv/Sqlite/Shop/Tables"))), QStringList({"KEEP", "Orders"}));

    // Close: the picture of a closed connection again.
    ASSERT_TRUE(e.choose(e.at(QStringLiteral("veVizeriv/Sqlite/Shop")), QStringLiteral("&Close")));
    EXPECT_EQ(e.at(QStringLiteral("veVizeriv/Sqlite/Shop")).data(Qt::DecorationRole).value<QIcon>().cacheKey(),
              closedPicture);

    // The registration package's drivers go with it, and come back.
    kx::PackageLoader* loader = kx::PackageLoader::host();
    QString error;
    ASSERT_TRUE(loader->unloadPackage(loader->handleOf(QStringLiteral("dbviewsqldriverfull")), &error))
        << qPrintable(error);
    ASSERT_TRUE(loader->unloadPackage(loader->handleOf(QStringLiteral("dbviewsqldriver")), &error))
        << qPrintable(error);
    QStringList left = e.children(e.at(QStringLiteral("veVizeriv")));
    EXPECT_FALSE(left.contains(QStringLiteral("Sqlite"))) << left.join(',').toStdString();
    EXPECT_FALSE(left.contains(QStringLiteral("MySQL")));
    EXPECT_TRUE(left.contains(QStringLiteral("Quillite Server")));
    ASSERT_TRUE(
        kx::LoadPackage(QDir(JourneyHost::packageFolder()).filePath(QStringLiteral("dbviewsqldriver.so")), &error))
        << qPrintable(error);
    left = e.children(e.at(QStringLiteral("veVizeriv")));
    EXPECT_TRUE(left.contains(QStringLiteral("Sqlite")));
    EXPECT_TRUE(left.contains(QStringLiteral("MySQL")));
}

// Journey over a private MariaDB server: the connection's procedures in the
// tree, and a stored procedure run from its View tab, its output shown.
class DataExplorerServerJourney : public dbservers::ServerSuite<DataExplorerServerJourney, dbservers::MariaDbServer> {
public:
    static void Prepare(dbservers::MariaDbServer& server)
    {
        server.sql("CREATE DATABASE shop;\n"
                   "CREATE TABLE shop.Orders (Id INTEGER PRIMARY KEY, Total DECIMAL(10,2));\n"
                   "INSERT INTO shop.Orders VALUES (1, 150), (2, 20), (3, 7);\n"
                   "CREATE PROCEDURE shop.CountOrders(OUT orders INT)\n"
                   "  SET orders = (SELECT COUNT(*) FROM shop.Orders);\n");
    }
};

TEST_F(DataExplorerServerJourney, AStoredProcedureRunsFromTheTree)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    writeFile(work.filePath(QStringLiteral("connections.vvreg")),
              QStringLiteral("[Shop]\nDriverName=MySQL\nHostName=127.0.0.1\nPort=%1\nDatabase=shop\n"
                             "User_Name=%2\nPassword=%3\n")
                  .arg(server_->port())
                  .arg(server_->user(), server_->password()));
    writeFile(work.filePath(QStringLiteral("drivers.vvreg")), QStringLiteral("[Installed Drivers]\nMySQL=1\n"));
    qputenv("KPX_VEVIZERIV_CONNECTIONS", QFile::encodeName(work.filePath(QStringLiteral("connections.vvreg"))));
    qputenv("KPX_VEVIZERIV_DRIVERS", QFile::encodeName(work.filePath(QStringLiteral("drivers.vvreg"))));
    writeFile(work.filePath(QStringLiteral("definitions.dvdef")), QString());
    qputenv("KPX_DADOVAD_DEFINITIONS", QFile::encodeName(work.filePath(QStringLiteral("definitions.dvdef"))));
    kx::DialogScript::clear();

    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    host.app().showMainWindow();
    ASSERT_TRUE(host.click(QStringLiteral("ViewDataExplorerMenuItem")));
    TDockableToolbarForm* form = nullptr;
    for (TDockableToolbarForm* f : kx::dockableToolbarForms())
        if (f->DeskSection() == QLatin1String("DataExplorerContainer")) form = f;
    ASSERT_TRUE(form);
    Explorer e;
    e.view = form->Widget()->findChild<QTreeView*>(QStringLiteral("VirtualStringTree1"));
    ASSERT_TRUE(e.view);

    const QStringList procedures = e.children(e.at(QStringLiteral("veVizeriv/MySQL/Shop/Procedures")));
    // The server's own schemas list theirs too; ours by its schema name.
    const QString counts = QStringLiteral("shop.CountOrders");
    ASSERT_TRUE(procedures.contains(counts)) << procedures.join(',').toStdString();
    ASSERT_TRUE(e.choose(e.at(QStringLiteral("veVizeriv/MySQL/Shop/Procedures/") + counts), QStringLiteral("&View")));
    QWidget* method = tab(QStringLiteral("Shop: View Method ") + counts);
    ASSERT_TRUE(method);
    auto* list = method->findChild<QListWidget*>();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "orders (ptOutput)");

    QToolButton* execute = nullptr;
    for (QToolButton* b : method->findChildren<QToolButton*>())
        if (b->toolTip() == QLatin1String("Execute method")) execute = b;
    ASSERT_TRUE(execute);
    execute->click();
    QApplication::processEvents();
    EXPECT_EQ(list->currentItem() ? list->currentItem()->text() : QString(), "orders (ptOutput)");
    QLineEdit* value = nullptr;
    for (QLineEdit* l : method->findChildren<QLineEdit*>())
        if (!qobject_cast<QComboBox*>(l->parentWidget())) value = l;
    ASSERT_TRUE(value);
    EXPECT_EQ(value->text(), "3");
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty()) << "no error shown";
}

} // namespace
} // namespace journeys
