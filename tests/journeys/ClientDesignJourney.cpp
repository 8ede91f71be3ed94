// The multi-tier client and SQL-driver design packages in the running IDE:
// a REST connection dropped from the "RezaVeza Server" page onto a client
// module (opened from its form in the host's data-module designer) is
// set up in the Object Inspector, tested and made to generate its client
// classes into the open project against the RezaVeza test server; an SQL
// connection to a RezaVeza server gets the SQL connection editor; an SQL
// connection and a data set on a data module are set up in the Object
// Inspector against an SQLite file (the driver's settings, tables from the
// database, the sort-field picker, the command-text builder, the
// parameters' list editor, a monitor tracing into its file, a detail
// table linked to its master in the field-link designer, the Structure
// view of the opened data module and of a second one whose data set uses
// the first one's connection, and a simple data set's own command).
#include "JourneyHost.h"

#include "hostdesign/ComponentRoot.h"
#include "hostdesign/DesignRegistry.h"
#include "hostdesign/DesignerStructure.h"
#include "hostdesign/EditWindows.h"
#include "hostdesign/ModuleCreation.h"
#include "hostdesign/ObjectInspector.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/PropertyEditors.h"
#include "kxtest/SqliteShell.h"
#include "loom/Dialogs.h"
#include "rezavezaserver/RezaVezaServerProcess.h"
#include "vevizeriv/SqlExpr.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace journeys {
namespace {

std::map<QString, IPtr<IProperty>> rowsOf(const IPtr<IDesigner>& designer, TPersistent* selected)
{
    IPtr<IDesignerSelections> sel(new TDesignerSelections);
    sel->Add(selected);
    std::map<QString, IPtr<IProperty>> rows;
    GetComponentProperties(sel, designer, [&](const IPtr<IProperty>& p) { rows[p->GetName()] = p; });
    return rows;
}

int verbIndex(const IPtr<IComponentEditor>& editor, const QString& caption)
{
    for (int i = 0; i < editor->GetVerbCount(); ++i)
        if (editor->GetVerb(i) == caption) return i;
    return -1;
}

QStringList shownMessages()
{
    QStringList r;
    for (const kx::DialogRecord& d : kx::DialogScript::asked()) r << d.text;
    kx::DialogScript::clearAsked();
    return r;
}

TEST(Journey, ARestConnectionOnAFormTestsItselfAndGeneratesItsClientClasses)
{
    RezaVezaServerProcess server;
    if (server.httpPort() == 0) GTEST_SKIP() << "no reserved loopback port for the REST face";
    QTemporaryDir work;
    JourneyHost host;
    ASSERT_TRUE(host.errors().isEmpty()) << host.errors().join('\n').toStdString();
    kx::DialogScript::clear();
    const IPtr<IOTAProject> project = kx::newProject(QDir(work.path()).filePath(QStringLiteral("Client.oproj")));
    kx::openProject(project);

    const TPersistentClass restClass = GetClass(QStringLiteral("TDSRestConnection"));
    ASSERT_TRUE(restClass);
    EXPECT_EQ(FindPaletteEntry(QStringLiteral("TDSRestConnection")).Page, QStringLiteral("RezaVeza Server"));
    EXPECT_EQ(FindPaletteEntry(QStringLiteral("TDSProxyGenerator")).Page, QStringLiteral("RezaVeza Server"));
    // The client module opens in the host's data-module designer from its
    // form, which names the module's own class.
    const IPtr<IComponentDesigner> modules = Designers()->FindByExtension(QStringLiteral("ofm"));
    ASSERT_TRUE(modules);
    IPtr<IRoot> module =
        modules->CreateFromStream({}, QDir(work.path()).filePath(QStringLiteral("ClientModuleUnit1.pas")), {},
                                  TDatedStream{"object ClientModule1: TClientModule1\nend\n", -1}, {}, {});
    module->Open();
    ASSERT_TRUE(module->GetRootComponent());
    EXPECT_EQ(module->GetRootComponent()->Name(), QStringLiteral("ClientModule1"));
    // A data module answering to the module's own class.
    ASSERT_TRUE(ClassOf(*module->GetRootComponent()));
    EXPECT_EQ(ClassOf(*module->GetRootComponent())->ClassName, QByteArray("TClientModule1"));
    EXPECT_EQ(ClassOf(*module->GetRootComponent())->Parent, GetClass(QStringLiteral("TDataModule")));
    IPtr<IDesigner> designer = Supports<IDesigner>(module);
    ASSERT_TRUE(designer);
    TComponent* connection = designer->CreateComponent(restClass);

    // The Object Inspector: the connection's settings; "HTTP" typed is the registered "http".
    auto rows = rowsOf(designer, connection);
    EXPECT_EQ(rows.count(QStringLiteral("OnValidatePeerCertificate")), 1u);
    rows[QStringLiteral("Host")]->SetValue(QStringLiteral("127.0.0.1"));
    rows[QStringLiteral("Port")]->SetValue(QString::number(server.httpPort()));
    rows[QStringLiteral("Protocol")]->SetValue(QStringLiteral("HTTP"));
    rows[QStringLiteral("UserName")]->SetValue(server.user());
    rows[QStringLiteral("Password")]->SetValue(server.password());
    rows[QStringLiteral("LoginPrompt")]->SetValue(QStringLiteral("False"));
    EXPECT_EQ(rowsOf(designer, connection)[QStringLiteral("Protocol")]->GetValue(), QStringLiteral("http"));

    // The context menu: Test Connection, then Generate RezaVeza client classes.
    const IPtr<IComponentEditor> editor = GetComponentEditor(connection, designer);
    const int test = verbIndex(editor, QStringLiteral("Test Connection"));
    const int generate = verbIndex(editor, QStringLiteral("Generate RezaVeza client classes"));
    ASSERT_GE(test, 0);
    ASSERT_GE(generate, 0);
    editor->ExecuteVerb(test);
    EXPECT_EQ(shownMessages(), QStringList{QStringLiteral("Test connection succeeded")});
    editor->ExecuteVerb(generate);
    EXPECT_TRUE(shownMessages().isEmpty());
    const QString unit = QDir(work.path()).filePath(QStringLiteral("ClientClassesUnit1.pas"));
    QFile f(unit);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << unit.toStdString();
    EXPECT_TRUE(f.readAll().contains("TServerMethodsClient = class(TDSAdminRestClient)"));
    EXPECT_TRUE(Supports<ICustomProject>(project)->GetProjectFileList().contains(unit));
    EXPECT_TRUE(designer->IsModified());
    EXPECT_FALSE(rowsOf(designer, connection)[QStringLiteral("UniqueId")]->GetValue().isEmpty());

    // A wrong password: the server's message, nothing more in the project.
    rowsOf(designer, connection)[QStringLiteral("Password")]->SetValue(QStringLiteral("wrong"));
    editor->ExecuteVerb(test);
    EXPECT_EQ(shownMessages(), QStringList{QStringLiteral("Authentication failed for user \"kxuser\"")});

    // An SQL connection to a RezaVeza server: its editor offers the parameter
    // verbs, and no generation while no proxy writer is installed.
    const TPersistentClass sqlClass = GetClass(QStringLiteral("TSQLConnection"));
    ASSERT_TRUE(sqlClass);
    TComponent* sql = designer->CreateComponent(sqlClass);
    rowsOf(designer, sql)[QStringLiteral("Driver")]->SetValue(QStringLiteral("RezaVeza"));
    const IPtr<IComponentEditor> sqlEditor = GetComponentEditor(sql, designer);
    EXPECT_GE(verbIndex(sqlEditor, QStringLiteral("Save connection parameters")), 0);
    EXPECT_GE(verbIndex(sqlEditor, QStringLiteral("Reload connection parameters")), 0);
    EXPECT_EQ(verbIndex(sqlEditor, QStringLiteral("Generate RezaVeza client classes")), -1);
    module->Close();
    kx::closeAllProjects();
}

void writeText(const QString& path, const QString& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
}

// A data module as the host designs it: a new root of the host's
// data-module designer (the designer of ".ofm" form files).
IPtr<IRoot> newDataModule(const QString& name)
{
    const IPtr<IComponentDesigner> designer = Designers()->FindByExtension(QStringLiteral("ofm"));
    if (!designer) return {};
    return designer->CreateRoot({}, QStringLiteral("/src/%1.pas").arg(name), false, name, QStringLiteral("TDataModule"),
                                {}, {}, {});
}

// What the Structure view shows: each node's caption, indented by depth.
QStringList structureShown()
{
    QStringList out;
    const IPtr<IOTAStructureContext> context = StructureView() ? StructureView()->GetStructureContext() : nullptr;
    IPtr<IOTAStructureNode> root;
    if (!context || context->GetRootStructureNode(0, root) != S_OK) return out;
    std::function<void(const IPtr<IOTAStructureNode>&, const QString&)> walk = [&](const IPtr<IOTAStructureNode>& n,
                                                                                   const QString& indent) {
        out << indent + n->GetCaption();
        for (int i = 0; i < n->GetChildCount(); ++i) walk(n->GetStructureChild(i), indent + QStringLiteral("  "));
    };
    walk(root, QString());
    return out;
}

// The Structure view's node with that caption, anywhere in the tree.
IPtr<IOTAStructureNode> shownNode(const QString& caption)
{
    const IPtr<IOTAStructureContext> context = StructureView()->GetStructureContext();
    IPtr<IOTAStructureNode> root;
    if (!context || context->GetRootStructureNode(0, root) != S_OK) return {};
    std::function<IPtr<IOTAStructureNode>(const IPtr<IOTAStructureNode>&)> find =
        [&](const IPtr<IOTAStructureNode>& n) {
            if (n->GetCaption() == caption) return n;
            for (int i = 0; i < n->GetChildCount(); ++i)
                if (IPtr<IOTAStructureNode> f = find(n->GetStructureChild(i))) return f;
            return IPtr<IOTAStructureNode>();
        };
    return find(root);
}

// The row of that name; a failure when there is none.
int rowOf(TInspectorRows& rows, const char* name)
{
    const int row = rows.Find(QString::fromLatin1(name));
    EXPECT_GE(row, 0) << name;
    return row;
}

// The Object Inspector's rows of one component.
void inspect(TInspectorRows& rows, const IPtr<IDesigner>& designer, TComponent* component)
{
    IPtr<IDesignerSelections> selection(new TDesignerSelections);
    selection->Add(component);
    rows.SetSelection(IPtr<IPropListBoxSelection>(new TComponentPropInspSelection(designer, selection)));
}

TEST(Journey, AnSqlConnectionAndADataSetOnADataModuleAreSetUpInTheObjectInspector)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString db = work.filePath(QStringLiteral("shop.sqlite"));
    kxtest::RunSqliteShell(db, "CREATE TABLE ORDERS (ID INTEGER PRIMARY KEY, \"Last Name\" TEXT);\n"
                               "CREATE TABLE CUSTOMERS (CUSTNO INTEGER);\n");
    writeText(work.filePath(QStringLiteral("connections.vvreg")),
              QStringLiteral("[ShopDB]\nDriverName=Sqlite\nDatabase=%1\n").arg(db));
    writeText(work.filePath(QStringLiteral("drivers.vvreg")),
              QStringLiteral("[Installed Drivers]\nSqlite=1\nTrace=1\n[Sqlite]\nDisplayName=SQLite files\n"
                             "[Trace]\nDelegateDriver=True\n"));
    qputenv("KPX_VEVIZERIV_CONNECTIONS", QFile::encodeName(work.filePath(QStringLiteral("connections.vvreg"))));
    qputenv("KPX_VEVIZERIV_DRIVERS", QFile::encodeName(work.filePath(QStringLiteral("drivers.vvreg"))));
    JourneyHost host;
    ASSERT_TRUE(host.errors().isEmpty()) << host.errors().join('\n').toStdString();
    EXPECT_TRUE(JourneyHost::builtPackages().contains(QStringLiteral("bindingaccesseditors")));
    kx::DialogScript::clear();

