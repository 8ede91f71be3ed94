// The "FB" driver on the embedded Firebird engine: a database file in the
// suite's folder, nothing started.  Lists equal what isql-fb shows.
#include "DadoVADSupport.h"

#include "dbservers/DbServers.h"
#include "kxtest/QtPrinters.h"
#include "vevizeriv/Errors.h"
#include "vevizeriv/SqlExpr.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

// One database file serves the whole suite, so folder_ and skip_ are static while each case gets a
// fresh c_. A case that changes rows must put them back, as the rollback below does, or the other
// case reads different data.
class DVFirebirdTest : public dvtest::DefinitionsTest {
protected:
    // GoogleTest runs this once before the first case. A missing tool or an engine error is kept
    // in skip_ instead of being raised here, and SetUp then turns it into a skip of each case.
    static void SetUpTestSuite()
    {
        folder_ = new QTemporaryDir();
        dbservers::firebirdEmbeddedEnvironment(folder_->path());
        if (QStandardPaths::findExecutable("isql-fb").isEmpty()) {
            skip_ = "Firebird: isql-fb (firebird3.0-utils) is not installed";
            return;
        }
        try {
            TSQLConnection c;
            c.SetDriverName("Quillite");
            c.Params.AddStrings({"Database=" + file(), "CreateDatabase=True"});
            c.LoginPrompt = false;
            // No Open comes first, so the first statement has to bring the connection up. As c is
            // local to the try block, it is gone before isql-fb or c_ needs the file.
            for (const QString& sql : dvtest::fixtureStatements()) c.ExecuteDirect(sql);
            c.ExecuteDirect("CREATE SEQUENCE SEQ_ORDERS");
            // SUSPEND hands out one row for each order the FOR SELECT finds, which lets the
            // procedure be opened like a query. MIN_TOTAL is its input and ORDER_ID its returned
            // column.
            c.ExecuteDirect("CREATE PROCEDURE BIG_ORDERS (MIN_TOTAL INTEGER) RETURNS (ORDER_ID INTEGER) AS BEGIN "
                            "FOR SELECT ID FROM ORDERS WHERE TOTAL > :MIN_TOTAL INTO :ORDER_ID DO SUSPEND; END");
        } catch (const TVEVizerivError& e) {
            skip_ = "Firebird: the embedded engine cannot make the fixture: " + e.Message();
        }
    }
    static void TearDownTestSuite()
    {
        // Deleting the QTemporaryDir also removes the folder with the database in it.
        delete folder_;
        folder_ = nullptr;
    }
    void SetUp() override
    {
        dbservers::firebirdEmbeddedEnvironment(folder_->path());
        // GTEST_SKIP returns from SetUp, so nothing below runs and the case body is not entered.
        if (!skip_.isEmpty()) GTEST_SKIP() << skip_.toStdString();
        DefinitionsTest::SetUp();
        // The definition has no password, so the login prompt is switched off below to keep a
        // dialog from stopping the run.
        DVManager().AddConnectionDef("Local", "FB", {{"Database", file()}, {"User_Name", "SYSDBA"}}, false);
        c_.SetConnectionDefName("Local");
        c_.LoginPrompt = false;
    }
    // Valid only between SetUpTestSuite and TearDownTestSuite, while folder_ points to a folder.
    static QString file() { return folder_->filePath("fixture.fdb"); }

