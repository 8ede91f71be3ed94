// The WSDL type model: items, parts, operations, port types, types and the
// list of types with its name-and-namespace cache.
#include "webserviceeditors/WSDLModel.h"

#include "rtl/Exceptions.h"
#include "webserviceeditors/WSDLImpWriter.h"

#include <algorithm>
#include <array>

namespace {

// Range-checked access to the name tables below: an index outside the table gives a null string
// instead of reading past the end. Entries are found by position, so each table must follow the
// order of its enumeration.
template <std::size_t N>
QString textAt(const std::array<const char*, N>& table, int index)
{
    return index >= 0 && index < int(N) ? QString::fromLatin1(table[index]) : QString();
}

// A value added in the middle of an enumeration needs its text at the same position here,
// otherwise the texts after it shift.
constexpr std::array<const char*, 8> kTypeKind = {"undefined", "duplicate", "enum",    "alias",
                                                  "array",     "class",     "attrGrp", "elemGrp"};
constexpr std::array<const char*, 5> kTypeFlag = {"", "Wrapper", "Fault", "Header", "ArrayAsClass"};
constexpr std::array<const char*, 12> kItemInfo = {"global",    "predefined", "element",   "complex",
                                                   "simple",    "attribute",  "attrGroup", "elemGroup",
                                                   "fakeArray", "fakeAlias",  "nillable",  "mixed"};
// Parallel to kItemInfo and indexed by the same XMLItemInfo values, so both tables must change
// together.
constexpr std::array<const char*, 12> kItemInfoComment = {
    "global",           "predefined", "<element>", "<complexType>", "<simpleType>", "<attribute>",
    "<attributeGroup>", "<group>",    "unbounded", "alias",         "nillable",     "mixed"};
constexpr std::array<const char*, 7> kPartType = {"pUnknown", "pIn",        "pOut",         "pInOut",
                                                  "pReturn",  "pAttribute", "pDefaultArray"};
constexpr std::array<const char*, 8> kPartFlag = {"optional", "unbounded", "nillable", "unqualified",
                                                  "text",     "any",       "ref",      "qual"};
constexpr std::array<const char*, 10> kCannotUnwrap = {
    "Input message has more than one part",
    "Output message has more than one part",
    "Input part does not refer to an element",
    "Output part does not refer to an element",
    "Input element wrapper name does not match operation's name",
    "The input part is not a complex type",
    "The output part is not a complex type",
    "More than one strictly out element was found",
    "Wrapper type needs special serialization",
    "Output element is a pure collection",
};
constexpr std::array<const char*, 9> kInfoAttribute = {"ExtName",       "ReturnName",  "RequestNS",
                                                       "ResponseNS",    "SOAPAction",  "Namespace",
                                                       "ArrayItemName", "ArrayItemNS", "Ignore"};

// Not owned and null until SetRemotableTypeRegistry is called. The registry has to outlive its use
// by AddType.
const IRemotableTypeRegistry* remotableRegistry = nullptr;

const QString kXMLSchemaNS = QStringLiteral("http://www.w3.org/2001/XMLSchema");

// Being marked noreturn lets the value-returning methods of TWSDLPartFixer consist of this call
// without a return statement.
[[noreturn]] void notImplemented() { throw Exception(QStringLiteral("Method not implemented")); }

} // namespace

QString WSDLTypeKindStr(WSDLTypeKind kind) { return textAt(kTypeKind, int(kind)); }
QString WSDLTypeFlagStr(WSDLTypeFlag flag) { return textAt(kTypeFlag, int(flag)); }
QString XMLItemInfoStr(XMLItemInfo info) { return textAt(kItemInfo, int(info)); }
QString XMLItemInfoComment(XMLItemInfo info) { return textAt(kItemInfoComment, int(info)); }
QString PartTypeStr(PartType kind) { return textAt(kPartType, int(kind)); }
QString PartFlagStr(PartFlag flag) { return textAt(kPartFlag, int(flag)); }
QString CannotUnwrapStr(CannotUnwrap reason) { return textAt(kCannotUnwrap, int(reason)); }
QString CannotUnwrapHeading() { return QStringLiteral("Cannot unwrap"); }
QString InfoAttributeStr(InfoAttribute attr) { return textAt(kInfoAttribute, int(attr)); }

