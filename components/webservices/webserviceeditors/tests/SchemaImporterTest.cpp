// The schema type importer: every visitor rule, seen through the model's
// text dump, the importer options it records and the feedback lines.
#include "SchemaTestSupport.h"
#include "webserviceeditors/WSDLModel.h"

#include <gtest/gtest.h>

using namespace kx::xsd;

namespace {

// KX_WSE_TEST_DIR has to be a string literal, because it is joined to "/schemas/" at compile time;
// a path held in a variable would not build here.
QString fixture(const char* name) { return QStringLiteral(KX_WSE_TEST_DIR "/schemas/") + QLatin1String(name); }

using O = WSDLImporterOpts;

// Compares the complete dump of one large schema, so an added, lost or moved type, member or flag
// fails the test. The blocks follow the walk: attribute groups, complex types, simple types,
// elements, attributes. A type that is first met through a reference is listed after the type that
// refers to it, which is why Currency, a simple type, stands between Price and Special.
TEST(SchemaImporter, EveryRuleOfTheVisitor)
{
    TImporterSchemaResolver resolver;
    TWSDLImporterOpts options;
    // importToText takes the dump and copies the options before it frees the model, so both can be
    // compared afterwards. It also empties the feedback list first, so the lines checked at the
    // end belong to this import alone.
    const QString text = wstest::importToText(&resolver, fixture("rules.xsd"), &options);
    // The expected text writes XS where the dump has this namespace in braces, and the replace at
    // its end fills it in. That replace is case-sensitive and hits every XS, so a new name in the
    // text must not contain these two capitals side by side.
    const QString xs = "{http://www.w3.org/2001/XMLSchema}";
    // A built-in type gets an entry of its own, marked undefined, where it is first used: int
    // follows the complex type Order and is not repeated after Line, which uses it again.
    const QString expected = QStringLiteral(
                                 // a global attribute group: its attributes become members
                                 "Stamp {urn:rules} attrGrp [global,attrGroup]\n"
                                 "  at {urn:rules} : dateTime XS pAttribute [optional,qual]\n"
                                 "dateTime XS undefined [global]\n"
                                 // the complex type "Order" stays apart from the element "Order"
                                 "Order {urn:rules} class [global,complex]\n"
                                 "  x {urn:rules} : int XS [unqualified]\n"
                                 "int XS undefined [global]\n"
                                 // a referenced attribute group becomes a member named after it
                                 "Line {urn:rules} class [global,complex]\n"
                                 "  attributeGroup_Stamp {urn:rules} : Stamp {urn:rules}\n"
                                 "  qty {urn:rules} : int XS [unqualified]\n"
                                 // simple content: a "Text" member and the base type
                                 "Price {urn:rules} class [global,complex] : decimal XS\n"
                                 "  Text {urn:rules} : decimal XS [text]\n"
                                 "  cur {urn:rules} : Currency {urn:rules} pAttribute [optional,qual]\n"
                                 "decimal XS undefined [global]\n"
                                 // enumerations in document order
                                 "Currency {urn:rules} enum [global,simple]\n"
                                 "  = EUR\n"
                                 "  = USD\n"
                                 "  = JPY\n"
                                 "Special {urn:rules} class [global,complex] : Line {urn:rules}\n"
                                 "  extra {urn:rules} : string XS [unqualified]\n"
                                 "string XS undefined [global]\n"
                                 // mixed content without elements
                                 "Free {urn:rules} alias [global,complex,mixed] : schema XS\n"
                                 "schema XS undefined [global]\n"
                                 "Node {urn:rules} class [global,complex]\n"
                                 "  next {urn:rules} : Node {urn:rules} [optional,unqualified]\n"
                                 // list and union types become aliases of string
                                 "Codes {urn:rules} alias [global,simple] : string XS\n"
                                 "Either {urn:rules} alias [global,simple] : string XS\n"
                                 "Short {urn:rules} alias [global,simple] : string XS\n"
                                 // a global element with an anonymous type is the class itself;
                                 // attributes come before elements; a local attribute defined inline
                                 // stays a string
                                 "Order {urn:rules} class [global,element]\n"
                                 "  code {urn:rules} : string XS pAttribute\n"
                                 "  flag {urn:rules} : string XS pAttribute [optional,qual]\n"
                                 "  odd {urn:rules} : Undeclared {urn:rules} pAttribute [optional,qual]\n"
                                 "  id {urn:rules} : int XS [unqualified]\n"
                                 "  lines {urn:rules} : Line {urn:rules} [optional,unbounded,unqualified]\n"
                                 "  phone {urn:rules} : string XS [optional,unqualified]\n"
                                 "  mail {urn:rules} : string XS [optional,nillable]\n"
                                 "  Note {urn:rules} : Note {urn:rules} [ref]\n"
                                 "  kind {urn:rules} : kind {urn:rules} [unqualified] default=normal\n"
                                 "Undeclared {urn:rules} undefined [global]\n"
                                 "Note {urn:rules} alias [global,element] : string XS\n"
                                 "kind {urn:rules} enum [simple]\n"
                                 "  = normal\n"
                                 "  = rush\n"
                                 "Alias {urn:rules} alias [global,element] : Order {urn:rules}\n"
                                 "lang {urn:rules} alias [global,attribute] : language XS\n"
                                 "language XS undefined [global]\n")
                                 .replace("XS", xs);
    // As std::string the two texts are printed readably by GoogleTest, with a line diff when they
    // differ.
    EXPECT_EQ(text.toStdString(), expected.toStdString());
    // The sets are compared whole, so a superfluous option fails as well as a missing one. The
    // dump shows such cases: lines is unbounded, mail nillable, Note a ref, and Price has a Text
    // member and a qualified attribute.
    const TWSDLImporterOpts expectedOptions{
        O::woHasOptionalElem, O::woHasUnboundedElem, O::woHasNillableElem, O::woHasUnqualifiedElem,
        O::woHasAttribute,    O::woHasText,          O::woHasRef,          O::woHasQualifiedAttr};
    EXPECT_EQ(options, expectedOptions);
    // The type Undeclared of the attribute odd stays an undefined entry in the dump and leaves no
    // error line here, whereas an element with an unresolvable type ends the import with an
    // exception, as UnresolvableTypeIsNamed shows.
    EXPECT_EQ(wstest::feedback(),
              (QStringList{"Import : " + fixture("rules.xsd") + "\r\n", "Done   : " + fixture("rules.xsd") + "\r\n"}));
}

// Smaller schemas, each showing one rule.
TEST(SchemaImporter, SingleRules)
{
    // The rows around t:Gone differ by derivation: an extension keeps Gone as the base and lists
    // it as undefined, while a complex or simple restriction gives a class with no base and a note
    // naming the derivation method.
    struct Case {
        // Printed when the comparison fails, to tell which row it was.
        const char* what;
        // Goes inside a schema element that declares the prefixes xs, t, soapenc and wsdl and the
        // target namespace urn:t. That element sets no elementFormDefault, so local elements show
        // up as unqualified.
        QByteArray body;
        // The whole dump, not an excerpt: the item type of Grid needs its own line for int. Grid
        // also shows how dimensions are counted, the one comma in "[,]" giving dims=2. The enum E
        // names no base, so string is absent from its dump, and its values keep the document order
        // b, a, c.
        const char* dump;
    } cases[] = {
        {"a named simple type restricting string with three facets",
         R"(<xs:simpleType name="E"><xs:restriction base="xs:string"><xs:enumeration value="b"/><xs:enumeration value="a"/><xs:enumeration value="c"/></xs:restriction></xs:simpleType>)",
         "E {urn:t} enum [global,simple]\n  = b\n  = a\n  = c\n"},
        {"a SOAP-encoded array of two dimensions",
         R"(<xs:complexType name="Grid"><xs:complexContent><xs:restriction base="soapenc:Array"><xs:attribute ref="soapenc:arrayType" wsdl:arrayType="xs:int[,]"/></xs:restriction></xs:complexContent></xs:complexType>)",
         "Grid {urn:t} array [global,complex] : int {http://www.w3.org/2001/XMLSchema} dims=2\n"
         "int {http://www.w3.org/2001/XMLSchema} undefined [global]\n"},
        {"a pure collection stays a class with one unbounded member",
         R"(<xs:complexType name="L"><xs:sequence><xs:element name="i" type="xs:int" maxOccurs="unbounded" nillable="true"/></xs:sequence></xs:complexType>)",
         "L {urn:t} class [global,complex]\n  i {urn:t} : int {http://www.w3.org/2001/XMLSchema} "
         "[unbounded,nillable,unqualified]\n"
         "int {http://www.w3.org/2001/XMLSchema} undefined [global]\n"},
        {"a group referenced in a compositor gives members with the compositor's set; a top-level group alone gives "
         "none",
         R"(<xs:group name="G"><xs:choice><xs:element name="g" type="xs:int"/></xs:choice></xs:group>
            <xs:complexType name="C"><xs:sequence><xs:group ref="t:G"/></xs:sequence></xs:complexType>)",
         "C {urn:t} class [global,complex]\n  g {urn:t} : int {http://www.w3.org/2001/XMLSchema} [unqualified]\n"
         "int {http://www.w3.org/2001/XMLSchema} undefined [global]\n"},
        {"a complex derivation whose base the library cannot resolve is read from the document",
         R"(<xs:complexType name="D"><xs:complexContent><xs:extension base="t:Gone"/></xs:complexContent></xs:complexType>)",
         "D {urn:t} class [global,complex] : Gone {urn:t}\nGone {urn:t} undefined [global]\n"},
        {"a complex restriction without a base leaves a note",
         R"(<xs:complexType name="R"><xs:complexContent><xs:restriction base="t:Gone"/></xs:complexContent></xs:complexType>)",
         "R {urn:t} class [global,complex]\n  // TODO: XMLParser missed derivation: dmComplexRestriction\n"},
        {"simple content without a base leaves a note",
         R"(<xs:complexType name="S"><xs:simpleContent><xs:restriction base="t:Gone"/></xs:simpleContent></xs:complexType>)",
         "S {urn:t} class [global,complex]\n  // TODO: Simple Content Failure: dmSimpleRestriction\n"},
        {"a global element with an inline simple type",
         R"(<xs:element name="Size"><xs:simpleType><xs:restriction base="xs:int"/></xs:simpleType></xs:element>)",
         "Size {urn:t} alias [global,element] : Size {urn:t}\nSize {urn:t} alias [simple] : int "
         "{http://www.w3.org/2001/XMLSchema}\n"
         "int {http://www.w3.org/2001/XMLSchema} undefined [global]\n"},
        {"an anonymous complex type of a local element becomes the member's type",
         R"(<xs:complexType name="C"><xs:sequence><xs:element name="in"><xs:complexType><xs:attribute name="a" type="xs:int" use="optional" form="unqualified"/></xs:complexType></xs:element></xs:sequence></xs:complexType>)",
         "C {urn:t} class [global,complex]\n  in {urn:t} : in {urn:t} [unqualified]\n"
         "in {urn:t} class [complex]\n  a {urn:t} : int {http://www.w3.org/2001/XMLSchema} pAttribute [optional]\n"
         "int {http://www.w3.org/2001/XMLSchema} undefined [global]\n"},
    };
    // EXPECT_EQ does not leave the loop, so a failing row does not hide the later ones.
    for (const Case& c : cases) {
        wstest::MemoryResolver r;
        // The sum depends on c.body standing in the middle: two string literals cannot be added,
        // but a literal plus a QByteArray gives a QByteArray, to which the closing tag can then be
        // added.
        r.docs["mem:/t.xsd"] =
            R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:t="urn:t" targetNamespace="urn:t"
            xmlns:soapenc="http://schemas.xmlsoap.org/soap/encoding/" xmlns:wsdl="http://schemas.xmlsoap.org/wsdl/">)"
            + c.body + "</xs:schema>";
        // The location has to equal the key in docs letter for letter, as MemoryResolver looks it
        // up with find and throws "not found" otherwise.
        EXPECT_EQ(wstest::importToText(&r, "mem:/t.xsd").toStdString(), std::string(c.dump)) << c.what;
    }
}

