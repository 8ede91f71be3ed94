// The REST face of the RezaVeza client: the HTTP client classes registered
// by protocol (each says whether it offers the peer's certificate), and the
// REST connection component that reaches a server's methods over HTTP.
//
// A server method Class.Method is reached at
//   <protocol>://<Host>:<Port>/<UrlPath>/<Context><RESTContext><Class>/<Method>/<argument>...
// (empty parts left out) with the user name and password as HTTP basic
// authentication.  The server answers {"result": [values...]} with status
// 200, or {"error": "text"} with another status.
#pragma once

#include "rezaveza/Wire.h"

#include "loom/Classes.h"
#include "loom/Component.h"

#include <QJsonArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// An HTTP-level failure: the status code and the server's text.
class REZAVEZA_EXPORT EDSRestProtocolError : public rezaveza::ERUDError {
public:
    EDSRestProtocolError(int code, QString message) : rezaveza::ERUDError(std::move(message)), code_(code) {}
    QString ClassName() const override { return QStringLiteral("EDSRestProtocolError"); }
    int ErrorCode() const { return code_; }

private:
    int code_;
};

// The result array of a REST answer; raises EDSRestProtocolError for an
// error status (with the server's text when it sent one) and
// ERUDProtocolError for a body that is no REST result.  `what` names the
// call in the message.
REZAVEZA_EXPORT QJsonArray RestResultFromReply(int status, const QByteArray& body, const QString& what);

// One registered HTTP client class.
struct TDSHTTPClass {
    QString Protocol;
    // Whether connections of this class can hand over the peer's
    // certificate for validation.
    bool HasPeerCertificate = false;
};

// The HTTP client of one connection: one request at a time, each on a
// fresh socket closed after the answer.
class REZAVEZA_EXPORT TDSHTTP {
public:
    // "http" and "https" are registered from the start.
    static QStringList RegisteredProtocolList();
    // Adds (or replaces) a protocol's class; removing a built-in one is allowed.
    static void RegisterProtocol(const TDSHTTPClass& cls);
    static void UnregisterProtocol(const QString& protocol);
    // The class of a protocol (case-insensitive); raises ERUDError "%s is an
    // unknown protocol" for one not registered.
    static TDSHTTPClass ProtocolClass(const QString& protocol);
    static bool HasPeerCertificate(const QString& protocol) { return ProtocolClass(protocol).HasPeerCertificate; }

    struct Reply {
        int status = 0;
        QByteArray body;
    };
    // A GET; raises EIdSocketError (refused, reset, name lookup),
    // EIdConnectTimeout / EIdReadTimeout, or ERUDProtocolError for an
    // answer that is no HTTP.
    Reply Get(const QString& protocol, const QString& host, int port, const QString& path, const QString& user,
              const QString& password, int timeoutMs);
    // Ends a request in progress (nothing when idle); never raises.
    void Disconnect();
    int RequestCount() const { return requests_; }
    int DisconnectCount() const { return disconnects_; }

private:
    int requests_ = 0;
    int disconnects_ = 0;
};

// The login settings of a REST connection.
struct TDSRestLoginProperties {
    bool LoginPrompt = true;
};

// What a login prompt asks and answers: user name and password, false
// when the user cancelled.
using TDSRestLoginEvent = std::function<bool(QString& userName, QString& password)>;

class REZAVEZA_EXPORT TDSCustomRestConnection : public TComponent {
public:
    explicit TDSCustomRestConnection(TComponent* owner = nullptr);
    ~TDSCustomRestConnection() override;
    static TPersistentClass Class();

    QString Host;
    int Port = 8080;
    // Empty: "http".
    QString Protocol;
    QString UrlPath;
    QString Context = QStringLiteral("rezaveza/");
    QString RESTContext = QStringLiteral("rest/");
    QString UserName;
    QString Password;
    bool LoginPrompt = true;
    QString SessionId;
    QString UniqueId;
    // The event that validates the peer's certificate (names its handler).
    QString OnValidatePeerCertificate;
    TDSRestLoginProperties LoginProperties;
    // The login prompt; with none set a prompt answers with the settings.
    TDSRestLoginEvent OnLogin;
    // ms a request may take (connect and answer).
    int Timeout = 30000;

    // The protocol requests use: Protocol, or "http" when it is empty.
    QString DefaultProtocol() const;
    // The unit a form holding this connection needs.
    virtual QString GetRequiredUnitName() const;
    TDSHTTP& HTTP() { return *http_; }

    // The path of a server method below the host.
    QString MethodPath(const QString& className, const QString& method, const QStringList& arguments = {}) const;
    // Calls a server method; the result array.  Raises the socket errors,
    // EDSRestProtocolError for an error answer (401: wrong credentials),
    // ERUDProtocolError for an answer that is not the expected JSON, EAbort
    // when the login prompt was cancelled.
    QJsonArray Execute(const QString& className, const QString& method, const QStringList& arguments = {});
    // Asks the server for its method list; raises as Execute.
    void TestConnection(unsigned options = 0);

private:
    std::unique_ptr<TDSHTTP> http_;
};

class REZAVEZA_EXPORT TDSRestConnection : public TDSCustomRestConnection {
public:
    using TDSCustomRestConnection::TDSCustomRestConnection;
    static TPersistentClass Class();
};
