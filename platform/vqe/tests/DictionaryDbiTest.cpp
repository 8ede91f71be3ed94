// The engine's dictionary calls on a session: registering, opening and
// deleting dictionaries kept in a SQLite alias, and loading a database's
// tables and fields into a dictionary.
#include "VqeTestSupport.h"

#include "vqe/Dictionary.h"
#include "vqe/Errors.h"

namespace {

// Gives each test two aliases: Shop, a database whose structure is loaded into a dictionary, and
// Repo, a file that does not exist until a dictionary is created in it. Both are added for the
// session only.
class DictionaryDbiTest : public vqetest::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        shop = makeDb("shop.sqlite", "CREATE TABLE orders (id INTEGER PRIMARY KEY, total NUMERIC, note TEXT);\n"
                                     "CREATE TABLE items (sku VARCHAR(20));\n");
        Session().SetConfigMode(cfmSession);
        Session().AddAlias(QStringLiteral("Shop"), QStringLiteral("SQLITE"), {QStringLiteral("DATABASE NAME=") + shop});
        Session().AddAlias(QStringLiteral("Repo"), QStringLiteral("SQLITE"),
                           {QStringLiteral("DATABASE NAME=") + path("repo.sqlite")});
        // Back to the full mode, so that what a test registers from here on can go to the
        // configuration file, unlike the two aliases above.
        Session().SetConfigMode(cmAll);
    }
    // Sorted, so that the comparisons do not depend on the order in which the store returns
    // related objects. Duplicates stay visible.
    static QStringList names(const TDrStore& store, const QList<TDrObjId>& ids)
    {
        QStringList found;
        for (const TDrObjId& id : ids) found << store.Values(id).value(QStringLiteral("NAME"));
        found.sort();
        return found;
    }
    QString shop;
};

TEST_F(DictionaryDbiTest, DictionariesAreKeptInTheirAliasAndRegisteredInTheSession)
{
    // The four values are the dictionary's name, its alias, its table name and its description.
    auto made = DbiDRCreate(
        Session(), {QStringLiteral("Main"), QStringLiteral("Repo"), QStringLiteral("DICT"), QStringLiteral("d")});
    EXPECT_EQ(made->Values(made->RootId()).value(QStringLiteral("VERSIONNUM")), QStringLiteral("20"));
    // Lets go of the open store first; the calls that follow work from the session's registration
    // alone.
    made.reset();
    // Names are matched without regard to case, and what comes back is the registered spelling:
    // "MAIN" and "main" below both read back as "Main".
    EXPECT_EQ(DbiDRGetDesc(Session(), QStringLiteral("main")).Table, QStringLiteral("DICT"));
    DbiDRMakeDefault(Session(), QStringLiteral("MAIN"));
    EXPECT_EQ(DbiDRGetDefault(Session()), QStringLiteral("Main"));
    Session().SetStringProp(sesDRName, QStringLiteral("main"));
    EXPECT_EQ(Session().GetStringProp(sesDRName), QStringLiteral("Main"));
    // A name that is not registered is refused, and the one set before stays.
    EXPECT_THROW(Session().SetStringProp(sesDRName, QStringLiteral("Other")), EDBEngineError);
    EXPECT_EQ(Session().GetStringProp(sesDRName), QStringLiteral("Main"));
    // Dropped, the registration goes and the tables stay; deleted, both go.
    DbiDRDrop(Session(), QStringLiteral("Main"));
    EXPECT_TRUE(Session().Dictionaries().isEmpty());
    // Dropping the dictionary also clears the session's current name and the default, so neither
    // points at a registration that is gone.
    EXPECT_TRUE(Session().GetStringProp(sesDRName).isEmpty());
    EXPECT_TRUE(DbiDRGetDefault(Session()).isEmpty());
    // Adding registers tables that already exist, here those the drop left behind, and the open
    // that follows proves they are still usable.
    DbiDRAdd(Session(), {QStringLiteral("Main"), QStringLiteral("Repo"), QStringLiteral("DICT"), QString()});
    EXPECT_NE(DbiDROpen(Session(), QStringLiteral("Main")), nullptr);
    DbiDRDelete(Session(), QStringLiteral("Main"));
    EXPECT_TRUE(Session().Dictionaries().isEmpty());
    // Goes to the file directly, past the registrations, to show that the delete removed the
    // tables themselves.
    EXPECT_THROW(TDrStore::Open(path("repo.sqlite"), QStringLiteral("DICT")), EDBEngineError);
    // Descriptors the engine cannot keep.
    struct Case {
        const char* name;
        TDrInfo info;
    } cases[] = {
        {"empty name", {"", "Repo", "DICT", ""}},
        {"long name", {QString(32, QLatin1Char('n')), "Repo", "DICT", ""}},
        {"long description", {"D", "Repo", "DICT", QString(128, QLatin1Char('d'))}},
        {"table not an identifier", {"D", "Repo", "DICT; DROP", ""}},
        {"not SQLite", {"D", "Nowhere", "DICT", ""}},
    };
    // Each descriptor is wrong in one respect only: names of 32 characters and descriptions of 128
    // are too long, and no alias called Nowhere exists. The list must be empty after each case, so
    // that a refused create leaves no registration.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(DbiDRCreate(Session(), c.info), EDBEngineError);
        EXPECT_TRUE(Session().Dictionaries().isEmpty());
    }
}

