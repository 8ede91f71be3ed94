// The components the binding wizard's DadoVAD page makes on a form, over a
// real SQLite file: names from the definition and the table, the driver
// link and wait cursor only once per form, a query with default names,
// credentials and login prompt, an opening error that keeps the
// components, and a making error that frees only what was made.
#include "bindingaccesseditors/BindCompDVReg.h"

#include "bindwise/BindSource.h"
#include "dadovad/Classes.h"
#include "dadovad/Connection.h"
#include "dadovad/DesignTime.h"
#include "dadovad/Manager.h"
#include "hostdesign/PropertyEditors.h"
#include "kxtest/QtPrinters.h"
#include "kxtest/SqliteShell.h"
#include "loom/Classes.h"
#include "loom/ExceptionHandler.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using BindCompDVReg::TBindDVScopeAnswers;
using BindCompDVReg::TCommandType;

namespace {

// Gives each test its own temporary directory with a SQLite file and definition files, and an
// empty root component that the designer fills. Errors that reach the application's exception
// handler are collected in shown, so a test can tell a failed opening from a thrown making error.
class BindCompDVRegTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Both file names are set before Load, so the manager loads from the temporary directory
        // and not from whatever was configured before.
        DVManager().SetConnectionDefFileName(dir.filePath(QStringLiteral("definitions.dvdef")));
        DVManager().SetDriverDefFileName(dir.filePath(QStringLiteral("drivers.dvdef")));
        DVManager().Load();
        file = dir.filePath(QStringLiteral("shop.sqlite"));
        // The blank in the table name forces quoting in SQL and a changed character in component
        // names. The two rows serve the record count and the query that picks Id 2.
        kxtest::RunSqliteShell(file, "CREATE TABLE \"Order Details\" (Id INTEGER, Item TEXT);\n"
                                     "INSERT INTO \"Order Details\" VALUES (1, 'pen');\n"
                                     "INSERT INTO \"Order Details\" VALUES (2, 'ink');\n");
        DVManager().AddConnectionDef(QStringLiteral("Sample SQLite"), QStringLiteral("SQLite"),
                                     {{QStringLiteral("Database"), file}}, false);
        RegisterDadoVADClasses();
        bindwise::RegisterBindSourceClasses();
        designer = IPtr<TRootDesigner>(new TRootDesigner(&root));
        kx::applicationExceptionHandler() = [this](const std::exception& e) { shown << QString::fromUtf8(e.what()); };
    }
    // The handler goes first because it captures this fixture. The components are destroyed while
    // their classes are still registered, and the definitions are cleared because the manager
    // outlives the test.
    void TearDown() override
    {
        kx::applicationExceptionHandler() = nullptr;
        root.DestroyComponents();
        bindwise::UnregisterBindSourceClasses();
        UnregisterDadoVADClasses();
        DVManager().GetConnectionDefs().Clear();
    }
    // The remaining answers keep their defaults: no chosen connection, no user name and a required
    // password. A test that wants something else changes the returned value.
    static TBindDVScopeAnswers newConnection(const QString& Def, const QString& Driver, const QString& Text,
                                             TCommandType Type = TCommandType::Table)
    {
        TBindDVScopeAnswers a;
        a.ConnectionDefName = Def;
        a.ConnectionDefDriverName = Driver;
        a.CommandType = Type;
        a.CommandText = Text;
        return a;
    }
    QStringList names() const
    {
        QStringList l;
        for (TComponent* c : root.ComponentList()) l << c->Name();
        return l;
    }
    // Matches the registered class name exactly, so an instance of a derived class is not counted
    // under its base. Components without a registered class are skipped.
    int count(const char* ClassName) const
    {
        int n = 0;
        for (TComponent* c : root.ComponentList())
            if (const TPersistentClass cls = ClassOf(*c); cls && cls->ClassName == ClassName) ++n;
        return n;
    }

    QTemporaryDir dir;
    QString file;
    TComponent root;
    // Declared after root, so this reference is released before the component it was given is
    // destroyed.
    IPtr<TRootDesigner> designer;
    QStringList shown;
};

} // namespace

