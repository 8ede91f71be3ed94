// The stand-alone classic explorer run as a user runs it, offscreen: it loads
// the explorer package, shows its window over the registered roots, keeps
// the window state under its own settings key and ends with the loader's
// message when the package's definition file is of another version.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QTemporaryDir>

namespace {

struct ExplorerRun {
    int exitCode = -1;
    QString err;
};

ExplorerRun runExplorer(const QProcessEnvironment& extra, const QString& settingsFile)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KPX_SETTINGS_FILE"), settingsFile);
    env.insert(extra);
    p.setProcessEnvironment(env);
    p.start(qEnvironmentVariable("KX_RUDEXPLORER_EXE"), {});
    ExplorerRun r;
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

TEST(RudExplorer, ShowsItsWindowAndKeepsItsState)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString settings = dir.filePath(QStringLiteral("settings.json"));
    const QString shot = dir.filePath(QStringLiteral("explorer.png"));
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("RUDEXPLORER_SCREENSHOT"), shot);
    extra.insert(QStringLiteral("KPX_VQE_CONFIG"), dir.filePath(QStringLiteral("vqe.cfg")));
    const ExplorerRun r = runExplorer(extra, settings);
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    QImage picture(shot);
    ASSERT_FALSE(picture.isNull());
    EXPECT_GE(picture.width(), 640);
    QSet<QRgb> colours;
    for (int y = 0; y < picture.height(); y += 7)
        for (int x = 0; x < picture.width(); x += 7) colours.insert(picture.pixel(x, y));
    EXPECT_GT(colours.size(), 3) << "a blank window";
    // The state went to the program's own key when the window closed.
    QFile f(settings);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("ClassicExplorer")) << text.constData();
    EXPECT_TRUE(text.contains("RuD.ViewRoot")) << text.constData();
}

TEST(RudExplorer, ADefinitionFileOfAnotherVersionEndsWithTheLoadersMessage)
{
    // The package is loaded from a folder of its own, beside a definition
    // file of another version.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString package = qEnvironmentVariable("KX_RUDEXPLORER_PACKAGE");
    const QString copy = dir.filePath(QFileInfo(package).fileName());
    ASSERT_TRUE(QFile::copy(package, copy));
    QFile original(QFileInfo(package).absoluteDir().filePath(QStringLiteral("RuD.DbI")));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    QByteArray definitions = original.readAll();
    definitions.replace("RuDVersion=3.00", "RuDVersion=9.99");
    QFile bad(dir.filePath(QStringLiteral("RuD.DbI")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(definitions);
    bad.close();
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("LD_LIBRARY_PATH"), dir.path());
    extra.insert(QStringLiteral("RUDEXPLORER_CLOSE_WHEN_IDLE"), QStringLiteral("1"));
    // The version check's message box, answered without a person, is
    // written to stderr too.
    extra.insert(QStringLiteral("KPX_LOG_STDERR"), QStringLiteral("1"));
    const ExplorerRun r = runExplorer(extra, dir.filePath(QStringLiteral("settings.json")));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("rudexplorer: cannot load the explorer package"))) << qPrintable(r.err);
    EXPECT_TRUE(r.err.contains(QStringLiteral("version mismatch"))) << qPrintable(r.err);
}

} // namespace
