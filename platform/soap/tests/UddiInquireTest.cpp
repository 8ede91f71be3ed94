// The UDDI version 1 inquiry client: the requests it writes, its reading of
// replies (results, SOAP faults, garbage) and the six calls against the
// loopback registry stub.
#include "soap/UddiInquire.h"
#include "LoopbackServer.h"
#include "kxtest/Ports.h"
#include "uddistub/UddiStubProcess.h"

#include <QDomDocument>

#include <gtest/gtest.h>

namespace {

using namespace soap::uddi;

const QString kWeatherKey = QStringLiteral("10000000-0000-0000-0000-0000000000b1");
const QString kForecastKey = QStringLiteral("10000000-0000-0000-0000-0000000000c1");
const QString kForecastBinding = QStringLiteral("10000000-0000-0000-0000-0000000000d1");
const QString kWsdlTModelKey = QStringLiteral("uuid:10000000-0000-0000-0000-00000000f0ca");

QDomElement requestElement(const QByteArray& text)
{
    QDomDocument doc;
    EXPECT_TRUE(doc.setContent(text, true)) << text.constData();
    const QDomElement body = doc.documentElement().firstChildElement();
    EXPECT_EQ(body.localName(), QStringLiteral("Body"));
    return body.firstChildElement();
}

QStringList texts(const QDomElement& parent, const QString& name)
{
    QStringList out;
    const QDomNodeList list = parent.elementsByTagNameNS(kUddiNamespace, name);
    for (int i = 0; i < list.size(); ++i) out << list.at(i).toElement().text();
    return out;
}

TEST(UddiRequests, CarryTheGenericVersionRowsQualifiersAndKeys)
{
    FindBusiness byName;
    byName.maxRows = 20;
    byName.name = QStringLiteral("A & <B>");
    byName.findQualifiers = {QStringLiteral("exactNameMatch"), QStringLiteral("caseSensitiveMatch")};
    QDomElement e = requestElement(findBusinessRequest(byName));
    EXPECT_EQ(e.localName(), QStringLiteral("find_business"));
    EXPECT_EQ(e.namespaceURI(), kUddiNamespace);
    EXPECT_EQ(e.attribute(QStringLiteral("generic")), QStringLiteral("1.0"));
    EXPECT_EQ(e.attribute(QStringLiteral("maxRows")), QStringLiteral("20"));
    EXPECT_EQ(texts(e, QStringLiteral("findQualifier")), byName.findQualifiers);
    EXPECT_EQ(texts(e, QStringLiteral("name")), QStringList{QStringLiteral("A & <B>")});

    FindBusiness plain; // no rows and no qualifiers: neither is written
    plain.name = QStringLiteral("x");
    e = requestElement(findBusinessRequest(plain));
    EXPECT_FALSE(e.hasAttribute(QStringLiteral("maxRows")));
    EXPECT_TRUE(e.elementsByTagNameNS(kUddiNamespace, QStringLiteral("findQualifiers")).isEmpty());

    FindBusiness byUrls;
    byUrls.discoveryURLs = {QStringLiteral("http://a/1"), QStringLiteral("http://a/2")};
    e = requestElement(findBusinessRequest(byUrls));
    EXPECT_EQ(texts(e, QStringLiteral("discoveryURL")), byUrls.discoveryURLs);
    EXPECT_TRUE(texts(e, QStringLiteral("name")).isEmpty());

    FindService svc;
    svc.businessKey = kWeatherKey;
    svc.name = QStringLiteral("F");
    e = requestElement(findServiceRequest(svc));
    EXPECT_EQ(e.localName(), QStringLiteral("find_service"));
    EXPECT_EQ(e.attribute(QStringLiteral("businessKey")), kWeatherKey);
    EXPECT_EQ(e.attribute(QStringLiteral("generic")), QStringLiteral("1.0"));

    e = requestElement(getDetailRequest(QStringLiteral("get_tModelDetail"), QStringLiteral("tModelKey"),
                                        {QStringLiteral("k1"), QStringLiteral("k2")}));
    EXPECT_EQ(e.localName(), QStringLiteral("get_tModelDetail"));
    EXPECT_EQ(e.attribute(QStringLiteral("generic")), QStringLiteral("1.0"));
    EXPECT_EQ(texts(e, QStringLiteral("tModelKey")), (QStringList{QStringLiteral("k1"), QStringLiteral("k2")}));
}

QByteArray envelope(const QByteArray& body)
{
    return "<s:Envelope xmlns:s='http://schemas.xmlsoap.org/soap/envelope/'><s:Body>" + body + "</s:Body></s:Envelope>";
}

// What a reply parser makes of a reply: "ok", "fault: <message> - <detail>"
// or "error".
std::string outcome(const std::function<void()>& parse)
{
    try {
        parse();
    } catch (const ERemotableException& e) {
        return ("fault: " + e.Message() + " - " + e.FaultDetail).toStdString();
    } catch (const EUddiError&) {
        return "error";
    }
    return "ok";
}

TEST(UddiReplies, ResultsFaultsAndGarbage)
{
    struct Case {
        const char* what;
        QByteArray reply;
        std::string expected;
    };
    const QByteArray report = "<detail><dispositionReport xmlns='urn:uddi-org:api'><result errno='10210'>"
                              "<errInfo errCode='E_invalidKeyPassed'>no such key</errInfo></result>"
                              "</dispositionReport></detail>";
    const Case cases[] = {
        {"a list", envelope("<businessList xmlns='urn:uddi-org:api'><businessInfos/></businessList>"), "ok"},
        {"a fault with a disposition report",
         envelope("<s:Fault><faultcode>s:Client</faultcode><faultstring>Client Error</faultstring>" + report
                  + "</s:Fault>"),
         "fault: Client Error - E_invalidKeyPassed: no such key"},
        {"a fault without detail or text", envelope("<s:Fault/>"), "fault: The registry answered a SOAP fault - "},
        {"another result", envelope("<serviceList xmlns='urn:uddi-org:api'/>"), "error"},
        {"a result outside the UDDI namespace", envelope("<businessList/>"), "error"},
        {"an empty body", envelope(""), "error"},
        {"no envelope", "<businessList xmlns='urn:uddi-org:api'/>", "error"},
        {"no XML", "<<<", "error"},
        {"nothing", "", "error"},
        {"nesting beyond the bound", envelope(QByteArray("<a>").repeated(100) + QByteArray("</a>").repeated(100)),
         "error"},
    };
    for (const Case& c : cases) EXPECT_EQ(outcome([&] { parseBusinessList(c.reply); }), c.expected) << c.what;
}

TEST(UddiReplies, ReadEveryResultKind)
{
    const BusinessList list = parseBusinessList(envelope(
        "<businessList xmlns='urn:uddi-org:api' truncated='true'><businessInfos>"
        "<businessInfo businessKey='b1'><name>One</name><description>d</description><serviceInfos>"
        "<serviceInfo serviceKey='s1' businessKey='b1'><name>S</name></serviceInfo></serviceInfos></businessInfo>"
        "<businessInfo businessKey='b2'><name>Two</name></businessInfo></businessInfos></businessList>"));
    EXPECT_TRUE(list.truncated);
    ASSERT_EQ(list.businessInfos.size(), 2);
    EXPECT_EQ(list.businessInfos[0].description, QStringLiteral("d"));
    ASSERT_EQ(list.businessInfos[0].serviceInfos.size(), 1);
    EXPECT_EQ(list.businessInfos[0].serviceInfos[0].serviceKey, QStringLiteral("s1"));
    EXPECT_TRUE(list.businessInfos[1].serviceInfos.isEmpty());

    const TModelDetail detail = parseTModelDetail(
        envelope("<tModelDetail xmlns='urn:uddi-org:api'><tModel tModelKey='t1'><name>n</name></tModel>"
                 "<tModel tModelKey='t2'><overviewDoc><overviewURL> http://x/a.wsdl </overviewURL></overviewDoc>"
                 "<categoryBag><keyedReference tModelKey='k' keyName='n' keyValue='wsdlSpec'/></categoryBag></tModel>"
                 "</tModelDetail>"));
    ASSERT_EQ(detail.tModels.size(), 2);
    EXPECT_FALSE(detail.tModels[0].hasOverviewDoc);
    EXPECT_FALSE(detail.tModels[0].hasCategoryBag);
    EXPECT_TRUE(detail.tModels[1].hasOverviewDoc);
    EXPECT_EQ(detail.tModels[1].overviewURL, QStringLiteral("http://x/a.wsdl"));
    ASSERT_EQ(detail.tModels[1].categoryBag.size(), 1);
    EXPECT_EQ(detail.tModels[1].categoryBag[0].keyValue, QStringLiteral("wsdlSpec"));

    const BindingDetail bindings = parseBindingDetail(
        envelope("<bindingDetail xmlns='urn:uddi-org:api'><bindingTemplate bindingKey='k1' serviceKey='s'>"
                 "<hostingRedirector bindingKey='k0'/></bindingTemplate></bindingDetail>"));
    ASSERT_EQ(bindings.bindingTemplates.size(), 1);
    EXPECT_FALSE(bindings.bindingTemplates[0].hasAccessPoint);
    EXPECT_EQ(bindings.bindingTemplates[0].hostingRedirector, QStringLiteral("k0"));
}

// Every event a reply raises, as "Missing  : class.member" and
// "Unhandled: node: xml" lines.
struct HeardEvents {
    QStringList lines;
    ReadEvents events()
    {
        ReadEvents e;
        e.OnMemberDataNotReceived = [this](const QString& cls, const QString& member) {
            lines << QStringLiteral("Missing  : %1.%2").arg(cls, member);
        };
        e.OnUnhandledNode = [this](const QString& node, const QString& xml) {
            lines << QStringLiteral("Unhandled: %1: %2").arg(node, xml);
        };
        return e;
    }
};

TEST(UddiReplies, MissingMembersAndUnknownElementsAreReported)
{
    struct Case {
        const char* what;
        std::function<void(const ReadEvents&)> parse;
        QStringList expected;
    };
    const Case cases[] = {
        {"a complete business info, an empty list and an unknown element",
         [](const ReadEvents& e) {
             parseBusinessList(
                 envelope("<businessList xmlns='urn:uddi-org:api' generic='1.0' operator='o' "
                          "truncated='false'><businessInfos><businessInfo businessKey='b1'>"
                          "<name>One</name><description>d</description><serviceInfos/>"
                          "<rating stars='4'>good</rating></businessInfo></businessInfos></businessList>"),
                 e);
         },
         {QStringLiteral("Unhandled: rating: <rating stars=\"4\">good</rating>")}},
        {"members missing at every level",
         [](const ReadEvents& e) {
             parseServiceList(envelope("<serviceList xmlns='urn:uddi-org:api' generic='1.0'><serviceInfos>"
                                       "<serviceInfo serviceKey='s1'/></serviceInfos></serviceList>"),
                              e);
         },
         {QStringLiteral("Missing  : serviceList.operator"), QStringLiteral("Missing  : serviceList.truncated"),
          QStringLiteral("Missing  : serviceInfo.businessKey"), QStringLiteral("Missing  : serviceInfo.name")}},
        {"a binding template's unknown child below its instance details",
         [](const ReadEvents& e) {
             parseBindingDetail(envelope("<bindingDetail xmlns='urn:uddi-org:api' generic='1.0' operator='o' "
                                         "truncated='false'><bindingTemplate bindingKey='k' serviceKey='s'>"
                                         "<description>d</description><accessPoint>http://x</accessPoint>"
                                         "<tModelInstanceDetails><note/></tModelInstanceDetails>"
                                         "</bindingTemplate></bindingDetail>"),
                                e);
         },
         {QStringLiteral("Missing  : bindingTemplate.hostingRedirector"), QStringLiteral("Unhandled: note: <note/>")}},
        {"a fault raises no event",
         [](const ReadEvents& e) {
             EXPECT_THROW(parseTModelDetail(envelope("<s:Fault><faultstring>x</faultstring><extra/></s:Fault>"), e),
                          ERemotableException);
         },
         {}},
    };
    for (const Case& c : cases) {
        HeardEvents heard;
        c.parse(heard.events());
        EXPECT_EQ(heard.lines, c.expected) << c.what;
    }
    // Without listeners nothing is asked.
    EXPECT_NO_THROW(parseBusinessList(envelope("<businessList xmlns='urn:uddi-org:api'><x/></businessList>")));
}

class UddiStub : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(stub.ready());
        client.URL = stub.url();
        client.ConnectTimeout = client.ReceiveTimeout = 10000;
    }
    UddiStubProcess stub;
    InquireSoap client;
};

