// The application-server generator: form identifiers, the template
// properties in order, the database endpoints in both languages (unique
// names ignoring case, five to a row, names that need quotes in the SQL,
// quotes doubled in form strings), the form template, the required
// packages and the project options on a real in-memory project.
#include "skyholdeditors/SkyholdExpertsCreatorsUnit.h"

#include "dadovad/Manager.h"
#include "hostdesign/PlatformAPI.h"
#include "hostdesign/ProjectModel.h"
#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace SkyholdExpertsCreatorsUnit;
using SkyholdExpertsFeatures::TResourceModuleOptions;
using TOption = TResourceModuleOptions::TResourceOption;

namespace {

// Options with Get and DBEndPoints set, the pair the endpoint tests start from. The driver package
// stays empty; a test that needs one fills it in.
TResourceModuleOptions withTables(const QString& Connection, const QStringList& Tables)
{
    TResourceModuleOptions o;
    o.ResourceName = QStringLiteral("orders");
    o.ResourceOptions = TResourceModuleOptions::bit(TOption::Get) | TResourceModuleOptions::bit(TOption::DBEndPoints);
    o.ConnectionName = Connection;
    o.TableNames = Tables;
    return o;
}

// Splits generated text at its CRLF line ends. Empty parts are dropped, so the break after the
// last line adds no entry, and blank lines go unnoticed by these comparisons.
QStringList lines(const QString& Text) { return Text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts); }

class SkyholdGeneratorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        DVManager().SetConnectionDefFileName(dir.filePath(QStringLiteral("definitions.dvdef")));
        DVManager().SetDriverDefFileName(dir.filePath(QStringLiteral("drivers.dvdef")));
        DVManager().Load();
        // The definition names a driver but no database file: the generator needs the name and the
        // driver's SQL dialect, not an open connection.
        DVManager().AddConnectionDef(QStringLiteral("Lite"), QStringLiteral("SQLite"), {}, false);
    }
    void TearDown() override { DVManager().GetConnectionDefs().Clear(); }
    QTemporaryDir dir;
};

} // namespace

TEST(SkyholdFormIdent, IdentifiersOfResourceNames)
{
    // The expected values show the order of the steps. The first character is capitalised before
    // unsuitable ones are dropped, so "1abc" becomes "abc" with a small a, and the Ü goes without
    // its b being raised. Blanks and digits fall out, the underscore stays. "Resource" is appended
    // unless the name already ends so, with case counting: "my resource" gets it, "MyResource"
    // does not.
    const QList<std::pair<QString, QString>> cases = {
        {"orders api2", "OrdersapiResource"},
        {"MyResource", "MyResource"},
        {"my resource", "MyresourceResource"},
        {"", "Resource"},
        {"1abc", "abcResource"},
        {"Über_x", "ber_xResource"},
        {"ResourceResource", "ResourceResource"},
    };
    for (const auto& [name, ident] : cases) EXPECT_EQ(FormIdentOf(name), ident) << name.toStdString();
}

TEST_F(SkyholdGeneratorTest, PropertiesInOrder)
{
    TFleetcoreExpertsModule m;
    m.SetPersonality(QStringLiteral("Ornith.Personality"));
    TResourceModuleOptions o = withTables(QStringLiteral("Lite"), {QStringLiteral("Orders")});
    o.ResourceName = QStringLiteral("shop api");
    o.ResourceOptions |= TResourceModuleOptions::bit(TOption::APIDoc);
    m.SetResourceModuleOptions(o);
    // The template properties are computed here from the personality and options set before, so a
    // later change of options needs another call, as further down.
    m.UpdateProperties();
    QStringList names, values;
    for (const auto& [n, v] : m.TemplateProperties()) names << n, values << v;
    EXPECT_EQ(names, (QStringList{"ResourceName", "FormIdent", "Get", "GetItem", "PutItem", "Post", "DeleteItem",
                                  "DBEndPoints", "APIDoc", "DBEndPointsDecl", "DBEndPointsOfm", "DBEndPointsAttr"}));
    // The first nine values are the name, the identifier and the seven options as the words true
    // or false. The last three are generated blocks of text, checked for being empty or not.
    EXPECT_EQ(values.mid(0, 9),
              (QStringList{"shop api", "ShopapiResource", "true", "false", "false", "false", "false", "true", "true"}));
    EXPECT_EQ(m.DataModuleFormName(), QStringLiteral("ShopapiResource"));
    EXPECT_FALSE(m.TemplateProperty(QStringLiteral("DBEndPointsOfm")).isEmpty());
    EXPECT_TRUE(m.TemplateProperty(QStringLiteral("DBEndPointsAttr")).isEmpty()) << "Pascal has no attribute lines";

    const QStringList form = lines(m.ExpandFormTemplate());
    EXPECT_EQ(form.first(), QStringLiteral("object ShopapiResource: TShopapiResource"));
    EXPECT_TRUE(form.contains(QStringLiteral("  object DVConnection1: TDVConnection")));
    EXPECT_EQ(form.last(), QStringLiteral("end"));

    // The connection and the table stay in the options and just the DBEndPoints bit goes, which
    // shows that the bit decides, not the filled names.
    o.ResourceOptions = TResourceModuleOptions::bit(TOption::Get);
    m.SetResourceModuleOptions(o);
    m.UpdateProperties();
    EXPECT_TRUE(m.TemplateProperty(QStringLiteral("DBEndPointsDecl")).isEmpty())
        << "no database endpoints unless asked";
    // Without endpoints the form is the bare data module, with no component left in it.
    EXPECT_EQ(lines(m.ExpandFormTemplate()),
              (QStringList{"object ShopapiResource: TShopapiResource", "  OldCreateOrder = False", "  Height = 300",
                           "  Width = 600", "end"}));
}

