// The writers' information comments (file header, class, interface and
// method comments, undeclared types, warnings) and the XML type log.
#include "SchemaTestSupport.h"
#include "WriterTestSupport.h"
#include "webserviceeditors/WSDLImpWriter.h"
#include "webserviceeditors/WSDLWriter.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using X = XMLItemInfo;

// Checks the comments that writers put around generated code, and the XML log of types, by
// comparing exact text. A test gets an importer from a WSDL file or builds an empty one and fills
// it by hand, binds a recording writer to it with Init, calls one writing method and reads the
// collected text. The date stamp switch, the option flags and the feedback list are shared beyond
// a single test, so SetUp puts the switch and the list into a known state and TearDown restores
// the switch. Importers are kept in held_ until their type lists have been cleaned up.
class WSDLWriterInfo : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedStamp_ = NoDateStamp;
        // A date in the header would make the exact comparisons fail from one day to the next.
        NoDateStamp = true;
        wstest::feedback().clear();
    }
    void TearDown() override
    {
        // Only importers in held_ reach CleanupTypes, so a test that creates one without import()
        // or empty() has to add it itself.
        for (const auto& i : held_) CleanupTypes(i->GetWSDLTypes());
        NoDateStamp = savedStamp_;
    }
    IPtr<IWSDLImporter> import(const QString& name)
    {
        IPtr<IWSDLImporter> i = ImportWSDL(QStringLiteral(KX_WSE_TEST_DIR "/wsdl/") + name, nullptr, nullptr, {}, "out",
                                           {}, {}, {}, 5000, nullptr);
        held_.push_back(i);
        return i;
    }
    // An importer without a document, whose type list a test fills with just the entries it needs.
    IPtr<IWSDLImporter> empty()
    {
        IPtr<IWSDLImporter> i(new TWSDLImporter({}));
        held_.push_back(i);
        return i;
    }
    std::vector<IPtr<IWSDLImporter>> held_;
    wstest::DefaultOptions options_;
    bool savedStamp_ = false;
};

TEST_F(WSDLWriterInfo, FileHeader)
{
    const QString dir = QStringLiteral(KX_WSE_TEST_DIR "/wsdl/");
    IPtr<IWSDLImporter> importer = import("StockQuote.wsdl");
    wstest::TRecordingWriter w;
    w.Init(importer, "out");
    w.WriteWSDLInfo();
    const QString stars = "// ************************************************************************ //";
    // With the date stamp off, nothing stands before the dash in the options line. There is no
    // Codegen line either, as it lists only options that differ from the defaults.
    const QString expected = stars
                             + "\r\n// The types declared in this file were generated from data read from the\r\n"
                               "// WSDL File described below:\r\n// WSDL     : "
                             + dir
                             + "StockQuote.wsdl\r\n"
                               "//  >Import : "
                             + dir
                             + "xsd/quotes.xsd\r\n"
                               "//  >Import : "
                             + dir
                             + "xsd/common.xsd\r\n"
                               "// Encoding : UTF-8\r\n"
                               "// Version  : 1.0\r\n"
                               "// ( - Doc-style, Lit-use, Opt, Unbnd, Attr)\r\n"
                             + stars + "\r\n\r\n";
    EXPECT_EQ(w.DataToString().toStdString(), expected.toStdString());

    // Two imports give the same text; options that differ are listed.
    wstest::TRecordingWriter again;
    again.Init(import("StockQuote.wsdl"), "out");
    again.WriteWSDLInfo();
    EXPECT_EQ(again.DataToString(), w.DataToString());
    // The options change after the import, and the same importer is used again. A minus marks a
    // cleared flag and a plus a set one, and the expected order is not the order in which they
    // were changed here.
    Global_WSDLGenFlags << WSDLGenFlags::wfServer;
    Global_WSDLGenFlags >> WSDLGenFlags::wfVerbose;
    wstest::TRecordingWriter server;
    server.Init(importer, "out");
    server.WriteWSDLInfo();
    EXPECT_TRUE(server.DataToString().contains("// Codegen  : [wfVerbose-, wfServer+]\r\n"))
        << server.DataToString().toStdString();
    // TearDown puts the old value back, so this does not reach later tests.
    NoDateStamp = false;
    wstest::TRecordingWriter dated;
    dated.Init(importer, "out");
    dated.WriteWSDLInfo();
    EXPECT_TRUE(dated.DataToString().contains(" - - $Rev: 93209 $)\r\n"));
}

