// A stand-in for the console of a running emulator: a line-based TCP
// service that greets with a banner and "OK" and answers "avd name" with
// the virtual device's name.
//
//   fakeemuconsole --name <avd name> [--silent]
//
// Listens on a free port of all local addresses and prints "PORT <n>" on
// standard output once it listens.  With --silent it accepts connections
// but never writes (a console that does not answer).  It ends after a
// minute, or when its standard input closes.
#include <QCoreApplication>
#include <QHostAddress>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>

#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString name;
    bool silent = false;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--name") && i + 1 < args.size()) name = args[++i];
        else if (args[i] == QLatin1String("--silent")) silent = true;
    }

    QTcpServer server;
    if (!server.listen(QHostAddress::Any, 0)) {
        std::fprintf(stderr, "cannot listen: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* s = server.nextPendingConnection()) {
            QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            if (silent) continue;
            s->write("Android Console: type 'help' for a list of commands\r\nOK\r\n");
            QObject::connect(s, &QTcpSocket::readyRead, s, [s, name] {
                while (s->canReadLine()) {
                    const QByteArray line = s->readLine().trimmed();
                    if (line == "avd name") {
                        s->write(name.toUtf8() + "\r\nOK\r\n");
                    } else if (line == "quit" || line == "exit") {
                        s->disconnectFromHost();
                        return;
                    } else {
                        s->write("KO: unknown command, try 'help'\r\n");
                    }
                }
            });
        }
    });

    std::printf("PORT %d\n", int(server.serverPort()));
    std::fflush(stdout);

    QSocketNotifier stdinWatch(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&stdinWatch, &QSocketNotifier::activated, [&] {
        char c;
        if (::read(STDIN_FILENO, &c, 1) <= 0) app.quit();
    });
    QTimer::singleShot(60000, &app, &QCoreApplication::quit);
    return app.exec();
}
