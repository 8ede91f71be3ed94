// The schema type importer: schema declarations become types and members.
#include "webserviceeditors/WSDLTypeImporter.h"

#include "webserviceeditors/WSDLModel.h"

using namespace kx::xsd;
using namespace XMLSchemaHelper;

namespace {

using X = XMLItemInfo;

// A null context counts as not an array, so the visitors can run this test before they check the
// context itself. They use it to keep members off a type that the complex type visitor has already
// settled as a SOAP array.
bool isArray(const IPtr<IWSDLType>& t) { return t && t->GetDataKind() == WSDLTypeKind::wtArray; }

} // namespace

// Ends each message with a carriage return and line feed, and drops it when no FOnWrite handler is
// set. The arguments are passed on beside the format, so filling in the %s marks is left to the
// handler.
void TWSDLBaseImporter::write(const QString& format, const QStringList& args) const
{
    if (FOnWrite) FOnWrite(format + QStringLiteral("\r\n"), args);
}

TWSDLTypeImporter::TWSDLTypeImporter(const IPtr<IWSDLImporterOptions>& options) : FWSDLOptions(options) {}

// Entry point of an import. It hands this object to VisitSchema as the visitor, and the Visit
// overloads then look up or add their types in the list given here. FWSDLTypes is set only while
// this call runs, so the lookups must not be used outside it.
void TWSDLTypeImporter::GetTypes(const Schema& schemaDef, const IPtr<IWSDLTypes>& types,
                                 const IPtr<IProcessedTracker>& tracker, const QString& name)
{
    FWSDLTypes = types;
    // The destructor clears the list on each way out, including an exception thrown from the
    // visit, so no reference to the caller's types stays behind.
    struct Release {
        IPtr<IWSDLTypes>& held;
        ~Release() { held = nullptr; }
    } release{FWSDLTypes};
    VisitSchema(schemaDef, name, IPtr<IXMLSchemaVisitor>(this), tracker);
}

// The visitors mostly use the result at once without a null test, so they count on FindType to
// give back a type or to throw. Only the local attribute branch catches an exception and goes on
// with a substitute.
IPtr<IWSDLType> TWSDLTypeImporter::lookup(const QString& name, const QString& ns, TXMLItemInfo required,
                                          TXMLItemInfo excluded)
{
    return FWSDLTypes->FindType(name, ns, required, excluded, true);
}

// XML Schema lets an element and a type share one name in one namespace. Callers therefore pass
// the kinds they do not want as excluded, so that an element "Order" is not mixed up with a
// complex type "Order".
IPtr<IWSDLType> TWSDLTypeImporter::globalLookup(const QString& name, const QString& ns, TXMLItemInfo excluded)
{
    return lookup(name, ns, {X::xtiGlobal}, excluded);
}

// Options only build up during an import: an option already present is left alone, and SetOptions
// is called only when the set really grows. Without an options object the request is ignored.
void TWSDLTypeImporter::addOption(WSDLImporterOpts option)
{
    if (!FWSDLOptions) return;
    TWSDLImporterOpts opts = FWSDLOptions->GetOptions();
    if (opts.contains(option)) return;
    FWSDLOptions->SetOptions(opts << option);
}

// Turns the flags of one member into import-wide options, telling that at least one such member
// was seen. For example, a member with pfOptional and pfNillable adds woHasOptionalElem and
// woHasNillableElem. Flags added to a part after this call need their own addOption.
void TWSDLTypeImporter::addFlagOptions(TPartFlag flags)
{
    static const std::pair<PartFlag, WSDLImporterOpts> kMap[] = {
        {PartFlag::pfOptional, WSDLImporterOpts::woHasOptionalElem},
        {PartFlag::pfUnbounded, WSDLImporterOpts::woHasUnboundedElem},
        {PartFlag::pfNillable, WSDLImporterOpts::woHasNillableElem},
        {PartFlag::pfFormUnqualified, WSDLImporterOpts::woHasUnqualifiedElem},
        {PartFlag::pfText, WSDLImporterOpts::woHasText},
        {PartFlag::pfAny, WSDLImporterOpts::woHasAny},
        {PartFlag::pfRef, WSDLImporterOpts::woHasRef},
        {PartFlag::pfFormQualified, WSDLImporterOpts::woHasQualifiedAttr},
    };
    for (const auto& [flag, option] : kMap)
        if (flags.contains(flag)) addOption(option);
}

