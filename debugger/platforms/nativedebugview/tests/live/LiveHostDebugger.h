// A host debugger over one engine session for the live suites: the process
// it makes answers the session's debug-kernel process, so the host's calls
// reach the real front end only through the debug-kernel interfaces.
#pragma once

#include "hostdebugkernel/Debug.h"

#include <utility>

namespace livehost {

class TLiveProcess : public TNativeProcess {
public:
    TLiveProcess(TDebugger* d, IPtr<IDbkProc> p) : TNativeProcess(d), proc_(std::move(p)) {}

protected:
    IPtr<IDbkProc> DoGetDbkProc() override { return proc_; }

private:
    IPtr<IDbkProc> proc_;
};

class TLiveDebugger : public TNativeDebugger {
public:
    // The session's kernel process, set before the host makes its process.
    IPtr<IDbkProc> Proc;

    explicit TLiveDebugger(QString Name, std::int32_t AddressForm = 1)
        : FName(std::move(Name)), FAddressForm(AddressForm)
    {}

protected:
    QString DoGetDebuggerName() override { return FName; }
    std::int32_t DoGetDefaultAddressForm() override { return FAddressForm; }
    TProcessClass DoGetProcessClass() override
    {
        return [this](TDebugger* d) -> TProcess* { return new TLiveProcess(d, Proc); };
    }

private:
    QString FName;
    std::int32_t FAddressForm;
};

} // namespace livehost
