// The agent client (TRAClient): connecting, proving who calls, the platform
// and version tests, credentials, the system root and the error numbers;
// and the process-wide client factory.
#include "remoteagentclient/RAClientBase.h"

#include "RAClientProxy.h"
#include "RALocalProxy.h"
#include "remoteagentclient/RACipher.h"

#include "hostcore/Settings.h"
#include "rtl/CodePages.h"
#include "rtl/PathForms.h"
#include "rtl/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace RAClientBase {

namespace {

// The name of the user that runs the IDE.  "USERNAME" as on Windows; on
// Linux, where login shells set "USER" instead, that when "USERNAME" is
// not set.
QString CurrentUserName()
{
    // A USERNAME that is set but empty still wins over USER, and the name is then empty.
    if (qEnvironmentVariableIsSet("USERNAME")) return qEnvironmentVariable("USERNAME");
    return qEnvironmentVariable("USER");
}

using kx::isDrivePath;

// Joins a local folder and a name with the folder's own separator: "\" for
// a drive-letter folder, "/" for a POSIX one.
QString JoinLocalPath(const QString& Dir, const QString& Name)
{
    const QChar sep = isDrivePath(Dir) ? QLatin1Char('\\') : QLatin1Char('/');
    if (Dir.endsWith(sep)) return Dir + Name;
    return Dir + sep + Name;
}

// The system root rules.  A drive-letter path keeps its Windows form ("/"
// becomes "\", a trailing "\" is added); it names no folder on this
// system, so none is created.  Any other path is a local POSIX path ("\"
// is taken as "/"): the folder is created with its parents when missing
// and the root gets a trailing "/".
QString FormSysRoot(const QString& Dir)
{
    // "C:/work" becomes "C:\work\", while "/srv/work" becomes "/srv/work/" and is created if it is
    // missing. Callers can append a file name to either result directly.
    QString root = Dir;
    if (isDrivePath(root)) {
        root.replace(QLatin1Char('/'), QLatin1Char('\\'));
        if (!root.endsWith(QLatin1Char('\\'))) root += QLatin1Char('\\');
        return root;
    }
    root.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!QDir(root).exists()) QDir().mkpath(root);
    if (!root.endsWith(QLatin1Char('/'))) root += QLatin1Char('/');
    return root;
}

// One transport time-out from the host settings, or 0 when none is set.
int TimeoutSetting(const char* Ident)
{
    // A negative setting counts as not set, so ConnectionProperties leaves that time-out out.
    const int ms = AppIniFile()->ReadInteger(QLatin1String(AgentSettingsSection), QLatin1String(Ident), 0);
    return ms > 0 ? ms : 0;
}

const QString SReleasedInCall =
    QStringLiteral("The operation stopped: the client was disconnected or freed from inside one of its callbacks");
const QString SConnectInCall = QStringLiteral("The client cannot connect from inside one of its own callbacks");
const QString SPasswordFileNotInCodePage = QStringLiteral(
    "The password file \"%1\" holds bytes that the code page %2 does not define; the agent could not tell the "
    "password from other passwords.");
const QString SPasswordFileTooLarge = QStringLiteral("The password file \"%1\" is larger than %2 bytes");
// A password file holds one password.
constexpr qint64 MaxPasswordFileSize = 64 * 1024;

const QString SPlatformMismatch =
    QStringLiteral("Connection refused. Profile platform (%1) does not match remote/host machine platform (%2)");
const QString SVersionMismatch =
    QStringLiteral("Connection refused. Outrider Server version mismatch - expecting version '%1'");
const QString SVersionMismatchCopied =
    QStringLiteral("Connection refused. Outrider Server version mismatch - expecting version '%1'.\r\n\r\n"
                   "A new Outrider Server installer package has been copied to directory '%2' on host machine '%3'. "
                   "Please reinstall and restart the Outrider Server to resolve this problem.");
const QString SVersionMismatchCopyFailed = QStringLiteral(
    "Connection refused. Outrider Server version mismatch - expecting version '%1'.\r\n\r\n"
    "An error occurred while copying a new Outrider Server installer package to directory '%2' on host machine "
    "'%3' - '%4'");

} // namespace

