// The XSD reader: the subset it reads, the annotations, references and the
// messages it reports.
#include "markupcompletion/XSDReader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Writes small schemas into a temporary folder, reads them with a fresh reader and checks the
// resulting lists, lookups and messages. The fixture's load keeps the reader and its collected
// messages together, so a test can look at both after reading. Bodies are mostly wrapped by
// schema, which supplies the root element and the xsd and vs prefixes. Lookups take a name, a
// container and a level, and the tests pin down how case, prefix and scope count in them.
struct Loaded {
    std::unique_ptr<TXSDReader> reader = std::make_unique<TXSDReader>();
    QStringList errors;
};

// Returns void because an ASSERT macro leaves the function it stands in with a plain return. The
// file is closed when f goes out of scope, so its data is on disk before the reader opens it.
void writeFile(const QString& Path, const QByteArray& Data)
{
    QFile f(Path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Data);
}

class XSDReaderTest : public ::testing::Test {
protected:
    // Writes Schema as FileName in the test's folder and reads it.
    Loaded load(const QByteArray& Schema, const QString& FileName = QStringLiteral("test.xsd"))
    {
        Loaded l;
        const QString path = dir_.path() + QLatin1Char('/') + FileName;
        writeFile(path, Schema);
        l.reader->SetOnParseError([&l, path](TXSDReader* Sender, const QString& File, const QString& Msg) {
            // Each message has to name the file by the full path given to LoadFromFile, not by its
            // bare name.
            EXPECT_EQ(File, path);
            EXPECT_NE(Sender, nullptr);
            l.errors << Msg;
        });
        l.reader->LoadFromFile(path);
        return l;
    }
    static QByteArray schema(const QByteArray& Body, const QByteArray& RootAttributes = QByteArray())
    {
        // RootAttributes lands inside the root's start tag, after the space that ends the vs
        // declaration. The reader recognises its elements by the xsd prefix, so the bodies must
        // use it as well.
        return "<?xml version=\"1.0\"?>\n<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
               "xmlns:vs=\"http://schemas.example/vs\" "
               + RootAttributes + ">\n" + Body + "\n</xsd:schema>\n";
    }
    static QStringList elementNames(const TXSDReader& R)
    {
        QStringList names;
        // Walks the elements of all levels in reading order, including the entries with empty
        // names.
        for (TXSDClassEntry* e = R.GetFirstElement(); e; e = R.GetNextElement(e)) names << e->XSDClass->Name();
        return names;
    }
    static QStringList attributeNames(const TXSDBaseType* T)
    {
        QStringList names;
        for (int i = 0; i < T->AttributeCount(); ++i) names << T->Attributes(i)->Name();
        return names;
    }
    QTemporaryDir dir_;
};

