// The package as the host loads it: the host executable over the package
// folder, headless, reports connectionprofiles loaded after
// remoteagentclient, with what its unit registered.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

namespace {

// Runs the real host as a child process and judges it by its text report alone. KX_BUILD_DIR has
// to name the build folder, since both the host path and the package folder are formed from it.
TEST(ConnectionProfilesPackage, TheHostLoadsItAndItsUnitRegisters)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    p.setProcessEnvironment(env);
    const QString build = qEnvironmentVariable("KX_BUILD_DIR");
    p.start(build + "/bin/kpxhost", {"--report", "--packages", build + "/bin/packages"});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QString err = QString::fromUtf8(p.readAllStandardError());
    ASSERT_EQ(p.exitCode(), 0) << qPrintable(err);
    const qsizetype agent = out.indexOf("remoteagentclient: registered");
    // The match takes in the whole "requires" line, so it also fails when the report lists a
    // further package there.
    const qsizetype profiles = out.indexOf("connectionprofiles: registered\n  requires: remoteagentclient\n");
    ASSERT_GE(agent, 0) << qPrintable(out);
    // indexOf gives -1 for a missing text, so the check on agent has to come first.
    ASSERT_GT(profiles, agent) << qPrintable(out);
    // Cut at the next blank line, so that a class name in another package's section does not
    // count.
    const QString section = out.mid(profiles, out.indexOf("\n\n", profiles) - profiles);
    EXPECT_TRUE(section.contains("TRemoteProfileAddInEnvironmentOptions")) << qPrintable(section);
    EXPECT_FALSE(err.contains("connectionprofiles")) << qPrintable(err);
}

} // namespace