    // What isql-fb shows for the commands: its lines, names in columns.
    static QStringList isql(const QString& commands)
    {
        QProcess p;
        p.start(QStandardPaths::findExecutable("isql-fb"), {"-q", file()});
        // The commands go in through standard input. QUIT and the closed write channel both end
        // the session, and waiting for the process lets it release the file before the driver
        // opens it.
        p.write((commands + "\nQUIT;\n").toUtf8());
        p.closeWriteChannel();
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }
    // Names shown in columns (two blanks or more between them), sorted.
    static QStringList isqlNames(const QString& command)
    {
        QStringList names;
        // Splitting on two or more blanks keeps a name with a single blank whole: "ORDERS     My
        // Table" gives ORDERS and My Table.
        for (const QString& line : isql(command))
            names += line.trimmed().split(QRegularExpression("\\s{2,}"), Qt::SkipEmptyParts);
        names.sort();
        return names;
    }
    // Takes the quoting off, so "My Table" in quotes becomes the bare name isql-fb prints. Sorting
    // matches isqlNames, since the two lists may differ in order.
    QStringList decoded(const QStringList& names)
    {
        QStringList out;
        for (const QString& n : names) out << c_.DecodeObjectName(n).Object;
        out.sort();
        return out;
    }
    // For a table's own lists `base` is empty and `object` is the table. For the fields of an
    // index or foreign key, `base` is the table and `object` the index or key.
    QStringList rowsOf(TDVMetaInfoKind kind, const QString& base, const QString& object, const char* field)
    {
        return dvtest::metaRows(c_, kind, base, object, field);
    }

    TDVConnection c_;
    static inline QTemporaryDir* folder_ = nullptr;
    static inline QString skip_;
};

} // namespace

TEST_F(DVFirebirdTest, ListsEqualWhatIsqlShows)
{
    // The engine's own client first: the embedded engine opens the file
    // for one process at a time.
    const QStringList tables = isqlNames("SHOW TABLES;");
    const QStringList views = isqlNames("SHOW VIEWS;");
    QStringList generators;
    // The prefix "Generator " is 10 characters long, so mid(10) starts at the name and section
    // cuts it at the first comma.
    for (const QString& line : isql("SHOW GENERATORS;"))
        if (line.startsWith("Generator ")) generators << line.mid(10).section(',', 0, 0);
    QStringList indexes;
    for (const QString& line : isql("SHOW INDEX ORDERS;")) indexes << line.section(' ', 0, 0);
    indexes.sort();
    // Its procedure table: the name leads each row.
    QStringList procedures;
    for (const QString& line : isql("SHOW PROCEDURES;"))
        procedures << line.trimmed().section(QRegularExpression("\\s{2,}"), 0, 0);

    // The first use of c_ opens the database, which is why all the isql-fb runs stand above it.
    const QStringList ours = c_.GetTableNames({}, {}, {}, tkTable, osMy | osOther);
    EXPECT_TRUE(ours.contains("\"My Table\"")) << ours.join(", ").toStdString();
    EXPECT_EQ(decoded(ours), tables);
    EXPECT_EQ(decoded(c_.GetTableNames({}, {}, {}, tkView, osMy | osOther)), views);
    EXPECT_EQ(c_.GetGeneratorNames({}, {}, {}, osMy | osOther), generators);
    EXPECT_EQ(c_.GetGeneratorNames({}, {}, {}, osMy | osOther), QStringList({"SEQ_ORDERS"}));
    EXPECT_TRUE(c_.GetConnectionMetadataIntf().GeneratorSupported);
    // A name here has the object part alone, which agrees with the empty catalog and schema lists
    // below.
    EXPECT_EQ(c_.GetConnectionMetadataIntf().NameParts, unsigned(npObject));
    EXPECT_TRUE(c_.GetCatalogNames().isEmpty());
    EXPECT_TRUE(c_.GetSchemaNames({}).isEmpty());
    const QStringList ourProcedures = c_.GetStoredProcNames({}, {}, {}, {}, osMy | osOther);
    EXPECT_EQ(ourProcedures, QStringList({"BIG_ORDERS"}));
    // Containment is enough, because the loop above keeps the first column of every line, headings
    // included.
    EXPECT_TRUE(procedures.contains("BIG_ORDERS")) << procedures.join('|').toStdString();

    QStringList ourIndexes = rowsOf(TDVMetaInfoKind::mkIndexes, {}, "ORDERS", "INDEX_NAME");
    ourIndexes.sort();
    EXPECT_EQ(ourIndexes, indexes);
    // Left unsorted on purpose: the order of columns within an index matters, and TOTAL leads ID.
    EXPECT_EQ(rowsOf(TDVMetaInfoKind::mkIndexFields, "ORDERS", "IX_ORDERS_TOTAL", "COLUMN_NAME"),
              QStringList({"TOTAL", "ID"}));
    EXPECT_EQ(c_.GetFieldNames({}, {}, "\"My Table\""), QStringList({"ID", "Select"}));
    EXPECT_EQ(c_.GetKeyFieldNames({}, {}, "ORDERS"), QStringList({"ID"}));
    EXPECT_EQ(rowsOf(TDVMetaInfoKind::mkPrimaryKey, {}, "ORDERS", "CONSTRAINT_NAME"), QStringList({"PK_ORDERS"}));
    EXPECT_EQ(rowsOf(TDVMetaInfoKind::mkForeignKeys, {}, "ORDERS", "FKEY_NAME"), QStringList({"FK_ORDERS_CUSTOMERS"}));
    EXPECT_EQ(rowsOf(TDVMetaInfoKind::mkForeignKeys, {}, "ORDERS", "PKEY_TABLE_NAME"), QStringList({"CUSTOMERS"}));
    EXPECT_EQ(rowsOf(TDVMetaInfoKind::mkForeignKeyFields, "ORDERS", "FK_ORDERS_CUSTOMERS", "COLUMN_NAME"),
              QStringList({"CUSTOMER"}));
    EXPECT_EQ(rowsOf(TDVMetaInfoKind::mkForeignKeyFields, "ORDERS", "FK_ORDERS_CUSTOMERS", "PKEY_COLUMN_NAME"),
              QStringList({"ID"}));
    EXPECT_EQ(rowsOf(TDVMetaInfoKind::mkProcArgs, {}, "BIG_ORDERS", "PARAM_NAME"),
              QStringList({"MIN_TOTAL", "ORDER_ID"}));
    // These pair with the names just checked: the input MIN_TOTAL gives 1 and the returned
    // ORDER_ID gives 3.
    EXPECT_EQ(rowsOf(TDVMetaInfoKind::mkProcArgs, {}, "BIG_ORDERS", "PARAM_TYPE"), QStringList({"1", "3"}));
}

