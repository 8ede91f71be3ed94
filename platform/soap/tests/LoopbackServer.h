// A small HTTP server on a loopback port for the loader's tests: serves
// documents by path, may ask for basic authentication, may keep silent, and
// answers proxy requests (absolute URLs) like direct ones.  It records the
// request lines it got.
#pragma once

#include "kxtest/Ports.h"

#include <QByteArray>
#include <QHostAddress>
#include <QMap>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace soaptest {

class LoopbackServer {
public:
    LoopbackServer()
    {
        ok_ = port_.port() != 0 && server_.listen(QHostAddress::LocalHost, quint16(port_.port()));
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                socket->setParent(&server_);
                QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] { serve(socket); });
            }
        });
    }
    bool ok() const { return ok_; }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/").arg(port_.port()); }
    int port() const { return port_.port(); }

    QMap<QString, QByteArray> documents; // by path ("/main.wsdl")
    QByteArray requiredAuthorization;    // "user:password" when set
    bool silent = false;
    QStringList requestLines;

private:
    void serve(QTcpSocket* socket)
    {
        QByteArray& buffer = pending_[socket];
        buffer += socket->readAll();
        const int end = buffer.indexOf("\r\n\r\n");
        if (end < 0) return;
        const QByteArray head = buffer.left(end);
        buffer.remove(0, end + 4);
        const QList<QByteArray> lines = head.split('\n');
        const QByteArray requestLine = lines.value(0).trimmed();
        requestLines << QString::fromLatin1(requestLine);
        if (silent) return;
        QByteArray authorization;
        for (const QByteArray& l : lines)
            if (l.toLower().startsWith("authorization:")) authorization = l.mid(14).trimmed();
        const QByteArray target = requestLine.split(' ').value(1);
        const QString path =
            target.startsWith('/') ? QString::fromLatin1(target) : QUrl(QString::fromLatin1(target)).path();
        QByteArray status = "200 OK", body, extra;
        if (!requiredAuthorization.isEmpty() && authorization != "Basic " + requiredAuthorization.toBase64()) {
            status = "401 Unauthorized";
            extra = "WWW-Authenticate: Basic realm=\"test\"\r\n";
            body = "login";
        } else if (documents.contains(path)) {
            body = documents.value(path);
        } else {
            status = "404 Not Found";
            body = "none";
        }
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: text/xml\r\nContent-Length: "
                      + QByteArray::number(body.size()) + "\r\n" + extra + "\r\n" + body);
    }

    kxtest::ReservedPort port_;
    QTcpServer server_;
    QMap<QTcpSocket*, QByteArray> pending_;
    bool ok_ = false;
};

} // namespace soaptest
