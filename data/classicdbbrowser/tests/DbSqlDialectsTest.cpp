// The SQL server dialects over catalogs kept in a SQLite file: each dialect
// root reads tables shaped as its server's catalog, so that its name rules,
// system objects, type texts, key and index columns and load handlers run
// on real rows.
#include "classicdbbrowser/DbSqlDialects.h"
#include "classicdbbrowser/DbSqlObjects.h"

#include "classicdbbrowser/RudCtrl.h"

#include "kxtest/SqliteShell.h"
#include "rtl/Exceptions.h"
#include "vqe/Session.h"

#include "ClassicUnits.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace DbExplIF;
using namespace ExplDx;
using classictest::childNames;

namespace {

// Every dialect reads the same catalog shapes; its own handlers are bound
// where it has them.
QString DialectDefinitions()
{
    // %1 is the driver name and occurs in both the section heading and the objects key, so a
    // single arg() call fills in both. The text must hold no other percent-number marker, or later
    // substitutions would go wrong.
    const char* const common = R"([%1 Properties]
%1:Objects=Q:C:0M::Tables:Table,Q:C:0M::Columns:Column,Q:C:0M::Keys:Key,Q:C:0M::Types:Type,Q:C:0M::Params:Param,Q:C:0M::Bodies:PackageBody,Q:C:0M::Fields:Field,Q:C:0M::Defaults:Default,Q:C:0M::Dimensions:Dimension
Field:Definition=Dataset=SELECT NAME, TypeName, Length, DefaultName FROM fields
Field:Name=NAME
Field:Objects=P:R:M0::Type:Type,P:R:M0::Default:Default
Field:Reference:"Type"=TypeName=NAME
Field:Reference:"Default"=DefaultName=NAME
Field:Attrs:P=BoundDefault=BoundDefault:2
Field:BoundDefault:Template=`EDefault`
Default:Definition=Root=defaults
Default:Category=Expression
Default:Name=NAME
Field:Attrs=NAME=Name:1,Length=Length:1:+E
Field:EAttrs=New
PackageBody:Definition=Root=bodies
PackageBody:Name=NAME
PackageBody:Attrs:P=DefaultName=DefaultName:2
PackageBody:DefaultName:Template=`EDefaultName`
Param:Definition=Dataset=SELECT NAME, Kind, Type, FieldType, Length, Scale FROM params ORDER BY POS
Param:Name=NAME
Param:Text:Get=`N` INTEGER
Param:EAttrs=Text
Root:UserName=SELECT 'SCOTT'
Table:Definition=Root=tabs
Table:Name=OWNER,NAME
Table:Attrs:P=SetUser=SetUser:2,Synonym=Synonym:2,DefaultName=DefaultName:2
Table:SetUser:Template=`ESetUser N0`
Table:Synonym:Template=CREATE `ESynonymName N`
Table:DefaultName:Template=`EDefaultName`
Column:Definition=Dataset=SELECT NAME, FieldType, Length, Scale, "Default" FROM cols
Column:Name=NAME
Column:Attrs=FieldType=FieldType:1::::VM=QType
Column:Attrs:P=Physical=Physical:2,Type=Type:2
Column:Physical:Template=`EPhysicalType`
Column:Type:Template=`EPhysicalType`
QType:Values=Closed,7=SMALLINT:SMALLINT,8=INTEGER:INTEGER,27=NUMERIC:NUMERIC
Type:Definition=Root=types
Type:Category=Type
Type:Name=NAME
Key:Definition=Root=keys
Dimension:Definition=Root=dims
Dimension:Name=COL
Dimension:Attrs=COL=Column:1,BOUNDS=Bounds:1
Dimension:Text:Get=[`@BOUNDS`]
Dimension:EAttrs=Text
Key:Name=NAME
)";
    // %1 names the handler that supplies the rows and %2 the columns. WHERE 0=1 makes the query
    // return no rows: it only gives the dataset its fields, and the handler fills them from the
    // key's own values.
    const char* const keyColumns = R"(Key:Objects=M:O:0M::Columns:KeyColumn:%1
KeyColumn:Definition=Dataset=SELECT %2 WHERE 0=1
KeyColumn:Name=ItemNo
)";
    // Both SQL Server dialects share this text. They differ in which catalog columns their
    // handlers read, not in the definitions.
    const QString sqlServer =
        QString::fromLatin1(keyColumns).arg(QStringLiteral("GetKeyColumns"), QStringLiteral("0 AS ItemNo, 0 AS ColNo"));
    // The extra lines bind what belongs to one dialect. QUILLITE has the load and copy handlers
    // and the dimensions, ORACLE needs nothing, and the others describe key columns. INFORMIX
    // identifies a column by number and DB2 by name, hence ColNo in one and ColName in the other.
    const struct {
        const char* driver;
        QString extra;
    } drivers[] = {
        {"QUILLITE", QStringLiteral("Column:OnAfterLoad=ColumnLoaded\nField:OnCopyFrom=CopyWithDomain\n"
                                    "Column:Objects=P:R:M0::Dimension:Dimension\n"
                                    "Column:Reference:\"Dimension\"=NAME=COL\n")},
        {"ORACLE", QString()},
        {"MSSQL", sqlServer},
        {"SYBASE", sqlServer},
        {"INFORMIX",
         QString::fromLatin1(keyColumns)
             .arg(QStringLiteral("GetIndexColumns"), QStringLiteral("0 AS ItemNo, 0 AS ColNo, 0 AS Descending"))},
        {"DB2",
         QString::fromLatin1(keyColumns)
             .arg(QStringLiteral("GetIndexColumns"), QStringLiteral("0 AS ItemNo, '' AS ColName, '' AS Descending"))},
    };
    QString text;
    // The driver name is substituted into the common text before the extra lines are appended, so
    // those lines, some already filled in above, are not scanned for markers again.
    for (const auto& d : drivers) text += QString::fromLatin1(common).arg(QString::fromLatin1(d.driver)) + d.extra;
    return text;
}

