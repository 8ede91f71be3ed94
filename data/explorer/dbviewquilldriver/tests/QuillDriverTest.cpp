// The SQL-driver plug-in: its registry, the default connections and
// configuration over the veVizeriv registry files, and the node lists.
#include "dbviewquilldriver/RUDExplorerResStrs.h"
#include "dbviewquilldriver/TableAdmin.h"
#include "dbviewquilldriver/TableCreator.h"
#include "dbviewquilldriver/VEVizerivServices.h"
#include "dbviewquilldriver/VeVizerivIntImpl.h"
#include "dbviewquilldriver/VeVizerivObjects.h"

#include "QuillTestSupport.h"
#include "dbservers/DbServers.h"
#include "hostcore/DemandLoad.h"
#include "hostcore/Registrations.h"
#include "hostdesign/ComponentRoot.h"
#include "kxtest/PackageUnits.h"
#include "kxtest/QtPrinters.h"
#include "vevizeriv/Errors.h"
#include "vevizeriv/Registry.h"
#include "vevizeriv/SqlExpr.h"

#include <gtest/gtest.h>

#include "loom/Classes.h"
#include "rtl/BinaryFormReader.h"
#include "rtl/ObjectStream.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

// The unit's registration procedure as the host calls it.
extern "C" const char* VeVizerivIntImpl_Register();

