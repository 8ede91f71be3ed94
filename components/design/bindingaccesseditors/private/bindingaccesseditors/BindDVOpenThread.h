// Opening a DadoVAD connection at design time without freezing the IDE: a
// copy of the connection is opened on a worker thread behind the host's
// cancelable wait dialog.  A login prompt never shows on the worker: it is
// asked first, on the main thread, and its answers go to the copy; once the
// copy opened, the caller's procedure may use it, and then the connection
// itself is opened on the main thread with the same credentials.
#pragma once

#include "bindingaccesseditors/Export.h"

#include "hostdbdesign/OpenClonedThread.h"
#include "loom/Component.h"

#include <QString>

#include <cstdint>
#include <functional>

class TDVConnection;

namespace BindDVOpenThread {

// "Cannot connect to database '%s'"
BINDINGACCESSEDITORS_EXPORT extern const QString SCannotConnect;

// Holds the credentials a login prompt gave and hands them to a
// connection's login event.
class BINDINGACCESSEDITORS_EXPORT TLoginProxy : public TComponent {
public:
    TLoginProxy(TComponent* owner, const QString& userName, const QString& password);
    ~TLoginProxy() override;
    QString UserName() const { return FUserName; }
    QString Password() const { return FPassword; }

    // Login event: asks through LoginDialogExProc (when set) with the
    // connection's definition name, keeps the answers, and always aborts
    // the open (EAbort); a cancelled dialog raises EDatabaseError
    // (SCannotConnect) instead.
    void LoginAbort(TDVConnection* connection, QString& userName, QString& password);
    // Login event: gives the kept user name and password.
    void LoginWithFields(TDVConnection* connection, QString& userName, QString& password);

private:
    QString FUserName;
    QString FPassword;
};

// The work: opens the copy (which it owns) on the worker thread.
class TOpenClonedDVConnectionThread : public TOpenClonedThread<TDVConnection> {
public:
    using TOpenClonedThread::TOpenClonedThread;
    TDVConnection* DVConnection() const { return Connection(); }
};

using TDVConnectionOpenedProc = std::function<void(TDVConnection* connection)>;

class BINDINGACCESSEDITORS_EXPORT TThreadedOpenDVConnectionDialog : public TThreadedMessageDialog {
public:
    // True when the copy opened; `connection` is then open.  `opened`
    // (required) gets the open copy on the worker thread; its Exception
    // becomes `errorMessage`.  `timeout` goes to the wait dialog unchanged.
    static bool OpenConnection(const QString& message, TDVConnection* connection, const TDVConnectionOpenedProc& opened,
                               QString& errorMessage, QString& userName, QString& password, std::uint32_t timeout);
};

} // namespace BindDVOpenThread