class DbSqlDialectsTest : public ::testing::Test {
protected:
    // Declared first, units exists before the temporary directory and the list of roots, and is
    // destroyed after them.
    classictest::DatabaseUnits units{false};
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The session is pointed at the temporary directory before anything below configures it or
        // adds an alias.
        classictest::IsolateSession(dir);
        DbSql::initialization();
        file = dir.filePath(QStringLiteral("catalog.sqlite"));
        // The single keys row serves four servers: fkey1 and fkey2 are read for MSSQL, fokey1 and
        // fokey2 for SYBASE, the part columns for INFORMIX, and COLNAMES with COLCOUNT for DB2.
        // Their values differ on purpose of the test, so reading the wrong set changes the result.
        // The doubled quote in O''Neil is SQL escaping for one apostrophe.
        kxtest::RunSqliteShell(
            file,
            "CREATE TABLE tabs (OWNER VARCHAR(32), NAME VARCHAR(64));\n"
            "INSERT INTO tabs VALUES ('SCOTT', 'EMP'), ('PUBLIC', 'DUAL'), ('O''Neil', 'T');\n"
            "CREATE TABLE cols (NAME VARCHAR(32), FieldType INTEGER, Length INTEGER, Scale INTEGER,"
            " \"Default\" VARCHAR(64));\n"
            "INSERT INTO cols VALUES ('PRICE', 7, 2, -2, 'DEFAULT 0'), ('QTY', 8, 4, 0, NULL);\n"
            "CREATE TABLE types (NAME VARCHAR(32));\n"
            "INSERT INTO types VALUES ('RDB$1'), ('MONEY');\n"
            "CREATE TABLE keys (NAME VARCHAR(32), keycnt INTEGER, fkey1 INTEGER, fkey2 INTEGER,"
            " fokey1 INTEGER, fokey2 INTEGER, part1 INTEGER, part2 INTEGER, part3 INTEGER,"
            " COLNAMES VARCHAR(64), COLCOUNT INTEGER);\n"
            "INSERT INTO keys VALUES ('PK', 2, 3, 1, 5, 4, 2, -3, NULL, '+A-B', 2);\n"
            "CREATE TABLE params (POS INTEGER, NAME VARCHAR(32), Kind INTEGER, Type VARCHAR(32), FieldType INTEGER,"
            " Length INTEGER, Scale INTEGER);\n"
            "CREATE TABLE fields (NAME VARCHAR(32), TypeName VARCHAR(32), Length INTEGER, DefaultName VARCHAR(32));\n"
            "INSERT INTO fields VALUES ('F1', 'MONEY', 4, 'DF_BOUND'), ('F2', 'RDB$1', 8, 'ZERO');\n"
            "CREATE TABLE defaults (NAME VARCHAR(32), category INTEGER, Text VARCHAR(64));\n"
            "INSERT INTO defaults VALUES ('DF_BOUND', 2048, '(0)'), ('ZERO', 0, 'create default ZERO as 0');\n"
            "CREATE TABLE dims (COL VARCHAR(32), BOUNDS VARCHAR(64));\n"
            "CREATE TABLE bodies (NAME VARCHAR(32));\nINSERT INTO bodies VALUES (''), ('SCOTT.PAY');\n"
            "INSERT INTO params VALUES (1, 'A', 0, 'MONEY', 8, 4, 0), (2, 'B', 1, NULL, 7, 2, 0), (3, 'C', 0, NULL, 8, "
            "4, 0);\n");
        // The mode is set before the alias is added and matches the cfmSession given to each root,
        // so the roots find the alias C.
        Session().SetConfigMode(cfmSession);
        // The alias uses the SQLITE driver, while the roots carry the names of other servers. The
        // dialect code is thus chosen by name, but its queries run on the SQLite file.
        Session().AddAlias(QStringLiteral("C"), QStringLiteral("SQLITE"), {QStringLiteral("DATABASE NAME=") + file});
        RudCtrl::MDManager()->LoadFromText(DialectDefinitions());
    }
    void TearDown() override
    {
        // The roots were made without a parent, so they are released here, and before the unit is
        // finalized and the session reset, as they still use both.
        for (DbSql::TDbSQL* root : roots) root->Release();
        DbSql::finalization();
        ResetSession();
    }
    // A node of the dialect registered for the driver, on the catalog.
    DbSql::TDbSQL* root(const char* driver)
    {
        // The class is looked up by driver name and created without a parent. The name must be
        // that of the alias, C, while the driver name also selects the definitions section.
        ExplDb::TDb* db = ExplDb::DbExplorerClass(QString::fromLatin1(driver))(nullptr);
        db->SetName(QStringLiteral("C"));
        db->SetDriverName(QString::fromLatin1(driver));
        db->SetMode(cfmSession);
        auto* sql = dynamic_cast<DbSql::TDbSQL*>(db);
        roots << sql;
        return sql;
    }
    // Finds a named object of a class under the root. The result is null when the root has no such
    // set, when no child has the name, or when the child is not a TEObject.
    static TEObject* object(DbSql::TDbSQL* root, const char* cls, const char* name)
    {
        TEObjectSet* set = root->GetOSet(QString::fromLatin1(cls));
        return set ? dynamic_cast<TEObject*>(set->Children()->FindByName(QString::fromLatin1(name))) : nullptr;
    }
    // Builds one line per child, with the display texts of the given properties separated by
    // spaces, in the order the set holds them. A test can then compare a whole table with a list
    // of strings.
    static QStringList rows(TExploreObject* set, const QStringList& properties)
    {
        QStringList lines;
        for (TExploreObject* child : set->Children()->RawItems()) {
            QStringList values;
            for (const QString& p : properties) values << child->NameDisplayText(p);
            lines << values.join(QLatin1Char(' '));
        }
        return lines;
    }

    QTemporaryDir dir;
    QString file;
    QList<DbSql::TDbSQL*> roots;
};

