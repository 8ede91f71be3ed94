// The C++ writer: header and source of the import fixtures against golden
// files, compiled by g++ against the SOAP runtime's C++ face and run, their
// registrations compared with the imported model; layout rules, escaping,
// and hostile names that must still compile.
#include "webserviceeditors/WSDLCppWriter.h"
#include "GoldenSupport.h"
#include "SchemaTestSupport.h"
#include "webserviceeditors/WSDLImpWriter.h"

#include "hostcore/ProcessRunner.h"
#include "hostdesign/ProjectModel.h"
#include "webserviceeditors/WSDLPasWriter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using wstest::expectGolden;
using wstest::kFixtures;
using wstest::rpcDocument;

// A recorded registration as the driver prints it (line breaks as "\n").
QString recorded(const QStringList& fields) { return fields.join(u'\t').replace(u'\n', QStringLiteral("\\n")); }

// One generated unit. The name is used three ways by compileAndRegister: as the stem of the .h and
// .cpp files, in the driver's include line and, behind "NS_", as the namespace to call into.
struct TCppUnit {
    QString name, header, source;
};

// "__property" declarations (inside SOAP_PROPERTY, which the C++ face
// takes as declaring nothing) become member functions that name what the
// property reads, writes and stores (and its index expression), so that a
// missing member still fails to compile.
QString rewriteProperties(const QString& text)
{
    // Group 1 is the indent, group 2 the property's name (the last word before the equals sign)
    // and group 3 the text between the braces. The class at the end also takes the carriage return
    // of a CRLF line, which would otherwise keep the pattern from reaching the end of the line.
    static const QRegularExpression property(
        QStringLiteral(R"(^([ \t]*)SOAP_PROPERTY\(__property\s+.+?\s+(\w+)\s*=\s*\{(.*)\}\);[ \t\r]*$)"),
        QRegularExpression::MultilineOption);
    QString out;
    // End of the previous match. The text between two matches is copied as it stands, so other
    // declarations keep their place and order in the class.
    qsizetype last = 0;
    auto it = property.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        // A property n with { read=Fn, write=SetN } becomes "void kxCheck_n() { using kxSelf =
        // ...; (void)&kxSelf::Fn; (void)&kxSelf::SetN; }". Taking the class from the type of
        // "this" saves finding out which class the line stands in.
        QString check = m.captured(1) + QStringLiteral("void kxCheck_") + m.captured(2)
                        + QStringLiteral("() { using kxSelf = std::remove_pointer_t<decltype(this)>; ");
        // Splitting at each comma relies on no value holding a comma itself; an index expression
        // with one would be cut in two.
        for (const QString& item : m.captured(3).split(u',')) {
            // For an item without an equals sign eq is -1, so key and value both come out as the
            // whole item and it is checked as a member name.
            const qsizetype eq = item.indexOf(u'=');
            const QString key = item.left(eq).trimmed();
            const QString value = item.mid(eq + 1).trimmed();
            // An index is a constant expression and not a member, so it is evaluated as it stands;
            // taking its address through the class would not compile.
            if (key == QLatin1String("index")) check += QStringLiteral("(void)%1; ").arg(value);
            else check += QStringLiteral("(void)&kxSelf::%1; ").arg(value);
        }
        out += check + u'}';
        last = m.capturedEnd();
    }
    // The rest after the last match. For a text without properties last is still 0, so the text
    // comes back unchanged.
    return out + text.mid(last);
}

