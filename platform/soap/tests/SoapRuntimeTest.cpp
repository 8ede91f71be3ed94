// The SOAP runtime stand-in: the document loader over files and a loopback
// HTTP server (relative imports, basic authentication, a proxy, time-outs,
// the rule for local references), the WSDL readers and the remotable type
// registry.
#include "LoopbackServer.h"
#include "soap/InvokeRegistry.h"
#include "soap/WSDLItems.h"

#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace soap;

const QByteArray kWsdlHead = "<wsdl:definitions xmlns:wsdl='http://schemas.xmlsoap.org/wsdl/' ";

QString loadError(TDocumentLoader& loader, const QString& location, const QString& referrer = {})
{
    try {
        loader.fetch(location, referrer);
    } catch (const Exception& e) {
        return e.Message();
    }
    return QStringLiteral("(no error)");
}

TEST(SoapLoader, HttpImportsResolveRelativeToTheDocument)
{
    soaptest::LoopbackServer server;
    ASSERT_TRUE(server.ok());
    server.documents["/svc/main.wsdl"] = kWsdlHead
                                         + "targetNamespace='urn:m'>"
                                           "<wsdl:import namespace='urn:t' location='types/t.xsd'/>"
                                           "<wsdl:import namespace='urn:o' location='../other.wsdl'/>"
                                           "</wsdl:definitions>";
    server.documents["/svc/types/t.xsd"] =
        "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:t'/>";
    server.documents["/other.wsdl"] = kWsdlHead
                                      + "targetNamespace='urn:o'>"
                                        "<wsdl:import namespace='urn:m' location='svc/main.wsdl'/></wsdl:definitions>";
    auto loader = std::make_shared<TDocumentLoader>();
    QStringList fetched;
    loader->OnFetch = [&](const QString& l) { fetched << l; };
    TWSDLItems items(loader);
    items.Load(server.base() + "svc/main.wsdl");
    QStringList seen;
    items.IterateImports([&](int option, TWSDLItems* doc, const QString& name, const kx::xsd::Schema* schema) {
        seen << QStringLiteral("%1 %2 %3").arg(option).arg(doc ? "wsdl" : schema ? "schema" : "-", name);
    });
    const QString b = server.base();
    EXPECT_EQ(seen,
              QStringList({"0 - " + b + "svc/types/t.xsd", "1 schema " + b + "svc/types/t.xsd",
                           "0 - " + b + "other.wsdl", "0 - " + b + "svc/main.wsdl", "1 wsdl " + b + "other.wsdl"}));
    EXPECT_EQ(fetched, QStringList({b + "svc/main.wsdl", b + "svc/types/t.xsd", b + "other.wsdl"}));
}

TEST(SoapLoader, AuthenticationAndRedactedPasswords)
{
    soaptest::LoopbackServer server;
    ASSERT_TRUE(server.ok());
    server.requiredAuthorization = "reader:s3cret-pw";
    server.documents["/doc.wsdl"] = kWsdlHead + "/>";
    TDocumentLoader loader;
    loader.Timeout = 5000;
    const QString refused = loadError(loader, server.base() + "doc.wsdl");
    EXPECT_TRUE(refused.contains("401")) << refused.toStdString();
    loader.UserName = "reader";
    loader.Password = "wrong-pw";
    const QString wrong = loadError(loader, server.base() + "doc.wsdl");
    EXPECT_TRUE(wrong.contains("401")) << wrong.toStdString();
    EXPECT_FALSE(wrong.contains("wrong-pw"));
    loader.Password = "s3cret-pw";
    EXPECT_EQ(loader.fetch(server.base() + "doc.wsdl", {}), server.documents["/doc.wsdl"]);

    // Credentials in the URL serve the login and never reach a message.
    TDocumentLoader inUrl;
    QStringList fetched;
    inUrl.OnFetch = [&](const QString& l) { fetched << l; };
    const QString url = QStringLiteral("http://reader:s3cret-pw@127.0.0.1:%1/doc.wsdl").arg(server.port());
    EXPECT_EQ(inUrl.fetch(url, {}), server.documents["/doc.wsdl"]);
    const QString missing =
        loadError(inUrl, QStringLiteral("http://reader:s3cret-pw@127.0.0.1:%1/none.wsdl").arg(server.port()));
    EXPECT_FALSE(missing.contains("s3cret")) << missing.toStdString();
    EXPECT_FALSE(fetched.join(' ').contains("s3cret"));
    EXPECT_EQ(DisplayLocation(url), QStringLiteral("http://127.0.0.1:%1/doc.wsdl").arg(server.port()));
}

TEST(SoapLoader, ProxyCarriesTheRequest)
{
    soaptest::LoopbackServer proxy;
    ASSERT_TRUE(proxy.ok());
    proxy.documents["/far/away.wsdl"] = kWsdlHead + "/>";
    TDocumentLoader loader;
    loader.Proxy = QStringLiteral("127.0.0.1:%1").arg(proxy.port());
    // The host name is never resolved here: the proxy gets the whole URL.
    EXPECT_EQ(loader.fetch("http://service.example.invalid/far/away.wsdl", {}), proxy.documents["/far/away.wsdl"]);
    ASSERT_EQ(proxy.requestLines.size(), 1);
    EXPECT_TRUE(proxy.requestLines[0].startsWith("GET http://service.example.invalid/far/away.wsdl"))
        << proxy.requestLines[0].toStdString();
}

