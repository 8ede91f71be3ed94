// DadoVAD's design-time pieces over a real SQLite file: the tables the
// design-time options list, a table data set over names that need quotes
// (and names that try to be more than a name), and the physical driver
// link names and classes.
#include "DadoVADSupport.h"

#include "dadovad/Classes.h"
#include "dadovad/DesignTime.h"

#include "kxtest/QtPrinters.h"
#include "kxtest/SqliteShell.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Adds a SQLite database with the shared tables to the definitions fixture, and a connection to it
// through a definition that lives in memory only.
class DVDesignTimeTest : public dvtest::DefinitionsTest {
protected:
    void SetUp() override
    {
        // Must come first: path() needs the temporary folder, and the Load inside would drop the
        // Lite definition if it were added earlier.
        DefinitionsTest::SetUp();
        file_ = path("fixture.sqlite");
        // The statements carry no semicolons of their own, so they are joined with them and the
        // last one gets its own.
        kxtest::RunSqliteShell(file_, (dvtest::fixtureStatements().join(";\n") + ";\n").toUtf8());
        DVManager().AddConnectionDef("Lite", "SQLite", {{"Database", file_}}, false);
        c_.SetConnectionDefName("Lite");
        c_.LoginPrompt = false;
    }
    void TearDown() override
    {
        // The options are shared by the whole process; without the reset, the table kinds and mask
        // set in one case would filter the lists of the next.
        DVDesignTimeOptions() = {};
        DefinitionsTest::TearDown();
    }
    QString file_;
    // Destroyed before the base class's folder, so the connection is gone by the time the database
    // file is removed.
    TDVConnection c_;
};

} // namespace

TEST_F(DVDesignTimeTest, TheOptionsListTheTables)
{
    // With the default options views are listed too, and My Table comes back already quoted, in a
    // form that TableName accepts.
    EXPECT_EQ(DVDesignTimeTableNames(c_), QStringList({"BigOrders", "Customers", "\"My Table\"", "Orders"}))
        << "tables and views of the connection's own scope";
    DVDesignTimeOptions().TableKinds = tkTable;
    // The mask works like a LIKE pattern and ignores case: Orders matches by its capital O.
    // BigOrders would match as well, but is a view and TableKinds leaves it out.
    DVDesignTimeOptions().Mask = QStringLiteral("%o%");
    EXPECT_EQ(DVDesignTimeTableNames(c_), QStringList({"Customers", "Orders"}));
}

