// The code writer base.
#include "webserviceeditors/WSDLWriter.h"

#include "soap/InvokeRegistry.h"
#include "soap/WordLists.h"
#include "webserviceeditors/WSDLImpWriter.h"

#include <QSet>
#include <QUrl>

#include <algorithm>
#include <unordered_set>

// Turns an imported WSDL model into source text: it first settles the names the generated code
// will use, then walks the model in passes. Init must run before WriteIntf, since it stores the
// importer that the passes read and has the model's types, members, operations and parts renamed
// until they are usable identifiers. Those names are written back into the shared model, so a
// later writer on the same model starts from them. WriteIntf then drives the output, and
// WriteTypes and WriteInterface hand each type and port type to the writing methods with a pass
// value saying which piece is wanted. Global_WSDLGenFlags steers nearly every decision, and the
// helpers in between answer what a member or operation needs registered.
bool IsValidIdent(const QString& name)
{
    if (name.isEmpty()) return false;
    auto letter = [](QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_'; };
    if (!letter(name.front())) return false;
    for (QChar c : name)
        if (!letter(c) && !(c >= u'0' && c <= u'9')) return false;
    return true;
}

// Bit i of the value selects enumNames[i], from the lowest bit up. With names a, b, c, the value 5
// (bits 0 and 2) and the comma and bracket options, the result is "[a,c]"; the value 0 gives "[]".
QString SetToStr(const QStringList& enumNames, quint32 value, SetToStrOpts opts)
{
    QString r;
    for (int bit = 0; bit < 32; ++bit) {
        if (!(value & (quint32(1) << bit))) continue;
        if (opts.contains(SetToStrOpt::stsInsertion)) r += QStringLiteral("<< ");
        if (opts.contains(SetToStrOpt::stsComma) && !r.isEmpty()) r += QLatin1Char(',');
        // A set bit beyond the end of the list yields an empty name here instead of an
        // out-of-range access.
        r += enumNames.value(bit);
    }
    return opts.contains(SetToStrOpt::stsBrackets) ? QLatin1Char('[') + r + QLatin1Char(']') : r;
}

// Shorthand that separates with commas in either case; the flag only decides about the brackets.
QString SetToStr(const QStringList& enumNames, quint32 value, bool brackets)
{
    SetToStrOpts opts{SetToStrOpt::stsComma};
    if (brackets) opts << SetToStrOpt::stsBrackets;
    return SetToStr(enumNames, value, opts);
}

TWSDLWriter::TWSDLWriter() = default;
TWSDLWriter::~TWSDLWriter() = default;

// The order matters: types are mapped to runtime names first, so that the uniqueness checks see
// the names that will be written. Port types come after the types they refer to.
void TWSDLWriter::Init(const IPtr<IWSDLImporter>& importer, const QString& outFileName)
{
    FWSDLImporter = importer;
    FOnWrite = importer->GetOnWrite();
    FFileName = importer->GetFileName();
    MapTypes(importer->GetTypes());
    ValidateTypes(importer->GetTypes());
    ValidatePortTypes(importer->GetPortTypes());
    // An empty name and a lone underscore both mean that the caller chose none, and the importer's
    // default name is used.
    const QString name =
        outFileName.isEmpty() || outFileName == QLatin1String("_") ? importer->GetDefName() : outFileName;
    SetOutFile(WSDLImpWriter::GetValidIdent(name), false);
}

// The second argument is ignored; only the name is stored.
void TWSDLWriter::SetOutFile(const QString& outFile, bool) { FOutFile = outFile; }

bool TWSDLWriter::GetDebugMode() const { return Global_WSDLGenFlags.contains(WSDLGenFlags::wfDebug); }
bool TWSDLWriter::GetVerboseMode() const { return Global_WSDLGenFlags.contains(WSDLGenFlags::wfVerbose); }

// ---- type names

QString TWSDLWriter::TypeNameFromTypeInfo(PTypeInfo info)
{
    // The type information is an opaque pointer that must point to a soap::TTypeInfo; null gives
    // an empty name.
    return info ? static_cast<const soap::TTypeInfo*>(info)->Name : QString();
}

// Replaces one character by one, so the length stays the same: "a-b.c" becomes "a_b_c". Letters
// outside ASCII are replaced too. A leading digit stays, so the result need not pass IsValidIdent.
QString TWSDLWriter::ReplaceSpecialChar(const QString& text)
{
    QString r = text;
    for (QChar& c : r)
        if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))) c = u'_';
    return r;
}

