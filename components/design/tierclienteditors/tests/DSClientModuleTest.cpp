// The client module: code blocks, template filling, the module creator and
// the whole generation against the RezaVeza test server (golden files in
// tests/golden, rewritten with KX_UPDATE_GOLDEN).
#include "ClientTestSupport.h"

#include "tierclienteditors/DSClientModuleCreators.h"

#include "hostcore/Registrations.h"
#include "kxtest/QtPrinters.h"

#include <QRegularExpression>

namespace {

using namespace DSClientModuleCreators;
using clienttest::read;

// The folder comes from a build macro, and file names are appended to it with no separator, so its
// value has to end in one.
const QString kGoldenDir = QStringLiteral(KX_CLIENT_GOLDEN_DIR);

// Compares a generated text with its golden file after replacing what differs from run to run.
// With KX_UPDATE_GOLDEN set it writes the file and returns without comparing, so such a run proves
// nothing about the text. A golden file that cannot be opened reads as "<missing>" and shows up as
// a mismatch.
void expectGolden(const QString& name, QString text)
{
    // The unique id and the server's port are new on every run; the code
    // blocks' line ends are checked on their own (CodeBlocks).
    text.replace(QRegularExpression(QStringLiteral("\\{[0-9A-F]{8}-[0-9A-F-]{27}\\}")), QStringLiteral("{UNIQUE-ID}"));
    // Only the number is replaced: "Port = 8080" becomes "Port = <port>", so a lost or misspelt
    // property name still fails the comparison.
    text.replace(QRegularExpression(QStringLiteral("Port = \\d+")), QStringLiteral("Port = <port>"));
    // Golden files are read and written in binary mode, so they have to hold bare line feeds to
    // match on every platform.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QString path = kGoldenDir + name;
    if (qEnvironmentVariableIsSet("KX_UPDATE_GOLDEN")) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
        f.write(text.toUtf8());
        return;
    }
    EXPECT_EQ(text.toStdString(), read(path).toStdString()) << qPrintable(name);
}

QString value(const QStringList& blocks, const QString& name)
{
    for (const QString& b : blocks)
        if (b.section(QLatin1Char('='), 0, 0) == name) return b.section(QLatin1Char('='), 1);
    return QStringLiteral("<none>");
}

// Describes a REST connection whose contexts and protocol are fixed to "rezaveza/", "rest/" and
// "http"; the tests vary the rest. The returned pointer owns the new properties object.
TClientModuleDescription restDescription(int port, const QString& host, const QString& user, const QString& password,
                                         const QString& path = {})
{
    return {mtRestProxyModule,
            IPtr<IConnectionComponentProperties>(static_cast<IRestConnectionComponentProperties*>(
                new TRestConnectionComponentProperties(port, host, user, password, path, QStringLiteral("rezaveza/"),
                                                       QStringLiteral("rest/"), QStringLiteral("http"))))};
}

// Describes an SQL connection. Its constructor takes the protocol before the port, unlike the REST
// one, which takes it last. The URL path is left empty so that the probe also shows an unset
// value.
TClientModuleDescription sqlDescription()
{
    return {mtSQLProxyModule, IPtr<IConnectionComponentProperties>(
                                  static_cast<ISQLConnectionComponentProperties*>(new TSQLConnectionComponentProperties(
                                      QStringLiteral("tcp/ip"), 211, QStringLiteral("db.example"), QStringLiteral("u"),
                                      QStringLiteral("p"), QString(), QStringLiteral("rezaveza/"))))};
}

