// The Pascal unit writer: whole units of the import fixtures against golden
// files and compiled by fpc against the runtime's stub units, the layout
// rules one by one, escaping, and hostile names that must still compile.
#include "webserviceeditors/WSDLPasWriter.h"
#include "FpcSupport.h"
#include "GoldenSupport.h"
#include "SchemaTestSupport.h"
#include "WriterTestSupport.h"
#include "webserviceeditors/WSDLImpWriter.h"

#include "hostcore/ProcessRunner.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using wstest::compileUnit;
using wstest::expectGolden;
using wstest::kFixtures;
using wstest::rpcDocument;

// Runs the Pascal unit writer over imported WSDL documents and checks the text it produces. A test
// first sets or clears options in Global_WSDLGenFlags, which is state shared by the whole process,
// and then imports a fixture file or a small document built in memory. unitOf turns the importer
// into a complete unit, which is compared with a golden file or searched for exact fragments,
// blanks and CRLF line ends included. Most tests then hand the same text to fpc under the name the
// writer settled on. Options therefore have to be in place before the import and the write.
class WSDLPasWriterTest : public wstest::WriterFixture {
protected:
    // The whole unit for `importer`, named `outName`.
    static QString unitOf(const IPtr<IWSDLImporter>& importer, const QString& outName, QString* unitName = nullptr)
    {
        TWSDLPasWriter w(importer, outName);
        w.WriteIntf();
        // The writer may change the requested name, as "1st" becomes "_1st", so callers that
        // compile need this name and not the one they passed in.
        if (unitName) *unitName = w.OutFile();
        return w.DataToString();
    }
    // An empty error text counts as success. GTEST_SKIP returns from this helper only, so a
    // missing compiler marks the test as skipped while the calling test body carries on with its
    // next statement; checks made before the call keep their results.
    void expectCompiles(const QString& unitName, const QString& text)
    {
        bool skipped = false;
        const QString errors = compileUnit(unitName, text.toUtf8(), &skipped);
        if (skipped) GTEST_SKIP() << "fpc or the stub units are not there (KX_FPC, KX_SOAPSTUBS)";
        EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
    }
};

// ---- whole units

TEST_F(WSDLPasWriterTest, FixturesMatchGoldenFilesAndCompile)
{
    for (const char* fixture : wstest::kWriterFixtures) {
        for (const wstest::WriterVariant& v : wstest::kWriterVariants) {
            // Golden comparison and compilation both report under this trace, so a failure names
            // the fixture and the variant it came from.
            SCOPED_TRACE(std::string(fixture) + "." + v.suffix);
            // The variant is applied before the import as well as before the write, so both steps
            // run after it.
            v.apply();
            IPtr<IWSDLImporter> importer = import(kFixtures + fixture + QStringLiteral(".wsdl"));
            QString unitName;
            const QString text = unitOf(importer, QString::fromLatin1(fixture) + QStringLiteral("Intf"), &unitName);
            // One golden file exists per pair, named fixture, dot, variant suffix, then ".pas". A
            // change in the writer's layout therefore shows up in several files at once.
            expectGolden(QStringLiteral("%1.%2.pas").arg(fixture, v.suffix), text);
            bool skipped = false;
            const QString errors = compileUnit(unitName, text.toUtf8(), &skipped);
            // GTEST_SKIP would leave the test body here and drop the golden comparisons of the
            // remaining pairs, so a missing compiler only passes over this one check.
            if (!skipped) {
                EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
            }
        }
    }
}

TEST_F(WSDLPasWriterTest, TwoImportsGiveTheSameUnit)
{
    // Each call imports the file afresh. Output that followed something specific to one import,
    // such as the order of pointer values, could differ between the two texts.
    const QString a = unitOf(import(kFixtures + "StockQuote.wsdl"), "StockQuoteIntf");
    const QString b = unitOf(import(kFixtures + "StockQuote.wsdl"), "StockQuoteIntf");
    EXPECT_EQ(a, b);
}

