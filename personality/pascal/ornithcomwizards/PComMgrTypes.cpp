// Method types of type-library members as Pascal sees them: type names of
// variant codes, accessor prefixes, method headers and the compatibility
// test of a declared method against a member.
#include "ornithcomwizards/PComMgr.h"

namespace PComMgr {

// Turns a type-library member into the matching Pascal declaration and tests parsed routines
// against it. MethodTypeOf builds a TMethodTypeInfo, taking its type names from VarTypeName;
// MethodPrefix and MethodHeader render that record as text without the method's name, and
// IsCompatibleWith compares it with a routine. Type names travel as plain strings, so a changed
// spelling in VarTypeName alters both the headers and the outcome of the compatibility test.
QString VarTypeName(int VarType, const QString& TypeName)
{
    switch (VarType) {
    case vtcSmallint: return QStringLiteral("Smallint");
    case vtcInt: return QStringLiteral("Integer");
    case vtcSingle: return QStringLiteral("Single");
    case vtcDouble: return QStringLiteral("Double");
    case vtcCurrency: return QStringLiteral("Currency");
    case vtcDate: return QStringLiteral("TDateTime");
    case vtcBStr: return QStringLiteral("WideString");
    // A named interface wins over the generic one: TypeName IFoo gives IFoo, an empty one gives
    // IDispatch.
    case vtcDispatch: return TypeName.isEmpty() ? QStringLiteral("IDispatch") : TypeName;
    case vtcError: return QStringLiteral("SCODE");
    case vtcBool: return QStringLiteral("WordBool");
    case vtcVariant: return QStringLiteral("OleVariant");
    case vtcUnknown: return TypeName.isEmpty() ? QStringLiteral("IUnknown") : TypeName;
    case vtcShortint: return QStringLiteral("Shortint");
    case vtcByte: return QStringLiteral("Byte");
    case vtcWord: return QStringLiteral("Word");
    case vtcLongWord: return QStringLiteral("LongWord");
    case vtcInt64: return QStringLiteral("Int64");
    case vtcUInt64: return QStringLiteral("UInt64");
    case vtcSysInt: return QStringLiteral("SYSINT");
    case vtcSysUInt: return QStringLiteral("SYSUINT");
    case vtcHResult: return QStringLiteral("HResult");
    case vtcPtr: return TypeName.isEmpty() ? QStringLiteral("Pointer") : QStringLiteral("P") + TypeName;
    // Codes not listed above rely on TypeName and fall back to OleVariant, so the result is never
    // empty.
    default: return TypeName.isEmpty() ? QStringLiteral("OleVariant") : TypeName;
    }
}

QString AccessorPrefix(TInvokeKind Kind)
{
    switch (Kind) {
    case TInvokeKind::PropertyGet: return QStringLiteral("Get_");
    case TInvokeKind::PropertyPut: return QStringLiteral("Set_");
    case TInvokeKind::PropertyPutRef: return QStringLiteral("_Set_");
    default: return QString();
    }
}

TMethodTypeInfo MethodTypeOf(const TTypeLibMember& Member, const QString& Name)
{
    TMethodTypeInfo info;
    info.Name = Name;
    info.CallConv = Member.CallConv == TCallConv::SafeCall ? QStringLiteral("safecall") : QStringLiteral("stdcall");
    // A copy, because the retval parameter is removed below while Member must stay unchanged.
    QList<TTypeLibParameter> params = Member.Params;
    // Under safecall a trailing retval parameter becomes the function result: A (in, Integer) and
    // B (retval, Double) give a function with parameter A and result Double. Only the last
    // parameter is tested.
    if (Member.CallConv == TCallConv::SafeCall && !params.isEmpty() && (params.last().Flags & pfRetval)) {
        info.IsFunction = true;
        info.ResultTypeName = VarTypeName(params.last().VarType, params.last().TypeName);
        params.removeLast();
    } else if (Member.ResultType != vtcEmpty && Member.ResultType != vtcVoid) {
        // The member's own return type is the result here, so a stdcall member returning
        // vtcHResult becomes a function of type HResult.
        info.IsFunction = true;
        info.ResultTypeName = VarTypeName(Member.ResultType);
    }
    for (const TTypeLibParameter& p : params) {
        TMethodParam m;
        // In and out together give var, out alone gives out; otherwise Mode stays unset and the
        // parameter is passed by value.
        if (p.Flags & pfOut) m.Mode = (p.Flags & pfIn) ? QStringLiteral("var") : QStringLiteral("out");
        m.Name = p.Name;
        m.TypeName = VarTypeName(p.VarType, p.TypeName);
        info.Params << m;
    }
    return info;
}

QString MethodHeader(const TMethodTypeInfo& Info)
{
    QString out;
    if (!Info.Params.isEmpty()) {
        QStringList parts;
        for (const TMethodParam& p : Info.Params)
            parts << (p.Mode.isEmpty() ? QString() : p.Mode + u' ') + p.Name + QStringLiteral(": ") + p.TypeName;
        // Yields for example (A: Integer; var B: WideString). Without parameters there are no
        // brackets at all, as Pascal allows.
        out = u'(' + parts.join(QStringLiteral("; ")) + u')';
    }
    if (Info.IsFunction) out += QStringLiteral(": ") + Info.ResultTypeName;
    return out;
}

QString MethodPrefix(const TMethodTypeInfo& Info)
{
    return Info.IsFunction ? QStringLiteral("function") : QStringLiteral("procedure");
}

bool IsCompatibleWith(const TPasRoutine& Routine, const TMethodTypeInfo& Info)
{
    const bool isFunction = Routine.Kind == TPasRoutineKind::Function;
    if (isFunction != Info.IsFunction) return false;
    if (isFunction && Routine.ResultType.compare(Info.ResultTypeName, Qt::CaseInsensitive) != 0) return false;
    if (Routine.Params.size() != Info.Params.size()) return false;
    for (qsizetype i = 0; i < Info.Params.size(); ++i) {
        const TPasParam& a = Routine.Params[i];
        const TMethodParam& b = Info.Params[i];
        QString mode = a.Modifier.toLower();
        // MethodTypeOf has no const mode, so a const parameter is accepted where the member has a
        // plain value parameter.
        if (mode == u"const") mode.clear();
        if (mode != b.Mode || a.Type.compare(b.TypeName, Qt::CaseInsensitive) != 0) return false;
    }
    // Pascal assumes register when no convention is written, so that one matches by the absence of
    // safecall and stdcall; other conventions must stand among the directives.
    return Routine.Directives.contains(Info.CallConv.toLower())
           || (Info.CallConv == u"register" && !Routine.Directives.contains(QStringLiteral("safecall"))
               && !Routine.Directives.contains(QStringLiteral("stdcall")));
}

void TInterfaceMethod::Rename(const QString& NewName)
{
    // A method without type information gets a blank record that carries just the name. Name and
    // TypeInfo->Name are equal afterwards.
    auto copy = std::make_unique<TMethodTypeInfo>(TypeInfo ? *TypeInfo : TMethodTypeInfo{});
    copy->Name = NewName;
    TypeInfo = std::move(copy);
    Name = NewName;
}

} // namespace PComMgr