TEST_F(WSDLWriterInfo, DocumentTextsCannotEndACommentLine)
{
    // The content comes from the buffer, so the name is never opened as a file and can hold line
    // breaks. The buffer has to be open before the import reads it.
    QBuffer buffer;
    buffer.setData("<definitions xmlns='http://schemas.xmlsoap.org/wsdl/'/>");
    buffer.open(QIODevice::ReadOnly);
    IPtr<IWSDLImporter> importer =
        ImportWSDL("evil\r\nprocedure Injected;\n.wsdl", &buffer, nullptr, {}, "x", {}, {}, {}, 5000, nullptr);
    held_.push_back(importer);
    wstest::TRecordingWriter w;
    w.Init(importer, "x");
    w.WriteWSDLInfo();
    // If the name were written unchanged, "procedure Injected;" would begin a line of its own
    // without the slashes, and so become code in a generated unit.
    for (const QString& line : w.DataToString().split("\r\n", Qt::SkipEmptyParts))
        EXPECT_TRUE(line.startsWith("//")) << line.toStdString();
}

TEST_F(WSDLWriterInfo, ClassInterfaceAndMethodComments)
{
    IPtr<IWSDLImporter> importer = empty();
    IPtr<IWSDLType> t =
        importer->GetWSDLTypes()->AddType("Person", "urn:x", {X::xtiGlobal, X::xtiElement, X::xtiComplex});
    t->SetDataKind(WSDLTypeKind::wtClass);
    t->SetTypeFlag(WSDLTypeFlag::wfFault);
    // Bits 0 and 3 give the value 9 and appear as the two names in the Serializtn line below.
    t->SetSerializerOpt(1u << 0 | 1u << 3);
    t->AddNote("Base Types: A, B");
    wstest::TRecordingWriter w;
    w.Init(importer, "x");
    EXPECT_EQ(w.TypeTag(t), "\"urn:x\"[Flt][GblElmCplx]");
    // The type is marked as used before GetTypeInfo is called; the predefined type further down,
    // which is never marked, gets an extra [!U].
    t->SetIsUsed(true);
    EXPECT_EQ(w.GetTypeInfo(t), "\"urn:x\"[Flt][GblElmCplx]");
    w.WriteComplexClassInfo(t);
    const QString stars = "// ************************************************************************ //";
    // TypeTag and GetTypeInfo only return text, so the collected data starts with the class
    // comment. The note added to the type follows as the last line, word for word.
    EXPECT_EQ(w.DataToString(), "\r\n\r\n" + stars
                                    + "\r\n// XML       : Person, global, <element>, <complexType>\r\n"
                                      "// Namespace : urn:x\r\n// Serializtn: [soParamHolder,soLiteralParam]\r\n"
                                      "// Info      : Fault\r\n// Base Types: A, B\r\n"
                                    + stars + "\r\n");

    // The setters are called on the concrete class, so the raw pointer stays beside the reference
    // that owns the object.
    auto* pt = new TWSDLPortType("IPort", "urn:x");
    IPtr<IWSDLPortType> ref(pt);
    pt->SetURL("http://h/x");
    // This action is 1101 characters long with its bar, and the expected comment leaves the
    // soapAction line out altogether. The short value set further down is written.
    pt->SetSOAPAction("|" + QString(1100, 'a'), true);
    w.Clear();
    w.WriteInterfaceInfo(ref);
    // A port type with neither style nor use set shows question marks for both.
    EXPECT_EQ(w.DataToString(), "\r\n" + stars
                                    + "\r\n// Namespace : urn:x\r\n// style     : ????\r\n// use       : ????\r\n"
                                      "// URL       : http://h/x\r\n"
                                    + stars + "\r\n");
    pt->SetSOAPAction("|a|b", true);
    w.Clear();
    w.WriteInterfaceInfo(ref);
    EXPECT_TRUE(w.DataToString().contains("// soapAction: |a|b\r\n"));

    IPtr<IWSDLOperation> op(new TWSDLOperation("Op"));
    // Adds one header part to the operation; the kind and the required flag are what the header
    // line later shows.
    auto header = [&](const char* name, PartType kind, bool required) {
        IPtr<IWSDLPart> p(new TWSDLPart(name, "urn:x"));
        p->SetPartKind(kind);
        p->SetRequired(required);
        op->GetHeaders().push_back(p);
    };
    // Without headers and without reasons against unwrapping there is nothing to say, and the text
    // is empty, not a bare line break.
    EXPECT_FALSE(w.HasInfoAboutMethod(op));
    EXPECT_EQ(w.GetMethodInfo(op), "");
    header("AuthHeader", PartType::pIn, true);
    header("Locale", PartType::pInOut, false);
    static_cast<TWSDLOperation*>(op.get())->SetCannotUnwrap({CannotUnwrap::cuInputPartNotAComplexType});
    EXPECT_TRUE(w.HasInfoAboutMethod(op));
    // The reasons come first, each on its own line, then all headers on one. The exclamation mark
    // stands for a required header, so Locale has none.
    EXPECT_EQ(w.GetMethodInfo(op), "\r\n    // Cannot unwrap: \r\n    //     - The input part is not a complex type\r\n"
                                   "    // Headers: AuthHeader:pIn!, Locale:pInOut\r\n");
}