// ---- parts, operations, port types

void TWSDLPart::SetRequired(bool required)
{
    // Stored inverted: a part is required when pfOptional is absent.
    if (required) FPartFlags >> PartFlag::pfOptional;
    else FPartFlags << PartFlag::pfOptional;
}

// Makes a separate part that still points to the same data type. Setting flags or another type on
// the copy leaves the original alone, but changes made inside the type show in both. A field added
// to the class must be copied here too.
IPtr<IWSDLPart> TWSDLPart::Clone()
{
    auto* p = new TWSDLPart(FName, FNamespace);
    IPtr<IWSDLPart> result(p);
    p->FPartKind = FPartKind;
    p->FDataType = FDataType;
    p->FPartFlags = FPartFlags;
    p->FDefaultValue = FDefaultValue;
    p->FLangName = FLangName;
    p->FDocumentation = FDocumentation;
    p->FGenerate = FGenerate;
    p->FNotes = FNotes;
    return result;
}

// Index of the first part marked pReturn, or -1 when the operation has none.
int TWSDLOperation::GetReturnIndex()
{
    for (std::size_t i = 0; i < FPartArray.size(); ++i)
        if (FPartArray[i]->GetPartKind() == PartType::pReturn) return int(i);
    return -1;
}

// IInvokable is the default base; readOperations replaces it for port types that extend
// IAppServerSOAP.
TWSDLPortType::TWSDLPortType(const QString& name, const QString& ns)
    : TWSDLItemNSBase(name, ns), FBaseInterfaceName(QStringLiteral("IInvokable"))
{}

void TWSDLPortType::SetSelected(bool selected)
{
    // The choice is passed down to the operations present now; those added later are not touched
    // by it.
    FGenerate = selected;
    for (const auto& op : FOperationArray) op->SetSelected(selected);
}

QString TWSDLPortType::GetStyle()
{
    // The first operation's style goes before the port type's own. The placeholder of question
    // marks means that the result is never empty, and it matches neither "document" nor "rpc" in
    // UpdatePortTypeInfo.
    if (!FOperationArray.empty()) {
        const QString s = FOperationArray.front()->GetStyle();
        if (!s.isEmpty()) return s;
    }
    return FStyle.isEmpty() ? QStringLiteral("????") : FStyle;
}

QString TWSDLPortType::GetUse()
{
    // Here the port type's own value comes first, the reverse of GetStyle; the first operation's
    // input and output use are only fallbacks.
    if (!FUse.isEmpty()) return FUse;
    if (!FOperationArray.empty()) {
        const auto& op = FOperationArray.front();
        if (!op->GetInputUse().isEmpty()) return op->GetInputUse();
        if (!op->GetOutputUse().isEmpty()) return op->GetOutputUse();
    }
    return QStringLiteral("????");
}

// Stores the action and records its form in the invoke options: one action or template for the
// port type, or a list joined with bars when all is true. The flag is added to those already set,
// none is removed.
void TWSDLPortType::SetSOAPAction(const QString& action, bool all)
{
    FSOAPAction = action;
    FInvokeOptions |= all ? kAllSOAPActions : kDefaultSOAPAction;
}

// ---- types

void TWSDLType::Cleanup()
{
    // Types and parts refer to each other, so a class with a member of its own type would keep
    // itself alive. Dropping the references from the members breaks such cycles; the type is not
    // usable as a definition afterwards.
    for (const auto& member : FMembers) member->SetDataType(nullptr);
    FDataKind = WSDLTypeKind::wtNotDefined;
    // A type derived from itself (directly or through others) is a cycle too.
    FBaseType = nullptr;
}