// Compiles the unit with a driver that calls RegTypes and prints the
// registrations; answers them (one tab-separated line each) or the errors.
// Sets *skipped when g++ is not there.
QStringList compileAndRegister(const TCppUnit& unit, bool inNamespace, QString* errors, bool* skipped)
{
    // The compiler's path is fixed when the tests are built. An empty path means there is none,
    // and then the function leaves before it writes or runs anything, with *errors untouched.
    const QString gxx = QStringLiteral(KX_GXX);
    *skipped = gxx.isEmpty();
    if (*skipped) return {};
    // The directory and all in it go when this object leaves scope, so the program has to be
    // built, run and read within this function.
    QTemporaryDir dir;
    // Writes one file as UTF-8 and answers false when it cannot be opened or written, so that the
    // chain of calls below stops at the first failure.
    auto put = [&](const QString& file, const QString& text) {
        QFile f(dir.filePath(file));
        return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) >= 0;
    };
    // RegTypes sits in the unit's namespace only when the unit was written with types in a
    // namespace. The caller's flag must match the one the text was generated under, or the call
    // does not resolve.
    const QString call =
        inNamespace ? QStringLiteral("NS_%1::RegTypes();").arg(unit.name) : QStringLiteral("RegTypes();");
    // The driver includes the .cpp itself, so one compiler call on one file builds everything. It
    // includes type_traits first because the rewritten properties use std::remove_pointer_t. A
    // line feed inside a registration is printed as a backslash and an n, which keeps one
    // registration on one output line and matches what recorded() builds.
    if (!dir.isValid() || !put(unit.name + ".h", rewriteProperties(unit.header))
        || !put(unit.name + ".cpp", rewriteProperties(unit.source))
        || !put("driver.cpp", QStringLiteral("#include <type_traits>\n#include <cstdio>\n#include \"%1.cpp\"\n"
                                             "int main() { %2 for (const auto& l : kxsoap::Registrations()) { "
                                             "for (char c : l) { if (c == '\\n') std::fputs(\"\\\\n\", stdout); "
                                             "else std::putchar(c); } std::putchar('\\n'); } return 0; }\n")
                                  .arg(unit.name, call))) {
        *errors = QStringLiteral("cannot write the sources");
        return {};
    }
    kx::ProcessRun build;
    build.program = gxx;
    // Warnings are switched off because only errors decide here. The two include paths give the
    // C++ face of the runtime and the unit's own directory.
    build.arguments = {"-std=c++17",
                       "-w",
                       "-I" + QStringLiteral(KX_SOAP_CPPFACE),
                       "-I" + dir.path(),
                       dir.filePath("driver.cpp"),
                       "-o",
                       dir.filePath("driver")};
    const kx::ProcessOutcome built = kx::ExecWaitToString(build);
    // A compiler that could not be started counts as a failure too. Both texts go into the message
    // because the temporary files are gone once the function returns.
    if (!built.started || built.exitCode != 0) {
        *errors = built.errorText + built.output + "\n---- header ----\n" + unit.header + "\n---- source ----\n"
                  + unit.source;
        return {};
    }
    kx::ProcessRun run;
    run.program = dir.filePath("driver");
    const kx::ProcessOutcome ran = kx::ExecWaitToString(run);
    // A driver that crashes or exits non-zero gives no list at all, so a partly printed one is
    // never compared.
    if (ran.exitCode != 0) {
        *errors = QStringLiteral("the driver failed: ") + ran.output;
        return {};
    }
    // The output ends in a line feed, which would leave one empty piece at the end of the list.
    // Trailing tabs stay, so empty last fields can still be compared.
    return ran.output.split(u'\n', Qt::SkipEmptyParts);
}

class WSDLCppWriterTest : public wstest::WriterFixture {
protected:
    // Writes header and source with one writer, as both go to the same output. The header has to
    // be taken out before Clear, and Clear has to come before WriteSource, or the source text
    // would begin with the header. The name is read back from the writer, so file name and
    // namespace follow what it settled on and not what was asked for.
    static TCppUnit unitOf(const IPtr<IWSDLImporter>& importer, const QString& outName)
    {
        TWSDLCppWriter w(importer, outName);
        TCppUnit u;
        u.name = w.OutFile();
        w.WriteIntf();
        u.header = w.DataToString();
        w.Clear();
        w.WriteSource();
        u.source = w.DataToString();
        return u;
    }
    // The registrations of the compiled unit; empty (and a failure) when it
    // did not compile.
    QStringList registrations(const TCppUnit& unit, bool* skipped)
    {
        // Every property declaration was rewritten into its member check.
        EXPECT_FALSE(rewriteProperties(unit.header).contains(QLatin1String("SOAP_PROPERTY(__property")));
        QString errors;
        // The namespace flag is read from the global options at this moment, so a test must not
        // change it between unitOf and this call.
        const QStringList lines =
            compileAndRegister(unit, Global_WSDLGenFlags.contains(WSDLGenFlags::wfTypesInNamespace), &errors, skipped);
        // Without g++ the error text is empty and this check passes with an empty list. Callers
        // therefore have to look at *skipped before they expect a line in the result.
        EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
        return lines;
    }
};

