// The WSDL import: the entry and its feedback, the interfaces read from
// bindings, the unwrapping of document/literal operations, MIME parts,
// headers and faults, name-derived GUIDs, and errors on bad documents.
#include "SchemaTestSupport.h"
#include "webserviceeditors/MessageDigest_5.h"
#include "webserviceeditors/WSDLImpWriter.h"
#include "webserviceeditors/WSDLImporter.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// The path is joined as plain text and not normalised, because several tests compare it literally
// with feedback lines and error messages.
QString wsdl(const QString& name) { return QStringLiteral(KX_WSE_TEST_DIR "/wsdl/") + name; }

// Every test starts from the default options and leaves them so.
class WSDLImport : public ::testing::Test {
protected:
    void SetUp() override { wstest::feedback().clear(); }
    // The types of each import are cleaned up only here, so a test can go on using the types and
    // operations of an earlier import after it has made another.
    void TearDown() override
    {
        for (const auto& importer : held_) CleanupTypes(importer->GetWSDLTypes());
    }
    // With no stream given, the document is read from its location. The importer is remembered
    // after the call has returned, so an import that throws leaves nothing in held_.
    IPtr<IWSDLImporter> import(const QString& location, TImporterFlags flags = {}, PWSDLImportInfo info = nullptr)
    {
        IPtr<IWSDLImporter> importer = ImportWSDL(location, nullptr, wstest::recordFeedback, flags,
                                                  WSDLImpWriter::GetOutFileName(location), {}, {}, {}, 5000, info);
        held_.push_back(importer);
        return importer;
    }
    // Imports a document from memory; the name only stands in for its location. The buffer must be
    // open for reading before the call, and it lives no longer than this function.
    IPtr<IWSDLImporter> importText(const QByteArray& text, const QString& name = QStringLiteral("memory.wsdl"))
    {
        QBuffer buffer;
        buffer.setData(text);
        buffer.open(QIODevice::ReadOnly);
        IPtr<IWSDLImporter> importer =
            ImportWSDL(name, &buffer, wstest::recordFeedback, {}, QStringLiteral("memory"), {}, {}, {}, 5000, nullptr);
        held_.push_back(importer);
        return importer;
    }
    std::vector<IPtr<IWSDLImporter>> held_;
    wstest::DefaultOptions options_;
};

// Finds the nth operation of a name, counted from 0 over all port types. The count goes down only
// when the name matches, so other operations do not use it up: for nth 1 the first match brings it
// to 0 and the second is returned. Answers a null pointer when there are too few.
IPtr<IWSDLOperation> operation(const IPtr<IWSDLImporter>& importer, const QString& name, int nth = 0)
{
    for (const auto& pt : importer->GetPortTypes())
        for (const auto& op : pt->GetOperations())
            if (op->GetName() == name && nth-- == 0) return op;
    return {};
}

// "name:kind" of each part, e.g. "symbol:pIn".
QStringList signature(const IWSDLPartArray& parts)
{
    // The order of the parts is kept, so a comparison with the result also checks the order of the
    // parameters.
    QStringList r;
    for (const auto& p : parts) r << p->GetName() + QLatin1Char(':') + PartTypeStr(p->GetPartKind());
    return r;
}

// Answers the first type of that name in any namespace, or a null pointer. Tests that go on to use
// the result rely on the name being there.
IPtr<IWSDLType> typeNamed(const IPtr<IWSDLImporter>& importer, const QString& name)
{
    for (const auto& t : importer->GetTypes())
        if (t->GetName() == name) return t;
    return {};
}

// ---- digests and GUIDs

