// The XML-schema walker: visit order, location rules, the processed tracker,
// chameleon includes, SOAP-encoded arrays, pure collections and errors.
#include "SchemaTestSupport.h"
#include "webserviceeditors/WSDLModel.h"
#include "webserviceeditors/XMLSchemaHelper.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kx::xsd;
using namespace XMLSchemaHelper;

namespace {

// The tag is left open and ends in a blank, so a test adds either more attributes and a ">" or
// just the ">". Being a QByteArray, it can be joined to a string literal with +.
const QByteArray kHead = R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" )";

// Records what the walker shows, one line per call.
class RecordingVisitor : public TInterfacedObject, public IXMLSchemaVisitor {
public:
    KX_INTERFACES(IXMLSchemaVisitor)
    QStringList log;
    // The names come out in the order of the array, whatever order the set was filled in: a group
    // member reached from a sequence gives "sequence,group".
    static QString typesText(TElementTypes t)
    {
        QString s;
        // Indexed by the ordinal of TElementType, so the order must match the enum. A new enum
        // value needs an entry here and a higher loop bound, or the log will not show it.
        const char* names[] = {"global", "all", "choice", "sequence", "group"};
        for (int i = 0; i < 5; ++i)
            if (t.contains(TElementType(i))) s += (s.isEmpty() ? "" : ",") + QString::fromLatin1(names[i]);
        return s;
    }
    // Like the Visit methods below, this returns an empty pointer, since no model is built. The
    // walk descends regardless: after "complex C" the log still gets the attributes and elements
    // of C.
    IPtr<IWSDLType> Start(const Schema&, const QString& loc) override
    {
        log << "start " + loc;
        return {};
    }
    IPtr<IWSDLType> Visit(const AttributeDef& a, const IPtr<IWSDLType>&) override
    {
        log << "attribute " + GetNameOf(a);
        return {};
    }
    IPtr<IWSDLType> Visit(const ElementDef& e, TElementTypes t, const IPtr<IWSDLType>&, int n) override
    {
        // The count is not a running position: the tests expect -1 for a global element and 0 for
        // the members, be they first or last in their type.
        log << QStringLiteral("element %1 [%2] %3").arg(GetNameOf(e), typesText(t)).arg(n);
        return {};
    }
    IPtr<IWSDLType> Visit(const SimpleTypeDef& t, const IPtr<IWSDLType>&) override
    {
        log << "simple " + t.name();
        return {};
    }
    IPtr<IWSDLType> Visit(const ComplexTypeDef& t, const IPtr<IWSDLType>&) override
    {
        // An anonymous type has an empty name and is logged as "complex " with the blank at the
        // end, which the expected lists must keep.
        log << "complex " + t.name();
        return {};
    }
    IPtr<IWSDLType> Visit(const AttributeGroupDef& g, const IPtr<IWSDLType>&) override
    {
        // GetNameOf answers for a reference too, so the definition of AG and the reference to m:AG
        // in a complex type give the same line.
        log << "attributeGroup " + GetNameOf(g);
        return {};
    }
    IPtr<IWSDLType> Visit(const ElementGroupDef& g, const IPtr<IWSDLType>&) override
    {
        log << "group " + GetNameOf(g);
        return {};
    }
    IPtr<IWSDLType> VisitAny(const SchemaItem&, const IPtr<IWSDLType>&) override
    {
        log << "any";
        return {};
    }
    void Skipping(const QString& loc) override { log << "skip " + loc; }
    void Done(const QString& loc) override { log << "done " + loc; }
    void Error(const QString& loc, const QString& msg) override { log << "error " + loc + " > " + msg; }
};

QStringList walk(wstest::MemoryResolver& r, const QString& location)
{
    SchemaSet set(&r);
    // The plain pointer is kept because log is not part of the visitor interface. The IPtr below
    // holds the object, so v may be used only while visitor lives.
    auto* v = new RecordingVisitor;
    IPtr<IXMLSchemaVisitor> visitor(v);
    VisitSchema(set.load(location), location, visitor, GetProcessedTracker());
    // The list is copied into the return value before visitor goes out of scope and releases the
    // recorder.
    return v->log;
}

// The schema text lists its parts in exactly the reverse of the expected order, from the attribute
// at the top to the include at the end, so an order simply taken over from the document cannot
// pass.
TEST(SchemaWalker, FixedVisitOrder)
{
    wstest::MemoryResolver r;
    r.docs["http://h/s/main.xsd"] = kHead + R"(targetNamespace="urn:m" xmlns:m="urn:m">
      <xs:attribute name="topAttr" type="xs:string"/>
      <xs:element name="topElem" type="xs:string"/>
      <xs:simpleType name="S"><xs:restriction base="xs:string"/></xs:simpleType>
      <xs:complexType name="C">
        <xs:sequence>
          <xs:element name="a" type="xs:int"/>
          <xs:choice><xs:element name="b" type="xs:int"/><xs:sequence><xs:element name="c" type="xs:int"/></xs:sequence></xs:choice>
          <xs:group ref="m:G"/>
          <xs:element name="d"><xs:complexType><xs:all><xs:element name="e" type="xs:int"/></xs:all></xs:complexType></xs:element>
          <xs:any/>
        </xs:sequence>
        <xs:attributeGroup ref="m:AG"/>
        <xs:attribute name="at" type="xs:int"/>
      </xs:complexType>
      <xs:attributeGroup name="AG"><xs:attribute name="ag1" type="xs:int"/></xs:attributeGroup>
      <xs:group name="G"><xs:sequence><xs:element name="g1" type="xs:int"/></xs:sequence></xs:group>
      <xs:import namespace="urn:o" schemaLocation="o.xsd"/>
      <xs:include schemaLocation="inc.xsd"/>
    </xs:schema>)";
    r.docs["http://h/s/inc.xsd"] =
        kHead
        + R"(targetNamespace="urn:m"><xs:simpleType name="I"><xs:restriction base="xs:int"/></xs:simpleType></xs:schema>)";
    // A schema without content still gets its start and done lines.
    r.docs["http://h/s/o.xsd"] = kHead + R"(targetNamespace="urn:o"/>)";
    // An element carries its innermost compositor: c, in a sequence within a choice, is logged as
    // [sequence]. g1 appears twice, as [global,group] under the global group and as
    // [sequence,group] where C refers to G. The reference to AG, in contrast, gives the line of
    // the group without repeating ag1.
    const QStringList expected = {
        "start http://h/s/main.xsd",
        "start http://h/s/inc.xsd",
        "simple I",
        "done http://h/s/inc.xsd", // includes first
        "start http://h/s/o.xsd",
        "done http://h/s/o.xsd", // then imports
        "group G",
        "element g1 [global,group] 0", // element groups
        "attributeGroup AG",
        "attribute ag1", // attribute groups
        "complex C",
        "attribute at",
        "attributeGroup AG", // attributes before elements
        "element a [sequence] 0",
        "element b [choice] 0",
        "element c [sequence] 0",
        "group G",
        "element g1 [sequence,group] 0",
        "element d [sequence] 0",
        "complex ",
        "element e [all] 0",
        "any",
        "simple S",
        "element topElem [global] -1",
        "attribute topAttr",
        "done http://h/s/main.xsd",
    };
    EXPECT_EQ(walk(r, "http://h/s/main.xsd"), expected);
}

