// The host's Win64 debug kernel as its debugger package reaches it: the
// 64-bit register block and XMM block of a thread context, the extended
// thread OS information, the memory checker's process interface, and a
// scriptable stand-in kernel thread for tests (there is no real kernel here).
#pragma once

#include "hostdebugkernel/DbkStubs.h"
#include "hostwin32debug/Export.h"

#include <QList>
#include <QString>

#include <cstdint>

// The kernel's 64-bit register block.
struct TWin64RegBlock {
    std::uint64_t Rax = 0, Rbx = 0, Rcx = 0, Rdx = 0, Rsi = 0, Rdi = 0;
    std::uint64_t R[8] = {}; // R8 to R15
    std::uint64_t Rbp = 0, Rsp = 0, Rip = 0;
    std::uint32_t EFlags = 0;
    std::uint16_t SegCs = 0, SegSs = 0, SegDs = 0, SegEs = 0, SegFs = 0, SegGs = 0;
    std::uint8_t FltSave[512] = {};
};

// The kernel's XMM block: 16 registers and MXCSR (260 bytes).
struct TWin64XMMBlock {
    std::uint8_t Regs[16][16] = {};
    std::uint32_t MxCsr = 0;
};

// The register state that regs answers begins with this CPU code for x86-64.
inline constexpr std::int32_t kWin64CpuCode = 2;

// A 64-bit kernel context: after cpuType, currAddr and regs, the register
// block read and write and the XMM read and write.
struct IDbkTContextX64 : IDbkTContext {
    KX_INTERFACE(IDbkTContextX64, IDbkTContext, "{5D7B2E10-3C84-4A9F-B6E1-2F9A0C4D8E61}");
    virtual DbkResult readRegs64(TWin64RegBlock& Block) = 0;
    virtual DbkResult writeRegs64(const TWin64RegBlock& Block) = 0;
    virtual DbkResult readXMM(TWin64XMMBlock& Block) = 0;
    virtual DbkResult writeXMM(const TWin64XMMBlock& Block) = 0;

protected:
    ~IDbkTContextX64() = default;
};

// The thread OS information of the Win64 kernel.
struct TWin64ThreadOsInfo {
    DbkProcAddr_t ExceptionAddress;
    std::uint64_t StackBase = 0;
    std::uint64_t StackLimit = 0;
};
struct IDbkThreadOsInfoX64 : IInterface {
    KX_INTERFACE(IDbkThreadOsInfoX64, IInterface, "{0B6E3F52-91A7-4C2D-8E4B-7A1D5C9F2E03}");
    virtual DbkResult threadOsInfo64(TWin64ThreadOsInfo& Info) = 0;

protected:
    ~IDbkThreadOsInfoX64() = default;
};

// The memory checker's view of a process.
struct IOTAMemwardenNotifier : IInterface {
    KX_INTERFACE(IOTAMemwardenNotifier, IInterface, "{C41F0D6A-7B25-4E89-A3D1-6F8B2E0C9A17}");
    virtual void MemwardenReport(const QString& Text) = 0;
};
struct IOTAMemwardenProcess : IInterface {
    KX_INTERFACE(IOTAMemwardenProcess, IInterface, "{74F601AF-BC18-4F59-8E4B-E722363869A6}");
    virtual int AddNotifier(const IPtr<IOTAMemwardenNotifier>& Notifier) = 0;
    virtual void RemoveNotifier(int Index) = 0;
    virtual bool IsMemwardenPresent() = 0;
    virtual QString GetMemwardenSourcePath() = 0;
    virtual void SetMemwardenSourcePath(const QString& Path) = 0;
};

// The host's answers for IOTAMemwardenProcess: notifiers by index, the
// source path, and the checker present once its library is loaded.
class HOSTWIN32DEBUG_EXPORT TMemwardenProcessSupport : public TInterfacedObject, public IOTAMemwardenProcess {
public:
    KX_INTERFACES(IOTAMemwardenProcess)
    explicit TMemwardenProcessSupport(QString LibraryName) : library_(std::move(LibraryName)) {}
    int AddNotifier(const IPtr<IOTAMemwardenNotifier>& Notifier) override;
    void RemoveNotifier(int Index) override;
    bool IsMemwardenPresent() override { return present_; }
    QString GetMemwardenSourcePath() override { return sourcePath_; }
    void SetMemwardenSourcePath(const QString& Path) override { sourcePath_ = Path; }
    // The kernel saw a module load: the checker is present when it is its library.
    void ModuleLoaded(const QString& FileName);
    // Tells every notifier.
    void Report(const QString& Text);
    const QString& LibraryName() const { return library_; }

private:
    QString library_;
    QString sourcePath_;
    bool present_ = false;
    QList<IPtr<IOTAMemwardenNotifier>> notifiers_;
};

// Scriptable stand-ins of a Win64 kernel thread and its context.
class HOSTWIN32DEBUG_EXPORT TWin64KernelContext final : public TInterfacedObject, public IDbkTContextX64 {
public:
    KX_INTERFACES(IDbkTContext, IDbkTContextX64)
    TWin64RegBlock Block;
    TWin64XMMBlock Xmm;
    bool Readable = true; // false: reads fail
    std::int32_t CpuCode = kWin64CpuCode;
    int Writes = 0;

    DbkResult cpuType(std::int32_t& Cpu) override
    {
        Cpu = CpuCode;
        return DBK_OK;
    }
    DbkResult currAddr(DbkProcAddr_t& Address) override;
    DbkResult regs(void* Buffer, std::int32_t Size) override;
    DbkResult readRegs64(TWin64RegBlock& B) override;
    DbkResult writeRegs64(const TWin64RegBlock& B) override;
    DbkResult readXMM(TWin64XMMBlock& B) override;
    DbkResult writeXMM(const TWin64XMMBlock& B) override;
};

class HOSTWIN32DEBUG_EXPORT TWin64KernelThread final : public TDbkThreadStub, public IDbkThreadOsInfoX64 {
public:
    KX_INTERFACES(IDbkThread, IDbkThreadOsInfoX64)
    IPtr<TWin64KernelContext> Context{new TWin64KernelContext};
    TWin64ThreadOsInfo OsInfo;
    bool HasOsInfo = true;
    int OsInfoReads = 0;
    DbkResult getContext(IPtr<IDbkTContext>& C) override;
    DbkResult threadOsInfo64(TWin64ThreadOsInfo& Info) override;
};
