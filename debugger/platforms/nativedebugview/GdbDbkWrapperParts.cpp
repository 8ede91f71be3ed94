// The disassembly, inspector and link-unit wrappers.
#include "GdbDbkWrapperParts.h"

#include "hostdebugkernel/Dbkhelper.h"
#include "nativedebugview/GdbDbkWrapper.h"

namespace {
// Stands both for a missing engine inspector and for an engine call that did not return ercOk, so
// a caller cannot tell the two apart by the code alone.
constexpr DbkResult kInspectorFailed = DbkErrorCode(dbkErrInspector);

// Packs the engine's flag set into the host's bits: bit 0 for ifCanModify, bit 1 for ifCanInspect.
// A set holding both gives 1 | 2 = 3, an empty set gives 0. flags and getMember share it, so the
// two report one encoding.
std::uint32_t dbkInspectFlags(TInspectFlags Flags)
{
    return (Flags.contains(ifCanModify) ? 1u : 0u) | (Flags.contains(ifCanInspect) ? 2u : 0u);
}
} // namespace

// --- TDbkDisasmWrapper ------------------------------------------------------

DbkResult TDbkDisasmWrapper::isValid(std::int32_t& Valid)
{
    // The conditional binds more loosely than &&, so without an engine disassembler IsValid is not
    // called and Valid becomes 0.
    Valid = FGDBDisasm && FGDBDisasm->IsValid() ? 1 : 0;
    return DBK_OK;
}

DbkResult TDbkDisasmWrapper::getXferAddr(DbkProcAddr_t& Address)
{
    // The engine is not asked; the host gets address 0 in the wrapper's form together with DBK_OK.
    Address = DbkAddrOf(0, FAddrForm);
    return DBK_OK;
}

DbkResult TDbkDisasmWrapper::getNextAddr(DbkProcAddr_t& Address)
{
    // Stays 0 when there is no engine disassembler, so the host then sees address 0 with a success
    // code and has to use isValid to notice.
    std::uint64_t next = 0;
    if (FGDBDisasm) FGDBDisasm->GetNextAddress(next);
    Address = DbkAddrOf(next, FAddrForm);
    return DBK_OK;
}

DbkResult TDbkDisasmWrapper::toNext(DbkProcAddr_t& Address)
{
    // Same fallback to address 0 as in getNextAddr, but the engine's ToNext is called instead of
    // GetNextAddress; the two engine calls are not interchangeable here.
    std::uint64_t next = 0;
    if (FGDBDisasm) FGDBDisasm->ToNext(next);
    Address = DbkAddrOf(next, FAddrForm);
    return DBK_OK;
}

DbkResult TDbkDisasmWrapper::toTarget(DbkProcAddr_t& Address)
{
    Address = DbkAddrOf(0, FAddrForm);
    return DBK_OK;
}

DbkResult TDbkDisasmWrapper::toAddress(const DbkProcAddr_t& Address, DbkProcAddr_t& Reached)
{
    std::uint64_t flat = 0, out = 0;
    // An address that cannot be flattened is refused before the engine is reached, and Reached
    // keeps whatever the caller had in it.
    if (!TryGetFlatAddr(Address, flat)) return DbkErrorCode(dbkErrBadArgument);
    if (FGDBDisasm) FGDBDisasm->ToAddress(flat, out);
    Reached = DbkAddrOf(out, FAddrForm);
    return DBK_OK;
}

DbkResult TDbkDisasmWrapper::getILOffset(std::uint32_t& Start, std::int32_t& Count)
{
    // Both outputs are written although the call fails, so a caller that ignores the result still
    // reads an empty range: an all-ones start and a count of 0.
    Start = 0xFFFFFFFFu;
    Count = 0;
    return DbkErrorCode(dbkErrNoDisasm);
}

DbkResult TDbkDisasmWrapper::getIL(void*, std::int32_t) { return DbkErrorCode(dbkErrNoDisasm); }

// --- TDbkInspectWrapper -----------------------------------------------------
// A wrapper without an engine inspector (none given, or released by
// delInsp) answers every query with error 5 and empty texts.

const char* TDbkInspectWrapper::keep(QByteArray& Buffer, const QString& Text)
{
    // The buffer has to be a member: the returned pointer looks into it and stays good until the
    // same buffer is assigned again or the wrapper is destroyed. A local QByteArray would leave
    // the host with a dangling pointer.
    Buffer = Text.toUtf8();
    return Buffer.constData();
}

