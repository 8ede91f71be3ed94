// The string property editors in the Object Inspector's rows, over SQLite
// and embedded Firebird files and registry files of the test's own: value
// lists from the live database, the "Driver" row with the driver's
// settings and the delegate chain, the "*" of a changed setting, the
// dialogs of CommandText and SortFieldNames, empty lists without a usable
// connection, the cursor restored after a failure, and the key fields'
// data set closed again when reading them raises.
#include "sqldrivereditors/SqlPropertyEditors.h"
#include "sqldrivereditors/SqlReg.h"

#include "hostdesign/DesignRegistry.h"
#include "hostdesign/ObjectInspector.h"
#include "kxtest/QtPrinters.h"
#include "loom/Dialogs.h"
#include "vevizeriv/Classes.h"
#include "vevizeriv/ConnectionFactory.h"
#include "vevizeriv/Errors.h"
#include "vevizeriv/MetaData.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Opening with WriteOnly truncates the file, so a second call on the same path replaces the
// content; the damaged drivers file relies on that. A failed ASSERT_TRUE returns from this helper
// only, and the calling test carries on.
void write(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// A data set whose key-field query raises, as a dropped table's does.
class TFailingKeysDataSet : public TSQLDataSet {
public:
    using TSQLDataSet::TSQLDataSet;
    // Raises after the editor has opened the data set and before it has any names, so a cleanup
    // the editor skips shows up as an open table or a leftover busy cursor.
    QStringList GetKeyFieldNames() override
    {
        throw TVEVizerivError(TVEVizerivErrorCodes::Failed, QStringLiteral("no such table"));
    }
};

// Gives each test its own directory, registry files, database file, root component and inspector.
// SetUp points the environment at that directory before anything reads it, and TearDown undoes the
// registrations and puts the environment back. Tests call useSqlite() or configure the connection
// themselves, then inspect() a component and address its rows through row().
class SqlPropertyEditorsTest : public ::testing::Test {
public:
    // The tables as the sqlite3 client lists them, ordered by name.
    QStringList sqlite3Tables() const
    {
        // The names come from a separate process reading the database file itself, so the expected
        // list does not depend on the code being tested. Tables must therefore be committed to the
        // file before this is called.
        QProcess p;
        p.start(QStringLiteral("sqlite3"),
                {db, QStringLiteral("select name from sqlite_master where type = 'table' order by name")});
        // False covers both a client that could not be started and one still running after 30
        // seconds. The marker text then makes the comparison fail with a reason, where an empty
        // list could look like an empty database.
        if (!p.waitForFinished(30000)) return {QStringLiteral("<sqlite3 did not run>")};
        // The client ends each name with a newline, so "ORDERS\nOrder Lines\n" would split into
        // three parts; skipping empty ones leaves the two names.
        return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The tables as a drop-down offers them: quoted where SQLite needs it,
    // so that the data set, which unquotes a typed name once, reads each
    // exactly.
    QStringList offeredTables() const
    {
        QStringList names;
        // ORDERS passes through unchanged, while the blank in Order Lines makes it "Order Lines"
        // with the quotes as part of the offered text.
        for (const QString& n : sqlite3Tables()) names << QuoteIdentifierIfNeeded(TVEVizerivDialect::Sqlite, n);
        return names;
    }

protected:
    // The order matters: variables and files first, then the connection factory is closed, then
    // the editors are registered, and the components come last.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // qgetenv gives a null array for a variable that is not set and an empty one for a
        // variable set to nothing; TearDown needs that difference. The stored name pointers refer
        // to string literals, so they stay valid.
        for (const char* v : {"KPX_VEVIZERIV_DIR", "KPX_VEVIZERIV_CONNECTIONS", "KPX_VEVIZERIV_DRIVERS"})
            saved.append({v, qgetenv(v)});
        // Removed so that settings from the shell that started the test have no say beside the
        // test's own directory.
        qunsetenv("KPX_VEVIZERIV_CONNECTIONS");
        qunsetenv("KPX_VEVIZERIV_DRIVERS");
        qputenv("KPX_VEVIZERIV_DIR", QFile::encodeName(dir.path()));
        db = dir.filePath(QStringLiteral("shop.db"));
        // A file of zero bytes is a valid, empty SQLite database, so the client and the connection
        // can both open it.
        write(db, QByteArray());
        // Sqlite has a display name that differs from its driver name; Trace and Pool have none
        // and are marked as delegate drivers. The Driver row and the delegate lists are checked
        // against these differences.
        write(dir.filePath(QStringLiteral("drivers.vvreg")),
              "[Installed Drivers]\nSqlite=1\nTrace=1\nPool=1\n"
              "[Sqlite]\nDisplayName=SQLite files\n"
              "[Trace]\nDelegateDriver=True\nDriverUnit=Data.TraceDriver\nHostName=tracehost\n"
              "[Pool]\nDelegateDriver=True\n");
        // ShopDB and OtherDB belong to an ordinary driver, TraceOn to a delegate driver. That
        // split decides which list offers which connection.
        write(dir.filePath(QStringLiteral("connections.vvreg")),
              "[ShopDB]\nDriverName=Sqlite\nDatabase=" + QFile::encodeName(db)
                  + "\n"
                    "[TraceOn]\nDriverName=Trace\nHostName=logs.example\n"
                    "[OtherDB]\nDriverName=Sqlite\n");
        // The factory is shared by the whole process, so it is closed once the new directory and
        // files are in place; otherwise this test could go on with what an earlier one loaded.
        TVEVizerivConnectionFactory::GetConnectionFactory().Close();
        hook = kx::installDesignRegistry();
        SqlReg::Register();
        // Scripted answers are held outside the fixture, so one left unused by an earlier test
        // would answer this test's first dialog.
        kx::DialogScript::clear();
        root.SetName(QStringLiteral("DataModule1"));
        designer = IPtr<IDesigner>(new TRootDesigner(&root));
        // Owned by root, which deletes it; the fixture keeps a plain pointer.
        connection = new TSQLConnection(&root);
        connection->SetName(QStringLiteral("SQLConnection1"));
        // Nobody is there to answer a login dialog when a value list opens the connection.
        connection->LoginPrompt = false;
    }
    // Registrations are withdrawn before the hook that installed the registry goes, the reverse of
    // SetUp. The factory is closed again so that nothing from this temporary directory reaches the
    // next test.
    void TearDown() override
    {
        kx::DialogScript::clear();
        SqlReg::finalization();
        hook.reset();
        TVEVizerivConnectionFactory::GetConnectionFactory().Close();
        for (const auto& [name, value] : saved) {
            // A null value means the variable did not exist, so it is removed again; setting it to
            // an empty string would leave it defined.
            if (value.isNull()) qunsetenv(name);
            else qputenv(name, value);
        }
    }
    // Creates the tables through the connection under test, which leaves it open. A test that
    // wants to see an editor open it must close it first.
    void useSqlite()
    {
        connection->SetDriverName(QStringLiteral("Sqlite"));
        connection->Params.SetValue(QStringLiteral("Database"), db);
        // An integer column that is the whole primary key is SQLite's row id and gets no index of
        // its own. That leaves IX_NAME as the table's one index, which the index lists expect.
        connection->ExecuteDirect(
            QStringLiteral("create table ORDERS (ID integer, \"Last Name\" text, primary key (ID))"));
        connection->ExecuteDirect(QStringLiteral("create index IX_NAME on ORDERS (\"Last Name\")"));
        // The blank in this name forces quoting, so the table lists show whether quotes are added
        // where needed and left off ORDERS.
        connection->ExecuteDirect(QStringLiteral("create table \"Order Lines\" (LINE integer)"));
    }
    // The inspector's rows of one component.
    TInspectorRows& inspect(TComponent* component)
    {
        // Replaces the previous selection, so row numbers obtained before the call no longer
        // count. The returned reference is the fixture's own rows member.
        IPtr<IDesignerSelections> selection(new TDesignerSelections);
        selection->Add(component);
        rows.SetSelection(IPtr<IPropListBoxSelection>(new TComponentPropInspSelection(designer, selection)));
        return rows;
    }
    // Takes a dotted path for nested rows, such as "Driver.Database". A missing row is recorded as
    // a failure and its negative index is still returned, since ASSERT cannot be used in a
    // function that returns a value. Look the index up again after rows are added, removed or
    // renamed.
    int row(const QString& path)
    {
        const int i = rows.Find(path);
        EXPECT_GE(i, 0) << qPrintable(path);
        return i;
    }

    // Declared first and so destroyed last: the rows, the designer and the root with its
    // connection are gone before the directory and the database in it are removed.
    QTemporaryDir dir;
    QList<QPair<const char*, QByteArray>> saved;
    QString db;
    kx::RegistrationHandle hook;
    TComponent root;
    IPtr<IDesigner> designer;
    TSQLConnection* connection = nullptr;
    TInspectorRows rows;
};

} // namespace

