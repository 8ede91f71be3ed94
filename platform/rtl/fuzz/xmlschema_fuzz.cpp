// Any bytes as a schema document whose includes and imports a fixed
// in-memory resolver answers: it loads or fails with EXmlSchemaError; every
// reference of every item resolves or is reported with that error; loading
// the referenced schemas and walking the items ends.
#include "rtl/XmlSchema.h"

#include <QSet>

#include <cstdint>
#include <cstdlib>

using namespace kx::xsd;

namespace {

// Loads the input as the main schema, follows its includes and imports through a resolver that
// knows two documents, then queries the items of every schema in the set. The answers are thrown
// away: what is tested is that each call returns or, where wrapped in reported(), throws
// EXmlSchemaError. Any other exception leaves the harness and counts as a finding.
class FixedResolver : public XmlSchemaResolver {
public:
    QByteArray fetch(const QString& location, const QString&) override
    {
        // The names compared are full locations, so the relative b.xsd of a schema matches only
        // once it is joined to the mem:/ base. This document leads to an include that is found and
        // an import, t.xsd, that is not.
        if (location == QLatin1String("mem:/a.xsd"))
            return R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" targetNamespace="urn:a" xmlns:a="urn:a">
                <xs:include schemaLocation="b.xsd"/><xs:import namespace="urn:t" schemaLocation="t.xsd"/>
                <xs:complexType name="A"><xs:sequence><xs:element name="b" type="a:B" maxOccurs="unbounded"/></xs:sequence></xs:complexType>
                </xs:schema>)";
        // This schema includes itself, which gives every run that reaches it a cycle. It has no
        // target namespace, so under a.xsd its type B takes on urn:a and a:B can resolve.
        if (location == QLatin1String("mem:/b.xsd"))
            return R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema">
                <xs:include schemaLocation="b.xsd"/><xs:simpleType name="B"><xs:list itemType="xs:int"/></xs:simpleType>
                </xs:schema>)";
        throw EXmlSchemaError(location + QStringLiteral(": not found"));
    }
};

template <class F>
void reported(F f)
{
    try {
        f();
    } catch (const EXmlSchemaError&) {
    }
}

// Looks one level deep: the types of elements are resolved but not walked, so a type that contains
// itself cannot cause endless recursion.
void walkType(const TypeDef& t)
{
    if (t.isNull()) return;
    (void)t.derivationMethod();
    (void)t.baseType();
    (void)t.documentation();
    if (t.isComplex()) {
        const ComplexTypeDef c = t.asComplex();
        if (c.isNull()) return;
        (void)c.isMixed();
        (void)c.hasAny();
        for (const ElementDef& e : c.elementDefs()) {
            (void)e.isRepeating();
            (void)e.isQualified();
            // Each reference has its own reported(), so one that fails does not keep the next ones
            // from being tried.
            reported([&] { (void)e.dataType(); });
        }
        for (const AttributeDef& a : c.attributeDefs()) reported([&] { (void)a.dataType(); });
        for (const AttributeGroupDef& g : c.attributeGroups()) reported([&] { (void)g.refTarget(); });
    } else {
        const SimpleTypeDef s = t.asSimple();
        (void)s.enumerations();
        // Both are asked of every simple type, whether or not it is a list or a union.
        reported([&] { (void)s.itemType(); });
        reported([&] { (void)s.memberTypes(); });
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FixedResolver resolver;
    // Declared after the resolver it points to, so it is destroyed first.
    SchemaSet set(&resolver);
    Schema schema;
    try {
        // The location given here is the base for the input's own relative references.
        schema = set.loadFromData(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), "mem:/main.xsd");
    } catch (const EXmlSchemaError&) {
        return 0;
    }
    // Load what the schemas refer to, breadth first; the set loads each
    // location once, so this ends.
    QList<Schema> todo{schema};
    QSet<QString> seen;
    while (!todo.isEmpty()) {
        const Schema s = todo.takeFirst();
        // A location can be queued more than once, since b.xsd lists itself; without this check
        // the loop would queue it forever.
        if (seen.contains(s.location())) continue;
        seen.insert(s.location());
        // A load that throws adds nothing to the queue, and the remaining references are still
        // tried.
        for (const SchemaRef& r : s.includes() + s.imports()) reported([&] { todo << r.load(); });
    }
    if (set.schemas().size() > 4) std::abort(); // main, a, b and nothing else
    for (const Schema& s : set.schemas()) {
        for (const ComplexTypeDef& t : s.complexTypes()) walkType(t);
        for (const SimpleTypeDef& t : s.simpleTypes()) walkType(t);
        for (const ElementDef& e : s.elementDefs()) {
            // Here the walk itself is inside reported(), unlike the two loops above, where only
            // the wrapped lookups in walkType may throw.
            reported([&] { walkType(e.dataType()); });
            if (!e.ref().isEmpty()) reported([&] { (void)e.refTarget(); });
        }
        for (const AttributeDef& a : s.attributeDefs()) reported([&] { (void)a.dataType(); });
        for (const ElementGroupDef& g : s.elementGroups()) reported([&] { (void)g.elementDefs(); });
        for (const AttributeGroupDef& g : s.attributeGroups()) (void)g.attributeDefs();
    }
    return 0;
}
