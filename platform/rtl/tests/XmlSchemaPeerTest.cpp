// The XML-schema model against python3-xmlschema: the global components and
// the content model of every global complex type, for the schemas the peer
// ships, DocBook's schema and our own fixtures.
#include "rtl/XmlSchema.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

#include <set>

using namespace kx::xsd;

namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");
const QString kPeerSchemas = QStringLiteral("/usr/lib/python3/dist-packages/xmlschema/schemas/");

QString clark(const QString& ns, const QString& name) { return QLatin1Char('{') + ns + QLatin1Char('}') + name; }

QString particleText(const ElementDef& e)
{
    // A reference is written under the local part of the name it points to: in "m:line" the colon
    // is at 1, so mid(2) gives "line"; without a colon indexOf() gives -1 and mid(0) keeps the
    // whole name. The namespace is dropped, so particles that differ only there read the same.
    const QString name = e.ref().isEmpty() ? e.name() : e.ref().mid(e.ref().indexOf(QLatin1Char(':')) + 1);
    return QStringLiteral("%1 %2..%3").arg(name).arg(e.minOccurs()).arg(e.maxOccurs());
}

// The element particles of a type with its base type's first for an extension.
QStringList effectiveParticles(const ComplexTypeDef& type, int depth = 0)
{
    QStringList r;
    // Types may extend each other in a circle in a faulty schema; past depth 32 the recursion
    // gives up with an empty list instead of exhausting the stack.
    if (depth > 32) return r;
    // Only an extension adds to its base's content; a restriction states its whole content again.
    // If the base has "a" and the extension adds "b", the result is "a 1..1", "b 1..1".
    if (type.derivationMethod() == DerivationMethod::dmComplexExtension) {
        const TypeDef base = type.baseType();
        if (!base.isNull() && !base.isBuiltIn() && base.isComplex())
            r = effectiveParticles(base.asComplex(), depth + 1);
    }
    for (const ElementDef& e : type.elementDefs()) r << particleText(e);
    return r;
}

// Types with simple content get no "content" line. A complex type without element particles still
// gets one, with nothing after the colon.
bool hasElementContent(const ComplexTypeDef& t)
{
    const DerivationMethod dm = t.derivationMethod();
    return dm != DerivationMethod::dmSimpleExtension && dm != DerivationMethod::dmSimpleRestriction;
}

// Our model's lines for the schema at `path` and what it loads below its folder.
std::set<QString> ourLines(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    LocalSchemaResolver resolver({folder});
    SchemaSet set(&resolver);
    QList<Schema> todo{set.load(QFileInfo(path).absoluteFilePath())};
    QSet<QString> seen;
    // Loading a schema does not load its includes and imports, so they are followed here breadth
    // first. Skipping locations already seen ends the loop when two schemas import each other.
    while (!todo.isEmpty()) {
        const Schema s = todo.takeFirst();
        if (seen.contains(s.location())) continue;
        seen.insert(s.location());
        for (const SchemaRef& r : s.includes() + s.imports()) {
            if (r.schemaLocation().isEmpty()) continue;
            try {
                todo << r.load();
            } catch (const EXmlSchemaError&) {
                // outside the folder (the XML namespace's schema on the web)
            }
        }
    }
    // The lines are collected only after the walk, because a name cannot be resolved while the
    // schema declaring it is not loaded. The set also gives the sorted order that
    // std::set_difference() in compareWithPeer() needs.
    std::set<QString> lines;
    for (const Schema& s : set.schemas()) {
        const QString tns = s.targetNamespace();
        if (tns == QLatin1String("http://www.w3.org/XML/1998/namespace")) continue; // the peer uses its own copy
        for (const ComplexTypeDef& t : s.complexTypes()) {
            lines.insert("type " + clark(tns, t.name()));
            if (hasElementContent(t))
                lines.insert("content " + clark(tns, t.name()) + ": " + effectiveParticles(t).join(", "));
        }
        for (const SimpleTypeDef& t : s.simpleTypes()) lines.insert("type " + clark(tns, t.name()));
        for (const ElementDef& e : s.elementDefs()) {
            lines.insert("element " + clark(tns, e.name()));
            // An anonymous type has no name for a "type" line, so its content is listed under the
            // element that holds it.
            const TypeDef it = e.inlineType();
            if (!it.isNull() && it.isComplex() && hasElementContent(it.asComplex()))
                lines.insert("content element " + clark(tns, e.name()) + ": "
                             + effectiveParticles(it.asComplex()).join(", "));
        }
        for (const AttributeDef& a : s.attributeDefs()) lines.insert("attribute " + clark(tns, a.name()));
        for (const ElementGroupDef& g : s.elementGroups()) lines.insert("group " + clark(tns, g.name()));
        for (const AttributeGroupDef& g : s.attributeGroups()) lines.insert("attributeGroup " + clark(tns, g.name()));
    }
    return lines;
}