TEST_F(SqlPropertyEditorsTest, DropDownsListTheLiveDatabase)
{
    useSqlite();
    auto* table = new TSQLDataSet(&root);
    table->SQLConnection = connection;
    table->CommandType = TSQLCommandType::ctTable;
    table->CommandText = QStringLiteral("ORDERS");
    // useSqlite left the connection open; only after closing it does the later Connected() check
    // prove that reading the values opened it.
    connection->Close();
    inspect(table);
    const int commandText = row(QStringLiteral("CommandText"));
    // With ctTable the row is a plain drop-down without paDialog; SortFieldNames below has the
    // dialog and no value list.
    EXPECT_EQ(rows.Attributes(commandText), (TPropertyAttributes{paValueList, paMultiSelect}));
    // The tables, quoted where SQL needs it.
    EXPECT_EQ(rows.Values(commandText), (QStringList{"ORDERS", "\"Order Lines\""}));
    EXPECT_TRUE(connection->Connected()) << "a value list opens the connection";
    EXPECT_EQ(rows.Values(row(QStringLiteral("SchemaName"))), QStringList()) << "SQLite has no schemas";
    EXPECT_EQ(rows.Values(row(QStringLiteral("RudCommandType"))),
              (QStringList{"Rud.SQL", "Rud.StoredProcedure", "Rud.Table", "Rud.MetaData"}));
    EXPECT_EQ(rows.Attributes(row(QStringLiteral("SortFieldNames"))),
              (TPropertyAttributes{paDialog, paMultiSelect, paRevertable}));

    // These three editors have no row on a TSQLDataSet here, so they are created from their class
    // information and given the data set by hand.
    struct Case {
        const TPropertyEditorClassInfo* editor;
        QStringList values;
    } cases[] = {{&TIdxColNamesProperty::Class, {"ID"}},
                 {&TSQLIndexNameProperty::Class, {"IX_NAME"}},
                 {&TSQLTableNameProperty::Class, offeredTables()}};
    for (const Case& c : cases) {
        auto* editor = dynamic_cast<TSQLStringProperty*>(c.editor->Create(designer, 1));
        ASSERT_TRUE(editor);
        // The interface pointer takes hold of the new editor at once, so it is released at the end
        // of the loop body.
        IPtr<IProperty> hold(editor);
        // The entry carries the component but no property information, which is enough because
        // these lists are worked out from the component. It has to be set before Initialize().
        editor->SetPropEntry(0, table, nullptr);
        editor->Initialize();
        QStringList values;
        editor->GetValueList(values);
        EXPECT_EQ(values, c.values) << qPrintable(c.editor->ClassName);
    }
    EXPECT_FALSE(table->Active()) << "the key fields' table is closed again";
}

