// The UDDI inquiry stub (testsupport/uddistub) as a child process of a
// test, listening on a loopback port reserved for it.  url() is its inquiry
// endpoint; the stub's canned data are described in its main.cpp.
#pragma once

#include "kxtest/Ports.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>

#include <csignal>

#include <sys/prctl.h>

class UddiStubProcess {
public:
    UddiStubProcess()
    {
        if (port_.port() == 0) {
            ADD_FAILURE() << "no loopback port could be reserved";
            return;
        }
        proc_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        proc_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        proc_.start(qEnvironmentVariable("KX_UDDI_STUB"), {QStringLiteral("--port"), QString::number(port_.port())});
        EXPECT_TRUE(proc_.waitForStarted(30000)) << qPrintable(qEnvironmentVariable("KX_UDDI_STUB"));
        while (!proc_.canReadLine() && proc_.waitForReadyRead(30000)) {
        }
        ready_ = proc_.readLine().trimmed().toInt() == port_.port();
        EXPECT_TRUE(ready_) << "the UDDI stub did not start";
    }
    ~UddiStubProcess()
    {
        if (proc_.state() == QProcess::NotRunning) return;
        proc_.terminate();
        if (!proc_.waitForFinished(10000)) {
            proc_.kill();
            proc_.waitForFinished(10000);
        }
    }
    UddiStubProcess(const UddiStubProcess&) = delete;
    UddiStubProcess& operator=(const UddiStubProcess&) = delete;

    bool ready() const { return ready_; }
    int port() const { return port_.port(); }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_.port()); }
    QString url() const { return base() + QStringLiteral("/inquire"); }

private:
    kxtest::ReservedPort port_;
    QProcess proc_;
    bool ready_ = false;
};
