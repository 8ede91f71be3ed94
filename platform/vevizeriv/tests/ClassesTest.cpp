/*
 * Checks that database components survive being saved to and loaded from form streams, in binary
 * and in text. A small form class owns the components; it is written, converted, read into an
 * empty form and written again, and the bytes must match. Class registration underlies all of
 * this, because reading creates components by class name, so the fixture registers the classes
 * before each test and removes them after. Other tests cover lookup by name, bad values in a
 * stream, and links between data sets and data sources.
 */
#include "VvFixtures.h"

#include "vevizeriv/Classes.h"
#include "vevizeriv/SqlExpr.h"

#include "kxtest/QtPrinters.h"
#include "rtl/ObjectStream.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// The designed form the components sit on: it writes what it owns.
class TTestForm : public TComponent {
public:
    using TComponent::TComponent;
    // The form names its owned components in index order, which is also the order they take in the
    // stream.
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent*) override
    {
        for (int i = 0; i < ComponentCount(); ++i) proc(Components(i));
    }
};

class ClassesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterVEVizerivClasses();
        formClass_.ClassName = "TTestForm";
        formClass_.Create = [](TComponent* owner) -> TComponent* { return new TTestForm(owner); };
        // The registry is given a pointer to formClass_, so the member must be filled in first and
        // must stay alive until TearDown unregisters it.
        RegisterClass<TTestForm>(&formClass_);
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp, while formClass_ still exists.
        UnRegisterClass(&formClass_);
        UnregisterVEVizerivClasses();
    }

    TPersistentClassInfo formClass_;
};