// ---- whole units

TEST_F(WSDLCppWriterTest, FixturesMatchGoldenFilesCompileAndRegisterTheModel)
{
    // Each fixture is taken through each variant, which gives a pair of golden files per
    // combination, named fixture.variant.h and fixture.variant.cpp.
    for (const char* fixture : wstest::kWriterFixtures) {
        for (const wstest::WriterVariant& v : wstest::kWriterVariants) {
            SCOPED_TRACE(std::string(fixture) + "." + v.suffix);
            // The variant sets the global options, so it has to come before the import and the
            // writing. The server check and registrations() below read the same options again.
            v.apply();
            IPtr<IWSDLImporter> importer = import(kFixtures + fixture + QStringLiteral(".wsdl"));
            const TCppUnit unit = unitOf(importer, QString::fromLatin1(fixture) + QStringLiteral("Intf"));
            // The golden files are compared before the compile step, so they are checked even
            // where g++ is not there.
            expectGolden(QStringLiteral("%1.%2.h").arg(fixture, v.suffix), unit.header);
            expectGolden(QStringLiteral("%1.%2.cpp").arg(fixture, v.suffix), unit.source);
            bool skipped = false;
            const QStringList lines = registrations(unit, &skipped);
            // Goes on with the next variant instead of skipping the test, because a skip would end
            // it here and leave the other golden files uncompared.
            if (skipped) continue;
            // Every port type with its namespace, encoding and action; a
            // server's class twice; every class and array the unit declares.
            const bool server = Global_WSDLGenFlags.contains(WSDLGenFlags::wfServer);
            // The expected lines are built from the imported model, so a name that the writer
            // changes on its own, without the model knowing, shows up here.
            for (const auto& pt : importer->GetPortTypes()) {
                const QString PT = pt->GetLangName();
                // The last field holds the WSDL name only when the name in the language differs
                // from it. A port type "struct" that is written as "struct_" ends in "struct",
                // while one that keeps its name ends in an empty field.
                EXPECT_TRUE(
                    lines.contains(recorded({"RegisterInterface", PT, pt->GetNamespace(), importer->GetEncoding(), "",
                                             pt->GetName() != PT ? pt->GetName() : ""})))
                    << PT.toStdString() << "\n"
                    << lines.join('\n').toStdString();
                // This counts whole lines equal to the text. A client unit must have none of them.
                EXPECT_EQ(lines.count("RegisterInvokableClass\tT" + PT + "Impl"), server ? 2 : 0);
                // For a server whose action still holds %operationName%, neither branch applies:
                // the first is ruled out by the placeholder and the second by the server flag. No
                // action line is expected or refused then.
                if (pt->GetHasDefaultSOAPAction() && !(server && pt->GetSOAPAction().contains("%operationName%"))) {
                    EXPECT_TRUE(lines.contains("RegisterDefaultSOAPAction\t" + PT + "\t" + pt->GetSOAPAction()));
                } else if (!server && pt->GetHasAllSOAPActions()) {
                    EXPECT_TRUE(lines.contains("RegisterAllSOAPActions\t" + PT + "\t" + pt->GetSOAPAction()));
                }
            }
            for (const auto& t : importer->GetTypes()) {
                // With true as second argument, types without a definition are skipped as well;
                // the unit does not declare them, so there is nothing to register.
                if (importer->SkipType(t, true)) continue;
                // Classes and arrays are registered by different calls. Other kinds leave the
                // prefix empty and are passed over by the next check.
                const QString prefix = t->GetDataKind() == WSDLTypeKind::wtClass   ? "RegisterXSClass\t"
                                       : t->GetDataKind() == WSDLTypeKind::wtArray ? "RegisterXSInfo\t"
                                                                                   : QString();
                if (prefix.isEmpty()) continue;
                // Only the start of the line is fixed, up to the tab behind the namespace, because
                // the fields after it vary by type. Name and namespace are escaped since a dot in
                // a namespace would otherwise match any character.
                EXPECT_FALSE(
                    lines
                        .filter(QRegularExpression(
                            "^"
                            + QRegularExpression::escape(prefix + t->GetLangName() + "\t" + t->GetNamespace() + "\t")))
                        .isEmpty())
                    << t->GetLangName().toStdString();
            }
        }
    }
}

