// The DadoVAD plug-in over a SQLite definition: registry, configuration,
// node lists, the connected-state relay and the component streams.
#include "dbviewaccessdriver/DadoVADExplorerResStrs.h"
#include "dbviewaccessdriver/DadoVADIntImpl.h"
#include "dbviewaccessdriver/DadoVADObjects.h"
#include "dbviewaccessdriver/DadoVADServices.h"

#include "dadovad/Connection.h"
#include "dadovad/Manager.h"
#include "hostdesign/ComponentRoot.h"
#include "kxtest/PackageUnits.h"
#include "kxtest/QtPrinters.h"
#include "kxtest/SqliteShell.h"
#include "loom/Classes.h"
#include "rtl/BinaryFormReader.h"
#include "rtl/ObjectStream.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QTemporaryDir>

namespace {

using namespace DadoVADServices;
using namespace DadoVADObjects;
using namespace DadoVADIntImpl;

// Checks the plug-in from its registry up to the streams a dragged node writes, against a real
// SQLite file made anew for each case. The cases reach connections through driver, connection and
// table objects, whose lists come back as plain QObjects; this helper takes ownership of such a
// list, reads Count and Item through the meta-object system and deletes it. The nodes in a list
// outlive it, which several cases rely on. Definitions, the designed form's root and open plug-in
// connections are shared state, so they must be reset before the next case.
QStringList namesOf(QObject* list)
{
    std::unique_ptr<QObject> owned(list);
    QStringList names;
    for (int i = 0; i < list->property("Count").toInt(); ++i) {
        QObject* item = nullptr;
        QMetaObject::invokeMethod(list, "Item", Q_RETURN_ARG(QObject*, item), Q_ARG(int, i));
        names << item->property("Name").toString();
    }
    return names;
}

// A reference-counted object that offers nothing but IInterface, so a query for
// IDadoVADConnectionConfig fails on it and the registry has to refuse its class.
class NotAConfig : public TInterfacedObject, public IInterface {
public:
    KX_INTERFACES(IInterface)
};

// A SQLite database under the definition "Lite", in the case's folder.
class AccessDriverTest : public ::testing::Test {
protected:
    // Both file names are set before Load, so the manager reads from this case's empty folder and
    // not from wherever an earlier case pointed it.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        DVManager().SetConnectionDefFileName(dir_.filePath("definitions.dvdef"));
        DVManager().SetDriverDefFileName(dir_.filePath("drivers.dvdef"));
        DVManager().Load();
        // A driver derived from SQLite, which the registration and display-name checks look for
        // beside the base drivers.
        DVManager().AddDriverDef("Lite_Tuned", "SQLite");
        const QString file = dir_.filePath("lite.sqlite");
        // The schema covers the name rules under test: a table name with a blank, a column named
        // after a keyword, and a primary key and a foreign key without names of their own.
        kxtest::RunSqliteShell(file, "CREATE TABLE Customers (Id INTEGER PRIMARY KEY, Name TEXT);\n"
                                     "CREATE TABLE Orders (Id INTEGER NOT NULL PRIMARY KEY, "
                                     "Customer INTEGER REFERENCES Customers (Id), Total NUMERIC);\n"
                                     "CREATE TABLE \"My Table\" (Id INTEGER, \"Select\" TEXT);\n"
                                     "CREATE INDEX IX_Orders_Total ON Orders (Total);\n"
                                     "CREATE VIEW BigOrders AS SELECT Id FROM Orders WHERE Total > 100;\n");
        DVManager().AddConnectionDef("Lite", "SQLite", {{"Database", file}}, false);
    }
    void TearDown() override
    {
        // The last case installs a function that refers to a form on its own stack. Left in place,
        // it would be called after that form is gone.
        SetDesignedFormRoot({});
        DVManager().GetConnectionDefs().Clear();
    }