TEST_F(ClassesTest, ComponentsRoundTripThroughBinaryAndTextForms)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString db = dir.filePath("fixture.db");
    vvtest::makeSqliteFixture(db);

    TTestForm form;
    form.SetName("DataForm");
    // Each component is created with the form as its owner and is freed with it, so nothing here
    // is deleted by hand.
    auto* c = new TSQLConnection(&form);
    c->SetName("SalesConnection");
    c->SetDriverName("Sqlite");
    c->SetConnectionName("Sales");
    c->Params.Add("Database=" + db);
    // Off so that the data sets opened at the end of the test connect without a login prompt.
    c->LoginPrompt = false;
    c->TableScope = tsTable;
    // DesignInfo packs the designer position: the low 16 bits are Left and the high 16 bits are
    // Top. 8 is written as Left = 8, and the table's 0x300000 is 0x30 in the high half, written as
    // Top = 48.
    c->DesignInfo = 8;
    auto* table = new TSQLDataSet(&form);
    table->SetName("MyTableTable");
    table->SQLConnection = c;
    table->CommandType = TSQLCommandType::ctTable;
    table->CommandText = "My Table";
    table->DesignInfo = 0x300000;
    auto* query = new TSQLQuery(&form);
    query->SetName("BigQuery");
    query->SQLConnection = c;
    // The line break splits the statement into two strings, so the text form must show its second
    // line as an item of its own.
    query->SetSQL("SELECT Id\nFROM Orders WHERE Total > 100");
    auto* proc = new TSQLStoredProc(&form);
    proc->SetName("TotalsProc");
    proc->SetStoredProcName("Totals");
    proc->SchemaName = "dbo";
    proc->MaxBlobSize = -1;
    auto* method = new TSqlServerMethod(&form);
    method->SetName("Echo");
    method->SetServerMethodName("TServerMethods1.EchoString");

    const QByteArray binary = WriteRootComponent(form);
    const QByteArray text = ObjectBinaryToText(binary);
    // These are matched as plain substrings, so the spelling and the blanks around "=" are part of
    // what is checked.
    for (const char* line :
         {"object SalesConnection: TSQLConnection", "DriverName = 'Sqlite'", "ConnectionName = 'Sales'",
          "LoginPrompt = False", "Params.Strings = (", "TableScope = [tsTable]", "Left = 8",
          "object MyTableTable: TSQLDataSet", "SQLConnection = SalesConnection", "CommandType = ctTable",
          "CommandText = 'My Table'", "Top = 48", "SQL.Strings = (", "'FROM Orders WHERE Total > 100'",
          "StoredProcName = 'Totals'", "SchemaName = 'dbo'", "MaxBlobSize = -1",
          "ServerMethodName = 'TServerMethods1.EchoString'"})
        EXPECT_TRUE(text.contains(line)) << line << "\n" << text.constData();
    // Defaults are left out: the query's command type, the connection's
    // top, the method's blob size.
    EXPECT_EQ(text.count("CommandType"), 1) << text.constData();
    // The one match is the table's 48; the connection's high half is 0 and is not written.
    EXPECT_EQ(text.count("Top = "), 1) << text.constData();
    EXPECT_EQ(text.count("MaxBlobSize"), 1) << text.constData();
    // Text and binary must convert into each other without loss, down to the byte.
    EXPECT_EQ(ObjectTextToBinary(text), binary);

    TTestForm read;
    // Fills the form that is passed in; its components are created through the registered classes.
    ReadRootComponent(binary, 0, &read);
    ASSERT_EQ(read.ComponentCount(), 5);
    auto* rc = dynamic_cast<TSQLConnection*>(read.FindComponent("SalesConnection"));
    auto* rt = dynamic_cast<TSQLDataSet*>(read.FindComponent("MyTableTable"));
    auto* rq = dynamic_cast<TSQLQuery*>(read.FindComponent("BigQuery"));
    auto* rp = dynamic_cast<TSQLStoredProc*>(read.FindComponent("TotalsProc"));
    auto* rm = dynamic_cast<TSqlServerMethod*>(read.FindComponent("Echo"));
    // The checks below use these pointers, so a component that is absent or of the wrong class has
    // to stop the test here.
    ASSERT_TRUE(rc && rt && rq && rp && rm);
    EXPECT_EQ(rc->DriverName(), "Sqlite");
    EXPECT_EQ(rc->ConnectionName(), "Sales");
    EXPECT_EQ(rc->Params.toQStringList(), QStringList({"Database=" + db}));
    EXPECT_FALSE(rc->LoginPrompt);
    EXPECT_EQ(rc->TableScope, TTableScopes(tsTable));
    EXPECT_EQ(rc->DesignInfo, 8);
    // The link must lead to the connection that was just read, not to the one in the original
    // form.
    EXPECT_EQ(rt->SQLConnection, rc);
    EXPECT_EQ(rt->CommandType, TSQLCommandType::ctTable);
    EXPECT_EQ(rt->CommandText, "My Table");
    EXPECT_EQ(rt->DesignInfo, 0x300000);
    EXPECT_EQ(rq->SQLConnection, rc);
    EXPECT_EQ(rq->CommandType, TSQLCommandType::ctQuery);
    EXPECT_EQ(rq->SQL(), "SELECT Id\nFROM Orders WHERE Total > 100");
    // The procedure was never given a connection, and the read must not invent one.
    EXPECT_EQ(rp->SQLConnection, nullptr);
    EXPECT_EQ(rp->CommandType, TSQLCommandType::ctStoredProc);
    EXPECT_EQ(rp->StoredProcName(), "Totals");
    EXPECT_EQ(rp->SchemaName, "dbo");
    EXPECT_EQ(rp->MaxBlobSize, -1);
    EXPECT_EQ(rm->CommandType, TSQLCommandType::ctServerMethod);
    EXPECT_EQ(rm->ServerMethodName(), "TServerMethods1.EchoString");
    // A second writing gives the same bytes, which also covers properties not compared one by one
    // above.
    EXPECT_EQ(WriteRootComponent(read), binary);

    // What was read works: the table and the query open on the database.
    rt->Open();
    EXPECT_EQ(rt->FieldNames(), QStringList({"Id", "Select"}));
    rq->Open();
    // Only one order is above 100, the one with Id 1.
    EXPECT_EQ(rq->RecordCount(), 1);
    EXPECT_EQ(rq->FieldByName("Id")->AsInteger(), 1);
}

TEST_F(ClassesTest, ComponentsAreCreatedByClassNameAndRegistrationIsCounted)
{
    // The type is the command type a new object must start with. The lower-case "tsqlquery" shows
    // that class names are found without regard to case.
    const struct {
        const char* name;
        TSQLCommandType type;
    } cases[] = {{"TSQLDataSet", TSQLCommandType::ctQuery},
                 {"tsqlquery", TSQLCommandType::ctQuery},
                 {"TSQLStoredProc", TSQLCommandType::ctStoredProc},
                 {"TSqlServerMethod", TSQLCommandType::ctServerMethod}};
    TComponent owner;
    for (const auto& k : cases) {
        TPersistentClass cls = FindClass(k.name);
        ASSERT_TRUE(cls->Create) << k.name;
        // Create hands the object to owner, which frees it at the end of the test.
        auto* ds = dynamic_cast<TSQLDataSet*>(cls->Create(&owner));
        ASSERT_NE(ds, nullptr) << k.name;
        EXPECT_EQ(ds->Owner(), &owner);
        EXPECT_EQ(ds->CommandType, k.type) << k.name;
        EXPECT_EQ(ClassOf(*ds), cls) << k.name;
    }
    EXPECT_TRUE(dynamic_cast<TSQLConnection*>(FindClass("TSQLConnection")->Create(&owner)));
    // The data sets' common base is no class of its own.
    EXPECT_EQ(GetClass("TCustomSQLDataSet"), nullptr);
    EXPECT_EQ(FindVEVizerivClass("TCustomSQLDataSet"), nullptr);
    EXPECT_EQ(FindVEVizerivClass("tsqlconnection"), GetClass("TSQLConnection"));

    // SetUp has registered once, so this pair takes the count from 1 to 2 and back to 1. The class
    // must still be there, and TearDown removes it.
    RegisterVEVizerivClasses();
    UnregisterVEVizerivClasses();
    EXPECT_NE(GetClass("TSQLConnection"), nullptr);
}