    // The data module opens in the host: the Structure view shows it.
    IPtr<IRoot> module = newDataModule(QStringLiteral("DataModule1"));
    ASSERT_TRUE(module);
    module->Open();
    const IPtr<IDesigner> designer = Supports<IDesigner>(module);
    ASSERT_TRUE(designer);
    // A new module with no unit declaring a class of its own is the host's data module.
    ASSERT_TRUE(ClassOf(*module->GetRootComponent()));
    EXPECT_EQ(ClassOf(*module->GetRootComponent())->ClassName, QByteArray("TDataModule"));
    EXPECT_EQ(Supports<IComponentDesignerName>(module)->GetComponentDesignerName(),
              QStringLiteral("TDataModuleDesigner"));
    EXPECT_EQ(structureShown(), QStringList{"DataModule1: TDataModule"});
    const TPersistentClass connectionClass = GetClass(QStringLiteral("TSQLConnection"));
    const TPersistentClass dataSetClass = GetClass(QStringLiteral("TSQLDataSet"));
    ASSERT_TRUE(connectionClass && dataSetClass);
    TComponent* connection = designer->CreateComponent(connectionClass);

    // The connection: a driver from the drop-down, its settings below it.
    TInspectorRows rows;
    inspect(rows, designer, connection);
    rows.SetValue(rows.Find(QStringLiteral("LoginPrompt")), QStringLiteral("False"));
    int driver = rows.Find(QStringLiteral("Driver"));
    ASSERT_GE(driver, 0);
    EXPECT_FALSE(rows.Expandable(driver));
    EXPECT_EQ(rows.Values(driver), (QStringList{"SQLite files", "Trace"}));
    rows.SetValue(driver, QStringLiteral("SQLite files"));
    driver = rows.Find(QStringLiteral("Driver"));
    rows.Expand(driver);
    rows.SetValue(rows.Find(QStringLiteral("Driver.Database")), db);
    EXPECT_EQ(rows.Values(rows.Find(QStringLiteral("Driver.DelegateConnection"))), QStringList{"Trace"});
    rows.Rebuild();
    ASSERT_GE(rows.Find(QStringLiteral("ConnectionName*")), 0) << "a setting was changed";
    EXPECT_EQ(rows.Values(rows.Find(QStringLiteral("ConnectionName*"))), QStringList{"ShopDB"});