TEST_F(DVDesignTimeTest, ATableReadsItsRowsByItsName)
{
    struct Case {
        const char* Name;
        QString TableName;
        QString Statement; // empty: opening fails
        // A negative count marks a name for which Open must throw; 0 is a table that opens but is
        // empty.
        int Rows;
    };
    // The last two names hold SQL text. They must end up as one quoted identifier, with inner
    // quotes doubled, so that SQLite looks for a table of that odd name and finds none.
    const QList<Case> cases = {
        {"plain", "Orders", "SELECT * FROM Orders", 2},
        {"listed with quotes", "\"My Table\"", "SELECT * FROM \"My Table\"", 0},
        {"a blank, unquoted", "My Table", "SELECT * FROM \"My Table\"", 0},
        {"more than a name", "Orders; DROP TABLE Customers", "SELECT * FROM \"Orders; DROP TABLE Customers\"", -1},
        {"a quote inside", "x\" OR \"1", "SELECT * FROM \"x\"\" OR \"\"1\"", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TDVTable t;
        t.Connection = &c_;
        t.TableName = c.TableName;
        // The statement is compared before opening, so it is checked for the failing names as
        // well.
        EXPECT_EQ(t.SelectStatement(), c.Statement);
        if (c.Rows < 0) {
            EXPECT_THROW(t.Open(), Exception);
            continue;
        }
        t.Open();
        EXPECT_EQ(t.RecordCount(), c.Rows);
        t.Close();
    }
    // The fixture put one row into Customers. Had the DROP TABLE in a name been run, this count
    // would fail.
    EXPECT_EQ(kxtest::RunSqliteShell(file_, "SELECT count(*) FROM Customers;").trimmed(), QStringLiteral("1"))
        << "no name runs a statement of its own";
}

TEST_F(DVDesignTimeTest, PhysicalDriverLinks)
{
    struct Case {
        const char* Id;
        const char* Link;
        bool Registered;
    };
    // The link name carries the id in capitals, with MSAcc as the exception, which becomes
    // MSACCESS. Only the five drivers with a backend have a registered class; the others still get
    // a name, while an unknown or empty id gets an empty one.
    const QList<Case> cases = {
        {"SQLite", "TDVPhysSQLITEDriverLink", true},
        {"fb", "TDVPhysFBDriverLink", true},
        {"PG", "TDVPhysPGDriverLink", true},
        {"MySQL", "TDVPhysMYSQLDriverLink", true},
        {"ODBC", "TDVPhysODBCDriverLink", true},
        {"Ora", "TDVPhysORADriverLink", false},
        {"MSAcc", "TDVPhysMSACCESSDriverLink", false},
        {"Infx", "TDVPhysINFXDriverLink", false},
        {"TVEVizeriv", "TDVPhysTVEVIZERIVDriverLink", false},
        {"Other", "", false},
        {"", "", false},
    };
    // GetClass finds these classes only between this call and UnregisterDadoVADClasses at the end.
    RegisterDadoVADClasses();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Id);
        EXPECT_EQ(DVPhysDriverLinkClassName(QString::fromLatin1(c.Id)), QString::fromLatin1(c.Link));
        if (*c.Link) {
            EXPECT_EQ(GetClass(QString::fromLatin1(c.Link)) != nullptr, c.Registered);
        }
    }
    const TPersistentClass link = GetClass(QStringLiteral("TDVPhysSQLITEDriverLink"));
    ASSERT_TRUE(link && link->Create);
    // Created without an owner, so the unique_ptr has to delete it.
    std::unique_ptr<TComponent> made(link->Create(nullptr));
    auto* driverLink = dynamic_cast<TDVPhysDriverLink*>(made.get());
    ASSERT_TRUE(driverLink);
    EXPECT_EQ(driverLink->BaseDriverId(), QStringLiteral("SQLite"));
    EXPECT_TRUE(GetClass(QStringLiteral("TDVTable")));
    EXPECT_TRUE(GetClass(QStringLiteral("TDVGUIxWaitCursor")));
    UnregisterDadoVADClasses();
    EXPECT_FALSE(GetClass(QStringLiteral("TDVTable")));
}

// Walks through the three states RefreshConnectionDefFile tells apart: nothing to lose, a
// definition only in memory, and an unsaved change. It stands outside the fixture, so it sets its
// own file names and clears the shared manager itself.
TEST(DVRefreshTest, TheFileIsReadAgainUnlessThatDropsSomething)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString defs = dir.filePath(QStringLiteral("definitions.dvdef"));
    auto write = [&defs](const QByteArray& Text) {
        QFile f(defs);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(Text);
    };
    write("[A]\nDriverID=SQLite\n");
    DVManager().SetConnectionDefFileName(defs);
    DVManager().SetDriverDefFileName(dir.filePath(QStringLiteral("drivers.dvdef")));
    DVManager().Load();
    // Stands in for another program writing the file. Nothing in memory differs from what was
    // loaded, so the refresh may read it.
    write("[A]\nDriverID=SQLite\n[B]\nDriverID=FB\n");
    DVManager().RefreshConnectionDefFile();
    EXPECT_TRUE(DVManager().GetConnectionDefs().FindConnectionDef(QStringLiteral("B"))) << "what another wrote is read";

    // C is not persistent and is in no file, so reading the file again would lose it; the refresh
    // must do nothing.
    DVManager().AddConnectionDef(QStringLiteral("C"), QStringLiteral("SQLite"), {}, false);
    write("[A]\nDriverID=SQLite\n");
    DVManager().RefreshConnectionDefFile();
    EXPECT_TRUE(DVManager().GetConnectionDefs().FindConnectionDef(QStringLiteral("C")))
        << "a definition in memory stays";

    // With C gone no memory-only definition is left, so now it is the check for unsaved changes
    // that has to hold the refresh back.
    DVManager().DeleteConnectionDef(QStringLiteral("C"));
    DVManager()
        .GetConnectionDefs()
        .FindConnectionDef(QStringLiteral("A"))
        ->SetAsString(QStringLiteral("Database"), QStringLiteral("x"));
    DVManager().RefreshConnectionDefFile();
    EXPECT_EQ(
        DVManager().GetConnectionDefs().FindConnectionDef(QStringLiteral("A"))->AsString(QStringLiteral("Database")),
        QStringLiteral("x"))
        << "an unsaved change stays";
    DVManager().GetConnectionDefs().Clear();
}