TEST_F(XSDReaderTest, NamespacePrefixComesFromTheFileName)
{
    // Folders are dropped for both kinds of slash, then the extension. The name asp_directives
    // gives no prefix in either case of letters, while page_directives is an ordinary name and
    // keeps its own.
    const struct {
        const char* file;
        const char* prefix;
    } cases[] = {
        {"asp.xsd", "asp"},           {"/schemas/asp.xsd", "asp"}, {"c:\\schemas\\mobile.xsd", "mobile"},
        {"asp_directives.xsd", ""},   {"ASP_Directives.xsd", ""},  {"page_directives.xsd", "page_directives"},
        {"resxschema", "resxschema"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TXSDReader::GetNamespacePrefixOfFile(QString::fromUtf8(c.file)), QString::fromUtf8(c.prefix))
            << c.file;

    Loaded asp = load(schema("<xsd:element name=\"Button\"/>"), QStringLiteral("asp.xsd"));
    // The reader's own prefix carries the colon, "asp:", where the static function answers the
    // bare "asp".
    EXPECT_EQ(asp.reader->NamespacePrefix(), QStringLiteral("asp:"));
    EXPECT_EQ(asp.reader->SchemaNamespace(), QStringLiteral("xsd:"));
    Loaded directives = load(schema("<xsd:element name=\"Page\"/>"), QStringLiteral("asp_directives.xsd"));
    EXPECT_EQ(directives.reader->NamespacePrefix(), QString());
    EXPECT_TRUE(asp.errors.isEmpty() && directives.errors.isEmpty());
}

TEST_F(XSDReaderTest, ElementFormDefaultAndFormDecideQualification)
{
    const QByteArray body = "<xsd:element name=\"a\"/><xsd:element name=\"b\" form=\"unqualified\"/>"
                            "<xsd:element name=\"c\" form=\"qualified\"/>";
    // The capital in "Qualified" is deliberate input: the attribute's value is compared without
    // regard to case.
    Loaded q = load(schema(body, "elementFormDefault=\"Qualified\""));
    EXPECT_TRUE(q.reader->DefaultQualified());
    EXPECT_FALSE(q.reader->LookupElement("a", QString(), 0)->NotQualified());
    // The form on the element takes away what the schema's default granted.
    EXPECT_TRUE(q.reader->LookupElement("b", QString(), 0)->NotQualified());
    EXPECT_FALSE(q.reader->LookupElement("c", QString(), 0)->NotQualified());
    Loaded u = load(schema(body));
    EXPECT_FALSE(u.reader->DefaultQualified());
    // Without the default, c stays unqualified even with form="qualified", just like a and b.
    for (const char* n : {"a", "b", "c"}) EXPECT_TRUE(u.reader->LookupElement(n, QString(), 0)->NotQualified()) << n;
}

TEST_F(XSDReaderTest, DirectivesAndElementAnnotations)
{
    Loaded l = load(schema(R"(
        <xsd:element name="Page" vs:htmlequivalent="%@"/>
        <xsd:element name="Plain" vs:htmlequivalent="div"/>
        <xsd:element name="Hidden" vs:nonbrowseable="TRUE"/>
        <xsd:element name="Macro" macroelement="true"/>
        <xsd:element name="Shown" vs:nonbrowseable="false" macroelement="true"/>
        <xsd:element name="Open" vs:implicitclosure="true"/>
        <xsd:element name="Implied" impliedclose="True"/>
        <xsd:element name="Closed" vs:implicitclosure="false" impliedclose="true"/>
        <xsd:complexType name="t"><xsd:sequence>
          <xsd:element name="Inner" vs:htmlequivalent="%@"/>
        </xsd:sequence></xsd:complexType>)"));
    EXPECT_TRUE(l.errors.isEmpty()) << l.errors.join('\n').toStdString();
    // The marker "%@" on a top-level element puts "@ " before its name, so "Page" is found as "@
    // Page" and no longer under its plain name. Such an element has no end tag to wait for, hence
    // the implicit closure.
    TXSDElement* page = l.reader->LookupElement("@ Page", QString(), 0);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->ASPDirective());
    EXPECT_TRUE(page->ImplicitClosure());
    EXPECT_EQ(l.reader->LookupElement("Page", QString(), 0), nullptr);
    // The vs: attribute wins over the plain one where both are given. Macro is hidden by
    // macroelement alone, but Shown has nonbrowseable="false" and stays visible; in the same way
    // Closed is not implicitly closed although impliedclose is true.
    const struct {
        const char* name;
        bool hidden, implicit;
    } cases[] = {
        {"Plain", false, false}, {"Hidden", true, false},  {"Macro", true, false},   {"Shown", false, false},
        {"Open", false, true},   {"Implied", false, true}, {"Closed", false, false},
    };
    for (const auto& c : cases) {
        TXSDElement* e = l.reader->LookupElement(c.name, QString(), 0);
        ASSERT_NE(e, nullptr) << c.name;
        EXPECT_EQ(e->NonBrowseable(), c.hidden) << c.name;
        EXPECT_EQ(e->ImplicitClosure(), c.implicit) << c.name;
        EXPECT_FALSE(e->ASPDirective()) << c.name;
    }
    // Only a top-level element is a directive.
    TXSDElement* inner = l.reader->LookupElement("inner", "t", 1);
    ASSERT_NE(inner, nullptr);
    EXPECT_FALSE(inner->ASPDirective());
}

TEST_F(XSDReaderTest, AttributesTypesEditorsAndValues)
{
    Loaded l = load(schema(R"(
        <xsd:complexType name="t">
          <xsd:attribute name="href" type="xsd:anyURI"/>
          <xsd:attribute name="src" type="xsd:anyURI" vs:builder="url"/>
          <xsd:attribute name="color" vs:omtype="color" editor="color"/>
          <xsd:attribute name="typed" type="xsd:string" vs:omtype="ignored"/>
          <xsd:attribute name="plainuri" type="anyURI"/>
          <xsd:attribute name="align">
            <xsd:simpleType>
              <xsd:restriction base="xsd:NMTOKEN">
                <xsd:enumeration value="left"/><xsd:enumeration value="right"/>
              </xsd:restriction>
            </xsd:simpleType>
          </xsd:attribute>
          <xsd:attribute name="size">
            <xsd:simpleType>
              <xsd:restriction base="xsd:int"><xsd:enumeration value="1"/></xsd:restriction>
            </xsd:simpleType>
          </xsd:attribute>
        </xsd:complexType>)"));
    EXPECT_TRUE(l.errors.isEmpty());
    // The type is declared as "t"; finding it as "T" shows that the lookup ignores case.
    TXSDType* t = l.reader->LookupType("T");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->AttributeCount(), 7);
    // One row per attribute, in schema order. The type xsd:anyURI brings the editor "uri" unless a
    // builder names another, as "url" does for src. The omtype serves as the type just where no
    // type is given: color takes it, typed keeps xsd:string. Without the xsd prefix anyURI brings
    // no editor, and an inline simple type leaves both names empty.
    const struct {
        const char* type;
        const char* editor;
    } expected[] = {{"xsd:anyURI", "uri"},
                    {"xsd:anyURI", "url"},
                    {"color", "color"},
                    {"xsd:string", ""},
                    {"anyURI", ""},
                    {"", ""},
                    {"", ""}};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(t->Attributes(i)->TypeName(), QString::fromUtf8(expected[i].type)) << i;
        EXPECT_EQ(t->Attributes(i)->Editor(), QString::fromUtf8(expected[i].editor)) << i;
        // The attributes stand one level below their top-level type.
        EXPECT_EQ(t->Attributes(i)->Level(), 1) << i;
    }
    TXSDAttribute* align = t->Attributes(5);
    // The inline simple type hangs on the attribute as a value with its own restrictions; the
    // counts are asserted first because the lines below index into them.
    ASSERT_EQ(align->Count(), 1);
    ASSERT_EQ(align->Value(0)->RestrictionCount(), 1);
    const TXSDRestriction* r = align->Value(0)->Restrictions(0);
    EXPECT_EQ(r->Base(), QStringLiteral("xsd:NMTOKEN"));
    ASSERT_EQ(r->EnumerationCount(), 2);
    EXPECT_EQ(r->Enumerations(0), QStringLiteral("left"));
    EXPECT_EQ(r->Enumerations(1), QStringLiteral("right"));
    // Another base keeps the base and no values.
    const TXSDRestriction* size = t->Attributes(6)->Value(0)->Restrictions(0);
    EXPECT_EQ(size->Base(), QStringLiteral("xsd:int"));
    EXPECT_EQ(size->EnumerationCount(), 0);
}

