// The REST face and proxy generation against the RezaVeza test server: the
// HTTP protocol registry, REST calls with their failures, metadata read
// over both faces, and every writer's client classes (golden files in
// tests/golden, rewritten with KX_UPDATE_GOLDEN).
#include "rezaveza/ProxyGenerator.h"
#include "kxtest/Ports.h"
#include "rezaveza/Client.h"
#include "rezaveza/RestClient.h"
#include "rezavezaserver/RezaVezaServerProcess.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using namespace rezaveza;

namespace {

// Tests the REST client, the metadata readers and the proxy writers. RestServerTest cases talk to
// the server process held by their fixture; the plain TEST cases do without it and, where they
// need metadata, build it from literal rows. A provider feeds metadata to a generator, whose
// writer fills streams that writeInMemory collects and expectGolden compares with stored files.
// With KX_UPDATE_GOLDEN set the files are rewritten instead of compared, so such a run says
// nothing about whether the text is right.
const QString kGoldenDir = QStringLiteral(KX_REZAVEZA_TEST_DIR "/golden/");

// A failed ASSERT leaves just this helper and not the calling test, so a caller's loop goes on
// with its next file.
void expectGolden(const QString& name, const QByteArray& text)
{
    const QString path = kGoldenDir + name;
    if (qEnvironmentVariableIsSet("KX_UPDATE_GOLDEN")) {
        QDir().mkpath(kGoldenDir);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
        f.write(text);
        return;
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(path);
    // The file is opened without the Text flag, so the comparison is byte for byte and different
    // line ends fail it.
    EXPECT_EQ(text.toStdString(), f.readAll().toStdString()) << qPrintable(name);
}

// Hands out metadata that the test has set, so that a generator can run without a server.
class FixedProvider : public TDSCustomMetaDataProvider {
public:
    TDSProxyMetadata metadata;
    TDSProxyMetadata Load() override { return metadata; }
};

// Builds the table that ProxyMetadataFromParameterRows reads: the field names once, then one array
// per parameter. {"T.M", "A", 1, 1, "W"} is parameter A of method T.M with direction 1 and type 1.
// Row lengths are not checked here, which lets a test pass a short row.
QJsonValue rows(const QList<QJsonArray>& r)
{
    QJsonArray a;
    for (const QJsonArray& x : r) a.append(x);
    return QJsonObject{
        {"fields", QJsonArray{"MethodAlias", "Name", "ParameterDirection", "DBXType", "ParameterTypeName"}},
        {"rows", a}};
}

// Writes with the writer into memory: stream id to text.
std::map<QString, QByteArray> writeInMemory(TDSCustomProxyGenerator& g, QStringList* classNames = nullptr)
{
    // Owns the buffers, while the generator gets bare pointers to them. Both callbacks capture
    // locals of this function by reference, so g must not write again after the return unless they
    // are replaced.
    std::map<QString, std::unique_ptr<QBuffer>> streams;
    g.CreateStream = [&](const QString& id, const QString&) -> QIODevice* {
        auto& b = streams[id];
        // A second request for the same id destroys the earlier buffer, so what was written last
        // counts.
        b = std::make_unique<QBuffer>();
        b->open(QIODevice::ReadWrite);
        return b.get();
    };
    g.OnWriterCreated = [&](TDSCustomProxyWriter& w) {
        // The cast is to a reference, so a writer that is not an extended one throws std::bad_cast
        // instead of leaving the list empty.
        if (classNames) *classNames = dynamic_cast<TDSCustomExtendedProxyWriter&>(w).GeneratedClassNames();
    };
    g.Write();
    std::map<QString, QByteArray> r;
    // data() gives the whole content wherever the write position stands, so no seek back is
    // needed.
    for (auto& [id, b] : streams) r[id] = b->data();
    return r;
}

// googletest builds a new fixture for each test, so settings that one test changes on the
// connection do not reach the next.
class RestServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test's body from running, so a machine without a free
        // port reports a skip and not a failure.
        if (server.httpPort() == 0) GTEST_SKIP() << "no reserved loopback port for the REST face";
        connection.Host = QStringLiteral("127.0.0.1");
        connection.Port = server.httpPort();
        connection.UserName = server.user();
        connection.Password = server.password();
        connection.LoginPrompt = false;
        connection.LoginProperties.LoginPrompt = false;
    }
    RezaVezaServerProcess server;
    TDSRestConnection connection;
};

} // namespace