DbkResult TDbkInspectWrapper::resultsAvailable()
{
    // && binds before the conditional, so DBK_OK needs both an inspector and an ercOk answer.
    return FGDBInspect && FGDBInspect->ResultsAvailable() == ercOk ? DBK_OK : kInspectorFailed;
}

DbkResult TDbkInspectWrapper::inspkind(std::int32_t& Kind)
{
    if (!FGDBInspect) return kInspectorFailed;
    const TInspectKind k = FGDBInspect->GetKind();
    // ikError becomes 3, ikScalar becomes 1, and any other engine kind falls through to 0.
    Kind = k == ikError ? 3 : k == ikScalar ? 1 : 0;
    return DBK_OK;
}

DbkResult TDbkInspectWrapper::flags(std::uint32_t& Flags)
{
    if (!FGDBInspect) return kInspectorFailed;
    Flags = dbkInspectFlags(FGDBInspect->GetFlags());
    return DBK_OK;
}

// Generates one count query per use: Op is the host method, Engine the engine getter behind it.
// Without an inspector the body returns before the assignment, so Count keeps the caller's value,
// unlike the text queries, which still hand out an empty text.
#define KX_INSPECT_COUNT(Op, Engine)                                                                                   \
    DbkResult TDbkInspectWrapper::Op(std::int32_t& Count)                                                              \
    {                                                                                                                  \
        if (!FGDBInspect) return kInspectorFailed;                                                                     \
        Count = FGDBInspect->Engine();                                                                                 \
        return DBK_OK;                                                                                                 \
    }
KX_INSPECT_COUNT(memberCount, GetMemberCount)
KX_INSPECT_COUNT(propertyCount, GetPropertyCount)
KX_INSPECT_COUNT(methodCount, GetMethodCount)
KX_INSPECT_COUNT(baseCount, GetAncestorCount)
#undef KX_INSPECT_COUNT

#define KX_INSPECT_TEXT(Op, Buffer, Engine)                                                                            \
    DbkResult TDbkInspectWrapper::Op(const char*& Text)                                                                \
    {                                                                                                                  \
        Text = keep(Buffer, FGDBInspect ? FGDBInspect->Engine() : QString());                                          \
        return FGDBInspect ? DBK_OK : kInspectorFailed;                                                                \
    }
KX_INSPECT_TEXT(titleLine, FName, GetExpr)
KX_INSPECT_TEXT(typeName, FType, GetType)
KX_INSPECT_TEXT(address, FAddress, GetAddress)
KX_INSPECT_TEXT(value, FValue, GetValue)
KX_INSPECT_TEXT(originalString, FName, GetFullExpr)
KX_INSPECT_TEXT(errStr, FError, GetLastError)
#undef KX_INSPECT_TEXT

DbkResult TDbkInspectWrapper::getMember(std::int32_t Index, const char*& Name, const char*& Type, const char*& Value,
                                        DbkProcAddr_t& Address, std::uint32_t& Flags, std::int32_t& VarType,
                                        std::int32_t& Result)
{
    // These start empty, as do the address and the flags below, so that without an inspector the
    // host gets empty texts, address 0 and flags 0 instead of leftovers from an earlier member.
    QString name, type, value;
    std::uint64_t addr = 0;
    TInspectFlags f;
    const bool ok = FGDBInspect && FGDBInspect->GetMember(Index, name, type, value, addr, f);
    // Result and the return value answer different questions. If GetMember fails on an existing
    // inspector, Result is 1 but the call returns DBK_OK; without an inspector Result is 1 and the
    // call fails too. Callers have to look at Result.
    Result = ok ? 0 : 1;
    // Three buffers are needed because the three pointers must be valid at the same time. FName is
    // also the buffer of titleLine and originalString, so a pointer obtained from either must not
    // be used after this call.
    Name = keep(FName, name);
    Type = keep(FType, type);
    Value = keep(FValue, value);
    Address = DbkAddrOf(addr, FAddrForm);
    Flags = dbkInspectFlags(f);
    VarType = 0;
    return FGDBInspect ? DBK_OK : kInspectorFailed;
}

DbkResult TDbkInspectWrapper::inspRc(std::int32_t& Rc)
{
    if (!FGDBInspect) return kInspectorFailed;
    Rc = FGDBInspect->HasError() ? 1 : 0;
    return DBK_OK;
}

DbkResult TDbkInspectWrapper::refreshInspector()
{
    return FGDBInspect && FGDBInspect->Refresh() == ercOk ? DBK_OK : kInspectorFailed;
}