// ---- feedback

IPtr<IWSDLType> TWSDLTypeImporter::Start(const Schema&, const QString& schemaLoc)
{
    write(QStringLiteral("Import : %s"), {schemaLoc});
    return {};
}

void TWSDLTypeImporter::Skipping(const QString& schemaLoc) { write(QStringLiteral("(Skip) : %s"), {schemaLoc}); }

void TWSDLTypeImporter::Done(const QString& schemaLoc) { write(QStringLiteral("Done   : %s"), {schemaLoc}); }

// Reports a failure without throwing, so the decision to go on stays with the caller. The text
// goes to the output and, if a list is attached, to FErrorList as well.
void TWSDLTypeImporter::Error(const QString& schemaLoc, const QString& message)
{
    write(QStringLiteral("*Error*: %s"), {schemaLoc});
    write(QStringLiteral("       > %s"), {message});
    // The location is put in front only when the message does not name it yet: "bad type" for
    // a.xsd is stored as "a.xsd: bad type", while "a.xsd not found" is stored unchanged.
    if (FErrorList) *FErrorList << (message.contains(schemaLoc) ? message : schemaLoc + QStringLiteral(": ") + message);
}

IPtr<IWSDLType> TWSDLTypeImporter::VisitAny(const SchemaItem&, const IPtr<IWSDLType>&) { return {}; }

// ---- elements

IPtr<IWSDLType> TWSDLTypeImporter::Visit(const ElementDef& element, TElementTypes elementTypes,
                                         const IPtr<IWSDLType>& context, int)
{
    // This is an exact comparison of sets, so it holds only when these two flags are present and
    // no others. Such an item passes its context through and creates neither a type nor a member.
    if (elementTypes == TElementTypes{TElementType::etGlobal, TElementType::etElementGroup}) return context;
    const bool isInline = ElementDefinedInline(element);
    // An array is described by its item type and dimensions, so its elements never become members.
    // An inline element still hands the array on as context, which makes this same test drop
    // whatever is nested in it too.
    if (isArray(context)) return isInline ? context : IPtr<IWSDLType>();

    if (elementTypes.contains(TElementType::etGlobal)) {
        IPtr<IWSDLType> result =
            globalLookup(element.name(), GetNamespaceOf(element), {X::xtiComplex, X::xtiSimple, X::xtiAttribute});
        // The new mark is added to those already there, since SetXMLItemInfo gets the whole set
        // and would otherwise lose xtiGlobal and the like.
        result->SetXMLItemInfo(result->GetXMLItemInfo() + TXMLItemInfo{X::xtiElement});
        // The kind is left as it is for an element that holds its own type. When still undefined,
        // the complex type visitor turns this very type into the class, and the simple type
        // visitor makes it an alias of a new type.
        if (isInline) return result;
        IPtr<IWSDLType> dataType;
        // A ref names another global element, whereas a type attribute names a type. The two
        // lookups therefore require and exclude the element mark in opposite ways.
        if (HasRefAttr(element))
            dataType = lookup(GetDataTypeName(element), GetDataTypeNamespace(element), {X::xtiGlobal, X::xtiElement},
                              {X::xtiComplex, X::xtiSimple, X::xtiAttribute});
        else
            dataType = lookup(GetDataTypeName(element), GetDataTypeNamespace(element), {X::xtiGlobal}, {X::xtiElement});
        // An element with a named type becomes an alias: an element "a" of type "b" is stored as
        // "a" with "b" as its base type.
        result->SetDataKind(WSDLTypeKind::wtAlias);
        result->SetBaseType(dataType);
        return result;
    }

    // A local element only has meaning as a member of something, so without a context it is
    // dropped.
    if (!context) return {};
    IPtr<IWSDLPart> part(new TWSDLPart(GetNameOf(element), GetNamespaceOf(element)));
    context->AddMember(part);
    TPartFlag flags;
    if (element.isRepeating()) flags << PartFlag::pfUnbounded;
    if (element.attribute(QStringLiteral("nillable")) == QLatin1String("true")) flags << PartFlag::pfNillable;
    // Only one branch of a choice appears in a document, so each of its elements has to be
    // optional whatever its own minOccurs says.
    if (element.attribute(QStringLiteral("minOccurs")) == QLatin1String("0")
        || elementTypes.contains(TElementType::etChoice))
        flags << PartFlag::pfOptional;
    // The element's own form attribute wins over the schema default. With form="qualified" the
    // flag stays off even in a schema whose elements are unqualified by default.
    if (element.hasAttribute(QStringLiteral("form"))
            ? element.attribute(QStringLiteral("form")) == QLatin1String("unqualified")
            : !element.schema().elementFormQualified())
        flags << PartFlag::pfFormUnqualified;
    addFlagOptions(flags);
    if (element.hasAttribute(QStringLiteral("default")))
        part->SetDefaultValue(element.attribute(QStringLiteral("default")));
    // The type is nested in the element and not known yet, so the part is returned inside a
    // TWSDLPartFixer in place of a data type. The flags must be set before this early return, as
    // the call further down is not reached.
    if (isInline) {
        part->SetPartFlags(flags);
        return IPtr<IWSDLType>(new TWSDLPartFixer(part));
    }
    IPtr<IWSDLType> dataType;
    if (HasRefAttr(element)) {
        flags << PartFlag::pfRef;
        // A referenced element is global, and global elements are qualified by their namespace, so
        // the flag that the schema default may have set is taken off again.
        flags >> PartFlag::pfFormUnqualified;
        // Needed here because addFlagOptions has already run, before pfRef was added to the flags.
        addOption(WSDLImporterOpts::woHasRef);
        dataType = lookup(GetDataTypeName(element), GetDataTypeNamespace(element), {X::xtiGlobal, X::xtiElement},
                          {X::xtiComplex, X::xtiSimple});
    } else {
        dataType = lookup(GetDataTypeName(element), GetDataTypeNamespace(element), {X::xtiGlobal}, {X::xtiElement});
    }
    part->SetPartFlags(flags);
    part->SetDataType(dataType);
    return dataType;
}