// a.xsd includes itself and imports b.xsd, which imports a.xsd again, so the walk meets the same
// schema three times and must enter it once.
TEST(SchemaWalker, SelfIncludeAndMutualImportsAreShownOnce)
{
    wstest::MemoryResolver r;
    r.docs["http://h/a.xsd"] =
        kHead
        + R"(targetNamespace="urn:a"><xs:include schemaLocation="a.xsd"/><xs:import namespace="urn:b" schemaLocation="b.xsd"/></xs:schema>)";
    // The import gives the full address while a.xsd includes itself by a relative one; both have
    // to be recognised as the same schema after resolving.
    r.docs["http://h/b.xsd"] =
        kHead + R"(targetNamespace="urn:b"><xs:import namespace="urn:a" schemaLocation="http://h/a.xsd"/></xs:schema>)";
    // Both skips come before a.xsd is done, so a location must count as processed from the start
    // of its visit. Marking it at the end would let the self-include recurse without end.
    const QStringList expected = {"start http://h/a.xsd", "skip http://h/a.xsd", "start http://h/b.xsd",
                                  "skip http://h/a.xsd",  "done http://h/b.xsd", "done http://h/a.xsd"};
    EXPECT_EQ(walk(r, "http://h/a.xsd"), expected);
    // asked gets an entry per fetch, even a failing one, so 2 stands for a.xsd and b.xsd, and the
    // repeated references caused no further fetch.
    EXPECT_EQ(r.asked.size(), 2); // each fetched once
}

