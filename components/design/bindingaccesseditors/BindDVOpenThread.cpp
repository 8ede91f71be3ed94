/*
 * Opens a copy of a connection on a worker thread, then the caller's own connection on the calling
 * thread. When the copy asks for a login, a first open on the calling thread collects the answers
 * in a TLoginProxy and is aborted by its login event. The same proxy then answers the worker's
 * login without a dialog, and a second one answers the final open.
 */
#include "bindingaccesseditors/BindDVOpenThread.h"

#include "dadovad/Connection.h"
#include "data/Params.h"
#include "rtl/Format.h"
#include "vevizeriv/LoginDialog.h"

#include <memory>

namespace BindDVOpenThread {

const QString SCannotConnect = QStringLiteral("Cannot connect to database '%s'");

TLoginProxy::TLoginProxy(TComponent* owner, const QString& userName, const QString& password)
    : TComponent(owner), FUserName(userName), FPassword(password)
{}

TLoginProxy::~TLoginProxy() = default;

// Leaves both output parameters untouched: the answers go to the fields, where LoginWithFields
// finds them later. Without LoginDialogExProc nothing is asked, the fields keep their constructor
// values and the open still aborts.
void TLoginProxy::LoginAbort(TDVConnection* connection, QString& userName, QString&)
{
    if (LoginDialogExProc) {
        // The dialog edits local copies, preset with the incoming user name, so a cancelled dialog
        // leaves the kept credentials as they were.
        QString user = userName;
        QString password;
        const QString database = connection ? connection->ConnectionDefName() : QString();
        if (!LoginDialogExProc(database, user, password, false))
            throw EDatabaseError(Format(SCannotConnect, {database}));
        FUserName = user;
        FPassword = password;
    }
    throw EAbort();
}

void TLoginProxy::LoginWithFields(TDVConnection*, QString& userName, QString& password)
{
    userName = FUserName;
    password = FPassword;
}

bool TThreadedOpenDVConnectionDialog::OpenConnection(const QString& message, TDVConnection* connection,
                                                     const TDVConnectionOpenedProc& opened, QString& errorMessage,
                                                     QString& userName, QString& password, std::uint32_t timeout)
{
    // Cleared before the checks, so the caller finds no stale text even when this throws.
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

    auto copy = std::make_unique<TDVConnection>();
    copy->Assign(*connection);
    // The prompt is answered here, on the main thread, by an open of the
    // copy that its login event aborts.  A connection that asks for no login
    // (no prompt, an engine without one, a stored password) is not opened
    // here: the worker does that.
    if (connection->LoginPrompt && copy->AsksForLogin()) {
        // Owned by the copy, so the raw pointer captured by both login handlers lives as long as
        // the connection that calls them.
        auto* proxy = new TLoginProxy(copy.get(), QString(), QString());
        closure.loginProxy = proxy;
        copy->LoginPrompt = true;
        copy->OnLogin = [proxy](TDVConnection* c, QString& u, QString& p) { proxy->LoginAbort(c, u, p); };
        try {
            copy->Open();
        } catch (const EAbort&) {
            // The prompt has been answered; the copy opens on the worker.
        }
        copy->OnLogin = [proxy](TDVConnection* c, QString& u, QString& p) { proxy->LoginWithFields(c, u, p); };
    } else {
        copy->LoginPrompt = false;
    }

    // Taken before release() empties the unique_ptr; from then on the thread owns the copy.
    TDVConnection* copyPtr = copy.get();
    auto* thread = new TOpenClonedDVConnectionThread(copy.release());
    // Runs on the worker once the copy is open, before it is closed there.
    auto onOpened = [&closure, &opened, copyPtr] {
        try {
            opened(copyPtr);
            // Copied out while the copy, and with it the proxy, still exists. Without a proxy both
            // stay empty.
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
            // The temporary handler points to the local relay, so the saved one is put back on
            // success and on failure alike.
            const TDVLoginEvent saved = connection->OnLogin;
            auto relay = std::make_unique<TLoginProxy>(nullptr, closure.userName, closure.password);
            TLoginProxy* r = relay.get();
            connection->OnLogin = [r](TDVConnection* c, QString& u, QString& p) { r->LoginWithFields(c, u, p); };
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

} // namespace BindDVOpenThread
