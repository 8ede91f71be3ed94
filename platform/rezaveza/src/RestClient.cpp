// The HTTP client classes and the REST connection (rezaveza/RestClient.h).
#include "rezaveza/RestClient.h"

#include "loom/ComponentClassInfo.h"
#include "loom/FieldProps.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSslSocket>
#include <QTcpSocket>
#include <QUrl>

#include <mutex>

using namespace rezaveza;

namespace {

// Guards the list in protocols(). It is not recursive, so a function that holds it must not call
// another of the registry functions; Get calls ProtocolClass without holding it.
std::mutex gProtocolsLock;
QList<TDSHTTPClass>& protocols()
{
    // Built on first use, so a protocol registered from another file's static initialiser finds
    // the two standard entries already there.
    static QList<TDSHTTPClass> l{{QStringLiteral("http"), false}, {QStringLiteral("https"), true}};
    return l;
}

// At most this much of an answer is read.
constexpr qint64 kMaxReply = 64 * 1024 * 1024;

// Makes path pieces that can simply be joined: leading slashes go and a closing one is added.
// "/rest" becomes "rest/", while "" and "/" both become "", so an unset piece leaves no double
// slash behind.
QString pathPart(const QString& s)
{
    QString r = s;
    while (r.startsWith(QLatin1Char('/'))) r.remove(0, 1);
    if (!r.isEmpty() && !r.endsWith(QLatin1Char('/'))) r += QLatin1Char('/');
    return r;
}

// Turns a failed wait into the matching exception and does not return, so callers need no code
// after it. A timeout while connecting and one while reading or writing get different types; host
// and port are used for the first alone.
[[noreturn]] void socketFailure(QAbstractSocket& s, int timeoutMs, bool connecting, const QString& host, int port)
{
    if (s.error() == QAbstractSocket::SocketTimeoutError) {
        if (connecting)
            throw EIdConnectTimeout(
                QStringLiteral("Connect timed out (%1 ms) to %2:%3").arg(timeoutMs).arg(host).arg(port));
        throw EIdReadTimeout(QStringLiteral("Read timed out (%1 ms)").arg(timeoutMs));
    }
    throw EIdSocketError(QStringLiteral("Socket Error: %1").arg(s.errorString()));
}

} // namespace

QJsonArray RestResultFromReply(int status, const QByteArray& body, const QString& what)
{
    QJsonParseError pe{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &pe);
    // The status is judged before the JSON, because an error answer need not hold JSON. A 404 with
    // {"error":"no such method"} throws that text; a 500 with an HTML page falls back to "HTTP/1.1
    // 500".
    if (status != 200) {
        QString text = doc.isObject() ? doc.object().value(QLatin1String("error")).toString() : QString();
        if (text.isEmpty()) text = QStringLiteral("HTTP/1.1 %1").arg(status);
        throw EDSRestProtocolError(status, text);
    }
    // With status 200 the body must still be an object whose "result" is an array. An object or a
    // plain value there is refused, so callers can index what they get.
    if (pe.error != QJsonParseError::NoError || !doc.isObject()
        || !doc.object().value(QLatin1String("result")).isArray())
        throw ERUDProtocolError(QStringLiteral("The server's answer to %1 is not a REST result").arg(what));
    return doc.object().value(QLatin1String("result")).toArray();
}

QStringList TDSHTTP::RegisteredProtocolList()
{
    std::lock_guard lock(gProtocolsLock);
    QStringList r;
    for (const TDSHTTPClass& c : protocols()) r << c.Protocol;
    return r;
}

void TDSHTTP::RegisterProtocol(const TDSHTTPClass& cls)
{
    std::lock_guard lock(gProtocolsLock);
    // A name that differs only in case replaces the existing entry in its place; a new name goes
    // to the end. Lookups would otherwise stop at the older of two entries.
    for (TDSHTTPClass& c : protocols()) {
        if (c.Protocol.compare(cls.Protocol, Qt::CaseInsensitive) == 0) {
            c = cls;
            return;
        }
    }
    protocols().append(cls);
}

void TDSHTTP::UnregisterProtocol(const QString& protocol)
{
    std::lock_guard lock(gProtocolsLock);
    protocols().removeIf([&](const TDSHTTPClass& c) { return c.Protocol.compare(protocol, Qt::CaseInsensitive) == 0; });
}

// Hands out a copy, which stays valid after the lock is released and the registry changes.
TDSHTTPClass TDSHTTP::ProtocolClass(const QString& protocol)
{
    std::lock_guard lock(gProtocolsLock);
    for (const TDSHTTPClass& c : protocols()) {
        if (c.Protocol.compare(protocol, Qt::CaseInsensitive) == 0) return c;
    }
    throw ERUDError(QStringLiteral("%1 is an unknown protocol").arg(protocol));
}

