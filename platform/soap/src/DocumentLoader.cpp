// The document loader: local files and HTTP(S) through Qt Network.
#include "soap/DocumentLoader.h"

#include "HttpExchange.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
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
    // Without this test a document from a server could pull in local files by naming their paths.
    // An empty referrer skips it.
    if (!http && !referrer.isEmpty() && IsHttpLocation(referrer))
        throw EDocumentLoadError(
            QStringLiteral("%1: a document read over HTTP may only refer to HTTP(S) locations").arg(location));
    // Called before the read, so it also reports locations whose fetch then fails.
    if (OnFetch) OnFetch(DisplayLocation(location));
    return http ? fetchHttp(location) : fetchFile(location);
}

QByteArray TDocumentLoader::fetchFile(const QString& path)
{
    QString local = path;
    if (local.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) local = QUrl(path).toLocalFile();
    QFile f(local);
    if (!f.open(QIODevice::ReadOnly)) throw EDocumentLoadError(QStringLiteral("%1: %2").arg(path, f.errorString()));
    // Tested before reading, so an oversized file is not loaded into memory; exactly MaxBytes
    // still passes.
    if (f.size() > MaxBytes)
        throw EDocumentLoadError(QStringLiteral("%1: the document is larger than %2 bytes").arg(path).arg(MaxBytes));
    return f.readAll();
}

namespace {

QNetworkProxy proxyFrom(const QString& text)
{
    // NoProxy is set explicitly, since a default QNetworkProxy would let the application's proxy
    // apply.
    if (text.trimmed().isEmpty()) return QNetworkProxy(QNetworkProxy::NoProxy);
    QString t = text.trimmed();
    // Without a scheme QUrl would read the host of "proxy:3128" as the scheme. A text without a
    // port gets 8080.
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
    // A login in the URL counts only when UserName is empty, and then name and password both come
    // from the URL, so the two sources never mix.
    if (!target.userName().isEmpty() && user.isEmpty()) {
        user = target.userName();
        password = target.password();
    }
    target.setUserInfo(QString());
    if (!target.isValid() || target.host().isEmpty())
        throw EDocumentLoadError(QStringLiteral("%1: not a valid URL").arg(shown));

    QNetworkAccessManager manager;
    manager.setProxy(proxyFrom(Proxy));
    detail::offerLoginOnce(manager, user, password);
    QNetworkRequest request(target);
    // Redirects are followed, except those from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(timeout);
    const detail::HttpOutcome got = detail::awaitReply(manager.get(request), timeout, MaxBytes);
    if (got.noAnswer) throw EDocumentLoadError(QStringLiteral("%1: no answer within %2 ms").arg(shown).arg(timeout));
    const QByteArray& data = got.data;
    const int status = got.status;
    const QNetworkReply::NetworkError error = got.error;
    const QString& errorText = got.errorText;
    // Must come before the test for OperationCanceledError: the abort for size ends with that same
    // error and would be reported as a time-out.
    if (got.tooLarge)
        throw EDocumentLoadError(QStringLiteral("%1: the document is larger than %2 bytes").arg(shown).arg(MaxBytes));
    if (error == QNetworkReply::AuthenticationRequiredError || status == 401)
        throw EDocumentLoadError(QStringLiteral("%1: the server refused the login (HTTP 401)").arg(shown));
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
        throw EDocumentLoadError(QStringLiteral("%1: no answer within %2 ms").arg(shown).arg(timeout));
    if (error != QNetworkReply::NoError) {
        // Qt's text names the URL it was given, which holds no user information.
        throw EDocumentLoadError(QStringLiteral("%1: %2").arg(shown, errorText));
    }
    // The progress count may differ from the number of bytes read, so the body itself is measured
    // too.
    if (data.size() > MaxBytes)
        throw EDocumentLoadError(QStringLiteral("%1: the document is larger than %2 bytes").arg(shown).arg(MaxBytes));
    return data;
}

} // namespace soap