// ---- complex types

bool TWSDLTypeImporter::baseFromDocument(const ComplexTypeDef& type, const IPtr<IWSDLType>& cls)
{
    // Fallback for when the parser gives no base type: it reads the XML below the type directly,
    // from the content element to its extension and the base attribute. The first extension whose
    // base can be resolved wins. Restrictions are not searched, so they end in false and the
    // caller leaves a note on the type.
    const DerivationMethod dm = type.derivationMethod();
    const bool simple = dm == DerivationMethod::dmSimpleExtension || dm == DerivationMethod::dmSimpleRestriction;
    for (const kx::xsd::XmlElement& content :
         type.children(simple ? QStringLiteral("simpleContent") : QStringLiteral("complexContent")))
        for (const kx::xsd::XmlElement& extension :
             SchemaItem(type.schema().doc(), content).children(QStringLiteral("extension"))) {
            const QString base = extension.attribute(QStringLiteral("base"));
            if (base.isEmpty()) continue;
            // An unprefixed base is looked up in the namespace of the class itself. With a prefix,
            // as in "tns:Item", the declarations in scope at the extension replace that namespace,
            // and a prefix that cannot be resolved passes over this extension.
            QString ns = cls->GetNamespace();
            if (!QNamePrefix(base).isEmpty()
                && !SchemaItem(type.schema().doc(), extension).lookupNamespace(QNamePrefix(base), &ns))
                continue;
            cls->SetBaseType(globalLookup(QNameLocal(base), ns));
            return true;
        }
    return false;
}