    // The data set: its command text in the builder, where the data module's
    // connection is chosen and the database's tables are listed.
    TComponent* dataSet = designer->CreateComponent(dataSetClass);
    inspect(rows, designer, dataSet);
    EXPECT_EQ(rows.Values(rows.Find(QStringLiteral("SchemaName"))), QStringList()) << "no connection yet";
    QStringList connections, tables;
    kx::DialogAnswer build;
    build.onForm = [&](QWidget* form) {
        auto* combo = form->findChild<QComboBox*>(QStringLiteral("ConnectionComboBox"));
        for (int i = 0; i < combo->count(); ++i) connections << combo->itemText(i);
        combo->setCurrentIndex(0);
        emit combo->activated(0);
        form->findChild<QPushButton*>(QStringLiteral("GetTablesButton"))->click();
        auto* list = form->findChild<QListWidget*>(QStringLiteral("TableList"));
        for (int i = 0; i < list->count(); ++i) tables << list->item(i)->text();
        form->findChild<QPlainTextEdit*>(QStringLiteral("SQLMemo"))
            ->setPlainText(QStringLiteral("select * from ORDERS"));
    };
    build.press = {QStringLiteral("OkButton")};
    kx::DialogScript::push(build);
    rows.Edit(rows.Find(QStringLiteral("CommandText")));
    EXPECT_EQ(connections, QStringList{"DataModule1.SQLConnection1"});
    EXPECT_EQ(tables, (QStringList{"CUSTOMERS", "ORDERS"}));
    inspect(rows, designer, dataSet);
    EXPECT_EQ(rows.Value(rows.Find(QStringLiteral("CommandText"))), QStringLiteral("select * from ORDERS"));
    EXPECT_EQ(rows.Value(rows.Find(QStringLiteral("SQLConnection"))), connection->Name());

