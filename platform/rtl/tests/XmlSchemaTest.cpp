// The XML-schema document model: items of a schema, names resolved through
// the declarations in scope, includes and imports through a resolver, and
// the documents it refuses.
#include "rtl/XmlSchema.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using namespace kx::xsd;

namespace {

QString fixture(const char* name) { return QStringLiteral(KX_RTL_TEST_DIR "/xsd/") + QLatin1String(name); }

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Answers from a table; counts what was asked.
class MapResolver : public XmlSchemaResolver {
public:
    QByteArray fetch(const QString& location, const QString& referrer) override
    {
        // The request is recorded before the lookup, so failed ones count too, and the list keeps
        // the order in which they came.
        asked.push_back({location, referrer});
        const auto it = docs.find(location);
        if (it == docs.end()) throw EXmlSchemaError(location + QStringLiteral(": not found"));
        return it->second;
    }
    // Locations are matched as exact strings, so an entry is found only if a relative
    // schemaLocation was resolved against its referrer first.
    std::map<QString, QByteArray> docs;
    std::vector<std::pair<QString, QString>> asked;
};

const QString kItems = QStringLiteral("urn:items");

class XmlSchemaItems : public ::testing::Test {
protected:
    // Each test gets a freshly loaded schema in a set without a resolver. The counts and names
    // expected below mirror items.xsd, which the comparison with python3-xmlschema also reads, so
    // a change to that file touches both.
    void SetUp() override { schema_ = set_.loadFromData(readAll(fixture("items.xsd")), fixture("items.xsd")); }
    ComplexTypeDef complex(const char* name) { return schema_.findType({kItems, name}).asComplex(); }
    SimpleTypeDef simple(const char* name) { return schema_.findType({kItems, name}).asSimple(); }
    SchemaSet set_;
    Schema schema_;
};

TEST_F(XmlSchemaItems, GlobalsInDocumentOrderWithEntitiesOfTheInternalSubset)
{
    EXPECT_EQ(schema_.targetNamespace(), kItems); // a general entity of the internal subset
    EXPECT_TRUE(schema_.elementFormQualified());
    EXPECT_FALSE(schema_.attributeFormQualified());
    EXPECT_EQ(schema_.elementGroups().size(), 1);
    EXPECT_EQ(schema_.attributeGroups().size(), 1);
    QStringList names;
    for (const auto& t : schema_.complexTypes()) names << t.name();
    EXPECT_EQ(names, (QStringList{"Order", "Line", "Price"}));
    EXPECT_EQ(schema_.simpleTypes().size(), 4);
    EXPECT_EQ(schema_.elementDefs().size(), 4);
    EXPECT_EQ(schema_.attributeDefs().size(), 1);
    EXPECT_TRUE(schema_.elementDefs()[0].isGlobal());
    EXPECT_EQ(SchemaItem(schema_.doc(), schema_.documentElement()).documentation(), "Items for the model's tests");
}

TEST_F(XmlSchemaItems, ComplexTypeContent)
{
    const ComplexTypeDef order = complex("Order");
    ASSERT_FALSE(order.isNull());
    EXPECT_EQ(order.documentation(), "An order");
    EXPECT_EQ(order.derivationMethod(), DerivationMethod::dmNone);
    EXPECT_EQ(order.contentModel().compositorKind(), CompositorKind::Sequence);
    EXPECT_TRUE(order.contentModel().hasCompositorsOrGroups());
    // elementDefs() flattens the content model in document order: "line" has a compositor path of
    // three entries and still stands in the same list, after "person".
    QStringList names;
    for (const auto& e : order.elementDefs()) names << e.name();
    EXPECT_EQ(names, (QStringList{"id", "person", "line", "note", "local"}));
    EXPECT_TRUE(order.hasAny());
    // The size is asserted, not just expected, because indexing an empty list on the next line
    // could end the whole test program.
    ASSERT_EQ(order.attributeDefs().size(), 1);
    EXPECT_EQ(order.attributeDefs()[0].use(), "required");
    ASSERT_EQ(order.attributeGroups().size(), 1);
    EXPECT_EQ(order.attributeGroups()[0].refTarget().attributeDefs()[0].name(), "created");

    const QList<ElementDef> els = order.elementDefs();
    EXPECT_FALSE(els[0].isRepeating());
    EXPECT_TRUE(els[1].isNillable());
    EXPECT_EQ(els[1].dataType().name(), "Name");
    EXPECT_TRUE(els[2].isRepeating()); // its sequence repeats
    EXPECT_EQ(els[2].minOccurs(), 0);
    // The schema is elementFormQualified(), which "id" follows, while "local" is unqualified: an
    // element's own setting goes before the schema's default.
    EXPECT_TRUE(els[0].isQualified());
    EXPECT_FALSE(els[4].isQualified());
    EXPECT_TRUE(els[4].dataType().isAnonymous());
    EXPECT_TRUE(els[4].dataType().isComplex());
    EXPECT_EQ(els[2].compositorPath().size(), 3);
    EXPECT_EQ(els[0].dataType(), TypeDef::builtIn("int"));
    EXPECT_EQ(els[0].dataType().typeNamespace(), kXsdNamespace);
}

TEST_F(XmlSchemaItems, DerivationsFacetsListsAndUnions)
{
    const ComplexTypeDef line = complex("Line");
    EXPECT_EQ(line.derivationMethod(), DerivationMethod::dmComplexExtension);
    EXPECT_EQ(line.baseType(), complex("Order"));
    // An extension lists only what it adds: one element here, although its base Order has five. To
    // get the whole content the base has to be walked as well, as effectiveParticles() does in the
    // comparison with python3-xmlschema.
    EXPECT_EQ(line.elementDefs().size(), 1);
    EXPECT_EQ(line.elementDefs()[0].maxOccurs(), 3);
    EXPECT_TRUE(line.elementDefs()[0].isRepeating());

    const ComplexTypeDef price = complex("Price");
    EXPECT_EQ(price.derivationMethod(), DerivationMethod::dmSimpleExtension);
    EXPECT_EQ(price.baseType(), TypeDef::builtIn("decimal"));
    ASSERT_EQ(price.attributeDefs().size(), 1);
    EXPECT_EQ(price.attributeDefs()[0].dataType(), simple("Currency"));

    EXPECT_EQ(simple("Currency").enumerations(), (QStringList{"EUR", "USD", "JPY"}));
    EXPECT_EQ(simple("Currency").derivationMethod(), DerivationMethod::dmSimpleRestriction);
    EXPECT_EQ(simple("Name").baseType(), TypeDef::builtIn("string"));
    EXPECT_TRUE(simple("Codes").isList());
    // A list type has no base; what it is made of comes from itemType().
    EXPECT_TRUE(simple("Codes").baseType().isNull());
    EXPECT_EQ(simple("Codes").itemType(), simple("Currency"));
    const QList<TypeDef> members = simple("Either").memberTypes();
    ASSERT_EQ(members.size(), 3);
    EXPECT_EQ(members[0], TypeDef::builtIn("int"));
    EXPECT_EQ(members[1], simple("Name"));
    EXPECT_TRUE(members[2].isAnonymous());
    EXPECT_EQ(derivationMethodText(DerivationMethod::dmSimpleRestriction), "dmSimpleRestriction");
}

TEST_F(XmlSchemaItems, ReferencesAndUnresolvedNames)
{
    const ElementDef anon = schema_.findElement({kItems, "Anon"});
    ASSERT_FALSE(anon.isNull());
    const ComplexTypeDef t = anon.dataType().asComplex();
    ASSERT_FALSE(t.isNull());
    const ElementDef ref = t.elementDefs()[0];
    // An element and a type may share a name in one schema. refTarget() gives the element "Order",
    // and dataType() goes on through that element to the type "Order".
    EXPECT_EQ(ref.refTarget().name(), "Order");
    EXPECT_EQ(ref.dataType(), complex("Order"));

    // The fixture loads although this type is missing, because the name is looked up only when
    // dataType() is called. The message quotes it as the schema writes it, prefix included.
    const ElementDef bad = schema_.findElement({kItems, "Bad"});
    try {
        bad.dataType();
        FAIL() << "no error";
    } catch (const EXmlSchemaError& e) {
        EXPECT_EQ(e.Message(), "Type \"t:Missing\" is not declared");
    }
    EXPECT_THROW(schema_.findElement({kItems, "BadPrefix"}).dataType(), EXmlSchemaError);
    // A direct lookup answers a miss with a null type, unlike dataType(), which throws for a name
    // it cannot find.
    EXPECT_TRUE(schema_.findType({"urn:other", "Order"}).isNull());
}

TEST(XmlSchemaNames, QNamesThroughTheDeclarationsInScope)
{
    SchemaSet set;
    // The three elements differ in the declarations in force. The first rebinds prefix a from
    // urn:a to urn:b, so "a:U" means U in urn:b. The second makes urn:a the default namespace, so
    // plain "T" means the very type that encloses it. The third keeps the schema's default.
    const Schema s =
        set.loadFromData(R"(<schema xmlns="http://www.w3.org/2001/XMLSchema" targetNamespace="urn:a" xmlns:a="urn:a">
        <complexType name="T"><sequence>
          <element name="e" xmlns:a="urn:b" type="a:U"/>
          <xs:element xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns="urn:a" name="f" type="T"/>
          <element name="g" type="string"/>
        </sequence></complexType>
      </schema>)",
                         "mem:a");
    const QList<ElementDef> els = s.complexTypes()[0].elementDefs();
    // Only resolveQName() is tried on this name: nothing here declares U in urn:b, so there is no
    // type for dataType() to find.
    EXPECT_EQ(els[0].resolveQName(els[0].typeName()), (QualifiedName{"urn:b", "U"}));
    EXPECT_EQ(els[1].resolveQName(els[1].typeName()), (QualifiedName{"urn:a", "T"}));
    // an unprefixed name takes the default namespace, here the XML Schema's
    EXPECT_EQ(els[2].dataType(), TypeDef::builtIn("string"));
    EXPECT_EQ(els[1].dataType(), s.complexTypes()[0]);
}