// Answers whether the type is needed, and may store the mark while doing so. Fault and header
// types count as used by their flag, and a class counts as used when its base does.
bool TWSDLType::GetIsUsed()
{
    if (!FIsUsed && (FTypeFlag == WSDLTypeFlag::wfFault || FTypeFlag == WSDLTypeFlag::wfHeader)) {
        FIsUsed = true;
        return true;
    }
    if (!FIsUsed && FDataKind == WSDLTypeKind::wtClass && FBaseType && !FAskingBase) {
        // A chain of base types that comes back here answers the stored mark.
        FAskingBase = true;
        const bool baseUsed = FBaseType->GetIsUsed();
        FAskingBase = false;
        // Only a positive answer is stored. After a negative one the base is asked again next
        // time, since it may have been marked in between.
        if (baseUsed) {
            FIsUsed = true;
            return true;
        }
    }
    return FIsUsed;
}

// Marking spreads to the base type and to the types of all members, so whatever a used type needs
// is used as well. Clearing affects this type alone.
void TWSDLType::SetIsUsed(bool used)
{
    if (FIsUsed == used) return;
    FIsUsed = used;
    if (!used) return;
    // The mark is stored first, so a type reached again ends the walk.
    if (FBaseType) FBaseType->SetIsUsed(true);
    // The loop runs over a copy of the member list, so a change to the list during the recursive
    // calls can't invalidate the iteration.
    for (const auto& member : IWSDLPartArray(FMembers))
        if (IPtr<IWSDLType> t = member->GetDataType()) t->SetIsUsed(true);
}

void TWSDLType::RemoveMember(const IPtr<IWSDLPart>& part)
{
    // Compares parts by pointer, not by name; a part that isn't in the list is ignored.
    auto it = std::find(FMembers.begin(), FMembers.end(), part);
    if (it != FMembers.end()) FMembers.erase(it);
}

IRemotableTypeRegistry::~IRemotableTypeRegistry() = default;
// Takes no ownership. With a null registry AddType creates types without type info and without
// alternates.
void SetRemotableTypeRegistry(const IRemotableTypeRegistry* registry) { remotableRegistry = registry; }
const IRemotableTypeRegistry* RemotableTypeRegistry() { return remotableRegistry; }

void TWSDLTypes::SetSelected(bool selected)
{
    FGenerate = selected;
    for (const auto& t : FWSDLTypeArray) t->SetSelected(selected);
}

// Looks up the types cached under name and namespace and returns the first added one that has all
// required flags and none of the excluded ones. Requiring global and excluding element skips a
// global element and finds a complex type of the same name. A type created on failure gets the
// required flags; the excluded ones play no part in it.
IPtr<IWSDLType> TWSDLTypes::FindType(const QString& name, const QString& ns, TXMLItemInfo required,
                                     TXMLItemInfo excluded, bool create)
{
    // The key must be built exactly as in append. The two-argument form of arg fills both places
    // in one pass, so a percent sign in the name isn't expanded again.
    const auto it = FTypesCache.constFind(QStringLiteral("%1:%2").arg(name, ns));
    if (it != FTypesCache.cend())
        for (IWSDLType* t : *it) {
            const TXMLItemInfo info = t->GetXMLItemInfo();
            if (info.containsAll(required) && !info.intersects(excluded)) return IPtr<IWSDLType>(t);
        }
    return create ? AddType(name, ns, required) : IPtr<IWSDLType>();
}

// The one place here that puts a new type into both the list and the cache. The list owns it while
// the cache holds a plain pointer, so a type must not leave the list while its cache entry
// remains.
IPtr<IWSDLType> TWSDLTypes::append(const QString& name, const QString& ns, TXMLItemInfo info, PTypeInfo typeInfo)
{
    auto* t = new TWSDLType(name, ns);
    IPtr<IWSDLType> result(t);
    t->FXMLItemInfo = info;
    t->FTypeInfo = typeInfo;
    FWSDLTypeArray.push_back(result);
    FTypesCache[QStringLiteral("%1:%2").arg(name, ns)].push_back(t);
    return result;
}