TEST_F(DbSqlDialectsTest, EachDriverNameMakesItsDialect)
{
    const struct {
        const char* driver;
        TExploreObjectClass cls;
    } cases[] = {
        {"QUILLITE", DbSql::TDbQuillite::StaticClass()}, {"ORACLE", DbSql::TDbOracle::StaticClass()},
        {"MSSQL", DbSql::TDbMSSQL::StaticClass()},       {"SYBASE", DbSql::TDbSybase::StaticClass()},
        {"INFORMIX", DbSql::TDbInformix::StaticClass()}, {"DB2", DbSql::TDbDB2::StaticClass()},
    };
    for (const auto& c : cases) {
        DbSql::TDbSQL* dialect = root(c.driver);
        ASSERT_NE(dialect, nullptr) << c.driver;
        EXPECT_EQ(dialect->ClassType(), c.cls) << c.driver;
        EXPECT_TRUE(dialect->InheritsFrom(DbSql::TDbSQL::StaticClass())) << c.driver;
    }
    // MSSQL is also checked for its intermediate class, TDbSQLServer, which the exact class
    // comparison above does not show.
    EXPECT_TRUE(root("MSSQL")->InheritsFrom(DbSql::TDbSQLServer::StaticClass()));
}

TEST_F(DbSqlDialectsTest, NamesAreSplitAndWrittenByTheDialectsRules)
{
    // For ORACLE a typed name is folded to upper case unless quoted, while an untyped one is kept
    // and quoted. "_x" becomes "_X" and still needs quotes because of its leading underscore. A
    // bare "emp" gets the owner SCOTT, the result of the Root:UserName query. INFORMIX folds to
    // lower case, and QUILLITE folds even the untyped name.
    const struct {
        const char* driver;
        bool typed;
        const char* name;
        const char* expected;
    } cases[] = {
        {"ORACLE", true, "scott.emp", "SCOTT.EMP"},
        {"ORACLE", false, "scott.emp", "\"scott\".\"emp\""},
        {"ORACLE", true, "scott.\"my emp\"", "SCOTT.\"my emp\""},
        {"ORACLE", true, "scott._x", "SCOTT.\"_X\""},
        {"ORACLE", true, "emp", "SCOTT.EMP"},
        {"DB2", true, "joe.\"Say \"\"hi\"\"\"", "JOE.\"Say \"\"hi\"\"\""},
        {"INFORMIX", true, "Joe.Orders", "joe.orders"},
        {"INFORMIX", true, "\"Joe2\".Orders", "\"Joe2\".orders"},
        {"QUILLITE", false, "scott.emp", "SCOTT.EMP"},
    };
    for (const auto& c : cases) {
        DbSql::TDbSQL* dialect = root(c.driver);
        // The name rules are reached through the Table definition, whose Name lists OWNER and
        // NAME. That is why a name is split into two parts at the dot, and each part is folded or
        // quoted separately.
        TEObjectDef* table = dialect->ObjectDefs()->GetObjectDef(QStringLiteral("Table"));
        EXPECT_EQ(table->GetQualifiedName(c.typed, true, QString::fromUtf8(c.name)), QString::fromUtf8(c.expected))
            << c.driver << " " << c.name;
    }
}