    // As a table command, the tables drop down.
    rows.SetValue(rows.Find(QStringLiteral("CommandType")), QStringLiteral("ctTable"));
    EXPECT_EQ(rows.Values(rows.Find(QStringLiteral("CommandText"))), (QStringList{"CUSTOMERS", "ORDERS"}));
    rows.SetValue(rows.Find(QStringLiteral("CommandType")), QStringLiteral("ctQuery"));

    QStringList offered;
    kx::DialogAnswer pick;
    pick.onForm = [&](QWidget* form) {
        auto* src = form->findChild<QListWidget*>(QStringLiteral("SrcList"));
        for (int i = 0; i < src->count(); ++i) {
            offered << src->item(i)->text();
            src->item(i)->setSelected(src->item(i)->text() == QLatin1String("Last Name"));
        }
    };
    pick.press = {QStringLiteral("IncludeBtn"), QStringLiteral("OKBtn")};
    kx::DialogScript::push(pick);
    rows.Edit(rows.Find(QStringLiteral("SortFieldNames")));
    EXPECT_EQ(offered, (QStringList{"ID", "Last Name"}));
    EXPECT_EQ(rows.Value(rows.Find(QStringLiteral("SortFieldNames"))), QStringLiteral("\"Last Name\""));

    EXPECT_TRUE(designer->IsModified());

