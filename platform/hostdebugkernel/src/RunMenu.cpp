#include "hostdebugkernel/RunMenu.h"

#include "hostdebugkernel/Dbk.h"
#include "hostdebugkernel/DbkBreakpoints.h"
#include "hostdebugkernel/DebugMgr.h"
#include "hostdesign/MainMenu.h"
#include "loom/Dialogs.h"
#include "loom/Menus.h"

#include <map>
#include <memory>
#include <vector>

namespace kx {

namespace {

struct Spec {
    QString file;
    std::int32_t line = 0;
};

struct SetBreakpoint {
    std::size_t index = 0;
    std::unique_ptr<TDbkBreakpoint> host;
    IPtr<IDbkSrcBkPt> kernel;
};

struct Session {
    std::vector<Spec> specs;
    std::map<std::uint64_t, std::vector<SetBreakpoint>> set; // by process serial
    int goneHandler = -1;

    void drop(std::uint64_t serial)
    {
        auto it = set.find(serial);
        if (it == set.end()) return;
        std::vector<SetBreakpoint> bps = std::move(it->second);
        set.erase(it);
        // The kernel's wrapper before the host breakpoint it reports to.
        for (SetBreakpoint& b : bps) b.kernel = nullptr;
    }
};

Session& session()
{
    static Session s;
    return s;
}

void setSpecsIn(TProcess* Process)
{
    Session& s = session();
    const IPtr<IDbkProc> proc = Process->KernelLinked() ? Process->GetDbkProc() : nullptr;
    if (!proc) return;
    if (s.goneHandler < 0)
        s.goneHandler = DebugMgr().ProcessDestroyed.Add([](TProcess* P) { session().drop(P->Serial()); });
    std::vector<SetBreakpoint>& in = s.set[Process->Serial()];
    for (std::size_t i = 0; i < s.specs.size(); ++i) {
        bool has = false;
        for (const SetBreakpoint& b : in) has = has || b.index == i;
        if (has) continue;
        SetBreakpoint b;
        b.index = i;
        b.host = std::make_unique<TDbkBreakpoint>(Process);
        b.host->FileName = s.specs[i].file;
        b.host->Line = s.specs[i].line;
        if (proc->newSrcBkPt(b.host->Callbacks().get(), 0, b.kernel) != DBK_OK) continue;
        in.push_back(std::move(b));
    }
}

} // namespace

bool RunCurrentProcess()
{
    TProcess* p = DebugMgr().CurrentProcess();
    if (!p || !p->KernelLinked() || p->State() == psTerminated) return false;
    setSpecsIn(p);
    const IPtr<IDbkProc> proc = p->GetDbkProc();
    return proc && proc->run() == DBK_OK;
}

bool ResetCurrentProcess()
{
    TProcess* p = DebugMgr().CurrentProcess();
    if (!p || !(DebugMgr().GetEnabledDebugCommands() & (1u << pdcReset))) return false;
    p->Reset();
    return true;
}

bool AddSourceBreakpoint(const QString& FileName, std::int32_t Line)
{
    if (FileName.trimmed().isEmpty() || Line < 1) return false;
    session().specs.push_back({FileName.trimmed(), Line});
    return true;
}

QList<TDbkBreakpoint*> SourceBreakpointsOf(const TProcess* Process)
{
    QList<TDbkBreakpoint*> list;
    if (!Process) return list;
    auto it = session().set.find(Process->Serial());
    if (it != session().set.end())
        for (const SetBreakpoint& b : it->second) list << b.host.get();
    return list;
}

void ClearSourceBreakpoints()
{
    Session& s = session();
    std::vector<std::uint64_t> serials;
    for (const auto& [serial, bps] : s.set) serials.push_back(serial);
    for (std::uint64_t serial : serials) s.drop(serial);
    s.specs.clear();
    if (s.goneHandler >= 0) DebugMgr().ProcessDestroyed.Remove(s.goneHandler);
    s.goneHandler = -1;
}

void InstallRunMenuCommands()
{
    TMainMenu* menu = HostMainMenu();
    if (!menu) return;
    if (TMenuItem* run = menu->FindItem(QStringLiteral("RunRunItem")))
        run->OnClick = [](TComponent*) { RunCurrentProcess(); };
    if (TMenuItem* reset = menu->FindItem(QStringLiteral("RunResetItem")))
        reset->OnClick = [](TComponent*) { ResetCurrentProcess(); };
    if (TMenuItem* add = menu->FindItem(QStringLiteral("RunAddSourceBreakpointItem")))
        add->OnClick = [](TComponent*) {
            QString file, line;
            if (!InputQuery(QStringLiteral("Add Source Breakpoint"), QStringLiteral("&Filename:"), file)) return;
            if (!InputQuery(QStringLiteral("Add Source Breakpoint"), QStringLiteral("&Line number:"), line)) return;
            bool ok = false;
            const int n = line.trimmed().toInt(&ok);
            if (!ok || !AddSourceBreakpoint(file, n))
                MessageDlg(QStringLiteral("'%1' is not a valid line number").arg(line), mtError, mbOK);
        };
}

} // namespace kx
