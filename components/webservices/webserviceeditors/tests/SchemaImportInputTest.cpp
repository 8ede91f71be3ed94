// The schema import over HTTP from a loopback server, and bad input: each
// gives a clear error or a result, without a crash or a hang.
#include "SchemaTestSupport.h"

#include "kxtest/Ports.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace kx::xsd;

namespace {

// The start tag is left open, so each case can add attributes of its own before closing it with
// ">" or, for an empty schema, "/>".
const QByteArray kHead = R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" )";

// Makes the folders on the way as well. A failed open ends this function only; the calling case
// goes on and fails later.
void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Python's HTTP server on a reserved loopback port, serving one folder.
class LoopbackServer {
public:
    // Gives up early when no port could be reserved or the process does not start. ready() then
    // stays false and the case can be skipped.
    explicit LoopbackServer(const QString& folder)
    {
        if (port_.port() == 0) return;
        process_.setProgram(QStringLiteral("/usr/bin/python3"));
        process_.setArguments(
            {"-m", "http.server", QString::number(port_.port()), "--bind", "127.0.0.1", "--directory", folder});
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start();
        if (!process_.waitForStarted(10000)) return;
        // A started process is not yet listening, so the port is tried until a connection
        // succeeds. With at most 100 rounds of 200 ms and 50 ms, the wait ends after about 25
        // seconds.
        for (int i = 0; i < 100 && !ready_; ++i) {
            QTcpSocket s;
            s.connectToHost(QStringLiteral("127.0.0.1"), quint16(port_.port()));
            ready_ = s.waitForConnected(200);
            if (!ready_) QThread::msleep(50);
        }
    }
    ~LoopbackServer()
    {
        // The process is ended and waited for before the members go, so no server keeps serving a
        // folder that is about to be deleted.
        process_.kill();
        process_.waitForFinished(5000);
    }
    bool ready() const { return ready_; }
    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(port_.port()).arg(path);
    }
    QString log() { return QString::fromUtf8(process_.readAll()); }

private:
    // Declared before the process and so destroyed after it: the reservation lasts as long as the
    // server may use the port.
    kxtest::ReservedPort port_;
    QProcess process_;
    bool ready_ = false;
};

// Serves a small tree of schemas that covers a relative include, an import from a subfolder, a way
// back up with "..", a missing file and a local path. Both the resulting types and the exact order
// of the feedback are checked.
TEST(SchemaImportInput, IncludesAndImportsOverHttp)
{
    QTemporaryDir tmp;
    const QString root = tmp.filePath("site");
    writeFile(root + "/s/main.xsd", kHead + R"(targetNamespace="urn:m" xmlns:m="urn:m" xmlns:o="urn:o">
        <xs:include schemaLocation="part.xsd"/>
        <xs:import namespace="urn:o" schemaLocation="sub/other.xsd"/>
        <xs:include schemaLocation="missing.xsd"/>
        <xs:element name="Top" type="m:Part"/></xs:schema>)");
    // Has no target namespace of its own. It is included from main.xsd and takes that one's, so
    // Part appears below in urn:m. shared.xsd becomes part of urn:o in the same way.
    writeFile(
        root + "/s/part.xsd",
        kHead
            + R"(><xs:complexType name="Part"><xs:sequence><xs:element name="o" type="o:Other" xmlns:o="urn:o"/></xs:sequence></xs:complexType></xs:schema>)");
    writeFile(root + "/s/sub/other.xsd", kHead + R"(targetNamespace="urn:o"><xs:include schemaLocation="../shared.xsd"/>
        <xs:include schemaLocation=")" + tmp.filePath("local.xsd").toUtf8()
                                             + R"("/></xs:schema>)");
    writeFile(root + "/s/shared.xsd", kHead + R"(><xs:complexType name="Other"/></xs:schema>)");
    writeFile(tmp.filePath("local.xsd"), kHead + "/>"); // a local file, named from a document read over HTTP
    LoopbackServer server(root);
    // A machine without a working python3 says nothing about the importer, so the case is skipped
    // and not failed.
    if (!server.ready()) GTEST_SKIP() << "python3's http.server did not start on a loopback port";

    TImporterSchemaResolver resolver(10000);
    const QString text = wstest::importToText(&resolver, server.url("s/main.xsd"));
    // The two failed includes do not stop the import: the types of the documents that could be
    // read are all there.
    EXPECT_EQ(text.toStdString(), "Part {urn:m} class [global,complex]\n"
                                  "  o {urn:m} : Other {urn:o} [unqualified]\n"
                                  "Other {urn:o} class [global,complex]\n"
                                  "Top {urn:m} alias [global,element] : Part {urn:m}\n");
    const QString base = server.url("s/");
    // The absolute path is joined to the folder of other.xsd, the document that names it, and so
    // turns into a URL that the server does not have.
    const QString local = base + "sub/" + tmp.filePath("local.xsd");
    // A document's Done line comes after the lines of all it refers to, so main.xsd opens and
    // closes the list. A failed document gets an error line and its reason in place of Done. The
    // ".." stays in the reported URL as written.
    const QStringList expected = {
        "Import : " + base + "main.xsd\r\n",
        "Import : " + base + "part.xsd\r\n", // a relative name from the same URL folder
        "Done   : " + base + "part.xsd\r\n",
        "*Error*: " + base + "missing.xsd\r\n",
        "       > " + base + "missing.xsd: Error transferring " + base
            + "missing.xsd - server replied: File not found\r\n",
        "Import : " + base + "sub/other.xsd\r\n",
        "Import : " + base + "sub/../shared.xsd\r\n",
        "Done   : " + base + "sub/../shared.xsd\r\n",
        // a local path named from a document read over HTTP stays below its URL folder
        "*Error*: " + local + "\r\n",
        "       > " + local + ": Error transferring " + local + " - server replied: File not found\r\n",
        "Done   : " + base + "sub/other.xsd\r\n",
        "Done   : " + base + "main.xsd\r\n",
    };
    EXPECT_EQ(wstest::feedback(), expected);
}

