// The start-up object, the command module and the inspection hooks.
#include "debuggerextras/DbkDebugProCmd.h"

#include "debuggerextras/DbgInsp.h"
#include "hostcore/HostEvents.h"
#include "hostcore/RegistrationList.h"
#include "hostdebugkernel/DebugMgr.h"

#include <QCoreApplication>

#include <memory>

// The owner is the Qt parent and may delete the module by itself; ProductStartup listens for that.
TDebugProCommands::TDebugProCommands(QObject* Owner) : QObject(Owner)
{
    setObjectName(QStringLiteral("DebugProCommands"));
}

TDebugInspector* TDebugProCommands::Inspect(TDebugger*, const QString& Expression)
{
    if (Expression.isEmpty()) return ShowInspector(nullptr, QPoint(0, 0));
    // The global qualifier is needed: without it the member function of the same name would be
    // found first.
    return ::Inspect(Expression, nullptr, DbkCodePos_t{}, true);
}

// Answers null without a debugger or process, or while the process runs or steps. The check comes
// before the one for an empty expression, so even an empty inspector is refused then.
TDebugInspector* TDebugProCommands::InspectAtSource(TDebugger* Debugger, const QString& Expression,
                                                    const QString& FileName, std::int32_t LineNumber)
{
    TProcess* p = DebugMgr().CurrentProcess();
    if (!Debugger || !p || p->State() == psRunning || p->State() == psStepping) return nullptr;
    if (Expression.isEmpty()) return ShowInspector(nullptr, QPoint(0, 0));
    // GetCodePos answers an empty position when it finds no code.
    return ::Inspect(Expression, nullptr, GetCodePos(FileName, LineNumber), true);
}

TDebugInspector* TDebugProCommands::CreateInspectorDbkInsp(IDbkInspect* KernelInspector)
{
    return CreateDebugInspector(KernelInspector, nullptr, nullptr, QString(), false, 0, QPoint(-1, -1));
}

TDebugInspector* TDebugProCommands::CreateInspectorExpressionInspector(TDebugger*, IOTAExpressionInspector* Inspector)
{
    return CreateDebugInspector(nullptr, Inspector, nullptr, QString(), false, 0, QPoint(-1, -1));
}

TOTAEvaluateResult TDebugProCommands::CreateInspector(const QString& Expression,
                                                      IPtr<IOTAExpressionInspector>& Inspector)
{
    return CreateInspectorAtSource(Expression, QString(), 0, Inspector);
}

// The inspector is handed out even when the result is erError or erBusy, so callers must go by the
// result and not by the pointer. With erDeferred it is not ready yet and reports through
// InspectComplete.
TOTAEvaluateResult TDebugProCommands::CreateInspectorAtSource(const QString& Expression, const QString& FileName,
                                                              std::int32_t LineNumber,
                                                              IPtr<IOTAExpressionInspector>& Inspector)
{
    Inspector = nullptr;
    TOTAEvaluateResult r = erError;
    Inspector = IPtr<IOTAExpressionInspector>(
        new TDebuggerExpressionInspector(Expression, r, true, true, FileName, LineNumber, false, -1, true));
    return r;
}

// Works like CreateInspectorAtSource, but with the local flag set, no expression and the given
// frame; setUp then asks the kernel for the locals.
TOTAEvaluateResult TDebugProCommands::CreateLocalsInspector(IPtr<IOTAExpressionInspector>& Inspector,
                                                            std::int32_t InitialFrame)
{
    Inspector = nullptr;
    TOTAEvaluateResult r = erError;
    Inspector = IPtr<IOTAExpressionInspector>(
        new TDebuggerExpressionInspector(QString(), r, true, true, QString(), 0, true, InitialFrame, true));
    return r;
}

// --- start-up -------------------------------------------------------------------

TProductStartup::TProductStartup()
{
    // The command module is not created until the main form exists. Keeping the handler object
    // lets the destructor end the registration.
    FHandler = kx::addHandler(MainFormCreated(), [this] { ProductStartup(); });
}

namespace {

// The hooks hold calls into this package and into the command module: they
// are cleared before either goes (a hook left set would be destroyed, or
// called, after the package's code was unloaded).
void ClearDebugProHooks()
{
    // This list has to match the hooks set in ProductStartup; a hook added there must be cleared
    // here as well.
    OnInspect = nullptr;
    OnInspectAtSource = nullptr;
    OnInspectDbkInsp = nullptr;
    OnInspectInspector = nullptr;
    OnCreateInspector = nullptr;
    OnCreateInspectorAtSource = nullptr;
    OnCreateLocalsInspector = nullptr;
}

} // namespace

// The order matters. The start-up handler goes first so that no new module can appear, then the
// notification, so that the delete does not call back into this half-destroyed object, then the
// hooks, and last the module they point to.
TProductStartup::~TProductStartup()
{
    FHandler.reset();
    QObject::disconnect(FFreeNotification);
    if (FDebugProCommands) ClearDebugProHooks();
    delete FDebugProCommands;
}

// A repeated signal does nothing while the module exists. If its owner has deleted it, the pointer
// is null again and the next signal builds a new one.
void TProductStartup::ProductStartup()
{
    if (FDebugProCommands) return;
    TDebugProCommands* c = new TDebugProCommands(QCoreApplication::instance());
    FDebugProCommands = c;
    // The hooks capture the module as a plain pointer, so they may stay set only as long as it
    // lives. The first four drop the inspector window that the module returns.
    OnInspect = [c](TDebugger* D, const QString& E) { c->Inspect(D, E); };
    OnInspectAtSource = [c](TDebugger* D, const QString& E, const QString& F, std::int32_t L) {
        c->InspectAtSource(D, E, F, L);
    };
    OnInspectDbkInsp = [c](IDbkInspect* K) { c->CreateInspectorDbkInsp(K); };
    OnInspectInspector = [c](TDebugger* D, IOTAExpressionInspector* I) { c->CreateInspectorExpressionInspector(D, I); };
    OnCreateInspector = [c](const QString& E, IPtr<IOTAExpressionInspector>& I) { return c->CreateInspector(E, I); };
    OnCreateInspectorAtSource = [c](const QString& E, const QString& F, std::int32_t L,
                                    IPtr<IOTAExpressionInspector>& I) {
        return c->CreateInspectorAtSource(E, F, L, I);
    };
    OnCreateLocalsInspector = [c](IPtr<IOTAExpressionInspector>& I, std::int32_t Frame) {
        return c->CreateLocalsInspector(I, Frame);
    };
    // The free notification: a module freed by its owner is forgotten.
    FFreeNotification = QObject::connect(c, &QObject::destroyed, [this] {
        FDebugProCommands = nullptr;
        ClearDebugProHooks();
    });
}

namespace DbkDebugProCmd {

namespace {
std::unique_ptr<TProductStartup> gStartup;
} // namespace

// Registering twice keeps the first start-up object, so the hooks are not set up a second time.
void IDERegister()
{
    if (!gStartup) gStartup = std::make_unique<TProductStartup>();
}

// Destroys the start-up object and with it the hooks and the command module. Calling it without a
// registration is harmless.
void finalization() { gStartup.reset(); }

// A borrowed pointer, null before IDERegister and after finalization.
TProductStartup* Startup() { return gStartup.get(); }

} // namespace DbkDebugProCmd