TEST(BindCompDVRegIdentifier, IdentifiersOfTexts)
{
    // In "1st quarter" the leading digit is replaced, not prefixed: "1" becomes "_", "st" stays
    // and the blank becomes "_", giving "_st_quarter". In the "main" case the quotes vanish while
    // "." and "-" each turn into "_". An empty text stays empty, so a caller can get a result that
    // is no identifier.
    const QList<std::pair<QString, QString>> cases = {
        {"Order Details", "Order_Details"},
        {"\"My Table\"", "My_Table"},
        {"1st quarter", "_st_quarter"},
        {"_x9", "_x9"},
        {"main.\"a-b\"", "main_a_b"},
        {"Grüße", "Grüße"},
        {"", ""},
        {"9", "_"},
    };
    for (const auto& [text, id] : cases) EXPECT_EQ(BindCompDVReg::IdentifierOf(text), id) << text.toStdString();
    EXPECT_EQ(BindCompDVReg::SDadoVAD, QStringLiteral("DadoVAD"));
}

// Calls CreateDVScope three times on one form, each call relying on what the earlier ones left
// there: a first connection, a second new one, and finally the first one chosen again.
TEST_F(BindCompDVRegTest, ATableOnANewConnection)
{
    TBindSourceDB* source =
        BindCompDVReg::CreateDVScope(*designer, newConnection("Sample SQLite", "SQLite", "\"Order Details\""));
    ASSERT_TRUE(source);
    EXPECT_EQ(shown, QStringList());
    EXPECT_EQ(source->Name(), QStringLiteral("BindSourceOrder_Details"));
    auto* table = dynamic_cast<TDVTable*>(source->DataSet());
    ASSERT_TRUE(table);
    EXPECT_EQ(table->Name(), QStringLiteral("DVTableOrder_Details"));
    // The table name keeps its quotes, which the database needs, while the component names above
    // are built without them.
    EXPECT_EQ(table->TableName, QStringLiteral("\"Order Details\""));
    EXPECT_TRUE(table->Active()) << "the new table is opened";
    EXPECT_EQ(table->RecordCount(), 2);
    auto* connection =
        dynamic_cast<TDVConnection*>(designer->GetComponent(QStringLiteral("DVConnectionSample_SQLite")));
    ASSERT_TRUE(connection);
    EXPECT_EQ(table->Connection, connection);
    EXPECT_EQ(connection->DriverName, QStringLiteral("SQLite"));
    EXPECT_EQ(connection->ConnectionDefName(), QStringLiteral("Sample SQLite"));
    EXPECT_TRUE(connection->LoginPrompt);
    // No user name was answered, so no User_Name parameter may appear; the definition is referred
    // to by name and its Database value is not copied here.
    EXPECT_TRUE(connection->Params.isEmpty());
    EXPECT_EQ(count("TDVPhysSQLITEDriverLink"), 1);
    EXPECT_EQ(count("TDVGUIxWaitCursor"), 1);

    // Again on the same form: a second connection, but no second link or
    // wait cursor, and the taken names stay with the first components.
    TBindSourceDB* again =
        BindCompDVReg::CreateDVScope(*designer, newConnection("Sample SQLite", "sqlite", "\"Order Details\""));
    EXPECT_NE(again->Name(), QStringLiteral("BindSourceOrder_Details"));
    EXPECT_EQ(count("TDVConnection"), 2);
    // The second call spelled the driver "sqlite", so a link already on the form must be
    // recognized whatever the case of the driver id.
    EXPECT_EQ(count("TDVPhysSQLITEDriverLink"), 1);
    EXPECT_EQ(count("TDVGUIxWaitCursor"), 1);

    // On the chosen connection nothing of a connection is made.
    TBindDVScopeAnswers chosen = newConnection({}, {}, "\"Order Details\"");
    chosen.ConnectionComponent = connection;
    // Taken right before the call: the growth by two is the data set and its binding source.
    const int before = int(root.ComponentList().size());
    TBindSourceDB* third = BindCompDVReg::CreateDVScope(*designer, chosen);
    EXPECT_EQ(int(root.ComponentList().size()), before + 2);
    EXPECT_EQ(dynamic_cast<TDVDataSet*>(dynamic_cast<TComponent*>(third->DataSet()))->Connection, connection);
}

