// Fuzz harness: a kernel inspector's answers (kind, flags, counts that may
// be negative or beyond the members, ancestors with any ranges, an address
// text) read through the expression inspector with ancestor grouping.  No
// member outside the kernel's members may ever be asked for.
#include "debuggerextras/DbkInspector.h"
#include "hostdebugkernel/DebugMgr.h"
#include "hostdebugkernel/ScriptedInspect.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

class TFuzzProcess : public TNativeProcess {
public:
    TFuzzProcess(TDebugger* d, IPtr<IDbkProc> p) : TNativeProcess(d), proc_(std::move(p)) {}

protected:
    IPtr<IDbkProc> DoGetDbkProc() override { return proc_; }

private:
    IPtr<IDbkProc> proc_;
};

// The factory lambda hands the same Proc to every process it creates. It captures this, so the
// debugger must outlive its use; the harness keeps it in a static.
class TFuzzDebugger : public TNativeDebugger {
public:
    IPtr<IDbkProc> Proc{new TScriptedDbkProc};

protected:
    QString DoGetDebuggerName() override { return QStringLiteral("Fuzz Kernel"); }
    TProcessClass DoGetProcessClass() override
    {
        return [this](TDebugger* d) -> TProcess* { return new TFuzzProcess(d, Proc); };
    }
};

// Reading past the end yields 0, so a short input still describes a complete script. Signed turns
// byte 0xFF into -1 and 0x80 into -128.
struct TReader {
    const std::uint8_t* Data;
    std::size_t Size;
    std::size_t At = 0;
    std::int32_t Byte() { return At < Size ? Data[At++] : 0; }
    std::int32_t Signed() { return static_cast<std::int8_t>(Byte()); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    // The debugger, process, thread and kernel thread are built once, in this order because each
    // needs the one before, and are shared by all runs.
    static TFuzzDebugger debugger;
    static TProcess* process = [] {
        TProcess* p = debugger.NewProcess();
        p->SetState(psBreakpoint);
        return p;
    }();
    static Debug::TThread* thread = DebuggerKernel()->ntfyNewThread(process, 1);
    static TScriptedDbkThread* kernel = [] {
        auto* k = new TScriptedDbkThread;
        // The thread's IPtr holds the object, and the raw pointer is kept so that each run can
        // load its script and read the log.
        thread->DbkThread = IPtr<IDbkThread>(k);
        DebugMgr().SetCurrentThread(thread);
        return k;
    }();

    TReader in{Data, Size};
    auto s = std::make_shared<TInspectScript>();
    s->Kind = in.Byte() % 4;
    s->Flags = static_cast<std::uint32_t>(in.Byte());
    for (int t = 0; t < 3; ++t) {
        const int members = in.Byte() % 24;
        for (int i = 0; i < members; ++i) {
            TScriptMember m;
            m.Name = "m" + QByteArray::number(i);
            m.Flags = static_cast<std::uint32_t>(in.Byte() & 0x3);
            // An expandable member gets an empty script of its own, so that there is something to
            // open when it is sub-inspected.
            if (m.Flags & 2u) m.Sub = std::make_shared<TInspectScript>();
            s->Members[t].push_back(m);
        }
        // The reported count ranges from -128 to 127 while at most 23 members exist, so it can be
        // negative or far too large.
        const int o = in.Signed();
        s->CountOverride[t] = o == -1 ? -1 : o;
    }
    const int bases = in.Byte() % 5;
    for (int b = 0; b < bases; ++b) {
        TScriptBase base;
        base.Name = "TBase" + QByteArray::number(b);
        for (int t = 0; t < 3; ++t) {
            // Start and count are drawn independently, so a base may begin before member 0 or run
            // past the last one, such as start 100 with count 50.
            base.Start[t] = in.Signed();
            base.Count[t] = in.Signed();
        }
        s->Bases.push_back(base);
    }
    FGlobalDbkDebuggerOptions.InspectorRangeLimit = in.Byte() % 64;
    // Whatever the reader has not consumed becomes the address text. At never exceeds Size, so the
    // length cannot wrap around.
    s->Address = QByteArray(reinterpret_cast<const char*>(Data + in.At), static_cast<qsizetype>(Size - in.At));
    kernel->Expressions["value"] = s;
    // Reset before the inspector is created, so that the final check judges this input alone.
    kernel->Log->OutOfRange = 0;

    TOTAEvaluateResult r = erError;
    // The parity of the input length picks one constructor flag, so both settings are exercised
    // without using up a byte.
    IPtr<TDebuggerExpressionInspector> insp(new TDebuggerExpressionInspector(
        QStringLiteral("value"), r, true, (Size & 1) == 0, QString(), 0, false, -1, true));
    if (r == erOK) {
        insp->GetAddress();
        for (int t = 0; t < 3; ++t)
            for (std::int32_t i = 0; i < insp->GetMemberCount(t); ++i) {
                insp->GetMemberName(t, i);
                IPtr<IOTAExpressionInspector> sub;
                insp->SubInspectMember(t, i, sub, r);
                if (sub) sub->GetMemberCount(imtData);
            }
        insp->Refresh(true);
    }
    // The inspector is released before the logs are emptied. The kernel thread is static, so its
    // records would otherwise pile up from run to run.
    insp = nullptr;
    kernel->Created.clear();
    kernel->Positions.clear();
    kernel->Log->MemberIndexes.clear();
    kernel->Log->PropertyIndexes.clear();
    kernel->Log->MethodIndexes.clear();
    // Aborting makes the fuzzer report this input as a crash and keep it.
    if (kernel->Log->OutOfRange != 0) std::abort(); // a member outside the kernel's was asked for
    return 0;
}
