// The host executable run as a user would run it, headless.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

namespace {

struct HostRun {
    int exitCode = -1;
    QString out, err;
};

HostRun runHost(const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    p.setProcessEnvironment(env);
    p.start(qEnvironmentVariable("KX_HOST_EXE"), args);
    HostRun r;
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

TEST(HostReport, HeadlessReportNamesPackagesRegistrationsAndFailures)
{
    const HostRun r = runHost({QStringLiteral("--packages"), qEnvironmentVariable("KX_FIXTURE_DIR")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Packages: 3 loaded, 1 failed"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("fxbase: registered\n  service: FxBaseService\n"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("fxmiddle: registered\n  requires: fxbase\n  menu item: FxMiddleItem\n"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("fxfailinit: failed\n  error: Initialize failed:"))) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("error: fxfailinit: Initialize failed"))) << r.err.toStdString();
}

TEST(HostReport, TimingListsEveryPhase)
{
    const HostRun r = runHost({QStringLiteral("--timing"), QStringLiteral("--packages"), qEnvironmentVariable("KX_FIXTURE_DIR")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    for (const char* needle : {"fxbase: registered (load ", "main-form-created: ", "start-up total: ", "fxbase: finalize ", "shutdown total: "})
        EXPECT_TRUE(r.out.contains(QLatin1String(needle))) << needle << "\n" << r.out.toStdString();
}

TEST(HostReport, MissingFolderIsAnEmptyReport)
{
    const HostRun r = runHost({QStringLiteral("--packages"), QStringLiteral("/nonexistent/folder")});
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("Packages: 0 loaded, 0 failed"))) << r.out.toStdString();
}

} // namespace