TEST_F(DictionaryDbiTest, ADatabasesTablesAndFieldsAreLoadedAndLoadedAgain)
{
    auto store =
        DbiDRCreate(Session(), {QStringLiteral("Main"), QStringLiteral("Repo"), QStringLiteral("DICT"), QString()});
    // The last argument limits the load to one table. It is matched without regard to case, and
    // the object gets the database's own spelling, items.
    DbiDRLoadDBObject(*store, Session(), QStringLiteral("Shop"), false, QStringLiteral("ITEMS"));
    const TDrObjId db = store->FindObject(QStringLiteral("DATABASE"), QStringLiteral("Shop"));
    ASSERT_FALSE(db.IsNull());
    EXPECT_EQ(store->Values(db).value(QStringLiteral("DRIVER")), QStringLiteral("SQLITE"));
    EXPECT_EQ(names(*store, store->Related(db, QStringLiteral("TABLE"))), QStringList{"items"});
    // Without a table name all tables are loaded. The items object from the first load has to be
    // found again, since a second one would show up in the sorted list.
    DbiDRLoadDBObject(*store, Session(), QStringLiteral("Shop"), false);
    EXPECT_EQ(names(*store, store->Related(db, QStringLiteral("TABLE"))), QStringList({"items", "orders"}));
    const TDrObjId orders = store->FindObject(QStringLiteral("TABLE"), QStringLiteral("orders"));
    EXPECT_EQ(names(*store, store->Related(orders, QStringLiteral("FIELD"))), QStringList({"id", "note", "total"}));
    const TDrObjId sku = store->FindObject(QStringLiteral("FIELD"), QStringLiteral("sku"));
    // LOGTYPE holds the number of the field type as decimal text, and UNITS the declared length,
    // 20 for VARCHAR(20).
    EXPECT_EQ(store->Values(sku).value(QStringLiteral("LOGTYPE")), QString::number(int(ftString)));
    EXPECT_EQ(store->Values(sku).value(QStringLiteral("UNITS")), QStringLiteral("20"));
    // A field given an attribute set keeps it; a dropped column goes.
    const TDrObjId note = store->FindObject(QStringLiteral("FIELD"), QStringLiteral("note"));
    const TDrObjId set =
        store->AddObject(QStringLiteral("EXTFIELD"), {{QStringLiteral("NAME"), QStringLiteral("NOTES")}});
    // This link is made by hand and is not part of the shop database, so a load that deleted and
    // rebuilt the fields would lose it.
    store->Relate(QStringLiteral("EXTFIELD"), note, set);
    vqetest::sqlite3(shop, "ALTER TABLE orders DROP COLUMN total;\n");
    DbiDRLoadDBObject(*store, Session(), QStringLiteral("Shop"), false);
    EXPECT_EQ(names(*store, store->Related(orders, QStringLiteral("FIELD"))), QStringList({"id", "note"}));
    // The same identity as before the load shows that the field was updated in place, which is
    // what keeps its link to the attribute set.
    EXPECT_EQ(store->FindObject(QStringLiteral("FIELD"), QStringLiteral("note")), note);
    EXPECT_EQ(store->Related(note, QStringLiteral("EXTFIELD")), QList<TDrObjId>{set});
    // Three loads of the same alias still give one DATABASE object.
    EXPECT_EQ(store->Objects(QStringLiteral("DATABASE")).size(), 1);
    // An unknown table or database is refused with nothing changed.
    const QByteArray before = store->ExportBytes();
    EXPECT_THROW(DbiDRLoadDBObject(*store, Session(), QStringLiteral("Shop"), false, QStringLiteral("nope")),
                 EDBEngineError);
    EXPECT_THROW(DbiDRLoadDBObject(*store, Session(), QStringLiteral("Nowhere"), false), EDBEngineError);
    // The export covers the whole dictionary, so equal bytes mean that neither refused load left
    // anything half done.
    EXPECT_EQ(store->ExportBytes(), before);
}

