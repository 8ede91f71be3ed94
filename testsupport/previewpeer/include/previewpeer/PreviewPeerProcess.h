// The preview app (testsupport/previewpeer) as a child process of a test.
// Its password goes in a file of the test's private folder, never on the
// command line; the forms it gets land in formFolder().  The test's own
// event loop keeps running while it waits for the peer's lines, so a
// server in the test process answers meanwhile.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <functional>

#include <sys/prctl.h>

class PreviewPeerProcess {
public:
    PreviewPeerProcess(int discoveryPort, const QString& password, const QStringList& extra = {})
    {
        QFile f(dir_.filePath(QStringLiteral("password")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        f.write(password.toUtf8());
        f.close();
        QStringList args = {QStringLiteral("--port"),          QString::number(discoveryPort),
                            QStringLiteral("--password-file"), f.fileName(),
                            QStringLiteral("--out"),           formFolder()};
        args << extra;
        proc_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        proc_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        proc_.start(qEnvironmentVariable("KX_PREVIEW_PEER"), args);
        EXPECT_TRUE(proc_.waitForStarted(30000)) << qPrintable(qEnvironmentVariable("KX_PREVIEW_PEER"));
    }
    ~PreviewPeerProcess() { stop(); }
    PreviewPeerProcess(const PreviewPeerProcess&) = delete;
    PreviewPeerProcess& operator=(const PreviewPeerProcess&) = delete;

    QString formFolder() const { return dir_.filePath(QStringLiteral("forms")); }
    QByteArray form(int n) const
    {
        QFile f(QDir(formFolder()).filePath(QStringLiteral("form-%1.bin").arg(n)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    const QStringList& lines() const { return lines_; }
    // Lines starting with the prefix, as far as they came.
    QStringList linesStartingWith(const QString& prefix)
    {
        pump();
        QStringList r;
        for (const QString& l : lines_)
            if (l.startsWith(prefix)) r << l;
        return r;
    }
    // Runs the event loop until `done` holds (the peer's output read
    // meanwhile); false after the deadline.
    bool waitUntil(const std::function<bool()>& done, int ms = 20000)
    {
        QDeadlineTimer deadline(ms);
        for (;;) {
            pump();
            if (done()) return true;
            if (deadline.hasExpired()) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(2);
        }
    }
    bool waitForLine(const QString& prefix, int count = 1, int ms = 20000)
    {
        return waitUntil([&] { return linesStartingWith(prefix).size() >= count; }, ms);
    }
    void send(const QString& command)
    {
        proc_.write((command + QLatin1Char('\n')).toUtf8());
        proc_.waitForBytesWritten(5000);
    }
    bool running() const { return proc_.state() != QProcess::NotRunning; }

    void stop()
    {
        if (proc_.state() == QProcess::NotRunning) return;
        proc_.terminate();
        if (!proc_.waitForFinished(10000)) {
            proc_.kill();
            proc_.waitForFinished(10000);
        }
    }

private:
    void pump()
    {
        proc_.waitForReadyRead(0);
        while (proc_.canReadLine()) lines_ << QString::fromUtf8(proc_.readLine()).trimmed();
    }

    QTemporaryDir dir_;
    QProcess proc_;
    QStringList lines_;
};