// A template folder of the test's own: a probe that shows the variables.
class ProbeTemplates {
public:
    // Points the template lookup at a folder with one probe per language, the C++ one in a "cpp"
    // subfolder. The first line, "pas" or "cpp", tells which file was read. "source" and "intf"
    // appear only for their own section, so a form text shows neither. The object has to stay
    // alive for as long as templates are read.
    ProbeTemplates()
    {
        old_ = qgetenv("KPX_TEMPLATE_DIR");
        // Each variable stands between a label and a "|", so an empty one is visible, as in
        // "Url=|", and cannot be confused with its neighbour.
        const QByteArray probe =
            "[!if=(RezaVezaModuleSource)]\nsource\n[!endif]\n[!if=(RezaVezaModuleIntf)]\nintf\n[!endif]\n"
            "Host=[!HostName]|Pass=[!Password]|Port=[!PortNumber]|User=[!UserName]|Url=[!UrlPath]|"
            "Ctx=[!RezaVezaContext]|Rest=[!RezaVezaRESTContext]|Proto=[!CommunicationProtocol]|FW=[!Framework]|"
            "DS=[!DSRestConnection]|SQL=[!SQLConnection]|Fields=[!Fields]|Unit=[!ProxyUnit]|Id=[!UniqueID]|"
            "CS=[!ConnectionString]";
        QDir(dir_.path()).mkdir(QStringLiteral("cpp"));
        for (const QString& f :
             {QStringLiteral("RezaVezaClientModules.pas"), QStringLiteral("cpp/RezaVezaClientModules.cpp")}) {
            // The file is local to the loop, so it is flushed and closed at the end of each pass,
            // before the variable below makes the folder current.
            QFile file(dir_.filePath(f));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(f.startsWith(QLatin1String("cpp")) ? "cpp\n" + probe : "pas\n" + probe);
        }
        qputenv("KPX_TEMPLATE_DIR", dir_.path().toUtf8());
    }
    // The destructor body runs before the members are destroyed, so the variable stops naming the
    // folder before the folder is deleted.
    ~ProbeTemplates() { qputenv("KPX_TEMPLATE_DIR", old_); }

private:
    QTemporaryDir dir_;
    QByteArray old_;
};

// Gives each test a design registry with this package registered, and empty records of created
// modules and dialogs.
class ClientModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hook = kx::installDesignRegistry();
        DSClientReg::Register();
        // The list of created modules outlives a single test, and the tests check its exact size
        // and use fixed indexes; an entry left over from an earlier test would shift both.
        kx::clearCreatedModules();
        kx::DialogScript::clear();
    }
    void TearDown() override
    {
        // Teardown runs against the order of setup: the package finalizes while the registry is
        // still installed, and only then is the registry released.
        DSClientModuleCreators::finalization();
        DSClientReg::finalization();
        hook.reset();
        kx::closeAllProjects();
        kx::clearCreatedModules();
    }
    kx::RegistrationHandle hook;
};

} // namespace

// The member name drops a leading "T" and the type name has exactly one: "TCalc" gives "FCalc:
// TCalc", and "Xy", which has none, gives "FXy: TXy". The fixture is not needed, because the
// blocks depend on the arguments alone.
TEST(CodeBlocks, NamesLoseALeadingTAndPascalLosesItsTabs)
{
    // One case for each pairing of language and connection kind. The SQL getters open the
    // connection before they create the proxy, while the REST ones pass the connection component
    // straight on. "%1:s" stays in the expected text because the form identifier is filled in
    // later.
    struct Case {
        const char* personality;
        bool rest;
        QString fields, impl;
    } cases[] = {
        {"Ornith.Personality", true, QStringLiteral("    FCalc: TCalc;\r\n    FXy: TXy;\r\n"),
         QStringLiteral("function T%1:s.GetCalc: TCalc;\r\nbegin\r\n  if FCalc = nil then\r\n    FCalc:= "
                        "TCalc.Create(DSRestConnection1, "
                        "FInstanceOwner);\r\n  Result := FCalc;\r\nend;\r\n")},
        {"Ornith.Personality", false, QStringLiteral("    FCalc: TCalc;\r\n    FXy: TXy;\r\n"),
         QStringLiteral("function T%1:s.GetCalc: TCalc;\r\nbegin\r\n  if FCalc = nil then\r\n  begin\r\n    "
                        "SQLConnection1.Open;\r\n"
                        "    FCalc:= TCalc.Create(SQLConnection1.RUDConnection, FInstanceOwner);\r\n  end;\r\n  Result "
                        ":= FCalc;\r\nend;\r\n")},
        {"Corvane.Personality", true, QStringLiteral("\tTCalc* FCalc;\r\n\tTXy* FXy;\r\n"),
         QStringLiteral(
             "TCalc* T%1:s::GetCalc(void)\r\n{\r\n\tif (FCalc == NULL)\r\n\t\tFCalc= new TCalc(DSRestConnection1, "
             "FInstanceOwner);\r\n\treturn FCalc;\r\n};\r\n")},
        {"Corvane.Personality", false, QStringLiteral("\tTCalc* FCalc;\r\n\tTXy* FXy;\r\n"),
         QStringLiteral(
             "TCalc* T%1:s::GetCalc(void)\r\n{\r\n\tif (FCalc == "
             "NULL)\r\n\t{\r\n\t\tSQLConnection1->Open();\r\n\t\tFCalc = "
             "new TCalc(SQLConnection1->RUDConnection, FInstanceOwner);\r\n\t}\r\n\treturn FCalc;\r\n};\r\n")},
    };
    for (const Case& c : cases) {
        const QStringList blocks =
            CodeBlocks(QString::fromLatin1(c.personality), {QStringLiteral("TCalc"), QStringLiteral("Xy")}, c.rest);
        EXPECT_EQ(value(blocks, QStringLiteral("Fields")), c.fields) << c.personality << c.rest;
        // The expected text covers only the getter of the first class; the one for "Xy" follows
        // it, hence a prefix check.
        EXPECT_TRUE(value(blocks, QStringLiteral("MethodsImpl")).startsWith(c.impl)) << c.personality << c.rest;
        // The count does not grow with the classes: two classes still share one entry per block
        // name.
        EXPECT_EQ(blocks.size(), 5);
    }
    EXPECT_EQ(value(CodeBlocks(QStringLiteral("Ornith.Personality"), {QStringLiteral("TCalc")}, true),
                    QStringLiteral("Properties")),
              QStringLiteral("    property Calc: TCalc read GetCalc write FCalc;\r\n"));
    EXPECT_EQ(value(CodeBlocks(QStringLiteral("Corvane.Personality"), {QStringLiteral("TCalc")}, true),
                    QStringLiteral("Properties")),
              QStringLiteral("\t__property TCalc* Calc = {read=GetCalc, write=FCalc};\r\n"));
    EXPECT_EQ(value(CodeBlocks(QStringLiteral("Ornith.Personality"), {QStringLiteral("TCalc")}, true),
                    QStringLiteral("FreeFields")),
              QStringLiteral("  FCalc.Free;\r\n"));
    // No classes means an empty list, not five entries with empty values.
    EXPECT_TRUE(CodeBlocks(QStringLiteral("Ornith.Personality"), {}, true).isEmpty());
}