TEST_F(DictionaryDbiTest, RegistrationsAreKeptInTheConfigurationFileForTheNextSession)
{
    // The dictionary's alias is kept in the file too.
    Session().AddAlias(QStringLiteral("Store"), QStringLiteral("SQLITE"),
                       {QStringLiteral("DATABASE NAME=") + path("store.sqlite")});
    // Writes the alias out before the session is replaced; otherwise the next session would have
    // registrations whose alias it does not know. The dictionary calls below are not followed by a
    // save, so they must store their registrations themselves.
    Session().SaveConfigFile();
    DbiDRCreate(Session(), {QStringLiteral("Main"), QStringLiteral("Store"), QStringLiteral("DICT"),
                            QStringLiteral("Orders = and more")});
    // A second dictionary in the same SQLite file, kept apart from the first only by its table
    // name.
    DbiDRCreate(Session(), {QStringLiteral("Spare"), QStringLiteral("Store"), QStringLiteral("SPARE"), QString()});
    DbiDRMakeDefault(Session(), QStringLiteral("main"));
    DbiDRDrop(Session(), QStringLiteral("Spare"));

    ResetSession();
    const QList<TDrInfo> kept = Session().Dictionaries();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].Name, QStringLiteral("Main"));
    EXPECT_EQ(kept[0].Database, QStringLiteral("Store"));
    EXPECT_EQ(kept[0].Table, QStringLiteral("DICT"));
    // The text contains an equals sign, the character that parts names from values in the file, so
    // only the first one on a line may count as the separator.
    EXPECT_EQ(kept[0].Description, QStringLiteral("Orders = and more"));
    // No language was given when the dictionary was created; this is the value filled in for it.
    EXPECT_EQ(kept[0].Language, QStringLiteral("ANSIINTL"));
    EXPECT_EQ(DbiDRGetDefault(Session()), QStringLiteral("Main"));
    EXPECT_NE(DbiDROpen(Session(), QStringLiteral("Main")), nullptr);
    // A dropped registration stays dropped; its tables are still there.
    EXPECT_THROW(DbiDRGetDesc(Session(), QStringLiteral("Spare")), EDBEngineError);
    DbiDRAdd(Session(), {QStringLiteral("Spare"), QStringLiteral("Store"), QStringLiteral("SPARE"), QString()});
    // Main was the default, so after the next reset there must be no default at all: the remaining
    // Spare is not promoted in its place.
    DbiDRDelete(Session(), QStringLiteral("Main"));
    ResetSession();
    EXPECT_EQ(Session().Dictionaries().size(), 1);
    EXPECT_EQ(Session().Dictionaries().value(0).Name, QStringLiteral("Spare"));
    EXPECT_TRUE(DbiDRGetDefault(Session()).isEmpty());
}

