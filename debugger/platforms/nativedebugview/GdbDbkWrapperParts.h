// The disassembly, inspector and link-unit wrappers the process and thread
// wrappers hand out (private to the package).
#pragma once

#include "hostdebugkernel/Dbk.h"
#include "nativedebugengine/GDBIntf.h"

#include <QByteArray>

// Host view of an engine disassembler that may be missing. Moving and address queries go to the
// engine where one exists, and the addresses they yield are converted with FAddrForm. The inline
// overrides that merely return DBK_OK do not write their output parameters, so a caller must
// initialise those before the call.
class TDbkDisasmWrapper final : public TInterfacedObject, public IDbkDisasm {
public:
    KX_INTERFACES(IDbkDisasm)
    TDbkDisasmWrapper(const IPtr<IGDBDisassemble>& Disasm, std::uint32_t AddrForm)
        : FGDBDisasm(Disasm), FAddrForm(AddrForm)
    {}
    DbkResult getCpuTy(std::int32_t&) override { return DBK_OK; }
    DbkResult isValid(std::int32_t& Valid) override;
    DbkResult getXferAddr(DbkProcAddr_t& Address) override;
    DbkResult getNextAddr(DbkProcAddr_t& Address) override;
    DbkResult getPrevAddr(DbkProcAddr_t&) override { return DBK_OK; }
    DbkResult getNumArgs(std::int32_t&) override { return DBK_OK; }
    DbkResult getLength(std::int32_t&) override { return DBK_OK; }
    DbkResult isConditional(std::int32_t& Conditional) override
    {
        // Fixed answer: an instruction is reported as not conditional, whatever the engine's
        // position.
        Conditional = 0;
        return DBK_OK;
    }
    DbkResult isCallLike(std::int32_t&) override { return DBK_OK; }
    // The buffer is not touched, not even with a terminating zero, and the same holds for the
    // mnemonic and argument texts below. A caller has to terminate its buffer beforehand if it is
    // going to read it.
    DbkResult getPrefix(char*, std::int32_t) override { return DBK_OK; }
    DbkResult getMnemonic(char*, std::int32_t) override { return DBK_OK; }
    DbkResult getArguments(char*, std::int32_t) override { return DBK_OK; }
    DbkResult getArgString(std::int32_t, char*, std::int32_t) override { return DBK_OK; }
    DbkResult getArgValue(std::int32_t, DbkProcAddr_t&) override { return DBK_OK; }
    DbkResult getMemoryOperand(DbkProcAddr_t&, std::int32_t& Result) override
    {
        // Result 0 is written but the address parameter is not, so the address must not be read
        // after this call.
        Result = 0;
        return DBK_OK;
    }
    DbkResult getDisassemblyAt(const DbkProcAddr_t&, char*, std::int32_t) override { return DBK_OK; }
    DbkResult toNext(DbkProcAddr_t& Address) override;
    DbkResult toPrev(DbkProcAddr_t&) override { return DBK_OK; }
    DbkResult toTarget(DbkProcAddr_t& Address) override;
    DbkResult toAddress(const DbkProcAddr_t& Address, DbkProcAddr_t& Reached) override;
    DbkResult isConditionTrue(std::int32_t& True) override
    {
        True = 0;
        return DBK_OK;
    }
    DbkResult getILOffset(std::uint32_t& Start, std::int32_t& Count) override;
    DbkResult getIL(void*, std::int32_t) override;

private:
    // May be null, so test it before each use as the methods do; a null one yields Valid 0 and
    // address 0 and not an error.
    IPtr<IGDBDisassemble> FGDBDisasm;
    std::uint32_t FAddrForm;
};

