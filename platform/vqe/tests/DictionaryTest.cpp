// The engine's data dictionary: its store in SQLite tables, and exchange
// files exported and imported whole, or refused whole when damaged.
#include "vqe/Dictionary.h"
#include "vqe/Errors.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

QString NameOf(const TDrStore& store, TDrObjId id) { return store.Values(id).value(QStringLiteral("NAME")); }

// Keeps the order of the ids, so a comparison with this list also checks the order in which the
// store returns related objects.
QStringList Names(const TDrStore& store, const QList<TDrObjId>& ids)
{
    QStringList names;
    for (const TDrObjId& id : ids) names << NameOf(store, id);
    return names;
}

// A database with two tables, one field each; the field of ORDERS uses an
// attribute set that inherits from a domain's set.
struct Sample {
    TDrObjId db, orders, items, amount, qty, amountSet, moneySet;
};

// The order of the AddObject calls matters. The root is object 1, so the database becomes 2,
// ORDERS 3 and ITEMS 4, and the damaged-file test edits export lines by these numbers.
Sample Fill(TDrStore& store)
{
    Sample s;
    const TDrObjId root = store.RootId();
    s.db = store.AddObject("DATABASE", {{"NAME", "SHOP"}, {"DRIVER", "SQLITE"}});
    store.Relate("DATABASE", root, s.db);
    // The description holds a tab, a line break and a backslash. An exchange file has one record
    // per line with tabs between the fields, so these have to be escaped on export and restored on
    // import.
    s.orders = store.AddObject("TABLE", {{"NAME", "ORDERS"}, {"DESCRIPTION", "tab\there\nline two \\ done"}});
    s.items = store.AddObject("TABLE", {{"NAME", "ITEMS"}});
    store.Relate("TABLE", s.db, s.orders);
    store.Relate("TABLE", s.db, s.items);
    s.amount = store.AddObject("FIELD", {{"NAME", "AMOUNT"}, {"LOGTYPE", "6"}});
    s.qty = store.AddObject("FIELD", {{"NAME", "QTY"}});
    store.Relate("FIELD", s.orders, s.amount);
    store.Relate("FIELD", s.items, s.qty);
    s.amountSet = store.AddObject("EXTFIELD", {{"NAME", "ORDERSAMOUNT"}, {"DEFAULT", "0"}});
    s.moneySet =
        store.AddObject("EXTFIELD", {{"NAME", "MONEY"}, {"SRVCHECK", "value > 0"}, {"SRVDOMAINNAME", "MONEY"}});
    // EXTFIELDS links the root to its attribute sets, whereas EXTFIELD below links a field to the
    // set it uses. EXTFIELD is also the name of the sets' object type.
    store.Relate("EXTFIELDS", root, s.amountSet);
    store.Relate("EXTFIELDS", root, s.moneySet);
    store.Relate("EXTFIELD", s.amount, s.amountSet);
    // The source of the link is the set that inherits and the target the one it inherits from;
    // following it the other way gives the sets that depend on MONEY.
    store.Relate("INHERITS", s.amountSet, s.moneySet);
    return s;
}

class DictionaryTest : public ::testing::Test {
protected:
    // A fresh directory for each test, deleted with its files when the fixture is destroyed.
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
};

