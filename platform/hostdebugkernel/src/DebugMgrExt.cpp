// The debugger manager services' extension object: the registered
// add-breakpoint actions.
#include "hostdebugkernel/DebugMgrExt.h"

#include <QPointer>

namespace {

// Keeps the registered add-breakpoint actions as guarded pointers, which turn null when an action
// is destroyed. The getter drops those before it returns raw pointers, and registration goes
// through it to ignore repeats.
class TDebuggerMgrServicesExt final : public TInterfacedObject, public IDebuggerMgrServicesExt {
public:
    KX_INTERFACES(IDebuggerMgrServicesExt)

    void RegisterAddBreakpointAction(TAction* Action) override
    {
        if (!Action || GetAddBreakpointActions().contains(Action)) return;
        actions_ << QPointer<TAction>(Action);
    }
    QList<TAction*> GetAddBreakpointActions() override
    {
        actions_.removeIf([](const QPointer<TAction>& a) { return a.isNull(); });
        QList<TAction*> live;
        for (const QPointer<TAction>& a : actions_) live << a.data();
        return live;
    }

private:
    QList<QPointer<TAction>> actions_;
};

} // namespace

IPtr<IDebuggerMgrServicesExt> DebuggerManagerServicesExt()
{
    // This static reference keeps the list alive after callers release theirs.
    static const IPtr<IDebuggerMgrServicesExt> services(new TDebuggerMgrServicesExt);
    return services;
}