TEST_F(SqlPropertyEditorsTest, ATablesNameIndexAndIndexFieldsDropDownAndOrderItsRows)
{
    useSqlite();
    // The rows are chosen so that the two orders differ: by ID they read Zoë, Adam, Mia, and by
    // name Adam, Mia, Zoë.
    connection->ExecuteDirect(QStringLiteral("insert into ORDERS values (1, 'Zoë'), (2, 'Adam'), (3, 'Mia')"));
    auto* table = new TSQLTable(&root);
    table->SQLConnection = connection;
    inspect(table);
    EXPECT_EQ(rows.Values(row(QStringLiteral("TableName"))), offeredTables());
    // The index lists below depend on this name, since they are read for the table the component
    // names.
    rows.SetValue(row(QStringLiteral("TableName")), QStringLiteral("ORDERS"));
    EXPECT_EQ(rows.Values(row(QStringLiteral("IndexName"))), QStringList{"IX_NAME"});
    EXPECT_EQ(rows.Values(row(QStringLiteral("IndexFieldNames"))), QStringList{"ID"});
    EXPECT_FALSE(table->Active()) << "opened for the key fields, closed again";

    // Opens the table afresh for each reading, so the index setting made just before takes effect,
    // and closes it again so that the next setting meets a closed table.
    auto firstColumn = [&] {
        QStringList names;
        table->Open();
        for (table->First(); !table->Eof(); table->Next())
            names << table->FieldByName(QStringLiteral("Last Name"))->AsString();
        table->Close();
        return names;
    };
    rows.SetValue(row(QStringLiteral("IndexName")), QStringLiteral("IX_NAME"));
    EXPECT_EQ(firstColumn(), (QStringList{"Adam", "Mia", "Zoë"}));
    // The two properties exclude each other: setting the field names clears IX_NAME, and the rows
    // go from name order back to ID order.
    rows.SetValue(row(QStringLiteral("IndexFieldNames")), QStringLiteral("ID"));
    EXPECT_TRUE(table->IndexName().isEmpty()) << "one or the other";
    EXPECT_EQ(firstColumn(), (QStringList{"Zoë", "Adam", "Mia"}));
    // The setter accepts an unknown index; the error comes when the table is opened.
    table->SetIndexName(QStringLiteral("NO_SUCH"));
    EXPECT_THROW(table->Open(), TVEVizerivError);
}