TEST(HttpProtocols, HttpAndHttpsAreRegisteredAndOnlyHttpsOffersThePeersCertificate)
{
    // The exact list is compared, so a protocol left behind by another test in the same process
    // would fail this line.
    EXPECT_EQ(TDSHTTP::RegisteredProtocolList(), (QStringList{QStringLiteral("http"), QStringLiteral("https")}));
    EXPECT_FALSE(TDSHTTP::HasPeerCertificate(QStringLiteral("HTTP")));
    EXPECT_TRUE(TDSHTTP::HasPeerCertificate(QStringLiteral("https")));
    EXPECT_THROW(TDSHTTP::ProtocolClass(QStringLiteral("gopher")), ERUDError);
    TDSHTTP::RegisterProtocol({QStringLiteral("xhttp"), true});
    EXPECT_TRUE(TDSHTTP::RegisteredProtocolList().contains(QStringLiteral("xhttp")));
    // The registry outlives this test, so the extra protocol has to go again. The other spelling
    // shows that names are matched without regard to case.
    TDSHTTP::UnregisterProtocol(QStringLiteral("XHTTP"));
    EXPECT_FALSE(TDSHTTP::RegisteredProtocolList().contains(QStringLiteral("xhttp")));
}

TEST(RestConnection, MethodPathsJoinUrlPathContextsAndEncodedArguments)
{
    TDSRestConnection c;
    EXPECT_EQ(c.MethodPath(QStringLiteral("DSAdmin"), QStringLiteral("GetServerMethods")),
              QStringLiteral("/rezaveza/rest/DSAdmin/GetServerMethods"));
    c.UrlPath = QStringLiteral("/app");
    c.Context = QStringLiteral("ctx");
    // A null REST context adds no segment: the path below goes from ctx straight to the class
    // name, without a double slash.
    c.RESTContext = QString();
    // The slash in the argument must become %2F, or it would split the argument into two path
    // segments. The percent sign becomes %25 and ü its two UTF-8 bytes, %C3%BC.
    EXPECT_EQ(c.MethodPath(QStringLiteral("TServerMethods"), QStringLiteral("EchoString"), {QStringLiteral("a/b %ü")}),
              QStringLiteral("/app/ctx/TServerMethods/EchoString/a%2Fb%20%25%C3%BC"));
    EXPECT_EQ(c.DefaultProtocol(), QStringLiteral("http"));
}

TEST_F(RestServerTest, AMethodAnswersOverRestWithItsArgument)
{
    // The percent sign, quotes, spaces and non-ASCII letter would each come back changed if one
    // side encoded or decoded once too often or not at all.
    const QString value = QStringLiteral("50% 'quoted' Zoë");
    EXPECT_EQ(connection.Execute(QStringLiteral("TServerMethods"), QStringLiteral("EchoString"), {value}),
              QJsonArray{value});
    EXPECT_NO_THROW(connection.TestConnection());
}

TEST_F(RestServerTest, WrongCredentialsAndAnUnknownPathGiveTheServersMessage)
{
    connection.Password = QStringLiteral("wrong");
    try {
        connection.TestConnection();
        // Without this line the test would pass when no exception is thrown, as the checks stand
        // in the handler.
        ADD_FAILURE() << "no error";
    } catch (const EDSRestProtocolError& e) {
        EXPECT_EQ(e.ErrorCode(), 401);
        EXPECT_EQ(e.Message(), QStringLiteral("Authentication failed for user \"kxuser\""));
    }
    // The right password is put back so that the next failure can come only from the path.
    connection.Password = server.password();
    connection.Context = QStringLiteral("elsewhere/");
    EXPECT_THROW(connection.TestConnection(), EDSRestProtocolError);
}

