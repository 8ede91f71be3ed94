/*
 * Checks the metadata list datasets by opening them over a folder of two SQLite files that the
 * session knows as the alias "Std". The fixture builds the files and the alias anew for each test;
 * list() then makes a closed list bound to that alias, the test opens it, and column() reads one
 * field of its rows as text. The expected values follow from the two CREATE scripts in SetUp, so a
 * change there has to be carried into the tests. The session is shared by the whole process, which
 * is why it is reset both before and after each test.
 */
#include "classicdbbrowser/VQETable.h"

#include "vqe/Errors.h"
#include "vqe/Session.h"

#include "kxtest/SqliteShell.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace {

// Walks the open dataset from first to last, so the cursor is left at the end. Values are compared
// as text: a field count of 3 comes back as "3". A dataset without rows gives an empty list.
QStringList column(TDataSet& ds, const QString& field)
{
    QStringList values;
    for (ds.First(); !ds.Eof(); ds.Next()) values << ds.FieldByName(field)->AsString();
    return values;
}

// The lists over a standard database of two table files.
class MetaDataListTest : public ::testing::Test {
protected:
    // The configuration path is set before the session is reset, so that a session made afterwards
    // finds the path inside the temporary folder.
    void SetUp() override
    {
        qputenv("KPX_VQE_CONFIG", QFile::encodeName(dir.filePath(QStringLiteral("vqe.cfg"))));
        ResetSession();
        QDir(dir.path()).mkpath(QStringLiteral("t"));
        // Each clause feeds an expectation: the key gives the index marked PRIMARY, NOT NULL on
        // field 2 and DEFAULT on field 3 give the two rows of the checks list.
        kxtest::RunSqliteShell(
            dir.filePath(QStringLiteral("t/country.DB")),
            "CREATE TABLE country (code CHAR(2) PRIMARY KEY, name VARCHAR(40) NOT NULL, area INTEGER DEFAULT 1);\n");
        // The REFERENCES clause gives the one row of the integrity list. The index names its
        // fields in another order than the table and mixes directions, so swapped numbers or flags
        // would show.
        kxtest::RunSqliteShell(
            dir.filePath(QStringLiteral("t/orders.DBF")),
            "CREATE TABLE orders (no INTEGER, country CHAR(2) REFERENCES country(code), amount REAL);\n"
            "CREATE INDEX orders_country ON orders (country DESC, no);\n");
        Session().SetConfigMode(cfmSession);
        // PARADOX is the driver named for the alias, yet orders.DBF is expected to be listed as
        // DBASE: the type goes by the file.
        Session().AddStandardAlias(QStringLiteral("Std"), dir.filePath(QStringLiteral("t")), QStringLiteral("PARADOX"));
    }
    void TearDown() override { ResetSession(); }

    // Returns the list still closed, so a caller can set ExtendedInfo or Wildcard before Open. The
    // object name is dropped without notice for a list that does not derive from TObjectItems.
    template <class L>
    std::unique_ptr<L> list(const QString& object = QString())
    {
        auto l = std::make_unique<L>();
        l->SetDatabaseName(QStringLiteral("Std"));
        if constexpr (std::is_base_of_v<TDriverItems, L>) l->DriverName = QStringLiteral("STANDARD");
        if constexpr (std::is_base_of_v<TObjectItems, L>) l->ObjectName = object;
        return l;
    }

    QTemporaryDir dir;
};

TEST_F(MetaDataListTest, EveryListHasItsLayout)
{
    // The unique_ptr makes a case movable but not copyable, so the vector is filled by push_back;
    // an initializer list would have to copy.
    struct Case {
        TVqeList kind;
        std::unique_ptr<TMetaDataList> list;
    };
    std::vector<Case> cases;
    cases.push_back({TVqeList::Databases, list<TDatabaseList>()});
    cases.push_back({TVqeList::Tables, list<TTableList>()});
    cases.push_back({TVqeList::StoredProcs, list<TStoredProcList>()});
    cases.push_back({TVqeList::TableTypes, list<TTableTypesList>()});
    cases.push_back({TVqeList::IndexTypes, list<TIndexTypesList>()});
    cases.push_back({TVqeList::FieldTypes, list<TFieldTypesList>(QStringLiteral("PARADOX"))});
    cases.push_back({TVqeList::Fields, list<TFieldList>(QStringLiteral("country.DB"))});
    cases.push_back({TVqeList::Indexes, list<TIndexList>(QStringLiteral("orders.DBF"))});
    cases.push_back({TVqeList::ValChecks, list<TValCheckList>(QStringLiteral("country.DB"))});
    cases.push_back({TVqeList::RefIntegrity, list<TRIList>(QStringLiteral("orders.DBF"))});
    cases.push_back({TVqeList::Security, list<TSecurityList>(QStringLiteral("country.DB"))});
    cases.push_back({TVqeList::Families, list<TFamilyList>(QStringLiteral("country.DB"))});
    ASSERT_EQ(cases.size(), 12u);
    for (Case& c : cases) {
        c.list->Open();
        // The layout table is the reference for both the names and their order. The kind is
        // printed on failure because the loop hides which list it was.
        QStringList expected;
        for (const TVqeListField& f : VqeListLayout(c.kind)) expected << f.Name;
        EXPECT_EQ(c.list->FieldNames(), expected) << int(c.kind);
    }
    // The thirteenth: a procedure's parameters (SQLite has none to list).
    auto params = list<TStoredProcParamsList>(QStringLiteral("nosuch"));
    EXPECT_THROW(params->Open(), EDBEngineError);
    // An Open that throws must leave the dataset inactive.
    EXPECT_FALSE(params->Active());
}