TEST_F(DbSqlDialectsTest, QuilliteColumnsAreCleanedOnLoadingAndTypedFromTheirCodes)
{
    // PRICE is stored with code 7, length 2, scale -2 and default 'DEFAULT 0'. The ColumnLoaded
    // handler, bound in the QUILLITE definitions, turns the scale to 2 and drops the word DEFAULT,
    // so the checks below see the changed values and not the catalog's.
    DbSql::TDbSQL* quillite = root("QUILLITE");
    TEObject* price = object(quillite, "Column", "PRICE");
    ASSERT_NE(price, nullptr);
    // A SMALLINT of catalog scale -2 shows as NUMERIC(4, 2).
    EXPECT_EQ(price->NameDisplayText(QStringLiteral("Scale")), QStringLiteral("2"));
    EXPECT_EQ(price->NameDisplayText(QStringLiteral("Default")), QStringLiteral("0"));
    EXPECT_EQ(price->NameDisplayText(QStringLiteral("Physical")), QStringLiteral("NUMERIC(4, 2)"));
    EXPECT_EQ(object(quillite, "Column", "QTY")->NameDisplayText(QStringLiteral("Physical")),
              QStringLiteral("INTEGER"));
    // Names compare without regard to case; RDB$ and a digit is a system type.
    EXPECT_EQ(object(quillite, "Column", "price"), price);
    EXPECT_TRUE(object(quillite, "Type", "RDB$1")->IsSystemObject());
    EXPECT_FALSE(object(quillite, "Type", "MONEY")->IsSystemObject());
}

