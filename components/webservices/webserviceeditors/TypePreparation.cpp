// Type preparation before writing: validation, reshaping, used marks and
// the declaration order.
#include "soap/DocumentLoader.h"
#include "webserviceeditors/WSDLImpWriter.h"
#include "webserviceeditors/WSDLImporter.h"
#include "webserviceeditors/XMLSchemaHelper.h"

#include <QHash>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

using XMLSchemaHelper::XMLSchemaNamespace;

namespace {

// Readies the imported type model for writing: it rejects failed imports and circular derivation,
// reshapes types, marks the used ones and puts dependencies ahead of the types that need them. The
// steps work in place on FWSDLTypes, so each sees what the earlier ones left. MungeTypes replaces
// part types with arrays, and MarkTypes marks whatever the parts refer to at that moment.
// SortTypes reads those marks, so marking has to come before sorting.
bool isKind(const IPtr<IWSDLType>& t, WSDLTypeKind kind) { return t && t->GetDataKind() == kind; }

} // namespace

void TWSDLImporter::ValidateModel()
{
    // A schema that could not be read leaves its types out: the import fails
    // rather than write a unit without them.
    QStringList errors;
    const QString where = soap::DisplayLocation(FFileName);
    for (const QString& e : FImportErrors)
        errors << QStringLiteral("*Error*: '%1' - A schema could not be imported: %2").arg(where, e);

    // A type that extends or restricts itself, directly or through others,
    // cannot be written: each such cycle is named once.  Every type has one
    // base at most, so one walk along the bases visits each type once.
    constexpr char kNew = 0, kOnPath = 1, kDone = 2;
    // A type not yet in the map reads as 0, which is kNew, so nothing has to be filled in
    // beforehand.
    std::unordered_map<const IWSDLType*, char> state;
    state.reserve(FWSDLTypes->GetTypes().size());
    auto nameOf = [](const IPtr<IWSDLType>& t) {
        return QStringLiteral("\"%1\" {%2}").arg(t->GetName(), t->GetNamespace());
    };
    std::vector<IPtr<IWSDLType>> path;
    for (const auto& start : FWSDLTypes->GetTypes()) {
        path.clear();
        IPtr<IWSDLType> t = start;
        while (t && state[t.get()] == kNew) {
            state[t.get()] = kOnPath;
            path.push_back(t);
            t = t->GetBaseType();
        }
        if (t && state[t.get()] == kOnPath) {
            // The path may lead into the cycle from outside. With C based on A, A on B and B on A,
            // a walk from C stops at A again; the search drops C and the message shows A -> B ->
            // A.
            const auto first = std::find(path.begin(), path.end(), t);
            QStringList names;
            for (auto it = first; it != path.end(); ++it) names << nameOf(*it);
            names << nameOf(t);
            errors << QStringLiteral("*Error*: '%1' - The type %2 derives from itself: %3")
                          .arg(where, nameOf(t), names.join(QStringLiteral(" -> ")));
        }
        // Marked done only after the walk, so kOnPath always means the current path. A later walk
        // that reaches this cycle stops at kDone and does not report it again.
        for (const auto& p : path) state[p.get()] = kDone;
    }
    if (!errors.isEmpty()) throw Exception(errors.join(QStringLiteral("\r\n")));
}

void TWSDLImporter::flattenAttributeGroups()
{
    for (const auto& t : FWSDLTypes->GetTypes()) {
        if (!isKind(t, WSDLTypeKind::wtClass)) continue;
        for (const auto& m : t->GetMembers()) {
            const IPtr<IWSDLType> group = m->GetDataType();
            if (!isKind(group, WSDLTypeKind::wtAttrGroup)) continue;
            t->RemoveMember(m);
            // Several types can refer to the same group, and later steps change parts in place, so
            // each type gets its own copies.
            for (const auto& gm : group->GetMembers()) t->AddMember(gm->Clone());
        }
    }
}