TEST_F(DVFirebirdTest, ProceduresTransactionsAndAMissingFile)
{
    TDVStoredProc proc;
    proc.Connection = &c_;
    proc.StoredProcName = "BIG_ORDERS";
    proc.Params.CreateParam(ftInteger, "MIN_TOTAL", ptInput)->SetAsInteger(10);
    proc.Open();
    // Two orders have a total above 10. Order 2, with its 20, is one of them.
    EXPECT_EQ(proc.RecordCount(), 2);
    proc.Close();

    c_.StartTransaction();
    c_.ExecSQL("UPDATE ORDERS SET TOTAL = 1 WHERE ID = 2");
    c_.Rollback();
    TDVQuery q;
    q.Connection = &c_;
    q.SQL = "SELECT TOTAL FROM ORDERS WHERE ID = 2";
    q.Open();
    // The update set 1 inside the transaction, and reading 20 again shows that Rollback undid it.
    EXPECT_EQ(q.Fields(0)->AsInteger(), 20);
    q.Close();
    c_.Close();

    // No such file was made and the definition does not ask for one to be created, so Open must
    // fail and its message must name the file.
    DVManager().AddConnectionDef("Gone", "FB", {{"Database", folder_->filePath("none.fdb")}}, false);
    TDVConnection missing;
    missing.SetConnectionDefName("Gone");
    try {
        missing.Open();
        FAIL();
    } catch (const EDVException& e) {
        EXPECT_TRUE(e.Message().contains("none.fdb")) << e.Message().toStdString();
    }
}