TEST_F(SkyholdGeneratorTest, DatabaseEndPointsInBothLanguages)
{
    // The two names differ only in case, which neither Pascal identifiers nor form components tell
    // apart. The second therefore gets a number, qryORDERS1 and dsrORDERS1, while its resource
    // suffix and SQL keep the table's own spelling.
    const TResourceModuleOptions o =
        withTables(QStringLiteral("Lite"), {QStringLiteral("Orders"), QStringLiteral("ORDERS")});
    // The personality is written in small letters here and with capitals in the C++ call below.
    const TDBEndPoints pascal = GenerateDBEndPoints(o, QStringLiteral("ornith.personality"));
    EXPECT_EQ(
        lines(pascal.Declarations),
        (QStringList{"    DVConnection1: TDVConnection;", "    qryOrders: TDVQuery;", "    [ResourceSuffix('Orders')]",
                     "    dsrOrders: TSkyholdDataSetResource;", "    qryORDERS1: TDVQuery;",
                     "    [ResourceSuffix('ORDERS')]", "    dsrORDERS1: TSkyholdDataSetResource;"}));
    // Pascal carries the suffix as an attribute line above each resource field, so there is
    // nothing to put in the separate block.
    EXPECT_EQ(pascal.Attributes, QString());
    // The 21 lines are the connection (7), the first query (7), its resource (6) and the opening
    // line of the second query, which proves that the next table follows directly.
    EXPECT_EQ(lines(pascal.FormText).mid(0, 21), (QStringList{"  object DVConnection1: TDVConnection",
                                                              "    Params.Strings = (",
                                                              "      'ConnectionDef=Lite')",
                                                              "    LoginPrompt = False",
                                                              "    Left = 30",
                                                              "    Top = 16",
                                                              "  end",
                                                              "  object qryOrders: TDVQuery",
                                                              "    Connection = DVConnection1",
                                                              "    SQL.Strings = (",
                                                              "      'select * from Orders')",
                                                              "    Left = 130",
                                                              "    Top = 16",
                                                              "  end",
                                                              "  object dsrOrders: TSkyholdDataSetResource",
                                                              "    AllowedActions = [List, Get, Post, Put, Delete]",
                                                              "    DataSet = qryOrders",
                                                              "    Left = 130",
                                                              "    Top = 64",
                                                              "  end",
                                                              "  object qryORDERS1: TDVQuery"}));
    // Checked on the raw text, because lines() would hide a missing final line break.
    EXPECT_TRUE(pascal.FormText.endsWith(QStringLiteral("  end\r\n")));

    const TDBEndPoints cpp = GenerateDBEndPoints(o, QStringLiteral("Corvane.Personality"));
    EXPECT_EQ(lines(cpp.Declarations),
              (QStringList{"    TDVConnection *DVConnection1;", "    TDVQuery *qryOrders;",
                           "    TSkyholdDataSetResource *dsrOrders;", "    TDVQuery *qryORDERS1;",
                           "    TSkyholdDataSetResource *dsrORDERS1;"}));
    // C++ sets the suffixes by statements instead: the key is the component's unique name, the
    // value the table's name.
    EXPECT_EQ(lines(cpp.Attributes), (QStringList{"    attributes->ResourceSuffix[\"dsrOrders\"] = \"Orders\";",
                                                  "    attributes->ResourceSuffix[\"dsrORDERS1\"] = \"ORDERS\";"}));
    // The form does not depend on the language, so one set of expected lines serves both.
    EXPECT_EQ(cpp.FormText, pascal.FormText);

    // A connection and at least one table are both needed; with either missing the result stays
    // empty, even though the DBEndPoints bit is set.
    EXPECT_EQ(GenerateDBEndPoints(withTables({}, {QStringLiteral("Orders")}), {}).FormText, QString())
        << "no connection";
    EXPECT_EQ(GenerateDBEndPoints(withTables(QStringLiteral("Lite"), {}), {}).Declarations, QString()) << "no tables";
}

