// The stand-alone workspace run as a user would run it, offscreen: it loads
// the translation package and the two translators of the package folder,
// passes its command line through (translator mode keeps its settings under
// its own key) and exits with the window's code.  Under Xvfb it saves a
// picture of its main window in the build folder for a person to look at.
#include <gtest/gtest.h>

#include "kxtest/PrivateDisplay.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <QStandardPaths>

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

// Runs the workspace program as a separate process and judges it by its exit code, its error
// output, the JSON settings file and a saved picture. Two tests start it offscreen through runDesk
// and read the settings back with keyValues; the third starts it on a private X display and
// examines the picture. Each test hands over a settings file in a fresh temporary folder, so no
// run sees the state of another. The program's path comes from KX_POLYXDESK_EXE and the picture
// folder from KX_SCREENSHOT_DIR.
struct DeskRun {
    int exitCode = -1;
    QString err;
};

// exitCode tells the endings apart: the program's own code after a normal exit, -2 after a crash,
// -1 when it did not start or was still running after 60 seconds. With -1, err stays empty, since
// the output is read only from a finished run.
DeskRun runDesk(const QStringList& args, const QString& settingsFile)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("KPX_PACKAGE_DIR")); // the package folder beside the program
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Nobody is there to close the window, and a run that stayed open would use up the 60 seconds
    // below.
    env.insert(QStringLiteral("POLYXDESK_CLOSE_WHEN_IDLE"), QStringLiteral("1"));
    env.insert(QStringLiteral("KPX_SETTINGS_FILE"), settingsFile);
    p.setProcessEnvironment(env);
    p.start(qEnvironmentVariable("KX_POLYXDESK_EXE"), args);
    DeskRun r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// The values of one key of the settings file ("A\B\C"), by name.
QJsonObject keyValues(const QString& settingsFile, const QString& path)
{
    QFile f(settingsFile);
    // A missing file gives an empty object, just as a missing key does, so callers look for
    // emptiness and not for an error.
    if (!f.open(QIODevice::ReadOnly)) return {};
    QJsonObject node = QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("root")).toObject();
    // Goes down one level for each part, so "A\B\C" takes three steps. Names are compared whole
    // and without regard to case, which keeps 26.0 apart from 26.01; of two keys with the same
    // name the later one wins.
    for (const QString& part : path.split(QLatin1Char('\\'), Qt::SkipEmptyParts)) {
        QJsonObject next;
        for (const auto& k : node.value(QStringLiteral("keys")).toArray())
            if (k.toObject().value(QStringLiteral("name")).toString().compare(part, Qt::CaseInsensitive) == 0)
                next = k.toObject();
        if (next.isEmpty()) return {};
        node = next;
    }
    QJsonObject values;
    for (const auto& v : node.value(QStringLiteral("values")).toArray())
        values.insert(v.toObject().value(QStringLiteral("name")).toString(),
                      v.toObject().value(QStringLiteral("data")));
    return values;
}

const QString kStandAloneKey = QStringLiteral("Software\\Vantrel\\QDK\\26.0");
const QString kTranslatorKey = QStringLiteral("Software\\Vantrel\\QDK\\26.01");

TEST(Polyxdesk, RunsOffscreenLoadsTheDefaultTranslatorsAndExitsWithTheWindowsCode)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString settings = dir.filePath(QStringLiteral("settings.json"));
    const DeskRun r = runDesk({}, settings);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("load failed"))) << r.err.toStdString();
    const QJsonObject v = keyValues(settings, kStandAloneKey);
    ASSERT_FALSE(v.isEmpty()) << "the window wrote no settings";
    // toInt() gives 0 for anything that is not a JSON number, so a count stored as text fails here
    // too.
    EXPECT_EQ(v.value(QStringLiteral("TranslatorCount")).toInt(), 2);
    EXPECT_TRUE(v.value(QStringLiteral("Translator0")).toString().endsWith(QStringLiteral("formfiletranslator.kpl")))
        << v.value(QStringLiteral("Translator0")).toString().toStdString();
    EXPECT_TRUE(v.value(QStringLiteral("Translator1")).toString().endsWith(QStringLiteral("resscripttranslator.kpl")));
    EXPECT_TRUE(keyValues(settings, kTranslatorKey).isEmpty());
}

TEST(Polyxdesk, TheCommandLineReachesTheWorkspace)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString settings = dir.filePath(QStringLiteral("settings.json"));
    const DeskRun r = runDesk({QStringLiteral("-t")}, settings);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(keyValues(settings, kTranslatorKey).value(QStringLiteral("TranslatorCount")).toInt(), 2)
        << "translator mode keeps its settings under its own key";
    // Undefined means that the key or the value is absent; a stored count of 0 would still fail.
    EXPECT_TRUE(keyValues(settings, kStandAloneKey).value(QStringLiteral("TranslatorCount")).isUndefined());
}

using kxtest::PrivateDisplay;

TEST(PolyxdeskXvfb, SavesAPictureOfTheMainWindowThatIsNotBlank)
{
    PrivateDisplay display;
    if (display.name().isEmpty()) GTEST_SKIP() << "needs Xvfb (Debian package xvfb)";
    const QString folder = qEnvironmentVariable("KX_SCREENSHOT_DIR");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString png = QDir(folder).filePath(QStringLiteral("polyxdesk-main.png"));
    // A picture left by an earlier run could otherwise pass the checks below although this run
    // saved none.
    QFile::remove(png);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Declared after display and dir, so it is destroyed before them: if an assertion leaves the
    // test early, the program is ended while its folder still exists.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display.name());
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("POLYXDESK_SCREENSHOT"), png);
    env.insert(QStringLiteral("KPX_SETTINGS_FILE"), dir.filePath(QStringLiteral("settings.json")));
    p.setProcessEnvironment(env);
    p.start(qEnvironmentVariable("KX_POLYXDESK_EXE"), {});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    const QImage image(png);
    ASSERT_FALSE(image.isNull()) << "no picture at " << png.toStdString();
    EXPECT_GE(image.width(), 200);
    EXPECT_GE(image.height(), 150);
    // Not blank: a window with its menus, tool bar, pages and lists shows
    // many colours, text among them.
    QSet<QRgb> colours;
    // Every second pixel each way is enough: a picture of 200 by 150 still gives 100 * 75 = 7500
    // samples.
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 8) << "the picture is blank: " << png.toStdString();
}

} // namespace