TEST(MessageDigest5, StandardDigestsAndTextForms)
{
    // A new object is ready for use: with nothing added it gives the digest of the empty input.
    // Each later digest on the same object begins with Init.
    IPtr<IMD5> md5 = GetMD5();
    EXPECT_EQ(md5->AsString(), "D41D8CD98F00B204E9800998ECF8427E");
    md5->Init();
    md5->Update(QStringLiteral("abc"));
    EXPECT_EQ(md5->AsString(), "900150983CD24FB0D6963F7D28E17F72");
    md5->Init();
    md5->Update(QStringLiteral("abc"));
    // The text form keeps the bytes in the order of the digest and only adds braces and hyphens:
    // 90015098 stays 90015098.
    EXPECT_EQ(md5->AsGUID(), "{90015098-3CD2-4FB0-D696-3F7D28E17F72}");
    md5->Init();
    md5->Update(QStringLiteral("abc"));
    TMD5Digest d;
    md5->Final(d);
    // The binary form reads the first three fields with the low byte first, so 90 01 50 98 becomes
    // 98500190, 3C D2 becomes D23C and 4F B0 becomes B04F. The last eight bytes keep their order.
    // The two forms thus give different GUIDs for one digest and cannot be swapped.
    EXPECT_EQ(DigestToGUID(d).toString(), "{98500190-D23C-B04F-D696-3F7D28E17F72}");

    // Padding into one or two extra blocks, pieces of any size, UTF-8.
    for (int length : {1, 55, 56, 63, 64, 65, 127, 128, 1000}) {
        // MD5 adds one marker byte and eight bytes of length. With 55 bytes that makes exactly one
        // block of 64, while 56 bytes already need a second one; the lengths sit on both sides of
        // such edges.
        const QByteArray bytes(length, 'x');
        IPtr<IMD5> pieces = GetMD5();
        // Pieces of seven bytes do not divide a block evenly, so some straddle its end. For 64
        // bytes there are nine full pieces and a last one of a single byte, which the minimum cuts
        // to size.
        for (int at = 0; at < length; at += 7)
            pieces->Update(bytes.constData() + at, std::size_t(std::min(7, length - at)));
        EXPECT_EQ(pieces->AsString(),
                  QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper()))
            << length;
    }
    md5->Init();
    md5->Update(QStringLiteral("Préférence€"));
    // The expected value is the digest of the UTF-8 bytes, so a change to another encoding of the
    // text would show here, though not with plain "abc".
    EXPECT_EQ(md5->AsString(), QString::fromLatin1(QCryptographicHash::hash(QStringLiteral("Préférence€").toUtf8(),
                                                                            QCryptographicHash::Md5)
                                                       .toHex()
                                                       .toUpper()));
}

TEST(MessageDigest5, PortTypeGUIDFollowsTheNames)
{
    // The same five names must give the same GUID each time, and a change in the service or the
    // port alone must give another.
    const TGUID a = PortTypeGUID("P", "urn:x", "B", "S", "Port");
    EXPECT_EQ(a, PortTypeGUID("P", "urn:x", "B", "S", "Port"));
    EXPECT_FALSE(a == PortTypeGUID("P", "urn:x", "B", "S2", "Port"));
    EXPECT_FALSE(a == PortTypeGUID("P", "urn:x", "B", "S", "Port2"));
    IPtr<IMD5> md5 = GetMD5();
    // Spells out the text that is hashed. Labels, commas and blanks count as much as the names:
    // altering any of them would change the GUID of each interface generated from then on.
    md5->Update(QStringLiteral("Name(P), Namespace(urn:x), BindingName(B), Service(S), Port(Port)"));
    TMD5Digest d;
    md5->Final(d);
    EXPECT_EQ(a, DigestToGUID(d));
}

// ---- names

TEST(WSDLImportNames, ValidIdentAndOutFileName)
{
    // Each character other than an ASCII letter, a digit or an underscore becomes one underscore;
    // the accented letter gives one although it takes two bytes in UTF-8. A leading digit is kept
    // behind an added underscore, and an empty name becomes a lone one.
    const std::pair<const char*, const char*> idents[] = {
        {"2getQuote", "_2getQuote"},
        {"stock-quote.service", "stock_quote_service"},
        {"", "_"},
        {"Already_OK9", "Already_OK9"},
        {"é", "_"},
        {"a b", "a_b"},
    };
    for (const auto& [in, out] : idents) EXPECT_EQ(WSDLImpWriter::GetValidIdent(QString::fromUtf8(in)), out) << in;
    // The name is the last piece of the location, without query or fragment and cut at its first
    // dot, so "Orders.v2.wsdl" gives "Orders". A slash at the end is passed over, and colons and
    // backslashes separate pieces as well.
    const std::pair<const char*, const char*> files[] = {
        {"http://example.invalid/StockQuote.asmx?wsdl", "StockQuote"},
        {"/home/user/services/Weather.wsdl", "Weather"},
        {"C:\\wsdl\\Orders.v2.wsdl", "Orders"},
        {"http://example.invalid/svc/", "svc"},
        {"urn:x:Thing#frag", "Thing"},
        {"Plain", "Plain"},
    };
    for (const auto& [in, out] : files) EXPECT_EQ(WSDLImpWriter::GetOutFileName(in), out) << in;
}

// ---- document/literal wrapped