    // The connection's parameters in the name/value list editor, the
    // password masked.
    rows.Rebuild();
    inspect(rows, designer, connection);
    QString shownPassword;
    kx::DialogAnswer params;
    params.onForm = [&](QWidget* form) {
        auto* table = form->findChild<QTableWidget*>(QStringLiteral("ValueTable"));
        form->findChild<QPushButton*>(QStringLiteral("InsertButton"))->click();
        const int r = table->currentRow();
        table->item(r, 0)->setText(QStringLiteral("Password"));
        table->item(r, 1)->setText(QStringLiteral("s3cret"));
        shownPassword = table->item(r, 1)->text();
    };
    params.press = {QStringLiteral("OkButton")};
    kx::DialogScript::push(params);
    rows.Edit(rows.Find(QStringLiteral("Params")));
    kx::DialogAnswer reopen;
    reopen.onForm = [&](QWidget* form) {
        auto* table = form->findChild<QTableWidget*>(QStringLiteral("ValueTable"));
        for (int r = 0; r < table->rowCount(); ++r)
            if (table->item(r, 0)->text() == QLatin1String("Password")) shownPassword = table->item(r, 1)->text();
    };
    reopen.press = {QStringLiteral("CancelButton")};
    kx::DialogScript::push(reopen);
    rows.Edit(rows.Find(QStringLiteral("Params")));
    EXPECT_EQ(shownPassword, QStringLiteral("*****"));