// The caller owns the returned object; Connect puts it straight into FClientProxy.
RAClientProxy::TServerMethodsClient* CreateLocalAgent() { return new RALocalProxy::TLocalMethodsClient(); }

// The number for an operation that ended in an exception instead of an error reported by the
// agent. The operations listed here give the bare RAErrException; the others have it combined with
// the operation by RAErrorNumber.
std::int32_t RAExceptionErrorNumber(TRAOperation Operation)
{
    switch (Operation) {
    case raoCreateAndroidPackageFile:
    case raoJarSignApplication:
    case raoZipAlignApplication:
    case raoGenerateKeyPair:
    case raoStripDebug:
    case raoCreateUWPPackageFile:
    case raoSignUWPPackage: return RAErrException;
    default: return RAErrorNumber(Operation, RAErrException);
    }
}

// ---- client ------------------------------------------------------------------------

TRAClient::TRAClient(const QString& Name, const IPtr<IVirtualFile>& VFS)
    : FName(Name), FHostName(QStringLiteral("localhost")), FPort(64211), FLastErrNo(0), FAllowPartialCopy(false),
      FConnected(false), FFileMarker(nullptr), FDirectoryMarker(std::make_unique<TMarker>()), FVirtualFile(VFS),
      FDebugWithPort(false)
{}

TRAClient::~TRAClient()
{
    // The connection goes first, while the other members still exist.
    Teardown();
    FDirectoryMarker.reset();
    FVirtualFile = nullptr;
    // When the factory itself is freeing its clients, FInstance is already null and this step is
    // skipped; the factory has emptied its list by then.
    if (TRAClientFactory* factory = TRAClientFactory::FInstance.load()) factory->RemoveClient(this);
}

void TRAClient::SetError(std::int32_t ErrNo, const QString& Text)
{
    FLastErrNo = ErrNo;
    FLastError = Text;
}

void TRAClient::SetException(const Exception& E, std::int32_t ErrNo) { SetError(ErrNo, E.Message()); }

// Asks the agent for its last error and stores number and text. If that call raises, its exception
// becomes the stored error instead. FClientProxy must be set.
void TRAClient::FetchAgentError(TRAOperation Operation)
{
    try {
        std::int32_t code = 0;
        const QString text = FClientProxy->GetLastError(code);
        SetError(RAErrorNumber(Operation, code), text);
    } catch (const Exception& E) {
        SetException(E, RAExceptionErrorNumber(Operation));
    }
}

// Built anew for each Connect, so changed settings, host, port or password take effect at the next
// connect. FPassword goes in as SetCredential left it.
TRUDProperties TRAClient::ConnectionProperties() const
{
    TRUDProperties props;
    props.Add(QStringLiteral("DriverName"), QStringLiteral("RezaVeza"));
    props.Add(QStringLiteral("HostName"), FHostName);
    props.Add(QStringLiteral("Port"), QString::number(FPort));
    props.Add(QStringLiteral("DSAuthenticationUser"), QString());
    props.Add(QStringLiteral("DSAuthenticationPassword"), FPassword);
    props.Add(QStringLiteral("BufferKBSize"), QStringLiteral("512"));
    props.Add(QStringLiteral("IPImplementationID"), AgentIPImplementationID);
    if (const int ms = TimeoutSetting(ConnectTimeoutSetting))
        props.Add(QStringLiteral("ConnectTimeout"), QString::number(ms));
    if (const int ms = TimeoutSetting(CommunicationTimeoutSetting))
        props.Add(QStringLiteral("CommunicationTimeout"), QString::number(ms));
    if (const int ms = TimeoutSetting(CallTimeoutSetting))
        props.Add(QStringLiteral("CallTimeout"), QString::number(ms));
    return props;
}