TEST_F(WSDLWriterInfo, PredefinedTypesAndWarnings)
{
    IPtr<IWSDLImporter> importer = empty();
    IPtr<IWSDLType> s = importer->GetWSDLTypes()->AddType("string", "http://www.w3.org/2001/XMLSchema", {X::xtiGlobal});
    importer->AddWarning("first");
    // The line break has to become a blank, or "line" would end up outside the comment.
    importer->AddWarning("second\nline");
    wstest::TRecordingWriter w;
    w.Init(importer, "x");
    w.WritePredefinedType(s);
    EXPECT_EQ(w.DataToString(), "// !:string          - \"http://www.w3.org/2001/XMLSchema\"[!U][Gbl]\r\n");
    w.Clear();
    w.WriteWarnings();
    EXPECT_EQ(w.DataToString(),
              "// [WARNINGS]************************************************************** //\r\n"
              "// first\r\n// second line\r\n"
              "// ************************************************************************ //\r\n\r\n");
    // The importer still holds both warnings; clearing the flag alone keeps even the frame from
    // being written.
    Global_WSDLGenFlags >> WSDLGenFlags::wfGenerateWarnings;
    w.Clear();
    w.WriteWarnings();
    EXPECT_EQ(w.Size(), 0);
}

TEST_F(WSDLWriterInfo, TypeLog)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    IPtr<IWSDLImporter> importer = empty();
    importer->SetOutFile("Service");
    importer->SetOnWrite(wstest::recordFeedback);
    // Base comes first in the list and its namespace is NS0 in the log, although the entry for the
    // derived type is expected ahead of it.
    IPtr<IWSDLType> base = importer->GetWSDLTypes()->AddType("Base", "urn:b", {X::xtiGlobal, X::xtiComplex});
    IPtr<IWSDLType> derived = importer->GetWSDLTypes()->AddType("A\"<&", "urn:a", {X::xtiGlobal});
    derived->SetDataKind(WSDLTypeKind::wtClass);
    // The base type is set before the derived type is marked as used. The log expects used="Yes"
    // for both, although only the derived one was marked.
    derived->SetBaseType(base);
    derived->SetIsUsed(true);
    wstest::TRecordingWriter w;
    w.Init(importer, "x");
    // The path is given with its closing slash, and the log is then found as Service.xml, the
    // importer's output name with its own extension.
    w.SetDirectory(dir.path() + "/");
    w.WriteDebug();
    const QString file = dir.filePath("Service.xml");
    EXPECT_EQ(wstest::feedback(), QStringList({"(Debug): " + file + "\r\n"}));
    QFile log(file);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The quote, the less-than sign and the ampersand in the type name must appear as entities for
    // the log to remain readable XML. The file attribute is empty because no document was
    // imported.
    EXPECT_EQ(QString::fromUtf8(log.readAll()).toStdString(),
              "<WSDLImpLog file=\"\">\r\n<types count=\"2\">\r\n"
              "<type name=\"NS1:A&quot;&lt;&amp;\" kind=\"class\" base=\"NS0:Base\" used=\"Yes\" "
              "xml=\"global\">\r\n</type>\r\n"
              "<type name=\"NS0:Base\" kind=\"undefined\" used=\"Yes\" xml=\"global, complex\">\r\n</type>\r\n"
              "<namespace NS0=\"urn:b\">\r\n</namespace>\r\n<namespace NS1=\"urn:a\">\r\n</namespace>\r\n"
              "</types>\r\n</WSDLImpLog>\r\n");
    // A missing directory is not created; the failure to create the file reaches the caller as an
    // exception.
    w.SetDirectory(dir.filePath("missing") + "/");
    EXPECT_THROW(w.WriteDebug(), EFCreateError);
}

} // namespace