    // A drop's stream read back: the components after the four integers.
    static std::vector<std::unique_ptr<TComponent>> readDrop(const QByteArray& stream, QByteArray* text)
    {
        // Reads the header first, then cuts the rest into single components: ObjectBinaryToText
        // appends the text form and moves pos past one component, and the bytes between start and
        // pos are read again as an object. Text is appended, so callers clear their buffer before
        // each drop.
        std::vector<std::unique_ptr<TComponent>> components;
        TReader header(stream);
        for (qint64 expected : {qint64(0), qint64(0), qint64(2147483647), qint64(2147483647)})
            EXPECT_EQ(header.ReadInteger(), expected);
        qsizetype pos = header.Input().pos();
        // A zero byte where a component would start is the end marker; the size check stops a
        // stream that lacks it.
        while (pos < stream.size() && stream[pos] != '\0') {
            const qsizetype start = pos;
            *text += ObjectBinaryToText(stream, pos);
            components.emplace_back(ReadRootComponent(stream.mid(start, pos - start), 0, nullptr));
        }
        // In a stream of 50 bytes the marker must sit at index 49, with nothing after it.
        EXPECT_EQ(pos, stream.size() - 1) << "the null marker ends the stream";
        return components;
    }
    // Works for any node type with GetComponentStream, so connections, tables, views and
    // procedures share one path.
    template <class Node>
    static std::vector<std::unique_ptr<TComponent>> dropOf(Node& node, QByteArray* text)
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(node.GetComponentStream(&buffer));
        return readDrop(buffer.data(), text);
    }

    QTemporaryDir dir_;
};

} // namespace

TEST_F(AccessDriverTest, TheConfigurationRegistersEveryDriverAndNamesThem)
{
    // The class is tried when it is set, not at the first request for the configuration, so the
    // error reaches the caller that registers it.
    EXPECT_THROW(TDadoVADServices::SetConnectionConfigAdmin([]() -> IInterface* { return new NotAConfig; }),
                 EDadoVADServices);
    try {
        TDadoVADServices::SetConnectionConfigAdmin({});
    } catch (const EDadoVADServices& e) {
        EXPECT_EQ(e.Message(), DadoVADExplorerResStrs::sNotDVConfigIntf);
    }
    // A fresh singleton, so that the derived driver of this case is known.
    TDadoVADServices::SetConnectionConfigAdmin(
        []() -> IInterface* { return static_cast<IDadoVADConnectionConfig*>(new TDefaultConnectionConfig()); });
    IPtr<IDadoVADConnectionConfig> config = TDadoVADServices::GetConnectionConfigAdmin();
    ASSERT_TRUE(config);
    // Both requests give the same object, as the configuration is made once and kept until another
    // class is set.
    EXPECT_EQ(config, TDadoVADServices::GetConnectionConfigAdmin());
    for (const char* name : {"SQLite", "FB", "Ora", "Lite_Tuned"}) {
        EXPECT_TRUE(TDadoVADServices::HasDriverClass(QString::fromLatin1(name))) << name;
        EXPECT_TRUE(TDadoVADServices::HasConnectionFactoryClass(QString::fromLatin1(name))) << name;
    }
    EXPECT_FALSE(TDadoVADServices::HasDriverClass("sqlite")) << "keys compare exactly";
    EXPECT_EQ(TDadoVADServices::GetConnectionFactory("SQLite"), TDadoVADServices::GetConnectionFactory("SQLite"));
    EXPECT_EQ(TDadoVADServices::GetConnectionFactory("Nothing"), nullptr);
    EXPECT_EQ(TDadoVADServices::CreateConnection("Nothing", "x"), nullptr);

    EXPECT_EQ(config->GetDisplayDriverName("SQLite"), "SQLite");
    // Display names are looked up without regard to letter case, unlike the registry's keys, for
    // which "sqlite" is unknown.
    EXPECT_EQ(config->GetDisplayDriverName("sqlite"), "SQLite");
    EXPECT_EQ(config->GetDisplayDriverName("FB"), "Firebird");
    // A derived driver shows its base driver's name first, then its own.
    EXPECT_EQ(config->GetDisplayDriverName("Lite_Tuned"), "SQLite / Lite_Tuned");

    TDadoVADNodeFactory factory;
    const QStringList drivers = namesOf(factory.GetDriverNodes());
    EXPECT_EQ(drivers, DVManager().GetDriverNames());
    config->AddNewConnection("PG", "Added");
    EXPECT_EQ(config->GetConnectionNames("PG"), QStringList({"Added"}));
    // Definitions are found in any letter case: "added" finds "Added".
    EXPECT_EQ(config->GetConnectionDef("added")->DriverID(), "PG");
    EXPECT_FALSE(config->GetConnectionDef("added")->Persistent());
    EXPECT_EQ(config->GetConnectionDefs(), &DVManager().GetConnectionDefs());
    config->DeleteConnection("Added");
    EXPECT_EQ(config->GetConnectionDef("Added"), nullptr);
}