void TWSDLImporter::MungeTypes()
{
    const bool weak = FImporterFlags.contains(ImporterFlag::ifWriterHasWeakAliases);
    flattenAttributeGroups();

    // A copy of the list, so the loop is not disturbed if GenAliasType adds a type.
    const IWSDLTypeArray snapshot = FWSDLTypes->GetTypes();
    for (const auto& t : snapshot) {
        if (IsPureCollection(t)) {
            const IPtr<IWSDLPart> m = t->GetMembers().front();
            const IPtr<IWSDLType> e = m->GetDataType();
            // The collection stays a class when the flag asks for it, when it has a base type,
            // which an array could not keep, or when the element type is unknown. Its one member
            // is then marked as the default array.
            if (Global_WSDLGenFlags.contains(WSDLGenFlags::wfMapArraysToClasses) || t->GetBaseType() || !e) {
                m->SetPartKind(PartType::pDefaultArray);
                continue;
            }
            TRegInfoAttribute attr;
            // A referenced element brings its own namespace, any other item takes that of the
            // collection. It is recorded only if it differs from the collection's and is not the
            // XML Schema one.
            const QString ns = m->GetPartFlags().contains(PartFlag::pfRef) ? e->GetNamespace() : t->GetNamespace();
            if (!m->GetName().isEmpty()) attr.SetAttr(InfoAttribute::iaArrayItemName, m->GetName());
            if (ns != XMLSchemaNamespace && ns != t->GetNamespace()) attr.SetAttr(InfoAttribute::iaNamespace, ns);
            IPtr<IWSDLType> element = e;
            if (Global_WSDLGenFlags.contains(WSDLGenFlags::wfCreateArrayElemTypeAlias) && m->GetName() != e->GetName())
                element = FWSDLTypes->GenAliasType(e, m->GetName(), t->GetNamespace());
            // The class becomes a one-dimensional array: a type with the single member "item" of
            // type Item turns into an array based on Item, and the name "item" survives only in
            // the registration info.
            t->SetDataKind(WSDLTypeKind::wtArray);
            t->SetBaseType(element);
            t->SetDimensions(1);
            t->SetMembers({});
            if (attr.HasAttr()) t->SetRegInfo(attr.AsString(weak));
            continue;
        }
        if (!isKind(t, WSDLTypeKind::wtClass) && !isKind(t, WSDLTypeKind::wtAttrGroup)) continue;
        for (const auto& m : t->GetMembers()) {
            const IPtr<IWSDLType> dt = m->GetDataType();
            if (!dt) continue;
            // An attribute whose type lies in another namespace is treated like a reference, so
            // that namespace is recorded on the member.
            const bool foreignAttribute =
                m->GetPartKind() == PartType::pAttribute && dt->GetNamespace() != t->GetNamespace();
            if (!m->GetPartFlags().contains(PartFlag::pfRef) && !foreignAttribute) continue;
            if (dt->GetNamespace() == XMLSchemaNamespace || isKind(dt, WSDLTypeKind::wtClass)) continue;
            TRegInfoAttribute attr;
            attr.SetAttr(InfoAttribute::iaNamespace, dt->GetNamespace());
            m->SetRegInfo(attr.AsString(weak));
        }
    }

    if (Global_WSDLGenFlags.contains(WSDLGenFlags::wfStrongClassAliases)) {
        // Repeats because an alias may precede the alias it is based on. With A based on B and B
        // on class C, listed in that order, the first pass converts B and the second A. Each alias
        // converts once, so the loop ends.
        for (bool changed = true; changed;) {
            changed = false;
            for (const auto& t : IWSDLTypeArray(FWSDLTypes->GetTypes())) {
                if (!isKind(t, WSDLTypeKind::wtAlias) || !isKind(t->GetBaseType(), WSDLTypeKind::wtClass)) continue;
                t->SetDataKind(WSDLTypeKind::wtClass);
                changed = true;
                const WSDLTypeFlag flag = t->GetTypeFlag();
                if (flag != WSDLTypeFlag::wfFault && flag != WSDLTypeFlag::wfHeader) continue;
                IWSDLTypeArray chain;
                // Starting with the type itself in the set ends the walk on a circular chain.
                std::unordered_set<IWSDLType*> seen{t.get()};
                for (IPtr<IWSDLType> cur = t->GetBaseType();
                     isKind(cur, WSDLTypeKind::wtClass) && seen.insert(cur.get()).second; cur = cur->GetBaseType()) {
                    chain.push_back(cur);
                    if (!cur->GetBaseType()) break;
                }
                if (chain.empty()) continue;
                if (flag == WSDLTypeFlag::wfHeader) {
                    // A header passes its flag to the last class in the chain, unless that one
                    // already has a flag.
                    if (chain.back()->GetTypeFlag() == WSDLTypeFlag::wfNone)
                        chain.back()->SetTypeFlag(WSDLTypeFlag::wfHeader);
                    continue;
                }
                QStringList names;
                // A fault absorbs its bases and then loses its base type. The chain runs from
                // nearest to root, so it is read backwards: for bases B, then A, the members of A
                // are added before those of B, and the note says "A, B".
                for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
                    for (const auto& m : (*it)->GetMembers()) t->AddMember(m->Clone());
                    names << (*it)->GetName();
                }
                t->SetBaseType(nullptr);
                t->AddNote(QStringLiteral("Base Types: %1").arg(names.join(QStringLiteral(", "))));
            }
        }
    }

    auto toArray = [this](const IPtr<IWSDLPart>& p) {
        const IPtr<IWSDLType> dt = p->GetDataType();
        if (!dt || !p->GetPartFlags().contains(PartFlag::pfUnbounded)
            || dt->GetXMLItemInfo().contains(XMLItemInfo::xtiFakeUnboundedType))
            return;
        const IPtr<IWSDLType> array = FWSDLTypes->GenArrayType(dt, false);
        // The array takes over the used mark of its element, since it now stands in the element's
        // place.
        array->SetIsUsed(dt->GetIsUsed());
        p->SetDataType(array);
    };
    auto* types = static_cast<TWSDLTypes*>(FWSDLTypes.get());
    types->BeginArrayIndex();
    // The destructor closes the array index on every way out, including an exception from the
    // loops below.
    struct EndIndex {
        TWSDLTypes* types;
        ~EndIndex() { types->EndArrayIndex(); }
    } endIndex{types};
    for (const auto& t : IWSDLTypeArray(FWSDLTypes->GetTypes()))
        if (isKind(t, WSDLTypeKind::wtClass))
            for (const auto& m : t->GetMembers()) toArray(m);
    for (const auto& pt : FWSDLPortTypes->GetPortTypes())
        for (const auto& op : pt->GetOperations())
            for (const auto& p : op->GetParts()) toArray(p);

    // The first call passed over types that were still aliases; those turned into classes since
    // then are covered here.
    flattenAttributeGroups();
}