TEST_F(XSDReaderTest, SimpleTypeLookupWithAndWithoutThePrefix)
{
    Loaded l = load(schema(R"(
        <xsd:simpleType name="Color"><xsd:restriction base="xsd:string"><xsd:enumeration value="Red"/></xsd:restriction></xsd:simpleType>
        <xsd:simpleType name="xsd:Unit"><xsd:restriction base="xsd:string"/></xsd:simpleType>
        <xsd:simpleType name="my:xsd:odd"><xsd:restriction base="xsd:string"/></xsd:simpleType>
        <xsd:simpleType name="Empty"/>)"));
    TXSDSimpleType* color = l.reader->LookupSimpleType("color");
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->Restrictions(0)->Enumerations(0), QStringLiteral("Red"));
    // A leading "xsd:" is disregarded on both sides: Color is found as "xsd:Color", and the type
    // declared as "xsd:Unit" is found as "Unit" and as "XSD:unit".
    EXPECT_EQ(l.reader->LookupSimpleType("xsd:Color"), color);
    EXPECT_NE(l.reader->LookupSimpleType("Unit"), nullptr);
    EXPECT_NE(l.reader->LookupSimpleType("XSD:unit"), nullptr);
    // A prefix in the middle of a name is part of it, so "my:xsd:odd" answers to its whole name
    // and not to "odd".
    EXPECT_NE(l.reader->LookupSimpleType("my:xsd:odd"), nullptr);
    EXPECT_EQ(l.reader->LookupSimpleType("odd"), nullptr);
    // A simple type without children makes nothing.
    EXPECT_EQ(l.reader->LookupSimpleType("Empty"), nullptr);
}