TDSHTTP::Reply TDSHTTP::Get(const QString& protocol, const QString& host, int port, const QString& path,
                            const QString& user, const QString& password, int timeoutMs)
{
    const bool secure = protocol.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    // Called for its exception alone: a name other than http or https that is not registered ends
    // the request before a socket is made.
    if (!secure && protocol.compare(QLatin1String("http"), Qt::CaseInsensitive) != 0) ProtocolClass(protocol);
    // Checked before the casts to quint16 below, where 65536 would wrap to 0. Requests refused up
    // to here are not counted in requests_; those that fail later are.
    if (port <= 0 || port > 65535) throw EIdSocketError(QStringLiteral("Socket Error: invalid port %1").arg(port));
    ++requests_;
    // No host: the local server, on the IPv4 loopback address.
    const QString target = host.isEmpty() ? QStringLiteral("127.0.0.1") : host;
    std::unique_ptr<QTcpSocket> socket;
    if (secure) {
        auto ssl = std::make_unique<QSslSocket>();
        ssl->connectToHostEncrypted(target, quint16(port));
        // This one wait covers both the TCP connection and the TLS handshake. After it the socket
        // is held through its base class, and the rest of the method is the same for both kinds.
        if (!ssl->waitForEncrypted(timeoutMs)) socketFailure(*ssl, timeoutMs, true, target, port);
        socket = std::move(ssl);
    } else {
        socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(target, quint16(port));
        if (!socket->waitForConnected(timeoutMs)) socketFailure(*socket, timeoutMs, true, target, port);
    }
    // "Connection: close" asks the server to hang up after its answer, which is how the loop below
    // finds the end of an answer that gives no length.
    QByteArray request = "GET " + QUrl(path).toEncoded(QUrl::FullyEncoded) + " HTTP/1.1\r\nHost: " + target.toUtf8()
                         + ':' + QByteArray::number(port) + "\r\nAccept: application/json\r\nConnection: close\r\n";
    if (!user.isEmpty() || !password.isEmpty())
        request += "Authorization: Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64() + "\r\n";
    request += "\r\n";
    socket->write(request);
    if (!socket->waitForBytesWritten(timeoutMs)) socketFailure(*socket, timeoutMs, false, target, port);

    QByteArray data;
    qint64 headerEnd = -1, contentLength = -1;
    // Collects the answer until the announced length is there or the server closes. The timeout
    // applies to each wait, not to the whole answer, so a slow server that keeps sending is not
    // cut off.
    for (;;) {
        if (headerEnd < 0) {
            headerEnd = data.indexOf("\r\n\r\n");
            if (headerEnd >= 0) {
                for (const QByteArray& line : data.left(headerEnd).split('\n')) {
                    const QByteArray l = line.trimmed();
                    if (l.toLower().startsWith("content-length:")) {
                        bool ok = false;
                        // 15 is the length of "content-length:". The limit is applied to the
                        // announced number at once, before the body is collected.
                        contentLength = l.mid(15).trimmed().toLongLong(&ok);
                        if (!ok || contentLength < 0 || contentLength > kMaxReply)
                            throw ERUDProtocolError(QStringLiteral("The server's answer has a bad length"));
                    }
                }
            }
        }
        // The 4 is the blank line "\r\n\r\n" itself. With headerEnd at 100 and a length of 20,
        // reading stops once 124 bytes are there; a length of 0 ends it with the headers.
        if (headerEnd >= 0 && contentLength >= 0 && data.size() - headerEnd - 4 >= contentLength) break;
        if (data.size() > kMaxReply) throw ERUDProtocolError(QStringLiteral("The server's answer is too long"));
        // Bytes already buffered are taken first, since waitForReadyRead waits for new ones. When
        // it fails, a closed connection is a normal end, judged after the loop; anything else is
        // thrown.
        if (socket->bytesAvailable() == 0 && !socket->waitForReadyRead(timeoutMs)) {
            if (socket->state() != QAbstractSocket::ConnectedState
                || socket->error() == QAbstractSocket::RemoteHostClosedError)
                break;
            socketFailure(*socket, timeoutMs, false, target, port);
        }
        data += socket->readAll();
    }
    socket->abort();
    if (headerEnd < 0) throw ERUDProtocolError(QStringLiteral("The server's answer is no HTTP answer"));
    const QByteArray statusLine = data.left(data.indexOf("\r\n"));
    const QList<QByteArray> parts = statusLine.split(' ');
    bool ok = false;
    Reply r;
    // "HTTP/1.1 200 OK" gives 200. If the first word does not fit, ok stays false and the check
    // below throws for that case too.
    r.status = parts.size() >= 2 && parts[0].startsWith("HTTP/1.") ? parts[1].toInt(&ok) : 0;
    if (!ok || r.status < 100 || r.status > 599)
        throw ERUDProtocolError(QStringLiteral("The server's answer is no HTTP answer"));
    r.body = data.mid(headerEnd + 4);
    if (contentLength >= 0) {
        // The loop also ends when the server closes early, so a short body is found here. Bytes
        // beyond the announced length are cut off.
        if (r.body.size() < contentLength) throw ERUDProtocolError(QStringLiteral("The server's answer ended early"));
        r.body.truncate(contentLength);
    }
    return r;
}