TEST_F(WSDLImport, DocumentLiteralIsUnwrapped)
{
    IPtr<IWSDLImporter> importer = import(wsdl("StockQuote.wsdl"));
    EXPECT_EQ(importer->GetDefName(), "StockQuote");
    EXPECT_EQ(importer->GetEncoding(), "UTF-8");
    EXPECT_EQ(importer->GetVersion(), "1.0");
    // An assertion and not an expectation, because front() on an empty list is undefined.
    ASSERT_EQ(importer->GetPortTypes().size(), 1u);
    const IPtr<IWSDLPortType> pt = importer->GetPortTypes().front();
    EXPECT_EQ(pt->GetBinding(), "StockQuoteBinding");
    EXPECT_EQ(pt->GetService(), "StockQuoteService");
    EXPECT_EQ(pt->GetPort(), "StockQuotePort");
    EXPECT_EQ(pt->GetURL(), "http://quotes.example.invalid/StockQuote.asmx");
    EXPECT_TRUE(pt->GetPortTypeFlags().contains(PortTypeFlags::ptfWasUnwrapped));
    // The unwrapped interface is marked as document style, and the plain SOAP 1.1 address is used
    // without the flag for version 1.2.
    EXPECT_TRUE(pt->GetInvokeOptions() & InvokeOption::ioDocument);
    EXPECT_FALSE(pt->GetInvokeOptions() & InvokeOption::ioSOAP12);
    // GetA/GetB actions with a common prefix share one templated action.
    EXPECT_EQ(pt->GetSOAPAction(), "urn:example:stockquote/%operationName%");
    // One template covers all operations, so it can be registered as the default action instead of
    // a list.
    EXPECT_TRUE(pt->GetHasDefaultSOAPAction());
    EXPECT_EQ(pt->GetGUID(), PortTypeGUID("StockQuotePortType", "urn:example:stockquote", "StockQuoteBinding",
                                          "StockQuoteService", "StockQuotePort"));
    EXPECT_EQ(WriteFactory(pt), FactProcType::ftWSDLURL);

    const IPtr<IWSDLOperation> quote = operation(importer, "GetQuote");
    // The members of the request wrapper become the parameters, in their order, and the only
    // member of the response wrapper becomes the return value.
    EXPECT_EQ(signature(quote->GetParts()), QStringList({"symbol:pIn", "currency:pIn", "Result:pReturn"}));
    // The wrapper is no longer among the parts but can still be reached from the operation, and
    // its type is marked as one that only wraps parameters.
    EXPECT_EQ(quote->GetInputWrapper()->GetName(), "parameters");
    EXPECT_EQ(quote->GetInputWrapper()->GetDataType()->GetTypeFlag(), WSDLTypeFlag::wfLiteralParam);
    // A member in both wrappers with the same name and type becomes in-out;
    // the unbounded member an array.
    const IPtr<IWSDLOperation> history = operation(importer, "GetHistory");
    EXPECT_EQ(signature(history->GetParts()), QStringList({"symbol:pInOut", "days:pIn", "quotes:pReturn"}));
    // The array type does not exist in the schema. It is made by the importer and named after its
    // element type.
    EXPECT_EQ(history->GetParts()[2]->GetDataType()->GetName(), "Array_Of_Quote");
    EXPECT_EQ(history->GetParts()[2]->GetDataType()->GetDataKind(), WSDLTypeKind::wtArray);

    // The simple-typed header gets a wrapper class with one member "Value".
    ASSERT_EQ(quote->GetHeaders().size(), 1u);
    const IPtr<IWSDLType> header = quote->GetHeaders().front()->GetDataType();
    EXPECT_EQ(header->GetName(), "session");
    EXPECT_EQ(header->GetDataKind(), WSDLTypeKind::wtClass);
    EXPECT_EQ(header->GetSerializerOpt(), TSerializationOptions(1u << 4));
    ASSERT_EQ(header->GetMembers().size(), 1u);
    EXPECT_EQ(header->GetMembers().front()->GetName(), "Value");
    EXPECT_EQ(header->GetMembers().front()->GetDataType()->GetName(), "string");
    ASSERT_EQ(quote->GetFaults().size(), 1u);
    EXPECT_EQ(quote->GetFaults().front()->GetName(), "UnknownSymbol");
    EXPECT_EQ(quote->GetFaults().front()->GetDataType()->GetTypeFlag(), WSDLTypeFlag::wfFault);
    // A fault is in no parameter list, so its type has to be marked as used separately.
    EXPECT_TRUE(quote->GetFaults().front()->GetDataType()->GetIsUsed());

    // Types from the imported schema and its chameleon include.
    ASSERT_TRUE(typeNamed(importer, "Quote"));
    // Compares the objects themselves and not their names: the base must be the very type found in
    // the list, not a second one of the same name.
    EXPECT_EQ(typeNamed(importer, "Quote")->GetBaseType(), typeNamed(importer, "Stamped"));
    // A chameleon include is a schema without a target namespace of its own; its types take on the
    // namespace of the schema that includes it.
    EXPECT_EQ(typeNamed(importer, "Stamped")->GetNamespace(), "urn:example:quotes");
    EXPECT_EQ(typeNamed(importer, "Stamped")->GetDataKind(), WSDLTypeKind::wtClass);
    EXPECT_TRUE(
        importer->GetOptions().containsAll({WSDLImporterOpts::woHasDocStyle, WSDLImporterOpts::woHasLiteralUse}));
    // The fixture is meant to import without complaint, so the warnings themselves are printed if
    // there are some.
    EXPECT_TRUE(importer->GetWarningList().isEmpty()) << importer->GetWarningList().join('\n').toStdString();

    // The same document again: the same GUID; with true GUIDs a fresh one.
    EXPECT_EQ(import(wsdl("StockQuote.wsdl"))->GetPortTypes().front()->GetGUID(), pt->GetGUID());
    Global_WSDLGenFlags << WSDLGenFlags::wfGenTrueGUIDs;
    // Imported twice more with this flag: the GUID must differ from the one derived from the names
    // and also from one import to the next.
    const TGUID fresh = import(wsdl("StockQuote.wsdl"))->GetPortTypes().front()->GetGUID();
    EXPECT_FALSE(fresh == pt->GetGUID());
    EXPECT_FALSE(fresh == import(wsdl("StockQuote.wsdl"))->GetPortTypes().front()->GetGUID());
}