TEST(SoapLoader, SilentServerRefusedPortAndOversizedDocument)
{
    soaptest::LoopbackServer server;
    ASSERT_TRUE(server.ok());
    server.silent = true;
    TDocumentLoader loader;
    loader.Timeout = 300;
    const QString silent = loadError(loader, server.base() + "slow.wsdl");
    EXPECT_TRUE(silent.contains("no answer within 300 ms")) << silent.toStdString();
    EXPECT_TRUE(silent.contains(server.base() + "slow.wsdl"));

    kxtest::RefusingPort refusing;
    const QString url = QStringLiteral("http://127.0.0.1:%1/x.wsdl").arg(refusing.port());
    const QString refused = loadError(loader, url);
    EXPECT_TRUE(refused.startsWith(url)) << refused.toStdString();

    soaptest::LoopbackServer big;
    ASSERT_TRUE(big.ok());
    big.documents["/big.wsdl"] = QByteArray(200000, ' ');
    TDocumentLoader small;
    small.MaxBytes = 100000;
    const QString tooLarge = loadError(small, big.base() + "big.wsdl");
    EXPECT_TRUE(tooLarge.contains("larger than 100000 bytes")) << tooLarge.toStdString();
}

TEST(SoapLoader, HttpDocumentsReferOnlyToHttp)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile secret(dir.filePath("secret.xsd"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'/>");
    secret.close();
    TDocumentLoader loader;
    QStringList fetched;
    loader.OnFetch = [&](const QString& l) { fetched << l; };
    for (const QString& local : {secret.fileName(), QUrl::fromLocalFile(secret.fileName()).toString()}) {
        const QString error = loadError(loader, local, "http://127.0.0.1:1/main.wsdl");
        EXPECT_TRUE(error.contains("may only refer to HTTP(S) locations")) << error.toStdString();
    }
    EXPECT_TRUE(fetched.isEmpty());
    // Local referrers (and the first document) may read local files.
    EXPECT_FALSE(loader.fetch(secret.fileName(), {}).isEmpty());
    EXPECT_FALSE(loader.fetch(secret.fileName(), dir.filePath("main.wsdl")).isEmpty());
    const QString missing = loadError(loader, dir.filePath("none.wsdl"));
    EXPECT_TRUE(missing.startsWith(dir.filePath("none.wsdl"))) << missing.toStdString();
}

TEST(SoapLoader, UntrustedTlsPeerIsRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1", "-keyout",
                   dir.filePath("key.pem"), "-out", dir.filePath("cert.pem")});
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
        GTEST_SKIP() << "openssl could not make a certificate";
    QFile certFile(dir.filePath("cert.pem")), keyFile(dir.filePath("key.pem"));
    ASSERT_TRUE(certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setLocalCertificate(QSslCertificate(certFile.readAll()));
    conf.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
    kxtest::ReservedPort port;
    QSslServer server;
    server.setSslConfiguration(conf);
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, quint16(port.port())));
    TDocumentLoader loader;
    loader.Timeout = 5000;
    const QString url = QStringLiteral("https://127.0.0.1:%1/doc.wsdl").arg(port.port());
    const QString error = loadError(loader, url);
    EXPECT_TRUE(error.startsWith(url + ": ")) << error.toStdString();
    EXPECT_TRUE(error.contains("SSL", Qt::CaseInsensitive) || error.contains("certificate", Qt::CaseInsensitive))
        << error.toStdString();
}