namespace {

using namespace VEVizerivServices;
using namespace VeVizerivIntImpl;
using namespace VeVizerivObjects;
using quilltest::countOf;
using quilltest::namesOf;

// Adds nothing but the inherited constructors, so whatever the registry test sees of it is the
// behavior of the base class.
class FakeDriver : public TVEVizerivDriver {
public:
    using TVEVizerivDriver::TVEVizerivDriver;
};

// Offers the bare IInterface and nothing else. It fits the function type the configuration setter
// takes, so the refusal has to come from a check at run time.
class NotAConfig : public TInterfacedObject, public IInterface {
public:
    KX_INTERFACES(IInterface)
};

// Counts reloads in place of doing them, so replacing this class leaves the registered drivers as
// they are. The counter is static because the test reads it after the instance has been replaced.
class CountingConfig : public TDefaultConnectionConfig {
public:
    static inline int reloads = 0;
    void ReloadDrivers() override { ++reloads; }
};

// Implements IDataAdmin with empty answers but is neither a table admin nor a method admin. One
// class therefore serves to be refused by both setters.
class NotAnAdmin : public TDataAdmin {
public:
    using TDataAdmin::TDataAdmin;
    QStringList GetTypes() override { return {}; }
    qint32 GetTypeIndex(const QString&) override { return 0; }
    QString GetTypeName(qint32) override { return {}; }
};

TEST(QuillRegistryTest, LazyInstancesExactKeysAndMessages)
{
    TVEVizerivServices::RegisterDriverClass("Fake",
                                            [](const QString& n, const QString& d) { return new FakeDriver(n, d); });
    // The key is taken, so the call must throw; the empty function passed here must not replace
    // the working one, which GetDriver needs below.
    EXPECT_THROW(TVEVizerivServices::RegisterDriverClass("Fake", {}), EListError);
    EXPECT_TRUE(TVEVizerivServices::HasDriverClass("Fake"));
    EXPECT_FALSE(TVEVizerivServices::HasDriverClass("fake"));
    TVEVizerivDriver* d = TVEVizerivServices::GetDriver("Fake", "First");
    ASSERT_NE(d, nullptr);
    // The display name counts only when the instance is made. The second call finds the driver
    // made by the first, ignores "Second", and the name stays "First".
    EXPECT_EQ(TVEVizerivServices::GetDriver("Fake", "Second"), d);
    EXPECT_EQ(d->DisplayName(), "First");
    // A key in another case is simply unknown: the lookup answers null and makes no instance, so
    // callers have to test the result.
    EXPECT_EQ(TVEVizerivServices::GetDriver("fake", "x"), nullptr);

    TVEVizerivServices::RegisterConnnectionFactoryClass(
        "Fake", [](const QString& n) { return new TDefaultConnectionFactory(n); });
    TVEVizerivConnectionFactory* f = TVEVizerivServices::GetConnectionFactory("Fake");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(TVEVizerivServices::GetConnectionFactory("Fake"), f);
    // The new connection belongs to the caller, hence the unique_ptr, while the driver and the
    // factory above stay with the registry and are compared as plain pointers.
    std::unique_ptr<TVEVizerivConnection> c(TVEVizerivServices::CreateConnection("Fake", "C1"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetConnectionName(), "C1");
    TVEVizerivServices::UnRegisterConnnectionFactory("Fake");
    // Once the factory is gone, both calls answer null instead of throwing; the unregistering of
    // an unknown driver name just below is likewise accepted in silence.
    EXPECT_EQ(TVEVizerivServices::GetConnectionFactory("Fake"), nullptr);
    EXPECT_EQ(TVEVizerivServices::CreateConnection("Fake", "C2"), nullptr);
    TVEVizerivServices::UnRegisterDriverClass("Fake");
    TVEVizerivServices::UnRegisterDriverClass("Never registered");

    struct Case {
        std::function<void()> call;
        const QString& message;
    };
    const Case cases[] = {
        {[] {
             // The setter receives a function and no class, so only an object made by that
             // function can show which interfaces it has. The cast selects the IDataAdmin side of
             // the object before it is returned as IInterface.
             TVEVizerivServices::SetTableAdminClass(
                 [](TConnectionObject* c) -> IInterface* { return static_cast<IDataAdmin*>(new NotAnAdmin(c)); });
         },
         RUDExplorerResStrs::sUnsupportedTableAdminIntf},
        {[] {
             TVEVizerivServices::SetRudMethodAdminClass(
                 [](TConnectionObject* c) -> IInterface* { return static_cast<IDataAdmin*>(new NotAnAdmin(c)); });
         },
         RUDExplorerResStrs::sUnsupportedMethodAdminIntf},
    };
    for (const Case& k : cases) {
        // FAIL returns from the test, so the first setter that accepts the class ends the loop.
        // The message is compared with the resource string itself and not with a copy of its text.
        try {
            k.call();
            FAIL() << "no error for " << k.message.toStdString();
        } catch (const EVeVizerivServices& e) {
            EXPECT_EQ(e.Message(), k.message);
        }
    }
}

// The unit's initialization sets the table admin: without a connection
// node it has no provider, and table work then fails with its own message.
TEST(QuillRegistryTest, TheTableAdminIsSetByTheInitialization)
{
    IPtr<ITableAdmin> admin = TVEVizerivServices::GetTableAdmin(nullptr);
    ASSERT_TRUE(admin);
    EXPECT_TRUE(dynamic_cast<TableCreator::TRudTableAdmin*>(admin.get()));
    IPtr<ITableInfo> model = admin->GetTableInfo();
    // The model gets a name and a column so that the calls below fail for want of a provider and
    // not because the table description is incomplete.
    model->SetTableName("T");
    model->AddColumn()->SetColumnName("A");
    // Each piece of table work runs on its own. ADD_FAILURE records a call that did not throw and
    // goes on, so all five are tried; an exception of another type leaves the loop and fails the
    // test.
    for (const std::function<void()>& work : std::initializer_list<std::function<void()>>{
             [&] { admin->CreateTable(model); }, [&] { admin->GetCreateTableDDL(model); },
             [&] { admin->AlterTable(model); }, [&] { admin->RemoveTable({}, "T"); },
             [&] { admin->GetDefaultTypeName(); }}) {
        try {
            work();
            ADD_FAILURE() << "no error";
        } catch (const TableCreator::ERudTableException& e) {
            EXPECT_TRUE(e.Message().contains("has no metadata provider")) << e.Message().toStdString();
        }
    }
}

// The unit's initialization sets the two method admins: each answers
// IMethodAdmin, and without a connection node it has no provider.
TEST(QuillRegistryTest, MethodAdminsAreSetByTheInitialization)
{
    IPtr<IMethodAdmin> rud = TVEVizerivServices::GetRudMethodAdmin(nullptr);
    IPtr<IMethodAdmin> ds = TVEVizerivServices::GetDSMethodAdmin(nullptr);
    ASSERT_TRUE(rud && ds);
    for (IMethodAdmin* admin : {rud.get(), ds.get()}) {
        // Both admins must share TMethodDataAdmin, whose provider is null here. Without one they
        // answer with empty lists and an empty string, and even a null argument to
        // GetParamInfoArray gives an empty result, where the table admin above throws.
        auto* base = dynamic_cast<TableCreator::TMethodDataAdmin*>(admin);
        ASSERT_NE(base, nullptr);
        EXPECT_EQ(base->MetaDataProvider(), nullptr);
        EXPECT_EQ(admin->GetTypes(), QStringList());
        EXPECT_EQ(admin->GetValueFrameClass(), QString());
        EXPECT_EQ(admin->GetParamInfoArray(nullptr).size(), 0);
    }
    // A method admin can also be used as an IDataAdmin but must not pass for a table admin, so the
    // two kinds cannot be mixed up through their common interface.
    EXPECT_TRUE(Supports<IDataAdmin>(IPtr<IInterface>(rud)));
    EXPECT_FALSE(Supports<ITableAdmin>(IPtr<IInterface>(rud)));
    EXPECT_TRUE(dynamic_cast<TableCreator::TRudMethodAdmin*>(rud.get()));
    EXPECT_TRUE(dynamic_cast<TableCreator::TDSMethodAdmin*>(ds.get()));
    // Dropping a method without a node does nothing.
    rud->RemoveMethod("S", "P");

    // The value accessors of the parameter class: the stored-procedure
    // admin leaves the byte-array ones out of its getters.
    const QStringList rudGetters = rud->GetParamGetters({}, {});
    const QStringList dsGetters = ds->GetParamGetters({}, {});
    EXPECT_TRUE(rudGetters.contains("AsString"));
    EXPECT_TRUE(rudGetters.contains("AsInteger"));
    EXPECT_FALSE(rudGetters.contains("AsBlob"));
    EXPECT_TRUE(dsGetters.contains("AsBlob"));
    // The two admins differ in the getters alone: AsBlob is missing from one getter list and
    // present in the other, while the setter lists are equal.
    EXPECT_EQ(rud->GetParamSetters({}, {}), ds->GetParamSetters({}, {}));
    for (const QStringList& list : {rudGetters, dsGetters, rud->GetParamSetters({}, {})})
        for (const QString& name : list) EXPECT_TRUE(name.startsWith("As")) << name.toStdString();
}

// Replacing the configuration class: a class without the interface is
// refused and changes nothing; a good one reloads the old singleton's
// drivers before dropping it.
TEST(QuillConfigClassTest, RefusesAClassWithoutTheInterfaceAndReloadsTheOldOne)
{
    // Held until the end of the test. While this reference lives, a new instance cannot get the
    // same address, so the pointer comparisons below really tell the old object from a new one.
    IPtr<IVEVizerivConnectionConfig> before = TVEVizerivServices::GetConnectionConfigAdmin();
    ASSERT_TRUE(before);
    try {
        TVEVizerivServices::SetConnectionConfigAdmin([]() -> IInterface* { return new NotAConfig(); });
        FAIL() << "accepted";
    } catch (const EVeVizerivServices& e) {
        EXPECT_EQ(e.Message(), "Connection config admin class does not support IVEVizerivConnectionConfig");
    }
    EXPECT_EQ(TVEVizerivServices::GetConnectionConfigAdmin(), before);

    TVEVizerivServices::SetConnectionConfigAdmin(
        []() -> IInterface* { return static_cast<IVEVizerivConnectionConfig*>(new CountingConfig()); });
    // Fetched before the next replacement, so that a counting instance is in place as the old
    // singleton when the setter runs again.
    IPtr<IVEVizerivConnectionConfig> counting = TVEVizerivServices::GetConnectionConfigAdmin();
    EXPECT_NE(counting, before);
    TVEVizerivServices::SetConnectionConfigAdmin(
        []() -> IInterface* { return static_cast<IVEVizerivConnectionConfig*>(new TDefaultConnectionConfig()); });
    // The count starts at 0, so exactly 1 shows two things: the second replacement reloaded the
    // counting instance once, and installing or fetching that instance reloaded nothing.
    EXPECT_EQ(CountingConfig::reloads, 1);
    // As the unit's initialization leaves it, for the cases after this one.
    TVEVizerivServices::RegisterDriver("Quillite", "Quillite Server");
    TVEVizerivServices::RegisterDriver("Mosspack", "Mossling/Packaway");
}

TEST(QuillRegisterTest, AsksNotToBeDemandLoadedAndRegistersTheTwoDrivers)
{
    EXPECT_EQ(VeVizerivIntImpl_Register(), nullptr);
    // The state is read after the registration call above, which is what has to set it for the
    // current package.
    EXPECT_EQ(kx::demandLoadState(kx::currentPackage()), dlDisable);
    IPtr<IVEVizerivConnectionConfig> c = TVEVizerivServices::GetConnectionConfigAdmin();
    EXPECT_EQ(c->GetDisplayDriverName("Quillite"), "Quillite Server");
    EXPECT_EQ(c->GetDisplayDriverName("Mosspack"), "Mossling/Packaway");
    EXPECT_TRUE(TVEVizerivServices::HasConnectionFactoryClass("Mosspack"));
    EXPECT_EQ(BuiltInDriverNames().size(), 13);
}

// A private home with registry files and an SQLite fixture.
class QuillConnectionsTest : public ::testing::Test {
protected:
    // Builds the fixture from the inside out: the database, the two registry files that refer to
    // it, then the environment variables that name those files. The release comes last, so that a
    // configuration made earlier over other files is not used by the test.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        db_ = dir_.filePath("fixture.db");
        // An empty file is a valid empty SQLite database, so the statements below can start from
        // it.
        QFile(db_).open(QIODevice::WriteOnly);
        TSQLConnection c;
        c.SetDriverName("Sqlite");
        c.LoginPrompt = false;
        c.Params.Add("Database=" + db_);
        // "My Table" has a blank and its column "Select" is a keyword, so both need quotes in SQL.
        // They show where the listing code returns quoted names and where it returns plain ones.
        for (const char* sql :
             {"CREATE TABLE Orders (Id INTEGER PRIMARY KEY, Customer TEXT)",
              "CREATE TABLE \"My Table\" (Id INTEGER, \"Select\" TEXT)",
              "CREATE INDEX IX_Orders_Customer ON Orders (Customer)", "CREATE VIEW BigOrders AS SELECT Id FROM Orders"})
            c.ExecuteDirect(sql);
        c.Close();
        connections_ = dir_.filePath("connections.vvreg");
        drivers_ = dir_.filePath("drivers.vvreg");
        // Written as Notes, then alpha, on purpose. The tests expect alpha first, which neither
        // the file order nor a plain comparison gives, since N is 78 and a is 97; only sorting
        // that ignores case does.
        writeConnections({{"Notes", "Sqlite", "Database=" + db_}, {"alpha", "Sqlite", "Database=" + db_}});
        writeDrivers({"Sqlite", "Quillite", "Mosspack", "MySQL", "Firebird", "Odbc", "RezaVeza", "Extra"});
        qputenv("KPX_VEVIZERIV_CONNECTIONS", QFile::encodeName(connections_));
        qputenv("KPX_VEVIZERIV_DRIVERS", QFile::encodeName(drivers_));
        ReleaseConnectionAdmin();
    }
    // Runs before the members are destroyed, so the configuration is let go while the temporary
    // folder and its files still exist.
    void TearDown() override { ReleaseConnectionAdmin(); }

    // Each entry is a section name, a driver name, then any number of "key=value" strings, so it
    // needs at least two items. The split is at the first equals sign: "Database=a=b" would store
    // the value "a=b" under Database.
    void writeConnections(const QList<QStringList>& entries)
    {
        TRegistryFile f(connections_);
        for (const QStringList& e : entries) {
            TRegistrySection& s = f.Ensure(e[0]);
            s.SetValue("DriverName", e[1]);
            for (int i = 2; i < e.size(); ++i) s.SetValue(e[i].section('=', 0, 0), e[i].section('=', 1));
        }
        f.Save();
    }
    // Each name becomes an entry of "Installed Drivers". The display name of Extra is written in
    // every case, even for an empty list, so the names passed in decide only which drivers count
    // as installed.
    void writeDrivers(const QStringList& names)
    {
        TRegistryFile f(drivers_);
        TRegistrySection& installed = f.Ensure("Installed Drivers");
        for (const QString& n : names) installed.SetValue(n, "1");
        f.Ensure("Extra").SetValue("DisplayName", "Extra Driver");
        f.Save();
    }

    QTemporaryDir dir_;
    QString db_;
    QString connections_;
    QString drivers_;
};

TEST_F(QuillConnectionsTest, DefaultConnectionListsQuotedNamesUnderOneEmptySchema)
{
    TDefaultConnection c("Sqlite", "Notes");
    // Making the object does not connect. The list calls below open the connection on their own,
    // which is why GetConnected is true after them without a call to Open.
    EXPECT_FALSE(c.GetConnected());
    EXPECT_EQ(c.GetSchemaNames(), QStringList({""}));
    // The table with the blank comes back in quotes, ready for use in a statement, and before
    // Orders although it was created later. GetFieldNames below takes the plain name and gives the
    // column Select without quotes.
    EXPECT_EQ(c.GetTableNames(""), QStringList({"\"My Table\"", "Orders"}));
    EXPECT_EQ(c.GetViewNames(""), QStringList({"BigOrders"}));
    EXPECT_EQ(c.GetFieldNames("My Table", ""), QStringList({"Id", "Select"}));
    EXPECT_EQ(c.GetIndexNames("Orders", ""), QStringList({"IX_Orders_Customer"}));
    EXPECT_TRUE(c.GetConnected());
    EXPECT_EQ(c.GetSynonymNames(), QStringList());
    EXPECT_EQ(c.GetMethodNames(), QStringList());
    int changes = 0;
    c.OnConnectedChanged = [&](QObject* sender) {
        EXPECT_EQ(sender, &c);
        ++changes;
    };
    c.Close();
    c.Open();
    // The handler was set while the connection was already open, so it sees one change for Close
    // and one for Open.
    EXPECT_EQ(changes, 2);

    // An unknown connection name is accepted by the constructor and fails only in Open. The
    // message must name the registry file that was searched.
    TDefaultConnection missing("Sqlite", "Nowhere");
    try {
        missing.Open();
        FAIL() << "opened";
    } catch (const TVEVizerivError& e) {
        EXPECT_EQ(e.ErrorCode(), 21);
        EXPECT_TRUE(e.Message().contains(connections_));
    }
}

TEST_F(QuillConnectionsTest, MosspackConnectsAsQuillite)
{
    // The database file does not exist and need not: the test reads the settings of the connection
    // component and never opens it.
    writeConnections({{"Moss", "Mosspack", "Database=" + dir_.filePath("none.fdb")}});
    TDefaultConnection c("Mosspack", "Moss");
    auto* sql = dynamic_cast<TSQLConnection*>(c.GetObject());
    ASSERT_NE(sql, nullptr);
    // The driver name has to be replaced in the property and in the parameter list alike, so that
    // the two cannot contradict each other.
    EXPECT_EQ(sql->DriverName(), "Quillite");
    EXPECT_EQ(sql->Params.Values("DriverName"), "Quillite");
    EXPECT_FALSE(sql->LoginPrompt);
}

TEST_F(QuillConnectionsTest, ConfigurationOverTheRegistryFiles)
{
    IPtr<IVEVizerivConnectionConfig> c = TVEVizerivServices::GetConnectionConfigAdmin();
    EXPECT_EQ(c->GetConnectionNames("Sqlite"), QStringList({"alpha", "Notes"}));
    EXPECT_EQ(c->GetConnectionParams("Notes"), QStringList({"DriverName=Sqlite", "Database=" + db_}));
    c->AddNewConnection("Sqlite", "Third");
    c->RenameConnection("Third", "Fourth");
    // Only the database is passed, yet the result below still starts with DriverName=Sqlite: a
    // modification that leaves the driver out must not lose it.
    c->ModifyConnection("Fourth", {"Database=/x.db"});
    EXPECT_EQ(c->GetConnectionParams("Fourth"), QStringList({"DriverName=Sqlite", "Database=/x.db"}));
    c->DeleteConnection("Fourth");
    EXPECT_EQ(c->GetConnectionNames("Sqlite").size(), 2);

    // A package registered "DB2"; the installed configuration lacks it, and
    // lists "Extra": reloading drops the one and adds the other.
    c->RegisterDriver("DB2", "DB2 Server");
    c->RegisterDriver("DB2", "Another name");
    // The second registration of a known driver is ignored, so the first display name stays.
    // Likewise, GetDriver keeps the name it was first given.
    EXPECT_EQ(c->GetDisplayDriverName("DB2"), "DB2 Server");
    c->ReloadDrivers();
    EXPECT_EQ(c->GetDisplayDriverName("DB2"), "");
    // Reloading must clear the driver class in the services too, not just the display name in the
    // configuration; otherwise the two would disagree about which drivers exist.
    EXPECT_FALSE(TVEVizerivServices::HasDriverClass("DB2"));
    EXPECT_EQ(c->GetDisplayDriverName("Extra"), "Extra Driver");
    EXPECT_TRUE(c->GetDriverNames().contains("Extra"));
    QStringList sorted = c->GetDriverNames();
    // This sort compares by character code, so driver names are expected in that order, unlike
    // connection names, which are sorted without regard to case.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(c->GetDriverNames(), sorted);
    c->UnregisterDriver("Extra");

    // A configuration that lists no drivers unregisters nothing.
    writeDrivers({});
    c->RegisterDriver("DB2", "DB2 Server");
    c->ReloadDrivers();
    EXPECT_EQ(c->GetDisplayDriverName("DB2"), "DB2 Server");
    c->UnregisterDriver("DB2");

    const auto advanced = c->GetAdvancedProperties("Quillite");
    ASSERT_TRUE(advanced->contains("Advanced"));
    const QStringList names = advanced->value("Advanced");
    // QList::value gives an empty string for an index past the end, so a list that is too short
    // fails the comparison instead of stopping the program.
    EXPECT_EQ(names.value(2), "User_Name");
    EXPECT_TRUE(names.contains("HostName"));
    EXPECT_LT(names.indexOf("User_Name"), names.indexOf("HostName"));
}

TEST_F(QuillConnectionsTest, NoRegistryFileListsNoConnections)
{
    QFile::remove(connections_);
    // The configuration is released after the file is removed, so the next one starts without it.
    // A missing connections file then means an empty list and not an error, while the drivers file
    // is still there for the reload.
    ReleaseConnectionAdmin();
    IPtr<IVEVizerivConnectionConfig> c = TVEVizerivServices::GetConnectionConfigAdmin();
    EXPECT_EQ(c->GetConnectionNames("Sqlite"), QStringList());
    c->ReloadDrivers();
    EXPECT_EQ(c->GetDisplayDriverName("Quillite"), "Quillite Server");
}

TEST_F(QuillConnectionsTest, NodeListsAreBuiltOnceAndAgainAfterADiscard)
{
    // "Sqlite" comes from a driver package; here the test registers it.
    TVEVizerivServices::RegisterDriver("Sqlite", "SQLite");
    TVEVizerivNodeFactory factory;
    const QStringList drivers = namesOf(factory.GetDriverNodes());
    EXPECT_TRUE(drivers.contains("Sqlite"));
    EXPECT_TRUE(drivers.contains("Quillite"));
    TDriverObject sqlite("Sqlite", "SQLite");
    EXPECT_EQ(namesOf(sqlite.GetConnectionNodes()), QStringList({"alpha", "Notes"}));
    // Node lookup ignores case, here and for "orders" below, in contrast to the exact keys of the
    // driver registry.
    TConnectionObject* notes = sqlite.GetConnectionObject("NOTES");
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(namesOf(notes->GetTableNodes()), QStringList({"\"My Table\"", "Orders"}));
    EXPECT_EQ(namesOf(notes->GetViewNodes()), QStringList({"BigOrders"}));
    TTableObject* orders = notes->GetTableObject("orders");
    ASSERT_NE(orders, nullptr);
    // Fields keep the order of the table's declaration; sorted by name, Customer would come before
    // Id.
    EXPECT_EQ(namesOf(orders->GetFieldNodes()), QStringList({"Id", "Customer"}));
    EXPECT_EQ(namesOf(orders->GetIndexNodes()), QStringList({"IX_Orders_Customer"}));

    // Built once: a new table shows only after a discard.
    ConnectionManager()->FindConnection("Notes")->Close();
    // The table is made over a separate connection, so the node gets no hint of it. Its list stays
    // at 2 tables until the discard and then has 3.
    TSQLConnection direct;
    direct.SetDriverName("Sqlite");
    direct.LoginPrompt = false;
    direct.Params.Add("Database=" + db_);
    direct.ExecuteDirect("CREATE TABLE Zeta (Id INTEGER)");
    direct.Close();
    EXPECT_EQ(countOf(notes->GetTableNodes()), 2);
    notes->DiscardTableNodes();
    EXPECT_EQ(countOf(notes->GetTableNodes()), 3);

    // Unchanged properties neither write nor close.
    notes->Open();
    ASSERT_TRUE(notes->GetConnected());
    notes->SetConnectionProperties(notes->GetConnectionProperties());
    EXPECT_TRUE(notes->GetConnected());
    // One added property is enough to count as a change, and a change closes the open connection.
    notes->SetConnectionProperties({"Database=" + db_, "Extra=1"});
    EXPECT_FALSE(notes->GetConnected());

    // The relay: connecting Notes reaches only the node of that name.
    int relayed = 0;
    notes->OnConnectedChanged = [&](QObject* sender) {
        EXPECT_EQ(sender, notes);
        ++relayed;
    };
    TConnectionObject* alpha = sqlite.GetConnectionObject("alpha");
    int other = 0;
    alpha->OnConnectedChanged = [&](QObject*) { ++other; };
    countOf(notes->GetTableNodes()); // built: nothing opens
    notes->DiscardTableNodes();
    countOf(notes->GetTableNodes());
    // The connection was closed by the property change, so the rebuild after the discard has to
    // open it, once. The handler on alpha counts separately, to show that a node of the same
    // driver hears nothing of it.
    EXPECT_EQ(relayed, 1);
    EXPECT_EQ(other, 0);
    // Both handlers refer to local counters. They are removed here so that no later change of a
    // connection, for instance while the driver is unregistered, can reach them.
    notes->OnConnectedChanged = nullptr;
    alpha->OnConnectedChanged = nullptr;
    TVEVizerivServices::UnregisterDriver("Sqlite");
}

TEST(QuillNamesTest, CleanedComponentNames)
{
    // Characters other than letters, digits and underscores are dropped, the first letter becomes
    // upper case and the rest lower: "SALES-2019" gives "Sales2019". A name that would start with
    // a digit gets an underscore in front, and one with nothing left becomes a single underscore.
    // Letters outside ASCII are kept.
    const std::pair<QString, QString> cases[] = {
        {"SALES-2019", "Sales2019"},
        {"2019 sales", "_2019sales"},
        {"--!!", "_"},
        {"", "_"},
        {"my_table", "My_table"},
        {"_x", "_x"},
        {QStringLiteral("Größe"), QStringLiteral("Größe")},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(CleanComponentName(in), out) << in.toStdString();
}

// One Firebird database through the three names of the plug-in's
// connections: no schemas, upper-case names.
TEST_F(QuillConnectionsTest, FirebirdUnderItsThreeNames)
{
    // The engine's lock and temporary files go to the test's own folder, so it neither needs
    // rights on the system's default places nor meets the files of another process.
    qputenv("FIREBIRD_LOCK", QFile::encodeName(dir_.path()));
    qputenv("FIREBIRD_TMP", QFile::encodeName(dir_.path()));
    const QString fdb = dir_.filePath("fixture.fdb");
    {
        // The block ends the life of this connection before the three named ones open the same
        // file. If the engine cannot make the database, the test is skipped and not failed.
        TSQLConnection c;
        c.SetDriverName("Firebird");
        c.LoginPrompt = false;
        c.Params.AddStrings(QStringList{"Database=" + fdb, "CreateDatabase=True"});
        try {
            c.ExecuteDirect("CREATE TABLE ORDERS (ID INTEGER)");
            c.ExecuteDirect("CREATE TABLE \"My Table\" (ID INTEGER)");
        } catch (const TVEVizerivError& e) {
            GTEST_SKIP() << "Firebird: the embedded engine cannot make the fixture: " << e.Message().toStdString();
        }
    }
    writeConnections({{"FB", "Firebird", "Database=" + fdb},
                      {"QL", "Quillite", "Database=" + fdb},
                      {"MP", "Mosspack", "Database=" + fdb}});
    // std::pair deduces a plain character pointer for each literal, whatever its length, so the
    // three pairs have one type and can form a list. Each connection is closed before the next one
    // opens the file.
    for (const auto& [driver, name] :
         {std::pair{"Firebird", "FB"}, std::pair{"Quillite", "QL"}, std::pair{"Mosspack", "MP"}}) {
        TDefaultConnection c(driver, name);
        EXPECT_EQ(c.GetSchemaNames(), QStringList({""}));
        EXPECT_EQ(c.GetTableNames(""), QStringList({"\"My Table\"", "ORDERS"})) << driver;
        c.Close();
    }
}

} // namespace

namespace {

// A designed form: what it owns are the components on it.
class TDropForm : public TComponent {
public:
    using TComponent::TComponent;
};

// A drop's stream read back with the class library's reader: the four
// leading integers, then each signed component as a root of its own.
struct Drop {
    // The text holds what was written, including references by name. The components are in stream
    // order, but each was read alone, so a reference from one to another has to be checked in the
    // text.
    QByteArray text;
    std::vector<std::unique_ptr<TComponent>> components;
};

Drop readDrop(const QByteArray& stream)
{
    Drop drop;
    TReader header(stream);
    for (qint64 expected : {qint64(0), qint64(0), qint64(2147483647), qint64(2147483647)})
        EXPECT_EQ(header.ReadInteger(), expected);
    // From here the stream is walked by position: the reader has consumed the four integers, and
    // the first component starts at this offset.
    qsizetype pos = header.Input().pos();
    // ObjectBinaryToText moves pos past the component it converts; start keeps the beginning, so
    // the same bytes can be cut out and read again as an object. A zero byte ends the walk, and
    // the size check stops it when that byte is missing.
    while (pos < stream.size() && stream[pos] != '\0') {
        const qsizetype start = pos;
        drop.text += ObjectBinaryToText(stream, pos);
        drop.components.emplace_back(ReadRootComponent(stream.mid(start, pos - start), 0, nullptr));
    }
    // The walk must stop on the very last byte. Without the marker pos would equal the size, and
    // with bytes after it pos would be smaller, so both mistakes show.
    EXPECT_EQ(pos, stream.size() - 1) << "the null marker ends the stream";
    return drop;
}

// A template, so that connection, table, view, procedure and server method nodes all go through
// the same path: written to memory, then read back.
template <class Node>
Drop dropOf(Node& node)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(node.GetComponentStream(&buffer));
    return readDrop(buffer.data());
}

} // namespace