TEST_F(WSDLPasWriterTest, DocumentWithoutBindingsIsACompilableUnit)
{
    QString unitName;
    const QString text =
        unitOf(importText("<definitions xmlns='http://schemas.xmlsoap.org/wsdl/'/>"), "Empty", &unitName);
    // With no binding the comment stands where the interfaces would be, yet the uses clause and
    // the section keywords are still written, since the unit has to compile.
    EXPECT_TRUE(text.contains("uses Soap.InvokeRegistry, Soap.SOAPHTTPClient, System.Types, Soap.XSBuiltIns;\r\n"
                              "\r\n{ No supported Bindings found in document }\r\n\r\nimplementation\r\n"))
        << text.toStdString();
    // The initialization section stays although nothing is registered, and no line break follows
    // the final "end.".
    EXPECT_TRUE(text.endsWith("initialization\r\n\r\nend.")) << text.toStdString();
    expectCompiles(unitName, text);
}

// ---- layout rules

TEST_F(WSDLPasWriterTest, EnumerationsOnOneLineUpToTenValues)
{
    // The operator >> clears a flag and << sets one. Without verbose mode no information comments
    // come between the fragments that are matched as one string below.
    Global_WSDLGenFlags >> WSDLGenFlags::wfVerbose;
    // Builds a string enumeration with the values v0 to v(n-1), so n = 10 ends at v9 and n = 11 at
    // v10.
    auto enumType = [](const char* name, int n) {
        QString values;
        for (int i = 0; i < n; ++i) values += QStringLiteral("<xsd:enumeration value='v%1'/>").arg(i);
        return QStringLiteral(
                   "<xsd:simpleType name='%1'><xsd:restriction base='xsd:string'>%2</xsd:restriction></xsd:simpleType>")
            .arg(QLatin1String(name), values);
    };
    // Both types serve as parameters, so the test does not depend on how unused types are treated.
    // The message names are the operation name plus In and Out, the pattern the other documents
    // here follow too.
    const QString messages =
        "<message name='UseIn'><part name='a' type='tns:Ten'/><part name='b' type='tns:Eleven'/></message>"
        "<message name='UseOut'/>";
    QString unitName;
    const QString text = unitOf(
        importText(rpcDocument(enumType("Ten", 10) + enumType("Eleven", 11), messages, {"Use"})), "Enums", &unitName);
    // Ten values are the most that share a line. The eleventh switches the whole list to one value
    // per line, where each comma keeps a blank after it and the closing parenthesis gets its own
    // line.
    EXPECT_TRUE(text.contains("  {$SCOPEDENUMS ON}\r\n  Ten = (v0, v1, v2, v3, v4, v5, v6, v7, v8, v9);\r\n\r\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("  Eleven = (\r\n      v0, \r\n      v1, \r\n")
                && text.contains("      v10\r\n  );\r\n\r\n"))
        << text.toStdString();
    // The enumerations end the declarations: no epilogue follows them.
    EXPECT_FALSE(text.contains("{$SCOPEDENUMS OFF}")) << text.toStdString();
    expectCompiles(unitName, text);
}

TEST_F(WSDLPasWriterTest, ParameterLinesBreakAtEveryFifthPosition)
{
    Global_WSDLGenFlags >> WSDLGenFlags::wfVerbose;
    auto parts = [](int n) {
        QString r;
        for (int i = 1; i <= n; ++i) r += QStringLiteral("<part name='p%1' type='xsd:int'/>").arg(i);
        return r;
    };
    // Seven returns a value and becomes a function; SixOut has no parts, so Six becomes a
    // procedure. The pair shows the break both in the middle of a list and right after its last
    // parameter.
    const QString messages = "<message name='SevenIn'>" + parts(7)
                             + "</message><message name='SevenOut'><part name='r' type='xsd:int'/></message>"
                               "<message name='SixIn'>"
                             + parts(6) + "</message><message name='SixOut'/>";
    QString unitName;
    const QString text = unitOf(importText(rpcDocument({}, messages, {"Seven", "Six"})), "Params", &unitName);
    const QString head = "    function  Seven(";
    // Continuation lines start under the first parameter. The heading "    function  Seven(" is 20
    // characters long, so 20 blanks are expected; for Six below it is 18.
    const QString indent(head.size(), u' ');
    // The return part stands last in the list, so the break follows p6 (position 5).
    EXPECT_TRUE(text.contains(head
                              + "const p1: Integer; const p2: Integer; const p3: Integer; const p4: Integer; "
                                "const p5: Integer; const p6: Integer; \r\n"
                              + indent + "const p7: Integer): Integer; stdcall;\r\n"))
        << text.toStdString();
    const QString head6 = "    procedure Six(";
    // Positions count from 0, so p6 is at position 5 and the break follows it although no
    // parameter is left. The closing parenthesis then stands alone on the indented line, and no
    // semicolon separator comes before the break.
    EXPECT_TRUE(text.contains(head6
                              + "const p1: Integer; const p2: Integer; const p3: Integer; const p4: Integer; "
                                "const p5: Integer; const p6: Integer\r\n"
                              + QString(head6.size(), u' ') + "); stdcall;\r\n"))
        << text.toStdString();
    expectCompiles(unitName, text);
}

TEST_F(WSDLPasWriterTest, OverloadsAndServerStubs)
{
    Global_WSDLGenFlags >> WSDLGenFlags::wfVerbose;
    Global_WSDLGenFlags << WSDLGenFlags::wfServer;
    const QString messages = "<message name='GetIn'><part name='a' type='xsd:string'/></message>"
                             "<message name='GetOut'><part name='r' type='xsd:double'/></message>"
                             "<message name='Get2In'><part name='n' type='xsd:int'/></message>";
    // The generated document has a single Get; the replacement below adds the second one to the
    // port type only and leaves the binding as it was.
    QByteArray doc = rpcDocument({}, messages, {"Get"});
    // A second operation of the same name with another input message.
    doc.replace(
        "</portType>",
        "<operation name='Get'><input message='tns:Get2In'/><output message='tns:GetOut'/></operation></portType>");
    QString unitName;
    const QString text = unitOf(importText(doc), "Overloads", &unitName);
    // The directive appears in the interface declaration and again in the method body's heading,
    // but stdcall only in the former. The blanks around "overload;" are part of the expected text.
    EXPECT_TRUE(text.contains("    function  Get(const a: string): Double; overload;  stdcall;\r\n"))
        << text.toStdString();
    // The wfServer flag brings in the implementation class, its stub bodies and the
    // RegisterInvokableClass call, so all three are checked together with the overloads.
    EXPECT_TRUE(text.contains("  SvcImpl = class(TInvokableClass, Svc)\r\n  public\r\n    { Svc }\r\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("function SvcImpl.Get(const a: string): Double; overload; \r\nbegin\r\n"
                              "  { TODO - Implement method Get }\r\nend;\r\n\r\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("  InvRegistry.RegisterInvokableClass(SvcImpl);\r\n")) << text.toStdString();
    expectCompiles(unitName, text);
}

TEST_F(WSDLPasWriterTest, TypeRegistrationMovesIntoProceduresAbove400Types)
{
    Global_WSDLGenFlags >> WSDLGenFlags::wfVerbose;
    // Only T0 is referenced by a message. With unused types skipped the remaining classes could
    // drop out, and the type count could not be steered to the limit.
    Global_WSDLGenFlags >> WSDLGenFlags::wfSkipUnusedTypes;
    auto document = [](int classes) {
        QString types;
        for (int i = 0; i < classes; ++i)
            types += QStringLiteral("<xsd:complexType name='T%1'><xsd:sequence><xsd:element name='v' type='xsd:int'/>"
                                    "</xsd:sequence></xsd:complexType>")
                         .arg(i);
        const QString messages =
            "<message name='UseIn'><part name='a' type='tns:T0'/></message><message name='UseOut'/>";
        return rpcDocument(types, messages, {"Use"});
    };
    // The importer's type list also holds the predefined types used.
    const int others = int(importText(document(1))->GetTypes().size()) - 1;
    // These are the two sides of the limit: 400 types are still registered directly in the
    // initialization section, 401 go through procedures. The limit counts all types in the list,
    // not just the classes.
    for (const int count : {400, 401}) {
        SCOPED_TRACE(count);
        IPtr<IWSDLImporter> importer = importText(document(count - others));
        // The rest of the pass depends on hitting the limit exactly, so a wrong count stops the
        // test instead of letting it check the wrong side.
        ASSERT_EQ(int(importer->GetTypes().size()), count);
        QString unitName;
        const QString text = unitOf(importer, "Many", &unitName);
        const int classes = count - others;
        if (count == 400) {
            EXPECT_FALSE(text.contains("RegisterTypeProc"));
            EXPECT_EQ(text.count("RemClassRegistry.RegisterXSClass("), classes);
            continue;
        }
        EXPECT_EQ(text.count("RemClassRegistry.RegisterXSClass("), classes);
        // Procedures of 100 registrations; the first that registers nothing
        // ends the run and is not called.
        const int used = (classes + 99) / 100;
        for (int i = 0; i <= used; ++i)
            EXPECT_TRUE(text.contains(QStringLiteral("procedure RegisterTypeProc%1;\r\nbegin\r\n").arg(i))) << i;
        EXPECT_TRUE(text.contains(
            QStringLiteral("procedure RegisterTypeProc%1;\r\nbegin\r\nend;\r\n\r\ninitialization\r\n").arg(used)));
        // The two leading blanks tell a call from a declaration, where a single blank follows the
        // word "procedure".
        EXPECT_TRUE(text.contains(QStringLiteral("  RegisterTypeProc%1;\r\n").arg(used - 1)));
        EXPECT_FALSE(text.contains(QStringLiteral("  RegisterTypeProc%1;\r\n").arg(used)));
        expectCompiles(unitName, text);
    }
}

TEST_F(WSDLPasWriterTest, UnitName)
{
    const QByteArray doc = rpcDocument(
        "<xsd:complexType name='Svc2'><xsd:sequence/></xsd:complexType>",
        "<message name='UseIn'><part name='a' type='tns:Svc2'/></message><message name='UseOut'/>", {"Use"});
    // The document declares the interface Svc and the class Svc2, the two names a unit name can
    // clash with here.
    IPtr<IWSDLImporter> importer = importText(doc);
    struct Case {
        const char* given;
        // A leading digit gets an underscore in front, and a clash gets a 1 appended. Pascal
        // ignores case in identifiers, so "svc2" clashes with Svc2 and becomes "svc21", keeping
        // the case it was given in.
        const char* unit;
    } cases[] = {{"1st", "_1st"}, {"Svc", "Svc1"}, {"svc2", "svc21"}, {"Other", "Other"}};
    for (const Case& c : cases) {
        TWSDLPasWriter w(importer, c.given);
        // No WriteIntf call is needed before asking for the name.
        EXPECT_EQ(w.OutFile(), c.unit) << c.given;
    }
}

TEST_F(WSDLPasWriterTest, ServerWithOperationNameActionGetsNoDefaultAction)
{
    Global_WSDLGenFlags >> WSDLGenFlags::wfVerbose;
    const QString messages = "<message name='GoIn'/><message name='GoOut'/>";
    QByteArray doc = rpcDocument({}, messages, {"Go"});
    // The placeholder is put into the document literally, so the action itself contains
    // %operationName% and is not merely a pattern worked out from several actions.
    doc.replace("soapAction='urn:t#Go'", "soapAction='urn:t#%operationName%'");
    // The client pass must come first, because the server flag is set in the second pass and not
    // cleared again inside the loop. The default action is expected for the client alone.
    for (const bool server : {false, true}) {
        if (server) Global_WSDLGenFlags << WSDLGenFlags::wfServer;
        const QString text = unitOf(importText(doc), "Actions");
        EXPECT_EQ(text.contains("RegisterDefaultSOAPAction"), !server) << text.toStdString();
    }
}

TEST_F(WSDLPasWriterTest, LongActionListsSplitIntoOneLiteralPerAction)
{
    Global_WSDLGenFlags >> WSDLGenFlags::wfVerbose;
    QString messages;
    QStringList operations;
    // Twelve names of about 30 characters make the joined action list nearly 500 characters long,
    // which is what forces the split.
    for (int i = 0; i < 12; ++i) {
        operations << QStringLiteral("OperationWithARatherLongName%1").arg(i);
        messages += QStringLiteral("<message name='%1In'/><message name='%1Out'/>").arg(operations.back());
    }
    // Actions without a common pattern: no default action.
    QByteArray doc = rpcDocument({}, messages, operations);
    // The closing quote in the search text matters: without it the name ending in 1 would also
    // match those ending in 10 and 11. The factor gives each action its own number, such as 11 *
    // 7919 = 87109 for the last.
    for (int i = 0; i < 12; ++i)
        doc.replace(QStringLiteral("soapAction='urn:t#%1'").arg(operations[i]).toUtf8(),
                    QStringLiteral("soapAction='urn:a%1:%2'").arg(i * 7919).arg(operations[i]).toUtf8());
    QString unitName;
    const QString text = unitOf(importText(doc), "Actions", &unitName);
    // "  InvRegistry.RegisterAllSOAPActions(TypeInfo(Svc), " is 52 characters long and the indent
    // is 3 + 48 = 51, so each plus sign sits one column to the left and the opening quotes line
    // up.
    const QString indent(QStringLiteral("Svc").size() + 48, u' ');
    EXPECT_TRUE(
        text.contains("  InvRegistry.RegisterAllSOAPActions(TypeInfo(Svc), '|urn:a0:OperationWithARatherLongName0'\r\n"
                      + indent + "+'|urn:a7919:OperationWithARatherLongName1'\r\n" + indent + "+"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("'|urn:a87109:OperationWithARatherLongName11'\r\n" + indent + ");\r\n"))
        << text.toStdString();
    expectCompiles(unitName, text);
}

TEST_F(WSDLPasWriterTest, AliasesAndArrays)
{
    Global_WSDLGenFlags >> WSDLGenFlags::wfVerbose;
    // Three cases: Code gives an ordinary alias, Integer has a base that maps to the Pascal type
    // of the same name, and Grid has two bracket pairs that become two nested "array of".
    const QString types = "<xsd:simpleType name='Code'><xsd:restriction base='xsd:string'/></xsd:simpleType>"
                          "<xsd:simpleType name='Integer'><xsd:restriction base='xsd:int'/></xsd:simpleType>"
                          "<xsd:complexType name='Grid'><xsd:complexContent><xsd:restriction base='soapenc:Array'>"
                          "<xsd:attribute ref='soapenc:arrayType' "
                          "wsdl:arrayType='xsd:string[][]'/></xsd:restriction></xsd:complexContent></xsd:complexType>";
    const QString messages = "<message name='UseIn'><part name='a' type='tns:Code'/><part name='b' type='tns:Integer'/>"
                             "<part name='c' type='tns:Grid'/></message><message name='UseOut'/>";
    QByteArray doc = rpcDocument(types, messages, {"Use"});
    // The array type uses the soapenc and wsdl prefixes, so both have to be declared where the tns
    // prefix is.
    doc.replace("xmlns:tns='urn:t'", "xmlns:tns='urn:t' xmlns:soapenc='http://schemas.xmlsoap.org/soap/encoding/' "
                                     "xmlns:wsdl='http://schemas.xmlsoap.org/wsdl/'");
    QString unitName;
    // The 30-column field includes the two leading blanks: 2 + 15 + 3 + 7 for "string;" makes 27,
    // so 3 blanks of padding and the 4 fixed ones give the 7 expected below.
    const QString text = unitOf(importText(doc), "Aliases", &unitName);
    // Without literal use the plain form; an alias named like its base type
    // (ignoring case) is not written.
    // "%-15s = %s%s;" in a 30-column field, four blanks and the (empty) tag.
    EXPECT_TRUE(text.contains("  Code            = string;" + QString(7, u' ') + "\r\n")) << text.toStdString();
    // The blanks on both sides limit the search to a declaration; Integer as the type of parameter
    // b does not match.
    EXPECT_FALSE(text.contains("  Integer ")) << text.toStdString();
    EXPECT_TRUE(text.contains("  Grid       = array of array of string;")) << text.toStdString();
    expectCompiles(unitName, text);
}

// ---- escaping and comments

TEST_F(WSDLPasWriterTest, EscapeKeepsEveryCharacterInOneLiteral)
{
    // Escaping needs no importer, so a writer made without one is enough.
    TWSDLPasWriter w;
    const struct {
        // The results are the inside of a literal whose outer quotes the caller adds. A character
        // that cannot stay closes the literal, is written as a # code and opens the literal again,
        // which leaves an empty literal between #13 and #10. A quote is doubled, while é and
        // braces stay as they are.
        QString in, out;
    } cases[] = {
        {"plain", "plain"},
        {"it's", "it''s"},
        {QString::fromUtf8("ab\xE2\x82\xAC"), "ab'#8364'"},
        {"a\r\nb", "a'#13''#10'b"},
        {QString::fromUtf8("\xC3\xA9t\xC3\xA9"), QString::fromUtf8("\xC3\xA9t\xC3\xA9")},
        {"}{*/", "}{*/"},
    };
    for (const auto& c : cases) EXPECT_EQ(w.Escape(c.in), c.out) << c.in.toStdString();
    // Inside a brace comment a closing brace would end it, so braces turn into parentheses. CR and
    // LF each become one blank, hence the two blanks after b.
    EXPECT_EQ(w.CommentSafe("a}b\r\n{c"), "a)b  (c");
}

TEST_F(WSDLPasWriterTest, HostileNamesAndTextsStillCompile)
{
    // Reserved words, leading digits, non-ASCII letters as names; quotes,
    // braces, "*/" and line breaks in the namespace, location and actions.
    const QString types =
        "<xsd:complexType name='begin'><xsd:sequence><xsd:element name='end' type='xsd:string'/>"
        "<xsd:element name='1st' type='xsd:int'/><xsd:element name='Gr\xC3\xB6\xC3\x9F\x65' type='xsd:string'/>"
        "<xsd:element name='Result' type='xsd:int' minOccurs='0'/></xsd:sequence></xsd:complexType>"
        "<xsd:simpleType name='type'><xsd:restriction base='xsd:string'><xsd:enumeration value='if'/>"
        "<xsd:enumeration value='a b'/><xsd:enumeration value='3'/></xsd:restriction></xsd:simpleType>";
    const QString messages =
        "<message name='procedureIn'><part name='var' type='tns:begin'/><part name='x' type='tns:type'/></message>"
        "<message name='procedureOut'><part name='string' type='xsd:string'/></message>";
    // The character references matter: an XML parser turns a raw line break in an attribute into a
    // blank, but one written as &#10; reaches the writer as a real line break.
    QByteArray doc =
        rpcDocument(types, messages, {"procedure"}, "interface", "http://h.invalid/a&apos;b}{*/&#13;&#10;end.&#10;x");
    // The target namespace, the tns prefix and the namespace attribute have to change together, or
    // references such as tns:begin would no longer resolve. The search is case-sensitive, so the
    // last of the three does not touch targetNamespace.
    doc.replace("targetNamespace='urn:t'", "targetNamespace='urn:t&apos;}*/&#10;q'");
    doc.replace("xmlns:tns='urn:t'", "xmlns:tns='urn:t&apos;}*/&#10;q'");
    doc.replace("namespace='urn:t'", "namespace='urn:t&apos;}*/&#10;q'");
    doc.replace("soapAction='urn:t#procedure'", "soapAction='it&apos;s}&#10;x'");
    for (const bool server : {false, true}) {
        SCOPED_TRACE(server);
        if (server) Global_WSDLGenFlags << WSDLGenFlags::wfServer;
        QString unitName;
        // The document name is hostile too, with a quote, a closing brace and a line break.
        // Compiling the client and then the server unit covers the stub bodies as well.
        const QString text = unitOf(importText(doc, "evil'}\r\nname.wsdl"), "Hostile", &unitName);
        EXPECT_TRUE(text.contains("  begin_ = class(TRemotable)")) << text.toStdString();
        expectCompiles(unitName, text);
    }
}

TEST_F(WSDLPasWriterTest, SettingsText)
{
    Global_WSDLGenFlags >> WSDLGenFlags::wfVerbose;
    // The settings come from the global flags, so no importer is passed.
    TWSDLPasWriter w;
    EXPECT_TRUE(w.WriteSettingsFile());
    const QStringList lines = w.DataToString().split("\r\n");
    ASSERT_GE(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith("// WSDLImp settings generated ")) << lines[0].toStdString();
    EXPECT_TRUE(lines.contains("{$DEFINE VERBOSE_MODE_OFF}"));
    EXPECT_TRUE(lines.contains("{$DEFINE FORCE_SOAP11_OFF}"));
    EXPECT_TRUE(lines.contains("{$DEFINE GEN_DESTRUCTORS_ON}"));
    EXPECT_TRUE(lines.contains("{$DEFINE USE_SCOPED_ENUMERATIONS_ON}"));
    EXPECT_FALSE(w.DataToString().contains("TYPES_IN_NAMESPACE"));
    // The count includes the version line, so adding or removing a written option means changing
    // this number.
    EXPECT_EQ(lines.filter("{$DEFINE ").size(), 25);
    // The text ends with a line break, which makes the last element of the split empty; the
    // version line is therefore the one before it.
    EXPECT_EQ(lines[lines.size() - 2], "{$DEFINE WSDLIMP_VER_2_41}");
}

} // namespace