// ---- layout rules

TEST_F(WSDLCppWriterTest, ArraysAliasesAndEnumerations)
{
    // One type for each layout: a class, a SOAP-encoded array of that class, an array of arrays of
    // a simple type, and an enumeration. The messages below use the arrays as parameters and the
    // enumeration as result.
    const QString types =
        "<xsd:complexType name='Item'><xsd:sequence><xsd:element name='n' "
        "type='xsd:int'/></xsd:sequence></xsd:complexType>"
        "<xsd:complexType name='Items'><xsd:complexContent><xsd:restriction base='soapenc:Array'>"
        "<xsd:attribute ref='soapenc:arrayType' "
        "wsdl:arrayType='tns:Item[]'/></xsd:restriction></xsd:complexContent></xsd:complexType>"
        "<xsd:complexType name='Grid'><xsd:complexContent><xsd:restriction base='soapenc:Array'>"
        "<xsd:attribute ref='soapenc:arrayType' "
        "wsdl:arrayType='xsd:int[][]'/></xsd:restriction></xsd:complexContent></xsd:complexType>"
        "<xsd:simpleType name='Colour'><xsd:restriction base='xsd:string'><xsd:enumeration value='red'/>"
        "<xsd:enumeration value='green'/></xsd:restriction></xsd:simpleType>";
    const QString messages =
        "<message name='UseIn'><part name='a' type='tns:Items'/><part name='b' type='tns:Grid'/></message>"
        "<message name='UseOut'><part name='r' type='tns:Colour'/></message>";
    QByteArray doc = rpcDocument(types, messages, {"Use"});
    // The array types need the soapenc and wsdl prefixes, so they are declared next to tns. The
    // replacement looks for the exact text with single quotes; if rpcDocument wrote it
    // differently, nothing would be added and the prefixes would stay unbound.
    doc.replace("xmlns:tns='urn:t'", "xmlns:tns='urn:t' xmlns:soapenc='http://schemas.xmlsoap.org/soap/encoding/' "
                                     "xmlns:wsdl='http://schemas.xmlsoap.org/wsdl/'");
    // The operator >> takes a flag out of the set and << puts one in. The server flag is needed
    // because the sample result checked below belongs to the implementation stub.
    Global_WSDLGenFlags >> WSDLGenFlags::wfVerbose;
    Global_WSDLGenFlags << WSDLGenFlags::wfServer;
    const TCppUnit unit = unitOf(importText(doc), "Shapes");
    EXPECT_TRUE(unit.header.contains("typedef DynamicArray<Item*>")) << unit.header.toStdString();
    // The inner array is written out in place with a blank between the closing brackets. Only
    // class elements are held by pointer, so int stands bare here and Item above has its star.
    EXPECT_TRUE(unit.header.contains("typedef DynamicArray< DynamicArray<int> >")) << unit.header.toStdString();
    // The blanks before the line breaks and the CRLF endings are part of the expected text, so a
    // change in spacing fails here too.
    EXPECT_TRUE(unit.header.contains("enum class Colour   \r\n{\r\n  red, \r\n  green\r\n};\r\n\r\n"))
        << unit.header.toStdString();
    // The stub's sample result names a scoped value through its type.
    EXPECT_TRUE(unit.source.contains("  return Colour::red;\r\n")) << unit.source.toStdString();
    bool skipped = false;
    const QStringList lines = registrations(unit, &skipped);
    if (skipped) GTEST_SKIP() << "g++ is not there";
    // An enumeration is registered through a holder type named after it, not through the
    // enumeration itself. The tab at the end stands for an empty last field.
    EXPECT_TRUE(lines.contains("RegisterXSInfo\tColour_TypeInfoHolder\turn:t\tColour\t"))
        << lines.join('\n').toStdString();
}

