// The start-up object of a target debugger package: once the host's main
// form exists and the host knows one of the package's platform ids, it
// creates the debugger, adds the debugger's default exception list and
// registers it (once per process); destroyed at unload, it unregisters
// and frees the debugger.
#pragma once

#include "hostcore/RegistrationList.h"
#include "hostdebugkernel/Debug.h"
#include "linuxdebugview/Export.h"

#include <QStringList>

#include <functional>
#include <memory>

class LINUXDEBUGVIEW_EXPORT TProductStartup {
public:
    using TMakeDebugger = std::function<std::unique_ptr<TDebugger>()>;
    TProductStartup(QStringList PlatformIds, TMakeDebugger Make, QList<TExceptionRange> Exceptions, bool Flag);
    ~TProductStartup();
    TProductStartup(const TProductStartup&) = delete;
    TProductStartup& operator=(const TProductStartup&) = delete;

    // The registered debugger; null until registered.
    TDebugger* Debugger() const { return debugger_.get(); }

private:
    void mainFormCreated();

    QStringList platformIds_;
    TMakeDebugger make_;
    QList<TExceptionRange> exceptions_;
    bool flag_;
    std::unique_ptr<TDebugger> debugger_;
    kx::RegistrationHandle handler_;    // the main-form-created handler
    kx::RegistrationHandle registered_; // the debugger's registration
};
