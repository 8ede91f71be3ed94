// The host's breakpoint objects and the callbacks interface kernels reach
// them through.
#include "hostdebugkernel/DbkBreakpoints.h"

#include "hostdebugkernel/DebugMgr.h"

// Answers IImplementation for its breakpoint; after the breakpoint is gone
// it answers null, so a kernel that still holds it never reaches freed memory.
class TDbkBreakpointCallbacks final : public TInterfacedObject, public IImplementation {
public:
    KX_INTERFACES(IImplementation)
    explicit TDbkBreakpointCallbacks(TDbkBreakpoint* Owner) : owner_(Owner) {}
    TDbkObject* GetInstance() override { return owner_; }
    void Detach() { owner_ = nullptr; }

private:
    TDbkBreakpoint* owner_;
};

TDbkBreakpoint::TDbkBreakpoint(TProcess* Process)
    : processSerial_(Process ? Process->Serial() : 0), callbacks_(new TDbkBreakpointCallbacks(this))
{
    callbacks_->_AddRef();
}

TDbkBreakpoint::~TDbkBreakpoint()
{
    callbacks_->Detach();
    callbacks_->_Release();
}

TProcess* TDbkBreakpoint::Process() const { return processSerial_ ? DebugMgr().FindProcess(processSerial_) : nullptr; }

IPtr<IImplementation> TDbkBreakpoint::Callbacks() const { return IPtr<IImplementation>(callbacks_); }

std::int32_t TDbkBreakpoint::DoHandleWhenOccurs(std::uint32_t, Debug::TThread*)
{
    if (!Enabled) return 0;
    ++hitCount_;
    if (PassCount > 1 && hitCount_ % PassCount != 0) return 0;
    return 1;
}

void TDbkBreakpoint::Changed() { ++changeCount_; }

std::int32_t TExceptBreakpoint::whenOccurs(const DbkProcAddr_t*, Debug::TThread* Thread)
{
    return DoHandleWhenOccurs(0, Thread);
}