// Adds a type without looking for an existing one, so several may share a name and namespace and
// differ in their flags; FindType is the way to avoid duplicates.
IPtr<IWSDLType> TWSDLTypes::AddType(const QString& name, const QString& ns, TXMLItemInfo info)
{
    const IRemotableTypeRegistry* reg = remotableRegistry;
    const PTypeInfo typeInfo = reg ? reg->URIToInfo(ns, name) : nullptr;
    IPtr<IWSDLType> result = append(name, ns, info, typeInfo);
    // An alternate is made only for a global XML Schema type that the registry knows and that
    // isn't a class, and only if the flag asks for it.
    if (reg && Global_WSDLGenFlags.contains(WSDLGenFlags::wfUseXSTypeForSimpleNillable) && typeInfo
        && !reg->IsClass(typeInfo) && ns == kXMLSchemaNS && info.contains(XMLItemInfo::xtiGlobal)) {
        for (const RemotableTypeEntry& e : reg->URIMap()) {
            if (e.URI != ns || e.Name != name || !e.DerivesFromRemotableXS || !e.Flag) continue;
            // The alternate goes under the same cache key but after the original, so a lookup that
            // both satisfy still returns the original. xtiForNillable is what tells them apart.
            IPtr<IWSDLType> alternate = append(name, ns, info + TXMLItemInfo{XMLItemInfo::xtiForNillable}, e.Info);
            static_cast<TWSDLType*>(result.get())->FAlternateType = alternate;
            break;
        }
    }
    return result;
}

// Indexes the existing arrays by element type so that GenArrayType needn't scan the whole list.
// Until EndArrayIndex, only arrays made by GenArrayType are added, so a type turned into an array
// in another way isn't found through the index.
void TWSDLTypes::BeginArrayIndex()
{
    FArraysByElement.clear();
    for (const auto& t : FWSDLTypeArray)
        if (t->GetDataKind() == WSDLTypeKind::wtArray && t->GetBaseType())
            FArraysByElement[t->GetBaseType().get()].push_back(t.get());
    FArrayIndexed = true;
}

void TWSDLTypes::EndArrayIndex()
{
    // From here on GenArrayType scans the list again, which also sees types changed after
    // indexing.
    FArrayIndexed = false;
    FArraysByElement.clear();
}

// Returns an array type for the element type, reusing one where possible. The element type must
// not be null, as its name and namespace form those of the array: "int" gives "Array_Of_int" in
// the same namespace.
IPtr<IWSDLType> TWSDLTypes::GenArrayType(const IPtr<IWSDLType>& elementType, bool inlineArray)
{
    // An inline request needs an array already marked inline, while a plain request accepts either
    // sort. Indexed entries are checked too, since a type may have changed since it was indexed.
    auto matches = [&](IWSDLType* t) {
        return t->GetDataKind() == WSDLTypeKind::wtArray && t->GetBaseType() == elementType
               && (!inlineArray || (t->GetSerializerOpt() & kInlineArray));
    };
    if (FArrayIndexed) {
        // In list order, as the scan finds them.
        for (IWSDLType* t : FArraysByElement.value(elementType.get()))
            if (matches(t)) return IPtr<IWSDLType>(t);
    } else {
        for (const auto& t : FWSDLTypeArray)
            if (matches(t.get())) return t;
    }
    const QString name = QStringLiteral("Array_Of_") + elementType->GetName();
    const QString ns = elementType->GetNamespace();
    IPtr<IWSDLType> result;
    if (elementType->GetXMLItemInfo().contains(XMLItemInfo::xtiGlobal)) {
        // Reached for an inline request when just a plain array exists. After a plain call for a
        // global "int", an inline call fails the match above, finds "Array_Of_int" here, adds the
        // inline flag and returns that same type.
        const TXMLItemInfo required{XMLItemInfo::xtiGlobal, XMLItemInfo::xtiFakeUnboundedType};
        // Keeps a declared element, complex or simple type that happens to have this name from
        // being taken for the generated array.
        const TXMLItemInfo excluded{XMLItemInfo::xtiElement, XMLItemInfo::xtiComplex, XMLItemInfo::xtiSimple};
        result = FindType(name, ns, required, excluded, false);
        if (result) {
            if (inlineArray) result->SetSerializerOpt(result->GetSerializerOpt() | kInlineArray);
            return result;
        }
        result = AddType(name, ns, required);
    } else {
        result = AddType(name, ns, TXMLItemInfo{XMLItemInfo::xtiFakeUnboundedType});
    }
    result->SetDataKind(WSDLTypeKind::wtArray);
    result->SetBaseType(elementType);
    result->SetDimensions(1);
    if (inlineArray) result->SetSerializerOpt(kInlineArray);
    // Keeps the index in step, so the next request for this element type finds the new array.
    if (FArrayIndexed) FArraysByElement[elementType.get()].push_back(result.get());
    return result;
}