TEST(SchemaWalker, MissingIncludeIsReportedAndTheWalkGoesOn)
{
    wstest::MemoryResolver r;
    r.docs["http://h/m.xsd"] =
        kHead
        + R"(><xs:include schemaLocation="gone.xsd"/><xs:include schemaLocation="bad.xsd"/><xs:simpleType name="After"><xs:restriction base="xs:int"/></xs:simpleType></xs:schema>)";
    // Fetching this one succeeds and parsing it fails, whereas gone.xsd already fails in the
    // resolver. Both must end as an error line.
    r.docs["http://h/bad.xsd"] = "<xs:schema";
    const QStringList log = walk(r, "http://h/m.xsd");
    // ASSERT, because the checks below index into the log. The five lines are start, two errors,
    // "simple After" and done.
    ASSERT_EQ(log.size(), 5);
    // The location occurs twice, once from the format used by the recorder and once from the
    // message of MemoryResolver.
    EXPECT_EQ(log[1], "error http://h/gone.xsd > http://h/gone.xsd: not found");
    // Only the beginning is compared, since what follows is the wording of the XML parser.
    EXPECT_TRUE(log[2].startsWith("error http://h/bad.xsd > http://h/bad.xsd: ")) << log[2].toStdString();
    EXPECT_EQ(log[3], "simple After");
}

TEST(SchemaWalker, LocationRules)
{
    QTemporaryDir tmp;
    QDir().mkpath(tmp.filePath("d"));
    // Opening for writing creates the empty file, and the temporary QFile closes it at the end of
    // the statement. Rule 3 needs no content, just a file of that name.
    QFile(tmp.filePath("d/here.xsd")).open(QIODevice::WriteOnly);
    // The current folder belongs to the whole process; left changed, it would alter relative paths
    // in later tests.
    const QString saved = QDir::currentPath();
    QDir::setCurrent(tmp.filePath("d"));
    // The trailing numbers are the rules, earlier ones winning: here.xsd exists in the current
    // folder, so rule 3 answers before rule 5 could make it /other/here.xsd. Rule 5 takes a bare
    // file name, while sub/b.xsd has a folder part and stays as written. A web scheme is
    // recognised in capitals too and keeps its spelling.
    struct Case {
        QString location, referring, expected;
    } cases[] = {
        {"HTTP://x/y.xsd", "/any/where.xsd", "HTTP://x/y.xsd"},        // 1
        {"https://x/y.xsd", "http://h/a.xsd", "https://x/y.xsd"},      // 1
        {"inc/b.xsd", "http://h/dir/a.xsd", "http://h/dir/inc/b.xsd"}, // 2
        {"b.xsd", "HTTPS://h/a.xsd", "HTTPS://h/b.xsd"},               // 2
        {"here.xsd", "/other/a.xsd", tmp.filePath("d/here.xsd")},      // 3: the current folder
        {"sub/b.xsd", "/other/a.xsd", "sub/b.xsd"},                    // 4
        {"b.xsd", "/other/dir/a.xsd", "/other/dir/b.xsd"},             // 5
        {"b.xsd", "a.xsd", "b.xsd"},                                   // 6
    };
    // EXPECT_EQ rather than ASSERT_EQ, which would return on a mismatch and skip restoring the
    // folder.
    for (const Case& c : cases)
        EXPECT_EQ(ResolveSchemaLocation(c.location, c.referring), c.expected) << c.location.toStdString();
    // Has to happen before tmp is destroyed, as some systems refuse to remove a folder that is the
    // current one.
    QDir::setCurrent(saved);
}

TEST(SchemaWalker, ChameleonIncludeTakesTheIncludersNamespace)
{
    wstest::MemoryResolver r;
    // m:C is defined in c.xsd alone, which has no target namespace, so the reference fits only if
    // the include takes over urn:m.
    r.docs["http://h/m.xsd"] =
        kHead
        + R"(targetNamespace="urn:m" xmlns:m="urn:m"><xs:include schemaLocation="c.xsd"/><xs:element name="e" type="m:C"/></xs:schema>)";
    r.docs["http://h/c.xsd"] =
        kHead
        + R"(><xs:complexType name="C"><xs:sequence><xs:element name="s" type="S"/></xs:sequence></xs:complexType><xs:simpleType name="S"><xs:restriction base="xs:int"/></xs:simpleType></xs:schema>)";
    // walk() would not do here: its SchemaSet ends with the call, and the included schema is
    // looked up in the set afterwards.
    SchemaSet set(&r);
    const Schema main = set.load("http://h/m.xsd");
    IPtr<IXMLSchemaVisitor> visitor(new RecordingVisitor);
    VisitSchema(main, "http://h/m.xsd", visitor, GetProcessedTracker());
    // The set is asked for the resolved location, not for "c.xsd" as the include writes it.
    const Schema included = set.find("http://h/c.xsd");
    ASSERT_FALSE(included.isNull());
    EXPECT_EQ(included.targetNamespace(), "urn:m");
    const ElementDef s = included.complexTypes()[0].elementDefs()[0];
    EXPECT_EQ(GetNamespaceOf(s), "urn:m");
    // The type is written as a plain "S" and c.xsd declares no default namespace, so the reference
    // has to move to urn:m along with the definitions.
    EXPECT_EQ(GetDataTypeNamespace(s), "urn:m");
    QString ns;
    // Neither document declares the prefix tns, so the binding comes from the handling of the
    // include.
    EXPECT_TRUE(s.lookupNamespace("tns", &ns));
    EXPECT_EQ(ns, "urn:m");
}