TEST(XmlSchemaLoad, IncludesImportsAndChameleons)
{
    MapResolver r;
    // Relative locations are resolved against the document that holds them: "../o/other.xsd" in
    // a/main.xsd becomes o/other.xsd on the same host, the key used further down.
    r.docs["http://h/a/main.xsd"] =
        R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" targetNamespace="urn:m" xmlns:m="urn:m" xmlns:o="urn:o">
        <xs:include schemaLocation="part.xsd"/>
        <xs:import namespace="urn:o" schemaLocation="../o/other.xsd"/>
        <xs:element name="x" type="m:Part"/>
        <xs:element name="y" type="o:Other"/>
      </xs:schema>)";
    r.docs["http://h/a/part.xsd"] = R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema">
        <xs:complexType name="Part"><xs:sequence><xs:element name="p" type="Inner"/></xs:sequence></xs:complexType>
        <xs:simpleType name="Inner"><xs:restriction base="xs:int"/></xs:simpleType>
      </xs:schema>)";
    r.docs["http://h/o/other.xsd"] = R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" targetNamespace="urn:o">
        <xs:import namespace="urn:m" schemaLocation="http://h/a/main.xsd"/>
        <xs:complexType name="Other"/>
      </xs:schema>)";
    SchemaSet set(&r);
    const Schema main = set.load("http://h/a/main.xsd");
    // This check has to stand before the include is loaded, since that load brings in part.xsd,
    // which declares Part.
    EXPECT_THROW(main.elementDefs()[0].dataType(), EXmlSchemaError); // not loaded yet
    const Schema part = main.includes()[0].load();
    // part.xsd has no targetNamespace of its own, so it takes that of the schema including it, and
    // m:Part is found there.
    EXPECT_TRUE(part.isChameleon());
    EXPECT_EQ(part.targetNamespace(), "urn:m");
    const Schema other = main.imports()[0].load();
    EXPECT_EQ(other.location(), "http://h/o/other.xsd");
    // the mutual import gives the same schema, fetched once
    EXPECT_EQ(other.imports()[0].load(), main);
    // Four loads make three requests, since the last one, of main.xsd, is answered from the set.
    // The second request names main.xsd as the referrer.
    EXPECT_EQ(r.asked.size(), 3u);
    EXPECT_EQ(r.asked[1], (std::pair<QString, QString>{"http://h/a/part.xsd", "http://h/a/main.xsd"}));

    const TypeDef partType = main.elementDefs()[0].dataType();
    ASSERT_FALSE(partType.isNull());
    EXPECT_EQ(partType.typeNamespace(), "urn:m");
    // an unprefixed name inside the chameleon takes the includer's namespace
    EXPECT_EQ(partType.asComplex().elementDefs()[0].dataType().name(), "Inner");
    EXPECT_EQ(main.elementDefs()[1].dataType().name(), "Other");
    EXPECT_EQ(set.schemas().size(), 3);
}