void TWSDLImporter::MarkTypes()
{
    // Marks only the types that parts, headers and faults name directly. A type reached solely
    // through a member or a base is not marked by this step.
    for (const auto& pt : FWSDLPortTypes->GetPortTypes())
        for (const auto& op : pt->GetOperations())
            for (const IWSDLPartArray* parts : {&op->GetParts(), &op->GetHeaders(), &op->GetFaults()})
                for (const auto& p : *parts)
                    if (const IPtr<IWSDLType> t = p->GetDataType()) t->SetIsUsed(true);
}

void TWSDLImporter::SortTypes()
{
    IWSDLTypeArray list = FWSDLTypes->GetTypes();
    const int n = int(list.size());
    if (n < 2) return;
    // Unused types before used ones.
    std::vector<bool> used(list.size());
    for (int i = 0; i < n; ++i) used[i] = list[i]->GetIsUsed();
    std::vector<int> order(list.size());
    for (int i = 0; i < n; ++i) order[i] = i;
    // Stable, so the order within each group is kept: a used, b unused, c used, d unused becomes
    // b, d, a, c.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return !used[a] && used[b]; });
    IWSDLTypeArray sorted;
    sorted.reserve(list.size());
    for (int i : order) sorted.push_back(list[i]);
    list.swap(sorted);

    // Each type gets an id; its dependencies (which do not change while
    // sorting) are taken once, as ids (-1: not in the list).
    std::unordered_map<IWSDLType*, int> idOf;
    for (int i = 0; i < n; ++i) idOf.emplace(list[i].get(), i);
    auto idFor = [&](const IPtr<IWSDLType>& t) {
        const auto it = t ? idOf.find(t.get()) : idOf.end();
        return it == idOf.end() ? -1 : it->second;
    };
    std::vector<std::vector<int>> deps(list.size());
    for (int id = 0; id < n; ++id) {
        const IPtr<IWSDLType>& t = list[id];
        std::vector<int>& d = deps[id];
        // Class-typed members and arrays of classes add no dependency, so classes may refer to
        // each other through them without forming a cycle. A class still has to follow its base
        // type.
        switch (t->GetDataKind()) {
        case WSDLTypeKind::wtAlias: d.push_back(idFor(t->GetBaseType())); break;
        case WSDLTypeKind::wtArray:
            if (!isKind(t->GetBaseType(), WSDLTypeKind::wtClass)) d.push_back(idFor(t->GetBaseType()));
            break;
        case WSDLTypeKind::wtClass:
        case WSDLTypeKind::wtAttrGroup:
            for (const auto& m : t->GetMembers()) {
                IPtr<IWSDLType> dt = m->GetDataType();
                if (!dt || isKind(dt, WSDLTypeKind::wtClass)) continue;
                std::unordered_set<IWSDLType*> seen;
                // Follows a member's aliases down to the first type that is not one, and includes
                // it. The set stops a circular alias chain.
                for (; dt && seen.insert(dt.get()).second; dt = dt->GetBaseType()) {
                    d.push_back(idFor(dt));
                    if (!isKind(dt, WSDLTypeKind::wtAlias)) break;
                }
            }
            d.push_back(idFor(t->GetBaseType()));
            break;
        default: break;
        }
    }
    // The two arrays are inverses: at gives the id in a place, position the place of an id. Every
    // move has to update both, or indexOf answers stale places.
    std::vector<int> at(list.size()), position(list.size());
    for (int i = 0; i < n; ++i) at[i] = position[i] = i;
    auto indexOf = [&](int id) { return id < 0 ? -1 : position[id]; };

    int pos = 0, highest = -1, examined = 0;
    QString firstAtPos;
    while (pos < n) {
        if (pos > highest) {
            highest = pos;
            examined = 0;
            firstAtPos = list[at[pos]]->GetLangName();
        }
        // More than n tries at one place mean that types keep displacing each other. With X and Y
        // depending on each other, the first two tries swap them twice, the third warns about X
        // and moves on.
        if (++examined > n) {
            AddWarning(QStringLiteral("Unable to sort type '%s' due to circular reference!"), {firstAtPos});
            ++pos;
            continue;
        }
        const int id = at[pos];
        if (SkipType(list[id], true)) {
            ++pos;
            continue;
        }
        int target = pos;
        // A dependency outside the list gives -1 and so never raises the target.
        for (int d : deps[id]) target = std::max(target, indexOf(d));
        if (target <= pos) {
            ++pos;
            continue;
        }
        // Move T after its last dependency; the types between move up one.
        for (int i = pos; i < target; ++i) {
            at[i] = at[i + 1];
            position[at[i]] = i;
        }
        at[target] = id;
        position[id] = target;
    }
    IWSDLTypeArray ordered;
    ordered.reserve(list.size());
    for (int id : at) ordered.push_back(list[id]);
    list.swap(ordered);
    static_cast<TWSDLTypes*>(FWSDLTypes.get())->Reorder(list);
}