TEST_F(SkyholdGeneratorTest, PlacesNamesWithoutLettersAndQuoting)
{
    QStringList tables;
    // Ta to Te fill the first row of five, so that "Order Details" is the sixth table and begins
    // the second.
    for (int i = 0; i < 5; ++i) tables << QStringLiteral("T%1").arg(QChar(u'a' + i));
    tables << QStringLiteral("Order Details") << QStringLiteral("123") << QStringLiteral("it's");
    // No definition has this connection name, so the quoting has to work without a known driver.
    const TDBEndPoints e =
        GenerateDBEndPoints(withTables(QStringLiteral("Zoë's"), tables), QStringLiteral("Ornith.Personality"));
    const QStringList form = lines(e.FormText);
    EXPECT_TRUE(form.contains(QStringLiteral("      'ConnectionDef=Zoë''s')")))
        << "a quote in a form string is doubled";
    const int sixth = int(form.indexOf(QStringLiteral("  object qryOrderDetails: TDVQuery")));
    ASSERT_GE(sixth, 0);
    // Three lines below the object line come the SQL text, Left and Top. The sixth table is back
    // at the first column, Left 130, and one row of 96 lower: 16 + 96 = 112.
    EXPECT_EQ(form.mid(sixth + 3, 3),
              (QStringList{"      'select * from \"Order Details\"')", "    Left = 130", "    Top = 112"}));
    // Top is the fourth line below a resource's object line, and the same row step applies: 64 +
    // 96 = 160.
    EXPECT_EQ(form.at(form.indexOf(QStringLiteral("  object dsrOrderDetails: TSkyholdDataSetResource")) + 4),
              QStringLiteral("    Top = 160"));
    // Nothing of "123" is left for an identifier, so the bare prefix is the component's name and
    // the resource suffix is empty.
    EXPECT_TRUE(form.contains(QStringLiteral("  object qry: TDVQuery"))) << "a name without letters";
    EXPECT_TRUE(lines(e.Declarations).contains(QStringLiteral("    [ResourceSuffix('')]")));
    // Two rules meet here. The name needs double quotes in the SQL, and the apostrophe inside it
    // is then doubled for the form string: it's becomes "it's" and is written as "it''s".
    EXPECT_TRUE(form.contains(QStringLiteral("      'select * from \"it''s\"')"))) << form.join('|').toStdString();

    // Known dialect: a definition of the connection's driver.
    const TDBEndPoints lite =
        GenerateDBEndPoints(withTables(QStringLiteral("Lite"), {QStringLiteral("\"My Table\"")}), {});
    EXPECT_TRUE(lines(lite.FormText).contains(QStringLiteral("      'select * from \"My Table\"')")))
        << "listed names keep their quotes";
}