TEST_F(WSDLImport, WrappersKeptWithoutUnwinding)
{
    // The option has to be taken out before the import, because that is when the operations are
    // unwrapped.
    Global_WSDLGenFlags >> WSDLGenFlags::wfUnwindLiteralParameters;
    IPtr<IWSDLImporter> importer = import(wsdl("StockQuote.wsdl"));
    const IPtr<IWSDLPortType> pt = importer->GetPortTypes().front();
    EXPECT_FALSE(pt->GetPortTypeFlags().contains(PortTypeFlags::ptfWasUnwrapped));
    EXPECT_TRUE(pt->GetInvokeOptions() & InvokeOption::ioLiteral);
    const IPtr<IWSDLOperation> quote = operation(importer, "GetQuote");
    // Both wrappers stay whole and keep the part name from their messages, so the parameter and
    // the return value carry the same name.
    EXPECT_EQ(signature(quote->GetParts()), QStringList({"parameters:pIn", "parameters:pReturn"}));
    // Request and response wrapper must carry the same serialization option, since both are now
    // passed as objects.
    EXPECT_EQ(typeNamed(importer, "GetQuote")->GetSerializerOpt(), TSerializationOptions(1u << 3));
    EXPECT_EQ(typeNamed(importer, "GetQuoteResponse")->GetSerializerOpt(), TSerializationOptions(1u << 3));
}

TEST_F(WSDLImport, StrictlyOutMembersRefuseUnwrapping)
{
    IPtr<IWSDLImporter> importer = import(wsdl("Weather12.wsdl"));
    const IPtr<IWSDLOperation> op = operation(importer, "Forecast");
    // The response has two members that only go out, low and high. A function can return just one
    // value, so without out parameters the operation keeps its wrappers and records the reason.
    EXPECT_EQ(op->GetCannotUnwrap(), TCannotUnwrap{CannotUnwrap::cuMoreThanOneStrictlyOutMembersWereFound});
    EXPECT_EQ(signature(op->GetParts()), QStringList({"parameters:pIn", "parameters:pReturn"}));
    const IPtr<IWSDLPortType> pt = importer->GetPortTypes().front();
    EXPECT_TRUE(pt->GetInvokeOptions() & InvokeOption::ioLiteral);
    // Wrappers marked for literal serialization with both members.
    EXPECT_EQ(typeNamed(importer, "Forecast")->GetSerializerOpt(), TSerializationOptions(1u << 3));

    // With out parameters allowed the same document can be unwrapped. It is imported again because
    // the choice is made during the import and the operations read before do not change.
    Global_WSDLGenFlags << WSDLGenFlags::wfAllowOutParameters;
    importer = import(wsdl("Weather12.wsdl"));
    EXPECT_EQ(signature(operation(importer, "Forecast")->GetParts()),
              QStringList({"city:pInOut", "low:pOut", "high:pOut"}));
}

// ---- bindings, versions, overloads, MIME, application server

