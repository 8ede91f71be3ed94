// The host executable run as a user would run it, headless.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

// The tests start the host executable named by KX_HOST_EXE as a child process through runHost,
// point it at a folder of fixture packages below KX_FIXTURE_DIR or at one made for the purpose,
// and compare the exit code and the text of its two output streams with fixed pieces. Nothing of
// the host is linked in, so its printed text is the interface under test, and a change of wording
// or line order there shows up here. The exit code starts at -1, which a run that does not finish
// keeps, so the check for 0 then fails.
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
    // Half a minute is the limit. The wait also fails when the program could not be started. After
    // the kill, the second wait lets the process end before QProcess is destroyed, and the result
    // goes back with -1 and empty texts.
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
    // One package failing does not make the run fail: the report is still complete and the code
    // stays 0.
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Packages: 3 loaded, 1 failed"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("fxbase: registered\n  service: FxBaseService\n")))
        << r.out.toStdString();
    // The piece spans several lines on purpose: it matches only when the requirement and the menu
    // item directly follow the package's own line, in this order.
    EXPECT_TRUE(r.out.contains(QStringLiteral("fxmiddle: registered\n  requires: fxbase\n  menu item: FxMiddleItem\n")))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("fxfailinit: failed\n  error: Initialize failed:")))
        << r.out.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("error: fxfailinit: Initialize failed"))) << r.err.toStdString();
    // What the packages made of the host: no package here adds a platform
    // or a personality, so the host's own platform is all there is.
    EXPECT_TRUE(
        r.out.contains(QStringLiteral("Platforms:\n  Win32 \"Windows 32-bit\" (host)\nPersonalities:\nServices:\n"
                                      "  FxBaseService (fxbase)\n")))
        << r.out.toStdString();
}

TEST(HostReport, TimingListsEveryPhase)
{
    const HostRun r =
        runHost({QStringLiteral("--timing"), QStringLiteral("--packages"), qEnvironmentVariable("KX_FIXTURE_DIR")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The needles stop short of the measured times, which differ from run to run. The count of 4
    // files is the 3 loaded packages plus the 1 failed one of the same folder.
    for (const char* needle : {"fxbase: registered (load ", "package information: ", " ms (4 files)\n",
                               "dependency order: ", "load and initialize: ", "registration: ", "main-form-created: ",
                               "start-up total: ", "fxbase: finalize ", "shutdown total: "})
        EXPECT_TRUE(r.out.contains(QLatin1String(needle))) << needle << "\n" << r.out.toStdString();
}

TEST(HostReport, WhatAPackageLeavesRegisteredIsTakenAwayWithAWarning)
{
    const HostRun r =
        runHost({QStringLiteral("--packages"), qEnvironmentVariable("KX_FIXTURE_DIR") + QStringLiteral("/leaky")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("fxleaky: registered\n  service: FxLeakyService\n")))
        << r.out.toStdString();
    // Its menu item went with the host's main menu, before its Finalize.
    EXPECT_TRUE(
        r.err.contains(QStringLiteral("Package fxleaky left registrations behind; removed: service FxLeakyService, "
                                      "notifier FxFixtures::TFxNotifier, action FxLeakyAction\n")))
        << r.err.toStdString();
}

TEST(HostReport, DamagedFileIsNamedAndTheRestLoads)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fixtures = qEnvironmentVariable("KX_FIXTURE_DIR");
    ASSERT_TRUE(QFile::copy(fixtures + QStringLiteral("/fxother.so"), dir.filePath(QStringLiteral("fxother.so"))));
    QFile base(fixtures + QStringLiteral("/fxbase.so"));
    ASSERT_TRUE(base.open(QIODevice::ReadOnly));
    QFile cut(dir.filePath(QStringLiteral("cut.so")));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // Only the first third is copied, so the ELF header at the start is kept while the section
    // table, which normally lies near the end of a library, is cut off.
    cut.write(base.read(base.size() / 3));
    cut.close();
    const HostRun r = runHost({QStringLiteral("--packages"), dir.path()});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("fxother: registered"))) << r.out.toStdString();
    EXPECT_TRUE(
        r.err.contains(QStringLiteral("error: ") + cut.fileName() + QStringLiteral(": damaged: the section table ")))
        << r.err.toStdString();
}

TEST(HostReport, MissingFolderIsAnEmptyReport)
{
    const HostRun r = runHost({QStringLiteral("--packages"), QStringLiteral("/nonexistent/folder")});
    // A folder that does not exist counts as one without packages, not as an error.
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("Packages: 0 loaded, 0 failed"))) << r.out.toStdString();
}

} // namespace