TEST_F(QuillConnectionsTest, DroppedNodesStreamTheirComponents)
{
    quilltest::RegisteredDriver sqlite("Sqlite", "SQLite");
    TConnectionObject* notes = sqlite.node.GetConnectionObject("Notes");
    ASSERT_NE(notes, nullptr);

    // A connection alone; read back, it opens through the registry file.
    Drop drop = dropOf(*notes);
    ASSERT_EQ(drop.components.size(), 1u);
    auto* connection = dynamic_cast<TSQLConnection*>(drop.components[0].get());
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(connection->Name(), "NotesConnection");
    EXPECT_EQ(connection->ConnectionName(), "Notes");
    EXPECT_FALSE(connection->LoginPrompt);
    EXPECT_FALSE(drop.text.contains("Top")) << drop.text.constData();
    EXPECT_TRUE(connection->GetTableNames().contains("Orders"));

    // A table below its connection; the data set opens the table.
    countOf(notes->GetTableNodes());
    TTableObject* myTable = notes->GetTableObject("\"My Table\"");
    ASSERT_NE(myTable, nullptr);
    drop = dropOf(*myTable);
    ASSERT_EQ(drop.components.size(), 2u);
    EXPECT_EQ(drop.components[0]->Name(), "NotesConnection");
    auto* table = dynamic_cast<TSQLDataSet*>(drop.components[1].get());
    ASSERT_NE(table, nullptr);
    // The quotes and the blank are dropped and the rest is put in lower case, so "My Table"
    // becomes Mytable, followed by the suffix Table. CommandText keeps the quoted name, because
    // the database needs it.
    EXPECT_EQ(table->Name(), "MytableTable");
    EXPECT_EQ(table->CommandType, TSQLCommandType::ctTable);
    EXPECT_EQ(table->CommandText, "\"My Table\"");
    EXPECT_EQ(table->SchemaName, "");
    // With its connection beside it the data set carries a position; when it is written alone,
    // further down, the value is expected to be 0.
    EXPECT_EQ(table->DesignInfo, 0x300000);
    EXPECT_TRUE(drop.text.contains("SQLConnection = NotesConnection")) << drop.text.constData();
    // The data set was read as a root of its own, apart from the connection, so the link is made
    // by hand before it can open.
    table->SQLConnection = dynamic_cast<TSQLConnection*>(drop.components[0].get());
    table->Open();
    EXPECT_EQ(table->FieldNames(), QStringList({"Id", "Select"}));

    // A view; its suffix.
    countOf(notes->GetViewNodes());
    drop = dropOf(*notes->GetViewObject("bigorders"));
    ASSERT_EQ(drop.components.size(), 2u);
    EXPECT_EQ(drop.components[1]->Name(), "BigordersView");

    // On a form that holds the connection (ignoring case) only the data set
    // goes, at no set position; a data set of that name is no connection.
    TDropForm form;
    TComponent* onForm = new TSQLDataSet(&form);
    onForm->SetName("NotesConnection");
    SetDesignedFormRoot([&form] { return &form; });
    EXPECT_EQ(dropOf(*myTable).components.size(), 2u);
    // Deleted before the real connection is added, so that afterwards the form has a single
    // component of this name and its type is what decides.
    delete onForm;
    (new TSQLConnection(&form))->SetName("notesCONNECTION");
    drop = dropOf(*myTable);
    ASSERT_EQ(drop.components.size(), 1u);
    table = dynamic_cast<TSQLDataSet*>(drop.components[0].get());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->DesignInfo, 0);
    // The reference uses the name made from the node, not the spelling on the form, which is
    // "notesCONNECTION". The two match only because component names are compared without regard to
    // case.
    EXPECT_TRUE(drop.text.contains("SQLConnection = NotesConnection")) << drop.text.constData();
    // A connection node itself is written all the same.
    EXPECT_EQ(dropOf(*notes).components.size(), 1u);
    // The function refers to the local form, so it must be unset before the form is destroyed;
    // later drops would otherwise ask an object that is gone.
    SetDesignedFormRoot({});

    // Procedures and server methods.
    TProcedureObject proc(notes, "Order-Totals", "dbo");
    drop = dropOf(proc);
    ASSERT_EQ(drop.components.size(), 2u);
    auto* sp = dynamic_cast<TSQLStoredProc*>(drop.components[1].get());
    ASSERT_NE(sp, nullptr);
    // The component name loses the hyphen and gets the suffix Proc, while StoredProcName keeps the
    // name as the database knows it. The server method below follows the same rule for its dot but
    // gets no suffix.
    EXPECT_EQ(sp->Name(), "OrdertotalsProc");
    EXPECT_EQ(sp->StoredProcName(), "Order-Totals");
    EXPECT_EQ(sp->SchemaName, "dbo");
    EXPECT_EQ(sp->MaxBlobSize, -1);
    TServerMethodObject method(notes, "TServerMethods1.EchoString", "");
    drop = dropOf(method);
    ASSERT_EQ(drop.components.size(), 2u);
    auto* sm = dynamic_cast<TSqlServerMethod*>(drop.components[1].get());
    ASSERT_NE(sm, nullptr);
    EXPECT_EQ(sm->Name(), "Tservermethods1echostring");
    EXPECT_EQ(sm->ServerMethodName(), "TServerMethods1.EchoString");
}