TEST_F(DbSqlDialectsTest, AQuilliteTypeIsFollowedByItsArrayDimensions)
{
    // The row is added before the root is made, so the root cannot have read the empty table
    // first. The other tests have no dimensions, which keeps PRICE there at plain NUMERIC(4, 2).
    kxtest::RunSqliteShell(file, "INSERT INTO dims VALUES ('PRICE', '1:3, 0:1');\n");
    DbSql::TDbSQL* quillite = root("QUILLITE");
    // A column with dimensions, one without; a property other than "Type"
    // expands the same way on a typed object.
    EXPECT_EQ(object(quillite, "Column", "PRICE")->NameDisplayText(QStringLiteral("Type")),
              QStringLiteral("NUMERIC(4, 2)[1:3, 0:1]"));
    EXPECT_EQ(object(quillite, "Column", "PRICE")->NameDisplayText(QStringLiteral("Physical")),
              QStringLiteral("NUMERIC(4, 2)[1:3, 0:1]"));
    EXPECT_EQ(object(quillite, "Column", "QTY")->NameDisplayText(QStringLiteral("Type")), QStringLiteral("INTEGER"));
    // A class that refers to no dimensions has none.
    DbSql::TDbSQL* oracle = root("ORACLE");
    TEObject* price = object(oracle, "Column", "PRICE");
    ASSERT_NE(price, nullptr);
    EXPECT_THROW(price->ExpandTemplate(QStringLiteral("{>Dimension}*")), std::exception);
}

TEST_F(DbSqlDialectsTest, KeyAndIndexColumnsAreNumberedAsEachServerNumbersThem)
{
    // In the PK row MSSQL reads 3 and 1, SYBASE 5 and 4. INFORMIX reads parts 2, -3 and NULL: the
    // minus sign becomes Descending -1 with column 3, and the NULL part gives no row. DB2 cuts
    // '+A-B' into A with + and B with -, and counts its items from 0, not 1.
    const struct {
        const char* driver;
        QStringList properties;
        QStringList expected;
    } cases[] = {
        {"MSSQL", {"ItemNo", "ColNo"}, {"1 3", "2 1"}},
        {"SYBASE", {"ItemNo", "ColNo"}, {"1 5", "2 4"}},
        {"INFORMIX", {"ItemNo", "ColNo", "Descending"}, {"1 2 1", "2 3 -1"}},
        {"DB2", {"ItemNo", "ColName", "Descending"}, {"0 A +", "1 B -"}},
    };
    for (const auto& c : cases) {
        TEObject* key = object(root(c.driver), "Key", "PK");
        ASSERT_NE(key, nullptr) << c.driver;
        TEObjectSet* columns = key->GetOSet(QStringLiteral("KeyColumn"));
        ASSERT_NE(columns, nullptr) << c.driver;
        EXPECT_EQ(rows(columns, c.properties), c.expected) << c.driver;
    }
}