TEST_F(DictionaryDbiTest, AFileWithARegistrationThatCannotBeReadIsRefusedAndKept)
{
    // A sound alias section stands in front of every case, so that only the dictionary section can
    // be the reason for a refusal.
    const QByteArray alias = "[DATABASES\\Store\\DB INFO]\nTYPE=SQLITE\n[DATABASES\\Store\\DB OPEN]\nDATABASE NAME="
                             + path("store.sqlite").toUtf8() + "\n";
    const struct {
        const char* name;
        QByteArray section;
    } cases[] = {
        {"no table", "[DICTIONARIES\\Main]\nDATABASE=Store\n"},
        {"a table that is no identifier", "[DICTIONARIES\\Main]\nDATABASE=Store\nTABLE=DICT;X\n"},
        {"an unknown parameter", "[DICTIONARIES\\Main]\nDATABASE=Store\nTABLE=DICT\nPATH=/tmp\n"},
        {"a parameter twice", "[DICTIONARIES\\Main]\nDATABASE=Store\nTABLE=DICT\nTABLE=OTHER\n"},
        {"a name too long", "[DICTIONARIES\\" + QByteArray(32, 'n') + "]\nDATABASE=Store\nTABLE=DICT\n"},
        {"a default neither true nor false", "[DICTIONARIES\\Main]\nDATABASE=Store\nTABLE=DICT\nDEFAULT=maybe\n"},
        {"two defaults", "[DICTIONARIES\\Main]\nDATABASE=Store\nTABLE=DICT\nDEFAULT=TRUE\n"
                         "[DICTIONARIES\\Spare]\nDATABASE=Store\nTABLE=SPARE\nDEFAULT=TRUE\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = alias + c.section;
        writeFile(QStringLiteral("vqe.cfg"), bytes);
        // Starts a session that has not seen these bytes, so that the explicit load below is what
        // meets the bad section.
        ResetSession();
        try {
            Session().LoadConfigFile();
            ADD_FAILURE() << "the file was read";
        } catch (const EDBEngineError& e) {
            EXPECT_EQ(e.ErrorCode(), VqeErr::ConfigFile);
            EXPECT_TRUE(e.Message().contains(QStringLiteral("vqe.cfg"))) << e.Message().toStdString();
        }
        // Nothing registered over it (no tables left behind), and the file
        // is as it was.
        EXPECT_TRUE(Session().Dictionaries().isEmpty());
        // Repo is added for the session only, as the configuration file cannot be written here.
        // The mode then goes back to cmAll, so that the create has to deal with the file and fails
        // on it.
        Session().SetConfigMode(cfmSession);
        Session().AddAlias(QStringLiteral("Repo"), QStringLiteral("SQLITE"),
                           {QStringLiteral("DATABASE NAME=") + path("repo.sqlite")});
        Session().SetConfigMode(cmAll);
        try {
            DbiDRCreate(Session(),
                        {QStringLiteral("New"), QStringLiteral("Repo"), QStringLiteral("NEWDICT"), QString()});
            ADD_FAILURE() << "registered";
        } catch (const EDBEngineError& e) {
            EXPECT_EQ(e.ErrorCode(), VqeErr::ConfigFile);
        }
        // The create has to notice the unreadable file before it makes any tables, or they would
        // stay in repo.sqlite with no registration to reach them by.
        EXPECT_THROW(TDrStore::Open(path("repo.sqlite"), QStringLiteral("NEWDICT")), EDBEngineError);
        EXPECT_TRUE(Session().Dictionaries().isEmpty());
        // The file is compared byte for byte: a session that could not read it must not write it
        // back with the unread section missing.
        EXPECT_EQ(readFile(QStringLiteral("vqe.cfg")), bytes);
    }
    // The same file with a whole registration reads.
    writeFile(QStringLiteral("vqe.cfg"), alias + "[dictionaries\\Main]\ndatabase=Store\nTable=DICT\nDEFAULT=true\n");
    ResetSession();
    Session().LoadConfigFile();
    // The section and parameter names and the value true are written in other cases than above, so
    // this also shows that the reader ignores case.
    EXPECT_EQ(Session().Dictionaries().value(0).Table, QStringLiteral("DICT"));
    EXPECT_EQ(DbiDRGetDefault(Session()), QStringLiteral("Main"));
}

} // namespace