namespace {

// A root of the host's designer whose new form already holds the
// connection component of the Notes connection.
class TNotesRoot : public TComponentRoot {
public:
    TNotesRoot()
        : TComponentRoot({}, {}, QStringLiteral("Unit1.ofm"), false, std::nullopt, std::nullopt,
                         QStringLiteral("Form1"), QString(), QString(), {}, QString())
    {}
    std::unique_ptr<TComponent> NewRoot() override
    {
        // The form has no owner, so the unique_ptr alone holds it and passes it to the caller. The
        // connection made next belongs to the form and is destroyed with it.
        auto form = std::make_unique<TDropForm>(nullptr);
        (new TSQLConnection(form.get()))->SetName(QStringLiteral("NotesConnection"));
        return form;
    }
};

} // namespace

// Unset, the designed form is the host designer's active root: a drop
// leaves the connection out while that root is open and active, and
// writes it again once the root is closed.
TEST_F(QuillConnectionsTest, DropsAskTheHostsActiveDesignRoot)
{
    quilltest::RegisteredDriver sqlite("Sqlite", "SQLite");
    TConnectionObject* notes = sqlite.node.GetConnectionObject("Notes");
    ASSERT_NE(notes, nullptr);
    countOf(notes->GetTableNodes());
    TTableObject* orders = notes->GetTableObject("Orders");
    ASSERT_NE(orders, nullptr);
    SetDesignedFormRoot({});
    // A precondition: a root left active by an earlier test would change the first count below.
    ASSERT_EQ(ActiveRoot(), nullptr);
    EXPECT_EQ(dropOf(*orders).components.size(), 2u);

    IPtr<TComponentRoot> root(new TNotesRoot);
    root->Open();
    EXPECT_EQ(dropOf(*orders).components.size(), 2u) << "an open root that is not active is not asked";
    ActivateRoot(static_cast<IRoot*>(root.get()));
    // The question ignores case, so the form's NotesConnection answers for the lower-case name as
    // well.
    EXPECT_TRUE(DesignedFormHasConnection(QStringLiteral("notesconnection")));
    Drop drop = dropOf(*orders);
    ASSERT_EQ(drop.components.size(), 1u);
    EXPECT_EQ(drop.components[0]->Name(), "OrdersTable");
    EXPECT_TRUE(drop.text.contains("SQLConnection = NotesConnection")) << drop.text.constData();

    // A function set by the caller answers instead of the active root.
    TDropForm empty;
    SetDesignedFormRoot([&empty] { return &empty; });
    // The caller's form is empty and takes precedence over the active root, so the connection is
    // written again and 2 components come back. Clearing the function brings back the answer of
    // the root, and the count returns to 1.
    EXPECT_EQ(dropOf(*orders).components.size(), 2u);
    SetDesignedFormRoot({});
    EXPECT_EQ(dropOf(*orders).components.size(), 1u);

    root->Close();
    // Closing is enough to end the root's active state; no separate call is made for it, and the
    // drop must not go on asking a closed root.
    EXPECT_EQ(ActiveRoot(), nullptr);
    EXPECT_FALSE(DesignedFormHasConnection(QStringLiteral("NotesConnection")));
    EXPECT_EQ(dropOf(*orders).components.size(), 2u);
}