TEST_F(RestServerTest, ACancelledLoginPromptAbortsAndAnAnsweredOneIsKept)
{
    connection.LoginProperties.LoginPrompt = true;
    connection.OnLogin = [](QString&, QString&) { return false; };
    EXPECT_THROW(connection.TestConnection(), EAbort);
    // The login is asked for before the first request, so a cancelled one must not have sent
    // anything.
    EXPECT_EQ(connection.HTTP().RequestCount(), 0);
    // Cleared so that the password found at the end can have come only from the handler.
    connection.Password.clear();
    connection.OnLogin = [this](QString&, QString& password) {
        password = server.password();
        return true;
    };
    EXPECT_NO_THROW(connection.TestConnection());
    // A login that worked is kept and the prompt switched off, so later requests do not ask again.
    EXPECT_FALSE(connection.LoginProperties.LoginPrompt);
    EXPECT_EQ(connection.Password, server.password());
}

TEST(RestConnection, AClosedPortIsASocketError)
{
    kxtest::RefusingPort refusing;
    TDSRestConnection c;
    c.Host = QStringLiteral("127.0.0.1");
    c.Port = refusing.port();
    c.LoginPrompt = false;
    EXPECT_THROW(c.TestConnection(), EIdSocketError);
}

TEST(RestConnection, AnswersThatAreNoRestResultAreProtocolErrors)
{
    // The status is 200 in all four cases, so the error must come from the body: no JSON, a result
    // that is no array, an array at the top, and nothing at all.
    const std::pair<int, const char*> cases[] = {{200, "garbage"}, {200, "{\"result\": 1}"}, {200, "[1]"}, {200, ""}};
    for (const auto& [status, body] : cases)
        EXPECT_THROW(RestResultFromReply(status, body, QStringLiteral("X.Y")), ERUDProtocolError) << body;
    try {
        RestResultFromReply(500, "<html>", QStringLiteral("X.Y"));
        ADD_FAILURE();
    } catch (const EDSRestProtocolError& e) {
        // The body holds no message that could be shown, so the status line stands in for it.
        EXPECT_EQ(e.Message(), QStringLiteral("HTTP/1.1 500"));
    }
    EXPECT_EQ(RestResultFromReply(200, "{\"result\":[\"a\"]}", QStringLiteral("X.Y")), QJsonArray{QStringLiteral("a")});
}