QString TRAClient::GetAddress() const
{
    QString text = CurrentUserName();
    char host[256] = {};
    // One byte less than the buffer holds, so the text stays terminated even if the name is cut
    // off.
    if (::gethostname(host, sizeof host - 1) != 0) return text;
    const QString hostName = QString::fromLocal8Bit(host);
    text = hostName;
    addrinfo hints{};
    // Restricting the lookup to IPv4 is what makes the cast to sockaddr_in below valid.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    if (::getaddrinfo(host, nullptr, &hints, &res) == 0 && res) {
        char ip[INET_ADDRSTRLEN] = {};
        const auto* sin = reinterpret_cast<const sockaddr_in*>(res->ai_addr);
        if (::inet_ntop(AF_INET, &sin->sin_addr, ip, sizeof ip))
            text = hostName + QStringLiteral(" [") + QString::fromLatin1(ip) + QLatin1Char(']');
        ::freeaddrinfo(res);
    }
    return text;
}

bool TRAClient::UpdateOutrider()
{
    const QString kpx = qEnvironmentVariable("KPX");
    if (kpx.isEmpty()) return false;
    if (FPlatform != QLatin1String("OSX32") && FPlatform != QLatin1String("OSX64")) return false;
    // With KPX set to "/opt/kpx" this is "/opt/kpx/Outrider/Outrider20.0.pkg".
    const QString installer =
        JoinLocalPath(JoinLocalPath(kpx, QStringLiteral("Outrider")),
                      QStringLiteral("Outrider") + QStringLiteral("20.0") + QStringLiteral(".pkg"));
    // Into the agent's scratch directory, transfer flags 1, no destination
    // name, no listener.
    return PutFile(QStringLiteral(".\\"), installer, 1, QString(), nullptr);
}

// Keeps an exception from the close as the last error instead of passing it on, so that the
// callers' cleanup continues.
void TRAClient::Close(TRUDConnection* Connection)
{
    try {
        Connection->Close();
    } catch (const Exception& E) {
        SetException(E);
    }
}

// Does the work that Disconnect and Free put off while an operation was running. Operations can
// nest, so only the outermost scope, which brings FCallDepth back to 0, acts. A pending free is
// looked at first because the destructor tears the connection down as well.
TRAClient::TCallScope::~TCallScope()
{
    TRAClient* client = FClient;
    if (--client->FCallDepth > 0) return;
    if (client->FFreePending) {
        // The mutex is a member of the client and must be released before the delete. The
        // unique_lock then no longer owns it and does not touch it when it is destroyed later.
        if (FLock) FLock->unlock();
        delete client;
        return;
    }
    if (client->FTeardownPending) {
        client->FTeardownPending = false;
        client->Teardown();
    }
}

// The way to free a client that may be inside one of its own callbacks. With no operation running
// it is deleted at once; otherwise the connection is failed and the outermost TCallScope deletes
// the client. In both cases the caller must not use the pointer afterwards.
void TRAClient::Free(TRAClient* Client)
{
    if (!Client) return;
    if (Client->FCallDepth == 0) {
        delete Client;
        return;
    }
    Client->Disconnect();
    Client->FFreePending = true;
}

// Lets a running operation end by exception once a callback has disconnected or freed the client,
// before it goes on to use the connection.
void TRAClient::StopIfReleased() const
{
    if (FTeardownPending || FFreePending) throw Exception(SReleasedInCall);
}

bool TRAClient::IsConnected() const
{
    // A connection the agent closed, or that failed for good, is over.
    return FConnected && (!FConnection || FConnection->IsOpen());
}

void TRAClient::Disconnect()
{
    if (FCallDepth > 0) {
        // Called back from a running operation: the operation fails from
        // here on (its connection is shut down), and the connection and
        // proxy go when it has returned.  A connect in progress stops.
        FConnected = false;
        // The proxy and the connection stay allocated, because the operation further up the stack
        // still uses them; ~TCallScope runs Teardown later.
        FTeardownPending = true;
        if (FConnection) FConnection->fail();
        return;
    }
    Teardown();
}

void TRAClient::Teardown()
{
    // With nothing to take down the stored error stays untouched.
    if (!FConnected && !FTeardownPending && !FClientProxy && !FConnection) return;
    FConnected = false;
    FTeardownPending = false;
    try {
        // The order matters: the proxy was built on a plain pointer to the connection, so it has
        // to go before the connection is freed.
        if (FConnection) Close(FConnection.get());
        FClientProxy.reset();
        FConnection.reset();
    } catch (const Exception& E) {
        SetException(E);
    }
}