TEST(SchemaWalker, SoapArraysAndPureCollections)
{
    // No resolver is needed, since the text is passed in directly and includes or imports nothing.
    SchemaSet set;
    const Schema s = set.loadFromData(R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema"
        xmlns:soapenc="http://schemas.xmlsoap.org/soap/encoding/" xmlns:wsdl="http://schemas.xmlsoap.org/wsdl/"
        xmlns:xsd="http://www.w3.org/2001/XMLSchema" targetNamespace="urn:a" xmlns:a="urn:a">
      <xs:complexType name="Strings"><xs:complexContent><xs:restriction base="soapenc:Array">
        <xs:attribute ref="soapenc:arrayType" wsdl:arrayType="xsd:string[]"/></xs:restriction></xs:complexContent></xs:complexType>
      <xs:complexType name="Grid"><xs:complexContent><xs:restriction base="soapenc:Array">
        <xs:attribute ref="soapenc:arrayType" wsdl:arrayType="xsd:int[,]"/></xs:restriction></xs:complexContent></xs:complexType>
      <xs:complexType name="Jagged"><xs:complexContent><xs:restriction base="soapenc:Array">
        <xs:attribute ref="soapenc:arrayType" wsdl:arrayType="xsd:int[][]"/></xs:restriction></xs:complexContent></xs:complexType>
      <xs:complexType name="Plain"><xs:complexContent><xs:restriction base="soapenc:Array">
        <xs:attribute ref="soapenc:arrayType" wsdl:arrayType="Item"/></xs:restriction></xs:complexContent></xs:complexType>
      <xs:complexType name="ByElement"><xs:complexContent><xs:restriction base="soapenc:Array">
        <xs:sequence><xs:element name="item" type="a:Item" maxOccurs="unbounded"/></xs:sequence>
      </xs:restriction></xs:complexContent></xs:complexType>
      <xs:complexType name="TwoElements"><xs:complexContent><xs:restriction base="soapenc:Array">
        <xs:sequence><xs:element name="x" type="xs:int"/><xs:element name="y" type="xs:int"/></xs:sequence>
        <xs:attribute ref="soapenc:arrayType" wsdl:arrayType="xsd:int[]"/>
      </xs:restriction></xs:complexContent></xs:complexType>
      <xs:complexType name="Item"><xs:sequence><xs:element name="v" type="xs:int" maxOccurs="unbounded"/></xs:sequence></xs:complexType>
      <xs:complexType name="Inline"><xs:sequence><xs:element name="v" maxOccurs="2"><xs:complexType/></xs:element></xs:sequence></xs:complexType>
    </xs:schema>)",
                                      "mem:a");
    // Brackets and commas both add dimensions: "[]" gives 1, "[,]" gives 2 and "[][]" gives 2 as
    // well, so Grid and Jagged look alike. Plain has no brackets and still counts 1; its
    // unprefixed Item gets the namespace of the wsdl:arrayType attribute. ByElement has no
    // arrayType, so the type of its one element answers.
    struct Case {
        const char* name;
        bool isArray;
        const char* item;
        const char* ns;
        // Like item and ns, compared only in rows where isArray is true.
        int dims;
    } cases[] = {
        {"Strings", true, "string", "http://www.w3.org/2001/XMLSchema", 1},
        {"Grid", true, "int", "http://www.w3.org/2001/XMLSchema", 2},
        {"Jagged", true, "int", "http://www.w3.org/2001/XMLSchema", 2},
        {"Plain", true, "Item", "http://schemas.xmlsoap.org/wsdl/", 1},
        {"ByElement", true, "Item", "urn:a", 1},
        {"TwoElements", false, "", "", 1}, // rule 1 does not hold; rule 2 needs at most one element
        {"Item", false, "", "", 1},
    };
    for (const Case& c : cases) {
        QString item, ns;
        // Starts at 0 for each row, so an expected 1 must have been written by SOAPArray.
        int dims = 0;
        const ComplexTypeDef t = s.findType({"urn:a", c.name}).asComplex();
        ASSERT_FALSE(t.isNull()) << c.name;
        EXPECT_EQ(SOAPArray(t, &item, &ns, &dims), c.isArray) << c.name;
        if (!c.isArray) continue;
        EXPECT_EQ(item, c.item) << c.name;
        EXPECT_EQ(ns, c.ns) << c.name;
        EXPECT_EQ(dims, c.dims) << c.name;
    }
    QString item, ns;
    // Item is no SOAP array, but its one member may repeat, which makes it a pure collection with
    // the member's type as item type.
    EXPECT_TRUE(IsPureCollection(s.findType({"urn:a", "Item"}).asComplex(), &item, &ns));
    EXPECT_EQ(item, "int");
    EXPECT_EQ(ns, "http://www.w3.org/2001/XMLSchema");
    bool isInline = false;
    // This overload tells whether the item type is anonymous instead of naming it. The maxOccurs
    // of v is 2, so a limit above one is enough and "unbounded" is not required.
    EXPECT_TRUE(IsPureCollection(s.findType({"urn:a", "Inline"}).asComplex(), &isInline));
    EXPECT_TRUE(isInline);
    // Two members, each occurring once, rule this out.
    EXPECT_FALSE(IsPureCollection(s.findType({"urn:a", "TwoElements"}).asComplex(), &isInline));
}

