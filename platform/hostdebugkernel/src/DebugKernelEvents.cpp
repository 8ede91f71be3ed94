// The kernel's completion queue and event, and the host look-ups beside them.
#include "hostdebugkernel/DebugKernelEvents.h"

#include "hostdebugkernel/Dbkhelper.h"
#include "hostdebugkernel/DebugMgr.h"

#include <deque>

namespace {
// Queues completions with a delay and sends them to listeners through one shared event.
// PostCompletion adds an entry, and each call of ProcessEvents either counts its delay down or
// sends it through DbkApiEvent. The other functions hand out request numbers and turn the host's
// current process, source lines and address text into kernel values.
struct TQueued {
    TDbkApiCompletion Completion;
    std::int32_t Delay;
};
std::deque<TQueued>& completionQueue()
{
    static std::deque<TQueued> q;
    return q;
}
std::int32_t gLastRequest = 0;
} // namespace

bool TDebugKernel::FAbortDBKSession = false;

void TDebugKernel::ProcessEvents()
{
    // Due entries leave the queue before the first one is sent, so a handler may post or discard
    // completions without disturbing this walk.
    std::deque<TQueued> due;
    auto& q = completionQueue();
    for (auto it = q.begin(); it != q.end();) {
        // A delay of 2 is counted to 1, then 0, and sent on the third pump; zero or less goes out
        // on the next one.
        if (it->Delay <= 0) {
            due.push_back(std::move(*it));
            it = q.erase(it);
        } else {
            --it->Delay;
            ++it;
        }
    }
    for (const auto& c : due) DbkApiEvent().Send(c.Completion);
}

void TDebugKernel::PostCompletion(const TDbkApiCompletion& Completion, std::int32_t DelayPumps)
{
    completionQueue().push_back({Completion, DelayPumps});
}

void TDebugKernel::DiscardCompletions() { completionQueue().clear(); }

std::int32_t TDebugKernel::PendingCompletions() { return static_cast<std::int32_t>(completionQueue().size()); }

std::int32_t TDebugKernel::NewRequestNum()
{
    // Numbers run from 1 to 0x0FFFFFFF and then restart at 1, so 0 is never handed out.
    gLastRequest = gLastRequest >= 0x0FFFFFFF ? 1 : gLastRequest + 1;
    return gLastRequest;
}

TMulticastEvent<const TDbkApiCompletion&>& DbkApiEvent()
{
    static TMulticastEvent<const TDbkApiCompletion&> e;
    return e;
}

TDebugger* GetCurrentDbkDebugger()
{
    TProcess* p = DebugMgr().CurrentProcess();
    return p ? p->Debugger() : nullptr;
}

DbkCodePos_t GetCodePos(const QString& FileName, std::int32_t Line)
{
    TProcess* p = DebugMgr().CurrentProcess();
    if (!p || FileName.isEmpty() || Line <= 0) return {};
    IPtr<IDbkProc> proc = p->GetDbkProc();
    if (!proc) return {};
    const QByteArray name = FileName.toUtf8();
    for (const TLinkUnitInfo& unit : p->LinkUnits()) {
        IPtr<IDbkLinkUnit> lu;
        if (proc->getLinkUnit(unit.Id, lu) != DBK_OK || !lu) continue;
        std::int32_t index = 0;
        // The first link unit that knows the file with an index above 0 decides the position.
        if (lu->getFileIndex(name.constData(), index) == DBK_OK && index > 0) return {index, Line, 0};
    }
    return {};
}

bool StringToAddr(const QString& Text, std::uint32_t Form, DbkProcAddr_t& Address)
{
    Address = {};
    QString t = Text.trimmed();
    // A kernel may follow the number with a symbol: "0x401000 <main+4>".
    t = t.section(QLatin1Char(' '), 0, 0);
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) t = t.mid(2);
    else if (t.startsWith(QLatin1Char('$'))) t = t.mid(1);
    // Sixteen hex digits fill 64 bits. "$401000" and "0x401000" both parse as 0x401000; failures
    // leave Address at its default.
    if (t.isEmpty() || t.size() > 16) return false;
    bool ok = false;
    const std::uint64_t v = t.toULongLong(&ok, 16);
    if (!ok) return false;
    Address = MakeDbkAddr(v, Form);
    return true;
}
