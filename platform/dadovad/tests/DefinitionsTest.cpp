/*
 * Checks how connection and driver definitions are kept in memory, written to file and read back,
 * and how driver names resolve to base drivers. The cases work on the shared manager, which the
 * fixture points at files in a temporary folder of the case's own. Most of them change
 * definitions, save or load, and then compare what the manager reports with what the file should
 * hold. The file name case reads environment variables instead, and the last one goes through a
 * connection to see how unusable definitions fail.
 */
#include "DadoVADSupport.h"

#include "kxtest/QtPrinters.h"

#include <QFile>
#include <QFileInfo>

using dvtest::DefinitionsTest;

TEST_F(DefinitionsTest, PersistentDefinitionsAreSavedOnlyWhenChanged)
{
    TDVCustomManager& m = DVManager();
    // The fixture has just loaded from a folder without files, so nothing is modified: Save
    // returns false and must not create the file either.
    EXPECT_FALSE(m.SaveConnectionDefFile()) << "nothing changed";
    EXPECT_FALSE(QFile::exists(path("definitions.dvdef")));

    // Not persistent: in memory only, and no change to save.
    m.AddConnectionDef("Scratch", "SQLite", {{"Database", "/tmp/x.sqlite"}}, false);
    EXPECT_FALSE(m.SaveConnectionDefFile());

    TDVConnectionDef* def = m.AddConnectionDef("Sales", "PG", {{"Server", "127.0.0.1"}, {"Password", "s3cret"}}, true);
    EXPECT_EQ(def->DriverID(), "PG");
    EXPECT_TRUE(m.SaveConnectionDefFile());
    // The file holds the password as it is, so group and others must have no rights on it at all.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFileInfo(path("definitions.dvdef")).permissions() & others, QFileDevice::Permissions());
    EXPECT_TRUE(QFileInfo(path("definitions.dvdef")).permissions() & QFileDevice::ReadOwner);
    EXPECT_FALSE(m.SaveConnectionDefFile()) << "saved once, nothing new";

    // Setting a value to what it is changes nothing; another value does.
    def->SetAsString("server", "127.0.0.1");
    EXPECT_FALSE(m.SaveConnectionDefFile());
    def->SetAsString("Port", "5433");
    EXPECT_TRUE(m.SaveConnectionDefFile());
    // The new parameter goes to the end, and only the password's value is masked.
    EXPECT_EQ(def->MaskedLines(), QStringList({"DriverID=PG", "Server=127.0.0.1", "Password=*****", "Port=5433"}));

    // Read back: the persistent one only, with its parameters.
    m.Load();
    // Scratch is gone because loading replaces what was in memory. The lookups here use another
    // case on purpose: driver, definition and parameter names all ignore it.
    EXPECT_EQ(m.GetConnectionNames("pg"), QStringList({"Sales"}));
    EXPECT_EQ(m.GetConnectionNames("SQLite"), QStringList());
    EXPECT_EQ(m.GetConnectionDefs().FindConnectionDef("SALES")->AsString("password"), "s3cret");

    m.DeleteConnectionDef("sales");
    // Deleting a persistent definition is itself a change to save, even when it leaves none.
    EXPECT_TRUE(m.SaveConnectionDefFile());
    m.Load();
    EXPECT_EQ(m.GetConnectionDefs().Count(), 0);
    EXPECT_THROW(m.DeleteConnectionDef("Sales"), EDVException);
}

TEST_F(DefinitionsTest, ADamagedFileIsNamedAndLosesNothing)
{
    TDVCustomManager& m = DVManager();
    m.AddConnectionDef("Kept", "SQLite", {{"Database", "/tmp/kept.sqlite"}}, true);
    ASSERT_TRUE(m.SaveConnectionDefFile());
    QFile f(path("definitions.dvdef"));
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("this line has no equals sign\n");
    f.close();
    // The file's bytes after the damage, to prove later that nothing rewrote it.
    const QByteArray damaged = [&] {
        QFile r(path("definitions.dvdef"));
        r.open(QIODevice::ReadOnly);
        return r.readAll();
    }();
    try {
        m.Load();
        FAIL() << "a damaged file loads";
    } catch (const EDVException& e) {
        EXPECT_TRUE(e.Message().contains(path("definitions.dvdef"))) << e.Message().toStdString();
        // The message must point at the appended line: what Save wrote takes up the four lines
        // before it.
        EXPECT_TRUE(e.Message().contains("line 5")) << e.Message().toStdString();
    }
    // What was loaded stays, and the file is not written over.
    EXPECT_NE(m.GetConnectionDefs().FindConnectionDef("Kept"), nullptr);
    // A failed load must not mark the definitions as modified, or this save would write over the
    // damaged file.
    EXPECT_FALSE(m.SaveConnectionDefFile());
    QFile r(path("definitions.dvdef"));
    ASSERT_TRUE(r.open(QIODevice::ReadOnly));
    EXPECT_EQ(r.readAll(), damaged);

    // Twice the same name (ignoring case) is damage too.
    TDVConnectionDefs defs;
    EXPECT_THROW(defs.Parse("[A]\nDriverID=FB\n[a]\nDriverID=PG\n", "x.dvdef"), EDVException);
    // Parsing keeps nothing of a bad text, not even the section [A] that was fine by itself.
    EXPECT_EQ(defs.Count(), 0);
}

