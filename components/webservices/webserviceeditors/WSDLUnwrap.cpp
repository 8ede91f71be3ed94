// Unwrapping of document/literal operations and the return part.
#include "webserviceeditors/WSDLImpWriter.h"
#include "webserviceeditors/WSDLImporter.h"
#include "webserviceeditors/WSDLModel.h"

#include <QRegularExpression>

#include <unordered_set>

namespace {

int countParts(const IWSDLPartArray& parts, PartType kind)
{
    int n = 0;
    for (const auto& p : parts)
        if (p->GetPartKind() == kind) ++n;
    return n;
}

// Empty when no part has the kind. Callers test for that, except where a count of exactly one has
// already shown that the part exists.
IPtr<IWSDLPart> firstPart(const IWSDLPartArray& parts, PartType kind)
{
    for (const auto& p : parts)
        if (p->GetPartKind() == kind) return p;
    return {};
}

// Marks the type and each alias on its way to the end of its chain;
// answers the type at the end.
IPtr<IWSDLType> markLiteral(IPtr<IWSDLType> type)
{
    // Guards against aliases that lead back to themselves. With a as alias of b and b as alias of
    // a, both are marked, the second visit to a ends the loop and b is returned.
    std::unordered_set<IWSDLType*> seen;
    IPtr<IWSDLType> last = type;
    while (type && seen.insert(type.get()).second) {
        type->SetTypeFlag(WSDLTypeFlag::wfLiteralParam);
        last = type;
        if (type->GetDataKind() != WSDLTypeKind::wtAlias) break;
        type = type->GetBaseType();
    }
    return last;
}

QString memberKey(const IPtr<IWSDLPart>& m)
{
    // A member without a data type has no key, and callers skip empty keys. Two members match only
    // if name, type name and type namespace are all equal.
    const IPtr<IWSDLType> t = m->GetDataType();
    if (!t) return {};
    return m->GetName() + QLatin1Char(':') + t->GetName() + QLatin1Char(':') + t->GetNamespace();
}

} // namespace

// Tells whether the message of one direction can be replaced by the members of its wrapper. The
// tests run in order and the first that fails decides, adding its reason to FCannotUnwrap. The
// parts are not changed, but they must still have their pIn and pOut kinds, so this has to run
// before AssignReturnPart.
UnwrapStatus TWSDLOperation::GetUnwrapStatus(bool input)
{
    const QString use = input ? FInputUse : FOutputUse;
    if (use.compare(QLatin1String("literal"), Qt::CaseInsensitive) != 0
        || FStyle.compare(QLatin1String("rpc"), Qt::CaseInsensitive) == 0)
        return UnwrapStatus::usNotReq;
    const PartType kind = input ? PartType::pIn : PartType::pOut;
    const int count = countParts(FPartArray, kind);
    // A direction without parts has nothing to unwrap and must not hold back the other one.
    if (count == 0) return UnwrapStatus::usCan;
    auto cannot = [&](CannotUnwrap in, CannotUnwrap out) {
        FCannotUnwrap << (input ? in : out);
        return UnwrapStatus::usCannot;
    };
    if (count > 1)
        return cannot(CannotUnwrap::cuInputMessageHasMoreThanOnePart, CannotUnwrap::cuOutputMessageHasMoreThanOnePart);
    const IPtr<IWSDLType> t = firstPart(FPartArray, kind)->GetDataType();
    if (!t || !t->GetXMLItemInfo().contains(XMLItemInfo::xtiElement))
        return cannot(CannotUnwrap::cuInputPartRefersToTypeNotElement,
                      CannotUnwrap::cuOutputPartRefersToTypeNotElement);
    // Only the request wrapper has to be named like the operation, with case respected. A response
    // wrapper such as "AddResponse" may differ, so the output reason passed here is never used.
    if (input && FName != t->GetName())
        return cannot(CannotUnwrap::cuInputWrapperElementNotSameAsOperationName,
                      CannotUnwrap::cuInputWrapperElementNotSameAsOperationName);
    const IPtr<IWSDLType> cls = UnwindType(t);
    if (!cls || cls->GetDataKind() != WSDLTypeKind::wtClass)
        return cannot(CannotUnwrap::cuInputPartNotAComplexType, CannotUnwrap::cuOutputPartNotAComplexType);
    // ApplyUnwrap sets serializer options on wrapper types itself, so this test gives a meaningful
    // answer only before any operation has been applied.
    if (cls->GetSerializerOpt() != 0)
        return cannot(CannotUnwrap::cuTypeNeedsSpecialSerialization, CannotUnwrap::cuTypeNeedsSpecialSerialization);
    // Without out parameters a method can give back just one new value. Output members that match
    // an input member do not count, as they can become in/out. With id among the input keys, an
    // output of id and total has one strictly-out member and passes; adding a note makes two and
    // fails.
    if (!input && !Global_WSDLGenFlags.contains(WSDLGenFlags::wfAllowOutParameters)) {
        const IWSDLPartArray members = cls->GetMembers();
        if (members.size() > 1) {
            QSet<QString> inKeys;
            if (const IPtr<IWSDLPart> in = firstPart(FPartArray, PartType::pIn); in && in->GetDataType())
                for (const auto& m : in->GetDataType()->GetMembers())
                    if (const QString k = memberKey(m); !k.isEmpty()) inKeys.insert(k);
            int strictlyOut = 0;
            for (const auto& m : members)
                if (const QString k = memberKey(m); !k.isEmpty() && !inKeys.contains(k)) ++strictlyOut;
            if (strictlyOut > 1) {
                FCannotUnwrap << CannotUnwrap::cuMoreThanOneStrictlyOutMembersWereFound;
                return UnwrapStatus::usCannot;
            }
        }
    }
    return UnwrapStatus::usCan;
}