// The connection kind decides which variables are filled: REST sets DS and the REST context, SQL
// sets SQL and leaves that context empty. Unit, Id and CS are blank in both texts because no code
// block supplies them.
TEST_F(ClientModuleTest, TemplatesSeeTheVariablesOfTheirConnectionKindAndTheFramework)
{
    ProbeTemplates probe;
    QTemporaryDir dir;
    const IPtr<IOTAProject> project = clienttest::openProjectIn(dir, QStringLiteral("Ornith.Personality"));
    const QString rest = DSClientSource::GetSourceFromTemplate(
        QStringLiteral("Ornith.Personality"), DSClientSource::stRezaVezaModuleSource,
        restDescription(8080, QStringLiteral("h"), QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("app")),
        {QStringLiteral("Fields=F")}, DSClientSource::sfDSRestConnection);
    EXPECT_EQ(
        rest,
        QStringLiteral(
            "pas\nsource\nHost=h|Pass=p|Port=8080|User=u|Url=app|Ctx=rezaveza/|Rest=rest/|Proto=http|FW=Loom|DS=TRUE|"
            "SQL=|Fields=F|Unit=|Id=|CS="));
    // The framework is not an argument of the call, so it has to come from the active project;
    // changing it here turns "FW=Loom" into "FW=ZUV" in the next text.
    dynamic_cast<TConfigurableProject*>(project.get())->SetFrameworkType(QStringLiteral("zuv"));
    // The personality passed in selects the template, not the project's own: the project is still
    // Ornith, yet the "cpp" probe answers.
    const QString sql = DSClientSource::GetSourceFromTemplate(QStringLiteral("Corvane.Personality"),
                                                              DSClientSource::stRezaVezaModuleIntf, sqlDescription(),
                                                              {}, DSClientSource::sfSqlConnection);
    EXPECT_EQ(sql,
              QStringLiteral(
                  "cpp\nintf\nHost=db.example|Pass=p|Port=211|User=u|Url=|Ctx=rezaveza/|Rest=|Proto=tcp/ip|FW=ZUV|DS=|"
                  "SQL=TRUE|Fields=|Unit=|Id=|CS="));
}

// An unreadable template is not an error for the generation: the module is still created, with an
// implementation file and a form whose texts are empty.
TEST_F(ClientModuleTest, AMissingTemplateGivesEmptyTextsAndStillAModule)
{
    QTemporaryDir empty;
    const QByteArray old = qgetenv("KPX_TEMPLATE_DIR");
    qputenv("KPX_TEMPLATE_DIR", empty.path().toUtf8());
    QTemporaryDir dir;
    clienttest::openProjectIn(dir, QStringLiteral("Ornith.Personality"));
    GeneratorDSClientModule(QStringLiteral("Ornith.Personality"), sqlDescription());
    // Restored before the first ASSERT, which would leave the test early and keep the variable on
    // a folder that is about to be deleted.
    qputenv("KPX_TEMPLATE_DIR", old);
    ASSERT_EQ(kx::createdModules().size(), 1);
    const kx::CreatedModule m = kx::createdModules()[0];
    EXPECT_TRUE(m.hasImpl);
    EXPECT_EQ(m.implSource, QString());
    EXPECT_FALSE(m.hasIntf);
    EXPECT_EQ(m.formText, QString());
}