TEST_F(UddiStub, FindBusinessMatchesNamesAsARegistryDoes)
{
    struct Case {
        const char* name;
        QStringList qualifiers;
        int maxRows;
        int expectedCount;
        bool truncated;
    };
    const QString exact = QStringLiteral("exactNameMatch"), cased = QStringLiteral("caseSensitiveMatch");
    const Case cases[] = {
        {"Kestrix", {}, 0, 3, false},      // prefix, any case
        {"Kestrix", {cased}, 0, 2, false}, // prefix, this case
        {"Kestrix Weather", {exact}, 0, 1, false},
        {"kestrix weather", {exact}, 0, 1, false},
        {"kestrix weather", {exact, cased}, 0, 0, false},
        {"Nobody", {}, 0, 0, false},
        {"Paging", {}, 10, 10, true}, // one page of three
        {"Paging", {}, 50, 30, false},
    };
    for (const Case& c : cases) {
        FindBusiness r;
        r.name = QString::fromLatin1(c.name);
        r.findQualifiers = c.qualifiers;
        r.maxRows = c.maxRows;
        const BusinessList list = client.find_business(r);
        EXPECT_EQ(list.businessInfos.size(), c.expectedCount) << c.name << " " << c.qualifiers.join(',').toStdString();
        EXPECT_EQ(list.truncated, c.truncated) << c.name;
    }
}

