// The legacy generator's interface declarations and names (WebServImp.h).
#include "webserviceeditors/WebServImp.h"

#include "soap/InvokeRegistry.h"
#include "soap/WordLists.h"

#include <QUuid>

namespace WebServImp {

namespace {

// Namespace of the child element that marks a binding as plain HTTP; boundToHttp looks for a
// "binding" element in it.
const QString sHttpBindingNamespace = QStringLiteral("http://schemas.xmlsoap.org/wsdl/http/");

// The language's operators, compared exactly.
const QStringList& operatorWords()
{
    static const QStringList words = {
        QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("*"),  QStringLiteral("/"),  QStringLiteral("="),
        QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>"),
        QStringLiteral("@"), QStringLiteral("^"), QStringLiteral(":=")};
    return words;
}

bool containsNoCase(const QStringList& list, const QString& name) { return list.contains(name, Qt::CaseInsensitive); }

// Whether a binding of the port type is an HTTP binding.
bool boundToHttp(soap::TWSDLItems& items, const QString& portType)
{
    // One HTTP binding is enough for true: a port type that also has a SOAP binding still counts
    // as bound to HTTP, and GetPascalInterface then leaves it out.
    for (const QString& name : items.GetBindingsForPortType(portType, items.TargetNamespace()))
        for (const soap::XmlElement& b : items.Bindings(name))
            if (!soap::ChildElements(b, sHttpBindingNamespace, QStringLiteral("binding")).isEmpty()) return true;
    return false;
}

// The parts of the message a port-type operation names.
QList<soap::TWSDLMessagePart> partsOf(soap::TWSDLItems& items, const QString& messageQName)
{
    if (messageQName.isEmpty()) return {};
    // The name is tried as written and without its prefix, so "tns:AddRequest" finds the message
    // "AddRequest". The first match in document order wins, and an unknown message gives no parts.
    for (const soap::TWSDLMessage& m : items.Messages())
        if (m.Name == messageQName || m.Name == soap::LocalNameOf(messageQName)) return m.Parts;
    return {};
}

} // namespace

TWebServImp::TWebServImp() = default;

bool TWebServImp::HasDefinition(soap::TWSDLItems& items) { return items.HasDefinitions(); }

// Each replaced character becomes one underscore, so the length stays the same: "my-type.v2" gives
// "my_type_v2". Letters outside ASCII are replaced as well.
QString TWebServImp::ReplaceSpecialChar(const QString& name)
{
    QString r = name;
    for (QChar& c : r)
        if (!(c.unicode() < 128 && c.isLetterOrNumber())) c = u'_';
    return r;
}

// Checks words, not characters, so a name with a hyphen passes; ValidateName therefore runs
// ReplaceSpecialChar first. Reserved words and directives are compared without regard to case.
bool TWebServImp::IsValidIdentifier(const QString& name)
{
    return !containsNoCase(soap::ReservedWords(), name) && !containsNoCase(soap::Directives(), name)
           && !operatorWords().contains(name);
}

// Characters are fixed first, then a name that is a reserved word or directive gains a trailing
// underscore, as in "begin" to "begin_". With AutoValidate off the name comes back untouched, and
// addMap then has no renaming to record for it.
QString TWebServImp::ValidateName(const QString& name) const
{
    if (!AutoValidate) return name;
    QString r = ReplaceSpecialChar(name);
    if (!IsValidIdentifier(r)) r += u'_';
    return r;
}

// The caller fills in the element type and the names that identify the item; this adds the new
// name and the namespace in FTns. Unchanged names are not recorded, so the list holds renamings
// only.
void TWebServImp::addMap(TInterfaceMap map, const QString& original, const QString& newName)
{
    if (original == newName) return;
    map.Tns = FTns;
    map.NewName = newName;
    FInterfaceMapList << map;
}

// Turns a schema type into a Pascal one by its local name alone. The type registry is asked under
// the 2001 schema namespace, then the 1999 one, and the first hit wins. A name the registry does
// not know, such as a type the document declares, comes back as its local name; an empty type
// gives an empty result, which callers replace or reject.
QString TWebServImp::GetPascalDataType(const QString& xmlType) const
{
    if (xmlType.isEmpty()) return {};
    const QString local = soap::LocalNameOf(xmlType);
    QString result;
    for (const QString& uri : {soap::SXMLSchemaURI_2001, soap::SXMLSchemaURI_1999})
        if (const soap::TTypeInfo* info = soap::RemClassRegistry().URIToInfo(uri, local)) {
            result = info->Name;
            break;
        }
    // The registry's string type gives way to the configured StringType; the later test on the
    // local name does the same when the registry had no entry.
    if (result.compare(QLatin1String("string"), Qt::CaseInsensitive) == 0) return StringType;
    if (!result.isEmpty()) return result;
    if (local == QLatin1String("string")) return StringType;
    if (local == QLatin1String("ur-type")) return QStringLiteral("Variant");
    return local;
}

// Adds a part, or merges it with one already there. A part "x" of type "xsd:int" in both the input
// and the output message becomes one pInOut entry, written as a "var" parameter. Name and type
// must both match as written, so the same name with another type stays a separate entry.
void TWebServImp::AddPartInfo(TPartInfoArray& parts, const soap::TWSDLMessagePart& part, bool isOutput,
                              const QString& messageName)
{
    // A message part refers to a type or to an element; the element name stands in when there is
    // no type.
    const QString type = part.Type.isEmpty() ? part.Element : part.Type;
    for (TPartInfo& p : parts) {
        if (p.PartName != part.Name || p.DataType != type) continue;
        if ((p.PartKind == PartType::pIn && isOutput) || (p.PartKind == PartType::pOut && !isOutput))
            p.PartKind = PartType::pInOut;
        return;
    }
    TPartInfo info;
    info.PartName = part.Name;
    info.DataType = type;
    info.MessageName = messageName;
    if (!isOutput) info.PartKind = PartType::pIn;
    else
        info.PartKind =
            part.Name.compare(QLatin1String("return"), Qt::CaseInsensitive) == 0 ? PartType::pReturn : PartType::pOut;
    parts << info;
}

QString TWebServImp::GetPascalArguments(soap::TWSDLItems& items, const soap::TWSDLPortTypeOperation& operation,
                                        bool& hasReturn)
{
    TPartInfoArray parts;
    for (const soap::TWSDLMessagePart& p : partsOf(items, operation.Input))
        AddPartInfo(parts, p, false, soap::LocalNameOf(operation.Input));
    // Output parts come after the input parts, so a part found in both keeps its place among the
    // inputs and the input's message name.
    for (const soap::TWSDLMessagePart& p : partsOf(items, operation.Output))
        AddPartInfo(parts, p, true, soap::LocalNameOf(operation.Output));

    // With exactly one pOut part, the last part that is pOut or pReturn becomes the function
    // result and the others become "out" parameters. For an output of "return" followed by "b",
    // the count is 1, "b" turns into the result and "return" into an "out" parameter. A pInOut
    // part is neither counted nor changed.
    if (Options.contains(TWSDLImportOption::wiOneOutAsFunction)) {
        int outs = 0;
        for (const TPartInfo& p : parts) outs += p.PartKind == PartType::pOut;
        if (outs == 1) {
            int last = -1;
            for (int i = 0; i < parts.size(); ++i)
                if (parts[i].PartKind == PartType::pOut || parts[i].PartKind == PartType::pReturn) last = i;
            for (int i = 0; i < parts.size(); ++i)
                if (parts[i].PartKind == PartType::pOut || parts[i].PartKind == PartType::pReturn)
                    parts[i].PartKind = i == last ? PartType::pReturn : PartType::pOut;
        }
    }

    // Gives the type's text and, on the way, records its renaming, so it has to run for each part
    // that is written.
    const auto typeText = [this](const TPartInfo& p) {
        const QString pascal = GetPascalDataType(p.DataType);
        // A type name keeps its word ("string"): only its characters are made valid.
        const QString type = pascal.isEmpty() ? QStringLiteral("Variant") : ReplaceSpecialChar(pascal);
        TInterfaceMap map;
        map.ElementType = TWSDLElementType::wetTypes;
        map.TypeName = pascal;
        addMap(map, pascal, type);
        return type;
    };
    QString text;
    bool first = true;
    for (const TPartInfo& p : parts) {
        const char* modifier = p.PartKind == PartType::pIn      ? "const "
                               : p.PartKind == PartType::pOut   ? "out "
                               : p.PartKind == PartType::pInOut ? "var "
                                                                : nullptr;
        // A pReturn part has no modifier and is skipped here; the last loop writes it after the
        // closing parenthesis.
        if (!modifier) continue;
        text += first ? QStringLiteral("(") : QStringLiteral("; ");
        first = false;
        const QString name = ValidateName(p.PartName);
        TInterfaceMap map;
        map.ElementType = TWSDLElementType::wetPart;
        map.MessageName = p.MessageName; // each part under its own message
        map.PartName = p.PartName;
        addMap(map, p.PartName, name);
        text += QString::fromLatin1(modifier) + name + QStringLiteral(": ") + typeText(p);
    }
    // Without a written parameter no parenthesis was opened, so none is closed.
    if (!first) text += u')';
    hasReturn = false;
    for (const TPartInfo& p : parts)
        if (p.PartKind == PartType::pReturn) {
            TInterfaceMap map;
            map.ElementType = TWSDLElementType::wetPart;
            map.MessageName = p.MessageName;
            map.PartName = p.PartName;
            addMap(map, p.PartName, ValidateName(p.PartName));
            text += QStringLiteral(": ") + typeText(p);
            hasReturn = true;
        }
    // The text brings its own separator: "(const a: Integer): Boolean; " for a function, or just
    // "; " when there are no parts. interfaceOf appends the calling convention directly to it.
    return text + QStringLiteral("; ");
}

QString TWebServImp::interfaceOf(soap::TWSDLItems& items, const soap::TWSDLPortTypeItem& portType, QStringList& list)
{
    const QString name = ValidateName(portType.Name);
    TInterfaceMap map;
    map.ElementType = TWSDLElementType::wetPortType;
    map.PortTypeName = portType.Name;
    addMap(map, portType.Name, name);
    list << QStringLiteral("  ") + name + QStringLiteral(" = interface(IInvokable)");
    // The identifier is new on each run, so two imports of the same document differ in this line.
    const QUuid guid = QUuid::createUuid();
    if (!guid.isNull())
        list << QStringLiteral("    ['") + guid.toString(QUuid::WithBraces).toUpper() + QStringLiteral("']");
    for (const soap::TWSDLPortTypeOperation& op : portType.Operations) {
        const QString opName = ValidateName(op.Name);
        TInterfaceMap opMap;
        opMap.ElementType = TWSDLElementType::wetOperation;
        opMap.PortTypeName = portType.Name;
        opMap.OperationName = op.Name;
        addMap(opMap, op.Name, opName);
        bool hasReturn = false;
        const QString args = GetPascalArguments(items, op, hasReturn);
        QString line = (hasReturn ? QStringLiteral("    function ") : QStringLiteral("    procedure ")) + opName + args
                       + QStringLiteral(" stdcall;");
        // The count includes the operation itself, so a value above 1 means that another operation
        // of the port type shares its name. The names compared are those in the document, not the
        // validated ones.
        int same = 0;
        for (const soap::TWSDLPortTypeOperation& other : portType.Operations) same += other.Name == op.Name;
        if (same > 1) line += QStringLiteral(" overload;");
        list << line;
    }
    list << QStringLiteral("  end;");
    return name;
}

void TWebServImp::GetPascalInterface(soap::TWSDLItems& items, QStringList& list)
{
    const auto emitPortTypes = [&](soap::TWSDLItems& doc) {
        // Must be set before interfaceOf runs, because addMap stamps this namespace on each
        // renaming it records. The walk changes it for each imported document.
        FTns = doc.TargetNamespace();
        for (const soap::TWSDLPortTypeItem& pt : doc.PortTypes())
            if (!boundToHttp(doc, pt.Name)) interfaceOf(doc, pt, list);
    };
    emitPortTypes(items);
    items.IterateImports([&](int option, soap::TWSDLItems* imported, const QString&, const kx::xsd::Schema*) {
        if (option == 1 && imported && HasDefinition(*imported)) emitPortTypes(*imported);
    });
}

} // namespace WebServImp