// The resolver itself refuses a local file named from a document read over HTTP.
TEST(SchemaImportInput, ResolverKeepsHttpDocumentsToHttp)
{
    QTemporaryDir tmp;
    writeFile(tmp.filePath("a.xsd"), kHead + "/>");
    TImporterSchemaResolver resolver(1000);
    // The second argument is the document that holds the reference. From a local document the
    // local file is read as usual.
    EXPECT_FALSE(resolver.fetch(tmp.filePath("a.xsd"), tmp.filePath("main.xsd")).isEmpty());
    try {
        // The same existing file, now named from an HTTPS document. The refusal comes from the two
        // names alone, so no server has to answer.
        resolver.fetch(tmp.filePath("a.xsd"), "https://h/main.xsd");
        ADD_FAILURE() << "fetched";
    } catch (const EXmlSchemaError& e) {
        EXPECT_EQ(e.Message(),
                  tmp.filePath("a.xsd") + ": a document read over HTTP may only refer to HTTP(S) locations");
    }
    // A missing file raises the same exception type, also when there is no referring document.
    EXPECT_THROW(resolver.fetch(tmp.filePath("none.xsd"), QString()), EXmlSchemaError);
}

// Each document must end in an EXmlSchemaError that names the document first. An exception of
// another type would leave the loop and fail the case.
TEST(SchemaImportInput, BadDocuments)
{
    QByteArray deep = kHead + "><xs:complexType name=\"D\">";
    // None of these 2000 elements is closed. The expected message is still the one about depth, so
    // the limit must take effect on the way down, before the parser reaches the missing end tags.
    for (int i = 0; i < 2000; ++i) deep += "<xs:sequence>";
    QByteArray bomb = "<!DOCTYPE xs:schema [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">";
    const char* prev = "a";
    const char* names[] = {"b", "c", "d", "e", "f", "g", "h", "i"};
    // Each entity stands for 16 copies of the one before. With eight steps from b to i, expanding
    // &i; in full would give 16 to the power of 8, about 4.3 billion copies of a.
    for (const char* n : names) {
        bomb += QByteArray("<!ENTITY ") + n + " \"";
        for (int k = 0; k < 16; ++k) bomb += QByteArray("&") + prev + ";";
        bomb += "\">";
        prev = n;
    }
    bomb += "]>" + kHead + "><xs:annotation><xs:documentation>&i;</xs:documentation></xs:annotation></xs:schema>";
    struct Case {
        const char* what;
        QByteArray data;
        // How the message must begin. Where the rest comes from the XML parser only the document's
        // name is compared, so the case does not depend on the parser's wording.
        const char* start;
    } cases[] = {
        {"malformed XML", kHead + "><xs:element name=\"a\"></xs:schema>", "http://h/x.xsd: "},
        {"not a schema", "<wsdl:definitions xmlns:wsdl=\"http://schemas.xmlsoap.org/wsdl/\"/>",
         "http://h/x.xsd: the document element"},
        {"deep nesting", deep, "http://h/x.xsd: elements are nested deeper than 256 levels"},
        {"entity-expansion bomb", bomb, "http://h/x.xsd: "},
        {"empty", "", "http://h/x.xsd: "},
    };
    for (const Case& c : cases) {
        wstest::MemoryResolver r;
        try {
            TSchemaImportResult res = ImportSchemaData(c.data, "http://h/x.xsd", &r);
            // Reached only if the import wrongly succeeds; the types are still cleaned up before
            // the failure is recorded.
            CleanupTypes(res.Types);
            ADD_FAILURE() << c.what << ": imported";
        } catch (const EXmlSchemaError& e) {
            EXPECT_TRUE(e.Message().startsWith(QLatin1String(c.start))) << c.what << ": " << e.Message().toStdString();
        }
        // A document that is refused must not have led to a request for another one.
        EXPECT_TRUE(r.asked.isEmpty()) << c.what;
    }
}