TEST_F(WSDLCppWriterTest, OutParametersAndServerStubs)
{
    Global_WSDLGenFlags >> WSDLGenFlags::wfVerbose;
    Global_WSDLGenFlags << WSDLGenFlags::wfServer;
    // With this flag, an operation with several results can hand them back through reference
    // parameters.
    Global_WSDLGenFlags << WSDLGenFlags::wfAllowOutParameters;
    // Get has one result and Split has two, so that the two forms of a method can be seen side by
    // side.
    const QString messages =
        "<message name='GetIn'><part name='a' type='xsd:string'/></message>"
        "<message name='GetOut'><part name='r' type='xsd:double'/></message>"
        "<message name='SplitIn'><part name='a' type='xsd:string'/></message>"
        "<message name='SplitOut'><part name='r' type='xsd:double'/><part name='extra' type='xsd:int'/></message>";
    const TCppUnit unit = unitOf(importText(rpcDocument({}, messages, {"Get", "Split"})), "Stubs");
    EXPECT_TRUE(unit.source.contains(
        "class TSvcImpl : public InvokeRegistry::TInvokableClass, public Svc\r\n{\r\npublic:\r\n\r\n  /* Svc */\r\n"))
        << unit.source.toStdString();
    // With two results there is no single one to return, so the method is void and both become
    // references, in the order of the message parts. The string that only goes in is passed as
    // const.
    EXPECT_TRUE(unit.source.contains("  void            Split(const UnicodeString a, double& r, int& extra); \r\n"))
        << unit.source.toStdString();
    // The only result of Get is returned by value, so its stub needs a return statement with a
    // sample double to compile.
    EXPECT_TRUE(
        unit.source.contains("  /* TODO : Implement WebService method Get */\r\n  return 9.87654321;\r\n}\r\n\r\n"))
        << unit.source.toStdString();
    bool skipped = false;
    const QStringList lines = registrations(unit, &skipped);
    if (skipped) GTEST_SKIP() << "g++ is not there";
    EXPECT_EQ(lines.count("RegisterInvokableClass\tTSvcImpl"), 2);
}

TEST_F(WSDLCppWriterTest, TypeNamedLikeItsOperationIsNamedThroughItsScope)
{
    // Inside TSvcImpl the name Lookup means the method and hides the type of the same name. The
    // stub compiles only when the type is named through its namespace or, without one, through the
    // global scope.
    Global_WSDLGenFlags >> WSDLGenFlags::wfVerbose;
    const QString types = "<xsd:complexType name='Lookup'><xsd:sequence><xsd:element name='k' type='xsd:string'/>"
                          "</xsd:sequence></xsd:complexType>";
    const QString messages = "<message name='LookupIn'><part name='q' type='tns:Lookup'/></message>"
                             "<message name='LookupOut'><part name='r' type='tns:Lookup'/></message>";
    // The round with the namespace has to come first: it relies on the flag being set from the
    // start, and the second round takes it out and does not put it back.
    for (const bool inNamespace : {true, false}) {
        SCOPED_TRACE(inNamespace);
        Global_WSDLGenFlags << WSDLGenFlags::wfServer;
        if (!inNamespace) Global_WSDLGenFlags >> WSDLGenFlags::wfTypesInNamespace;
        const TCppUnit unit = unitOf(importText(rpcDocument(types, messages, {"Lookup"})), "Scoped");
        const QString scope = inNamespace ? "NS_Scoped::" : "::";
        EXPECT_TRUE(unit.source.contains(scope + "Lookup* TSvcImpl::Lookup(const " + scope + "Lookup* q)\r\n"))
            << unit.source.toStdString();
        bool skipped = false;
        // The lines are not needed. The call is made for the check inside it, which fails when the
        // unit does not compile.
        registrations(unit, &skipped);
        if (skipped) GTEST_SKIP() << "g++ is not there";
    }
}