// Mode 1 replaces the wrapper parts by copies of their members. In other modes the parts stay and
// the types behind them get serializer options. Only mode 1 is told apart here, and it does not
// use literalOnly.
void TWSDLOperation::ApplyUnwrap(int mode, bool literalOnly)
{
    const IPtr<IWSDLPart> in = firstPart(FPartArray, PartType::pIn);
    const IPtr<IWSDLPart> out = firstPart(FPartArray, PartType::pOut);
    if (mode == 1) {
        if (in) markLiteral(in->GetDataType());
        if (out) markLiteral(out->GetDataType());
        if (!in && !out) return;
        // The wrappers are kept because FPartArray is replaced below and would no longer lead to
        // them.
        FInputWrapper = in;
        FOutputWrapper = out;
        IWSDLPartArray parts;
        for (const auto& wrapper : {in, out}) {
            if (!wrapper) continue;
            const IPtr<IWSDLType> cls = UnwindType(wrapper->GetDataType());
            if (!cls) continue;
            for (const auto& m : cls->GetMembers()) {
                // The test must come before the copy gets the wrapper's kind, which would hide
                // that the member is an attribute.
                if (m->GetPartKind() == PartType::pAttribute) continue;
                // The kind is changed on a clone, since the member itself still belongs to the
                // wrapper class. For Add with a and b and a response with AddResult, the parts
                // become a and b as input and AddResult as output.
                IPtr<IWSDLPart> copy = m->Clone();
                copy->SetPartKind(wrapper->GetPartKind());
                parts.push_back(copy);
            }
        }
        FPartArray = parts;
        return;
    }
    // The value is 8 with literalOnly and 9 without. It is combined with the options already on
    // the type, so none of those is lost.
    const TSerializationOptions opts =
        literalOnly ? TSerializationOptions(1u << 3) : TSerializationOptions(1u << 0 | 1u << 3);
    for (const auto& part : {in, out}) {
        if (!part) continue;
        if (const IPtr<IWSDLType> end = markLiteral(part->GetDataType()))
            end->SetSerializerOpt(end->GetSerializerOpt() | opts);
    }
}