TEST(SchemaWalker, ReadingRules)
{
    SchemaSet set;
    const Schema s = set.loadFromData(R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:p="urn:p">
      <xs:element name="typed" type="p:T"/>
      <xs:element name="both" type="xs:int"><xs:complexType/></xs:element>
      <xs:element name="inl"><xs:annotation/><xs:complexType/></xs:element>
      <xs:element name="refd" ref="p:R"/>
      <xs:element name="none" xmlns="urn:def" type="Nowhere"/>
      <xs:attribute name="a"><xs:simpleType><xs:restriction base="xs:int"/></xs:simpleType></xs:attribute>
      <xs:attributeGroup name="g"><xs:attributeGroup ref="p:x"/></xs:attributeGroup>
    </xs:schema>)",
                                      "mem:r");
    // The checks below rely on document order: 0 typed, 1 both, 2 inl, 3 refd, 4 none. A new
    // element belongs at the end.
    const QList<ElementDef> els = s.elementDefs();
    EXPECT_EQ(GetDataTypeTie(els[0]), TDataTypeTie::dtType);
    EXPECT_EQ(GetDataTypeTie(els[3]), TDataTypeTie::dtRef);
    // An inline type has neither a type attribute nor a ref to tie it to, hence dtUnknown.
    EXPECT_EQ(GetDataTypeTie(els[2]), TDataTypeTie::dtUnknown);
    // Nothing declares T in urn:p, so name and namespace are read from the attribute as written,
    // prefix removed and looked up, without resolving the type.
    EXPECT_EQ(GetDataTypeName(els[0]), "T");
    EXPECT_EQ(GetDataTypeNamespace(els[0]), "urn:p");
    // This element has both a name and a ref, and the ref decides: R, not refd.
    EXPECT_EQ(GetNameOf(els[3]), "R");
    EXPECT_FALSE(ElementDefinedInline(els[1])); // a type attribute and an inline type
    // The annotation in front of the complex type must not hide it.
    EXPECT_TRUE(ElementDefinedInline(els[2]));
    EXPECT_TRUE(AttributeDefinedInline(s.attributeDefs()[0]));
    // The group counts as defined inline although its sole content is a reference to another
    // group.
    EXPECT_TRUE(AttributeGroupDefinedInline(s.attributeGroups()[0]));
    // an unresolvable type in no namespace: the element's default namespace answers, the name is read as written
    EXPECT_EQ(GetDataTypeNamespace(els[4]), "urn:def");
    EXPECT_EQ(GetDataTypeName(els[4]), "Nowhere");
    // Unlike the two name functions above, GetDataType needs the type itself and throws when it is
    // not declared.
    try {
        GetDataType(els[4]);
        FAIL() << "no error";
    } catch (const EXmlSchemaError& e) {
        EXPECT_EQ(e.Message(), "Unable to resolve DataType of \"none\"\r\nError 'Type \"Nowhere\" is not declared'");
    }
    // The name is given with its prefix as in the text. The attribute and the attribute group,
    // also children of the root, are not counted.
    EXPECT_EQ(GetChildNodesOfName(s.documentElement(), "xs:element").size(), 5);
    EXPECT_EQ(DerivationMethodStr(DerivationMethod::dmComplexExtension), "dmComplexExtension");
}

} // namespace