TEST_F(WSDLCppWriterTest, OutputNamesAreNumberedAgainstTheActiveProject)
{
    IPtr<IWSDLImporter> importer = importText(rpcDocument({}, "<message name='GoIn'/><message name='GoOut'/>", {"Go"}));
    const IPtr<IOTAProject> project = kx::newProject("/work/Calc.oproj");
    // Each name is taken twice, plain and with a 1, so the first free number is 2. The .cpp and
    // .pas files have different names, which shows which extension each writer looks at.
    for (const char* file : {"/work/Quotes.cpp", "/work/Quotes1.cpp", "/work/Stock.pas", "/work/Stock1.pas"})
        dynamic_cast<TConfigurableProject*>(project.get())->AddFile(file);
    kx::openProject(project);
    // Both writers are made while the project is already open, so the first check below shows that
    // the constructor alone does not number the name.
    TWSDLCppWriter cpp(importer, "Quotes");
    TWSDLPasWriter pas(importer, "Stock");
    EXPECT_EQ(cpp.OutFile(), "Quotes") << "no project check while preparing";
    // The second argument asks for the check against the project: Quotes.cpp and Quotes1.cpp are
    // taken, which leaves Quotes2.
    cpp.SetOutFile("Quotes", true);
    pas.SetOutFile("Stock", true);
    EXPECT_EQ(cpp.OutFile(), "Quotes2");
    EXPECT_EQ(pas.OutFile(), "Stock2");
    pas.SetOutFile("Quotes", true);
    EXPECT_EQ(pas.OutFile(), "Quotes") << "a Pascal unit looks for .pas files only";
    // Open projects outlive the test, so they are closed here; otherwise later tests would have
    // their output names numbered against this one.
    kx::closeAllProjects();
}

// ---- escaping and comments

TEST_F(WSDLCppWriterTest, EscapeAndCommentTexts)
{
    TWSDLCppWriter w;
    // The character 1 is written with three octal digits because an octal escape ends after three.
    // The digit 2 behind it then stays a character of its own, where a hexadecimal escape would
    // swallow it. The euro sign is left as it is.
    const struct {
        QString in, out;
    } cases[] = {
        {"plain", "plain"},
        {"C:\\dir\\a.wsdl", "C:\\\\dir\\\\a.wsdl"},
        {"say \"hi\"", "say \\\"hi\\\""},
        {"a\r\nb\tc", "a\\r\\nb\\tc"},
        {QString("x") + QChar(1) + "2", "x\\0012"},
        {QString::fromUtf8("\xE2\x82\xAC"), QString::fromUtf8("\xE2\x82\xAC")},
    };
    for (const auto& c : cases) EXPECT_EQ(w.Escape(c.in), c.out) << c.in.toStdString();
    // The star and slash are parted by a blank so that they cannot end the comment. CR and LF
    // become one blank each, which is why two stand before the c.
    EXPECT_EQ(w.CommentSafe("a*/b\r\nc"), "a* /b  c");
    // Only the backslash with nothing but blanks behind it is turned into a slash. At the end of a
    // line comment it would join the next line to the comment, and g++ also accepts blanks in
    // between; the one inside the path does no harm and stays.
    EXPECT_EQ(w.CommentSafe("C:\\dir\\ "), "C:\\dir/ ");
    // A final backslash after a star must not make a "*/".
    EXPECT_EQ(w.CommentSafe("a *\\"), "a * /");
}

