// The engine's dictionary calls on a session: registering, opening and
// deleting dictionaries kept in a SQLite alias, and loading a database's
// tables and fields into a dictionary.
#include "VqeTestSupport.h"

#include "vqe/Dictionary.h"
#include "vqe/Errors.h"

namespace {

class DictionaryDbiTest : public vqetest::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        shop = makeDb("shop.sqlite", "CREATE TABLE orders (id INTEGER PRIMARY KEY, total NUMERIC, note TEXT);\n"
                                     "CREATE TABLE items (sku VARCHAR(20));\n");
        Session().SetConfigMode(cfmSession);
        Session().AddAlias(QStringLiteral("Shop"), QStringLiteral("SQLITE"), {QStringLiteral("DATABASE NAME=") + shop});
        Session().AddAlias(QStringLiteral("Repo"), QStringLiteral("SQLITE"), {QStringLiteral("DATABASE NAME=") + path("repo.sqlite")});
        Session().SetConfigMode(cmAll);
    }
    static QStringList names(const TDrStore& store, const QList<TDrObjId>& ids)
    {
        QStringList found;
        for (const TDrObjId& id : ids)
            found << store.Values(id).value(QStringLiteral("NAME"));
        found.sort();
        return found;
    }
    QString shop;
};

TEST_F(DictionaryDbiTest, DictionariesAreKeptInTheirAliasAndRegisteredInTheSession)
{
    auto made = DbiDRCreate(Session(), {QStringLiteral("Main"), QStringLiteral("Repo"), QStringLiteral("DICT"), QStringLiteral("d")});
    EXPECT_EQ(made->Values(made->RootId()).value(QStringLiteral("VERSIONNUM")), QStringLiteral("20"));
    made.reset();
    EXPECT_EQ(DbiDRGetDesc(Session(), QStringLiteral("main")).Table, QStringLiteral("DICT"));
    DbiDRMakeDefault(Session(), QStringLiteral("MAIN"));
    EXPECT_EQ(DbiDRGetDefault(Session()), QStringLiteral("Main"));
    Session().SetStringProp(sesDRName, QStringLiteral("main"));
    EXPECT_EQ(Session().GetStringProp(sesDRName), QStringLiteral("Main"));
    EXPECT_THROW(Session().SetStringProp(sesDRName, QStringLiteral("Other")), EDBEngineError);
    EXPECT_EQ(Session().GetStringProp(sesDRName), QStringLiteral("Main"));
    // Dropped, the registration goes and the tables stay; deleted, both go.
    DbiDRDrop(Session(), QStringLiteral("Main"));
    EXPECT_TRUE(Session().Dictionaries().isEmpty());
    EXPECT_TRUE(Session().GetStringProp(sesDRName).isEmpty());
    EXPECT_TRUE(DbiDRGetDefault(Session()).isEmpty());
    DbiDRAdd(Session(), {QStringLiteral("Main"), QStringLiteral("Repo"), QStringLiteral("DICT"), QString()});
    EXPECT_NE(DbiDROpen(Session(), QStringLiteral("Main")), nullptr);
    DbiDRDelete(Session(), QStringLiteral("Main"));
    EXPECT_TRUE(Session().Dictionaries().isEmpty());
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(DbiDRCreate(Session(), c.info), EDBEngineError);
        EXPECT_TRUE(Session().Dictionaries().isEmpty());
    }
}

TEST_F(DictionaryDbiTest, ADatabasesTablesAndFieldsAreLoadedAndLoadedAgain)
{
    auto store = DbiDRCreate(Session(), {QStringLiteral("Main"), QStringLiteral("Repo"), QStringLiteral("DICT"), QString()});
    DbiDRLoadDBObject(*store, Session(), QStringLiteral("Shop"), false, QStringLiteral("ITEMS"));
    const TDrObjId db = store->FindObject(QStringLiteral("DATABASE"), QStringLiteral("Shop"));
    ASSERT_FALSE(db.IsNull());
    EXPECT_EQ(store->Values(db).value(QStringLiteral("DRIVER")), QStringLiteral("SQLITE"));
    EXPECT_EQ(names(*store, store->Related(db, QStringLiteral("TABLE"))), QStringList{"items"});
    DbiDRLoadDBObject(*store, Session(), QStringLiteral("Shop"), false);
    EXPECT_EQ(names(*store, store->Related(db, QStringLiteral("TABLE"))), QStringList({"items", "orders"}));
    const TDrObjId orders = store->FindObject(QStringLiteral("TABLE"), QStringLiteral("orders"));
    EXPECT_EQ(names(*store, store->Related(orders, QStringLiteral("FIELD"))), QStringList({"id", "note", "total"}));
    const TDrObjId sku = store->FindObject(QStringLiteral("FIELD"), QStringLiteral("sku"));
    EXPECT_EQ(store->Values(sku).value(QStringLiteral("LOGTYPE")), QString::number(int(ftString)));
    EXPECT_EQ(store->Values(sku).value(QStringLiteral("UNITS")), QStringLiteral("20"));
    // A field given an attribute set keeps it; a dropped column goes.
    const TDrObjId note = store->FindObject(QStringLiteral("FIELD"), QStringLiteral("note"));
    const TDrObjId set = store->AddObject(QStringLiteral("EXTFIELD"), {{QStringLiteral("NAME"), QStringLiteral("NOTES")}});
    store->Relate(QStringLiteral("EXTFIELD"), note, set);
    vqetest::sqlite3(shop, "ALTER TABLE orders DROP COLUMN total;\n");
    DbiDRLoadDBObject(*store, Session(), QStringLiteral("Shop"), false);
    EXPECT_EQ(names(*store, store->Related(orders, QStringLiteral("FIELD"))), QStringList({"id", "note"}));
    EXPECT_EQ(store->FindObject(QStringLiteral("FIELD"), QStringLiteral("note")), note);
    EXPECT_EQ(store->Related(note, QStringLiteral("EXTFIELD")), QList<TDrObjId>{set});
    EXPECT_EQ(store->Objects(QStringLiteral("DATABASE")).size(), 1);
    // An unknown table or database is refused with nothing changed.
    const QByteArray before = store->ExportBytes();
    EXPECT_THROW(DbiDRLoadDBObject(*store, Session(), QStringLiteral("Shop"), false, QStringLiteral("nope")), EDBEngineError);
    EXPECT_THROW(DbiDRLoadDBObject(*store, Session(), QStringLiteral("Nowhere"), false), EDBEngineError);
    EXPECT_EQ(store->ExportBytes(), before);
}

} // namespace