// Introduces the caller on the freshly opened FConnection, then tests platform and version before
// any SDK path is sent. A refusal sets FLastErrNo and throws; Connect keeps the text and tears the
// connection down.
void TRAClient::StartSession(const QString& CallerName)
{
    FClientProxy = std::make_unique<RAClientProxy::TServerMethodsClient>(FConnection.get(), false);
    FClientProxy->SetName(CallerName);
    const QString address = GetAddress();
    FClientProxy->SetAddress(address, new RAClientProxy::TAuthenticationCallBack(CallerName, address));

    FRemoteSysRoot.clear();
    QString serverPlatform;
    std::int32_t major = 0;
    std::int32_t minor = 0;
    if (!FClientProxy->VerifyPlatform(FPlatform, serverPlatform, major, minor, FRemoteSysRoot)) {
        FLastErrNo = RAErrPlatformMismatch;
        throw Exception(SPlatformMismatch.arg(FPlatform, serverPlatform));
    }
    // The major version must match exactly, while a minor version above the minimum is accepted.
    if (major != AgentMajorVersion || minor < AgentMinimumMinorVersion) {
        FLastErrNo = RAErrVersionMismatch;
        if (FPlatform != QLatin1String("OSX32") && FPlatform != QLatin1String("OSX64")
            && FPlatform != QLatin1String("Linux64"))
            throw Exception(SVersionMismatch.arg(AgentVersionText));
        // The upload travels over the session that is being refused, so it has to happen before
        // the throw, which makes Connect tear that session down.
        const bool copied = UpdateOutrider();
        // A failed upload leaves its text for the message; the number stays
        // the refusal's.
        FLastErrNo = RAErrVersionMismatch;
        if (copied) throw Exception(SVersionMismatchCopied.arg(AgentVersionText, FRemoteSysRoot, FHostName));
        throw Exception(SVersionMismatchCopyFailed.arg(AgentVersionText, FRemoteSysRoot, FHostName, FLastError));
    }
    (void)FClientProxy->SetSDKPath(FSDKPath, FSDKPathEx);
    FSDKPathEx.replace(QLatin1Char('/'), QLatin1Char('\\'));
    FClientProxy->SetSupportSymLink(SupportSymbolicLink());
    FDebugWithPort = FClientProxy->GetDebugWithPort();
}

// Drops the present connection, then tries to open a new one until it succeeds, the listener
// declines another try, or the agent refuses the session. The result tells whether the client is
// connected; on failure the reason is in the last error.
bool TRAClient::Connect(const IPtr<IConnectionListener>& Listener)
{
    // Other threads' connects wait here; a callback of this thread's running
    // operation is refused.
    std::unique_lock<std::recursive_mutex> lock(FLockObject);
    // The mutex is recursive and does not stop a callback on the same thread, so the depth has to
    // be tested as well. The test comes before the TCallScope, which itself raises the depth.
    if (FCallDepth > 0) {
        SetError(RAErrConnect, SConnectInCall);
        return false;
    }
    // Declared after the lock and therefore destroyed before it: work put off by a callback runs
    // with the mutex still held, and the scope can unlock it before deleting the client.
    TCallScope scope(this, &lock);
    Teardown();
    // SetCredential has no result of its own; a password it turned down is reported here, before
    // anything is sent.
    if (!FCredentialError.isEmpty()) {
        SetError(RAErrConnect, FCredentialError);
        return false;
    }

    // The local agent needs no socket, password or version test, so StartSession is not run for
    // it.
    if (FName == LocalAgentProfileName) {
        try {
            FClientProxy.reset(CreateLocalAgent());
        } catch (const Exception& E) {
            SetException(E);
            return false;
        }
        FConnection.reset();
        FConnected = true;
        return true;
    }

    const TRUDProperties props = ConnectionProperties();
    const QString callerName = CurrentUserName() + QLatin1Char('-') + FName;
    bool opened = false;
    try {
        for (;;) {
            // Cleared for each attempt, so that a 0 after the loop body means no step stored a
            // number of its own and RAErrConnect is filled in below.
            FLastErrNo = 0;
            std::unique_ptr<TRUDConnection> connection;
            try {
                connection = TRUDConnectionFactory::GetConnectionFactory().GetConnection(props);
                if (connection && connection->IsOpen()) {
                    FConnection = std::move(connection);
                    FConnected = true;
                    // Stays true even if the session is then refused. A retry is meant for an
                    // agent that cannot be reached, not for one that answered and was found
                    // unsuitable.
                    opened = true;
                    try {
                        StartSession(callerName);
                    } catch (const Exception& E) {
                        // Stored here because Teardown resets FConnected, and the loop then ends
                        // through the break at its bottom with this text as the reason.
                        FLastError = E.Message();
                        Teardown();
                    }
                } else if (connection) {
                    Close(connection.get());
                    connection.reset();
                }
            } catch (const Exception& E) {
                // The socket layer's own errors leave no text; others name
                // their class (the agent's refusal of the password, time-outs).
                if (E.ClassName() == QLatin1String("EIdSocketError")) FLastError.clear();
                else FLastError = E.ClassName() + QStringLiteral(": ") + E.Message();
                // Still set only if the exception came before the move into FConnection, for
                // example from IsOpen; after the move it is null and nothing is closed twice.
                if (connection) {
                    Close(connection.get());
                    connection.reset();
                }
            }
            if (FConnected) break;
            // A listener that freed or disconnected the client stops the retries.
            if (!opened && Listener && Listener->Retry() && !FFreePending && !FTeardownPending) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                continue;
            }
            if (FLastErrNo == 0) FLastErrNo = RAErrConnect;
            break;
        }
    } catch (const Exception& E) {
        // Raised by the listener.
        SetException(E);
    }
    // The result is read before the scope is destroyed, so it holds even if the scope then deletes
    // this client.
    return FConnected;
}