TEST(XmlSchemaLoad, LocalResolverStaysBelowItsFolders)
{
    QTemporaryDir tmp;
    QDir().mkpath(tmp.filePath("schemas"));
    QFile f(tmp.filePath("schemas/a.xsd"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(
        R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema"><xs:include schemaLocation="../outside.xsd"/></xs:schema>)");
    // Closing writes out the buffered text; the resolver reads the file by its path and could
    // otherwise find it empty.
    f.close();
    QFile o(tmp.filePath("outside.xsd"));
    ASSERT_TRUE(o.open(QIODevice::WriteOnly));
    // The outside file exists and is a proper schema, so the refusal below comes from where it
    // lies, not from a missing or broken file.
    o.write(R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema"/>)");
    o.close();
    LocalSchemaResolver resolver({tmp.filePath("schemas")});
    SchemaSet set(&resolver);
    // This load succeeds because the include is not followed until its own load() is called.
    const Schema a = set.load(tmp.filePath("schemas/a.xsd"));
    EXPECT_THROW(a.includes()[0].load(), EXmlSchemaError);
    EXPECT_THROW(set.load("http://example.invalid/x.xsd"), EXmlSchemaError);
    EXPECT_THROW(set.load(tmp.filePath("schemas/none.xsd")), EXmlSchemaError);
}

// Documents the model refuses, each with an error naming it; none hangs.
TEST(XmlSchemaLoad, RefusedDocuments)
{
    struct Case {
        const char* what;
        QByteArray data;
        // Compared as a prefix of the error; where it is just "mem:x: ", the wording that follows
        // is left open.
        const char* message;
    };
    QByteArray deep = "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">";
    // The 5000 tags are never closed, yet the expected error is the depth: the limit of 256 has to
    // be hit while reading, before the missing end tags are reported.
    for (int i = 0; i < 5000; ++i) deep += "<a>";
    QByteArray bomb = "<!DOCTYPE xs:schema [<!ENTITY a \"aaaaaaaaaa\">";
    // Each entity repeats the one before it ten times: a is 10 characters, b is 100, and j, after
    // nine steps, 10 to the power of 10. The document itself stays small, so a limit on its size
    // alone would not stop it.
    for (int i = 1; i < 10; ++i)
        bomb += QByteArray("<!ENTITY ") + char('a' + i) + " \"" + QByteArray("&") + char('a' + i - 1) + ";"
                + QByteArray("&") + char('a' + i - 1) + ";" + QByteArray("&") + char('a' + i - 1) + ";"
                + QByteArray("&") + char('a' + i - 1) + ";" + QByteArray("&") + char('a' + i - 1) + ";"
                + QByteArray("&") + char('a' + i - 1) + ";" + QByteArray("&") + char('a' + i - 1) + ";"
                + QByteArray("&") + char('a' + i - 1) + ";" + QByteArray("&") + char('a' + i - 1) + ";"
                + QByteArray("&") + char('a' + i - 1) + ";\">";
    bomb += "]><xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:annotation><xs:documentation>&j;"
            "</xs:documentation></xs:annotation></xs:schema>";
    const Case cases[] = {
        {"malformed", "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element>", "mem:x: "},
        {"not a schema", "<definitions/>", "mem:x: the document element is not an XML Schema \"schema\""},
        {"deep", deep, "mem:x: elements are nested deeper than 256 levels"},
        {"entity bomb", bomb, "mem:x: "},
    };
    for (const Case& c : cases) {
        SchemaSet set;
        try {
            set.loadFromData(c.data, "mem:x");
            ADD_FAILURE() << c.what << ": loaded";
        } catch (const EXmlSchemaError& e) {
            EXPECT_TRUE(e.Message().startsWith(QLatin1String(c.message)))
                << c.what << ": " << e.Message().toStdString();
        }
    }
    SchemaSet small;
    small.setLimits(100, 10);
    EXPECT_THROW(small.loadFromData(QByteArray(200, ' '), "mem:big"), EXmlSchemaError);
}

// An external DTD or entity is never read: the reference stays unexpanded.
TEST(XmlSchemaLoad, NoExternalEntities)
{
    QTemporaryDir tmp;
    // The file is really there and readable, so its text would show up if the entity were
    // expanded. The DTD named in the document is not created.
    QFile secret(tmp.filePath("secret.txt"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("SECRET");
    secret.close();
    const QByteArray doc = "<!DOCTYPE xs:schema SYSTEM \"" + tmp.filePath("none.dtd").toUtf8()
                           + "\" [<!ENTITY x SYSTEM \"" + tmp.filePath("secret.txt").toUtf8()
                           + "\">]><xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:annotation>"
                             "<xs:documentation>a&x;b</xs:documentation></xs:annotation></xs:schema>";
    SchemaSet set;
    // Loading the document and refusing it are both accepted; the file's text may appear in
    // neither the documentation nor the error message.
    try {
        const Schema s = set.loadFromData(doc, "mem:x");
        EXPECT_FALSE(SchemaItem(s.doc(), s.documentElement()).documentation().contains("SECRET"));
    } catch (const EXmlSchemaError& e) {
        EXPECT_FALSE(e.Message().contains("SECRET"));
    }
}

TEST(XmlSchemaLoad, SchemaForSchemasWithItsDoctype)
{
    const QString path = QStringLiteral("/usr/lib/python3/dist-packages/xmlschema/schemas/XSD_1.0/XMLSchema.xsd");
    if (!QFile::exists(path)) GTEST_SKIP() << "python3-xmlschema is not installed (" << path.toStdString() << ")";
    SchemaSet set;
    const Schema s = set.loadFromData(readAll(path), path);
    EXPECT_EQ(s.targetNamespace(), kXsdNamespace);
    // This schema declares names in the XML Schema namespace itself, where the built-in types live
    // too; openAttrs is not one of those, so it has to come from the document.
    EXPECT_FALSE(s.findType({kXsdNamespace, "openAttrs"}).isNull());
    EXPECT_FALSE(s.findElement({kXsdNamespace, "schema"}).isNull());
    EXPECT_GT(s.complexTypes().size(), 20);
}

} // namespace