    // The monitor from the palette page of the SQL components, set up in the
    // inspector, traces what the data set's Execute verb runs into its file.
    QStringList page;
    for (const TPaletteEntry& e : PaletteEntries(QStringLiteral("veVizeriv")))
        page << QString::fromUtf8(e.Class->ClassName);
    EXPECT_EQ(page, (QStringList{"TSQLConnection", "TSQLDataSet", "TSQLQuery", "TSQLStoredProc", "TSQLTable",
                                 "TSqlServerMethod", "TSQLMonitor"}));
    TComponent* monitor = designer->CreateComponent(GetClass(QStringLiteral("TSQLMonitor")));
    ASSERT_TRUE(monitor);
    inspect(rows, designer, monitor);
    rows.SetValue(rows.Find(QStringLiteral("SQLConnection")), connection->Name());
    const QString trace = work.filePath(QStringLiteral("trace.log"));
    kx::DialogScript::pushText(trace);
    rows.Edit(rows.Find(QStringLiteral("FileName")));
    EXPECT_EQ(rows.Value(rows.Find(QStringLiteral("FileName"))), trace);
    rows.SetValue(rows.Find(QStringLiteral("AutoSave")), QStringLiteral("True"));
    rows.SetValue(rows.Find(QStringLiteral("Active")), QStringLiteral("True"));
    const IPtr<IComponentEditor> dataSetEditor = GetComponentEditor(dataSet, designer);
    const int execute = verbIndex(dataSetEditor, QStringLiteral("Execute"));
    ASSERT_GE(execute, 0);
    dataSetEditor->ExecuteVerb(execute);
    EXPECT_EQ(readText(trace), QStringLiteral("1: select * from ORDERS\n"));

    // A detail table of the orders, linked to the data set as its master
    // through a data source, in the field-link designer.
    TComponent* source = designer->CreateComponent(GetClass(QStringLiteral("TDataSource")));
    ASSERT_TRUE(source);
    inspect(rows, designer, source);
    rows.SetValue(rowOf(rows, "DataSet"), dataSet->Name());
    TComponent* detail = designer->CreateComponent(GetClass(QStringLiteral("TSQLTable")));
    ASSERT_TRUE(detail);
    inspect(rows, designer, detail);
    rows.SetValue(rowOf(rows, "SQLConnection"), connection->Name());
    rows.SetValue(rowOf(rows, "TableName"), QStringLiteral("CUSTOMERS"));
    rows.SetValue(rowOf(rows, "MasterSource"), source->Name());
    QStringList detailFields, masterFields;
    kx::DialogAnswer link;
    link.onForm = [&](QWidget* form) {
        auto* detailList = form->findChild<QListWidget*>(QStringLiteral("DetailList"));
        auto* masterList = form->findChild<QListWidget*>(QStringLiteral("MasterList"));
        for (int i = 0; i < detailList->count(); ++i) detailFields << detailList->item(i)->text();
        for (int i = 0; i < masterList->count(); ++i) masterFields << masterList->item(i)->text();
        detailList->setCurrentRow(0);
        masterList->setCurrentRow(0);
    };
    link.press = {QStringLiteral("AddButton"), QStringLiteral("OkButton")};
    kx::DialogScript::push(link);
    rows.Edit(rowOf(rows, "MasterFields"));
    EXPECT_EQ(detailFields, QStringList{"CUSTNO"});
    EXPECT_EQ(masterFields, (QStringList{"ID", "Last Name"}));
    inspect(rows, designer, detail);
    EXPECT_EQ(rows.Value(rowOf(rows, "MasterFields")), QStringLiteral("ID"));
    EXPECT_EQ(rows.Value(rowOf(rows, "IndexFieldNames")), QStringLiteral("CUSTNO"));

