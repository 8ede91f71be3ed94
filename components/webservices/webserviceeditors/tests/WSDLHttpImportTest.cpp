// The WSDL import over HTTP from a loopback server: imports relative to
// the document, the fetched locations in the feedback, the login, and the
// rule that keeps a document read over HTTP away from local files.
#include "../../../../platform/soap/tests/LoopbackServer.h"
#include "SchemaTestSupport.h"
#include "webserviceeditors/WSDLImpWriter.h"
#include "webserviceeditors/WSDLImporter.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Answers empty bytes when the file cannot be opened. The server would then hand out an empty
// document, and the import and not this helper would fail.
QByteArray fixtureBytes(const QString& name)
{
    QFile f(QStringLiteral(KX_WSE_TEST_DIR "/wsdl/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class WSDLHttpImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The feedback list is shared by all tests of the program, so lines of an earlier test
        // have to go first.
        wstest::feedback().clear();
        ASSERT_TRUE(server_.ok());
        // The paths on the server mirror the directories on disk, so the relative schema locations
        // inside the documents lead to the right entries.
        for (const char* name : {"StockQuote.wsdl", "xsd/quotes.xsd", "xsd/common.xsd"})
            server_.documents[QStringLiteral("/ws/") + name] = fixtureBytes(name);
    }
    soaptest::LoopbackServer server_;
    wstest::DefaultOptions options_;
};

TEST_F(WSDLHttpImport, ImportsFollowTheDocumentAndAreNamed)
{
    // Set before the first request, so that no document can be fetched without the login.
    server_.requiredAuthorization = "user:pa55word";
    const QString url = server_.base() + "ws/StockQuote.wsdl";
    IPtr<IWSDLImporter> importer =
        ImportWSDL(url, nullptr, wstest::recordFeedback, {}, "StockQuote", {}, "user", "pa55word", 5000, nullptr);
    const QStringList& lines = wstest::feedback();
    for (const char* doc : {"ws/StockQuote.wsdl", "ws/xsd/quotes.xsd", "ws/xsd/common.xsd"})
        EXPECT_TRUE(lines.contains("Fetch  : " + server_.base() + doc + "\r\n")) << doc << lines.join("").toStdString();
    // The password must not turn up in any feedback line, whether in an address or elsewhere.
    EXPECT_FALSE(lines.join("").contains("pa55word"));
    EXPECT_EQ(importer->GetPortTypes().size(), 1u);
    EXPECT_EQ(importer->GetTypes().empty(), false);
    // This fixture has no clean-up of its own for imported types, so the test does it for the one
    // import that succeeds.
    CleanupTypes(importer->GetWSDLTypes());

    // A wrong password: the error names the location and the refusal only.
    try {
        // The same address as before, so the password is the only difference. Reaching the next
        // line means that no exception was thrown.
        ImportWSDL(url, nullptr, wstest::recordFeedback, {}, "StockQuote", {}, "user", "not-it", 5000, nullptr);
        ADD_FAILURE() << "imported with a wrong password";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(url)) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains("401"));
        EXPECT_FALSE(e.Message().contains("not-it"));
    }
}

TEST_F(WSDLHttpImport, LocalReferencesOfAnHttpDocumentAreRefused)
{
    // The file really exists, so the refusal below cannot be mistaken for a file that was not
    // found.
    const QString local = QStringLiteral(KX_WSE_TEST_DIR "/wsdl/imports/OrderTypes.xsd");
    server_.documents["/ws/evil.wsdl"] =
        "<wsdl:definitions xmlns:wsdl='http://schemas.xmlsoap.org/wsdl/' targetNamespace='urn:e'>"
        "<wsdl:import namespace='urn:x' location='"
        + local.toUtf8() + "'/></wsdl:definitions>";
    // The message is checked as well, because an import that failed for another reason would also
    // throw.
    try {
        ImportWSDL(server_.base() + "ws/evil.wsdl", nullptr, wstest::recordFeedback, {}, "evil", {}, {}, {}, 5000,
                   nullptr);
        ADD_FAILURE() << "a local file was read for an HTTP document";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains("may only refer to HTTP(S) locations")) << e.Message().toStdString();
    }
}

} // namespace