// Reuses an alias that has the same base type and name; the namespace is used only when a new one
// is made.
IPtr<IWSDLType> TWSDLTypes::GenAliasType(const IPtr<IWSDLType>& type, const QString& name, const QString& ns)
{
    for (const auto& t : FWSDLTypeArray)
        if (t->GetDataKind() == WSDLTypeKind::wtAlias && t->GetBaseType() == type && t->GetName() == name) return t;
    IPtr<IWSDLType> result = AddType(name, ns, TXMLItemInfo{XMLItemInfo::xtiFakeAliasType});
    result->SetDataKind(WSDLTypeKind::wtAlias);
    result->SetBaseType(type);
    return result;
}

void TWSDLTypes::Clear()
{
    // The cache goes first because its plain pointers would dangle once the list releases the
    // types.
    FTypesCache.clear();
    FWSDLTypeArray.clear();
}

int TWSDLTypes::IndexOf(const IPtr<IWSDLType>& type)
{
    // Compares by pointer, so an equal name in another object doesn't match; -1 means not in the
    // list.
    const auto it = std::find(FWSDLTypeArray.begin(), FWSDLTypeArray.end(), type);
    return it == FWSDLTypeArray.end() ? -1 : int(it - FWSDLTypeArray.begin());
}

// newIndex is the position the type has afterwards. Moving 0 to 2 in A, B, C, D first removes A
// and then inserts it at 2, giving B, C, A, D. Equal or out-of-range indexes leave the list as it
// is. The cache holds pointers, not positions, so it needs no update.
void TWSDLTypes::Move(int curIndex, int newIndex)
{
    const int n = int(FWSDLTypeArray.size());
    if (curIndex == newIndex || curIndex < 0 || newIndex < 0 || curIndex >= n || newIndex >= n) return;
    // This reference keeps the type alive between its removal and its insertion.
    IPtr<IWSDLType> t = FWSDLTypeArray[curIndex];
    FWSDLTypeArray.erase(FWSDLTypeArray.begin() + curIndex);
    FWSDLTypeArray.insert(FWSDLTypeArray.begin() + newIndex, t);
}

void TWSDLTypes::Swap(int i, int j)
{
    const int n = int(FWSDLTypeArray.size());
    // An index out of range makes the call do nothing.
    if (i < 0 || j < 0 || i >= n || j >= n) return;
    std::swap(FWSDLTypeArray[i], FWSDLTypeArray[j]);
}

IPtr<IWSDLType> TWSDLTypes::GetType(int index)
{
    // An index out of range gives a null pointer, so callers must test the result.
    return index >= 0 && index < int(FWSDLTypeArray.size()) ? FWSDLTypeArray[index] : IPtr<IWSDLType>();
}

void TWSDLPortTypes::SetSelected(bool selected)
{
    FGenerate = selected;
    for (const auto& p : FWSDLPortTypeArray) p->SetSelected(selected);
}

// ---- the part fixer

TWSDLPartFixer::TWSDLPartFixer(const IPtr<IWSDLPart>& part)
    : TWSDLItemNSBase(part ? part->GetName() : QString(), part ? part->GetNamespace() : QString()), FWSDLPart(part)
{}

// Lets a part be handled where a type is expected: setting the base type here sets the data type
// of the wrapped part. Without a part the call has no effect.
void TWSDLPartFixer::SetBaseType(const IPtr<IWSDLType>& type)
{
    if (FWSDLPart) FWSDLPart->SetDataType(type);
}