TEST_F(SkyholdGeneratorTest, RequiredPackagesAndProjectOptions)
{
    TResourceModuleOptions o = withTables(QStringLiteral("Lite"), {QStringLiteral("Orders")});
    // The driver package is taken as given and ends the list; it is not worked out from the
    // connection's driver.
    o.DriverPackage = QStringLiteral("DadoVADPhysSQLiteDriver");
    EXPECT_EQ(
        RequiredPackages(o, QStringLiteral("corvane.personality")),
        (QStringList{"skyholdserverapi.kpi", "rtl.kpi", "dbrtl.kpi", "skyholdserverresource.kpi",
                     "DadoVADCommonDriver.kpi", "DadoVADCommon.kpi", "DadoVAD.kpi", "DadoVADPhysSQLiteDriver.kpi"}));
    // Without database endpoints the two basic packages remain. The extension follows the
    // personality: .ocp here, .kpi for Corvane in any case.
    TResourceModuleOptions plain;
    EXPECT_EQ(RequiredPackages(plain, QStringLiteral("Ornith.Personality")),
              (QStringList{"skyholdserverapi.ocp", "rtl.ocp"}));

    TFleetcoreExpertsModule none;
    none.SetProjectOptions(); // no active project: nothing, no failure

    const QString personality = QStringLiteral("Ornith.Personality");
    // The list of platforms belongs to the personality and outlives the project, so it is emptied
    // again at the end of the test.
    PlatformManager().SetAvailablePlatforms(
        personality, {QStringLiteral("Win32"), QStringLiteral("Win64"), QStringLiteral("Linux64")});
    const IPtr<IOTAProject> project = kx::newProject(dir.filePath(QStringLiteral("Pkg1.oproj")));
    auto* configurable = dynamic_cast<TConfigurableProject*>(project.get());
    ASSERT_TRUE(configurable);
    configurable->SetPersonality(personality);
    // SetProjectOptions works on the active project, so the project has to be open before the
    // call.
    kx::openProject(project);
    TFleetcoreExpertsModule m;
    m.SetPersonality(personality);
    m.SetResourceModuleOptions(o);
    m.SetProjectOptions();
    EXPECT_TRUE(configurable->GetSupported(QStringLiteral("Win64")));
    EXPECT_TRUE(configurable->GetSupported(QStringLiteral("Linux64")));
    TBuildConfiguration* base = configurable->BaseConfiguration();
    EXPECT_EQ(base->GetValue(QStringLiteral("RuntimeOnlyPackage")), QStringLiteral("True"));
    EXPECT_EQ(base->GetValue(QStringLiteral("Debugger_RunParams")), QStringLiteral("-l\"$(TargetName)\""));
    // The host application differs by platform and is therefore read from the platform's own
    // configuration below the base, while the two values above hold for the base itself.
    EXPECT_EQ(
        base->PlatformConfiguration(QStringLiteral("Win64"))->GetValue(QStringLiteral("Debugger_HostApplication")),
        QStringLiteral("$(KPX)\\bin64\\SkyholdDevServer.exe"));
    EXPECT_EQ(
        base->PlatformConfiguration(QStringLiteral("Linux64"))->GetValue(QStringLiteral("Debugger_HostApplication")),
        QStringLiteral("/usr/lib/skyhold/SkyholdDevServerCommand"));
    const QStringList files = configurable->GetProjectFileList();
    // The eight required packages are compared, in order, with the end of the list, which leaves
    // room for files the project lists before them.
    EXPECT_EQ(files.mid(files.size() - 8), RequiredPackages(o, personality));
    kx::closeAllProjects();
    PlatformManager().SetAvailablePlatforms(personality, {});
}

TEST_F(SkyholdGeneratorTest, TheDriverPackageComesFromTheDriverClassesUnit)
{
    // MyLite is a driver definition built on SQLite; its package has to be found through that base
    // driver.
    DVManager().AddDriverDef(QStringLiteral("MyLite"), QStringLiteral("SQLite"));
    // The second value is the unit name, from which the package is derived:
    // "DadoVAD.Phys.CData.Sheets" gives "CData.Sheets", while a unit outside DadoVAD.Phys, such as
    // "Vendor.Odd", gives none.
    DVRegisterDriverClass(QStringLiteral("CDSheets"),
                          {QStringLiteral("TDVPhysCDSheetsDriver"), QStringLiteral("DadoVAD.Phys.CData.Sheets")});
    DVRegisterDriverClass(QStringLiteral("Odd"), {QStringLiteral("TOddDriver"), QStringLiteral("Vendor.Odd")});
    const QList<std::pair<QString, QString>> cases = {
        {"SQLite", "DadoVADSQLiteDriver"},
        {"sqlite", "DadoVADSQLiteDriver"},
        {"MyLite", "DadoVADSQLiteDriver"},
        {"FB", "DadoVADFBDriver"},
        {"CDSheets", "CData.Sheets"},
        {"Odd", ""},
        {"Ora", ""} /* a name only: no class here */,
        {"", ""},
    };
    for (const auto& [id, package] : cases) EXPECT_EQ(DriverPackageOf(id), package) << id.toStdString();
    // Registering an empty class takes the entry out again, as the last check shows. The registry
    // is shared by the process, so the test's two drivers must not stay behind.
    DVRegisterDriverClass(QStringLiteral("CDSheets"), {});
    DVRegisterDriverClass(QStringLiteral("Odd"), {});
    EXPECT_EQ(DriverPackageOf(QStringLiteral("CDSheets")), QString());
}
