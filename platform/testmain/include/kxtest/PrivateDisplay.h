// A private X display from Xvfb for tests that need a real X server: Xvfb
// picks a free display and reports its number on a descriptor.  The name
// is empty when Xvfb is not installed or cannot start; the server ends
// with the object.
#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <fcntl.h>
#include <unistd.h>

namespace kxtest {

class PrivateDisplay {
public:
    explicit PrivateDisplay(const QString& Screen = QStringLiteral("1280x900x24"))
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) return;
        int fds[2];
        if (pipe(fds) != 0) return;
        server_.setProgram(xvfb);
        server_.setArguments({QStringLiteral("-displayfd"), QString::number(fds[1]), QStringLiteral("-screen"),
                              QStringLiteral("0"), Screen, QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        server_.setChildProcessModifier([fd = fds[1]] { fcntl(fd, F_SETFD, 0); });
        server_.start();
        ::close(fds[1]);
        if (server_.waitForStarted(5000)) {
            QByteArray number;
            char ch = 0;
            while (::read(fds[0], &ch, 1) == 1 && ch != '\n') number += ch;
            if (!number.isEmpty()) name_ = QStringLiteral(":") + QString::fromLatin1(number);
        }
        ::close(fds[0]);
    }
    ~PrivateDisplay()
    {
        if (server_.state() == QProcess::NotRunning) return;
        server_.terminate();
        server_.waitForFinished(5000);
    }
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;
    // ":<number>", or empty.
    QString name() const { return name_; }

private:
    QProcess server_;
    QString name_;
};

} // namespace kxtest