// Tries three ways to the file in turn: a variable with the full file name, one with a folder that
// serves both files, and the user's configuration folder. Each variable is removed before the next
// is set, so each step sees only its own, and later cases see none of them.
TEST_F(DefinitionsTest, TheFileIsFoundThroughTheVariables)
{
    qputenv("KPX_DADOVAD_DEFINITIONS", "/some/where/defs.dvdef");
    EXPECT_EQ(DVDefinitionsFileName(), "/some/where/defs.dvdef");
    qunsetenv("KPX_DADOVAD_DEFINITIONS");
    qputenv("KPX_DADOVAD_DIR", "/some/dir");
    EXPECT_EQ(DVDefinitionsFileName(), "/some/dir/definitions.dvdef");
    EXPECT_EQ(DVDriversFileName(), "/some/dir/drivers.dvdef");
    qunsetenv("KPX_DADOVAD_DIR");
    qputenv("XDG_CONFIG_HOME", "/cfg");
    EXPECT_EQ(DVDefinitionsFileName(), "/cfg/Vantrel/DadoVAD/definitions.dvdef");
    qunsetenv("XDG_CONFIG_HOME");
}

TEST_F(DefinitionsTest, DriversBaseAndDerived)
{
    TDVCustomManager& m = DVManager();
    QFile f(path("drivers.dvdef"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[FB_Remote]\nBaseDriverID=FB\nServer=127.0.0.1\n");
    f.close();
    // SetUp loaded before this file existed, so the derived driver is known only after another
    // load.
    m.Load();
    const QStringList names = m.GetDriverNames();
    EXPECT_EQ(names.mid(0, 5), QStringList({"SQLite", "MySQL", "FB", "PG", "ODBC"}));
    EXPECT_TRUE(names.contains("MSAcc"));
    EXPECT_EQ(names.last(), "FB_Remote");
    // Validation drops TVEVizeriv, MSAcc and the other base drivers without a backend, but keeps
    // FB_Remote, because its base FB has one.
    EXPECT_EQ(m.GetDriverNames(true), QStringList({"SQLite", "MySQL", "FB", "PG", "ODBC", "FB_Remote"}));
    EXPECT_EQ(m.GetBaseDriverID("fb_remote"), "FB");
    EXPECT_EQ(m.GetBaseDriverID("sqlite"), "SQLite");
    EXPECT_EQ(m.GetBaseDriverDesc("FB_Remote"), "Firebird");
    EXPECT_EQ(m.GetBaseDriverID("Nothing"), "");
    // The base is given in small letters, yet it is stored and reported in the table's spelling,
    // PG.
    m.AddDriverDef("PG_Local", "pg");
    EXPECT_EQ(m.GetBaseDriverID("PG_Local"), "PG");
    // A base driver's name cannot be taken by a derived one, and the base must itself be a base
    // driver.
    EXPECT_THROW(m.AddDriverDef("SQLite", "PG"), EDVException);
    EXPECT_THROW(m.AddDriverDef("X", "Nothing"), EDVException);

    // A derived driver's parameters lie under the definition's own.
    m.AddConnectionDef("Remote", "FB_Remote", {{"Database", "/db/x.fdb"}, {"server", "10.0.0.1"}}, false);
    const TDVParams params = m.ConnectionParams("Remote");
    // The comparison covers the order too: Server stands first because it comes from the driver,
    // though its value is the definition's.
    EXPECT_EQ(params, TDVParams({{"Server", "10.0.0.1"}, {"DriverID", "FB_Remote"}, {"Database", "/db/x.fdb"}}));
}

TEST_F(DefinitionsTest, NamesWithoutABackendFailClearly)
{
    // Adding a definition does not check its driver, so both calls succeed and the failure comes
    // at Open.
    DVManager().AddConnectionDef("Legacy", "Ora", {}, false);
    DVManager().AddConnectionDef("Odd", "Nothing", {}, false);
    TDVConnection c;
    c.SetConnectionDefName("Legacy");
    try {
        c.Open();
        FAIL();
    } catch (const EDVException& e) {
        EXPECT_EQ(e.Message(), "Connection definition \"Legacy\": the Ora driver cannot connect here");
    }
    // The same connection object is used again after a failed Open, so a failure must leave it
    // closed and free to take another name.
    c.SetConnectionDefName("Odd");
    EXPECT_THROW(c.Open(), EDVException);
    c.SetConnectionDefName("Missing");
    EXPECT_THROW(c.Open(), EDVException);
    EXPECT_FALSE(c.Connected());
}