TEST_F(ClassesTest, BadValuesAreReadErrors)
{
    TTestForm form;
    form.SetName("F");
    auto* ds = new TSQLDataSet(&form);
    ds->SetName("D");
    // A value other than the default, so that it is written to the text and can be replaced there.
    ds->CommandType = TSQLCommandType::ctTable;
    QByteArray text = ObjectBinaryToText(WriteRootComponent(form));
    text.replace("ctTable", "ctNothing");
    TTestForm read;
    // The name ctNothing belongs to no command type, and reading must fail instead of falling back
    // to the default.
    EXPECT_THROW(ReadRootComponent(ObjectTextToBinary(text), 0, &read), EReadError);
    // A reference to a component the form lacks stays unset.
    ds->CommandType = TSQLCommandType::ctQuery;
    // The type is the default again and is left out, so the lost reference is the only oddity in
    // the stream.
    text = ObjectBinaryToText(WriteRootComponent(form));
    text.replace("object D: TSQLDataSet", "object D: TSQLDataSet\n    SQLConnection = Gone");
    // A fresh form, since the failed read may have left components in the first one.
    TTestForm read2;
    ReadRootComponent(ObjectTextToBinary(text), 0, &read2);
    auto* rd = dynamic_cast<TSQLDataSet*>(read2.FindComponent("D"));
    ASSERT_NE(rd, nullptr);
    EXPECT_EQ(rd->SQLConnection, nullptr);
}

// A data module with a master query, its data source and a detail table
// linked through it is saved and read back with every link in place.
TEST_F(ClassesTest, ADataSourceAndAMasterLinkAreSavedAndReadBack)
{
    TTestForm form;
    form.SetName("OrdersModule");
    auto* master = new TSQLQuery(&form);
    master->SetName("Customers");
    master->SetSQL("SELECT Id FROM Customers");
    auto* source = new TDataSource(&form);
    source->SetName("CustomersSource");
    source->DataSet = master;
    auto* detail = new TSQLTable(&form);
    detail->SetName("Orders");
    detail->SetTableName("Orders");
    detail->SetMasterSource(source);
    detail->MasterFields = "Id";
    // Has no data set on purpose: an unset link must come back as null.
    auto* unlinked = new TDataSource(&form);
    unlinked->SetName("Spare");

    const QByteArray binary = WriteRootComponent(form);
    const QByteArray text = ObjectBinaryToText(binary);
    // Matching the line ends as well ties the DataSet line to this very object; the name Customers
    // alone also occurs elsewhere in the text.
    EXPECT_TRUE(text.contains("object CustomersSource: TDataSource\r\n    DataSet = Customers\r\n"))
        << text.constData();
    EXPECT_TRUE(text.contains("MasterSource = CustomersSource")) << text.constData();

    // The links must be restored both from the original binary and from the one rebuilt out of the
    // text.
    for (const QByteArray& stream : {binary, ObjectTextToBinary(text)}) {
        TTestForm read;
        ReadRootComponent(stream, 0, &read);
        auto* rMaster = dynamic_cast<TSQLQuery*>(read.FindComponent("Customers"));
        auto* rSource = dynamic_cast<TDataSource*>(read.FindComponent("CustomersSource"));
        auto* rDetail = dynamic_cast<TSQLTable*>(read.FindComponent("Orders"));
        auto* rSpare = dynamic_cast<TDataSource*>(read.FindComponent("Spare"));
        ASSERT_TRUE(rMaster && rSource && rDetail && rSpare);
        // The cast gives both sides the base type TDataSet, which is what the data source holds.
        EXPECT_EQ(rSource->DataSet, static_cast<TDataSet*>(rMaster));
        EXPECT_EQ(rDetail->MasterSource(), rSource);
        EXPECT_EQ(rDetail->MasterFields, QStringLiteral("Id"));
        EXPECT_EQ(rSpare->DataSet, nullptr);
        EXPECT_EQ(WriteRootComponent(read), binary);
    }
}

} // namespace
