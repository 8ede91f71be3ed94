// The profile service's run behind the host's progress form under a real X
// server (Xvfb): the form is a modal window titled "Run" that the server
// maps, the run is made while it is up, and the form goes afterwards.
#include "RemoteOpsTestSupport.h"

#include "kxtest/PrivateDisplay.h"

#include <QProcess>
#include <QThread>

namespace {

using namespace remoteops;

class RemoteProfileXvfbTest : public RemoteOpsTest {};

TEST_F(RemoteProfileXvfbTest, TheRunShowsTheHostsProgressFormOnTheDisplay)
{
    const QString shot = QDir(qEnvironmentVariable("KX_BUILD_DIR")).filePath(QStringLiteral("bin/runform_shot"));
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() || !QFileInfo::exists(shot))
        GTEST_SKIP() << "needs Xvfb (Debian package xvfb) and runform_shot";
    const kxtest::PrivateDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb gave no display";
    auto agent = startAgent({{"password", QStringLiteral("form-Pa55")}});
    const QString marker = dir_.filePath(QStringLiteral("ran-under-x"));

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display.name());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The X platform's session-bus library keeps a block that LeakSanitizer
    // can name by no module of ours: the shot program does not look for
    // leaks (the service's own code does, in this suite's other cases).
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               asan + (asan.isEmpty() ? QString() : QStringLiteral(":")) + QStringLiteral("detect_leaks=0"));
    child.setProcessEnvironment(env);
    child.start(shot, {QString::number(agent->port()), QStringLiteral("form-Pa55"), marker});
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().constData();
    const QStringList lines =
        QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 3) << qPrintable(lines.join('|'));
    EXPECT_EQ(lines.first(), QStringLiteral("shown Run modal=1")) << qPrintable(lines.join('|'));
    EXPECT_TRUE(lines.contains(QStringLiteral("exposed"))) << qPrintable(lines.join('|'));
    const QStringList results = lines.filter(QStringLiteral("result "));
    ASSERT_EQ(results.size(), 1) << qPrintable(lines.join('|'));
    EXPECT_TRUE(results[0].startsWith(QStringLiteral("result 1 pid="))) << qPrintable(results[0]);
    EXPECT_GT(results[0].section(QLatin1Char('='), 1).toInt(), 0);
    EXPECT_EQ(lines.last(), QStringLiteral("closed"));
    // The program ran on the agent.
    for (int i = 0; i < 100 && !QFileInfo::exists(marker); ++i) QThread::msleep(50);
    EXPECT_TRUE(QFileInfo::exists(marker));
}

} // namespace