// Picks the return value in order of certainty: an existing one stays, then an output part with a
// known name, then a lone output part if the generator flags allow it. At most one part is turned
// into the return value.
void TWSDLOperation::AssignReturnPart(IWSDLImporterOptions*, int flags)
{
    auto oneOutIsReturn = [this] {
        if (GetReturnIndex() >= 0 || !Global_WSDLGenFlags.contains(WSDLGenFlags::wfOneOutIsReturn)) return;
        if (countParts(FPartArray, PartType::pOut) == 1)
            firstPart(FPartArray, PartType::pOut)->SetPartKind(PartType::pReturn);
    };
    if (GetReturnIndex() < 0) {
        static const QRegularExpression separators(QStringLiteral("[;,/:]"));
        // The names may be separated by any of the four characters, and empty pieces are skipped,
        // so "a;b,,c" gives three names. Case is ignored, and the first output part that matches
        // wins.
        const QStringList names = DefaultReturnParamNames.split(separators, Qt::SkipEmptyParts);
        for (const auto& p : FPartArray) {
            if (p->GetPartKind() != PartType::pOut) continue;
            if (names.contains(p->GetName(), Qt::CaseInsensitive)) {
                p->SetPartKind(PartType::pReturn);
                break;
            }
        }
    }
    oneOutIsReturn();
    // Unwrapping can leave one value listed twice, once from each wrapper. Such a pair with the
    // same name and data type is merged into a single in/out part.
    if (flags & 2) {
        IWSDLPartArray merged;
        for (const auto& p : FPartArray) {
            IPtr<IWSDLPart> listed;
            for (const auto& m : merged)
                if (m->GetName() == p->GetName() && m->GetDataType() == p->GetDataType()) {
                    listed = m;
                    break;
                }
            if (!listed) {
                merged.push_back(p);
                continue;
            }
            const PartType a = listed->GetPartKind(), b = p->GetPartKind();
            if ((a == PartType::pIn && b == PartType::pOut) || (a == PartType::pOut && b == PartType::pIn))
                listed->SetPartKind(PartType::pInOut);
        }
        if (merged.size() < FPartArray.size()) FPartArray = merged;
        // Merging can lower the number of output parts, so the rule is tried again. With id in, id
        // out and total out there are two outputs at first; after the merge only total is left and
        // becomes the return value.
        oneOutIsReturn();
    }
}

// Decides for the port type as a whole: members replace the wrappers only if every operation can
// be unwrapped in both directions. Otherwise the operations keep their parts. The result holds the
// invoke options that follow from this.
TIntfInvokeOptions DecideUnwrap(const IPtr<IWSDLPortType>& portType, TWSDLImporter& importer)
{
    TIntfInvokeOptions result = 0;
    bool unwrapped = false;
    IWSDLOperationArray& ops = portType->GetOperations();
    if (portType->GetUse().compare(QLatin1String("literal"), Qt::CaseInsensitive) == 0) {
        // All answers are gathered before any operation is changed. ApplyUnwrap sets serializer
        // options that GetUnwrapStatus treats as an obstacle, so mixing the two could fail an
        // operation that shares a type with an earlier one.
        std::vector<std::pair<UnwrapStatus, UnwrapStatus>> status;
        bool allNotReq = true, allCan = true;
        for (const auto& op : ops) {
            const UnwrapStatus in = op->GetUnwrapStatus(true), out = op->GetUnwrapStatus(false);
            status.emplace_back(in, out);
            for (UnwrapStatus s : {in, out}) {
                allNotReq = allNotReq && s == UnwrapStatus::usNotReq;
                allCan = allCan && s == UnwrapStatus::usCan;
            }
        }
        const bool unwind = Global_WSDLGenFlags.contains(WSDLGenFlags::wfUnwindLiteralParameters);
        // This also skips a port type without operations, for which both flags keep their initial
        // true.
        if (!allNotReq) {
            if (allCan) {
                for (const auto& op : ops) op->ApplyUnwrap(unwind ? 1 : 0, !unwind);
                if (unwind) unwrapped = true;
                else result |= InvokeOption::ioLiteral;
            } else {
                // One operation that cannot be unwrapped keeps all of them wrapped. Operations
                // with usNotReq in both directions are left untouched.
                for (std::size_t i = 0; i < ops.size(); ++i)
                    if (status[i].first != UnwrapStatus::usNotReq || status[i].second != UnwrapStatus::usNotReq)
                        ops[i]->ApplyUnwrap(2, unwind);
                if (unwind) result |= InvokeOption::ioLiteral;
            }
        }
    }
    if (unwrapped) {
        // The cast is unchecked, so the port type passed in must really be a TWSDLPortType.
        auto* pt = static_cast<TWSDLPortType*>(portType.get());
        pt->SetPortTypeFlags(pt->GetPortTypeFlags() + TPortTypeFlags{PortTypeFlags::ptfWasUnwrapped});
    }
    // Comes last because it works on the final part list, which ApplyUnwrap may have replaced. It
    // runs for every operation, literal or not, and asks for the merge only after unwrapping.
    for (const auto& op : ops) op->AssignReturnPart(&importer, unwrapped ? 2 : 0);
    return result;
}
