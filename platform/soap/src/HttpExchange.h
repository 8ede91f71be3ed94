// One HTTP exchange as the document loader and the UDDI client make it:
// a login offered once, a reply awaited with a time-out and a size limit.
#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QString>

class QNetworkAccessManager;

namespace soap::detail {

// Offers `user` and `password` on the first login request of `manager` only,
// so a refused login ends as an error instead of asking again.
void offerLoginOnce(QNetworkAccessManager& manager, const QString& user, const QString& password);

struct HttpOutcome {
    QByteArray data;
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorText;
    bool tooLarge = false; // aborted past maxBytes
    bool noAnswer = false; // not finished within timeoutMs
};

// Waits for `reply` (taking it over and freeing it), aborting it when more
// than `maxBytes` arrive or when it has not finished within `timeoutMs`.
HttpOutcome awaitReply(QNetworkReply* reply, int timeoutMs, qint64 maxBytes);

} // namespace soap::detail