TEST_F(SqlPropertyEditorsTest, ReadingKeyFieldsThatRaisesClosesTheDataSetAgain)
{
    useSqlite();
    // A local declared before the editor, so the editor, which refers to this table, is released
    // first.
    TFailingKeysDataSet table(&root);
    table.SQLConnection = connection;
    table.CommandType = TSQLCommandType::ctTable;
    table.CommandText = QStringLiteral("ORDERS");
    TIdxColNamesProperty* raw = new TIdxColNamesProperty(designer, 1);
    IPtr<IProperty> editor(raw);
    raw->SetPropEntry(0, &table, nullptr);
    raw->Initialize();
    QStringList values;
    // The editor has to pass the error on after its cleanup. Swallowing it would leave an empty
    // list that looks like a table without a key.
    EXPECT_THROW(raw->GetValueList(values), TVEVizerivError);
    EXPECT_FALSE(table.Active()) << "the table opened for the key fields is closed in every case";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the cursor is restored before the error leaves";
}

TEST_F(SqlPropertyEditorsTest, AFailingOpenRestoresTheCursorAndNoConnectionGivesEmptyLists)
{
    auto* query = new TSQLQuery(&root);
    query->SQLConnection = connection; // no driver, name or parameters: none
    // An unconfigured connection counts as none: the lists come back empty and no error is raised.
    // That includes RudCommandType, which offers four values once a usable connection exists.
    inspect(query);
    EXPECT_EQ(rows.Values(row(QStringLiteral("SchemaName"))), QStringList());
    EXPECT_EQ(rows.Values(row(QStringLiteral("RudCommandType"))), QStringList());

    connection->SetDriverName(QStringLiteral("DB2")); // a known driver whose open fails
    inspect(query);
    // Here a driver is named, so the failure to open is an error the user should see, unlike the
    // empty list above.
    EXPECT_THROW(rows.Values(row(QStringLiteral("SchemaName"))), TVEVizerivError);
    // A null override cursor means that each busy cursor set during the attempt was taken off
    // again.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(connection->Connected());

    // A damaged drivers file: its message, naming the file, reaches the inspector.
    write(dir.filePath(QStringLiteral("drivers.vvreg")), "[Installed Drivers]\nno equals sign here\n");
    // Only the reading of values is inside the try block: building the rows has to succeed even
    // with the damaged file.
    inspect(connection);
    try {
        rows.Values(row(QStringLiteral("Driver")));
        ADD_FAILURE() << "no error";
    } catch (const TVEVizerivError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("drivers.vvreg"))) << e.Message().toStdString();
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(SqlPropertyEditorsTest, WithoutAConnectionBothDialogsOpenTheCommandTextBuilder)
{
    auto* query = new TSQLDataSet(&root);
    query->SetName(QStringLiteral("SQLDataSet1"));
    inspect(query);
    for (const QString& property : {QStringLiteral("CommandText"), QStringLiteral("SortFieldNames")}) {
        QString shown;
        kx::DialogAnswer a;
        // Runs while the scripted dialog is up. The form's object name is copied out because the
        // form may be gone when Edit returns.
        a.onForm = [&](QWidget* form) { shown = form->objectName(); };
        a.result = mrCancel;
        // Edit waits for its dialog to finish, so the answer must be queued before the call.
        kx::DialogScript::push(a);
        rows.Edit(row(property));
        EXPECT_EQ(shown, QStringLiteral("RudSqlEditForm")) << qPrintable(property);
    }
}