TEST_F(WSDLImport, SoapVersionWalk)
{
    // With no version forced, the 1.2 address of this document is used and the interface is marked
    // accordingly.
    IPtr<IWSDLImporter> importer = import(wsdl("Weather12.wsdl"));
    IPtr<IWSDLPortType> pt = importer->GetPortTypes().front();
    EXPECT_EQ(pt->GetURL(), "http://weather.example.invalid/Weather.asmx");
    EXPECT_TRUE(pt->GetInvokeOptions() & InvokeOption::ioSOAP12);
    EXPECT_EQ(operation(importer, "Forecast")->GetSOAPAction(), "urn:example:weather/Forecast");

    // A SOAP 1.1-only document forced to 1.2: no URL, version 2.
    Global_WSDLGenFlags << WSDLGenFlags::wfForceSOAP12;
    pt = import(wsdl("StockQuote.wsdl"))->GetPortTypes().front();
    // The address belongs to the version that was not asked for, so it is left empty. The service
    // name is still found, and the factory kind stays the same as with an address.
    EXPECT_EQ(pt->GetURL(), "");
    EXPECT_EQ(pt->GetService(), "StockQuoteService");
    EXPECT_TRUE(pt->GetInvokeOptions() & InvokeOption::ioSOAP12);
    EXPECT_EQ(WriteFactory(pt), FactProcType::ftWSDLURL);
    // The two flags exclude each other in meaning, so the first goes before the second is set.
    Global_WSDLGenFlags >> WSDLGenFlags::wfForceSOAP12;
    Global_WSDLGenFlags << WSDLGenFlags::wfForceSOAP11;
    pt = import(wsdl("Weather12.wsdl"))->GetPortTypes().front();
    // The mirror case: a document for 1.2 forced to 1.1 loses its address and its 1.2 mark.
    EXPECT_EQ(pt->GetURL(), "");
    EXPECT_FALSE(pt->GetInvokeOptions() & InvokeOption::ioSOAP12);
}

TEST_F(WSDLImport, RpcEncodedOverloads)
{
    IPtr<IWSDLImporter> importer = import(wsdl("Inventory.wsdl"));
    const IPtr<IWSDLPortType> pt = importer->GetPortTypes().front();
    // Both operations are called Count, so each must be paired with its own entry in the binding;
    // the differing actions show that they are not mixed up.
    EXPECT_EQ(operation(importer, "Count", 0)->GetSOAPAction(), "urn:example:inventory#Count1");
    EXPECT_EQ(operation(importer, "Count", 1)->GetSOAPAction(), "urn:example:inventory#Count2");
    EXPECT_EQ(signature(operation(importer, "Count", 1)->GetParts()),
              QStringList({"sku:pIn", "shelf:pIn", "count:pReturn"}));
    // The actions end in Count1 and Count2 while the operation is called Count, so no common
    // template fits. They are listed instead in the order of the operations, each with a bar in
    // front.
    EXPECT_EQ(pt->GetSOAPAction(),
              "|urn:example:inventory#ListItems|urn:example:inventory#Count1|urn:example:inventory#Count2");
    EXPECT_TRUE(pt->GetHasAllSOAPActions());
    EXPECT_EQ(pt->GetNamespace(), "urn:example:inventory");
    // Neither flag may be set for an interface in rpc style with encoded messages.
    EXPECT_FALSE(pt->GetInvokeOptions() & (InvokeOption::ioDocument | InvokeOption::ioLiteral));
    // An rpc operation has its parameters directly in the message, so there is nothing to unwrap
    // and that is not counted as a failure.
    EXPECT_EQ(operation(importer, "ListItems")->GetUnwrapStatus(true), UnwrapStatus::usNotReq);
    // The SOAP-encoded array.
    const IPtr<IWSDLType> items = typeNamed(importer, "ArrayOfItem");
    EXPECT_EQ(items->GetDataKind(), WSDLTypeKind::wtArray);
    EXPECT_EQ(items->GetBaseType()->GetName(), "Item");
}

TEST_F(WSDLImport, MimePartsBecomeAttachments)
{
    IPtr<IWSDLImporter> importer = import(wsdl("Photos.wsdl"));
    const IPtr<IWSDLOperation> upload = operation(importer, "Upload");
    // The part sent as an attachment keeps its place between the others. Only its type is changed,
    // while the title in the body remains a string.
    EXPECT_EQ(signature(upload->GetParts()), QStringList({"title:pIn", "image:pIn", "id:pReturn"}));
    EXPECT_EQ(upload->GetParts()[1]->GetDataType()->GetName(), "TSOAPAttachment");
    EXPECT_EQ(upload->GetParts()[0]->GetDataType()->GetName(), "string");
    // The attachment type comes from the runtime and not from the document, so it must already
    // carry its type information.
    EXPECT_TRUE(upload->GetParts()[1]->GetDataType()->GetTypeInfo());
    // rpc/literal.
    EXPECT_TRUE(importer->GetPortTypes().front()->GetInvokeOptions() & InvokeOption::ioLiteral);
    // Literal messages in rpc style have no wrapper either, so the answer is the same as for the
    // encoded ones.
    EXPECT_EQ(upload->GetUnwrapStatus(true), UnwrapStatus::usNotReq);
}