IPtr<IWSDLType> TWSDLTypeImporter::Visit(const ComplexTypeDef& complexType, const IPtr<IWSDLType>& context)
{
    IPtr<IWSDLType> type;
    const QString ns = GetNamespaceOf(complexType);
    // There are three cases. A named type, or one without context, is the global entry. An
    // anonymous type inside a context that already has a kind becomes a new type and the context's
    // base. An anonymous type inside an undefined context is that context, so an element with an
    // inline type becomes the class itself without an extra alias.
    if (!complexType.isAnonymous() || !context) {
        type = globalLookup(GetNameOf(complexType, QString()), ns, {X::xtiElement, X::xtiSimple, X::xtiAttribute});
        type->SetXMLItemInfo(type->GetXMLItemInfo() + TXMLItemInfo{X::xtiComplex});
    } else if (context->GetDataKind() != WSDLTypeKind::wtNotDefined) {
        type = FWSDLTypes->AddType(GetNameOf(complexType, context->GetName()), ns, {X::xtiComplex});
        context->SetBaseType(type);
    } else {
        type = context;
    }

    QString itemType, itemNamespace;
    int dimensions = 1;
    // Tested before anything else because an array must not go on to be filled in as a class. The
    // wtArray kind set here is also what makes the element and attribute visitors leave out
    // members later.
    if (SOAPArray(complexType, &itemType, &itemNamespace, &dimensions)) {
        type->SetDataKind(WSDLTypeKind::wtArray);
        type->SetDimensions(dimensions);
        type->SetBaseType(globalLookup(itemType, itemNamespace));
        return type;
    }

    // Mixed content without declared elements gives no members to build a class from. A type of
    // the XML Schema namespace that the registry knows takes its registered type info; otherwise
    // the type becomes an alias of the schema type "schema" and is marked as mixed.
    if (complexType.hasMixedAttribute() && complexType.elementDefs().isEmpty()) {
        const IRemotableTypeRegistry* reg = RemotableTypeRegistry();
        if (type->GetNamespace() == XMLSchemaNamespace && reg) {
            if (PTypeInfo info = reg->URIToInfo(XMLSchemaNamespace, type->GetName())) {
                type->SetTypeInfo(info);
                return type;
            }
        }
        type->SetDataKind(WSDLTypeKind::wtAlias);
        type->SetBaseType(globalLookup(QStringLiteral("schema"), XMLSchemaNamespace));
        type->SetXMLItemInfo(type->GetXMLItemInfo() + TXMLItemInfo{X::xtiMixed});
        return type;
    }

    type->SetDataKind(WSDLTypeKind::wtClass);
    const DerivationMethod dm = complexType.derivationMethod();
    const TypeDef base = complexType.baseType();
    // Simple content is a text value that may carry attributes, so the value becomes a member
    // named "Text". A price extending decimal with a currency attribute gets Text of type decimal,
    // and the attribute visitor adds the currency as another member.
    if (dm == DerivationMethod::dmSimpleExtension || dm == DerivationMethod::dmSimpleRestriction) {
        if (!base.isNull()) {
            IPtr<IWSDLPart> text(new TWSDLPart(QStringLiteral("Text"), type->GetNamespace()));
            text->SetPartFlags({PartFlag::pfText});
            text->SetDataType(globalLookup(base.name(), GetNamespaceOf(base)));
            type->AddMember(text);
            addOption(WSDLImporterOpts::woHasText);
        } else if (!baseFromDocument(complexType, type)) {
            // An unresolved base does not stop the import. The note names the derivation method
            // and stays with the type.
            type->AddNote(QStringLiteral("TODO: Simple Content Failure: %1").arg(DerivationMethodStr(dm)));
        }
    }
    // This runs for simple content too, so a class with a Text member also has that member's type
    // as its base type.
    if (!base.isNull()) {
        type->SetBaseType(globalLookup(base.name(), GetNamespaceOf(base)));
    } else if (dm == DerivationMethod::dmComplexExtension || dm == DerivationMethod::dmComplexRestriction) {
        if (!baseFromDocument(complexType, type))
            type->AddNote(QStringLiteral("TODO: XMLParser missed derivation: %1").arg(DerivationMethodStr(dm)));
    }
    return type;
}

// ---- simple types