// Get opens and drops its own socket for each request, so there is no connection to close here and
// the call is just counted.
void TDSHTTP::Disconnect() { ++disconnects_; }

// ---- the REST connection ----------------------------------------------------------------------------

TDSCustomRestConnection::TDSCustomRestConnection(TComponent* owner)
    : TComponent(owner), http_(std::make_unique<TDSHTTP>())
{}

TDSCustomRestConnection::~TDSCustomRestConnection() = default;

QString TDSCustomRestConnection::DefaultProtocol() const
{
    return Protocol.isEmpty() ? QStringLiteral("http") : Protocol;
}

QString TDSCustomRestConnection::GetRequiredUnitName() const { return QStringLiteral("IPPeerClient"); }

QString TDSCustomRestConnection::MethodPath(const QString& className, const QString& method,
                                            const QStringList& arguments) const
{
    // With UrlPath empty, Context "rezaveza/" and RESTContext "rest/", DSAdmin and
    // GetServerMethods give "/rezaveza/rest/DSAdmin/GetServerMethods".
    QString path = QLatin1Char('/') + pathPart(UrlPath) + pathPart(Context) + pathPart(RESTContext) + className
                   + QLatin1Char('/') + method;
    // Encoding keeps an argument within one path segment: "a/b" is sent as "a%2Fb". An empty
    // argument still adds its slash, so the later ones keep their positions.
    for (const QString& a : arguments) path += QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(a));
    return path;
}

QJsonArray TDSCustomRestConnection::Execute(const QString& className, const QString& method,
                                            const QStringList& arguments)
{
    // OnLogin works on copies. If it returns false, EAbort is thrown before anything is sent, and
    // the stored name and password stay as they were; the same holds when Get throws.
    QString user = UserName, password = Password;
    if (LoginProperties.LoginPrompt && OnLogin && !OnLogin(user, password)) throw EAbort();
    const TDSHTTP::Reply reply =
        http_->Get(DefaultProtocol(), Host, Port, MethodPath(className, method, arguments), user, password, Timeout);
    if (LoginProperties.LoginPrompt && OnLogin) {
        // Logged in: later requests of this connection take these.
        UserName = user;
        Password = password;
        LoginProperties.LoginPrompt = false;
    }
    return RestResultFromReply(reply.status, reply.body, className + QLatin1Char('.') + method);
}

void TDSCustomRestConnection::TestConnection(unsigned)
{
    // The result is dropped: returning without an exception is the success.
    Execute(QStringLiteral("DSAdmin"), QStringLiteral("GetServerMethods"));
}

TPersistentClass TDSCustomRestConnection::Class()
{
    // Built once, at the first call, and kept for the life of the program, so the returned pointer
    // stays valid and can be compared.
    static const TPersistentClassInfo c = [] {
        TPersistentClassInfo info;
        info.ClassName = "TDSCustomRestConnection";
        using C = TDSCustomRestConnection;
        info.Properties.push_back(fieldProp("Host", pkString, &C::Host, QString()));
        info.Properties.push_back(fieldProp("Port", pkInteger, &C::Port, 8080));
        info.Properties.push_back(fieldProp("Protocol", pkString, &C::Protocol, QString()));
        info.Properties.push_back(fieldProp("UrlPath", pkString, &C::UrlPath, QString()));
        info.Properties.push_back(fieldProp("Context", pkString, &C::Context, QStringLiteral("rezaveza/")));
        info.Properties.push_back(fieldProp("RESTContext", pkString, &C::RESTContext, QStringLiteral("rest/")));
        info.Properties.push_back(fieldProp("UserName", pkString, &C::UserName, QString()));
        TPropInfo password = fieldProp("Password", pkString, &C::Password, QString());
        info.Properties.push_back(password);
        info.Properties.push_back(fieldProp("LoginPrompt", pkBoolean, &C::LoginPrompt, true));
        info.Properties.push_back(fieldProp("UniqueId", pkString, &C::UniqueId, QString()));
        TPropInfo event = fieldProp("OnValidatePeerCertificate", pkString, &C::OnValidatePeerCertificate, QString());
        // The field holds a string like the others; this flag and the type name are what mark the
        // property as an event.
        event.IsEvent = true;
        event.TypeName = "TValidateCertificate";
        info.Properties.push_back(event);
        return info;
    }();
    return &c;
}

TPersistentClass TDSRestConnection::Class()
{
    static const TPersistentClassInfo c =
        component<TDSRestConnection>("TDSRestConnection", TDSCustomRestConnection::Class());
    return &c;
}
