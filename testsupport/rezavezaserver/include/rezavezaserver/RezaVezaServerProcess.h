// The RezaVeza test server (testsupport/rezavezaserver) as a child process
// of a test: its user, its password (handed over in a file of the test's
// private folder, never on the command line) and, optionally, the SQLite
// database its connection method reaches.  Its REST face listens on a
// reserved loopback port (httpPort()); extra arguments (--http-root,
// --http-metadata-file) go to the program as given.
#pragma once

#include "kxtest/Ports.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

#include <sys/prctl.h>

class RezaVezaServerProcess {
public:
    explicit RezaVezaServerProcess(const QString& database = {}, QString user = QStringLiteral("kxuser"),
                                   QString password = QStringLiteral("kx-pass-1"), const QStringList& extra = {})
        : user_(std::move(user)), password_(std::move(password))
    {
        QFile f(dir_.filePath(QStringLiteral("password")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        f.write(password_.toUtf8());
        f.close();
        QStringList args = {QStringLiteral("--user"), user_, QStringLiteral("--password-file"), f.fileName()};
        if (!database.isEmpty()) args << QStringLiteral("--database") << database;
        if (httpPort_.port() > 0) args << QStringLiteral("--http-port") << QString::number(httpPort_.port());
        args << extra;
        proc_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        proc_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        proc_.start(qEnvironmentVariable("KX_REZAVEZA_SERVER"), args);
        EXPECT_TRUE(proc_.waitForStarted(30000)) << qPrintable(qEnvironmentVariable("KX_REZAVEZA_SERVER"));
        while (!proc_.canReadLine() && proc_.waitForReadyRead(30000)) {
        }
        port_ = proc_.readLine().trimmed().toInt();
        EXPECT_GT(port_, 0);
    }
    ~RezaVezaServerProcess() { stop(); }
    RezaVezaServerProcess(const RezaVezaServerProcess&) = delete;
    RezaVezaServerProcess& operator=(const RezaVezaServerProcess&) = delete;

    int port() const { return port_; }
    // The REST face's port; 0 when none could be reserved.
    int httpPort() const { return httpPort_.port(); }
    const QString& user() const { return user_; }
    const QString& password() const { return password_; }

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
    kxtest::ReservedPort httpPort_;
    QTemporaryDir dir_;
    QProcess proc_;
    QString user_;
    QString password_;
    int port_ = 0;
};
