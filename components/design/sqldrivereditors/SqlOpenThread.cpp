/*
 * Opens a connection on a worker thread while a message is shown, by trying a clone first and
 * opening the caller's connection only after the clone has succeeded. If a login is needed, the
 * prompt is answered up front on the calling thread: the clone's first open is aborted once the
 * user name and password are known. TLoginProxy keeps them and hands them to the clone's second
 * open, and another proxy hands them to the caller's connection. A local closure struct carries
 * the credentials and the error text from the worker back to the caller.
 */
#include "sqldrivereditors/SqlOpenThread.h"

#include "data/Params.h"
#include "rtl/Format.h"
#include "rtl/StringList.h"
#include "vevizeriv/Errors.h"
#include "vevizeriv/LoginDialog.h"
#include "vevizeriv/SqlExpr.h"

#include <memory>

namespace SqlOpenThread {

namespace {
const QString kUserName = QStringLiteral("User_Name");
const QString kPassword = QStringLiteral("PASSWORD");
} // namespace

TLoginProxy::TLoginProxy(TComponent* owner, const QString& userName, const QString& password)
    : TComponent(owner), FUserName(userName), FPassword(password)
{}

TLoginProxy::~TLoginProxy() = default;

// Keeps the login dialog's answer and then throws EAbort to stop the open it was called from. A
// refused dialog throws EDatabaseError instead, which OpenConnection lets through to its caller.
void TLoginProxy::LoginAbort(TSQLConnection* connection, TStringList& loginParams)
{
    QString user = loginParams.Values(kUserName);
    if (LoginDialogExProc) {
        QString password;
        const QString database = connection ? connection->ConnectionName() : QString();
        if (!LoginDialogExProc(database, user, password, false)) throw EDatabaseError(Format(SLoginError, {database}));
        FUserName = user;
        FPassword = password;
    }
    throw EAbort();
}

void TLoginProxy::LoginWithFields(TSQLConnection* /*connection*/, TStringList& loginParams)
{
    loginParams.SetValue(kUserName, FUserName);
    loginParams.SetValue(kPassword, FPassword);
}

bool TThreadedOpenSQLConnectionDialog::OpenConnection(const QString& message, TSQLConnection* connection,
                                                      const TSQLConnectionOpenedProc& opened, QString& errorMessage,
                                                      QString& userName, QString& password, std::uint32_t timeout)
{
    errorMessage.clear();
    userName.clear();
    password.clear();
    if (!connection) throw Exception(QStringLiteral("No connection to open"));
    if (!opened) throw Exception(QStringLiteral("No procedure for the opened connection"));

    struct Closure {
        QString errorMessage;
        QString password;
        QString userName;
        TLoginProxy* loginProxy = nullptr;
    } closure;

    std::unique_ptr<TSQLConnection> copy(connection->CloneConnection());
    if (connection->LoginPrompt) {
        // The clone owns the proxy, so this pointer must not be used once the clone is gone.
        auto* proxy = new TLoginProxy(copy.get(), QString(), QString());
        closure.loginProxy = proxy;
        copy->LoginPrompt = true;
        copy->OnLogin = [proxy](TSQLConnection* c, TStringList& p) { proxy->LoginAbort(c, p); };
        try {
            copy->Open();
        } catch (const EAbort&) {
            // The prompt has been answered; the copy opens on the worker.
        }
        // From here on the clone's login is answered from the proxy, without a dialog on the
        // worker.
        copy->OnLogin = [proxy](TSQLConnection* c, TStringList& p) { proxy->LoginWithFields(c, p); };
    } else {
        copy->LoginPrompt = false;
    }

    TSQLConnection* copyPtr = copy.get();
    auto* thread = new TOpenClonedConnectionThread(copy.release());
    closure.errorMessage.clear();
    // Runs on the worker once the copy is open, before it is closed there.
    auto onOpened = [&closure, &opened, copyPtr] {
        try {
            opened(copyPtr);
            // Copied out here because the proxy goes away with the clone.
            if (closure.loginProxy) {
                closure.userName = closure.loginProxy->UserName();
                closure.password = closure.loginProxy->Password();
            }
            copyPtr->Close();
        } catch (const Exception& e) {
            closure.errorMessage = e.Message();
        }
    };
    const bool result = ShowMessage(message, thread, onOpened, closure.errorMessage, timeout);
    closure.loginProxy = nullptr;

    if (result) {
        if (connection->LoginPrompt) {
            // The user has already answered, so a relay stands in for the login handler during
            // this open. The saved handler is put back on success and on failure, before the relay
            // that the lambda points to is destroyed.
            const TSQLConnectionLoginEvent saved = connection->OnLogin;
            auto relay = std::make_unique<TLoginProxy>(nullptr, closure.userName, closure.password);
            TLoginProxy* r = relay.get();
            connection->OnLogin = [r](TSQLConnection* c, TStringList& p) { r->LoginWithFields(c, p); };
            try {
                connection->Open();
            } catch (...) {
                connection->OnLogin = saved;
                throw;
            }
            connection->OnLogin = saved;
        } else {
            connection->Open();
        }
    }
    userName = closure.userName;
    password = closure.password;
    errorMessage = closure.errorMessage;
    return result;
}

} // namespace SqlOpenThread