void TWSDLImporter::DumpTypes()
{
    const IWSDLTypeArray& types = FWSDLTypes->GetTypes();
    for (std::size_t i = 0; i < types.size(); ++i) {
        const auto& t = types[i];
        // The enumeration names of the item info members.
        static const char* const names[] = {"xtiGlobal",        "xtiKnownType",   "xtiElement",
                                            "xtiComplex",       "xtiSimple",      "xtiAttribute",
                                            "xtiAttrGroup",     "xtiElemGroup",   "xtiFakeUnboundedType",
                                            "xtiFakeAliasType", "xtiForNillable", "xtiMixed"};
        QStringList info;
        // The index serves both the names and the enumeration, so the two must keep the same order
        // and length.
        for (int k = 0; k < 12; ++k)
            if (t->GetXMLItemInfo().contains(XMLItemInfo(k))) info << QString::fromLatin1(names[k]);
        const QString line = QStringLiteral("%1 - \"%2:%3\" [%4] Used:%5, Kind:%6, Flag:%7\r\n")
                                 .arg(QString::number(i), t->GetName(), t->GetNamespace(), info.join(QLatin1Char(',')),
                                      t->GetIsUsed() ? QStringLiteral("Y") : QStringLiteral("N"),
                                      WSDLTypeKindStr(t->GetDataKind()), WSDLTypeFlagStr(t->GetTypeFlag()));
        // The line goes in as an argument, so a percent sign in a type name is not taken for a
        // format specifier.
        WriteFeedback(QStringLiteral("%s"), {line});
    }
}