TEST_F(DbSqlDialectsTest, OwnersAndSynonymsAreWrittenByTheirDialectsTemplates)
{
    // An owner equal to the user, SCOTT, needs no setuser and gives empty text; another owner is
    // written as a quoted literal with its apostrophe doubled. For ORACLE the word PUBLIC appears
    // only for that owner. Otherwise its place stays empty, which explains the two spaces in
    // "CREATE  SYNONYM".
    const struct {
        const char* driver;
        const char* owner;
        const char* property;
        const char* text;
    } cases[] = {
        {"MSSQL", "SCOTT", "SetUser", ""},
        {"SYBASE", "PUBLIC", "SetUser", "setuser 'PUBLIC'"},
        {"MSSQL", "O'Neil", "SetUser", "setuser 'O''Neil'"},
        {"ORACLE", "PUBLIC", "Synonym", "CREATE PUBLIC SYNONYM DUAL"},
        {"ORACLE", "SCOTT", "Synonym", "CREATE  SYNONYM SCOTT.EMP"},
        {"ORACLE", "SCOTT", "DefaultName", "SCOTT.EMP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.driver) + " " + c.owner + " " + c.property);
        DbSql::TDbSQL* dialect = root(c.driver);
        TEObjectSet* tables = dialect->GetOSet(QStringLiteral("Table"));
        ASSERT_NE(tables, nullptr);
        TExploreObject* table = nullptr;
        // The table is searched for by its OWNER value, because the cases name owners and not
        // tables. Each owner has one row in tabs, so the match is unique.
        for (int i = 0; i < tables->Children()->Count(); ++i)
            if (TExploreObject* child = tables->Children()->Items(i);
                child->NameDisplayText(QStringLiteral("OWNER")) == QString::fromUtf8(c.owner))
                table = child;
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->NameDisplayText(QString::fromLatin1(c.property)), QString::fromUtf8(c.text));
    }
}

TEST_F(DbSqlDialectsTest, AnOracleBodyWithoutANameIsNamedAfterTheFirstPackage)
{
    DbSql::TDbSQL* oracle = root("ORACLE");
    TEObjectSet* bodies = oracle->GetOSet(QStringLiteral("PackageBody"));
    ASSERT_NE(bodies, nullptr);
    ASSERT_EQ(bodies->Children()->Count(), 2);
    QStringList names;
    for (int i = 0; i < bodies->Children()->Count(); ++i)
        names << bodies->Children()->Items(i)->NameDisplayText(QStringLiteral("DefaultName"));
    // Sorting makes the check independent of the order in which the set keeps the empty name and
    // SCOTT.PAY.
    names.sort();
    EXPECT_EQ(names, QStringList({"Package1", "SCOTT.PAY"}));
}

TEST_F(DbSqlDialectsTest, AQuilliteCopyTakesTheTargetDatabasesDomainOfItsName)
{
    // Both roots read the same file, so their objects have equal names and values but different
    // addresses. Only the pointer comparisons below can show which root a domain came from.
    DbSql::TDbSQL* from = root("QUILLITE");
    DbSql::TDbSQL* to = root("QUILLITE");
    TEObject* f1 = object(from, "Field", "F1");
    TEObject* f2 = object(from, "Field", "F2");
    ASSERT_NE(f1, nullptr);
    ASSERT_NE(f2, nullptr);
    EXPECT_EQ(f1->GetPTarget(QStringLiteral("Type")), object(from, "Type", "MONEY"));
    TEObjectSet* fields = to->GetOSet(QStringLiteral("Field"));
    ASSERT_NE(fields, nullptr);
    auto* copy = dynamic_cast<TEObject*>(fields->New(QStringLiteral("C1")));
    ASSERT_NE(copy, nullptr);
    // New leaves the object being modified, and that is ended before CopyFrom changes it.
    copy->EndModifying();
    copy->CopyFrom(f1);
    EXPECT_EQ(copy->NameDisplayText(QStringLiteral("Length")), QStringLiteral("4"));
    // The target database's own MONEY, not the source's.
    EXPECT_EQ(copy->GetPTarget(QStringLiteral("Type")), object(to, "Type", "MONEY"));
    // A system domain is not looked for.
    auto* other = dynamic_cast<TEObject*>(fields->New(QStringLiteral("C2")));
    ASSERT_NE(other, nullptr);
    other->EndModifying();
    other->CopyFrom(f2);
    EXPECT_EQ(other->NameDisplayText(QStringLiteral("Length")), QStringLiteral("8"));
    // The target has an RDB$1 type of its own, so the null result comes from the rule for system
    // domains and not from a failed search. The length 8 is copied all the same.
    EXPECT_EQ(other->GetPTarget(QStringLiteral("Type")), nullptr);
}