TEST_F(DictionaryTest, ANewDictionaryHoldsTheStandardTypesAndItsRoot)
{
    auto store = TDrStore::Create(path("dr.db"), "DICT");
    const TDrObjId root = store->RootId();
    ASSERT_FALSE(root.IsNull());
    EXPECT_EQ(store->TypeOf(root), "DATAREP");
    EXPECT_EQ(store->Values(root).value("VERSIONNUM"), "20");
    const TDrTypeDesc ext = store->Type("EXTFIELD");
    QStringList attrs;
    for (const TDrAttrDesc& a : ext.Attrs) attrs << a.Name;
    // The list is compared in order, so the order in which the type declares its attributes is
    // part of what is checked.
    EXPECT_EQ(attrs, QStringList({"NAME", "SRVCHECK", "LOCCHECK", "DEFAULT", "REQUIRED", "SRVDOMAINNAME"}));
    EXPECT_TRUE(ext.Attrs.first().Required);
    // A relationship between two sets of one type is seen from both sides.
    const TDrRelDesc inherits = store->Relationship("INHERITS");
    EXPECT_EQ(inherits.SrcType, inherits.DstType);
    EXPECT_EQ(inherits.Category, 3);

    const Sample s = Fill(*store);
    EXPECT_EQ(store->Related(s.amountSet, "INHERITS"), QList<TDrObjId>{s.moneySet});
    // Related accepts the name of either side of a relationship. Both ends of INHERITS have the
    // same type, so the type of the object cannot tell the direction and only the name given can.
    EXPECT_EQ(store->Related(s.moneySet, "Inheriting Sets"), QList<TDrObjId>{s.amountSet});
    EXPECT_EQ(store->Related(s.amountSet, "Referencing Fields"), QList<TDrObjId>{s.amount});
    EXPECT_EQ(store->FindObject("TABLE", "ITEMS"), s.items);

    // Kept on disk: the dictionary opens again by its file and table.
    store.reset();
    // The first store has been released, so what is read here comes from the file and not from
    // anything it still held in memory.
    auto again = TDrStore::Open(path("dr.db"), "DICT");
    EXPECT_EQ(Names(*again, again->Related(again->FindObject("DATABASE", "SHOP"), "TABLE")),
              QStringList({"ORDERS", "ITEMS"}));
}

TEST_F(DictionaryTest, BadNamesValuesAndRelationsAreRefused)
{
    auto store = TDrStore::Create(":memory:", "DICT");
    const Sample s = Fill(*store);
    struct Case {
        const char* what;
        std::function<void()> run;
        int code;
    };
    // The cases run in this order and build on each other. The one with the second dictionary
    // first creates DICT in dr.db, and that store stays open until the whole expression ends, so
    // the second create meets existing tables. The case after next then finds dr.db present but
    // without OTHER.
    const QList<Case> cases = {
        {"table name with a quote", [&] { TDrStore::Create(path("x.db"), "D\"X"); }, VqeErr::InvalidParam},
        {"table name too long", [&] { TDrStore::Create(path("x.db"), QString(32, 'A')); }, VqeErr::InvalidParam},
        {"second dictionary in the same tables",
         [&] { TDrStore::Create(path("dr.db"), "DICT"), TDrStore::Create(path("dr.db"), "DICT"); }, VqeErr::SqlError},
        {"missing file", [&] { TDrStore::Open(path("none.db"), "DICT"); }, VqeErr::CannotOpen},
        {"no such dictionary", [&] { TDrStore::Open(path("dr.db"), "OTHER"); }, VqeErr::Dictionary},
        {"unknown type", [&] { store->AddObject("VIEW", {}); }, VqeErr::Dictionary},
        {"unknown attribute",
         [&] {
             // The link case further down is wrong by its source: FIELD goes from a table to a
             // field, and s.db is a database.
             store->SetValues(s.orders, {{"COLOR", "red"}});
         },
         VqeErr::Dictionary},
        {"link of the wrong types", [&] { store->Relate("FIELD", s.db, s.amount); }, VqeErr::Dictionary},
        {"unknown relationship", [&] { store->Related(s.db, "NOPE"); }, VqeErr::Dictionary},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.run();
            ADD_FAILURE() << "accepted";
        } catch (const EDBEngineError& e) {
            EXPECT_EQ(e.ErrorCode(), c.code) << e.Message().toStdString();
        }
    }
    // A refused value leaves the object as it was.
    EXPECT_EQ(NameOf(*store, s.orders), "ORDERS");
    // Removes the DICT that one of the cases left in dr.db. The file itself existed before, so the
    // failure that follows comes from the missing tables.
    TDrStore::Delete(path("dr.db"), "DICT");
    EXPECT_THROW(TDrStore::Open(path("dr.db"), "DICT"), EDBEngineError);
}

