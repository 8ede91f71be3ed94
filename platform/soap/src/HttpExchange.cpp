/*
 * Answers a manager's login request and turns an asynchronous Qt reply into a plain HttpOutcome by
 * running a local event loop. The login handler has to be connected before the request is sent;
 * the reply then goes to the wait, which deletes it on both ways out.
 */
#include "HttpExchange.h"

#include <QAuthenticator>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QTimer>

namespace soap::detail {

void offerLoginOnce(QNetworkAccessManager& manager, const QString& user, const QString& password)
{
    QObject::connect(&manager, &QNetworkAccessManager::authenticationRequired,
                     [user, password, asked = false](QNetworkReply*, QAuthenticator* auth) mutable {
                         // With the authenticator left untouched, Qt ends the request with an
                         // authentication error.
                         if (asked || user.isEmpty()) return;
                         asked = true;
                         auth->setUser(user);
                         auth->setPassword(password);
                     });
}

HttpOutcome awaitReply(QNetworkReply* reply, int timeoutMs, qint64 maxBytes)
{
    HttpOutcome out;
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64) {
        // The flag is set before the abort, which emits finished and so ends the loop.
        if (received > maxBytes && !out.tooLarge) {
            out.tooLarge = true;
            reply->abort();
        }
    });
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    // A reply that has already finished emits no further signal, and the loop would then run until
    // the timer fires.
    if (!reply->isFinished()) loop.exec();
    if (!reply->isFinished()) {
        reply->abort();
        delete reply;
        out.noAnswer = true;
        return out;
    }
    out.data = reply->readAll();
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.error = reply->error();
    out.errorText = reply->errorString();
    delete reply;
    return out;
}

} // namespace soap::detail