TEST_F(BindCompDVRegTest, AQueryKeepsTheDesignersNamesAndCredentialsGoToTheConnection)
{
    // The filter on Id 2 makes "ink" the expected first value. A plain table opened by mistake
    // would stand on "pen".
    TBindDVScopeAnswers a = newConnection("Sample SQLite", "SQLite", "select Item from \"Order Details\" where Id = 2",
                                          TCommandType::Query);
    a.UserName = QStringLiteral("ann");
    a.PasswordRequired = false;
    TBindSourceDB* source = BindCompDVReg::CreateDVScope(*designer, a);
    auto* query = dynamic_cast<TDVQuery*>(source->DataSet());
    ASSERT_TRUE(query);
    EXPECT_EQ(source->Name(), QStringLiteral("BindSourceDB1")) << "the designer's default name, whatever the SQL";
    EXPECT_EQ(query->Name(), QStringLiteral("DVQuery1"));
    EXPECT_EQ(query->SQL, a.CommandText);
    ASSERT_TRUE(query->Active());
    EXPECT_EQ(query->FieldByName(QStringLiteral("Item"))->AsString(), QStringLiteral("ink"));
    // Compares the whole parameter list, so anything stored besides the user name fails the test
    // too.
    EXPECT_EQ(query->Connection->Params, (TDVParams{{QStringLiteral("User_Name"), QStringLiteral("ann")}}));
    EXPECT_FALSE(query->Connection->LoginPrompt);
}

TEST_F(BindCompDVRegTest, DriverLinksByDriverId)
{
    struct Case {
        const char* Driver;
        const char* Link; // empty: none made
    };
    // Only "FB" expects a link here; the other three must still get a connection and a wait
    // cursor. The ids cover drivers for which no link is made, an unknown one among them.
    const QList<Case> cases = {{"FB", "TDVPhysFBDriverLink"}, {"Ora", ""}, {"MSAcc", ""}, {"Nonesuch", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Driver);
        // Empties the form and the error list for each case, so the counts below start from zero.
        root.DestroyComponents();
        shown.clear();
        // The definition has no parameters, so opening table "T" is expected to fail, and exactly
        // one error must be reported while the components stay.
        DVManager().AddConnectionDef(QStringLiteral("Def") + QString::fromLatin1(c.Driver),
                                     QString::fromLatin1(c.Driver), {}, false);
        TBindSourceDB* source =
            BindCompDVReg::CreateDVScope(*designer, newConnection(QStringLiteral("Def") + QString::fromLatin1(c.Driver),
                                                                  QString::fromLatin1(c.Driver), "T"));
        ASSERT_TRUE(source) << "an opening error keeps the components";
        EXPECT_EQ(shown.size(), 1) << "the opening error goes to the application's handler";
        EXPECT_EQ(count("TDVConnection"), 1);
        EXPECT_EQ(count("TDVGUIxWaitCursor"), 1);
        int links = 0;
        // The cast also accepts derived link classes, so a link of an unexpected class raises the
        // sum. The exact class is checked separately below.
        for (TComponent* comp : root.ComponentList()) links += dynamic_cast<TDVPhysDriverLink*>(comp) != nullptr;
        EXPECT_EQ(links, *c.Link ? 1 : 0);
        if (*c.Link) {
            EXPECT_EQ(count(c.Link), 1);
        }
    }
}