TEST_F(ClientModuleTest, TheVeVizerivPathWithoutItsHookSetsNoBlocksAndWithItTheHooksAnswers)
{
    ProbeTemplates probe;
    QTemporaryDir dir;
    clienttest::openProjectIn(dir, QStringLiteral("Ornith.Personality"));
    GeneratorDSClientModule(QStringLiteral("Ornith.Personality"), sqlDescription());
    ASSERT_EQ(kx::createdModules().size(), 1);
    EXPECT_TRUE(kx::createdModules()[0].implSource.endsWith(QStringLiteral("Fields=|Unit=|Id=|CS=")))
        << qPrintable(kx::createdModules()[0].implSource);
    // The lambda captures nothing, so it can stay in the global after this test's locals are gone.
    GGetConnectionStringProc = [](const IPtr<ISQLConnectionComponentProperties>& p, QString& id, QString& unit,
                                  QStringList& classes, QString& cs) {
        EXPECT_EQ(p->GetHostName(), QStringLiteral("db.example"));
        id = QStringLiteral("{ID}");
        unit = QStringLiteral("ProxyUnit9");
        classes = {QStringLiteral("TMethods")};
        cs = QStringLiteral("DriverName=RezaVeza;Password=50%");
    };
    GeneratorDSClientModule(QStringLiteral("Ornith.Personality"), sqlDescription());
    ASSERT_EQ(kx::createdModules().size(), 2);
    // The hook's single class name becomes a complete Fields block, and the lone "%" of "50%"
    // arrives as one character although the module text passes through a format step.
    EXPECT_TRUE(kx::createdModules()[1].implSource.endsWith(QStringLiteral(
        "Fields=    FMethods: TMethods;\r\n|Unit=ProxyUnit9|Id={ID}|CS=DriverName=RezaVeza;Password=50%")))
        << qPrintable(kx::createdModules()[1].implSource);
}

// NewFormFile receives no module identifier, so it cannot make the texts itself and gives null
// until NewImplFile has made them. The order of the calls below is therefore part of the check.
TEST_F(ClientModuleTest, TheCreatorMakesItsTextsOnceAndGivesNoFormFileBeforeThem)
{
    ProbeTemplates probe;
    IPtr<TRezaVezaModuleCreator> c(
        new TRezaVezaModuleCreator(QStringLiteral("Ornith.Personality"), sqlDescription(), {}));
    EXPECT_FALSE(c->NewFormFile(QStringLiteral("F"), QStringLiteral("DataModule")));
    EXPECT_EQ(c->GetAncestorName(), QStringLiteral("DataModule"));
    EXPECT_EQ(c->GetCreatorType(), QStringLiteral("Form"));
    ASSERT_TRUE(c->NewImplFile(QStringLiteral("U"), QStringLiteral("F"), QStringLiteral("DataModule")));
    // A Pascal module has no separate interface file, so this stays null even though the texts now
    // exist.
    EXPECT_FALSE(c->NewIntfSource(QStringLiteral("U"), QStringLiteral("F"), QStringLiteral("DataModule")));
    ASSERT_TRUE(c->NewFormFile(QStringLiteral("F"), QStringLiteral("DataModule")));
    // Empty identifiers still give the full text, which shows that it was kept from the earlier
    // call and not made again.
    EXPECT_TRUE(c->NewFormFile({}, {})->GetSource().startsWith(QStringLiteral("pas\nHost=db.example")));
}

// ---- the whole generation against the server --------------------------------------------------------

class ClientModuleServerTest : public ClientModuleTest {
protected:
    // The server member is already constructed here. The base setup comes first because TearDown
    // runs even for a skipped test and needs something to undo.
    void SetUp() override
    {
        ClientModuleTest::SetUp();
        if (server.httpPort() == 0) GTEST_SKIP() << "no reserved loopback port for the REST face";
    }
    RezaVezaServerProcess server;
    // Members are destroyed after TearDown, so the folder still exists while the projects in it
    // are being closed.
    QTemporaryDir dir;
};

