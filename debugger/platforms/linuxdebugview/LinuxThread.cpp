// The Linux family's debuggee thread: signal and language-exception stop
// decisions, thread names, exception messages and the host call stack.
#include "linuxdebugview/LinuxThread.h"

#include "hostdebugkernel/Dbkhelper.h"
#include "loom/Dialogs.h"
#include "nativedebugview/GdbDbkWrapper.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace {
// A corrupted class chain must not loop: the walk gives up after this many steps.
constexpr int kMaxClassWalk = 64;
// Texts read from the debuggee are capped.
constexpr std::int64_t kMaxStringRead = 4096;
} // namespace

// Falls back to the given name when it does not demangle, so plain names pass through;
// "St13runtime_error" becomes "std::runtime_error". The demangler allocates its result with
// malloc, hence the free deleter.
QString DemangleExceptionName(const QString& Name)
{
    const QByteArray mangled = Name.toUtf8();
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> out(abi::__cxa_demangle(mangled.constData(), nullptr, nullptr, &status),
                                                    &std::free);
    if (status != 0 || !out) return Name;
    return QString::fromUtf8(out.get());
}

TLinuxThread::TLinuxThread(std::uint32_t ThreadId, TProcess* Process) : TNativeThread(ThreadId, Process)
{
    // The first two offsets count from a class pointer and serve the walk in IsPascalException;
    // the third counts from the exception object and finds its message string.
    ClassNameOffset = -76;
    ParentOffset = -68;
    MessageOffset = 8;
}

// Binds the kernel thread on first use and then unwraps it to the concrete class. The pointer is
// borrowed, so callers must not delete it, and it is null without a process, a kernel process or a
// wrapper of this kind; the callers here then answer with defaults.
TDbkThreadWrapper* TLinuxThread::Wrapper()
{
    if (!FDbkThread) {
        IPtr<IDbkProc> proc = Process() ? Process()->GetDbkProc() : nullptr;
        if (proc) proc->getThread(ThreadId(), FDbkThread);
    }
    IPtr<IImplementation> impl = Supports<IImplementation>(FDbkThread);
    return impl ? dynamic_cast<TDbkThreadWrapper*>(impl->GetInstance()) : nullptr;
}

DbkCodePos_t TLinuxThread::DoGetCodePos()
{
    TDbkThreadWrapper* w = Wrapper();
    return w ? w->GetCodePos() : DbkCodePos_t{};
}

DbkProcAddr_t TLinuxThread::DoGetCurAddr()
{
    TDbkThreadWrapper* w = Wrapper();
    return w ? w->GetCurAddr() : DbkProcAddr_t{};
}

QString TLinuxThread::InternalGetCallHeader(std::int32_t FrameIndex)
{
    TDbkThreadWrapper* w = Wrapper();
    return w && w->GDBThread() ? w->GDBThread()->GetCallHeader(FrameIndex) : QString();
}

std::int32_t TLinuxThread::InternalGetCallCount()
{
    TDbkThreadWrapper* w = Wrapper();
    return w && w->GDBThread() ? w->GDBThread()->GetCallCount() : 0;
}

bool TLinuxThread::SetRunToMainBreakpoint(bool& AlreadyInMain)
{
    TDbkThreadWrapper* w = Wrapper();
    if (!w) {
        AlreadyInMain = false;
        return false;
    }
    return w->SetRunToMainBreakpoint(AlreadyInMain);
}

DbkProcAddr_t TLinuxThread::DoGetExceptionAddress()
{
    // procType answers through three out-parameters, of which only the first is wanted. With no
    // kernel process the type falls back to 11.
    const std::uint8_t type = Process() && Process()->GetDbkProc() ? [&] {
        std::uint8_t t = 0;
        std::int32_t how = 0, as = 0;
        Process()->GetDbkProc()->procType(t, how, as);
        return t;
    }() : std::uint8_t(11);
    // FException can still hold an earlier exception, so its address is used only while the
    // process is in the exception state; otherwise the address is 0.
    const bool inException = Process() && Process()->State() == psException;
    return GetNativeProcAddr(inException ? FException.Location.Address : 0, type);
}

void TLinuxThread::DoHandleStopOnFirstChanceException()
{
    TNativeThread::DoHandleStopOnFirstChanceException();
    if (!Process()) return;
    Process()->SetSignalReceived(true);
    Process()->SetExceptionThread(this);
    // The exception thread is set before the state changes, so whoever sees psException finds the
    // thread that belongs to it.
    Process()->SetState(psException);
}

bool TLinuxThread::ReadInteger(const DbkProcAddr_t& Address, std::uint32_t& Value)
{
    return TNativeThread::ReadInteger(Address, Value);
}

