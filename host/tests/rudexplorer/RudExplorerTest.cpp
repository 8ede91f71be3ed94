// The stand-alone classic explorer run as a user runs it, offscreen: it loads
// the explorer package, shows its window over the registered roots, keeps
// the window state under its own settings key and ends with the loader's
// message when the package's definition file is of another version.
#include "kxtest/PrivateDisplay.h"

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

// Runs the program offscreen, or on the X display named.
ExplorerRun runExplorer(const QProcessEnvironment& extra, const QString& settingsFile,
                        const QString& display = QString())
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    if (display.isEmpty()) {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    } else {
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    }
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

// How many colours a part of the picture has, sampled on a grid.
int coloursIn(const QImage& picture, const QRect& part)
{
    QSet<QRgb> colours;
    for (int y = part.top(); y <= part.bottom(); y += 5)
        for (int x = part.left(); x <= part.right(); x += 5) colours.insert(picture.pixel(x, y));
    return int(colours.size());
}

TEST(RudExplorer, UnderXTheWindowShowsATablesRowsBesideTheTree)
{
    kxtest::PrivateDisplay display;
    if (display.name().isEmpty()) GTEST_SKIP() << "Xvfb is not installed or cannot start";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // An SQLite alias "Shop" with a table of two rows, in the engine's own
    // configuration file.
    const QString db = dir.filePath(QStringLiteral("shop.sqlite"));
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {db});
    sqlite.write("CREATE TABLE orders (id INTEGER PRIMARY KEY, total NUMERIC);\n"
                 "INSERT INTO orders (total) VALUES (12.5), (7);\n");
    sqlite.closeWriteChannel();
    ASSERT_TRUE(sqlite.waitForFinished(60000));
    ASSERT_EQ(sqlite.exitCode(), 0) << sqlite.readAllStandardError().constData();
    const QString config = dir.filePath(QStringLiteral("vqe.cfg"));
    QFile cfg(config);
    ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
    cfg.write("[DATABASES\\Shop\\DB INFO]\nTYPE=SQLITE\n[DATABASES\\Shop\\DB OPEN]\nDATABASE NAME="
              + QFile::encodeName(db) + "\n");
    cfg.close();
    cfg.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const QString shot = dir.filePath(QStringLiteral("explorer.png"));
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("KPX_VQE_CONFIG"), config);
    extra.insert(QStringLiteral("RUDEXPLORER_SHOW"), QStringLiteral("Shop/Tables/orders"));
    extra.insert(QStringLiteral("RUDEXPLORER_PAGE"), QStringLiteral("Data"));
    extra.insert(QStringLiteral("RUDEXPLORER_SCREENSHOT"), shot);
    const ExplorerRun r = runExplorer(extra, dir.filePath(QStringLiteral("settings.json")), display.name());
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    EXPECT_TRUE(r.err.contains(QStringLiteral("showing //Databases/Shop/Tables/orders on Data"))) << qPrintable(r.err);
    const QImage picture(shot);
    ASSERT_FALSE(picture.isNull());
    EXPECT_GE(picture.width(), 640);
    // Neither the tree on the left nor the grid on the right is blank.
    const int third = picture.width() / 3;
    const QRect body(0, picture.height() / 6, picture.width(), picture.height() * 2 / 3);
    EXPECT_GT(coloursIn(picture, QRect(body.left(), body.top(), third - 10, body.height())), 2) << "a blank tree";
    EXPECT_GT(coloursIn(picture, QRect(third + 10, body.top(), body.width() - third - 20, body.height())), 2)
        << "a blank grid";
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