TEST_F(MetaDataListTest, ListsDescribeTheTables)
{
    auto tables = list<TTableList>();
    tables->ExtendedInfo = true;
    tables->Open();
    EXPECT_EQ(column(*tables, QStringLiteral("FILENAME")),
              (QStringList{QStringLiteral("country.DB"), QStringLiteral("orders.DBF")}));
    EXPECT_EQ(column(*tables, QStringLiteral("TYPE")),
              (QStringList{QStringLiteral("PARADOX"), QStringLiteral("DBASE")}));
    EXPECT_EQ(column(*tables, QStringLiteral("FIELDS")), (QStringList{QStringLiteral("3"), QStringLiteral("3")}));
    auto wild = list<TTableList>();
    wild->Wildcard = QStringLiteral("ord*");
    wild->Open();
    // "ord*" matches orders and leaves out country. NAME comes without the extension that FILENAME
    // carries.
    EXPECT_EQ(column(*wild, QStringLiteral("NAME")), QStringList{QStringLiteral("orders")});

    auto fields = list<TFieldList>(QStringLiteral("country.DB"));
    fields->Open();
    EXPECT_EQ(column(*fields, QStringLiteral("NAME")),
              (QStringList{QStringLiteral("code"), QStringLiteral("name"), QStringLiteral("area")}));
    // CHAR and VARCHAR both map to ALPHA, INTEGER to LONG. UNITS1 holds the declared length, 2 for
    // the CHAR(2) code.
    EXPECT_EQ(column(*fields, QStringLiteral("TYPE")),
              (QStringList{QStringLiteral("ALPHA"), QStringLiteral("ALPHA"), QStringLiteral("LONG")}));
    EXPECT_EQ(column(*fields, QStringLiteral("UNITS1")).first(), QStringLiteral("2"));

    auto indexes = list<TIndexList>(QStringLiteral("orders.DBF"));
    indexes->Open();
    // Field numbers count from 1 in table order but are listed in index order: country is field 2
    // and no is field 1, hence "2;1". FLDDESC runs parallel to it, 1 for the descending country
    // and 0 for no.
    EXPECT_EQ(column(*indexes, QStringLiteral("FIELDS")), QStringList{QStringLiteral("2;1")});
    EXPECT_EQ(column(*indexes, QStringLiteral("FLDDESC")), QStringList{QStringLiteral("1;0")});
    auto primary = list<TIndexList>(QStringLiteral("country.DB"));
    primary->Open();
    EXPECT_EQ(column(*primary, QStringLiteral("PRIMARY")), QStringList{QStringLiteral("True")});

    auto checks = list<TValCheckList>(QStringLiteral("country.DB"));
    checks->Open();
    // Fields 2 and 3 have a row each; the key field code, declared without NOT NULL or DEFAULT,
    // has none.
    EXPECT_EQ(column(*checks, QStringLiteral("FIELDNUM")), (QStringList{QStringLiteral("2"), QStringLiteral("3")}));
    auto ri = list<TRIList>(QStringLiteral("orders.DBF"));
    ri->Open();
    EXPECT_EQ(column(*ri, QStringLiteral("OTHERTABLE")), QStringList{QStringLiteral("country")});
    EXPECT_EQ(column(*ri, QStringLiteral("FIELDS")), QStringList{QStringLiteral("2")});
}

TEST_F(MetaDataListTest, DriverListsAndOneAutoIncrementPerTable)
{
    auto types = list<TTableTypesList>();
    types->Open();
    EXPECT_EQ(column(*types, QStringLiteral("NAME")),
              (QStringList{QStringLiteral("PARADOX"), QStringLiteral("DBASE")}));
    EXPECT_EQ(column(*types, QStringLiteral("FILEEXT")), (QStringList{QStringLiteral("DB"), QStringLiteral("DBF")}));
    for (const char* tableType : {"PARADOX", "DBASE"}) {
        auto ft = list<TFieldTypesList>(QString::fromLatin1(tableType));
        ft->Open();
        int onePerTable = 0;
        for (ft->First(); !ft->Eof(); ft->Next())
            if (ft->FieldByName(QStringLiteral("ONEPERTABLE"))->AsBoolean()) ++onePerTable;
        EXPECT_EQ(onePerTable, 1) << tableType;
    }
    // Made by hand because list() would set the driver to STANDARD, and here the index types of
    // DBASE alone are wanted.
    auto dbase = std::make_unique<TIndexTypesList>();
    dbase->DriverName = QStringLiteral("DBASE");
    dbase->Open();
    EXPECT_EQ(dbase->RecordCount(), 1);
}

TEST_F(MetaDataListTest, LocaleOverrideAndFailures)
{
    TFieldList l;
    l.SetDatabaseName(QStringLiteral("Std"));
    EXPECT_TRUE(l.Locale().isEmpty());
    l.SetLocale(QStringLiteral("VQ_WIN1252"));
    EXPECT_EQ(l.Locale(), QStringLiteral("VQ_WIN1252"));
    l.ObjectName = QStringLiteral("nosuch.DB");
    EXPECT_THROW(l.Open(), EDBEngineError);
    EXPECT_FALSE(l.Active());
    // The failed Open must also leave no "Std" database behind in the session.
    EXPECT_EQ(Session().FindDatabase(QStringLiteral("Std")), nullptr);
}

} // namespace