TEST_F(UddiStub, WalksFromABusinessToTheWsdlOfABinding)
{
    FindBusiness find;
    find.name = QStringLiteral("Kestrix Weather");
    find.findQualifiers = {QStringLiteral("exactNameMatch")};
    const BusinessList list = client.find_business(find);
    ASSERT_EQ(list.businessInfos.size(), 1);
    const BusinessInfo& info = list.businessInfos[0];
    EXPECT_EQ(info.businessKey, kWeatherKey);
    ASSERT_EQ(info.serviceInfos.size(), 2);
    EXPECT_EQ(info.serviceInfos[0].name, QStringLiteral("Forecast"));

    const BusinessDetail business = client.get_businessDetail({kWeatherKey});
    ASSERT_EQ(business.businessEntities.size(), 1);
    const BusinessEntity& entity = business.businessEntities[0];
    EXPECT_EQ(entity.authorizedName, QStringLiteral("Weather Admin"));
    EXPECT_EQ(entity.description, QStringLiteral("Weather services"));
    ASSERT_EQ(entity.discoveryURLs.size(), 1);
    ASSERT_EQ(entity.businessServices.size(), 2);

    FindBusiness byUrl; // the discovery-URL form finds the same business
    byUrl.discoveryURLs = entity.discoveryURLs;
    const BusinessList again = client.find_business(byUrl);
    ASSERT_EQ(again.businessInfos.size(), 1);
    EXPECT_EQ(again.businessInfos[0].businessKey, kWeatherKey);

    FindService findSvc;
    findSvc.businessKey = kWeatherKey;
    findSvc.name = QStringLiteral("f");
    const ServiceList services = client.find_service(findSvc);
    ASSERT_EQ(services.serviceInfos.size(), 1);
    EXPECT_EQ(services.serviceInfos[0].serviceKey, kForecastKey);

    const ServiceDetail service = client.get_serviceDetail({kForecastKey});
    ASSERT_EQ(service.businessServices.size(), 1);
    const BusinessService& forecast = service.businessServices[0];
    EXPECT_EQ(forecast.businessKey, kWeatherKey);
    ASSERT_EQ(forecast.bindingTemplates.size(), 2);
    EXPECT_EQ(forecast.bindingTemplates[0].bindingKey, kForecastBinding);
    EXPECT_TRUE(forecast.bindingTemplates[1].description.isEmpty());

    const BindingDetail binding = client.get_bindingDetail({kForecastBinding});
    ASSERT_EQ(binding.bindingTemplates.size(), 1);
    const BindingTemplate& t = binding.bindingTemplates[0];
    EXPECT_TRUE(t.hasAccessPoint);
    EXPECT_EQ(t.accessPoint, stub.base() + QStringLiteral("/forecast"));
    ASSERT_EQ(t.tModelInstanceDetails.size(), 2);
    EXPECT_EQ(t.tModelInstanceDetails[1].tModelKey, kWsdlTModelKey);

    const TModelDetail tmodel = client.get_tModelDetail({kWsdlTModelKey});
    ASSERT_EQ(tmodel.tModels.size(), 1);
    EXPECT_EQ(tmodel.tModels[0].overviewURL, stub.base() + QStringLiteral("/forecast.wsdl"));
    ASSERT_EQ(tmodel.tModels[0].categoryBag.size(), 1);
    EXPECT_EQ(tmodel.tModels[0].categoryBag[0].keyValue, QStringLiteral("wsdlSpec"));
}