// Builds the value from little-endian bytes, last byte first: 78 56 34 12 gives 0x12345678. A
// failed or short read gives 0, the same as a null pointer, and the class walk ends on that.
std::uint64_t TLinuxThread::ReadPointer(std::uint64_t Address)
{
    if (!Process()) return 0;
    const QByteArray b = Process()->GetBytes(MakeDbkAddr(Address, dbkAddrForm64), PointerSize());
    if (b.size() != PointerSize()) return 0;
    std::uint64_t v = 0;
    for (int i = PointerSize() - 1; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(b[i]);
    return v;
}

QString TLinuxThread::readShortString(std::uint64_t Address)
{
    if (!Process() || !Address) return {};
    const QByteArray len = Process()->GetBytes(MakeDbkAddr(Address, dbkAddrForm64), 1);
    if (len.size() != 1) return {};
    // One byte holds the length, so the text is at most 255 bytes and needs no cap; a length of 0
    // skips the second read.
    const int n = static_cast<std::uint8_t>(len[0]);
    const QByteArray text = n ? Process()->GetBytes(MakeDbkAddr(Address + 1, dbkAddrForm64), n) : QByteArray();
    return QString::fromUtf8(text);
}

// The length sits one pointer before the text: with 8-byte pointers, text at 0x1008 has its length
// at 0x1000. The address check keeps that subtraction from wrapping, and a zero or negative length
// gives an empty string.
QString TLinuxThread::readLString(std::uint64_t Address)
{
    if (!Process() || !Address || Address < static_cast<std::uint64_t>(PointerSize())) return {};
    const std::int64_t len =
        static_cast<std::int64_t>(ReadPointer(Address - static_cast<std::uint64_t>(PointerSize())));
    if (len <= 0) return {};
    return QString::fromUtf8(Process()->GetBytes(MakeDbkAddr(Address, dbkAddrForm64),
                                                 static_cast<std::int32_t>(std::min(len, kMaxStringRead))));
}

bool TLinuxThread::IsPascalException(std::uint64_t Address)
{
    if (!Address) return false;
    // These two kinds are accepted without reading the debuggee; for others the class chain is
    // searched for an ancestor named "Exception", ignoring case.
    if (FException.Kind == 0 || FException.Kind == 3) return true;
    std::uint64_t cls = ReadPointer(Address);
    for (int step = 0; cls && step < kMaxClassWalk; ++step) {
        // Widening the offset as a signed number first makes the unsigned addition act as a
        // subtraction: a class at 0x1000 with offset -76 reads at 0xFB4.
        const std::uint64_t nameAt =
            ReadPointer(cls + static_cast<std::uint64_t>(static_cast<std::int64_t>(ClassNameOffset)));
        if (readShortString(nameAt).compare(QLatin1String("Exception"), Qt::CaseInsensitive) == 0) return true;
        cls = ReadPointer(cls + static_cast<std::uint64_t>(static_cast<std::int64_t>(ParentOffset)));
    }
    return false;
}

// Operating system signals keep the inherited text. For a Pascal object the string pointer inside
// it is followed, so an object at 0x7f00 is read at 0x7f08; any other object shows only its
// address.
QString TLinuxThread::DoGetExceptionMessage()
{
    QString message = TNativeThread::DoGetExceptionMessage();
    if (OsException) return message;
    if (IsPascalException(FException.EObject))
        return readLString(ReadPointer(FException.EObject + static_cast<std::uint64_t>(MessageOffset)));
    return QStringLiteral("Exception Object Address: 0x%1").arg(FException.EObject, 0, 16);
}

void TLinuxThread::DoHandleNotifySignalReceived(bool& ShouldStop, const TGDBException& Signal)
{
    ShouldStop = false;
    TDebugger* d = Process() ? Process()->Debugger() : nullptr;
    // Signals raised while the debugger evaluates an expression return before FException is
    // touched, so the exception on show is preserved.
    if (!d || d->GetEvaluating()) return;
    // Cleared up front, so a signal missing from the list leaves no earlier exception behind.
    FException = DummyException;
    const QList<TExceptionRange> list =
        FGlobalDbkDebuggerOptions.ExceptionLists.GetListForItem(d->GetOsExceptionType());
    for (const TExceptionRange& r : list) {
        if (r.Name.compare(Signal.Name, Qt::CaseInsensitive) != 0) continue;
        FException = Signal;
        // The name is replaced by the list code as text; with the numbering of PosixExceptionList,
        // SIGSEGV becomes "11".
        FException.Name = QString::number(r.FirstCode);
        ExceptionDisplayText = Signal.Desc;
        // A signal set not to stop, or one met while stops are suppressed, is still recorded above
        // but lets the program run on. The first matching entry decides.
        if (r.Stop && !Process()->SuppressStops) {
            OsException = true;
            ShouldStop = true;
        }
        return;
    }
}

// Accepts exactly four fields in any order, such as "Type=$1000,Name=Worker,ThreadID=-1,Flags=0".
// Counting both the parts and the map entries rejects duplicate keys, and a comma inside the name
// makes a fifth part and is refused too. False means the message is not a naming request.
bool ApplyThreadNameMessage(Debug::TThread* Self, const QString& Message)
{
    if (!Self) return false;
    QMap<QString, QString> items;
    const QStringList parts = Message.split(QLatin1Char(','));
    for (const QString& p : parts) {
        const qsizetype eq = p.indexOf(QLatin1Char('='));
        items.insert(eq < 0 ? p : p.left(eq), eq < 0 ? QString() : p.mid(eq + 1));
    }
    if (parts.size() != 4 || items.size() != 4 || items.value(QStringLiteral("Type")) != QLatin1String("$1000")
        || items.value(QStringLiteral("Flags")) != QLatin1String("0")
        || items.value(QStringLiteral("ThreadID")).isEmpty() || items.value(QStringLiteral("Name")).isEmpty())
        return false;
    bool ok = false;
    std::int64_t id = items.value(QStringLiteral("ThreadID")).toLongLong(&ok);
    // An id that is not a number is treated like -1, which names the raising thread itself.
    if (!ok) id = -1;
    const QString name = items.value(QStringLiteral("Name"));
    TProcess* process = Self->Process();
    if (id == -1) {
        Self->ThreadName = name;
    } else if (Debug::TThread* t = process ? process->FindThread(static_cast<std::uint32_t>(id)) : nullptr) {
        t->ThreadName = name;
    } else {
        // The thread is not known yet, so the name is stored under its id instead of being lost.
        FutureThreadNames().insert(static_cast<std::uint32_t>(id), name);
    }
    return true;
}

bool TLinuxThread::HandleThreadNameException() { return ApplyThreadNameMessage(this, DoGetExceptionMessage()); }

void TLinuxThread::DoHandleNotifyExceptionRaised(bool& ShouldStop, const TGDBException& Exception)
{
    ShouldStop = false;
    TProcess* p = Process();
    TDebugger* d = p ? p->Debugger() : nullptr;
    if (!d || d->GetEvaluating()) return;
    FException = DummyException;
    try {
        TDbkDebugOptions* options = p->DebugOptions();
        const bool allowed = options->StopOnLanguageExceptions && !p->SuppressStops;
        if (Exception.Kind == 0 || Exception.Kind == 3 || Exception.Kind == 16) {
            p->SkipHandler = false;
            FException = Exception;
            // Demangled before the name is compared or checked against the stop options, so both
            // work on the readable form.
            if (Exception.Kind == 16 && DemanglesThrows()) FException.Name = DemangleExceptionName(Exception.Name);
            ExceptionDisplayText.clear();
            // Must be cleared before the thread-name check, because DoGetExceptionMessage returns
            // only the inherited text while it is set.
            OsException = false;
            // The message is read from the debuggee only when the name matches. A handled naming
            // exception never stops, and SkipHandler keeps its handler from getting a breakpoint
            // as well.
            if (FException.Name == QLatin1String("EThreadNameException") && HandleThreadNameException()) {
                p->SkipHandler = true;
                return;
            }
            // Kind 3 consults the stop options even when language exception stops are off or
            // suppressed; the other two kinds need both to allow it.
            if (Exception.Kind == 3 || allowed) {
                IPtr<IDbkThread> self = FDbkThread;
                if (TDbkDebugOptions::ShouldStopOnException(options, FException.Name, self.get(), false))
                    ShouldStop = true;
                else if (SkipHandlerOnNoStop()) p->SkipHandler = true;
            }
        } else if (Exception.Kind == 1 || Exception.Kind == 2) {
            if (p->StopAtHandlers && allowed) {
                TDbkThreadWrapper* w = Wrapper();
                const std::uint64_t at = Exception.Location.Address;
                // SkipHandler carries the decision made at the raise over to the handler events
                // that follow; the next raise resets it.
                if (w && !p->SkipHandler) {
                    bool withSource = FGlobalDbkDebuggerOptions.HandlerStopWithoutSource;
                    if (!withSource) {
                        IPtr<IDbkProc> proc = p->GetDbkProc();
                        DbkProcAddr_t start;
                        std::int32_t size = 0;
                        DbkCodePos_t pos;
                        if (proc) proc->findSourceLine(w->GetDbkAddress(at), start, size, pos);
                        // Both values must be above zero to count as a source position, so a
                        // failed lookup leaves the handler without a breakpoint.
                        withSource = pos.FileIndex > 0 && pos.Line > 0;
                    }
                    // The stop comes from this breakpoint, not from ShouldStop, which stays false
                    // for handler events.
                    if (withSource) SetExceptionBreakpoint(w->GetDbkAddress(at));
                }
            }
        }
    } catch (const std::exception& e) {
        MessageDlg(QString::fromUtf8(e.what()), mtError, mbOK);
        // After a failure the stop decision is unknown, so the debuggee is held instead of running
        // past the exception.
        ShouldStop = true;
    }
}