TEST_F(WSDLCppWriterTest, HostileNamesAndTextsStillCompile)
{
    // The names are C++ keywords, begin with a digit, or hold a blank or letters outside ASCII.
    // The last letter of the third element name is written as \x65 because a plain e after \x9F
    // would be read as one more hexadecimal digit.
    const QString types =
        "<xsd:complexType name='class'><xsd:sequence><xsd:element name='int' type='xsd:string'/>"
        "<xsd:element name='1st' type='xsd:int'/><xsd:element name='Gr\xC3\xB6\xC3\x9F\x65' type='xsd:string'/>"
        "<xsd:element name='delete' type='xsd:int' minOccurs='0'/></xsd:sequence></xsd:complexType>"
        "<xsd:simpleType name='enum'><xsd:restriction base='xsd:string'><xsd:enumeration value='if'/>"
        "<xsd:enumeration value='a b'/><xsd:enumeration value='3'/></xsd:restriction></xsd:simpleType>";
    const QString messages =
        "<message name='newIn'><part name='this' type='tns:class'/><part name='x' type='tns:enum'/></message>"
        "<message name='newOut'><part name='return' type='xsd:string'/></message>";
    // The character references give a real CR and LF in the address. Line breaks typed directly
    // into an attribute would be turned into blanks by the XML parser and would test nothing.
    QByteArray doc = rpcDocument(types, messages, {"new"}, "struct", "http://h.invalid/a\"b*/\\&#13;&#10;x");
    // This and the next two replacements must put in the same text, since names with the tns
    // prefix resolve only while the prefix and the target namespace agree. The third does not
    // touch targetNamespace, as the search is case-sensitive and that word has a capital N.
    doc.replace("targetNamespace='urn:t'", "targetNamespace='urn:t\"*/\\&#10;q'");
    doc.replace("xmlns:tns='urn:t'", "xmlns:tns='urn:t\"*/\\&#10;q'");
    doc.replace("namespace='urn:t'", "namespace='urn:t\"*/\\&#10;q'");
    doc.replace("soapAction='urn:t#new'", "soapAction='it\"s*/\\&#10;x'");
    // Client first: the server flag is only ever added in this loop, so the other order would run
    // both rounds as a server.
    for (const bool server : {false, true}) {
        SCOPED_TRACE(server);
        if (server) Global_WSDLGenFlags << WSDLGenFlags::wfServer;
        // The document's name is hostile as well, with a quote, the end of a comment, a backslash
        // and a line break.
        const TCppUnit unit = unitOf(importText(doc, "evil\"*/\\\r\nname.wsdl"), "Hostile");
        EXPECT_TRUE(unit.header.contains("class class_ : public TRemotable {")) << unit.header.toStdString();
        bool skipped = false;
        const QStringList lines = registrations(unit, &skipped);
        if (skipped) GTEST_SKIP() << "g++ is not there";
        // The names, namespace and action reach the runtime as they stand.
        IPtr<IWSDLPortType> pt = held_.back()->GetPortTypes().front();
        // The expected values come from the model and the actual ones from the running program, so
        // each text has passed through a C++ literal and back. An escape that compiles but changes
        // the text fails here.
        EXPECT_TRUE(lines.contains(
            recorded({"RegisterInterface", "struct_", pt->GetNamespace(), held_.back()->GetEncoding(), "", "struct"})))
            << lines.join('\n').toStdString();
        // The default action is looked for in the client round only.
        if (!server) {
            EXPECT_TRUE(lines.contains(recorded({"RegisterDefaultSOAPAction", "struct_", pt->GetSOAPAction()})))
                << lines.join('\n').toStdString();
        }
    }
}

} // namespace