TEST(SchemaImporter, UnresolvableTypeIsNamed)
{
    wstest::MemoryResolver r;
    // The schema has neither a target namespace nor a default one, so Missing is a name in no
    // namespace.
    r.docs["mem:/u.xsd"] =
        R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema"><xs:complexType name="C"><xs:sequence>
        <xs:element name="broken" type="Missing"/></xs:sequence></xs:complexType></xs:schema>)";
    // The exception passes through importToText before a dump is made, so there is no text to
    // compare. EXPECT_THROW would not do, because the message is checked too.
    try {
        wstest::importToText(&r, "mem:/u.xsd");
        // FAIL returns from the test, so the feedback check below is not reached when nothing was
        // thrown.
        FAIL() << "no error";
    } catch (const EXmlSchemaError& e) {
        // Two lines in one message: the first names the element, the second quotes the inner
        // error. ReadingRules in SchemaWalkerTest.cpp expects the same form from GetDataType.
        EXPECT_EQ(e.Message(), "Unable to resolve DataType of \"broken\"\r\nError 'Type \"Missing\" is not declared'");
    }
    // The walk was left, but the schema was still reported done.
    EXPECT_EQ(wstest::feedback().last(), "Done   : mem:/u.xsd\r\n");
}

// An error in the imported schema itself escapes to the caller, as in the test above. One in a
// schema that it includes or imports becomes feedback lines instead, and the import goes on and
// returns normally.
TEST(SchemaImporter, ErrorsOfIncludedSchemasAreReported)
{
    wstest::MemoryResolver r;
    // Both schema locations are relative and are resolved against the address of m.xsd, so the
    // keys in docs need the full form. gone.xsd has no entry, which makes its fetch throw.
    r.docs["http://h/m.xsd"] = R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" targetNamespace="urn:m">
        <xs:include schemaLocation="gone.xsd"/><xs:import namespace="urn:b" schemaLocation="b.xsd"/>
        <xs:simpleType name="Kept"><xs:restriction base="xs:int"/></xs:simpleType></xs:schema>)";
    // This document loads without trouble; the undeclared type Nope comes to light when the
    // element is visited, after the Import line was written.
    r.docs["http://h/b.xsd"] = R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" targetNamespace="urn:b">
        <xs:element name="e" type="Nope"/></xs:schema>)";
    const QString text = wstest::importToText(&r, "http://h/m.xsd");
    // The leading line break ties the match to the start of a line, so Kept must not be the first
    // entry of the dump. Simple types are visited after includes and imports, so finding Kept
    // shows that the walk went on past both errors.
    EXPECT_TRUE(text.contains("\nKept {urn:m} alias"))
        << text.toStdString(); // what the walk made before and after the errors
    // An error takes two entries, a header with the location and a line with the message. gone.xsd
    // never loads and so has no Import line; b.xsd is entered, left with Done and then reported as
    // an error. Its message contains a line break but stays one entry.
    const QStringList expected = {
        "Import : http://h/m.xsd\r\n",
        "*Error*: http://h/gone.xsd\r\n",
        "       > http://h/gone.xsd: not found\r\n",
        "Import : http://h/b.xsd\r\n",
        "Done   : http://h/b.xsd\r\n",
        "*Error*: http://h/b.xsd\r\n",
        "       > Unable to resolve DataType of \"e\"\r\nError 'Type \"Nope\" is not declared'\r\n",
        "Done   : http://h/m.xsd\r\n",
    };
    EXPECT_EQ(wstest::feedback(), expected);
}

} // namespace
