// The 32-bit macOS and iOS-simulator debugger over the host's kernel
// client: Mach exception and signal filtering, language exceptions through
// the kernel's exception-event breakpoint, exception messages, and the
// start of iOS-simulator applications through the profile service.
#pragma once

#include "hostdebugkernel/Debug.h"
#include "hostdebugkernel/MacKernel.h"
#include "mac32debugview/Export.h"

// Declared ahead because the breakpoint points to its process while the process holds the
// breakpoint.
class TMacOSX32Process;

// Supplies the names, command sets and factories by which the shared native debugger code serves
// this platform. Its OS exception type string is also the key under which threads look up their
// exception list.
class MAC32DEBUGVIEW_EXPORT TMacOSX32Debugger : public TNativeDebugger {
protected:
    QString DoGetDebuggerName() override;
    QString DoGetDisplayableDebuggerName() override;
    QString DoGetCommandLineSwitch() override;
    std::uint32_t DoGetSupportedLoadProcessCommands() override;
    std::uint32_t DoGetSupportedAttachCommands() override;
    QString DoGetDefaultLauncher() override;
    std::int32_t DoGetDebugAs() override { return 4; }
    // A bit set with only bit 6 on, which is the value 64.
    std::uint32_t DoGetSupportedProcessTypes() override { return 1u << 6; }
    TProcessClass DoGetProcessClass() override;
    bool DoGetCanLaunchOnWindows() override { return false; }
    QString DoGetAddModuleFilter() override;
    QString DoGetOsExceptionTypeDisplayName() override;
    QString DoGetOsExceptionType() override;
};

// The exception-event breakpoint's callback object.
class MAC32DEBUGVIEW_EXPORT TMacOSX32DbkXEvBreakpoint final : public TDbkCallback {
public:
    explicit TMacOSX32DbkXEvBreakpoint(TMacOSX32Process* Process);
    // Creates the kernel's exception-event breakpoint with this as callbacks.
    void Attach();
    // Reports its decision through ShouldStop; it may also set a breakpoint at the exception's
    // handler.
    void whenOccurs(const DbkProcAddr_t* Address, IDbkThread* Thread, std::int32_t& ShouldStop) override;
    void onVerified() override {}
    void ReleaseCallback() override;

private:
    // Null until Attach succeeds and again after ReleaseCallback; events arriving in between are
    // ignored.
    IPtr<IDbkXEvBkPt> FDbkXEvBkPt;
    // Not owned. The process clears it through ReleaseCallback before it goes away.
    TMacOSX32Process* FProcess;
};

// Ties the exception-event breakpoint to the process's life and remembers whether the program was
// started in the iOS simulator, which decides how its threads read exception messages.
class MAC32DEBUGVIEW_EXPORT TMacOSX32Process : public TNativeProcess {
public:
    using TNativeProcess::TNativeProcess;
    ~TMacOSX32Process() override;
    bool IsIOSSimulator() const { return FIOSSimulator; }
    void ReleaseCallback() override;
    bool CreateProcess(std::uint32_t HostValue, const QString& ExeName, const QString& Launcher, const QString& Params,
                       const QStringList& Environment, const QString& WorkDir, std::int32_t DebugAs) override;
    // Null until the exception options are first set, and after ReleaseCallback.
    TMacOSX32DbkXEvBreakpoint* XEvBreakpoint() const { return FXEvBkPt.get(); }

protected:
    TThreadClass DoGetThreadClass() override;
    bool DoGetSignalReceived() override { return FSignalReceived; }
    void DoSetSignalReceived(bool On) override { FSignalReceived = On; }
    void DoSetExceptOption() override;

    IPtr<TMacOSX32DbkXEvBreakpoint> FXEvBkPt;
    bool FSignalReceived = false;
    // Written by CreateProcess on both of its paths, and read when a thread object is constructed.
    bool FIOSSimulator = false;
};

// Keeps the last exception seen on a thread, which is either a signal or Mach exception from
// HandleNtfy1stChanceException or a language exception from StoreEvent. Both write the same
// fields, and OsException tells which way the message is obtained.
class MAC32DEBUGVIEW_EXPORT TMacOSX32Thread : public TNativeThread {
public:
    // The process's simulator flag must be final by now, since the message offset is chosen here.
    TMacOSX32Thread(std::uint32_t ThreadId, TProcess* Process);
    // A Mach exception or signal of that code: 1 stops, 0 does not.
    std::int32_t HandleNtfy1stChanceException(std::uint32_t Code);
    // Keeps a language-exception event (types 3 and 7).
    void StoreEvent(const TDbkExceptionEvent& Event);
    // Empty after a signal or Mach exception, which has no language object.
    DbkProcAddr_t ExceptionObject() const { return FExceptionObj; }

protected:
    QString DoGetExceptionName() override { return FExceptionName; }
    QString DoGetExceptionMessage() override;
    DbkProcAddr_t DoGetExceptionAddress() override;
    void DoHandleStopOnFirstChanceException() override;
    // Succeeds with a cleared record, so callers get no real stack bounds from it.
    bool DoGetStackInfo(TStackInfo& Info) override
    {
        Info = {};
        return true;
    }
    std::uint64_t DoGetHandle() override { return 0; }

private:
    bool isPascalException();
    std::uint32_t FExceptionLang = 0;
    // The handler's address after StoreEvent, then the thread's current address once a
    // first-chance stop is handled.
    DbkProcAddr_t FExceptionAddr;
    DbkProcAddr_t FExceptionObj;
    // The class name of a language exception, or the decimal code of a signal or Mach exception.
    QString FExceptionName;
    QString FExceptionInspectObject;
    std::int32_t FExceptionNotificationType = 0;
};

namespace MacOSXDebug {
// Safe to repeat; Instance returns null until this has run.
MAC32DEBUGVIEW_EXPORT void IDERegister();
MAC32DEBUGVIEW_EXPORT void finalization();
MAC32DEBUGVIEW_EXPORT TDebugger* Instance();
} // namespace MacOSXDebug