std::set<QString> peerLines(const QString& path, QString* error)
{
    QProcess p;
    p.start(kPython, {QStringLiteral(KX_RTL_TEST_DIR "/xsd/xsd_components.py"), path});
    // A failed start, a run over two minutes and a non-zero exit all give an empty set, with the
    // script's error output in *error.
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        *error = QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    std::set<QString> lines;
    for (const QString& line :
         QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        lines.insert(line);
    return lines;
}

bool peerAvailable()
{
    return QProcess::execute(kPython, {QStringLiteral("-c"), QStringLiteral("import xmlschema")}) == 0;
}

void compareWithPeer(const QString& path)
{
    SCOPED_TRACE(path.toStdString());
    QString error;
    const std::set<QString> theirs = peerLines(path, &error);
    // An empty set is how peerLines() reports failure; comparing against it would list each of our
    // lines as a difference.
    ASSERT_FALSE(theirs.empty()) << error.toStdString();
    const std::set<QString> ours = ourLines(path);
    // The difference is taken both ways, so one deviating particle shows up twice: within our
    // content line as, say, "a 0..1" and within the peer's as "a 1..1".
    std::vector<QString> onlyOurs, onlyTheirs;
    std::set_difference(ours.begin(), ours.end(), theirs.begin(), theirs.end(), std::back_inserter(onlyOurs));
    std::set_difference(theirs.begin(), theirs.end(), ours.begin(), ours.end(), std::back_inserter(onlyTheirs));
    for (const QString& l : onlyOurs) ADD_FAILURE() << "only in our model: " << l.toStdString();
    for (const QString& l : onlyTheirs) ADD_FAILURE() << "only in python3-xmlschema: " << l.toStdString();
}

class XmlSchemaPeer : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        if (!peerAvailable()) GTEST_SKIP() << "python3-xmlschema is not installed for " << kPython.toStdString();
    }
};

TEST_P(XmlSchemaPeer, SameComponentsAndContentModels)
{
    QString path = QString::fromLatin1(GetParam());
    // The prefixes are cut off by length, 5 characters for "peer:" and 8 for "fixture:"; a
    // parameter with neither, such as the DocBook path, is used as it is.
    if (path.startsWith(QLatin1String("peer:"))) path = kPeerSchemas + path.mid(5);
    else if (path.startsWith(QLatin1String("fixture:"))) path = QStringLiteral(KX_RTL_TEST_DIR "/xsd/") + path.mid(8);
    if (!QFileInfo::exists(path)) GTEST_SKIP() << path.toStdString() << " is not installed";
    compareWithPeer(path);
}

INSTANTIATE_TEST_SUITE_P(Schemas, XmlSchemaPeer,
                         ::testing::Values("peer:XSD_1.0/XMLSchema.xsd", "peer:WSDL/wsdl.xsd",
                                           "peer:WSDL/wsdl-soap.xsd", "peer:WSDL/soap-encoding.xsd",
                                           "peer:WSDL/soap-envelope.xsd", "peer:XHTML/xhtml1-strict.xsd",
                                           "peer:XLINK/xlink.xsd", "/usr/share/xml/docbook/schema/xsd/5.0/docbook.xsd",
                                           "fixture:items.xsd", "fixture:peer/main.xsd"));

// The datatypes schema the peer ships is wrapped in an HTML "pre" element
// around a CDATA section: both refuse it as a schema.
TEST_F(XmlSchemaPeer, DatatypesSchemaRefusedByBoth)
{
    const QString path = kPeerSchemas + QStringLiteral("XSD_1.0/datatypes.xsd");
    if (!QFileInfo::exists(path)) GTEST_SKIP() << path.toStdString() << " is not installed";
    LocalSchemaResolver resolver({QFileInfo(path).absolutePath()});
    SchemaSet set(&resolver);
    try {
        set.load(path);
        ADD_FAILURE() << "loaded";
    } catch (const EXmlSchemaError& e) {
        // The message begins with the document's location, so only its end is compared.
        EXPECT_TRUE(e.Message().endsWith("the document element is not an XML Schema \"schema\""))
            << e.Message().toStdString();
    }
    QString error;
    EXPECT_TRUE(peerLines(path, &error).empty());
}

} // namespace