IPtr<IWSDLType> TWSDLTypeImporter::Visit(const SimpleTypeDef& simpleType, const IPtr<IWSDLType>& context)
{
    IPtr<IWSDLType> type;
    const QString ns = GetNamespaceOf(simpleType);
    // An anonymous type cannot be found by name, so it is added as a new type and the context
    // points to it as its base. Only a context with no kind yet becomes an alias; one already
    // settled keeps its kind.
    if (simpleType.isAnonymous()) {
        type = FWSDLTypes->AddType(GetNameOf(simpleType, context ? context->GetName() : QString()), ns, {X::xtiSimple});
        if (context) {
            if (context->GetDataKind() == WSDLTypeKind::wtNotDefined) context->SetDataKind(WSDLTypeKind::wtAlias);
            context->SetBaseType(type);
        }
    } else {
        type = globalLookup(simpleType.name(), ns, {X::xtiElement, X::xtiComplex, X::xtiAttribute});
    }
    type->SetXMLItemInfo(type->GetXMLItemInfo()
                         + TXMLItemInfo{IsKnownType(simpleType) ? X::xtiKnownType : X::xtiSimple});

    const QStringList enumerations = simpleType.enumerations();
    // A restriction without enumeration values, such as one that only limits the length, falls
    // through and becomes an alias. An enumeration returns here with its values in schema order
    // and without a base type being set.
    if (simpleType.derivationMethod() == DerivationMethod::dmSimpleRestriction && !enumerations.isEmpty()) {
        type->SetDataKind(WSDLTypeKind::wtEnumeration);
        IWSDLItemArray values;
        for (const QString& v : enumerations) values.push_back(IPtr<IWSDLItem>(new TWSDLItem(v)));
        type->SetEnumValues(values);
        return type;
    }
    type->SetDataKind(WSDLTypeKind::wtAlias);
    const TypeDef base = simpleType.baseType();
    if (!base.isNull()) {
        type->SetBaseType(globalLookup(base.name(), GetNamespaceOf(base)));
    } else if (type->GetName() != QLatin1String("string") && type->GetNamespace() != XMLSchemaNamespace) {
        type->SetBaseType(globalLookup(QStringLiteral("string"), XMLSchemaNamespace));
    } else {
        // A type named "string" or one from the XML Schema namespace is where a chain ends, so its
        // kind goes back to undefined. Falling back to string here would make the schema's string
        // type its own base.
        type->SetDataKind(WSDLTypeKind::wtNotDefined);
    }
    return type;
}

// ---- attributes

IPtr<IWSDLType> TWSDLTypeImporter::Visit(const AttributeDef& attribute, const IPtr<IWSDLType>& context)
{
    const bool isInline = AttributeDefinedInline(attribute);
    // Kept as a lambda because the lookup may throw and is wanted only when no type is nested in
    // the attribute. The global branch lets such an exception through, while the local branch
    // catches it.
    auto dataTypeLookup = [&] {
        if (HasRefAttr(attribute))
            return lookup(GetDataTypeName(attribute), GetDataTypeNamespace(attribute), {X::xtiGlobal, X::xtiAttribute},
                          {X::xtiElement, X::xtiComplex, X::xtiSimple});
        return lookup(GetDataTypeName(attribute), GetDataTypeNamespace(attribute), {X::xtiGlobal}, {X::xtiAttribute});
    };
    if (attribute.isGlobal()) {
        IPtr<IWSDLType> result =
            globalLookup(attribute.name(), GetNamespaceOf(attribute), {X::xtiElement, X::xtiComplex, X::xtiSimple});
        result->SetXMLItemInfo(result->GetXMLItemInfo() + TXMLItemInfo{X::xtiAttribute});
        if (!isInline) {
            result->SetDataKind(WSDLTypeKind::wtAlias);
            result->SetBaseType(dataTypeLookup());
        } else if (const TypeDef inlineType = attribute.inlineType(); !inlineType.isNull() && inlineType.isSimple()) {
            // The attribute's own simple type stands for it.
            Visit(inlineType.asSimple(), result);
        } else {
            // Neither a type nor a simple type: any simple value, held as a string.
            result->SetDataKind(WSDLTypeKind::wtAlias);
            result->SetBaseType(globalLookup(QStringLiteral("string"), XMLSchemaNamespace));
        }
        return result;
    }
    // Attributes of an array are dropped for the same reason as its elements: the array has no
    // member list to put them in.
    if (!context || isArray(context)) return {};
    IPtr<IWSDLPart> part(new TWSDLPart(GetNameOf(attribute), GetNamespaceOf(attribute)));
    // The kind tells attributes from elements among the members of a class. ApplyUnwrap relies on
    // it to leave attributes out of the parameter list.
    part->SetPartKind(PartType::pAttribute);
    context->AddMember(part);
    TPartFlag flags;
    // XML Schema takes a missing use attribute as "optional", so both spellings set the flag, and
    // use="required" does not.
    if (!attribute.hasAttribute(QStringLiteral("use"))
        || attribute.attribute(QStringLiteral("use")) == QLatin1String("optional"))
        flags << PartFlag::pfOptional;
    // Attributes are flagged when qualified, the reverse of elements, which are flagged when
    // unqualified. Again the attribute's own form wins over the schema default.
    if (attribute.hasAttribute(QStringLiteral("form"))
            ? attribute.attribute(QStringLiteral("form")) == QLatin1String("qualified")
            : attribute.schema().attributeFormQualified())
        flags << PartFlag::pfFormQualified;
    part->SetPartFlags(flags);
    addOption(WSDLImporterOpts::woHasAttribute);
    if (flags.contains(PartFlag::pfOptional)) addOption(WSDLImporterOpts::woHasOptionalElem);
    if (flags.contains(PartFlag::pfFormQualified)) addOption(WSDLImporterOpts::woHasQualifiedAttr);
    if (isInline) {
        // String is set as the data type at once, so the part has a usable type even if nothing
        // nested in the attribute supplies another.
        part->SetDataType(globalLookup(QStringLiteral("string"), XMLSchemaNamespace));
        return IPtr<IWSDLType>(new TWSDLPartFixer(part));
    }
    IPtr<IWSDLType> dataType;
    // An attribute type that cannot be found does not end the import. The value is text in the
    // document anyway, so string can stand in for it.
    try {
        dataType = dataTypeLookup();
    } catch (const Exception&) {
        dataType = globalLookup(QStringLiteral("string"), XMLSchemaNamespace);
    }
    part->SetDataType(dataType);
    return dataType;
}