TEST_F(DictionaryTest, AnExportedDictionaryImportsWholeIntoANewerOne)
{
    // Created with version 10, while the new dictionary below gets the default of 20. The import
    // must take over the objects without taking over the root's version.
    auto old = TDrStore::Create(path("old.db"), "DICT", 10);
    const Sample s = Fill(*old);
    old->ExportToFile(path("all.kdx"));

    auto fresh = TDrStore::Create(path("new.db"), "DICT");
    fresh->ImportFromFile(path("all.kdx"));
    // The new dictionary's root keeps its own version.
    EXPECT_EQ(fresh->Values(fresh->RootId()).value("VERSIONNUM"), "20");
    const TDrObjId db = fresh->FindObject("DATABASE", "SHOP");
    ASSERT_FALSE(db.IsNull());
    // The link from the old root has to end up on the new dictionary's own root, and only once.
    EXPECT_EQ(fresh->Related(fresh->RootId(), "DATABASE"), QList<TDrObjId>{db});
    EXPECT_EQ(Names(*fresh, fresh->Related(db, "TABLE")), QStringList({"ORDERS", "ITEMS"}));
    const TDrObjId orders = fresh->FindObject("TABLE", "ORDERS");
    EXPECT_EQ(fresh->Values(orders), old->Values(s.orders)); // tab, line break and backslash come back
    // Objects are reached by name and by their links, because an import need not give them their
    // old numbers. On an empty list value(0) returns a null id, so a missing link shows as a
    // failed comparison and not as a crash.
    const TDrObjId amount = fresh->Related(orders, "FIELD").value(0);
    const TDrObjId set = fresh->Related(amount, "EXTFIELD").value(0);
    EXPECT_EQ(NameOf(*fresh, set), "ORDERSAMOUNT");
    EXPECT_EQ(fresh->Values(fresh->Related(set, "INHERITS").value(0)).value("SRVCHECK"), "value > 0");
    // Exported again, the new dictionary gives the same objects.
    EXPECT_EQ(fresh->Objects("FIELD").size(), 2);
    // Each object has one line starting with O, so this compares the number of objects, 8 on both
    // sides. Had the old root been added as an object of its own, the new count would be 9.
    EXPECT_EQ(fresh->ExportBytes().count("\nO\t"), old->ExportBytes().count("\nO\t"));
}

