// The legacy generator's type declarations (WebServImp.h): the types the
// schemas declare, their identifiers and the text of the enumerations,
// element aliases and arrays.
#include "webserviceeditors/WebServImp.h"

#include "soap/WordLists.h"

namespace WebServImp {

namespace {

using namespace kx::xsd;

const QString sCrLf = QStringLiteral("\r\n");

// The element names of the runtime's scalar dynamic arrays, at the position
// of their array type.
const QStringList& scalarElementNames()
{
    // GetDynArrayType pairs this list with soap::ScalarArrayTypes by index, so a name added,
    // removed or moved here needs the same change there.
    static const QStringList names{"Boolean", "Byte",   "ShortInt", "SmallInt", "Word",   "Integer",   "Cardinal",
                                   "Int64",   "UInt64", "Single",   "Double",   "string", "WideString"};
    return names;
}

// A complex type derived by restriction that has attributes: a SOAP-encoded array.
bool isEncodedArray(const ComplexTypeDef& type)
{
    return type.derivationMethod() == DerivationMethod::dmComplexRestriction && !type.attributeDefs().isEmpty();
}

// Used both when the entries are collected and when their text is written. The two must agree,
// since an entry is looked up by name and kind: a type collected as a class would not be found as
// an array.
TTypeKind complexKind(const ComplexTypeDef& type)
{
    return TXMLBindingManager::IsListBinding(type) || isEncodedArray(type) ? TTypeKind::tkDynArray : TTypeKind::tkClass;
}

// Searches from the given index on, so entries ahead of it do not count as duplicates. The same
// name with another namespace or kind is a different entry.
bool collected(const TComplexTypeArray& list, qsizetype from, const QString& name, const QString& ns, TTypeKind kind)
{
    for (qsizetype i = from; i < list.size(); ++i)
        if (list[i].ExtTypeName == name && list[i].NameSpace == ns && list[i].DataType == kind) return true;
    return false;
}

// The entry of that name and kind not written yet; marks it written.
bool takeEntry(TComplexTypeArray& types, const QString& name, TTypeKind kind)
{
    // The namespace is not compared and only the first open entry is marked. When two schemas
    // declare the same name and kind, the second entry stays open for the second declaration.
    for (TComplexType& t : types)
        if (t.ExtTypeName == name && t.DataType == kind && !t.CodeGenerated) {
            t.CodeGenerated = true;
            return true;
        }
    return false;
}

// A referenced type keeps its word ("string" stays string): only its
// characters are made valid.
QString typeIdent(const QString& pascalType) { return TWebServImp::ReplaceSpecialChar(pascalType); }

QString heading(const QString& name)
{
    return sCrLf + QStringLiteral("{ ") + name + QStringLiteral(" }") + sCrLf + sCrLf;
}

} // namespace

bool IsDynArrayType(const QString& name) { return soap::DynArrayTypes().contains(name); }

// Wider than IsDynArrayType: it ignores case and also covers the scalar names, so "integer" is
// predefined here but is no dynamic array type there.
bool IsPredefinedDataType(const QString& name)
{
    return soap::DynArrayTypes().contains(name, Qt::CaseInsensitive)
           || scalarElementNames().contains(name, Qt::CaseInsensitive);
}

// "Integer" is at index 5 and gives the array type at index 5 of the other list. A name without an
// array type comes back unchanged, which CodeGenComplexTypeArray uses to tell the two cases apart.
QString GetDynArrayType(const QString& name)
{
    const qsizetype i = scalarElementNames().indexOf(name);
    return i >= 0 && i < soap::ScalarArrayTypes().size() ? soap::ScalarArrayTypes()[i] : name;
}

// Splits "int[][]" into the name "int" and 2 dimensions, one for each opening bracket. Text
// without a bracket is returned whole, with 0 dimensions.
QString GetArrayName(const QString& arrayType, int& dimensions)
{
    dimensions = int(arrayType.count(u'['));
    const qsizetype bracket = arrayType.indexOf(u'[');
    return bracket < 0 ? arrayType : arrayType.left(bracket);
}

// Repeats the prefix once per dimension: "int[][]" gives "array of array of ", and a name without
// brackets gives an empty string.
QString GetMultiDimension(const QString& arrayType)
{
    int dimensions = 0;
    GetArrayName(arrayType, dimensions);
    return QStringLiteral("array of ").repeated(dimensions);
}

// Compares the document's name alone, whatever the namespace or kind.
bool IsDuplicate(const TComplexTypeArray& types, const QString& name)
{
    for (const TComplexType& t : types)
        if (t.ExtTypeName == name) return true;
    return false;
}

// Each property is written twice, as a private field and as a published property over it: "Age" of
// type Integer gives "FAge: Integer;" and "property Age: Integer read FAge write FAge;". The names
// are written as they stand, so CodeGenClass validates them beforehand.
QString TSoapClassDecl::Declaration() const
{
    QString text = heading(ClassName) + QStringLiteral("  ") + ClassName + QStringLiteral(" = class(") + BaseClass
                   + QStringLiteral(")") + sCrLf + QStringLiteral("  private") + sCrLf;
    for (const TPropertyBinding& p : Properties)
        text += QStringLiteral("    F") + p.Name + QStringLiteral(": ") + p.DataType + QStringLiteral(";") + sCrLf;
    text += QStringLiteral("  published") + sCrLf;
    for (const TPropertyBinding& p : Properties)
        text += QStringLiteral("    property ") + p.Name + QStringLiteral(": ") + p.DataType + QStringLiteral(" read F")
                + p.Name + QStringLiteral(" write F") + p.Name + QStringLiteral(";") + sCrLf;
    return text + QStringLiteral("  end;") + sCrLf;
}

QString TWebServImp::CodeGenClass(const ComplexTypeDef& type, const QString& baseTypeName)
{
    TBindingOptions& options = FBindingManager.Options();
    // An empty base name leaves the option as it is, which is BaseClass once typeDefOf has set it.
    if (!baseTypeName.isEmpty()) options.SetOption(QStringLiteral("NodeClassBase"), baseTypeName);
    TSoapClassDecl decl;
    FBindingManager.WriteClass(type, decl,
                               [this](const QString& xmlType) { return typeIdent(GetPascalDataType(xmlType)); });
    // The option belongs to the shared binding manager; without this reset the next class would
    // inherit from this one's base.
    options.SetOption(QStringLiteral("NodeClassBase"), BaseClass);
    // The names in the document become valid identifiers.
    decl.ClassName = ValidateName(decl.ClassName);
    for (TPropertyBinding& p : decl.Properties) p.Name = ValidateName(p.Name);
    return decl.Declaration();
}

// Adds the schema's simple types, elements and named complex types to the list, in that order.
// Entries before duplicatesFrom are not compared, so a caller can limit the duplicate check to one
// document's section.
void TWebServImp::collectSchema(const Schema& schema, TComplexTypeArray& list, qsizetype duplicatesFrom)
{
    QString ns = schema.targetNamespace();
    // A schema without a target namespace files its simple types and elements under the namespace
    // of its own root element.
    if (ns.isEmpty()) ns = schema.documentElement().namespaceURI();
    const auto add = [&](const QString& name, const QString& typeNs, TTypeKind kind, const QString& base = {}) {
        if (IsDynArrayType(name) || collected(list, duplicatesFrom, name, typeNs, kind)) return;
        TComplexType t;
        t.ExtTypeName = name;
        t.NameSpace = typeNs;
        t.DataType = kind;
        t.BaseTypeName = base;
        list << t;
    };
    // Applied to simple types and elements. Complex types skip this test, so one named like a
    // reserved word is still collected and gets its valid identifier in GetPascalTypes.
    const auto plainName = [](const QString& name) { return IsValidIdentifier(name) && !IsPredefinedDataType(name); };
    for (const SimpleTypeDef& s : schema.simpleTypes())
        if (plainName(s.name())) add(s.name(), ns, TTypeKind::tkEnumeration);
    // Elements are entered as tkUnknown, the kind that typeDefOf writes as an alias.
    for (const ElementDef& e : schema.elementDefs())
        if (plainName(e.name())) add(e.name(), ns, TTypeKind::tkUnknown);
    for (const ComplexTypeDef& c : schema.complexTypes()) {
        // Unnamed types have nothing to be declared under, and types of another target namespace
        // are not this schema's own.
        if (c.name().isEmpty() || c.targetNamespace() != schema.targetNamespace()) continue;
        const QString typeNs = schema.targetNamespace().isEmpty() ? c.elementNamespace() : schema.targetNamespace();
        add(c.name(), typeNs, complexKind(c));
    }
}

void TWebServImp::GetTypes(soap::TWSDLItems& items, TComplexTypeArray& list)
{
    list.clear();
    const auto section = [&](soap::TWSDLItems& doc) {
        // Duplicates are looked for within one document's section: a type that two WSDL documents
        // declare is listed once for each.
        const qsizetype from = list.size();
        for (const Schema& s : doc.EmbeddedSchemas()) collectSchema(s, list, from);
    };
    section(items);
    // The walk reaches the imports of imported documents too, so each
    // imported WSDL document gives only its own types section.
    items.IterateImports([&](int option, soap::TWSDLItems* imported, const QString&, const Schema* schema) {
        // An imported WSDL document gives its own section, while a directly imported schema is
        // compared with the whole list, from index 0.
        if (option != 1) return;
        if (imported && HasDefinition(*imported)) section(*imported);
        else if (schema) collectSchema(*schema, list, 0);
    });
}

void TWebServImp::GetTypes(const Schema& schema, TComplexTypeArray& list)
{
    list.clear();
    collectSchema(schema, list, 0);
}

TComplexTypeArray TWebServImp::GetPascalTypes(soap::TWSDLItems& items)
{
    TComplexTypeArray list;
    GetTypes(items, list);
    // ExtTypeName keeps the document's spelling, because typeDefOf finds the entries by it; only
    // TypeName takes the valid identifier.
    for (TComplexType& t : list) t.TypeName = ValidateName(t.ExtTypeName);
    return list;
}

TComplexTypeArray TWebServImp::GetPascalTypes(const Schema& schema)
{
    TComplexTypeArray list;
    GetTypes(schema, list);
    for (TComplexType& t : list) t.TypeName = ValidateName(t.ExtTypeName);
    return list;
}

// Gives, for a type "Color" with the values "red" and "green", the line "Color =  (red, green);".
// A simple type without enumeration values gives no text, although its entry has been marked as
// written by then.
QString TWebServImp::CodeGenEnum(const SimpleTypeDef& type) const
{
    const QString name = ValidateName(GetPascalDataType(type.name()));
    const QStringList values = type.enumerations();
    if (values.isEmpty() || !IsValidIdentifier(name) || IsPredefinedDataType(name)) return {};
    return heading(name) + QStringLiteral("  ") + name + QStringLiteral(" =  (") + values.join(QStringLiteral(", "))
           + QStringLiteral(");") + sCrLf;
}

// Writes an alias: an element "Order" of type "tns:OrderType" gives "Order = OrderType;".
QString TWebServImp::CodeGenElementDef(const ElementDef& element) const
{
    const QString name = ValidateName(element.name());
    const QString type = typeIdent(GetPascalDataType(element.typeName()));
    // An element with an inline type has no type name to alias.
    if (type.isEmpty() || !IsValidIdentifier(name) || IsPredefinedDataType(name)) return {};
    return heading(name) + QStringLiteral("  ") + name + QStringLiteral(" = ") + type + QStringLiteral(";") + sCrLf;
}

// Reads the item type from the wsdl:arrayType value of the attribute that refers to arrayType.
// "xsd:int[][]" loses its prefix, is split into "int" and 2 dimensions, and ends as "array of
// array of " with the Pascal name for "int". The result is the right-hand side only;
// CodeGenDynArray has written the name before it.
QString TWebServImp::CodeGenComplexTypeArray(const ComplexTypeDef& type) const
{
    QString arrayType;
    for (const AttributeDef& a : type.attributeDefs()) {
        if (soap::LocalNameOf(a.ref()) != QLatin1String("arrayType")) continue;
        const QString value = a.node().attributeNS(soap::Wsdlns, QStringLiteral("arrayType"));
        if (value.isEmpty()) continue;
        arrayType = soap::LocalNameOf(value);
        break;
    }
    int dimensions = 0;
    const QString element = typeIdent(GetPascalDataType(GetArrayName(arrayType, dimensions)));
    // Without an item type or a bracket there is no array to write.
    if (element.isEmpty() || dimensions < 1) return {};
    // The runtime's array types have one dimension, so they replace "array of" only when the count
    // is 1 and GetDynArrayType knows the item type.
    if (dimensions == 1 && GetDynArrayType(element) != element)
        return QStringLiteral(" ") + GetDynArrayType(element) + QStringLiteral(" ;") + sCrLf + sCrLf;
    return QStringLiteral(" ") + GetMultiDimension(arrayType) + element + QStringLiteral(";") + sCrLf + sCrLf;
}

// Follows inline complex types down through the first child of each, adding "array of " per level.
// A repeated element whose inline type starts with a child of type T gives "array of T"; with no
// inline children left, the type's own array name or "Variant" ends the text.
QString TWebServImp::elementTypeText(const ElementDef& element) const
{
    const TypeDef inner = element.inlineType();
    if (!inner.isNull() && inner.isComplex()) {
        const QList<ElementDef> children = inner.asComplex().elementDefs();
        if (!children.isEmpty()) return QStringLiteral("array of ") + elementTypeText(children.first());
    }
    const QString type = typeIdent(GetPascalDataType(element.typeName()));
    return GetDynArrayType(type.isEmpty() ? QStringLiteral("Variant") : type) + QStringLiteral(" ;") + sCrLf + sCrLf;
}

QString TWebServImp::CodeGenDynArray(const ComplexTypeDef& type) const
{
    const QString name = ValidateName(GetPascalDataType(type.name()));
    QString text = heading(name) + QStringLiteral("  ") + name + QStringLiteral(" =  ");
    // An encoded array names its item type in an attribute, a list type in its first child
    // element; hence the two ways to the text.
    if (isEncodedArray(type)) return text + CodeGenComplexTypeArray(type);
    const QList<ElementDef> elements = type.elementDefs();
    if (!elements.isEmpty()) text += QStringLiteral(" ") + elementTypeText(elements.first());
    return text;
}

// Writes one schema's declarations in a fixed order: enumerations, element aliases, arrays,
// classes. Only types with an open entry in the list are written, and each is marked as it is
// taken, so a list shared by several schemas yields an entry once.
QString TWebServImp::typeDefOf(const Schema& schema, TComplexTypeArray& types)
{
    TBindingOptions& options = FBindingManager.Options();
    // Set on each call because the binding manager is shared and the configured base class and
    // string type may have changed since the last one.
    options.SetOption(QStringLiteral("NodeClassBase"), BaseClass);
    options.SetOption(QStringLiteral("DefDataType"), StringType);
    FBindingManager.DataTypeMap.insert(QStringLiteral("string"), StringType);
    FBindingManager.DataTypeMap.insert(QStringLiteral("ur-type"), QStringLiteral("Variant"));
    QString text;
    for (const SimpleTypeDef& s : schema.simpleTypes())
        if (takeEntry(types, s.name(), TTypeKind::tkEnumeration)) text += CodeGenEnum(s);
    for (const ElementDef& e : schema.elementDefs()) {
        // An element that shares its name with a type of another kind gets no alias, since the two
        // declarations would use the same identifier.
        bool otherKind = false;
        for (const TComplexType& t : types)
            otherKind |= t.ExtTypeName == e.name() && t.DataType != TTypeKind::tkUnknown;
        if (!otherKind && takeEntry(types, e.name(), TTypeKind::tkUnknown)) text += CodeGenElementDef(e);
    }
    // Arrays go ahead of the classes, so a property of an array type from the same schema comes
    // after that type's declaration.
    for (const ComplexTypeDef& c : schema.complexTypes())
        if (complexKind(c) == TTypeKind::tkDynArray && takeEntry(types, c.name(), TTypeKind::tkDynArray))
            text += CodeGenDynArray(c);
    for (const ComplexTypeDef& c : schema.complexTypes()) {
        if (complexKind(c) != TTypeKind::tkClass) continue;
        // Looks up the entry here instead of through takeEntry because the base name is needed
        // too. collectSchema leaves that name empty, so the class descends from BaseClass unless
        // the caller has filled it in.
        for (TComplexType& t : types)
            if (t.ExtTypeName == c.name() && t.DataType == TTypeKind::tkClass && !t.CodeGenerated) {
                t.CodeGenerated = true;
                text += CodeGenClass(c, t.BaseTypeName);
                break;
            }
    }
    return text;
}

// Expects the list GetPascalTypes made for the same document: a type missing from it gives no
// text. The walk has the same order as GetTypes, the document's own schemas first and then the
// imports.
QString TWebServImp::GetPascalTypeDef(soap::TWSDLItems& items, TComplexTypeArray& types)
{
    QString text;
    for (const Schema& s : items.EmbeddedSchemas()) text += typeDefOf(s, types);
    items.IterateImports([&](int option, soap::TWSDLItems* imported, const QString&, const Schema* schema) {
        if (option != 1) return;
        if (imported && HasDefinition(*imported)) {
            for (const Schema& s : imported->EmbeddedSchemas()) text += typeDefOf(s, types);
        } else if (schema) {
            text += typeDefOf(*schema, types);
        }
    });
    return text;
}

QString TWebServImp::GetPascalTypeDef(const Schema& schema, TComplexTypeArray& types)
{
    return typeDefOf(schema, types);
}

} // namespace WebServImp