TEST_F(SqlPropertyEditorsTest, SortFieldNamesOpenTheFieldPickerOverTheQuerysTable)
{
    useSqlite();
    auto* query = new TSQLDataSet(&root);
    query->SQLConnection = connection;
    // No table property is set; the picker has to find ORDERS in the text of this query.
    query->CommandText = QStringLiteral("select * from ORDERS");
    query->SortFieldNames = QStringLiteral("ID");
    inspect(query);
    QStringList offered;
    kx::DialogAnswer a;
    a.onForm = [&](QWidget* form) {
        auto* src = form->findChild<QListWidget*>(QStringLiteral("SrcList"));
        for (int i = 0; i < src->count(); ++i) offered << src->item(i)->text();
        // Item 0 is "Last Name", because ID is already a sort field and is missing from the source
        // list. The buttons in press then move it over and accept the dialog.
        src->item(0)->setSelected(true);
    };
    a.press = {QStringLiteral("IncludeBtn"), QStringLiteral("OKBtn")};
    kx::DialogScript::push(a);
    rows.Edit(row(QStringLiteral("SortFieldNames")));
    EXPECT_EQ(offered, QStringList{"Last Name"});
    // The picker shows the bare field name, while the property receives it quoted because of its
    // blank, added after the existing ID.
    EXPECT_EQ(query->SortFieldNames, QStringLiteral("ID, \"Last Name\""));
    EXPECT_TRUE(designer->IsModified());
}