TEST_F(DictionaryTest, AListedObjectIsExportedWithWhatItRelatesTo)
{
    auto store = TDrStore::Create(":memory:", "DICT");
    const Sample s = Fill(*store);
    struct Case {
        const char* what;
        QList<TDrExportEntry> entries;
        // The number of objects expected in the export. Related objects are followed onward from
        // the listed one: ORDERS leads to AMOUNT, to its set and to the inherited MONEY, which
        // makes 4, but not up to the database.
        int objects;
    };
    const QList<Case> cases = {
        {"everything without a list", {}, 8}, // root, database, 2 tables, 2 fields, 2 sets
        {"one table by name, alone", {{"TABLE", "ITEMS", {}, false}}, 1},
        {"one table with its related objects",
         {{"TABLE", "ORDERS", {}, true}},
         4}, // table, field, its set, the inherited set
        {"by identity", {{"", "", s.qty, false}, {"", "", s.amount, false}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray kdx = store->ExportBytes(c.entries);
        // The leading line break ties the match to the start of a line, so an O inside a value is
        // not counted.
        EXPECT_EQ(kdx.count("\nO\t"), c.objects);
        // Each partial export has to be a complete file by itself, with no link or value that
        // refers to an object left out of it.
        auto into = TDrStore::Create(":memory:", "DICT");
        into->ImportBytes(kdx, "x.kdx");
    }
    auto into = TDrStore::Create(":memory:", "DICT");
    into->ImportBytes(store->ExportBytes({{"TABLE", "ORDERS", {}, true}}), "orders.kdx");
    const TDrObjId orders = into->FindObject("TABLE", "ORDERS");
    EXPECT_EQ(Names(*into, into->Related(orders, "FIELD")), QStringList{"AMOUNT"});
    // ITEMS belongs to the same database as ORDERS, but it must not come along, since the export
    // does not go up to the parent.
    EXPECT_TRUE(into->FindObject("TABLE", "ITEMS").IsNull());
    EXPECT_THROW(store->ExportBytes({{"TABLE", "NOPE", {}, false}}), EDBEngineError);
}

TEST_F(DictionaryTest, ADamagedExchangeFileImportsNothing)
{
    auto source = TDrStore::Create(":memory:", "DICT");
    Fill(*source);
    const QByteArray good = source->ExportBytes();
    // Finds the start of the last line, the one with END. The search begins one character before
    // the closing line break, so it stops at the break in front of that line.
    const qsizetype lastLine = good.lastIndexOf('\n', good.size() - 2) + 1;
    const QByteArray body = good.left(lastLine);
    // Works on a copy, because QByteArray::replace changes the array it is called on.
    auto replace = [&](const QByteArray& from, const QByteArray& to) { return QByteArray(good).replace(from, to); };
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* message;
    };
    // Each case damages one thing. The unknown record, for instance, comes with an END count that
    // includes the added line, so the count is right and only the record can be at fault. The link
    // case swaps objects 2 and 3, which makes the table the source and the database the target.
    const QList<Case> cases = {
        {"empty", "", "line 1"},
        {"another file", "hello\n", "not a dictionary exchange file"},
        {"truncated mid-line", good.left(good.size() / 2), "does not end with a line break"},
        {"truncated at a line", body, "truncated"},
        {"wrong END count", body + "END\t3\n", "truncated"},
        {"unknown record", body + "X\t1\nEND\t" + QByteArray::number(body.count('\n') + 1) + "\n",
         "wrong number of fields"},
        {"value of a missing object", replace("V\t3\t1\tNAME", "V\t99\t1\tNAME"), "object 99.1 is not in the file"},
        {"unknown type", replace("O\t3\t1\tTABLE", "O\t3\t1\tVIEW"), "unknown object type VIEW"},
        {"bad escape", replace("tab\\there", "tab\\qhere"), "unknown escape"},
        {"not a number", replace("O\t3\t1\t", "O\t3\tx\t"), "is not a number"},
        {"link of the wrong types", replace("L\tTABLE\t2\t1\t3", "L\tTABLE\t3\t1\t2"), "relates a DATABASE to a TABLE"},
        {"object twice", replace("O\t4\t1\tTABLE", "O\t3\t1\tTABLE"), "appears twice"},
        {"not UTF-8", replace("ORDERS", "ORD\xff\xfeRS"), "not UTF-8"},
    };
    auto into = TDrStore::Create(":memory:", "DICT");
    // The target already holds a table, so that an import which cleared the dictionary before
    // failing would be noticed.
    into->ImportBytes(source->ExportBytes({{"TABLE", "ITEMS", {}, false}}), "before.kdx");
    const QByteArray before = into->ExportBytes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A replacement whose pattern no longer occurs in the export returns the good file
        // unchanged. This stops the test there, rather than letting an undamaged file be imported.
        ASSERT_NE(c.bytes, good);
        try {
            into->ImportBytes(c.bytes, "broken.kdx");
            ADD_FAILURE() << "imported";
        } catch (const EDBEngineError& e) {
            EXPECT_EQ(e.ErrorCode(), VqeErr::ExchangeFile);
            EXPECT_TRUE(e.Message().contains("broken.kdx")) << e.Message().toStdString();
            // The message is checked as well as the code, since all the cases share one code and a
            // file could be refused for the wrong reason.
            EXPECT_TRUE(e.Message().contains(c.message)) << e.Message().toStdString();
        }
        EXPECT_EQ(into->ExportBytes(), before);
    }
    // After all the refusals the same store still takes the good file, so no failed import has
    // left it unusable.
    into->ImportBytes(good, "good.kdx");
    EXPECT_FALSE(into->FindObject("TABLE", "ORDERS").IsNull());
}

} // namespace