// Tries the type information already on the type, then the registry under the type's own
// namespace, then the fallbacks below. It also changes the type: information that was found is
// stored on it.
QString TWSDLWriter::GetDataType(const IPtr<IWSDLType>& type)
{
    if (!type || type->GetName().isEmpty()) return QStringLiteral("Variant");
    const soap::TRemotableClassRegistry& reg = soap::RemClassRegistry();
    auto isXMLSchema = [](const QString& ns) {
        return ns == soap::SXMLSchemaURI_1999 || ns == soap::SXMLSchemaURI_2000_10 || ns == soap::SXMLSchemaURI_2001;
    };
    PTypeInfo info = type->GetTypeInfo();
    if (!info) {
        info = reg.URIToInfo(type->GetNamespace(), type->GetName());
        // The two older XML Schema namespaces fall back to the 2001 one, so a type that is
        // registered only there is still found.
        if (!info && isXMLSchema(type->GetNamespace())) info = reg.URIToInfo(soap::SXMLSchemaURI_2001, type->GetName());
    }
    // A type the model does not define is looked up by its bare name among the 2001 schema types,
    // whatever its namespace.
    if (!info && type->GetDataKind() == WSDLTypeKind::wtNotDefined)
        info = reg.URIToInfo(soap::SXMLSchemaURI_2001, type->GetName());
    // Nothing in the registry matches, so this is a type of the model's own and keeps its name.
    if (!info) return type->GetName();
    // Later calls then skip the registry, and NamedByAWriter and IsComplex can read the runtime
    // type from the type itself.
    type->SetTypeInfo(info);
    // The runtime's one string type, or the wide one on request (asked of
    // the runtime's own name: each language names it its own way).
    if (TWSDLWriter::TypeNameFromTypeInfo(info) == QLatin1String("string")
        && Global_WSDLGenFlags.contains(WSDLGenFlags::wfMapStringsToWideStrings))
        return QStringLiteral("WideString");
    return TypeNameFromTypeInfo(info);
}

namespace {

// Whether the type's language name is a writer's name of its runtime type
// (the runtime's own name, another language's, or the wide string): a
// writer that ran before on the same model named it so.
bool NamedByAWriter(const IPtr<IWSDLType>& t)
{
    // GetDataType stores this information when it resolves a type. Without it there is no runtime
    // name to compare with, so the language name counts as not given by a writer.
    const PTypeInfo info = t->GetTypeInfo();
    if (!info) return false;
    const QString lang = t->GetLangName();
    const QString runtime = static_cast<const soap::TTypeInfo*>(info)->Name;
    return lang == runtime || lang == soap::OtherTypeName(runtime) || lang == QLatin1String("WideString");
}

} // namespace

void TWSDLWriter::MapTypes(const IWSDLTypeArray& types)
{
    for (const auto& t : types) {
        // Every writer names the runtime's types through its own mapping
        // (TypeNameFromTypeInfo), also where another writer named them first.
        if (t->GetName() == t->GetLangName() || NamedByAWriter(t)) {
            // Only names still equal to the schema name, or given by a writer, are mapped again; a
            // language name set in some other way is kept.
            const QString lang = GetDataType(t);
            if (lang != t->GetLangName()) t->SetLangName(lang);
        }
        const QString ns = t->GetNamespace();
        // Without a percent sign the URL's path is a piece of the text as
        // it stands: a text not holding the path cannot be the runtime's.
        static constexpr QLatin1StringView typesPath("/namespaces/Types");
        const bool runtimeTypes = ns == QLatin1String("urn:Types")
                                  || ((ns.contains(u'%') || ns.contains(typesPath)) && QUrl(ns).path() == typesPath);
        // The test comes after the renaming above, so it sees the mapped name. A type marked here
        // is treated as predefined: ValidateTypes leaves its name alone and the main type
        // declaration pass leaves it out.
        if (runtimeTypes && t->GetName() == t->GetLangName()) t->SetDataKind(WSDLTypeKind::wtNotDefined);
    }
}

// ---- name validation