// The overrides from here to GetAlternateType throw, so a fixer must be given only to code that
// restricts itself to SetBaseType and the item properties.
void TWSDLPartFixer::Cleanup() { notImplemented(); }
WSDLTypeFlag TWSDLPartFixer::GetTypeFlag() { notImplemented(); }
PTypeInfo TWSDLPartFixer::GetTypeInfo() { notImplemented(); }
IWSDLItemArray TWSDLPartFixer::GetEnumValues() { notImplemented(); }
IPtr<IWSDLType> TWSDLPartFixer::GetBaseType() { notImplemented(); }
IWSDLPartArray TWSDLPartFixer::GetMembers() { notImplemented(); }
int TWSDLPartFixer::GetDimensions() { notImplemented(); }
bool TWSDLPartFixer::GetIsUsed() { notImplemented(); }
TXMLItemInfo TWSDLPartFixer::GetXMLItemInfo() { notImplemented(); }
QString TWSDLPartFixer::GetRegInfo() { notImplemented(); }
void TWSDLPartFixer::AddMember(const IPtr<IWSDLPart>&) { notImplemented(); }
void TWSDLPartFixer::RemoveMember(const IPtr<IWSDLPart>&) { notImplemented(); }
void TWSDLPartFixer::SetDataKind(WSDLTypeKind) { notImplemented(); }
void TWSDLPartFixer::SetTypeFlag(WSDLTypeFlag) { notImplemented(); }
void TWSDLPartFixer::SetTypeInfo(PTypeInfo) { notImplemented(); }
void TWSDLPartFixer::SetEnumValues(const IWSDLItemArray&) { notImplemented(); }
void TWSDLPartFixer::SetMembers(const IWSDLPartArray&) { notImplemented(); }
void TWSDLPartFixer::SetDimensions(int) { notImplemented(); }
void TWSDLPartFixer::SetIsUsed(bool) { notImplemented(); }
void TWSDLPartFixer::SetXMLItemInfo(TXMLItemInfo) { notImplemented(); }
void TWSDLPartFixer::SetRegInfo(const QString&) { notImplemented(); }
TSerializationOptions TWSDLPartFixer::GetSerializerOpt() { notImplemented(); }
void TWSDLPartFixer::SetSerializerOpt(TSerializationOptions) { notImplemented(); }
IPtr<IWSDLType> TWSDLPartFixer::GetAlternateType() { notImplemented(); }

// ---- tracker and free routines

bool TProcessedTracker::ProcessedAlready(const QString& name)
{
    // Names that differ only in case count as the same.
    return FProcessedList.contains(name, Qt::CaseInsensitive);
}

// Resolves an alias to the type behind it; null and types that aren't aliases come back as they
// are. With classOnly it looks just one step ahead and returns the alias itself unless its direct
// base is a class.
IPtr<IWSDLType> UnwindType(const IPtr<IWSDLType>& type, bool classOnly)
{
    if (!type || type->GetDataKind() != WSDLTypeKind::wtAlias) return type;
    if (classOnly) {
        IPtr<IWSDLType> base = type->GetBaseType();
        return base && base->GetDataKind() == WSDLTypeKind::wtClass ? base : type;
    }
    // Follow the chain; a chain that comes back to a type already met ends there.
    std::vector<IWSDLType*> seen;
    IPtr<IWSDLType> t = type;
    // An alias to an alias to a string type ends at the string type. If A and B are aliases of
    // each other, starting at A visits both, meets A again and returns A, so the result can still
    // be an alias. An alias without a base is returned itself.
    while (t && t->GetDataKind() == WSDLTypeKind::wtAlias && t->GetBaseType()) {
        if (std::find(seen.begin(), seen.end(), t.get()) != seen.end()) break;
        seen.push_back(t.get());
        t = t->GetBaseType();
    }
    return t;
}

// True for a class whose single member is unbounded, which makes it a mere wrapper around a list.
// Aliases are not followed, so a caller holding one has to unwind it first.
bool IsPureCollection(const IPtr<IWSDLType>& type)
{
    if (!type || type->GetDataKind() != WSDLTypeKind::wtClass) return false;
    const IWSDLPartArray members = type->GetMembers();
    return members.size() == 1 && members.front()->GetPartFlags().contains(PartFlag::pfUnbounded);
}

void TWSDLTypes::Reorder(const IWSDLTypeArray& types)
{
    // Only the size is compared, and a list of another length is ignored. The caller must pass the
    // same types in a new order, because the cache is not rebuilt and still points to the previous
    // ones.
    if (types.size() == FWSDLTypeArray.size()) FWSDLTypeArray = types;
}