TEST_F(WSDLImport, ApplicationServerInterface)
{
    QByteArray ops, bindingOps;
    // Declares all operations of the application server interface and one more. The interface is
    // recognised by its operations, and the extra one shows what is left over.
    for (const QString& name : AppServerSOAPOperations() + QStringList{"Extra"}) {
        ops += QStringLiteral("<operation name='%1'><input message='tns:M'/><output message='tns:M'/></operation>")
                   .arg(name)
                   .toUtf8();
        bindingOps += QStringLiteral("<operation name='%1'><soap:operation soapAction='urn:as#%1'/></operation>")
                          .arg(name)
                          .toUtf8();
    }
    // The document has a binding but no service, and all operations share one message for input
    // and output.
    const QByteArray text =
        "<definitions xmlns='http://schemas.xmlsoap.org/wsdl/' xmlns:soap='http://schemas.xmlsoap.org/wsdl/soap/'"
        " xmlns:xsd='http://www.w3.org/2001/XMLSchema' xmlns:tns='urn:as' targetNamespace='urn:as'>"
        "<message name='M'><part name='v' type='xsd:string'/></message>"
        "<portType name='IDataModule'>"
        + ops
        + "</portType>"
          "<binding name='B' type='tns:IDataModule'><soap:binding style='rpc'/>"
        + bindingOps
        + "</binding>"
          "</definitions>";
    IPtr<IWSDLImporter> importer = importText(text);
    const IPtr<IWSDLPortType> pt = importer->GetPortTypes().front();
    EXPECT_EQ(pt->GetBaseInterfaceName(), "IAppServerSOAP");
    // The operations that come with the base interface are dropped, so that the generated
    // interface does not declare them a second time.
    ASSERT_EQ(pt->GetOperationCount(), 1);
    EXPECT_EQ(pt->GetOperations().front()->GetName(), "Extra");
    // The same part is in the input and the output with the same name and type, so it becomes a
    // single in-out parameter and not a parameter and a result.
    EXPECT_EQ(signature(pt->GetOperations().front()->GetParts()), QStringList({"v:pInOut"}));
    EXPECT_TRUE(pt->GetInvokeOptions() & InvokeOption::ioHasAppServer);
    EXPECT_TRUE(importer->GetOptions().contains(WSDLImporterOpts::woHasSOAPDM));
    EXPECT_EQ(WriteFactory(pt), FactProcType::ftNone);
    // No binding with a service: the first binding; no URL.
    EXPECT_EQ(pt->GetBinding(), "B");
    EXPECT_EQ(pt->GetURL(), "");
}

// ---- imports and feedback

TEST_F(WSDLImport, ImportedDocumentsAndSchemasOnce)
{
    IPtr<IWSDLImporter> importer = import(wsdl("imports/Orders.wsdl"));
    const QString dir = wsdl("imports/");
    // The exact lines in the exact order. After the schema is done, later references to it are
    // only skipped. The port document refers back to Orders.wsdl, which is skipped too, so the
    // circle of imports ends.
    const QStringList expected{
        "Import : " + dir + "OrderTypes.xsd\r\n", "Import : " + dir + "OrderTypes.xsd\r\n",
        "Done   : " + dir + "OrderTypes.xsd\r\n", "Import : " + dir + "OrdersPort.wsdl\r\n",
        "(Skip) : " + dir + "OrderTypes.xsd\r\n", "(Skip) : " + dir + "Orders.wsdl\r\n",
        "(Skip) : " + dir + "OrderTypes.xsd\r\n",
    };
    EXPECT_EQ(wstest::feedback(), expected);
    const IPtr<IWSDLPortType> pt = importer->GetPortTypes().front();
    EXPECT_EQ(pt->GetName(), "OrderPortType");
    // The service of the importing document serves the imported binding.
    EXPECT_EQ(pt->GetURL(), "http://orders.example.invalid/soap");
    EXPECT_EQ(signature(operation(importer, "Place")->GetParts()),
              QStringList({"customer:pIn", "lines:pIn", "orderId:pReturn"}));
    // A pure collection becomes an array.
    EXPECT_EQ(typeNamed(importer, "LineList")->GetDataKind(), WSDLTypeKind::wtArray);
    const IPtr<IProcessedTracker> list = importer->GetImportList();
    QStringList names;
    for (int i = 0; i < list->GetCount(); ++i) names << list->GetItem(i);
    // Each document is in the list once, however often it was referred to, and the order is not
    // that of the feedback.
    EXPECT_EQ(names, QStringList({dir + "Orders.wsdl", dir + "OrdersPort.wsdl", dir + "OrderTypes.xsd"}));

    // The list still holds the lines of the first import, so it has to be emptied before the quiet
    // one can be shown to add none.
    wstest::feedback().clear();
    Global_WSDLGenFlags << WSDLGenFlags::wfQuietMode;
    import(wsdl("imports/Orders.wsdl"));
    EXPECT_EQ(wstest::feedback(), QStringList());
}

