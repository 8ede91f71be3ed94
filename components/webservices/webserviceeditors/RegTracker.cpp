// Registration data of header and fault types.
#include "webserviceeditors/RegTracker.h"

#include "rtl/Format.h"

// Collects the methods that use each header or fault type and turns them into registration lines.
// AddHeadersForOperation and AddFaultsForOperation fill a tracker one operation at a time, and
// AddItem merges repeated types and methods by name, ignoring case. WriteRegistration reads the
// collected items, so it belongs after the last operation has been added.
QString HeaderMethodTypeStr(eHeaderMethodType type)
{
    switch (type) {
    case eHeaderMethodType::hmtRequest: return QStringLiteral("hmtRequest");
    case eHeaderMethodType::hmtResponse: return QStringLiteral("hmtResponse");
    default: return QStringLiteral("hmtAll");
    }
}

void TMethodList::AddItem(const QString& methodName, eHeaderMethodType methType, bool required)
{
    const int i = Find(methodName);
    if (i >= 0) {
        // A method listed again becomes hmtAll, and the latest required value wins: a required
        // request followed by an optional response ends as hmtAll, not required.
        FItems[i].FMethType = eHeaderMethodType::hmtAll;
        FItems[i].FRequired = required;
        return;
    }
    FItems.push_back(TMethodItem{methodName, methType, required});
}

int TMethodList::Find(const QString& methodName) const
{
    for (std::size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].FMethodName.compare(methodName, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

TRegTracker::TRegTracker(const QString& intfName, const QString& regHeader, const QString& regHeaderMethod,
                         TRegTrackType regType)
    : FIntfName(intfName), FRegHeader(regHeader), FRegHeaderMethod(regHeaderMethod), FRegType(regType)
{}

int TRegTracker::Find(const QString& typeName) const
{
    for (std::size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].FTypeName.compare(typeName, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

void TRegTracker::AddItem(const QString& typeName, const QString& methodName, bool required, eHeaderMethodType methType,
                          const QString& ns)
{
    const int i = Find(typeName);
    if (i >= 0) {
        // A known type only gains a method; its namespace stays the one given with its first
        // entry.
        FItems[i].FMethodList.AddItem(methodName, methType, required);
        return;
    }
    THeaderItem item{ns, typeName, {}};
    item.FMethodList.AddItem(methodName, methType, required);
    FItems.push_back(std::move(item));
}

void TRegTracker::WriteRegistration(const QString& intfName, const IWSDLOperationArray& operations,
                                    const TRegLineWriter& writer) const
{
    auto line = [](const QString& format, const QStringList& args) {
        std::vector<TVarRec> values(args.begin(), args.end());
        return Format(format, values);
    };
    auto boolText = [](bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); };
    for (const THeaderItem& item : FItems) {
        const auto& methods = item.FMethodList.Items();
        // One line is enough when the type has as many methods as there are operations and all
        // agree on type and required. With three operations, three matching methods give one line;
        // two give the general line and two method lines.
        bool uniform = !methods.empty() && methods.size() == operations.size();
        for (const TMethodItem& m : methods)
            uniform = uniform && m.FMethType == methods.front().FMethType && m.FRequired == methods.front().FRequired;
        if (uniform) {
            writer(line(FRegHeader, {intfName, item.FTypeName, HeaderMethodTypeStr(methods.front().FMethType),
                                     boolText(methods.front().FRequired)}));
            continue;
        }
        writer(line(FRegHeader, {intfName, item.FTypeName, QStringLiteral("hmtAll"), QStringLiteral("False")}));
        for (const TMethodItem& m : methods) {
            // Header method lines take five arguments and the others three, so the
            // FRegHeaderMethod format has to suit FRegType.
            if (FRegType == TRegTrackType::rtHeader)
                writer(line(FRegHeaderMethod, {intfName, item.FTypeName, m.FMethodName,
                                               HeaderMethodTypeStr(m.FMethType), boolText(m.FRequired)}));
            else writer(line(FRegHeaderMethod, {intfName, item.FTypeName, m.FMethodName}));
        }
    }
}

void AddHeadersForOperation(const IPtr<IWSDLOperation>& operation, TRegTracker& tracker)
{
    for (const auto& part : operation->GetHeaders()) {
        eHeaderMethodType type;
        switch (part->GetPartKind()) {
        case PartType::pIn: type = eHeaderMethodType::hmtRequest; break;
        case PartType::pOut: type = eHeaderMethodType::hmtResponse; break;
        case PartType::pInOut: type = eHeaderMethodType::hmtAll; break;
        // This continues the loop over the parts, not the switch, so a part of another kind
        // registers nothing and type is never read unset.
        default: continue;
        }
        const IPtr<IWSDLType> t = part->GetDataType();
        if (!t) continue;
        tracker.AddItem(t->GetLangName(), operation->GetName(), part->GetRequired(), type, t->GetNamespace());
    }
}

void AddFaultsForOperation(const IPtr<IWSDLOperation>& operation, TRegTracker& tracker)
{
    // Faults use the part's own name and namespace, not those of its data type. As their kind and
    // required value are fixed, the method count alone decides whether a pure fault tracker writes
    // one line.
    for (const auto& part : operation->GetFaults())
        tracker.AddItem(part->GetLangName(), operation->GetName(), false, eHeaderMethodType::hmtAll,
                        part->GetNamespace());
}