DbkResult TDbkInspectWrapper::subInsp(std::int32_t Kind, std::int32_t Index, IPtr<IDbkInspect>& Inspector)
{
    // Cleared first so that a failing call leaves null and not an inspector from an earlier call.
    Inspector = nullptr;
    if (!FGDBInspect) return kInspectorFailed;
    // Kind 0 is a variable, 1 a method, 2 a property. Any other number, such as 5, is still passed
    // on to the engine as iiUnknown.
    const TInspectItem item = Kind == 0 ? iiVariable : Kind == 1 ? iiMethod : Kind == 2 ? iiProperty : iiUnknown;
    // If the engine creates no sub-inspector the call still returns DBK_OK with a null Inspector,
    // so callers must test the pointer. The new wrapper has its own engine inspector and inherits
    // the address form, which keeps addresses in one form down the tree.
    if (IPtr<IGDBInspect> sub = FGDBInspect->CreateSubInspector(item, Index))
        Inspector = IPtr<IDbkInspect>(new TDbkInspectWrapper(sub, FAddrForm));
    return DBK_OK;
}

DbkResult TDbkInspectWrapper::delInsp()
{
    // Drops this wrapper's reference and leaves the text buffers alone, so texts handed out
    // earlier remain readable. Calling it a second time changes nothing.
    FGDBInspect = nullptr;
    return DBK_OK;
}

// --- TDbkLinkUnitWrapper ----------------------------------------------------

TDbkLinkUnitWrapper::TDbkLinkUnitWrapper(std::int32_t Index, std::uint32_t AddrForm, const IPtr<IGDBProcess>& Process)
    : FGDBProcess(Process), FModule(Process ? Process->GetModule(Index) : DummyModule), FAddrForm(AddrForm)
{}

// One buffer serves all texts of the link unit, so each text call ends the life of the previous
// pointer: after moduleName followed by pathName, the module name must no longer be read.
const char* TDbkLinkUnitWrapper::keep(const QString& Text)
{
    FBuffer = Text.toUtf8();
    return FBuffer.constData();
}

DbkResult TDbkLinkUnitWrapper::linkUnitId(std::int32_t& Id)
{
    Id = FModule.Id;
    return DBK_OK;
}
DbkResult TDbkLinkUnitWrapper::entryPoint(DbkProcAddr_t& Address)
{
    Address = DbkAddrOf(FModule.EntryPoint, FAddrForm);
    return DBK_OK;
}
DbkResult TDbkLinkUnitWrapper::baseAddress(DbkProcAddr_t& Address)
{
    Address = DbkAddrOf(FModule.BaseAddress, FAddrForm);
    return DBK_OK;
}
DbkResult TDbkLinkUnitWrapper::moduleName(const char*& Name)
{
    Name = keep(FModule.Name);
    return DBK_OK;
}
DbkResult TDbkLinkUnitWrapper::pathName(const char*& Path, std::int32_t& Age)
{
    Path = keep(FModule.Path);
    // Age is a constant and says nothing about the module.
    Age = 1;
    return DBK_OK;
}
DbkResult TDbkLinkUnitWrapper::hasDbgInfo(DbkBool& Has)
{
    // A module counts as having debug information when its symbol path is not empty. True is
    // written as -1 here, not 1.
    Has = FModule.SymPath.isEmpty() ? 0 : -1;
    return DBK_OK;
}
DbkResult TDbkLinkUnitWrapper::symFileNames(const char*& Names)
{
    Names = keep(FModule.SymPath);
    return DBK_OK;
}

DbkResult TDbkLinkUnitWrapper::getFileName(std::int32_t Index, const char*& Name)
{
    // Without a process the host gets a pointer to an empty text, not a null pointer, and still
    // DBK_OK.
    Name = keep(FGDBProcess ? FGDBProcess->GetFileName(Index) : QString());
    return DBK_OK;
}

DbkResult TDbkLinkUnitWrapper::setFileName(std::int32_t Index, const char* Name)
{
    // Without a process the name is dropped and the call still reports success.
    if (FGDBProcess) FGDBProcess->SetFileName(Index, DbkText(Name));
    return DBK_OK;
}

DbkResult TDbkLinkUnitWrapper::getFileIndex(const char* Name, std::int32_t& Index)
{
    // Index 0 with DBK_OK is also the answer when there is no process, so the result code does not
    // tell whether a lookup took place.
    Index = FGDBProcess ? FGDBProcess->GetFileIndex(DbkText(Name)) : 0;
    return DBK_OK;
}