TEST_F(BindCompDVRegTest, AMakingErrorFreesOnlyWhatWasMade)
{
    // Made through the designer before the call under test, so it stands for a component the user
    // already had on the form.
    TDVConnection* existing =
        dynamic_cast<TDVConnection*>(designer->CreateComponent(FindClass(QStringLiteral("TDVConnection"))));
    ASSERT_TRUE(existing);
    existing->SetName(QStringLiteral("Mine"));
    // The DadoVAD classes stay registered, so a connection can still be made and there is
    // something to free when the binding source fails.
    bindwise::UnregisterBindSourceClasses(); // the binding source cannot be made
    EXPECT_THROW(BindCompDVReg::CreateDVScope(*designer, newConnection("Sample SQLite", "SQLite", "\"Order Details\"")),
                 Exception);
    // Compares the full list of names, so a leftover component would show up even if it had no
    // name.
    EXPECT_EQ(names(), QStringList{QStringLiteral("Mine")}) << "the new connection, link and wait cursor are freed";
    TBindDVScopeAnswers chosen = newConnection({}, {}, "\"Order Details\"");
    chosen.ConnectionComponent = existing;
    EXPECT_THROW(BindCompDVReg::CreateDVScope(*designer, chosen), Exception);
    EXPECT_EQ(names(), QStringList{QStringLiteral("Mine")}) << "a chosen connection stays";
    // Registered again so that the unregistering in TearDown has its counterpart.
    bindwise::RegisterBindSourceClasses();
}

// Table names a catalog may hold: blanks, a quote, digits first, letters
// beyond ASCII, and two names that make the same identifier.  Each opens
// its own table, and each component name is an identifier.
TEST_F(BindCompDVRegTest, HostileTableNamesOpenTheirTablesUnderIdentifierNames)
{
    // Adds to the file SetUp made, so "Order Details" is there as well.
    kxtest::RunSqliteShell(file, "CREATE TABLE \"1st quarter\" (Id INTEGER);\n"
                                 "CREATE TABLE \"Grüße\" (Id INTEGER);\n"
                                 "CREATE TABLE \"it's\" (Id INTEGER);\n"
                                 "CREATE TABLE \"Order-Details\" (Id INTEGER);\n"
                                 "INSERT INTO \"it's\" VALUES (7);\n");
    // Null in the first round, which therefore makes a new connection; later rounds choose that
    // same one.
    TDVConnection* connection = nullptr;
    struct Case {
        const char* Table;
        const char* Source; // empty: the designer's default name
    };
    // The order matters for the last two: "Order Details" and "Order-Details" both become
    // Order_Details, and the first takes the name, so the second falls back to the designer's
    // default. The unquoted it's becomes it_s, as the apostrophe is neither a letter nor a digit.
    const QList<Case> cases = {
        {"\"1st quarter\"", "BindSource_st_quarter"},     {"\"Grüße\"", "BindSourceGrüße"}, {"it's", "BindSourceit_s"},
        {"\"Order Details\"", "BindSourceOrder_Details"}, {"\"Order-Details\"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Table);
        TBindDVScopeAnswers a = newConnection("Sample SQLite", "SQLite", QString::fromUtf8(c.Table));
        a.ConnectionComponent = connection;
        TBindSourceDB* source = BindCompDVReg::CreateDVScope(*designer, a);
        connection = dynamic_cast<TDVDataSet*>(dynamic_cast<TComponent*>(source->DataSet()))->Connection;
        if (*c.Source) {
            EXPECT_EQ(source->Name(), QString::fromUtf8(c.Source));
        } else {
            // Only the start is checked, since the number the designer appends depends on the
            // names already in use.
            EXPECT_TRUE(source->Name().startsWith(QStringLiteral("BindSourceDB"))) << source->Name().toStdString();
        }
        EXPECT_TRUE(source->DataSet()->Active());
    }
    // The list is not cleared between rounds, so one check covers the openings of all five tables.
    EXPECT_EQ(shown, QStringList()) << "every table opened";
    // Shows that every round after the first reused the connection.
    EXPECT_EQ(count("TDVConnection"), 1);
}
