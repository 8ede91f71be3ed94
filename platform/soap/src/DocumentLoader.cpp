// The document loader: local files and HTTP(S) through Qt Network.
#include "soap/DocumentLoader.h"

#include <QAuthenticator>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>

namespace soap {

bool IsHttpLocation(const QString& location)
{
    return location.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
           || location.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

QString DisplayLocation(const QString& location)
{
    if (!IsHttpLocation(location)) return location;
    QUrl url(location);
    if (!url.isValid()) return location.section(QLatin1Char('@'), -1);
    url.setUserInfo(QString());
    return url.toString();
}

QByteArray TDocumentLoader::fetch(const QString& location, const QString& referrer)
{
    const bool http = IsHttpLocation(location);
    if (!http && !referrer.isEmpty() && IsHttpLocation(referrer))
        throw EDocumentLoadError(
            QStringLiteral("%1: a document read over HTTP may only refer to HTTP(S) locations").arg(location));
    if (OnFetch) OnFetch(DisplayLocation(location));
    return http ? fetchHttp(location) : fetchFile(location);
}

QByteArray TDocumentLoader::fetchFile(const QString& path)
{
    QString local = path;
    if (local.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) local = QUrl(path).toLocalFile();
    QFile f(local);
    if (!f.open(QIODevice::ReadOnly)) throw EDocumentLoadError(QStringLiteral("%1: %2").arg(path, f.errorString()));
    if (f.size() > MaxBytes)
        throw EDocumentLoadError(QStringLiteral("%1: the document is larger than %2 bytes").arg(path).arg(MaxBytes));
    return f.readAll();
}

namespace {

QNetworkProxy proxyFrom(const QString& text)
{
    if (text.trimmed().isEmpty()) return QNetworkProxy(QNetworkProxy::NoProxy);
    QString t = text.trimmed();
    if (!t.contains(QLatin1String("://"))) t.prepend(QLatin1String("http://"));
    const QUrl url(t);
    return QNetworkProxy(QNetworkProxy::HttpProxy, url.host(), quint16(url.port(8080)));
}

} // namespace

QByteArray TDocumentLoader::fetchHttp(const QString& url)
{
    const QString shown = DisplayLocation(url);
    const int timeout = Timeout > 0 ? Timeout : 30000;
    QUrl target(url);
    QString user = UserName, password = Password;
    if (!target.userName().isEmpty() && user.isEmpty()) {
        user = target.userName();
        password = target.password();
    }
    target.setUserInfo(QString());
    if (!target.isValid() || target.host().isEmpty())
        throw EDocumentLoadError(QStringLiteral("%1: not a valid URL").arg(shown));

    QNetworkAccessManager manager;
    manager.setProxy(proxyFrom(Proxy));
    bool askedOnce = false;
    QObject::connect(&manager, &QNetworkAccessManager::authenticationRequired,
                     [&](QNetworkReply*, QAuthenticator* auth) {
                         // Offered once: a refused login ends as an error.
                         if (askedOnce || user.isEmpty()) return;
                         askedOnce = true;
                         auth->setUser(user);
                         auth->setPassword(password);
                     });
    QNetworkRequest request(target);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(timeout);
    QNetworkReply* reply = manager.get(request);
    QEventLoop loop;
    bool tooLarge = false;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64) {
        if (received > MaxBytes && !tooLarge) {
            tooLarge = true;
            reply->abort();
        }
    });
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(timeout);
    if (!reply->isFinished()) loop.exec();
    if (!reply->isFinished()) {
        reply->abort();
        delete reply;
        throw EDocumentLoadError(QStringLiteral("%1: no answer within %2 ms").arg(shown).arg(timeout));
    }
    const QByteArray data = reply->readAll();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();
    const QString errorText = reply->errorString();
    delete reply;
    if (tooLarge)
        throw EDocumentLoadError(QStringLiteral("%1: the document is larger than %2 bytes").arg(shown).arg(MaxBytes));
    if (error == QNetworkReply::AuthenticationRequiredError || status == 401)
        throw EDocumentLoadError(QStringLiteral("%1: the server refused the login (HTTP 401)").arg(shown));
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
        throw EDocumentLoadError(QStringLiteral("%1: no answer within %2 ms").arg(shown).arg(timeout));
    if (error != QNetworkReply::NoError) {
        // Qt's text names the URL it was given, which holds no user information.
        throw EDocumentLoadError(QStringLiteral("%1: %2").arg(shown, errorText));
    }
    if (data.size() > MaxBytes)
        throw EDocumentLoadError(QStringLiteral("%1: the document is larger than %2 bytes").arg(shown).arg(MaxBytes));
    return data;
}

} // namespace soap