TEST_F(AccessDriverTest, NodeListsWithFullNamesAndNoCatalogOrSchema)
{
    // The first step builds the connection objects; the lookup by name that follows ignores letter
    // case.
    TDriverObject driver("SQLite", "SQLite");
    EXPECT_EQ(namesOf(driver.GetConnectionNodes()), QStringList({"Lite"}));
    TConnectionObject* lite = driver.GetConnectionObject("LITE");
    ASSERT_NE(lite, nullptr);
    EXPECT_FALSE(lite->GetGeneratorSupported());
    EXPECT_FALSE(lite->GetConnected()) << "asking for generator support does not connect";
    EXPECT_EQ(namesOf(lite->GetGeneratorNodes()), QStringList());
    // Listing tables is what opens the connection. Names that need quotes come back already
    // quoted, so they can go straight into SQL.
    EXPECT_EQ(namesOf(lite->GetTableNodes()), QStringList({"Customers", "\"My Table\"", "Orders"}));
    EXPECT_TRUE(lite->GetConnected());
    EXPECT_EQ(namesOf(lite->GetViewNodes()), QStringList({"BigOrders"}));
    EXPECT_EQ(namesOf(lite->GetProcedureNodes()), QStringList());

    TTableObject* orders = lite->GetTableObject("orders");
    ASSERT_NE(orders, nullptr);
    EXPECT_EQ(orders->CatalogName(), "");
    EXPECT_EQ(orders->SchemaName(), "");
    EXPECT_EQ(namesOf(orders->GetFieldNodes()), QStringList({"Id", "Customer", "Total"}));
    const QStringList indexes = namesOf(orders->GetIndexNodes());
    EXPECT_TRUE(indexes.contains("IX_Orders_Total")) << indexes.join(',').toStdString();
    // The table gives its key no name, so the listed one is made up from the table: PK_Orders. The
    // foreign key likewise gets the table name and a number, FK_Orders_0.
    EXPECT_EQ(namesOf(orders->GetPrimaryKeyNode()), QStringList({"PK_Orders"}));
    EXPECT_EQ(namesOf(orders->GetForeignKeyNodes()), QStringList({"FK_Orders_0"}));

    // Children of keys and indexes: built once, again after a discard.
    QObject* keys = orders->GetForeignKeyNodes();
    QObject* key = nullptr;
    QMetaObject::invokeMethod(keys, "Item", Q_RETURN_ARG(QObject*, key), Q_ARG(int, 0));
    // Deleting the list doesn't delete its items: key belongs to the table object and is used on
    // the next line.
    delete keys;
    EXPECT_EQ(namesOf(static_cast<TForeignKeyObject*>(key)->GetFieldNodes()), QStringList({"Customer"}));
    QObject* pks = orders->GetPrimaryKeyNode();
    QObject* pk = nullptr;
    QMetaObject::invokeMethod(pks, "Item", Q_RETURN_ARG(QObject*, pk), Q_ARG(int, 0));
    delete pks;
    EXPECT_EQ(namesOf(static_cast<TPrimaryKeyObject*>(pk)->GetFieldNodes()), QStringList({"Id"}));
    // An index object made directly, outside the table's own list, finds its fields from its
    // parent and name alone.
    TIndexObject index(orders, "IX_Orders_Total");
    EXPECT_EQ(namesOf(index.GetFieldNodes()), QStringList({"Total"}));
    // Field names come back without quotes, even the keyword Select, while the table is looked up
    // by its quoted name.
    EXPECT_EQ(namesOf(lite->GetTableObject("\"My Table\"")->GetFieldNodes()), QStringList({"Id", "Select"}));

    // Discarding the connections leaves the plug-in connection open.
    driver.DiscardConnectionNodes();
    EXPECT_TRUE(ConnectionManager()->FindConnection("Lite")->GetConnected());
    // The plug-in connection is held by the connection manager, not by the driver object, so it
    // would stay open past this case unless closed here.
    ConnectionManager()->FindConnection("Lite")->Close();
}

TEST_F(AccessDriverTest, TheConnectedStateIsRelayedToTheMatchingConnectionObject)
{
    TDriverObject driver("SQLite", "SQLite");
    namesOf(driver.GetConnectionNodes());
    TConnectionObject* lite = driver.GetConnectionObject("Lite");
    // Same driver but another name, so it must hear nothing when Lite connects. Both callbacks
    // write to one list, where a stray call would show.
    TConnectionObject other(&driver, "Other");
    QList<QObject*> told;
    lite->OnConnectedChanged = [&told](QObject* s) { told << s; };
    other.OnConnectedChanged = [&told](QObject* s) { told << s; };
    // Fetching the tables connects, which raises the first notice; the list itself isn't needed.
    delete lite->GetTableNodes();
    EXPECT_EQ(told, QList<QObject*>({lite}));
    lite->Close();
    // One notice for the open and one for the close; a call on the other object would make it
    // more.
    EXPECT_EQ(told.size(), 2);
    EXPECT_FALSE(lite->GetConnected());
}