// Nesting within the limit still imports: the walk of nested compositors
// and inline types is bounded by the document's depth.
TEST(SchemaImportInput, NestingWithinTheLimit)
{
    QByteArray nested = kHead + "><xs:complexType name=\"N\">";
    // With the schema, the type and the leaf element around them, 100 sequences make 103 levels,
    // well below the limit of 256.
    for (int i = 0; i < 100; ++i) nested += "<xs:sequence>";
    nested += "<xs:element name=\"leaf\" type=\"xs:int\"/>";
    for (int i = 0; i < 100; ++i) nested += "</xs:sequence>";
    nested += "</xs:complexType></xs:schema>";
    wstest::MemoryResolver r;
    TSchemaImportResult res = ImportSchemaData(nested, "http://h/n.xsd", &r);
    // The type N and one further entry. It is an ASSERT because the next line reads the first
    // element.
    ASSERT_EQ(res.Types->GetTypes().size(), 2u);
    // The hundred sequences leave no trace in the type: it has the one member, leaf.
    EXPECT_EQ(res.Types->GetTypes()[0]->GetMembers().size(), 1u);
    CleanupTypes(res.Types);
}

// A 50 MB schema (most of it documentation) imports; one beyond the size
// limit is refused before it is parsed.
TEST(SchemaImportInput, LargeSchema)
{
    QByteArray big = kHead + "targetNamespace=\"urn:big\"><xs:annotation><xs:documentation>";
    // With the line break added each round appends 100 bytes, so the text passes 52,428,800 bytes
    // after about 524,000 rounds.
    const QByteArray line(99, 'x');
    while (big.size() < 50 * 1024 * 1024) big += line + '\n';
    big += "</xs:documentation></xs:annotation>";
    for (int i = 0; i < 2000; ++i)
        big += QStringLiteral("<xs:simpleType name=\"T%1\"><xs:restriction base=\"xs:string\"/></xs:simpleType>")
                   .arg(i)
                   .toUtf8();
    big += "</xs:schema>";
    wstest::MemoryResolver r;
    TSchemaImportResult res = ImportSchemaData(big, "http://h/big.xsd", &r);
    // The 2000 simple types and one further entry, as in the case above where one declared type
    // gives two.
    EXPECT_EQ(res.Types->GetTypes().size(), 2001u);
    CleanupTypes(res.Types);

    SchemaSet small;
    // Sets the size limit to 1 MB and the depth limit to 256 levels for this set alone. The same
    // bytes that were just imported are now too many.
    small.setLimits(1024 * 1024, 256);
    try {
        small.loadFromData(big, "http://h/big.xsd");
        ADD_FAILURE() << "loaded";
    } catch (const EXmlSchemaError& e) {
        // The message gives the limit in bytes, 1024 times 1024, and not the size of the document.
        EXPECT_EQ(e.Message(), "http://h/big.xsd: the document is larger than 1048576 bytes");
    }
}

} // namespace