void TRAClient::SetPlatform(const QString& APlatform) { FPlatform = APlatform; }

// SDK paths are paths on the agent and travel in its "\" form.
void TRAClient::SetSDKPath(const QString& Dir, const QString& Name)
{
    FSDKPath = Dir;
    FSDKPath.replace(QLatin1Char('/'), QLatin1Char('\\'));
    FSDKPathEx = Name;
    // On a live session the agent is told at once. Otherwise the values are only stored, and
    // StartSession sends them at the next connect.
    if (FConnected && FClientProxy) {
        try {
            if (!FClientProxy->SetSDKPath(FSDKPath, FSDKPathEx)) FetchAgentError();
        } catch (const Exception& E) {
            SetException(E);
        }
    }
    FSDKPathEx.replace(QLatin1Char('/'), QLatin1Char('\\'));
}

// Turns the credential into the form the connection sends. A password that cannot be used leaves
// FPassword empty and its reason in FCredentialError, which makes Connect fail until another
// credential is set.
void TRAClient::SetCredential(const TRACredential& Credential)
{
    FCredentialError.clear();
    if (Credential.IsPassword) {
        const QString& password = Credential.PasswordOrPassFile;
        // Has to come before Encrypt, which works on ANSI bytes: characters lost in that
        // conversion could make two different passwords encode alike.
        if (const QString error = RACipher::PasswordEncodingError(password); !error.isEmpty()) {
            FPassword.clear();
            FCredentialError = error;
            return;
        }
        // A plain password is encoded twice and an already encoded one once more, so "abc" given
        // plain and Encrypt("abc") given with IsEncrypted end as the same FPassword.
        if (Credential.IsEncrypted) FPassword = RACipher::Encrypt(Credential.PasswordOrPassFile);
        else FPassword = RACipher::Encrypt(RACipher::Encrypt(Credential.PasswordOrPassFile));
        return;
    }
    FPassword.clear();
    QFile file(Credential.PasswordOrPassFile);
    if (!Credential.PasswordOrPassFile.isEmpty() && file.exists() && file.open(QIODevice::ReadOnly)) {
        if (file.size() > MaxPasswordFileSize) {
            FCredentialError = SPasswordFileTooLarge.arg(Credential.PasswordOrPassFile).arg(MaxPasswordFileSize);
            return;
        }
        // Asks for one byte more than allowed. A file that grew after the size test, or whose
        // reported size was too small, then yields 65537 bytes and is refused instead of being cut
        // to 65536.
        const QByteArray bytes = file.read(MaxPasswordFileSize + 1);
        if (bytes.size() > MaxPasswordFileSize) {
            FCredentialError = SPasswordFileTooLarge.arg(Credential.PasswordOrPassFile).arg(MaxPasswordFileSize);
            return;
        }
        if (file.error() != QFileDevice::NoError) return;
        // The whole content counts as the password, including a line break at its end.
        const QString password = kx::fromAnsi(bytes);
        if (kx::toAnsi(password) != bytes) {
            FCredentialError = SPasswordFileNotInCodePage.arg(Credential.PasswordOrPassFile).arg(kx::ansiCodePage());
            return;
        }
        // Encoded once, like a credential with IsEncrypted set, so the file is expected to hold
        // the already encoded form.
        FPassword = RACipher::Encrypt(password);
    }
}