IPtr<IWSDLType> TWSDLTypeImporter::Visit(const AttributeGroupDef& group, const IPtr<IWSDLType>& context)
{
    QString name = group.name();
    QString ns = GetNamespaceOf(group);
    // A reference carries its target in ref instead of a name. For ref="tns:common" the group is
    // "common", in the namespace bound to tns.
    if (HasRefAttr(group)) {
        const QString ref = group.ref();
        name = QNameLocal(ref);
        if (!QNamePrefix(ref).isEmpty()) group.lookupNamespace(QNamePrefix(ref), &ns);
    }
    const TXMLItemInfo excluded{X::xtiElement, X::xtiComplex, X::xtiSimple, X::xtiElemGroup};
    // A group used inside a type is not copied into it. The type gets one member, named like
    // "attributeGroup_common", whose data type is the group. A use that is neither a reference nor
    // inline passes the context through.
    if (!group.isGlobal()) {
        if (!context) return {};
        if (HasRefAttr(group)) {
            IPtr<IWSDLType> result = globalLookup(name, ns, excluded);
            result->SetXMLItemInfo(result->GetXMLItemInfo() + TXMLItemInfo{X::xtiAttrGroup});
            IPtr<IWSDLPart> part(new TWSDLPart(QStringLiteral("attributeGroup_%1").arg(name), ns));
            part->SetDataType(result);
            context->AddMember(part);
            return result;
        }
        if (AttributeGroupDefinedInline(group)) {
            IPtr<IWSDLPart> part(new TWSDLPart(QStringLiteral("attributeGroup_%1").arg(name), ns));
            context->AddMember(part);
            return IPtr<IWSDLType>(new TWSDLPartFixer(part));
        }
        return context;
    }
    IPtr<IWSDLType> result = globalLookup(name, ns, excluded);
    result->SetXMLItemInfo(result->GetXMLItemInfo() + TXMLItemInfo{X::xtiAttrGroup});
    // The kind is set only here, at the declaration. A reference met earlier marks the entry as an
    // attribute group but leaves its kind alone.
    result->SetDataKind(WSDLTypeKind::wtAttrGroup);
    return result;
}

// The group itself leaves no trace: by handing back the context it adds neither a type nor a
// member of its own.
IPtr<IWSDLType> TWSDLTypeImporter::Visit(const ElementGroupDef&, const IPtr<IWSDLType>& context) { return context; }