namespace {

// The used language names of one validation (hashed).
class TNameSet {
public:
    // Without case sensitivity, names that differ only in case count as the same name, though
    // unique still returns the spelling it was given.
    explicit TNameSet(bool caseSensitive) : caseSensitive_(caseSensitive) { names_.reserve(1024); }
    bool contains(const QString& n) const { return names_.contains(key(n)); }
    void add(const QString& n) { names_.insert(key(n)); }
    void clear()
    {
        names_.clear();
        // The counters must go together with the names; otherwise a name repeated after the clear
        // would skip numbers that are free again.
        nextNumber_.clear();
    }
    // The name, or the name followed by 2, 3, ... (the first that is free); added.
    // The search for a name given again starts after the number it took
    // last: the numbers before it were taken then, and names are never
    // given back (but by clear).
    QString unique(const QString& n)
    {
        // The name's key is made once: a free name is added by it.
        QString k = key(n);
        if (!names_.contains(k)) {
            names_.insert(std::move(k));
            return n;
        }
        QString r;
        // The bare name counts as the first, so numbering starts at 2: "Item" given three times
        // yields Item, Item2, Item3. If a type is itself called Item2, the loop finds it taken and
        // the second Item becomes Item3.
        int i = nextNumber_.value(k, 2);
        for (; contains(r = n + QString::number(i)); ++i) {
        }
        // Stored under the folded key, so without case sensitivity "item" and "Item" share one
        // counter.
        nextNumber_.insert(k, i + 1);
        add(r);
        return r;
    }

private:
    QString key(const QString& n) const
    {
        if (caseSensitive_) return n;
        // ASCII upper case without the Unicode tables.
        const char16_t* in = reinterpret_cast<const char16_t*>(n.constData());
        // A single character outside ASCII sends the whole name through Qt's Unicode upper-casing.
        // For pure ASCII names both ways give the same key, so the shortcut cannot split equal
        // names.
        if (!std::all_of(in, in + n.size(), [](char16_t c) { return c < 0x80; })) return n.toUpper();
        QString r(n.size(), Qt::Uninitialized);
        std::transform(in, in + n.size(), reinterpret_cast<char16_t*>(r.data()),
                       [](char16_t c) { return char16_t(c >= u'a' && c <= u'z' ? c - 32 : c); });
        return r;
    }
    bool caseSensitive_;
    QSet<QString> names_;
    QHash<QString, int> nextNumber_;
};

bool listHas(const QStringList* list, const QString& name, bool caseSensitive)
{
    // A null list holds nothing. The search is linear, which suits the short lists of operations
    // and parts.
    return list && list->contains(name, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

} // namespace

// Makes the form in which names must be stored in the set given to ValidateName. It folds to lower
// case while TNameSet folds to upper case, so keys of the two must not be mixed.
QString TWSDLWriter::NameKey(const QString& name)
{
    if (IsCaseSensitive()) return name;
    // An ASCII name folds to its lower case (ASCII letters only, in place of
    // the Unicode tables); unchanged, it is answered uncopied.
    const char16_t* in = reinterpret_cast<const char16_t*>(name.constData());
    const qsizetype n = name.size();
    if (std::all_of(in, in + n, [](char16_t c) { return c < 0x80; })) {
        if (std::none_of(in, in + n, [](char16_t c) { return c >= u'A' && c <= u'Z'; })) return name;
        QString r(n, Qt::Uninitialized);
        std::transform(in, in + n, reinterpret_cast<char16_t*>(r.data()),
                       [](char16_t c) { return char16_t(c >= u'A' && c <= u'Z' ? c + 32 : c); });
        return r;
    }
    return name.toCaseFolded();
}

// Changes the item's language name until it is no reserved word, hides no type a later member
// needs and is not in the given set. The set must hold NameKey results. It is only read here, so
// the caller adds the final name; without a set, clashes are not checked.
void TWSDLWriter::ValidateName(IWSDLItem* item, const QSet<QString>* names, const QStringList* memberTypes, int index)
{
    // The schema name is what gets tested. If it is a valid identifier, a language name set
    // earlier stays as the starting point.
    if (!IsValidIdent(item->GetName())) item->SetLangName(WSDLImpWriter::GetValidIdent(item->GetName()));
    // The limit ends the search even if reserved-word replacements lead back to each other; the
    // last name tried then stays.
    for (int guard = 0; guard < 10000; ++guard) {
        const QString lang = item->GetLangName();
        QString replacement;
        const bool reserved =
            IsReservedWord(lang, &replacement) && !ExcludedFromRenameList.contains(lang, Qt::CaseInsensitive);
        bool hides = false;
        // A member named like its own type would hide that type from the members declared after
        // it. With a member Color of type Color and another Color-typed member further down, the
        // first becomes Color_; with no such later member it keeps its name.
        if (RemapMembersOfTypeName() && index != -1 && memberTypes && item->GetWSDLItemType() == WSDLItemType::wiPart) {
            auto* part = static_cast<IWSDLPart*>(item);
            const IPtr<IWSDLType> dt = part->GetDataType();
            if (dt && dt->GetLangName() == lang)
                for (int i = index + 1; i < memberTypes->size(); ++i)
                    if ((*memberTypes)[i] == lang) hides = true;
        }
        if (!reserved && !hides && !(names && names->contains(NameKey(lang)))) return;
        // A replacement equal to the current name would make no progress, so it is passed over.
        // Each underscore is added to the latest attempt: if Size and Size_ are both taken, the
        // result is Size__.
        if (reserved && !replacement.isEmpty() && replacement != lang) item->SetLangName(replacement);
        else item->SetLangName(lang + QLatin1Char('_'));
    }
}

// Swaps the type of a nillable part for its alternate type when the flag asks for it. This changes
// the model, so code that reads the part's type afterwards sees the alternate.
void TWSDLWriter::ValidatePart(const IPtr<IWSDLPart>& part)
{
    if (!Global_WSDLGenFlags.contains(WSDLGenFlags::wfUseXSTypeForSimpleNillable)) return;
    if (!part->GetPartFlags().contains(PartFlag::pfNillable)) return;
    const IPtr<IWSDLType> dt = part->GetDataType();
    if (dt && dt->GetAlternateType()) part->SetDataType(dt->GetAlternateType());
}

void TWSDLWriter::ValidateTypes(const IWSDLTypeArray& types)
{
    // One set serves enumeration values and type names alike, because unscoped enumeration values
    // share a scope with the types and must not collide with them.
    TNameSet used(IsCaseSensitive());
    if (Global_WSDLGenFlags.contains(WSDLGenFlags::wfValidateEnumMembers)) {
        const bool scoped = Global_WSDLGenFlags.contains(WSDLGenFlags::wfUseScopedEnumeration);
        for (const auto& t : types) {
            if (t->GetDataKind() != WSDLTypeKind::wtEnumeration || SkipType(t, true)) continue;
            // Scoped values only have to differ within their own enumeration, so each enumeration
            // starts with an empty set.
            if (scoped) used.clear();
            for (const auto& v : t->GetEnumValues()) {
                ValidateName(v.get());
                // Validation comes first, because it may change the name; the uniqueness check has
                // to see the name that will be used.
                v->SetLangName(used.unique(v->GetLangName()));
            }
        }
    }
    // Global elements are named in the first round and so get the plain name. If an element and a
    // type are both called Order, the element stays Order and the type becomes Order2.
    for (const bool elements : {true, false}) {
        for (const auto& t : types) {
            const TXMLItemInfo info = t->GetXMLItemInfo();
            if (info.containsAll({XMLItemInfo::xtiGlobal, XMLItemInfo::xtiElement}) != elements) continue;
            const WSDLTypeKind kind = t->GetDataKind();
            // Predefined, duplicate and skipped types keep their names and do not reserve them
            // either.
            if (kind == WSDLTypeKind::wtNotDefined || kind == WSDLTypeKind::wtDuplicate || SkipType(t, true)) continue;
            ValidateName(t.get());
            if (kind == WSDLTypeKind::wtClass) {
                const IWSDLPartArray members = t->GetMembers();
                QSet<QString> names;
                // Every member adds two keys, its own name and that of its field.
                names.reserve(2 * qsizetype(members.size()));
                QStringList memberTypes;
                if (RemapMembersOfTypeName()) {
                    memberTypes.reserve(qsizetype(members.size()));
                    // A member without a type adds an empty entry, since ValidateName uses the
                    // member's index to find the entries after it.
                    for (const auto& m : members)
                        memberTypes << (m->GetDataType() ? m->GetDataType()->GetLangName() : QString());
                }
                for (int i = 0; i < int(members.size()); ++i) {
                    ValidatePart(members[i]);
                    ValidateName(members[i].get(), &names, &memberTypes, i);
                    // The member's name and its field's name ("F" and the name).
                    const QString key = NameKey(members[i]->GetLangName());
                    QString fieldKey(key.size() + 1, Qt::Uninitialized);
                    // The prefix must be folded in the same way as NameKey folds the rest. Without
                    // case sensitivity a member Name adds "name" and "fname", so a later member
                    // FName is found taken and becomes FName_.
                    fieldKey[0] = IsCaseSensitive() ? u'F' : u'f';
                    std::copy(key.cbegin(), key.cend(), fieldKey.begin() + 1);
                    names.insert(key);
                    names.insert(std::move(fieldKey));
                }
            }
            // Done last, so that an underscore added by ValidateName is part of the name that gets
            // reserved.
            t->SetLangName(used.unique(t->GetLangName()));
        }
    }
    for (const auto& t : types) {
        const WSDLTypeKind kind = t->GetDataKind();
        if (kind != WSDLTypeKind::wtAlias && kind != WSDLTypeKind::wtArray) continue;
        // An alias or array based on a duplicate is moved to what the duplicate stands for, step
        // by step: with duplicate A based on duplicate B based on class T, the base ends up as T.
        // The set of visited types stops the walk when duplicates refer to each other in a circle,
        // and a missing base ends it too.
        std::unordered_set<IWSDLType*> seen;
        for (IPtr<IWSDLType> b = t->GetBaseType();
             b && b->GetDataKind() == WSDLTypeKind::wtDuplicate && seen.insert(b.get()).second; b = t->GetBaseType())
            t->SetBaseType(b->GetBaseType());
    }
}

// Names have to be unique only within their scope: operations within a port type, parts within an
// operation. Both lists therefore start empty for each scope.
void TWSDLWriter::ValidatePortTypes(const IWSDLPortTypeArray& portTypes)
{
    const bool cs = IsCaseSensitive();
    for (const auto& pt : portTypes) {
        ValidateName(pt.get());
        QStringList seen, given;
        for (const auto& op : pt->GetOperations()) {
            if (!seen.contains(op->GetName())) {
                seen << op->GetName();
                const QString before = op->GetLangName();
                ValidateName(op.get());
                // A number is needed only when validation changed the name into one already given
                // out. If Run_ is taken, the next operation that ends up as Run_ becomes Run_1.
                // Overloaded operations are left alone, as they are meant to share a name.
                if (op->GetLangName() != before && !op->IsOverloaded() && listHas(&given, op->GetLangName(), cs)) {
                    const QString base = op->GetLangName();
                    QString name;
                    for (int i = 1; listHas(&given, name = base + QString::number(i), cs); ++i) {
                    }
                    op->SetLangName(name);
                }
                given << op->GetLangName();
            } else {
                // A schema name met again is an overload, not a clash, so it gets no number.
                // Instead every operation of that name, compared without case, is marked as
                // overloaded, including the ones already passed.
                ValidateName(op.get());
                for (const auto& other : pt->GetOperations())
                    if (other->GetName().compare(op->GetName(), Qt::CaseInsensitive) == 0) other->SetOverloaded(true);
            }
        }
        for (const auto& op : pt->GetOperations()) {
            QStringList partNames;
            for (const auto& p : op->GetParts()) {
                ValidatePart(p);
                ValidateName(p.get());
                // The return part never gets a number, but its name is still recorded, so parts
                // after it avoid it. Two ordinary parts called value become value and value1.
                if (p->GetPartKind() != PartType::pReturn && listHas(&partNames, p->GetLangName(), cs)) {
                    const QString base = p->GetLangName();
                    QString name;
                    for (int i = 1; listHas(&partNames, name = base + QString::number(i), cs); ++i) {
                    }
                    p->SetLangName(name);
                }
                partNames << p->GetLangName();
            }
        }
    }
}

// ---- helpers

int TWSDLWriter::TypeCount(TWSDLTypeKinds kinds) const
{
    // Counts the whole model, without regard to selection or to types that SkipType leaves out.
    int n = 0;
    for (const auto& t : FWSDLImporter->GetWSDLTypes()->GetTypes())
        if (kinds.contains(t->GetDataKind())) ++n;
    return n;
}

bool TWSDLWriter::SkipType(const IPtr<IWSDLType>& type, bool skipAll) const
{
    // Before an importer is set, no type is skipped.
    return FWSDLImporter && FWSDLImporter->SkipType(type, skipAll);
}

bool TWSDLWriter::IsComplex(const IPtr<IWSDLType>& type) const
{
    const IPtr<IWSDLType> t = UnwindType(type);
    if (!t) return false;
    if (t->GetDataKind() == WSDLTypeKind::wtClass) return true;
    // A type that is no class in the model still counts as complex when its runtime type is
    // registered as a class.
    return t->GetTypeInfo() && soap::RemClassRegistry().IsClass(static_cast<const soap::TTypeInfo*>(t->GetTypeInfo()));
}

bool TWSDLWriter::IsComplexArray(const IPtr<IWSDLType>& type) const
{
    const IPtr<IWSDLType> t = UnwindType(type);
    return t && t->GetDataKind() == WSDLTypeKind::wtArray && IsComplex(UnwindType(t->GetBaseType()));
}

QString TWSDLWriter::GetBaseClassName(const IPtr<IWSDLType>& type)
{
    switch (type->GetTypeFlag()) {
    case WSDLTypeFlag::wfFault: return QStringLiteral("ERemotableException");
    case WSDLTypeFlag::wfHeader: return QStringLiteral("TSOAPHeader");
    default: return QStringLiteral("TRemotable");
    }
}

// Gathers in one walk over the members what is needed to write a class. The member notes hold
// plain pointers into the model, so they are valid only as long as its parts and types live.
TClassNotes TWSDLWriter::GatherClassNotes(const IPtr<IWSDLType>& type)
{
    TClassNotes n;
    const IPtr<IWSDLType> base = type->GetBaseType();
    n.baseClass = base && base->GetDataKind() == WSDLTypeKind::wtClass ? base->GetLangName() : GetBaseClassName(type);
    n.members = type->GetMembers();
    n.memberNotes.reserve(n.members.size());
    for (const auto& m : n.members) {
        const IPtr<IWSDLType> dt = m->GetDataType();
        TMemberNotes& notes = n.memberNotes.emplace_back();
        notes.part = m.get();
        notes.dataType = dt.get();
        notes.name = m->GetLangName();
        notes.typeName = LangOf(dt);
        notes.complex = IsComplex(dt);
        notes.specified = GenSpecifiedSupport(m);
        notes.indexedSpecified = notes.specified && HasIndexDecl(m, false);
        if (notes.complex) n.complexFields << QLatin1Char('F') + notes.name;
        if (IsComplexArray(dt)) n.complexArrayFields << QLatin1Char('F') + notes.name;
        n.longestName = std::max(n.longestName, int(notes.name.size()));
        n.longestType = std::max(n.longestType, int(dt ? notes.typeName.size() : 7));
        // Only the first default array member counts. Its element type is found by unwinding the
        // member's type and, if that is an array, unwinding the array's base in turn.
        if (m->GetPartKind() == PartType::pDefaultArray && !n.defaultArray) {
            n.defaultArray = m;
            n.elementType = UnwindType(dt);
            if (n.elementType && n.elementType->GetDataKind() == WSDLTypeKind::wtArray)
                n.elementType = UnwindType(n.elementType->GetBaseType(), true);
        }
    }
    const TWSDLGenFlags& f = Global_WSDLGenFlags;
    n.constructor = f.contains(WSDLGenFlags::wfAutoInitMembers) || WriteOutSerialOpts(type);
    // A destructor is wanted only outside server code, and only if there is at least one complex
    // field or array of complex elements for it to release.
    n.destructor = f.contains(WSDLGenFlags::wfAutoDestroyMembers) && !f.contains(WSDLGenFlags::wfServer)
                   && !(n.complexFields.isEmpty() && n.complexArrayFields.isEmpty());
    n.accessors = f.contains(WSDLGenFlags::wfUseSettersAndGetters);
    return n;
}

TOperationRegistration TWSDLWriter::OperationRegistration(const IPtr<IWSDLPortType>& pt, const IPtr<IWSDLOperation>& op,
                                                          bool weakAliases) const
{
    // Collects only what differs from what the names and the port type already say. Empty strings
    // in an entry mean that there is nothing to register for that item.
    TOperationRegistration r;
    const QString ptNs = pt->GetNamespace();
    const TIntfInvokeOptions invoke = pt->GetInvokeOptions();
    // Document-encoded: the document option without the literal one.
    const bool docEncoded = (invoke & InvokeOption::ioDocument) && !(invoke & InvokeOption::ioLiteral);
    const bool literalOnly = (invoke & InvokeOption::ioLiteral) && !(invoke & InvokeOption::ioDocument);
    QString requestNs, responseNs, returnName, returnFlags;
    if (docEncoded) {
        // The wrappers' types supply the request and response namespaces. If a wrapper or its type
        // is missing, the namespace stays empty and the port type's one applies.
        if (const IPtr<IWSDLPart> w = op->GetInputWrapper(); w && w->GetDataType())
            requestNs = w->GetDataType()->GetNamespace();
        if (const IPtr<IWSDLPart> w = op->GetOutputWrapper(); w && w->GetDataType())
            responseNs = w->GetDataType()->GetNamespace();
        if (responseNs == ptNs) responseNs.clear();
        for (const auto& p : op->GetParts())
            if (p->GetPartKind() == PartType::pReturn) {
                returnName = p->GetName();
                returnFlags = GetPartFlagList(p, {});
                // The first return part decides; others are not looked at.
                break;
            }
    }
    const bool otherRequestNs = !requestNs.isEmpty() && requestNs != ptNs;
    const bool otherResponseNs = !responseNs.isEmpty() && responseNs != ptNs;
    if (!returnName.isEmpty() || !returnFlags.isEmpty() || otherRequestNs || otherResponseNs
        || op->GetName() != op->GetLangName()) {
        TRegInfoAttribute attrs;
        if (!returnName.isEmpty()) attrs.SetAttr(InfoAttribute::iaMethReturnName, returnName);
        if (otherRequestNs) attrs.SetAttr(InfoAttribute::iaMethRequestNamespace, requestNs);
        if (otherResponseNs) attrs.SetAttr(InfoAttribute::iaMethResponseNamespace, responseNs);
        r.method = {op->GetLangName(), op->GetName() != op->GetLangName() ? op->GetName() : QString(),
                    attrs.HasAttr() ? attrs.AsString(weakAliases) : QString(), returnFlags};
        r.hasMethod = !r.method.external.isEmpty() || !r.method.info.isEmpty() || !r.method.flags.isEmpty();
    }
    for (const auto& p : op->GetParts()) {
        const IPtr<IWSDLType> dt = p->GetDataType();
        QString flags, paramNs;
        if (docEncoded) {
            flags = GetPartFlagList(p, {PartFlag::pfOptional});
            paramNs = dt ? dt->GetNamespace() : QString();
            // A parameter's namespace is left out when it equals the one the request already uses:
            // that of the input wrapper if there is one, otherwise that of the port type.
            if (paramNs == (requestNs.isEmpty() ? ptNs : requestNs)) paramNs.clear();
        } else {
            flags = ParamFlagsOutsideDocument(p);
            // Outside document-encoded operations, only literal ones without the document option
            // record the parameter's namespace.
            if (literalOnly) paramNs = dt ? dt->GetNamespace() : QString();
        }
        if (paramNs == soap::SXMLSchemaURI_2001) paramNs.clear();
        TRegInfoAttribute attrs;
        if (!paramNs.isEmpty()) attrs.SetAttr(InfoAttribute::iaNamespace, paramNs);
        if (dt && !dt->GetRegInfo().isEmpty()) attrs.Load(dt->GetRegInfo());
        TRegEntry e{p->GetLangName(), p->GetName() != p->GetLangName() ? p->GetName() : QString(),
                    attrs.HasAttr() ? attrs.AsString(weakAliases) : QString(), flags};
        // A parameter whose entry would hold nothing but its name is dropped.
        if (!e.external.isEmpty() || !e.info.isEmpty() || !e.flags.isEmpty()) r.params.push_back(std::move(e));
    }
    return r;
}

// Returns the registration text for a member, or no value when there is nothing to register.
// Results are cached, as many members share the same type information.
std::optional<QString> TWSDLWriter::MemberRegInfo(const IPtr<IWSDLPart>& member, bool weakAliases)
{
    const IPtr<IWSDLType> dt = member->GetDataType();
    const QString typeInfo = dt ? dt->GetRegInfo() : QString();
    const QString ownInfo = member->GetRegInfo();
    const QString external = member->GetName();
    const bool renamed = external != member->GetLangName();
    if (typeInfo.isEmpty() && ownInfo.isEmpty() && !renamed) return std::nullopt;
    QString key = typeInfo;
    // The separators keep the pieces apart: "ab" with "c" and "a" with "bc" would otherwise make
    // the same key and share one text. The external name joins the key only for a renamed member,
    // because only then does it enter the text.
    key += QChar(0);
    key += ownInfo;
    if (renamed) {
        key += QChar(1);
        key += external;
    }
    // The alias setting changes the text, so each setting has its own cache.
    auto& texts = regInfoTexts_[weakAliases ? 1 : 0];
    // A stored empty result is a hit as well, so members known to have no text are not worked out
    // again.
    if (const auto it = texts.constFind(key); it != texts.cend()) return *it;
    TRegInfoAttribute info;
    if (!typeInfo.isEmpty()) info.Load(typeInfo);
    if (!ownInfo.isEmpty()) info.Load(ownInfo);
    if (renamed) info.SetAttr(InfoAttribute::iaExternalName, external);
    std::optional<QString> text;
    if (info.HasAttr()) text = info.AsString(weakAliases);
    texts.insert(key, text);
    return text;
}

bool TWSDLWriter::WriteOutSerialOpts(const IPtr<IWSDLType>& type) const
{
    return type->GetSerializerOpt() != 0 && type->GetTypeFlag() != WSDLTypeFlag::wfFault
           && type->GetTypeFlag() != WSDLTypeFlag::wfHeader;
}

bool TWSDLWriter::literalUse() const
{
    return FWSDLImporter && FWSDLImporter->GetOptions().contains(WSDLImporterOpts::woHasLiteralUse);
}

// Attributes always qualify, and out parts do if asked for. Under literal use any part flag is
// enough, otherwise only optional and unbounded count: a part that is merely nillable qualifies in
// the first case but not in the second.
bool TWSDLWriter::HasIndexDecl(IWSDLPart* part, bool checkOut) const
{
    const PartType kind = part->GetPartKind();
    if (kind == PartType::pAttribute || (checkOut && kind == PartType::pOut)) return true;
    const TPartFlag flags = part->GetPartFlags();
    if (literalUse()) return !flags.isEmpty();
    return flags.contains(PartFlag::pfOptional) || flags.contains(PartFlag::pfUnbounded);
}

// Gives the same answer as the other overload and also reports the flags behind it. Both output
// pointers must be valid, and whatever the flags held before is discarded.
bool TWSDLWriter::HasIndexDecl(const IPtr<IWSDLPart>& part, TPartFlag* flags, bool checkOut, bool* isAttribute) const
{
    *isAttribute = part->GetPartKind() == PartType::pAttribute;
    const TPartFlag all = part->GetPartFlags();
    *flags = {};
    if (literalUse()) {
        *flags = all;
    } else {
        if (all.contains(PartFlag::pfOptional)) *flags << PartFlag::pfOptional;
        if (all.contains(PartFlag::pfUnbounded)) *flags << PartFlag::pfUnbounded;
    }
    return *isAttribute || (checkOut && part->GetPartKind() == PartType::pOut) || !flags->isEmpty();
}

// Being nillable is not enough; the part itself has to be optional.
bool TWSDLWriter::GenSpecifiedSupport(const IPtr<IWSDLPart>& part) const
{
    return HasIndexDecl(part, false) && Global_WSDLGenFlags.contains(WSDLGenFlags::wfProcessOptionalNillable)
           && part->GetPartFlags().contains(PartFlag::pfOptional);
}

bool TWSDLWriter::GenIndexedSpecifiedSupport(const IPtr<IWSDLPart>& part) const
{
    return HasIndexDecl(part, false) && GenSpecifiedSupport(part);
}

bool TWSDLWriter::EmitIndexMacros(TWSDLImporterOpts* options, bool checkOut) const
{
    *options = {};
    const TWSDLImporterOpts found = FWSDLImporter ? FWSDLImporter->GetOptions() : TWSDLImporterOpts{};
    if (found.contains(WSDLImporterOpts::woHasAttribute)) *options << WSDLImporterOpts::woHasAttribute;
    if (checkOut && FWSDLImporter) {
        bool out = false;
        // Looks through the operations' parts for an out part and leaves all three loops at the
        // first one.
        for (const auto& pt : FWSDLImporter->GetWSDLPortTypes()->GetPortTypes()) {
            for (const auto& op : pt->GetOperations()) {
                for (const auto& p : op->GetParts())
                    if (p->GetPartKind() == PartType::pOut) {
                        out = true;
                        break;
                    }
                if (out) break;
            }
            if (out) break;
        }
        if (out) *options << WSDLImporterOpts::woHasOut;
    }
    if (literalUse()) {
        // Relies on the order of the enumeration: options declared after woHasOut are not
        // considered. The three excluded ones describe the service as a whole and are not
        // reported.
        for (int i = 0; i <= int(WSDLImporterOpts::woHasOut); ++i) {
            const auto o = WSDLImporterOpts(i);
            if (o == WSDLImporterOpts::woHasSOAPDM || o == WSDLImporterOpts::woHasDocStyle
                || o == WSDLImporterOpts::woHasLiteralUse)
                continue;
            if (found.contains(o)) *options << o;
        }
    } else {
        for (const auto o : {WSDLImporterOpts::woHasOptionalElem, WSDLImporterOpts::woHasUnboundedElem})
            if (found.contains(o)) *options << o;
    }
    return !options->isEmpty();
}

// ---- the passes

namespace {

bool selective() { return Global_WSDLGenFlags.contains(WSDLGenFlags::wfSelectiveCodeGen); }

} // namespace

void TWSDLWriter::WriteIntf()
{
    if (GetDebugMode()) WriteDebug();
    // Selective generation writes only the chosen types and interfaces, without header, forward
    // declarations, implementations or footer.
    if (!selective()) {
        WriteIntfHeader();
        WriteForwards();
    }
    WriteTypes();
    WriteInterfaces();
    // Without a separate source, the implementations and registration calls go into this same
    // output, ahead of the footer.
    if (!HasSource() && !selective()) {
        WriteImplHeader();
        WriteImplementations();
        WriteRegCalls();
    }
    if (!selective()) WriteIntfFooter();
}

void TWSDLWriter::WriteForwards()
{
    using K = WSDLTypeKind;
    if (GetVerboseMode() && TypeCount({K::wtNotDefined, K::wtDuplicate}) > 0) {
        WritePredefinedInfo();
        WriteTypes({PassWriterType::ptForwardDecl}, {K::wtNotDefined, K::wtDuplicate}, {});
        WriteLn();
    }
    WriteWarnings();
    // Classes are announced before any full declaration, so that they can refer to each other in
    // any order. The blank line follows only if the pass handled something.
    if (WriteTypes({PassWriterType::ptForwardDecl}, {K::wtClass, K::wtAttrGroup}, {}) > 0) WriteLn();
}

void TWSDLWriter::WriteTypes()
{
    using K = WSDLTypeKind;
    // Enumerations go first so that they are declared before the types that use them. An empty set
    // of wanted kinds in the second call means all kinds but the excluded ones.
    WriteTypes({PassWriterType::ptTypeDecl}, {K::wtEnumeration}, {});
    WriteTypes({PassWriterType::ptTypeDecl}, {}, {K::wtNotDefined, K::wtDuplicate, K::wtEnumeration});
}

int TWSDLWriter::WriteTypes(TPassWriterType pass, TWSDLTypeKinds kinds, TWSDLTypeKinds excludeKinds)
{
    int written = 0;
    for (const auto& t : FWSDLImporter->GetWSDLTypes()->GetTypes()) {
        if (selective() && !t->GetSelected()) continue;
        const WSDLTypeKind kind = t->GetDataKind();
        if (!kinds.isEmpty() && !kinds.contains(kind)) continue;
        if (excludeKinds.contains(kind)) continue;
        const bool isEnum = kind == WSDLTypeKind::wtEnumeration;
        // The state outlives the call: the enumeration pass opens the block, and the first other
        // type to get through the filters, possibly in a later call, closes it. Types filtered out
        // above do not affect it.
        if (!FWritingEnums && isEnum) {
            FWritingEnums = true;
            WriteEnumPrologue();
        } else if (FWritingEnums && !isEnum) {
            FWritingEnums = false;
            WriteEnumEpilogue();
        }
        WriteTypeDecl(t, pass);
        // Counts types handed on, including those that WriteTypeDecl then skips.
        ++written;
    }
    return written;
}

// The pass reaches only WriteComplexTypeClass; the other kinds are written the same way whatever
// it says. Callers asking for forward declarations or implementations must therefore limit the
// kinds themselves.
void TWSDLWriter::WriteTypeDecl(const IPtr<IWSDLType>& type, TPassWriterType pass)
{
    if (SkipType(type, false)) return;
    switch (type->GetDataKind()) {
    case WSDLTypeKind::wtNotDefined:
    case WSDLTypeKind::wtDuplicate: WritePredefinedType(type); break;
    case WSDLTypeKind::wtEnumeration: WriteEnum(type); break;
    case WSDLTypeKind::wtAlias: WriteAliasDef(type); break;
    case WSDLTypeKind::wtArray: WriteArray(type); break;
    case WSDLTypeKind::wtClass:
    case WSDLTypeKind::wtAttrGroup: WriteComplexTypeClass(type, pass); break;
    case WSDLTypeKind::wtElemGroup: break;
    }
}

void TWSDLWriter::WriteInterfaces()
{
    const IWSDLPortTypeArray& portTypes = FWSDLImporter->GetWSDLPortTypes()->GetPortTypes();
    // All interfaces are declared before the first factory, and server code gets no factory
    // declarations.
    for (const auto& pt : portTypes) WriteInterface(pt, {PassWriterType::ptTypeDecl});
    if (!Global_WSDLGenFlags.contains(WSDLGenFlags::wfServer))
        for (const auto& pt : portTypes) WriteInterface(pt, {PassWriterType::ptTypeFactoryDecl});
}

void TWSDLWriter::WriteImplementations()
{
    const IWSDLPortTypeArray& portTypes = FWSDLImporter->GetWSDLPortTypes()->GetPortTypes();
    if (Global_WSDLGenFlags.contains(WSDLGenFlags::wfServer)) {
        // Two separate loops put the implementing types of all port types ahead of the first
        // method body.
        for (const auto& pt : portTypes) WriteInterface(pt, {PassWriterType::ptTypeImpl});
        for (const auto& pt : portTypes) WriteInterface(pt, {PassWriterType::ptMethImpl});
    } else {
        for (const auto& pt : portTypes) WriteInterface(pt, {PassWriterType::ptTypeFactoryImpl});
    }
    WriteTypes({PassWriterType::ptTypeImpl}, {WSDLTypeKind::wtClass, WSDLTypeKind::wtAttrGroup}, {});
}

void TWSDLWriter::WriteInterface(const IPtr<IWSDLPortType>& portType, TPassWriterType pass)
{
    if (!selective() && pass == TPassWriterType{PassWriterType::ptTypeDecl}) {
        if (GetVerboseMode()) WriteInterfaceInfo(portType);
        else WriteLn();
    }
    const bool shown = !selective() || portType->GetSelected();
    if (shown) WriteInterfaceBegin(portType, pass);
    // Operations are selected on their own: a selected operation is written even when its port
    // type is not, in which case the opening and closing parts around it are left out.
    for (const auto& op : portType->GetOperations())
        if (!selective() || op->GetSelected()) WriteMethod(op, portType, pass);
    if (shown) WriteInterfaceEnd(portType, pass);
}
