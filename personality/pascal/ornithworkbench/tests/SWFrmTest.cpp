// Tests of the credits window: its lines, the active switch, the timer's
// frames and line steps, the keys and the end of the lines (offscreen), a
// library that cannot be loaded, and, under Xvfb with Mesa's software GL,
// a picture that is not blank after some frames.
#include "ornithworkbench/SWFrm.h"

#include "kxtest/PrivateDisplay.h"
#include "kxtest/QtPrinters.h"
#include "rtl/Exceptions.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

#include <fcntl.h>
#include <unistd.h>

using SWFrm::TSWForm;

namespace {

TEST(SWFrmTest, ItemsGetSixEmptyLinesBeforeAndAfter)
{
    TSWForm f;
    f.SetItems({QStringLiteral("a"), QStringLiteral("b")});
    ASSERT_EQ(f.Items().size(), 14);
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(f.Items()[i].isEmpty());
        EXPECT_TRUE(f.Items()[13 - i].isEmpty());
    }
    EXPECT_EQ(f.Items()[6], QStringLiteral("a"));
    EXPECT_EQ(f.Items()[7], QStringLiteral("b"));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("SWForm"));
    EXPECT_TRUE(f.font().bold());
    EXPECT_EQ(f.font().pixelSize(), 23);
    EXPECT_EQ(f.ScrollTimer->interval(), 30);
    EXPECT_FALSE(f.ScrollTimer->isActive());
}

TEST(SWFrmTest, ActiveResetsTheCountersAndDrivesTheTimer)
{
    TSWForm f;
    f.SetItems({QStringLiteral("x")});
    f.Frame = 9;
    f.Start = 3;
    f.Scroll = 4;
    f.SetActive(true);
    EXPECT_TRUE(f.ScrollTimer->isActive());
    EXPECT_EQ(f.NextLine, 5);
    EXPECT_EQ(f.Frame, 0);
    EXPECT_EQ(f.Start, 0);
    EXPECT_EQ(f.Scroll, 0);
    f.Frame = 7;
    f.SetActive(true);
    EXPECT_EQ(f.Frame, 7) << "no change, no reset";
    f.SetActive(false);
    EXPECT_FALSE(f.ScrollTimer->isActive());
}

TEST(SWFrmTest, TitleFramesThenALineEveryTwentyFramesUntilTheEnd)
{
    TSWForm f;
    f.SetItems({QStringLiteral("one"), QStringLiteral("two")});
    f.SetActive(true);
    for (int i = 0; i < 150; ++i) f.ScrollTimerTimer();
    EXPECT_EQ(f.Frame, 150);
    EXPECT_EQ(f.Start, 0);
    EXPECT_EQ(f.NextLine, 5);
    for (int i = 0; i < 20; ++i) f.ScrollTimerTimer();
    EXPECT_EQ(f.Start, 1);
    EXPECT_EQ(f.NextLine, 6);
    EXPECT_EQ(f.NextLine - f.Start + 1, 6) << "six lines in view";
    int completed = 0;
    f.OnComplete = [&](TSWForm*) { ++completed; };
    int ticks = 0;
    while (completed == 0 && ticks < 10000) {
        f.ScrollTimerTimer();
        ++ticks;
    }
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(f.NextLine, f.Items().size());
    EXPECT_FALSE(f.ScrollTimer->isActive());
    EXPECT_FALSE(f.Closed) << "OnComplete runs instead of closing";

    TSWForm g;
    g.SetItems({});
    g.SetActive(true);
    for (int i = 0; i < 10000 && !g.Closed; ++i) g.ScrollTimerTimer();
    EXPECT_TRUE(g.Closed) << "without OnComplete the window closes";
}

TEST(SWFrmTest, KeysTurnTheSceneAndEscapeCloses)
{
    struct Case {
        int key;
        int lr, ud;
        bool rotated;
    } cases[] = {
        {Qt::Key_Left, -1, 0, false}, {Qt::Key_Right, 1, 0, false}, {Qt::Key_Up, 0, 1, true},
        {Qt::Key_Down, 0, -1, true},  {Qt::Key_A, 0, 0, false},
    };
    for (const Case& c : cases) {
        TSWForm f;
        f.FormKeyDown(c.key);
        EXPECT_EQ(f.LRRotate, c.lr) << c.key;
        EXPECT_EQ(f.UDRotate, c.ud) << c.key;
        EXPECT_EQ(f.Rotated, c.rotated) << c.key;
        EXPECT_FALSE(f.Closed);
    }
    TSWForm f;
    f.FormKeyDown(Qt::Key_Escape);
    EXPECT_TRUE(f.Closed);
}

TEST(SWFrmTest, MeasureSumsTheAdvanceWidths)
{
    TSWForm f;
    EXPECT_GT(f.CharWidths['W'], f.CharWidths['i']);
    EXPECT_DOUBLE_EQ(f.MeasureText(QStringLiteral("Wi")), f.CharWidths['W'] + f.CharWidths['i']);
    EXPECT_DOUBLE_EQ(f.MeasureText(QString()), 0.0);
}

TEST(SWFrmTest, ALibraryThatCannotBeLoadedIsNamed)
{
    const QString saved = kx::creditsGLULibrary();
    kx::creditsGLULibrary() = QStringLiteral("libNoSuchGLU.so.9");
    try {
        TSWForm f;
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Can't load DLL \"libNoSuchGLU.so.9\""));
    }
    kx::creditsGLULibrary() = saved;
}

// Under Xvfb (a private display) with Mesa's software GL, the window draws
// something after a few dozen frames.
TEST(SWFrmXvfbTest, DrawsAPictureThatIsNotBlank)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString shot = QDir(qEnvironmentVariable("KX_BUILD_DIR")).filePath(QStringLiteral("bin/swfrm_shot"));
    if (xvfb.isEmpty() || !QFileInfo::exists(shot)) GTEST_SKIP() << "needs Xvfb (Debian package xvfb) and swfrm_shot";
    QTemporaryDir dir;
    std::optional<kxtest::PrivateDisplay> display(std::in_place, QStringLiteral("800x600x24"));
    ASSERT_FALSE(display->name().isEmpty()) << "Xvfb gave no display";
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display->name());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("LIBGL_ALWAYS_SOFTWARE"), QStringLiteral("1"));
    // Mesa's software driver, unloaded with the window's GL context, keeps
    // two blocks of its own that LeakSanitizer can name by no module, so no
    // suppression matches them: the shot program does not look for leaks
    // (the form's own code does, in this program's other cases).
    if (env.contains(QStringLiteral("ASAN_OPTIONS")))
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    child.setProcessEnvironment(env);
    const QString png = dir.filePath(QStringLiteral("shot.png"));
    child.start(shot, {png, QStringLiteral("8")});
    const bool finished = child.waitForFinished(60000);
    display.reset();
    ASSERT_TRUE(finished);
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().constData();
    const QImage image(png);
    ASSERT_FALSE(image.isNull());
    int lit = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) > 40) ++lit;
    EXPECT_GT(lit, 50) << "the title should be visible after 8 frames";
}

} // namespace
