// Opening an SQL connection at design time without freezing the IDE: a copy
// of the connection is opened on a worker thread behind the host's
// cancelable wait dialog.  A login prompt never shows on the worker: it is
// asked first, on the main thread, and its answers go to the copy; once the
// copy opened, the caller's procedure may use it, and then the connection
// itself is opened on the main thread with the same credentials.
#pragma once

#include "hostdbdesign/OpenClonedThread.h"
#include "loom/Component.h"
#include "sqldrivereditors/Export.h"

#include <QString>

#include <cstdint>
#include <functional>

class TSQLConnection;
class TStringList;

namespace SqlOpenThread {

// Holds the credentials a login prompt gave and hands them to a
// connection's login event.
class SQLDRIVEREDITORS_EXPORT TLoginProxy : public TComponent {
public:
    TLoginProxy(TComponent* owner, const QString& userName, const QString& password);
    ~TLoginProxy() override;
    QString UserName() const { return FUserName; }
    QString Password() const { return FPassword; }

    // Login event: asks through LoginDialogExProc (when set), keeps the
    // answers, and always aborts the open (EAbort); a cancelled dialog
    // raises EDatabaseError (SLoginError) instead.
    void LoginAbort(TSQLConnection* connection, TStringList& loginParams);
    // Login event: writes "User_Name" and "PASSWORD".
    void LoginWithFields(TSQLConnection* connection, TStringList& loginParams);

private:
    QString FUserName;
    QString FPassword;
};

// The work: opens the copy (which it owns) on the worker thread.
class TOpenClonedConnectionThread : public TOpenClonedThread<TSQLConnection> {
public:
    using TOpenClonedThread::TOpenClonedThread;
    TSQLConnection* SQLConnection() const { return Connection(); }
};

using TSQLConnectionOpenedProc = std::function<void(TSQLConnection* connection)>;

class SQLDRIVEREDITORS_EXPORT TThreadedOpenSQLConnectionDialog : public TThreadedMessageDialog {
public:
    // True when the copy opened; `connection` is then open.  `opened` (required)
    // gets the open copy on the worker thread; its Exception becomes
    // `errorMessage`.  `timeout` goes to the wait dialog unchanged.
    static bool OpenConnection(const QString& message, TSQLConnection* connection,
                               const TSQLConnectionOpenedProc& opened, QString& errorMessage, QString& userName,
                               QString& password, std::uint32_t timeout);
};

} // namespace SqlOpenThread