TEST_F(SqlPropertyEditorsTest, TheDriverRowExpandsIntoSettingsAndTheDelegateChain)
{
    inspect(connection);
    // This index stays usable through the first half of the test because the rows that come and go
    // lie below it; other rows are looked up again by path.
    int driver = row(QStringLiteral("Driver"));
    EXPECT_EQ(rows.Name(driver), QStringLiteral("Driver"));
    EXPECT_FALSE(rows.Expandable(driver)) << "no driver, nothing to expand";
    // Sqlite appears under its display name, Trace and Pool under their section names since they
    // have none.
    EXPECT_EQ(rows.Values(driver), (QStringList{"SQLite files", "Trace", "Pool"}));
    rows.SetValue(driver, QStringLiteral("SQLite files"));
    EXPECT_EQ(connection->DriverName(), QStringLiteral("Sqlite"));
    EXPECT_EQ(rows.Value(driver), QStringLiteral("SQLite files"));
    // Reading the row translates Sqlite to "SQLite files" and writing translates it back; a name
    // that matches no display name is stored unchanged.
    rows.SetValue(driver, QStringLiteral("Custom")); // no display name: stored as typed
    EXPECT_EQ(connection->DriverName(), QStringLiteral("Custom"));
    rows.SetValue(driver, QStringLiteral("SQLite files"));

    rows.Expand(driver);
    QStringList names;
    // Collects the direct children only: the loop ends at the first row that is not on level 1.
    for (int i = driver + 1; i < rows.Count() && rows.At(i).Level == 1; ++i) names << rows.Name(i);
    EXPECT_EQ(names,
              (QStringList{"DriverName", "Database", "UserName", "Password", "DelegateName", "DelegateConnection"}));

    // A setting changed: into Params, and "ConnectionName" carries a "*".
    EXPECT_EQ(rows.Values(row(QStringLiteral("ConnectionName"))), (QStringList{"ShopDB", "OtherDB"}))
        << "the driver's connections, in the file's order";
    rows.SetValue(row(QStringLiteral("Driver.Database")), db);
    EXPECT_EQ(connection->Params.Values(QStringLiteral("Database")), db);
    rows.SetValue(row(QStringLiteral("Driver.Password")), QStringLiteral("s3cret"));
    // The mask has eight stars for a password of six characters, so it does not give away the
    // length either. The real value still goes into Params.
    EXPECT_EQ(rows.Value(row(QStringLiteral("Driver.Password"))), QStringLiteral("********")) << "never shown";
    EXPECT_EQ(connection->Params.Values(QStringLiteral("Password")), QStringLiteral("s3cret"));
    // The name with the star appears when the rows are rebuilt, and from then on the row's path
    // includes the star as well.
    rows.Rebuild();
    EXPECT_GE(rows.Find(QStringLiteral("ConnectionName*")), 0);

    // The delegate chain: a driver, then its own delegate, then removal.
    const int delegate = row(QStringLiteral("Driver.DelegateConnection"));
    // Only sections with DelegateDriver=True are offered, so Sqlite is absent.
    EXPECT_EQ(rows.Values(delegate), (QStringList{"Trace", "Pool"}));
    EXPECT_EQ(rows.Values(row(QStringLiteral("Driver.DelegateName"))), QStringList{"TraceOn"})
        << "no delegate yet: connections of delegate drivers";
    rows.SetValue(delegate, QStringLiteral("Trace"));
    // Fatal, because the next line dereferences the delegate.
    ASSERT_TRUE(connection->ConnectionData()->Delegate());
    EXPECT_EQ(connection->ConnectionData()->Delegate()->ConnectionName, QStringLiteral("Trace"));
    rows.Expand(row(QStringLiteral("Driver.DelegateConnection")));
    // The value comes from the [Trace] driver section, as no named connection has been chosen for
    // the delegate yet.
    EXPECT_EQ(rows.Value(row(QStringLiteral("Driver.DelegateConnection.HostName"))), QStringLiteral("tracehost"));
    // The port must be a number; "80a" is refused with an error.
    EXPECT_THROW(rows.SetValue(row(QStringLiteral("Driver.DelegateConnection.Port")), QStringLiteral("80a")),
                 EPropertyError);
    // Once a delegate is set, this row offers its removal and nothing else. Another delegate can
    // be added one level further down.
    EXPECT_EQ(rows.Values(row(QStringLiteral("Driver.DelegateConnection"))), QStringList{rsRemoveDelegate});
    EXPECT_EQ(rows.Values(row(QStringLiteral("Driver.DelegateName"))), QStringList{"TraceOn"});
    // Choosing the named connection replaces the driver's default host, tracehost, with the one
    // stored under [TraceOn].
    rows.SetValue(row(QStringLiteral("Driver.DelegateName")), QStringLiteral("TraceOn"));
    EXPECT_EQ(rows.Value(row(QStringLiteral("Driver.DelegateConnection.HostName"))), QStringLiteral("logs.example"));
    rows.SetValue(row(QStringLiteral("Driver.DelegateConnection.DelegateConnection")), QStringLiteral("Pool"));
    ASSERT_TRUE(connection->ConnectionData()->Delegate()->Delegate());

    // The delegate's driver unit is among the form's units.
    QStringList units;
    // The selection is built on the spot for the one connection. Each selection editor reports the
    // units it needs through the callback, which collects them.
    for (const auto& editor : GetSelectionEditors(IPtr<IDesignerSelections>([&] {
                                                      auto* s = new TDesignerSelections;
                                                      s->Add(connection);
                                                      return s;
                                                  }()),
                                                  designer))
        editor->RequiresUnits([&](const QString& unit) { units << unit; });
    EXPECT_TRUE(units.contains(QStringLiteral("Data.TraceDriver"))) << units.join(',').toStdString();

    // Removes the delegate together with the Pool delegate hanging below it.
    rows.SetValue(row(QStringLiteral("Driver.DelegateConnection")), rsRemoveDelegate);
    EXPECT_EQ(connection->ConnectionData()->Delegate(), nullptr);
    EXPECT_LT(rows.Find(QStringLiteral("Driver.DelegateConnection.HostName")), 0) << "its rows went with it";

    // A named connection chosen: its stored settings, nothing changed yet.
    rows.SetValue(row(QStringLiteral("ConnectionName*")), QStringLiteral("ShopDB"));
    // Choosing ShopDB replaces the edited settings with the stored ones, so nothing differs any
    // more and the rebuilt row loses its star.
    rows.Rebuild();
    EXPECT_GE(rows.Find(QStringLiteral("ConnectionName")), 0);
    EXPECT_LT(rows.Find(QStringLiteral("ConnectionName*")), 0);
}