TEST_F(DbSqlDialectsTest, ASqlServerColumnWritesADefaultBoundToItAlone)
{
    DbSql::TDbSQL* mssql = root("MSSQL");
    TEObject* f1 = object(mssql, "Field", "F1");
    TEObject* f2 = object(mssql, "Field", "F2");
    ASSERT_NE(f1, nullptr);
    ASSERT_NE(f2, nullptr);
    // The text comes from the Text column of DF_BOUND and begins with a space, so it can follow
    // the column's type directly.
    EXPECT_EQ(f1->NameDisplayText(QStringLiteral("BoundDefault")), QStringLiteral(" DEFAULT (0)"));
    // A default of its own name is not the column's to write.
    EXPECT_EQ(f2->GetPTarget(QStringLiteral("Default")), object(mssql, "Default", "ZERO"));
    EXPECT_EQ(f2->NameDisplayText(QStringLiteral("BoundDefault")), QString());
}

TEST_F(DbSqlDialectsTest, QuilliteParametersAndTypeHandlers)
{
    DbSql::TDbSQL* quillite = root("QUILLITE");
    // Runs a handler directly, without a template that mentions it. The expander starts with empty
    // text, the handler adds its output to it, and NextExpansion returns that output.
    const auto expand = [&](const char* method) {
        TExpander expander(QString{});
        TERootCall call;
        call.object = quillite;
        call.expander = &expander;
        quillite->GetEvent(QString::fromLatin1(method))(call);
        return expander.NextExpansion();
    };
    // Input and output parameters, each on its own line.
    TEObjectSet* params = quillite->GetOSet(QStringLiteral("Param"));
    ASSERT_NE(params, nullptr);
    ASSERT_EQ(params->Children()->Count(), 3);
    EXPECT_EQ(rows(params, {"NAME", "Kind"}), QStringList({"A 0", "B 1", "C 0"}));
    EXPECT_EQ(params->Children()->Items(0)->GetObjectText(0), QStringLiteral("A INTEGER"));
    // Kind 0 marks the input parameters and 1 the output ones. A and C are listed with B skipped,
    // in POS order, and the comma stands between lines only, so the last one has none.
    EXPECT_EQ(expand("EParametersIn"), QStringLiteral("  A INTEGER,\n  C INTEGER"));
    EXPECT_EQ(expand("EParametersOut"), QStringLiteral("  B INTEGER"));
    TEObject* a = object(quillite, "Param", "A");
    ASSERT_NE(a, nullptr);
    TERootCall call;
    call.object = a;
    // PResetType clears only the type: A had 'MONEY', and its length is still 4 afterwards. The
    // storage values go with the separate PSetType call below.
    quillite->GetEvent(QStringLiteral("PResetType"))(call);
    EXPECT_TRUE(a->NameValue(QStringLiteral("Type")).isNull());
    // Without a type the storage values go, and the database is to be
    // checked again.
    EXPECT_EQ(a->NameDisplayText(QStringLiteral("Length")), QStringLiteral("4"));
    // (The database is being modified, as when the event runs for a change.)
    quillite->ForceState(esChildModified);
    quillite->Locked(lsModifying, [&] {
        quillite->GetEvent(QStringLiteral("PSetType"))(call);
        EXPECT_EQ(quillite->Valid(), vsPending);
    });
    for (const char* name : {"FieldType", "Length", "Scale"})
        EXPECT_TRUE(a->NameValue(QString::fromLatin1(name)).isNull()) << name;
    // The forced state is taken back, so TearDown releases a root that is no longer marked as
    // having modified children.
    quillite->ForceState(esOld);
}

} // namespace