TEST_F(AccessDriverTest, DropsWriteTheQueryBelowItsConnectionOrBoundToTheFormsOwn)
{
    TDriverObject driver("SQLite", "SQLite");
    namesOf(driver.GetConnectionNodes());
    TConnectionObject* lite = driver.GetConnectionObject("Lite");
    delete lite->GetTableNodes();

    QByteArray text;
    auto components = dropOf(*lite, &text);
    ASSERT_EQ(components.size(), 1u);
    auto* connection = dynamic_cast<TDVConnection*>(components[0].get());
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(connection->Name(), "LiteConnection");
    EXPECT_EQ(connection->ConnectionDefName(), "Lite");
    EXPECT_FALSE(connection->LoginPrompt);

    TTableObject* myTable = lite->GetTableObject("\"My Table\"");
    // readDrop appends to the text, so what the previous drop left would otherwise satisfy the
    // search for the connection line.
    text.clear();
    components = dropOf(*myTable, &text);
    ASSERT_EQ(components.size(), 2u);
    auto* query = dynamic_cast<TDVQuery*>(components[1].get());
    ASSERT_NE(query, nullptr);
    // The component name is the object name without quotes and blanks, first letter upper and the
    // rest lower case, plus a suffix for the kind: "My Table" gives Mytable and then MytableTable.
    EXPECT_EQ(query->Name(), "MytableTable");
    EXPECT_EQ(query->SQL, "SELECT * FROM \"My Table\"");
    // 0x300000 is 48 in the upper 16 bits and 0 in the lower, the offset that sets the query apart
    // from its connection.
    EXPECT_EQ(query->DesignInfo, 0x300000);
    EXPECT_TRUE(text.contains("Connection = LiteConnection")) << text.constData();
    // Each component was read from its own slice, where LiteConnection can't be found, so the link
    // is made by hand before the query runs.
    query->Connection = dynamic_cast<TDVConnection*>(components[0].get());
    query->Open();
    EXPECT_EQ(query->FieldNames(), QStringList({"Id", "Select"}));
    query->Close();

    // A qualified name: the component name from its object part.
    TTableObject qualified(lite, {}, {}, "main.\"My Table\"");
    text.clear();
    EXPECT_EQ(dropOf(qualified, &text)[1]->Name(), "MytableTable");
    TViewObject view(lite, {}, {}, "BigOrders");
    text.clear();
    EXPECT_EQ(dropOf(view, &text)[1]->Name(), "BigordersView");
    // The database has no procedures; the drop needs only the name. The hyphen is left out of the
    // component name but kept in StoredProcName.
    TProcedureObject proc(lite, "", "", "Order-Totals");
    text.clear();
    auto procDrop = dropOf(proc, &text);
    ASSERT_EQ(procDrop.size(), 2u);
    EXPECT_EQ(procDrop[1]->Name(), "OrdertotalsProc");
    EXPECT_EQ(dynamic_cast<TDVStoredProc*>(procDrop[1].get())->StoredProcName, "Order-Totals");

    // The designed form holds a connection of the definition, whatever its
    // name: only the query goes, bound to it, at no set position.
    TComponent form;
    auto* own = new TDVConnection(&form);
    own->SetName("Whatever");
    // The match goes by definition name and ignores letter case: LITE serves for Lite.
    own->SetConnectionDefName("LITE");
    SetDesignedFormRoot([&form] { return &form; });
    text.clear();
    components = dropOf(*myTable, &text);
    ASSERT_EQ(components.size(), 1u);
    EXPECT_EQ(static_cast<TDVQuery*>(components[0].get())->DesignInfo, 0);
    EXPECT_TRUE(text.contains("Connection = Whatever")) << text.constData();
    // With the form's connection on another definition there is nothing to bind to, so the drop
    // carries its own connection again.
    own->SetConnectionDefName("Another");
    text.clear();
    EXPECT_EQ(dropOf(*myTable, &text).size(), 2u);
    ConnectionManager()->FindConnection("Lite")->Close();
}