TEST_F(XSDReaderTest, AttributeGroupsAreFlattened)
{
    Loaded l = load(schema(R"(
        <xsd:attributeGroup name="inner"><xsd:attribute name="a"/><xsd:attribute name="b"/></xsd:attributeGroup>
        <xsd:attributeGroup name="outer"><xsd:attributeGroup ref="inner"/><xsd:attribute name="c"/></xsd:attributeGroup>
        <xsd:attributeGroup name="top"><xsd:attributeGroup ref="outer"/><xsd:attributeGroup ref="missing"/></xsd:attributeGroup>
        <xsd:complexType name="t">
          <xsd:attribute name="own"/>
          <xsd:attributeGroup ref="outer"/><xsd:attributeGroup ref="nowhere"/>
        </xsd:complexType>)"));
    // A group's own attributes come first and those of its references after them. In outer the
    // reference to inner stands before c, and still the order is c, a, b.
    EXPECT_EQ(attributeNames(l.reader->LookupAttrGroup("outer")), (QStringList{"c", "a", "b"}));
    // The group top has no attribute of its own and reaches a and b through two steps, which shows
    // that references are followed to the end.
    EXPECT_EQ(attributeNames(l.reader->LookupAttrGroup("TOP")), (QStringList{"c", "a", "b"}));
    EXPECT_EQ(attributeNames(l.reader->LookupType("t")), (QStringList{"own", "c", "a", "b"}));
    // The group's attribute is shared, not copied.
    EXPECT_EQ(l.reader->LookupType("t")->Attributes(3), l.reader->LookupAttrGroup("inner")->Attributes(1));
    // A type's unknown group is skipped silently; a group's is reported.
    EXPECT_EQ(l.errors, QStringList{"Couldn't find attribute group missing"});
}

TEST_F(XSDReaderTest, AttributeGroupCycleIsReportedOnceAndEnds)
{
    Loaded l = load(schema(R"(
        <xsd:attributeGroup name="a"><xsd:attribute name="x"/><xsd:attributeGroup ref="b"/></xsd:attributeGroup>
        <xsd:attributeGroup name="b"><xsd:attribute name="y"/><xsd:attributeGroup ref="c"/></xsd:attributeGroup>
        <xsd:attributeGroup name="c"><xsd:attribute name="z"/><xsd:attributeGroup ref="a"/></xsd:attributeGroup>
        <xsd:attributeGroup name="self"><xsd:attributeGroup ref="self"/></xsd:attributeGroup>
        <xsd:complexType name="t"><xsd:attributeGroup ref="a"/></xsd:complexType>)"));
    // Groups are expanded newest first: "self", then "c", which closes the
    // cycle of a, b and c; "b" and "a" meet the same cycle again.
    EXPECT_EQ(l.errors, (QStringList{"Attribute group self refers to itself", "Attribute group c refers to itself"}));
    // Sorting and removing repeats leaves just the set to compare. The order in which a group of
    // the cycle receives x, y and z depends on where the expansion was cut, and this test does not
    // fix it.
    for (const char* g : {"a", "b", "c"}) {
        QStringList names = attributeNames(l.reader->LookupAttrGroup(g));
        names.sort();
        names.removeDuplicates();
        EXPECT_EQ(names, (QStringList{"x", "y", "z"})) << g;
    }
    // A group whose sole content is a reference to itself ends up empty rather than missing.
    EXPECT_TRUE(attributeNames(l.reader->LookupAttrGroup("self")).isEmpty());
}

TEST_F(XSDReaderTest, ReferencesResolveToTopLevelElements)
{
    Loaded l = load(schema(R"(
        <xsd:element name="item" type="itemType"/>
        <xsd:complexType name="list">
          <xsd:sequence>
            <xsd:element ref="item"/>
            <xsd:element ref="hidden"/>
            <xsd:element name="hidden" type="xsd:string"/>
          </xsd:sequence>
        </xsd:complexType>)"));
    // An element named hidden does exist, but inside the type at level 1, and a reference looks
    // among the top-level elements.
    EXPECT_EQ(l.errors, QStringList{"Unknown reference to element hidden"});
    TXSDType* list = l.reader->LookupType("list");
    // The failed reference keeps its place as a child with an empty name, so the children still
    // match the three entries of the sequence by index.
    ASSERT_EQ(list->ChildCount(), 3);
    EXPECT_EQ(list->Child(0)->Name(), QStringLiteral("item"));
    EXPECT_EQ(list->Child(0)->TypeName(), QStringLiteral("itemType"));
    // The child takes name and type from the element it refers to, but its container is the type
    // that holds the reference.
    EXPECT_EQ(list->Child(0)->Container(), QStringLiteral("list"));
    EXPECT_EQ(list->Child(1)->Name(), QString());
    EXPECT_EQ(list->Child(2)->Level(), 1);
}

TEST_F(XSDReaderTest, DuplicatesAreReportedWithinTheirScope)
{
    Loaded l = load(schema(R"(
        <xsd:element name="dup"/>
        <xsd:element name="DUP"/>
        <xsd:complexType name="one"><xsd:sequence>
          <xsd:element name="x"/><xsd:element name="x"/>
        </xsd:sequence></xsd:complexType>
        <xsd:complexType name="two"><xsd:choice><xsd:element name="x"/></xsd:choice></xsd:complexType>
        <xsd:complexType name="One"/>
        <xsd:attributeGroup name="g"/>
        <xsd:attributeGroup name="g"/>)"));
    // Names are compared without case, and the message quotes the later spelling: "dup" is kept
    // and "DUP" reported. The x in two brings no message, because elements are duplicates just
    // within one container.
    EXPECT_EQ(l.errors, (QStringList{"Element DUP already exists", "Element x already exists",
                                     "Type One already exists", "AttributeGroup g already exists"}));
    EXPECT_EQ(l.reader->LookupType("one")->ChildCount(), 1);
    // The first x belongs to one and the second to two; the repeated x in one left no entry
    // behind.
    EXPECT_EQ(elementNames(*l.reader), (QStringList{"dup", "x", "x"}));
    // With the last argument set, the lookup finds x although no container is named. Left at its
    // default, an empty container matches neither one nor two.
    EXPECT_NE(l.reader->LookupElement("x", QString(), 1, true), nullptr);
    EXPECT_EQ(l.reader->LookupElement("x", QString(), 1), nullptr);
    // The level has to match as well: x stands at level 1, so 0 finds nothing, while -1 leaves the
    // level out of the test.
    EXPECT_EQ(l.reader->LookupElement("x", "two", 0), nullptr);
    EXPECT_NE(l.reader->LookupElement("x", "two", -1), nullptr);
}

TEST_F(XSDReaderTest, NestingLevelsAndAnonymousTypes)
{
    Loaded l = load(schema(R"(
        <xsd:element name="root">
          <xsd:complexType>
            <xsd:sequence>
              <!-- a comment -->
              <xsd:element name="child">
                <xsd:simpleType><xsd:restriction base="xsd:string"><xsd:enumeration value="v"/></xsd:restriction></xsd:simpleType>
              </xsd:element>
              <xsd:sequence><xsd:element name="lost"/></xsd:sequence>
            </xsd:sequence>
            <xsd:attribute name="id"/>
          </xsd:complexType>
        </xsd:element>)"));
    EXPECT_TRUE(l.errors.isEmpty());
    TXSDElement* root = l.reader->LookupElement("root", QString(), 0);
    ASSERT_NE(root, nullptr);
    // An anonymous type has no name to look up, so it is reached through its element. The cast
    // tells a complex type from a simple one, which child has below.
    auto* type = dynamic_cast<TXSDType*>(root->XSDType());
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->Name(), QString());
    // The comment and the nested sequence each take a child's place, so child stands at index 1.
    // The element lost inside the nested sequence is not read.
    ASSERT_EQ(type->ChildCount(), 3);
    EXPECT_EQ(type->Child(0)->Name(), QString()); // the comment
    EXPECT_EQ(type->Child(1)->Name(), QStringLiteral("child"));
    EXPECT_EQ(type->Child(1)->Level(), 1);
    // The container is the name of the enclosing type, and this type has none.
    EXPECT_EQ(type->Child(1)->Container(), QString());
    EXPECT_NE(dynamic_cast<TXSDSimpleType*>(type->Child(1)->XSDType()), nullptr);
    EXPECT_EQ(type->Child(2)->Name(), QString()); // the nested sequence
    EXPECT_EQ(attributeNames(type), QStringList{"id"});
    // The placeholders appear in the reader's element list too, with empty names, so code that
    // walks the list must expect them.
    EXPECT_EQ(elementNames(*l.reader), (QStringList{"root", "", "child", ""}));
}

TEST_F(XSDReaderTest, DocumentsThatReadNothing)
{
    // Another document element: nothing read, nothing reported.
    Loaded other = load("<schema xmlns=\"http://www.w3.org/2001/XMLSchema\"><element name=\"e\"/></schema>");
    EXPECT_TRUE(other.errors.isEmpty());
    EXPECT_EQ(other.reader->GetFirstElement(), nullptr);
    // Asking for the element after none is allowed and ends the walk at once.
    EXPECT_EQ(other.reader->GetNextElement(nullptr), nullptr);

    // A missing file: an empty reader, no report, no file name.
    TXSDReader missing;
    bool reported = false;
    missing.SetOnParseError([&](TXSDReader*, const QString&, const QString&) { reported = true; });
    missing.LoadFromFile(dir_.path() + "/nowhere.xsd");
    EXPECT_FALSE(reported);
    EXPECT_EQ(missing.FileName(), QString());
    EXPECT_EQ(missing.GetFirstElement(), nullptr);

    // A malformed document: reported once; what was read stays.
    Loaded cut = load(schema("<xsd:element name=\"e\"/>").left(120));
    ASSERT_EQ(cut.errors.size(), 1);
    EXPECT_EQ(cut.reader->GetFirstElement(), nullptr);

    // An external entity is not fetched.
    writeFile(dir_.path() + "/secret.txt", "secret");
    Loaded ext =
        load("<!DOCTYPE xsd:schema [<!ENTITY e SYSTEM \"secret.txt\">]>"
             "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><xsd:element name=\"a&e;\"/></xsd:schema>");
    // Whether the element is read at all is left open; what counts is that the file's text never
    // shows up in a name.
    for (TXSDClassEntry* e = ext.reader->GetFirstElement(); e; e = ext.reader->GetNextElement(e))
        EXPECT_FALSE(e->XSDClass->Name().contains("secret"));
}

TEST_F(XSDReaderTest, DeepNestingIsRefusedUnread)
{
    QByteArray deep;
    const int levels = 100000;
    // Three nested elements a round make 300000 levels, enough to exhaust the stack of a reader
    // that simply recursed into them. The refusal must come as one message, with no element kept.
    for (int i = 0; i < levels; ++i) deep += "<xsd:complexType><xsd:sequence><xsd:element>";
    for (int i = 0; i < levels; ++i) deep += "</xsd:element></xsd:sequence></xsd:complexType>";
    Loaded l = load(schema(deep));
    ASSERT_EQ(l.errors.size(), 1);
    EXPECT_TRUE(l.errors[0].contains("nested deeper"));
    EXPECT_EQ(l.reader->GetFirstElement(), nullptr);

    // Just below the limit is read.
    QByteArray fine = "<xsd:element name=\"top\">";
    // The schema element and top take two levels and each round three more. With a limit of 11,
    // for example, (11 - 2) / 3 gives 3 rounds and a depth of 2 + 9 = 11.
    const int ok = (TXSDReader::MaxDepth - 2) / 3;
    for (int i = 0; i < ok; ++i) fine += "<xsd:complexType><xsd:sequence><xsd:element name=\"e\">";
    for (int i = 0; i < ok; ++i) fine += "</xsd:element></xsd:sequence></xsd:complexType>";
    fine += "</xsd:element>";
    Loaded f = load(schema(fine));
    EXPECT_TRUE(f.errors.isEmpty()) << f.errors.join('\n').toStdString();
    // The inner elements share the name e and an empty container, yet none is reported as a
    // duplicate: they differ in level. Top and one e per round make ok + 1.
    EXPECT_EQ(elementNames(*f.reader).size(), ok + 1);
    // The level counts enclosing elements rather than XML depth: top is at 0, so the innermost e
    // after ok rounds is at level ok.
    EXPECT_NE(f.reader->LookupElement("e", QString(), ok), nullptr);
}

} // namespace