// One embedded Firebird file with procedures and a package.
TEST_F(SqlPropertyEditorsTest, FirebirdProceduresAreQuotedByItsRulesAndPackagesListed)
{
    // The test does not run this tool; its presence is taken as the sign that Firebird is
    // installed.
    if (QStandardPaths::findExecutable(QStringLiteral("isql-fb")).isEmpty())
        GTEST_SKIP() << "Firebird: isql-fb (firebird3.0-utils) is not installed";
    // Keeps the engine's lock and temporary files in the test's directory. Both must be set before
    // the engine is first opened.
    qputenv("FIREBIRD_LOCK", QFile::encodeName(dir.path()));
    qputenv("FIREBIRD_TMP", QFile::encodeName(dir.path()));
    connection->SetDriverName(QStringLiteral("Quillite"));
    // Assign replaces the whole parameter list. CreateDatabase makes the first Open create the
    // file.
    connection->Params.Assign(
        QStringList{"Database=" + dir.filePath(QStringLiteral("shop.fdb")), "CreateDatabase=True", "User_Name=SYSDBA"});
    // An engine that cannot create the file is a matter of the machine, so the test is skipped and
    // not failed.
    try {
        connection->Open();
    } catch (const TVEVizerivError& e) {
        GTEST_SKIP() << "Firebird: the embedded engine cannot make the file: " << e.Message().toStdString();
    }
    // Firebird stores unquoted names in upper case and keeps quoted ones as written, so SHIPALL
    // needs no quotes and "Ship Order" does.
    connection->ExecuteDirect(QStringLiteral("CREATE PROCEDURE SHIPALL AS BEGIN END"));
    connection->ExecuteDirect(QStringLiteral("CREATE PROCEDURE \"Ship Order\" AS BEGIN END"));
    // P1 lives inside the package: the package list names PKG_ORDERS, and the two procedure lists
    // must not contain P1.
    connection->ExecuteDirect(QStringLiteral("CREATE PACKAGE PKG_ORDERS AS BEGIN PROCEDURE P1; END"));
    connection->ExecuteDirect(QStringLiteral("CREATE PACKAGE BODY PKG_ORDERS AS BEGIN PROCEDURE P1 AS BEGIN END END"));
    // The file exists now, so a later opening must not ask for it to be created again.
    connection->Params.Delete(connection->Params.IndexOfName(QStringLiteral("CreateDatabase")));
    auto* data = new TSQLDataSet(&root);
    data->SQLConnection = connection;
    data->CommandType = TSQLCommandType::ctStoredProc;
    auto* proc = new TSQLStoredProc(&root);
    proc->SQLConnection = connection;
    inspect(data);
    EXPECT_EQ(rows.Values(row(QStringLiteral("CommandText"))), (QStringList{"SHIPALL", "\"Ship Order\""}));
    inspect(proc);
    EXPECT_EQ(rows.Values(row(QStringLiteral("StoredProcName"))), (QStringList{"SHIPALL", "\"Ship Order\""}));
    // The name as offered runs that procedure.
    proc->SetStoredProcName(QStringLiteral("\"Ship Order\""));
    EXPECT_NO_THROW(proc->ExecSQL());
    EXPECT_EQ(rows.Values(row(QStringLiteral("PackageName"))), QStringList{"PKG_ORDERS"});
    connection->Close();
}