// Host view of one engine inspector. Texts are returned as pointers into the wrapper's own
// buffers, so the host must keep the wrapper alive while it reads them and copy what it needs
// longer. Sub-inspectors are new wrappers of the same type, each with separate buffers.
class TDbkInspectWrapper final : public TInterfacedObject, public IDbkInspect {
public:
    KX_INTERFACES(IDbkInspect)
    TDbkInspectWrapper(const IPtr<IGDBInspect>& Inspect, std::uint32_t AddrForm)
        : FGDBInspect(Inspect), FAddrForm(AddrForm)
    {}
    DbkResult resultsAvailable() override;
    DbkResult inspkind(std::int32_t& Kind) override;
    DbkResult flags(std::uint32_t& Flags) override;
    DbkResult memberCount(std::int32_t& Count) override;
    DbkResult propertyCount(std::int32_t& Count) override;
    DbkResult methodCount(std::int32_t& Count) override;
    DbkResult baseCount(std::int32_t& Count) override;
    DbkResult titleLine(const char*& Text) override;
    DbkResult typeName(const char*& Text) override;
    DbkResult address(const char*& Text) override;
    DbkResult value(const char*& Text) override;
    // Writes to the same buffer as titleLine, so the two texts cannot be held side by side without
    // a copy.
    DbkResult originalString(const char*& Text) override;
    DbkResult errStr(const char*& Text) override;
    DbkResult setInspectRange(std::int32_t, std::int32_t) override { return DBK_OK; }
    DbkResult inspectRangeStartIndex(std::int32_t&) override { return DBK_OK; }
    DbkResult objectSourcePos(DbkCodePos_t&) override { return DBK_OK; }
    DbkResult getBaseInfo(std::int32_t, const char*& Name) override
    {
        // A string literal lives as long as the program, so no buffer is needed and no earlier
        // text is disturbed.
        Name = "";
        return DBK_OK;
    }
    DbkResult getMember(std::int32_t Index, const char*& Name, const char*& Type, const char*& Value,
                        DbkProcAddr_t& Address, std::uint32_t& Flags, std::int32_t& VarType,
                        std::int32_t& Result) override;
    DbkResult getProperty(std::int32_t, const char*&, const char*&, const char*&, std::int32_t& Result) override
    {
        // 1 is the failure value getMember uses as well. The text pointers are not written, so a
        // caller must check Result before it follows them, although the call returns DBK_OK.
        Result = 1;
        return DBK_OK;
    }
    DbkResult getMeth(std::int32_t, const char*&, const char*&, std::int32_t& Result) override
    {
        // As in getProperty, the failure shows in Result and not in the return value.
        Result = 1;
        return DBK_OK;
    }
    DbkResult inspRc(std::int32_t& Rc) override;
    DbkResult refreshInspector() override;
    DbkResult verifyInspector(std::int32_t&) override { return DBK_OK; }
    DbkResult changeInspectValue(std::int32_t, const char*, std::int32_t&) override { return DBK_OK; }
    DbkResult changePropertyValue(std::int32_t, const char*, std::int32_t&) override { return DBK_OK; }
    DbkResult setDisplayFlags(std::uint32_t) override { return DBK_OK; }
    DbkResult subInsp(std::int32_t Kind, std::int32_t Index, IPtr<IDbkInspect>& Inspector) override;
    // Afterwards the queries that need the engine fail, while the inline ones with a fixed answer
    // go on returning DBK_OK.
    DbkResult delInsp() override;
    DbkResult bindToLocation(std::int32_t& Result) override
    {
        Result = 0;
        return DBK_OK;
    }

private:
    const char* keep(QByteArray& Buffer, const QString& Text);

    IPtr<IGDBInspect> FGDBInspect; // null when the engine gave none or after delInsp
    std::uint32_t FAddrForm;
    // FName, FType and FValue have to be separate because getMember hands out all three at once.
    // Sharing one of them would make two of its pointers refer to the same text.
    QByteArray FName, FType, FValue, FAddress, FError;
};

// Host view of one engine module. Module data is read at construction and answered from FModule,
// while file names and indexes are looked up in the process at the time of the call.
class TDbkLinkUnitWrapper final : public TInterfacedObject, public IDbkLinkUnit {
public:
    KX_INTERFACES(IDbkLinkUnit)
    TDbkLinkUnitWrapper(std::int32_t Index, std::uint32_t AddrForm, const IPtr<IGDBProcess>& Process);
    DbkResult linkUnitId(std::int32_t& Id) override;
    DbkResult entryPoint(DbkProcAddr_t& Address) override;
    DbkResult baseAddress(DbkProcAddr_t& Address) override;
    DbkResult moduleName(const char*& Name) override;
    DbkResult pathName(const char*& Path, std::int32_t& Age) override;
    DbkResult hasDbgInfo(DbkBool& Has) override;
    DbkResult symFileNames(const char*& Names) override;
    DbkResult setClntOps(IInterface*) override { return DBK_OK; }
    DbkResult getFuncEntries(IPtr<IInterface>& Entries) override
    {
        // Null together with DBK_OK means there is nothing to enumerate, so callers must test the
        // pointer and not just the result. The compilation unit queries below answer in the same
        // way.
        Entries = nullptr;
        return DBK_OK;
    }
    DbkResult getFileCnt(std::int32_t& Count) override
    {
        // The count is fixed and not taken from the engine's file table, which getFileName and
        // getFileIndex do consult.
        Count = 1;
        return DBK_OK;
    }
    DbkResult getFileName(std::int32_t Index, const char*& Name) override;
    DbkResult setFileName(std::int32_t Index, const char* Name) override;
    DbkResult getFileIndex(const char* Name, std::int32_t& Index) override;
    DbkResult getCompUnits(IPtr<IInterface>& Units) override
    {
        Units = nullptr;
        return DBK_OK;
    }
    DbkResult getCompUnitEntries(std::int32_t, IPtr<IInterface>& Entries) override
    {
        Entries = nullptr;
        return DBK_OK;
    }
    DbkResult getCompUnitIndex(std::int32_t, std::int32_t&) override { return DBK_OK; }
    DbkResult findEntryPointAddr(const char*, DbkProcAddr_t&) override { return DBK_OK; }
    DbkResult appDomainInfo(std::int32_t&) override { return DBK_OK; }

private:
    const char* keep(const QString& Text);

    // May be null: the constructor then falls back to DummyModule, and the file methods answer
    // with an empty text or index 0.
    IPtr<IGDBProcess> FGDBProcess;
    // Fetched once by the constructor for the given index. It is not refreshed, so a new wrapper
    // is needed to see a change the engine makes later.
    TGDBModule FModule;
    std::uint32_t FAddrForm;
    // Backs the pointer most recently returned by a text method; see keep.
    QByteArray FBuffer;
};