QString TRAClient::GetSysRoot()
{
    // The default is worked out at the first call and then kept. For a profile "Mac" and documents
    // in "/home/u/Documents" it is "/home/u/Documents/Brightwork/Profiles/Mac/", and FormSysRoot
    // creates that folder, so this getter can write to the disk.
    if (FSysRoot.isEmpty()) {
        QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (documents.isEmpty()) documents = QCoreApplication::applicationDirPath();
        FSysRoot = FormSysRoot(JoinLocalPath(documents, QStringLiteral("Brightwork/Profiles/") + FName));
    }
    return FSysRoot;
}

void TRAClient::SetSysRoot(const QString& Dir)
{
    // An empty folder keeps the root in use; it does not bring the default back.
    if (Dir.isEmpty()) return;
    try {
        FSysRoot = FormSysRoot(Dir);
    } catch (const Exception& E) {
        SetException(E);
    }
}

// Goes by FConnected, not IsConnected, so the root can still be read after the agent closed the
// connection, until Teardown or Disconnect.
QString TRAClient::GetRemoteSysRoot() const { return FConnected ? FRemoteSysRoot : QString(); }

// ---- factory ------------------------------------------------------------------------

std::atomic<TRAClientFactory*> TRAClientFactory::FInstance{nullptr};

// Creates the factory on first use without a lock. If two threads get here together, one exchange
// succeeds; the other fails, loads the winner into current, and that thread deletes its own
// factory.
TRAClientFactory* TRAClientFactory::GetInstance()
{
    TRAClientFactory* current = FInstance.load();
    if (!current) {
        auto* created = new TRAClientFactory();
        if (FInstance.compare_exchange_strong(current, created)) current = created;
        else delete created;
    }
    return current;
}

// The client is entered in the list and is freed with the factory at the latest. Freeing it
// earlier is allowed, since its destructor takes it off the list.
TRAClient* TRAClientFactory::CreateClient(const QString& Name, const IPtr<IVirtualFile>& VFS)
{
    auto* client = new TRAClient(Name, VFS);
    AddClient(client);
    return client;
}

void TRAClientFactory::AddClient(TRAClient* Client)
{
    std::lock_guard<std::mutex> lock(FListLock);
    FClientList.append(Client);
}

void TRAClientFactory::RemoveClient(TRAClient* Client)
{
    std::lock_guard<std::mutex> lock(FListLock);
    FClientList.removeOne(Client);
}

TRAClientFactory::~TRAClientFactory()
{
    // No longer the instance first, so that the clients freed here do not
    // try to leave the list.
    TRAClientFactory* self = this;
    // Clears FInstance only if it points to this factory. The surplus factory that GetInstance
    // deletes after losing the race must leave the winner in place.
    FInstance.compare_exchange_strong(self, nullptr);
    QList<TRAClient*> clients;
    {
        std::lock_guard<std::mutex> lock(FListLock);
        // The list is emptied under the lock but the clients are freed after its release, because
        // freeing one closes its connection and can take a while.
        clients.swap(FClientList);
    }
    // A client whose operation is running (a callback of it frees the
    // factory) goes when that operation has returned.
    for (TRAClient* client : clients) TRAClient::Free(client);
}

// Does nothing if no factory was ever created, as deleting null has no effect. The destructor
// resets FInstance, so a second call is harmless too.
void finalization() { delete TRAClientFactory::FInstance.load(); }

} // namespace RAClientBase