TEST_F(UddiStub, FaultsAndGarbageAreTheirOwnFailures)
{
    try {
        client.get_bindingDetail({QStringLiteral("no-such-key")});
        ADD_FAILURE() << "an unknown key was accepted";
    } catch (const ERemotableException& e) {
        EXPECT_EQ(e.FaultCode, QStringLiteral("soap:Client"));
        EXPECT_TRUE(e.FaultDetail.startsWith(QStringLiteral("E_invalidKeyPassed: "))) << e.FaultDetail.toStdString();
    }
    FindBusiness r;
    r.name = QStringLiteral("Fault");
    EXPECT_THROW(client.find_business(r), ERemotableException);
    r.name = QStringLiteral("Garbage");
    EXPECT_THROW(client.find_business(r), EUddiError);
}

TEST_F(UddiStub, TheTraceHooksSeeEveryRequestAndReply)
{
    QList<QByteArray> requests, replies;
    client.BeforeExecute = [&](const QByteArray& t) { requests << t; };
    client.AfterExecute = [&](const QByteArray& t) { replies << t; };
    client.get_tModelDetail({kWsdlTModelKey});
    EXPECT_THROW(client.get_serviceDetail({QStringLiteral("nope")}), ERemotableException);
    ASSERT_EQ(requests.size(), 2);
    ASSERT_EQ(replies.size(), 2);
    EXPECT_TRUE(requests[0].contains("get_tModelDetail"));
    EXPECT_TRUE(replies[0].contains("tModelDetail"));
    EXPECT_TRUE(replies[1].contains("E_invalidKeyPassed"));
}