    // The Structure view, figured again after each change: the data sets
    // and the monitor under the connection's node, the data source apart.
    const QString connectionCaption = QStringLiteral("Sqlite (%1)").arg(connection->Name());
    EXPECT_EQ(structureShown(),
              (QStringList{"DataModule1: TDataModule", "  " + connectionCaption, "    Query (SQLDataSet1)",
                           "    SQLMonitor (SQLMonitor1)", "    CUSTOMERS (SQLTable1)", "  DataSource1: TDataSource"}));
    // A data set without a connection, dropped onto the connection's node
    // in the view, takes that connection.
    TComponent* loose = designer->CreateComponent(GetClass(QStringLiteral("TSQLQuery")));
    EXPECT_TRUE(structureShown().contains(QStringLiteral("  Query (SQLQuery1)")));
    ASSERT_TRUE(ActiveDesignerStructure());
    EXPECT_FALSE(ActiveDesignerStructure()->DropNode(shownNode(QStringLiteral("Query (SQLQuery1)")),
                                                     shownNode(connectionCaption)))
        << "the connection has no connection name yet";
    inspect(rows, designer, connection);
    // (the row's name is starred while a setting differs from the named
    // connection's)
    int connectionNameRow = rows.Find(QStringLiteral("ConnectionName"));
    if (connectionNameRow < 0) connectionNameRow = rowOf(rows, "ConnectionName*");
    rows.SetValue(connectionNameRow, QStringLiteral("ShopDB"));
    EXPECT_TRUE(ActiveDesignerStructure()->DropNode(shownNode(QStringLiteral("Query (SQLQuery1)")),
                                                    shownNode(connectionCaption)));
    inspect(rows, designer, loose);
    EXPECT_EQ(rows.Value(rowOf(rows, "SQLConnection")), connection->Name());
    EXPECT_TRUE(structureShown().contains(QStringLiteral("    Query (SQLQuery1)")));

    // A second data module whose data set uses the first one's connection:
    // its Structure view puts the data set under a node of that connection's
    // name.
    {
        IPtr<IRoot> second = newDataModule(QStringLiteral("DataModule2"));
        ASSERT_TRUE(second);
        second->Open();
        auto* orders = dynamic_cast<TSQLDataSet*>(
            Supports<IDesigner>(second)->CreateComponent(GetClass(QStringLiteral("TSQLDataSet"))));
        ASSERT_TRUE(orders);
        // What a reference to "DataModule1.SQLConnection1" resolves to.
        orders->SQLConnection = dynamic_cast<TSQLConnection*>(connection);
        Supports<IDesigner>(second)->Modified();
        EXPECT_EQ(structureShown(), (QStringList{"DataModule2: TDataModule", "  ShopDB (Implied Sql Connection)",
                                                 "    Query (SQLDataSet1)"}));
        second->Close();
    }
    EXPECT_TRUE(structureShown().isEmpty()) << "the view shows no designer once the second one closed";

    // A simple data set's own command opens the host's SQL builder over its
    // connection.
    TComponent* simple = designer->CreateComponent(GetClass(QStringLiteral("TSimpleDataSet")));
    ASSERT_TRUE(simple);
    inspect(rows, designer, simple);
    rows.SetValue(rows.Find(QStringLiteral("Connection")), connection->Name());
    rows.Expand(rows.Find(QStringLiteral("DataSet")));
    QStringList builderTables;
    kx::DialogAnswer own;
    own.onForm = [&](QWidget* form) {
        auto* list = form->findChild<QListWidget*>(QStringLiteral("TableList"));
        for (int i = 0; i < list->count(); ++i) builderTables << list->item(i)->text();
        form->findChild<QPlainTextEdit*>(QStringLiteral("SQLMemo"))
            ->setPlainText(QStringLiteral("select CUSTNO from CUSTOMERS"));
    };
    own.press = {QStringLiteral("OkButton")};
    kx::DialogScript::push(own);
    rows.Edit(rows.Find(QStringLiteral("DataSet.CommandText")));
    EXPECT_EQ(builderTables, (QStringList{"CUSTOMERS", "ORDERS"}));
    EXPECT_EQ(rows.Value(rows.Find(QStringLiteral("DataSet.CommandText"))),
              QStringLiteral("select CUSTNO from CUSTOMERS"));

    module->Close();
    kx::DialogScript::clear();
}

} // namespace
} // namespace journeys