TEST_F(RestServerTest, BothFacesGiveTheSameMetadata)
{
    TDSRestMetaDataProvider rest;
    rest.Connection = &connection;
    const TDSProxyMetadata fromRest = rest.Load();
    TRUDProperties props;
    props.Add(QStringLiteral("DriverName"), QStringLiteral("RezaVeza"));
    props.Add(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
    props.Add(QStringLiteral("Port"), QString::number(server.port()));
    props.Add(QStringLiteral("DSAuthenticationUser"), server.user());
    props.Add(QStringLiteral("DSAuthenticationPassword"), server.password());
    TRUDConnection tcp(props);
    TDSServerMetaDataProvider native;
    native.Connection = &tcp;
    const TDSProxyMetadata fromTcp = native.Load();
    // An ASSERT and not an EXPECT, because the lines below read element 0.
    ASSERT_EQ(fromRest.size(), 1);
    EXPECT_EQ(fromRest[0].Name, QStringLiteral("TServerMethods"));
    QStringList methods;
    for (const TDSProxyMethod& m : fromRest[0].Methods) methods << m.Name;
    EXPECT_EQ(methods,
              (QStringList{"Directions", "EchoString", "GetConnection", "GetJson", "GetNamedConnection", "GetOrders"}));
    ASSERT_EQ(fromTcp.size(), fromRest.size());
    for (qsizetype i = 0; i < fromTcp[0].Methods.size(); ++i) {
        EXPECT_EQ(fromTcp[0].Methods[i].Name, fromRest[0].Methods[i].Name);
        ASSERT_EQ(fromTcp[0].Methods[i].Parameters.size(), fromRest[0].Methods[i].Parameters.size());
    }
}

TEST_F(RestServerTest, EveryWriterWritesTheServersClientClasses)
{
    TDSRestMetaDataProvider provider;
    provider.Connection = &connection;
    // Takes the writers from the registry, so a newly registered one is tested without a change
    // here and fails until its golden files exist.
    for (const QString& writer : TDSProxyWriterFactory::RegisteredWritersList()) {
        TDSProxyGenerator g;
        g.Writer = writer;
        g.TargetUnitName = QStringLiteral("ClientClassesUnit1");
        g.MetaDataProvider = &provider;
        QStringList classes;
        const auto streams = writeInMemory(g, &classes);
        EXPECT_EQ(classes, QStringList{QStringLiteral("TServerMethodsClient")}) << qPrintable(writer);
        QString name = writer;
        // Writer names contain spaces and the golden files' names do not: the files of "Corvane
        // REST" begin with Corvane_REST and a dot, followed by the stream id.
        name.replace(QLatin1Char(' '), QLatin1Char('_'));
        for (const auto& [id, text] : streams) expectGolden(name + QLatin1Char('.') + id, text);
    }
}

TEST(ProxyWriters, TheSixWritersAreRegisteredAndAnUnknownOneFails)
{
    // The order is part of the expectation, so registering the same writers in another order fails
    // too.
    EXPECT_EQ(TDSProxyWriterFactory::RegisteredWritersList(),
              (QStringList{"Object Pascal REST", "Corvane REST", "Object Pascal RUD", "Corvane RUD", "Ornith RUD",
                           "Ornith REST"}));
    EXPECT_THROW(TDSProxyWriterFactory::GetProxyWriter(QStringLiteral("Cobol REST")), EDSProxyException);
    TDSProxyGenerator g;
    g.Writer = QStringLiteral("Corvane RUD");
    EXPECT_EQ(g.GetWriterProperties().Language, QStringLiteral("C++"));
    g.Writer = QStringLiteral("Cobol REST");
    EXPECT_THROW(g.GetWriterProperties(), EDSProxyException);
}

TEST(ProxyMetadata, BadParameterRowsFailWithTheirReason)
{
    // Each table has one flaw, paired with a piece of the message it must give, which shows that
    // it failed for that reason and not another. Names that are Pascal keywords, such as begin and
    // end, are refused, and A and a count as the same parameter.
    const std::pair<QJsonValue, const char*> cases[] = {
        {QJsonValue(3), "no data set"},
        {QJsonObject{{"fields", QJsonArray{"Name"}}, {"rows", QJsonArray{}}}, "no field MethodAlias"},
        {rows({{"NoDot", "A", 1, 1, "W"}}), "is no Class.Method name"},
        {rows({{"T.M%s", "A", 1, 1, "W"}}), "is no Class.Method name"},
        {rows({{"T.begin", "A", 1, 1, "W"}}), "is no Class.Method name"},
        {rows({{"T.M", "A'); drop", 1, 1, "W"}}), "is no parameter name"},
        {rows({{"T.M", "end", 1, 1, "W"}}), "is no parameter name"},
        {rows({{"T.M", "A", 7, 1, "W"}}), "unknown direction"},
        {rows({{"T.M", "A", 1, 99, "W"}}), "unknown type"},
        {rows({{"T.M", "A", 1, 1.5, "W"}}), "unknown type"},
        {rows({{"T.M", "A", 1, 1}}), "does not match the fields"},
        {rows({{"T.M", "A", 1, 1, "W"}, {"T.M", "a", 1, 1, "W"}}), "names a twice"},
        {rows({{"T.M", "Result", 4, 1, "W"}, {"T.M", "A", 1, 1, "W"}}), "after its result"},
    };
    for (const auto& [value, reason] : cases) {
        try {
            ProxyMetadataFromParameterRows(value);
            ADD_FAILURE() << reason;
        } catch (const EDSProxyException& e) {
            // Looks for a part of the message only, so the wording around the reason may change.
            EXPECT_TRUE(e.Message().contains(QLatin1String(reason))) << qPrintable(e.Message()) << " / " << reason;
        }
    }
}

TEST(ProxyGenerator, WritesFilesUnlessAStreamIsGivenAndChecksItsUnitName)
{
    QTemporaryDir dir;
    FixedProvider provider;
    // Type 2 is Int32 and direction 4 the result, which is why the C++ text checked below declares
    // Add as an int function with an int parameter A.
    provider.metadata = ProxyMetadataFromParameterRows(
        rows({{"TCalc.Add", "A", 1, 2, "Int32"}, {"TCalc.Add", "Result", 4, 2, "Int32"}}));
    TDSProxyGenerator g;
    g.Writer = QStringLiteral("Corvane RUD");
    g.TargetDirectory = dir.path();
    g.TargetUnitName = QStringLiteral("CalcClient");
    EXPECT_THROW(g.Write(), EDSProxyException); // no provider
    g.MetaDataProvider = &provider;
    // No CreateStream is set, so the output goes to files in TargetDirectory named after the unit.
    g.Write();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("CalcClient.h"))));
    QFile cpp(dir.filePath(QStringLiteral("CalcClient.cpp")));
    ASSERT_TRUE(cpp.open(QIODevice::ReadOnly));
    EXPECT_TRUE(cpp.readAll().contains("int __fastcall TCalcClient::Add(int A)"));
    // The unit name becomes part of a file name, so one with path parts must be refused before a
    // file appears outside the target directory.
    g.TargetUnitName = QStringLiteral("../escape");
    EXPECT_THROW(g.Write(), EDSProxyException);
    EXPECT_FALSE(QFile::exists(QDir(dir.path()).absoluteFilePath(QStringLiteral("../escape.cpp"))));
}