TEST_F(SqlPropertyEditorsTest, ASimpleDataSetsCommandOpensTheHostsBuilderOverItsConnection)
{
    useSqlite();
    auto* simple = new TSimpleDataSet(&root);
    simple->SetName(QStringLiteral("SimpleDataSet1"));
    inspect(simple);
    const int dataSetRow = row(QStringLiteral("DataSet"));
    ASSERT_TRUE(rows.Expandable(dataSetRow));
    // The command belongs to the inner data set, so its row exists only after this expansion.
    rows.Expand(dataSetRow);
    const int command = row(QStringLiteral("DataSet.CommandText"));
    EXPECT_EQ(rows.Attributes(command), (TPropertyAttributes{paDialog, paMultiSelect, paRevertable}));

    // Without a connection there is nothing to build from.
    rows.Edit(command);
    // The script keeps a record of the dialogs that were asked for; an empty one shows that Edit
    // returned without opening any.
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());

    simple->SetConnection(connection);
    simple->DataSet()->CommandText = QStringLiteral("select ID from ORDERS");
    QStringList tables, fields;
    QString selected;
    kx::DialogAnswer answer;
    // The lists are copied while the form is up, and the query is replaced before the scripted OK
    // press takes the text over.
    answer.onForm = [&](QWidget* form) {
        auto* tableList = form->findChild<QListWidget*>(QStringLiteral("TableList"));
        auto* fieldList = form->findChild<QListWidget*>(QStringLiteral("FieldList"));
        for (int i = 0; i < tableList->count(); ++i) tables << tableList->item(i)->text();
        for (int i = 0; i < fieldList->count(); ++i) fields << fieldList->item(i)->text();
        // Without a current item the name stays empty and the comparison below fails, where a null
        // pointer would end the test run.
        selected = tableList->currentItem() ? tableList->currentItem()->text() : QString();
        form->findChild<QPlainTextEdit*>(QStringLiteral("SQLMemo"))
            ->setPlainText(QStringLiteral("select \"Last Name\" from ORDERS"));
    };
    answer.press = {QStringLiteral("OkButton")};
    kx::DialogScript::push(answer);
    rows.Edit(command);
    // The builder lists bare names just as the client prints them, unlike the drop-downs, which
    // quote Order Lines.
    EXPECT_EQ(tables, sqlite3Tables());
    EXPECT_EQ(selected, QStringLiteral("ORDERS"));
    EXPECT_EQ(fields, QStringList({"ID", "Last Name"}));
    EXPECT_EQ(simple->DataSet()->CommandText, QStringLiteral("select \"Last Name\" from ORDERS"));

    // Cancel keeps the command; the simple data set reads its rows.
    kx::DialogScript::push(mrCancel);
    rows.Edit(command);
    EXPECT_EQ(simple->DataSet()->CommandText, QStringLiteral("select \"Last Name\" from ORDERS"));
    connection->ExecuteDirect(QStringLiteral("insert into ORDERS values (1, 'Zoë')"));
    simple->Open();
    // Fatal, since the next line reads a field of that row.
    ASSERT_EQ(simple->RecordCount(), 1);
    EXPECT_EQ(simple->Fields(0)->AsString(), QStringLiteral("Zoë"));
    simple->Close();
}