TEST(SoapLoader, OversizedLocalFileIsNotRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile big(dir.filePath("big.wsdl"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(100ll << 20)); // sparse: nothing is written
    big.close();
    TDocumentLoader loader;
    const QString error = loadError(loader, big.fileName());
    EXPECT_EQ(error, big.fileName() + ": the document is larger than 67108864 bytes");
}

// ---- the readers

TEST(SoapWSDLItems, ReadersOfBindingsAndServices)
{
    TWSDLItems items;
    items.LoadFromData(
        R"(<definitions xmlns="http://schemas.xmlsoap.org/wsdl/" xmlns:s="http://schemas.xmlsoap.org/wsdl/soap/"
        xmlns:s12="http://schemas.xmlsoap.org/wsdl/soap12/" xmlns:t="urn:t" targetNamespace="urn:t" name="Defs">
      <message name="In"><part name="a" element="t:A"/></message>
      <portType name="P"><operation name="Op"><input message="t:In"/></operation>
        <operation name="Op"><input message="t:In"/></operation></portType>
      <binding name="B11" type="t:P"><s:binding style="rpc" transport="urn:http"/>
        <operation name="Op"><s:operation soapAction="first"/>
          <input><s:header message="t:In" part="a" use="literal" required="true"/><s:body use="encoded" namespace="urn:body"/></input></operation>
        <operation name="Op"><s:operation soapAction="second" style="document"/><input><s:body use="literal"/></input></operation>
      </binding>
      <binding name="B12" type="t:P"><s12:binding style="document"/></binding>
      <service name="S"><port name="P11" binding="t:B11"><s:address location="http://a/11"/></port>
        <port name="P12" binding="t:B12"><s12:address location="http://a/12"/></port></service>
    </definitions>)",
        "mem.wsdl");
    EXPECT_EQ(items.DefinitionsName(), "Defs");
    EXPECT_EQ(items.TargetNamespace(), "urn:t");
    EXPECT_EQ(items.GetBindingsForPortType("P", "urn:t"), QStringList({"B11", "B12"}));
    EXPECT_TRUE(items.GetBindingsForPortType("P", "urn:other").isEmpty());
    QString service, port;
    ASSERT_TRUE(items.GetServiceAndPortOfBinding("B12", &service, &port));
    EXPECT_EQ(service + "/" + port, "S/P12");
    EXPECT_EQ(items.GetSoapAddressForServicePort("S", "P11", 1), "http://a/11");
    EXPECT_EQ(items.GetSoapAddressForServicePort("S", "P11", 2), "");
    EXPECT_EQ(items.GetSoapAddressForServicePort("S", "P12", 2), "http://a/12");
    EXPECT_EQ(items.GetSoapAddressForServicePort("S", "P12", 0), "http://a/12");
    EXPECT_EQ(items.GetSoapBindingAttribute("B11", "style"), "rpc");
    EXPECT_EQ(items.GetSoapBindingAttribute("B11", "use"), "encoded");
    EXPECT_EQ(items.GetSoapBindingAttribute("B11", "transport"), "urn:http");
    EXPECT_EQ(items.GetSoapOperationAttribute("B11", "Op", 0, "soapAction", 1), "first");
    EXPECT_EQ(items.GetSoapOperationAttribute("B11", "Op", 1, "soapAction", 1), "second");
    EXPECT_EQ(items.GetSoapOperationAttribute("B11", "Op", 0, "soapAction", 2), "");
    EXPECT_EQ(items.GetSoapOperationAttribute("B11", "Op", 0, "style", 1), "rpc");
    EXPECT_EQ(items.GetSoapOperationAttribute("B11", "Op", 1, "style", 1), "document");
    EXPECT_EQ(items.GetSoapBodyAttribute("B11", "Op", 0, true, "namespace", 1), "urn:body");
    const QList<TSOAPHeader> headers = items.GetSoapHeaders("B11", "Op", true, 0, "In", 1);
    ASSERT_EQ(headers.size(), 1);
    EXPECT_EQ(headers[0].Message, "t:In");
    EXPECT_EQ(headers[0].Part, "a");
    EXPECT_TRUE(headers[0].Required);
    EXPECT_TRUE(items.GetSoapHeaders("B11", "Op", true, 1, "In", 1).isEmpty());
    EXPECT_TRUE(CompareName("t:In", "In"));
    EXPECT_FALSE(CompareName("t:In", "in"));
    EXPECT_NO_THROW(items.CheckReferences());
}

TEST(SoapWSDLItems, NotADocumentOfDefinitions)
{
    TWSDLItems items;
    items.LoadFromData("<schema xmlns='http://www.w3.org/2001/XMLSchema'/>", "x.xsd");
    EXPECT_FALSE(items.HasDefinitions());
    EXPECT_THROW(items.Definitions(), EWSDLNotDefinitions);
    // Nesting is bounded before any tree is built.
    QByteArray deep;
    for (int i = 0; i < 300; ++i) deep += "<a>";
    EXPECT_THROW(items.LoadFromData(deep, "deep.xml"), kx::xsd::EXmlSchemaError);
}

TEST(SoapRegistry, BuiltInTypesAlternatesAndAttachment)
{
    const TRemotableClassRegistry& reg = RemClassRegistry();
    for (const QString& uri : {SXMLSchemaURI_1999, SXMLSchemaURI_2000_10, SXMLSchemaURI_2001}) {
        const TTypeInfo* s = reg.URIToInfo(uri, "string");
        ASSERT_TRUE(s);
        EXPECT_EQ(s->Name, "string");
        EXPECT_FALSE(reg.IsClass(s));
        EXPECT_EQ(reg.URIToInfo(uri, "dateTime")->Name, "TXSDateTime");
        EXPECT_TRUE(reg.IsClass(reg.URIToInfo(uri, "dateTime")));
        EXPECT_EQ(reg.URIToInfo(uri, "int")->Name, "Integer");
    }
    EXPECT_EQ(reg.URIToInfo(SXMLSchemaURI_2001, "nosuchtype"), nullptr);
    int alternates = 0;
    for (const TRemRegEntry& e : reg.URIMap())
        if (e.IsAlternate && e.URI == SXMLSchemaURI_2001) {
            ++alternates;
            EXPECT_TRUE(e.DerivesFromRemotableXS);
            EXPECT_TRUE(reg.IsClass(e.Info));
        }
    EXPECT_EQ(alternates, 9);
    EXPECT_TRUE(reg.IsClass(reg.URIToInfo(SSOAPTypesNamespace, "TSOAPAttachment")));
}

} // namespace