TEST_F(ClientModuleServerTest, ThePascalModuleHoldsTheConnectionAndAGetterPerProxyClass)
{
    clienttest::openProjectIn(dir, QStringLiteral("Ornith.Personality"));
    GeneratorDSClientModule(
        QStringLiteral("Ornith.Personality"),
        restDescription(server.httpPort(), QStringLiteral("127.0.0.1"), server.user(), server.password()));
    ASSERT_EQ(kx::createdModules().size(), 1);
    const kx::CreatedModule m = kx::createdModules()[0];
    EXPECT_EQ(QFileInfo(m.implFileName).fileName(), QStringLiteral("ClientModuleUnit1.pas"));
    EXPECT_EQ(m.formName, QStringLiteral("ClientModule1"));
    EXPECT_FALSE(m.hasIntf);
    // The proxy unit is a real file in the project folder, whereas the module's own texts are
    // checked through the record of created modules.
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("ClientClassesUnit1.pas"))));
    expectGolden(QStringLiteral("ClientModuleUnit1.pas"), m.implSource);
    expectGolden(QStringLiteral("ClientModuleUnit1.pas.ofm"), m.formText);
}

// The C++ personality adds a header to the module, so three texts are compared here against two
// for Pascal.
TEST_F(ClientModuleServerTest, TheCppModuleHasAHeaderToo)
{
    clienttest::openProjectIn(dir, QStringLiteral("Corvane.Personality"));
    GeneratorDSClientModule(
        QStringLiteral("Corvane.Personality"),
        restDescription(server.httpPort(), QStringLiteral("127.0.0.1"), server.user(), server.password()));
    ASSERT_EQ(kx::createdModules().size(), 1);
    const kx::CreatedModule m = kx::createdModules()[0];
    EXPECT_TRUE(m.hasIntf);
    expectGolden(QStringLiteral("ClientModuleUnit1.cpp"), m.implSource);
    expectGolden(QStringLiteral("ClientModuleUnit1.h"), m.intfSource);
    expectGolden(QStringLiteral("ClientModuleUnit1.cpp.ofm"), m.formText);
}

TEST_F(ClientModuleServerTest, PercentQuotesAndNonAsciiLettersInConnectionValuesReachTheModuleUnchanged)
{
    // The server's account has them too, so that generation gets through.
    RezaVezaServerProcess odd({}, QStringLiteral("Zoë%d"), QStringLiteral("p%s'x\"%1:s"),
                              {QStringLiteral("--http-root"), QStringLiteral("/50%off/rezaveza/rest/")});
    ASSERT_GT(odd.httpPort(), 0);
    clienttest::openProjectIn(dir, QStringLiteral("Ornith.Personality"));
    // The path and the two fixed contexts together must equal the server's root: "50%off",
    // "rezaveza/" and "rest/" make "/50%off/rezaveza/rest/".
    GeneratorDSClientModule(QStringLiteral("Ornith.Personality"),
                            restDescription(odd.httpPort(), QStringLiteral("127.0.0.1"), odd.user(), odd.password(),
                                            QStringLiteral("50%off")));
    ASSERT_EQ(kx::createdModules().size(), 1);
    const QString form = kx::createdModules()[0].formText;
    EXPECT_TRUE(form.contains(QStringLiteral("UserName = 'Zoë%d'"))) << qPrintable(form);
    // The quote is doubled once and stays doubled, as a quoted form literal requires. "%1:s" must
    // come through as typed; taken as a placeholder, it would turn into the form identifier.
    EXPECT_TRUE(form.contains(QStringLiteral("Password = 'p%s''x\"%1:s'"))) << qPrintable(form);
    EXPECT_TRUE(form.contains(QStringLiteral("UrlPath = '50%off'"))) << qPrintable(form);
}

// A refused connection surfaces to the caller as the socket error itself, and it must do so before
// a module is created or a proxy unit joins the project.
TEST_F(ClientModuleServerTest, AServerThatIsDownCreatesNoModuleAndAddsNothing)
{
    kxtest::RefusingPort refusing;
    const IPtr<IOTAProject> project = clienttest::openProjectIn(dir, QStringLiteral("Ornith.Personality"));
    EXPECT_THROW(GeneratorDSClientModule(
                     QStringLiteral("Ornith.Personality"),
                     restDescription(refusing.port(), QStringLiteral("127.0.0.1"), server.user(), server.password())),
                 rezaveza::EIdSocketError);
    EXPECT_TRUE(kx::createdModules().isEmpty());
    EXPECT_TRUE(Supports<ICustomProject>(project)->GetProjectFileList().isEmpty());
}