TEST_F(WSDLImport, SelfImportAndSkippedSchemas)
{
    IPtr<IWSDLImporter> importer = import(wsdl("SelfImport.wsdl"));
    // The document counts as processed before its own imports are followed; otherwise it would
    // import itself without end.
    EXPECT_EQ(wstest::feedback(), QStringList({"(Skip) : " + wsdl("SelfImport.wsdl") + "\r\n"}));
    EXPECT_TRUE(importer->GetPortTypes().empty());
    EXPECT_EQ(importer->GetDefName(), "SelfImport");

    // A schema location in SkipURLs (any case) is not read.
    wstest::feedback().clear();
    TWSDLImportInfo info;
    // The entry has the file name in capitals while the document has it in small letters. The
    // feedback below uses the document's spelling.
    info.SkipURLs << wsdl("xsd/QUOTES.xsd");
    importer = import(wsdl("StockQuote.wsdl"), {}, &info);
    EXPECT_TRUE(wstest::feedback().contains("(Skip) : " + wsdl("xsd/quotes.xsd") + "\r\n"))
        << wstest::feedback().join('\n').toStdString();
    // The messages still refer to Quote, so the type is in the list, but without the schema it has
    // no definition.
    EXPECT_EQ(typeNamed(importer, "Quote")->GetDataKind(), WSDLTypeKind::wtNotDefined);
}

TEST_F(WSDLImport, SchemaOnlyImport)
{
    // The flag says that the location is a schema and not a WSDL document, so there are no
    // bindings or port types to read.
    IPtr<IWSDLImporter> importer = import(wsdl("imports/OrderTypes.xsd"), {ImporterFlag::ifImportXMLSchema});
    EXPECT_TRUE(importer->GetPortTypes().empty());
    EXPECT_TRUE(importer->GetOptions().contains(WSDLImporterOpts::woHasLiteralUse));
    const IPtr<IWSDLType> line = typeNamed(importer, "Line");
    ASSERT_TRUE(line);
    // No operation refers to the type, so it is not marked as used. That alone must not make
    // SkipType drop it, as the next checks show.
    EXPECT_FALSE(line->GetIsUsed());
    // Without port types every type is kept; with SkipAll the undefined go.
    EXPECT_FALSE(importer->SkipType(line, false));
    EXPECT_FALSE(importer->SkipType(line, true));
    const IPtr<IWSDLType> str = typeNamed(importer, "string");
    // A built-in type like string has no definition in the document, so it is the example for
    // types that only the stricter form of the call leaves out.
    EXPECT_EQ(str->GetDataKind(), WSDLTypeKind::wtNotDefined);
    EXPECT_FALSE(importer->SkipType(str, false));
    EXPECT_TRUE(importer->SkipType(str, true));
}