TEST_F(UddiStub, TheClientsEventsHearWhatARegistryReplyLacksOrAdds)
{
    HeardEvents heard;
    client.Events = heard.events();
    const BusinessDetail detail = client.get_businessDetail({QStringLiteral("10000000-0000-0000-0000-0000000000b2")});
    ASSERT_EQ(detail.businessEntities.size(), 1);
    EXPECT_EQ(heard.lines.filter(QStringLiteral("Missing  : businessEntity.contacts")).size(), 1)
        << heard.lines.join('\n').toStdString();
    const QStringList unhandled = heard.lines.filter(QStringLiteral("Unhandled: "));
    ASSERT_EQ(unhandled.size(), 1) << heard.lines.join('\n').toStdString();
    EXPECT_TRUE(unhandled[0].startsWith(QStringLiteral("Unhandled: lastAudit: <lastAudit")))
        << unhandled[0].toStdString();
    EXPECT_TRUE(unhandled[0].contains(QStringLiteral("<by>Archive Admin</by>"))) << unhandled[0].toStdString();
}

TEST(UddiClient, TransportFailuresAreTheClientsError)
{
    kxtest::RefusingPort refusing;
    InquireSoap client(QStringLiteral("http://127.0.0.1:%1/inquire").arg(refusing.port()));
    EXPECT_THROW(client.get_tModelDetail({QStringLiteral("k")}), EUddiError);

    soaptest::LoopbackServer silent;
    ASSERT_TRUE(silent.ok());
    silent.silent = true;
    InquireSoap waiting(silent.base() + QStringLiteral("inquire"));
    waiting.ConnectTimeout = waiting.ReceiveTimeout = 300;
    try {
        waiting.get_tModelDetail({QStringLiteral("k")});
        ADD_FAILURE() << "a silent registry answered";
    } catch (const EUddiError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("no answer"))) << e.Message().toStdString();
    }

    for (const char* url : {"", "not a url", "ftp://127.0.0.1/x", "file:///etc/passwd"}) {
        InquireSoap bad{QString::fromLatin1(url)};
        EXPECT_THROW(bad.get_tModelDetail({QStringLiteral("k")}), EUddiError) << url;
    }
}

TEST(UddiClient, UserInformationInTheUrlIsNeverShown)
{
    kxtest::RefusingPort refusing;
    InquireSoap client(QStringLiteral("http://alice:s3cret@127.0.0.1:%1/inquire").arg(refusing.port()));
    try {
        client.get_tModelDetail({QStringLiteral("k")});
        ADD_FAILURE() << "a refused port answered";
    } catch (const EUddiError& e) {
        EXPECT_FALSE(e.Message().contains(QStringLiteral("s3cret"))) << e.Message().toStdString();
        EXPECT_FALSE(e.Message().contains(QStringLiteral("alice"))) << e.Message().toStdString();
    }
}

} // namespace