TEST(ProxyGenerator, TwoServerClassesThatGiveOneClientClassFail)
{
    FixedProvider provider;
    // TCalc and Calc differ only in the leading T and lead to the same client class name, which
    // one unit cannot declare twice.
    provider.metadata = ProxyMetadataFromParameterRows(rows({{"TCalc.A", "X", 1, 2, "I"}, {"Calc.B", "X", 1, 2, "I"}}));
    TDSProxyGenerator g;
    g.Writer = QStringLiteral("Object Pascal REST");
    g.MetaDataProvider = &provider;
    EXPECT_THROW(writeInMemory(g), EDSProxyException);
}

TEST(ProxyGenerator, ACopyKeepsTheSettings)
{
    FixedProvider provider;
    TDSProxyGenerator g;
    g.Writer = QStringLiteral("Corvane REST");
    g.TargetDirectory = QStringLiteral("/t");
    g.TargetUnitName = QStringLiteral("U");
    g.MetaDataProvider = &provider;
    g.OnCreateStream = QStringLiteral("Handler");
    const auto copy = CloneProxyGenerator(g);
    // The copy must have the generator's own class and not just that of its base.
    EXPECT_NE(dynamic_cast<TDSProxyGenerator*>(copy.get()), nullptr);
    EXPECT_EQ(copy->Writer, g.Writer);
    EXPECT_EQ(copy->TargetDirectory, g.TargetDirectory);
    EXPECT_EQ(copy->TargetUnitName, g.TargetUnitName);
    // The provider is shared and not copied, so it has to outlive both generators.
    EXPECT_EQ(copy->MetaDataProvider.data(), &provider);
    EXPECT_EQ(copy->OnCreateStream, g.OnCreateStream);
    // The copy belongs to the returned pointer, so it must not have an owner as well.
    EXPECT_EQ(copy->Owner(), nullptr);
}