// A bad document is never imported in silence: the import fails with the
// error, with feedback or without (quiet mode), and the command-line
// importer exits non-zero with the error on its error output.
TEST_F(WSDLImport, BadDocumentsGiveClearErrors)
{
    // One bad document and the pieces of text that must all be in its error; their order is not
    // checked.
    struct Case {
        const char* file;
        QStringList mustHold;
    };
    const QString derives = QStringLiteral(" derives from itself: ");
    const Case cases[] = {
        {"NotWsdl.xml",
         {"*Error*: '" + wsdl("NotWsdl.xml")
          + "' - Missing <definition> node of namespace \"http://schemas.xmlsoap.org/wsdl/\""}},
        {"Malformed.wsdl", {wsdl("Malformed.wsdl"), "line 4"}},
        {"Dangling.wsdl", {wsdl("Dangling.wsdl"), "tns:Nowhere", "not defined"}},
        {"NoSuchFile.wsdl", {"NoSuchFile.wsdl"}},
        // Derivation cycles, each named with its types.
        {"CycleSelf.wsdl",
         {"*Error*: '" + wsdl("CycleSelf.wsdl") + "' - The type \"Item\" {urn:example:cycleself}" + derives
          + "\"Item\" {urn:example:cycleself} -> \"Item\" {urn:example:cycleself}"}},
        {"CycleMutual.wsdl",
         {wsdl("CycleMutual.wsdl"), derives, "\"Item\" {urn:example:cyclemutual}",
          "\"Part\" {urn:example:cyclemutual}"}},
        {"CycleSimple.wsdl",
         {wsdl("CycleSimple.wsdl"), "The type \"Code\" {urn:example:cyclesimple}" + derives
                                        + "\"Code\" {urn:example:cyclesimple} -> \"Code\" {urn:example:cyclesimple}"}},
        {"CycleChain.wsdl",
         {wsdl("CycleChain.wsdl"), derives, "\"Item\" {urn:example:cyclechain}", "\"Base\" {urn:example:cyclechain}",
          "\"Root\" {urn:example:cyclechain}"}},
        // A schema import that fails.
        {"MissingSchema.wsdl",
         {"*Error*: '" + wsdl("MissingSchema.wsdl") + "' - A schema could not be imported: ", "NoSuchSchema.xsd"}},
    };
    // Quiet comes second because the flag is only added and stays set for the rest of the test.
    for (const bool quiet : {false, true}) {
        if (quiet) Global_WSDLGenFlags << WSDLGenFlags::wfQuietMode;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.file) + (quiet ? " quiet" : ""));
            // The import must throw. Without the failure in the body, a document that came in
            // without error would pass unnoticed.
            try {
                import(wsdl(c.file));
                ADD_FAILURE() << c.file << " imported";
            } catch (const Exception& e) {
                for (const QString& part : c.mustHold)
                    EXPECT_TRUE(e.Message().contains(part)) << e.Message().toStdString();
            }
            QProcess tool;
            QStringList args{wsdl(c.file)};
            // The tool runs in a process of its own and does not see the flags set here, so the
            // quiet mode has to be passed on its command line.
            if (quiet) args.prepend(QStringLiteral("-quiet"));
            tool.start(QStringLiteral(KX_WSDLIMP), args);
            // Exit status and output mean something only once the process has ended, so the test
            // stops here if it was not started or did not finish.
            ASSERT_TRUE(tool.waitForFinished(60000));
            // An exit code is only valid after a normal end, so a crash is told apart from a
            // reported error first.
            EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(tool.exitCode(), 1);
            const QString err = QString::fromUtf8(tool.readAllStandardError());
            for (const QString& part : c.mustHold) EXPECT_TRUE(err.contains(part)) << err.toStdString();
            // The error must go to the error output alone, so nothing may appear on the standard
            // output, in quiet mode or not.
            EXPECT_TRUE(tool.readAllStandardOutput().isEmpty());
        }
    }
}

// ---- services of the importer

TEST_F(WSDLImport, CreateSerializerAndSelection)
{
    IPtr<IWSDLImporter> importer = import(wsdl("StockQuote.wsdl"));
    const IPtr<IWSDLType> decimal = typeNamed(importer, "decimal");
    // Makes a class "Money" around the decimal type, with the one member "Value". The last
    // argument asks for references to decimal to be moved over to the new class.
    const IPtr<IWSDLType> wrapper = importer->CreateSerializer(decimal, "Money", "urn:m", "Value", 1u << 4, true);
    EXPECT_EQ(wrapper->GetDataKind(), WSDLTypeKind::wtClass);
    EXPECT_TRUE(wrapper->GetXMLItemInfo().contains(XMLItemInfo::xtiFakeAliasType));
    // The same name and namespace answer the wrapper that is already there, so a type is not
    // wrapped twice.
    EXPECT_EQ(wrapper, importer->CreateSerializer(decimal, "Money", "urn:m", "Value", 1u << 4, false));
    // References to the base type now go to the wrapper.
    const IPtr<IWSDLType> quote = typeNamed(importer, "Quote");
    bool found = false;
    // Looks the member up by name and compares the type object itself, which does not depend on
    // where price stands in the class.
    for (const auto& m : quote->GetMembers()) found = found || (m->GetName() == "price" && m->GetDataType() == wrapper);
    EXPECT_TRUE(found);

    importer->SelectItem(IPtr<IWSDLItem>(quote.get()));
    EXPECT_TRUE(quote->GetSelected());
    // Only one item is selected at a time, even across kinds: choosing an operation takes the
    // selection away from the type.
    importer->SelectItem(IPtr<IWSDLItem>(operation(importer, "GetQuote").get()));
    EXPECT_FALSE(quote->GetSelected());
    EXPECT_TRUE(operation(importer, "GetQuote")->GetSelected());

    // The arguments fill the placeholders in order, and the new text is added at the end of the
    // list.
    importer->AddWarning(QStringLiteral("%s and %s"), {"a", "b"});
    EXPECT_EQ(importer->GetWarningList().last(), "a and b");
}

TEST(WSDLInterfaces, SubstituteStrings)
{
    // Only the first occurrence is replaced, so the second GetA stays.
    EXPECT_EQ(SubstituteStrings("urn:GetA/GetA", "GetA", "%operationName%"), "urn:%operationName%/GetA");
    EXPECT_EQ(SubstituteStrings("abc", "x", "y"), "abc");
    // An empty search text leaves the input unchanged instead of matching at each position.
    EXPECT_EQ(SubstituteStrings("abc", "", "y"), "abc");
}

} // namespace
