// The designed form in the host's designer windows on a real X display:
// the embedded and the undocked window, each with the master view and a
// device view in each of the frame's paint modes.  The pictures stay in
// the build tree for a person; the pixels checked here are the frame's
// colours, its grips and the device picture, which ImageMagick compares
// with the source picture.  Device pictures are icons of the Adwaita
// theme made opaque.  A designed 3D form shows the gizmo of its selected
// cube where glm projects it.
#include "kxtest/PrivateDisplay.h"

#include <QColor>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#define GLM_FORCE_RADIANS
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>

namespace {

struct Shot {
    QString file;
    QRect frame;
    QString mode;
};

// ImageMagick's count of differing pixels between two pictures, -1 when
// it cannot tell.
long differingPixels(const QString& a, const QString& b)
{
    QProcess compare;
    compare.start(QStringLiteral("compare"),
                  {QStringLiteral("-metric"), QStringLiteral("AE"), a, b, QStringLiteral("null:")});
    if (!compare.waitForFinished(60000)) return -1;
    bool ok = false;
    const long n =
        QString::fromLatin1(compare.readAllStandardError()).trimmed().section(QLatin1Char(' '), 0, 0).toLong(&ok);
    return ok ? n : -1;
}

bool magick(const QStringList& Args)
{
    QProcess convert;
    convert.start(QStringLiteral("convert"), Args);
    return convert.waitForFinished(60000) && convert.exitCode() == 0;
}

TEST(ScreenshotsXTest, FrameColoursGripsAndDevicePictureInBothWindows)
{
    const QString program = qEnvironmentVariable("KX_DESIGNER_SHOTS");
    ASSERT_FALSE(program.isEmpty());
    if (QStandardPaths::findExecutable(QStringLiteral("compare")).isEmpty())
        GTEST_SKIP() << "ImageMagick is not installed";
    QString icon;
    for (const char* size : {"512x512", "256x256"}) {
        QDirIterator it(QStringLiteral("/usr/share/icons/Adwaita/%1").arg(QLatin1String(size)),
                        {QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories);
        if (it.hasNext()) {
            icon = it.next();
            break;
        }
    }
    if (icon.isEmpty()) GTEST_SKIP() << "adwaita-icon-theme has no large PNG icons here";
    kxtest::PrivateDisplay display;
    if (display.name().isEmpty()) GTEST_SKIP() << "Xvfb cannot start";

    QTemporaryDir work;
    const QString picture = work.filePath(QStringLiteral("device.png"));
    ASSERT_TRUE(magick({icon, QStringLiteral("-resize"), QStringLiteral("256x256!"), QStringLiteral("-background"),
                        QStringLiteral("#336699"), QStringLiteral("-flatten"), picture}));
    const QString folder = qEnvironmentVariable("KX_DESIGNER_SHOTS_DIR", work.filePath(QStringLiteral("shots")));
    QProcess shots;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display.name());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    shots.setProcessEnvironment(env);
    shots.start(program, {folder, picture});
    ASSERT_TRUE(shots.waitForFinished(120000));
    ASSERT_EQ(shots.exitCode(), 0) << shots.readAllStandardError().constData();

    QList<Shot> taken;
    QColor background;
    QString hundred;
    QPoint handle;
    int moved = -1;
    for (const QByteArray& line : shots.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.trimmed().split(' ');
        if (f.size() == 2 && f[0] == "background") background = QColor(QString::fromLatin1(f[1]));
        if (f.size() == 5 && f[0] == "controls") {
            hundred = QString::fromLocal8Bit(f[1]);
            handle = QPoint(f[2].toInt(), f[3].toInt());
            moved = f[4].toInt();
        }
        if (f.size() == 6)
            taken << Shot{QString::fromLocal8Bit(f[0]), QRect(f[1].toInt(), f[2].toInt(), f[3].toInt(), f[4].toInt()),
                          QString::fromLatin1(f[5])};
    }
    ASSERT_EQ(taken.size(), 8);
    ASSERT_TRUE(background.isValid());
    // The hundred controls: four dragged onto the grid by the input
    // handler, the first one's grab handle shown (a white-to-navy ball).
    EXPECT_EQ(moved, 4);
    {
        const QImage image(hundred);
        ASSERT_FALSE(image.isNull()) << hundred.toStdString();
        const QRgb centre = image.pixel(handle);
        EXPECT_GT(qBlue(centre), qRed(centre) + 20) << QColor(centre).name().toStdString();
    }
    QStringList modes;
    for (const Shot& s : taken) {
        SCOPED_TRACE(s.file.toStdString());
        modes << QFileInfo(s.file).completeBaseName();
        const QImage image(s.file);
        ASSERT_FALSE(image.isNull());
        const QRect r = s.frame;
        const auto px = [&](int x, int y) { return image.pixel(r.x() + x, r.y() + y); };
        if (s.mode == QLatin1String("thin")) {
            EXPECT_EQ(px(3, 100) & 0xFFFFFF, 0xD3D3D3u);                              // the frame, light grey
            EXPECT_EQ(px(r.width() - 3, r.height() - 3) & 0xFFFFFF, 0xFFFFFFu);       // the corner grip
            EXPECT_EQ(px(r.width() - 3, (r.height() + 1) / 2) & 0xFFFFFF, 0xFFFFFFu); // the right one
            EXPECT_EQ(px(r.width() - 3, 40) & 0xFFFFFF, 0xD3D3D3u);                   // no grip there
        } else if (s.mode == QLatin1String("window")) {
            // The body, light grey at 0.9 over the background.
            const int expected = int(0.9 * 0xD3 + 0.1 * background.red() + 0.5);
            EXPECT_NEAR(qRed(px(3, 100)), expected, 2);
            EXPECT_EQ(px(r.width() - 3, r.height() - 3) & 0xFFFFFF, 0xFFFFFFu);
            // The close button, dark red, at the right of the caption band.
            const QRgb close = px(r.width() - 5 - 21, 15);
            EXPECT_GT(qRed(close), qGreen(close) + 20);
        } else if (s.mode == QLatin1String("custom")) {
            const QRgb body = px(3, 100);
            EXPECT_LT(qRed(body) + qGreen(body) + qBlue(body), 3 * 40); // black at 0.9
            EXPECT_EQ(px(r.width() - 3, r.height() - 3) & 0xFFFFFF, 0xFFFFFFu);
        } else {
            ASSERT_EQ(s.mode, QStringLiteral("image"));
            EXPECT_EQ(r.size(), QSize(256, 256));
            // Above the screen area the picture shows as it is.
            const QString band = QStringLiteral("256x%1").arg(256 / 5);
            const QString shown = work.filePath(QFileInfo(s.file).completeBaseName() + QStringLiteral("-band.png"));
            const QString source = work.filePath(QStringLiteral("source-band.png"));
            ASSERT_TRUE(magick({s.file, QStringLiteral("-crop"), band + QStringLiteral("+%1+%2").arg(r.x()).arg(r.y()),
                                QStringLiteral("+repage"), shown}));
            ASSERT_TRUE(magick(
                {picture, QStringLiteral("-crop"), band + QStringLiteral("+0+0"), QStringLiteral("+repage"), source}));
            EXPECT_EQ(differingPixels(shown, source), 0);
        }
    }
    EXPECT_EQ(modes, (QStringList{"embedded-thin", "embedded-custom", "embedded-image", "embedded-window",
                                  "undocked-thin", "undocked-custom", "undocked-image", "undocked-window"}));
}

// The host executable opens a form file named on its command line in the
// embedded designer window, inside its device frame.
TEST(ScreenshotsXTest, HostOpensAFormFileInTheEmbeddedDesigner)
{
    const QString kpxhost = qEnvironmentVariable("KX_KPXHOST");
    ASSERT_FALSE(kpxhost.isEmpty());
    kxtest::PrivateDisplay display;
    if (display.name().isEmpty()) GTEST_SKIP() << "Xvfb cannot start";
    QTemporaryDir work;
    const QString form = work.filePath(QStringLiteral("Unit1.zuv"));
    QFile file(form);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("object Form1: TForm\r\n  Caption = 'Host'\r\n  ClientHeight = 240\r\n  ClientWidth = 320\r\n"
               "  object Rectangle1: TRectangle\r\n  end\r\nend\r\n");
    file.close();
    const QString folder = qEnvironmentVariable("KX_DESIGNER_SHOTS_DIR", work.path());
    QDir().mkpath(folder);
    const QString shot = QDir(folder).filePath(QStringLiteral("kpxhost-thin.png"));
    QFile::remove(shot);
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display.name());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("KPXHOST_SCREENSHOT"), shot);
    env.insert(QStringLiteral("KPX_SETTINGS_FILE"), work.filePath(QStringLiteral("settings.ini")));
    host.setProcessEnvironment(env);
    host.start(kpxhost, {form});
    ASSERT_TRUE(host.waitForFinished(120000));
    const QByteArray errors = host.readAllStandardError();
    EXPECT_FALSE(errors.contains("error: " + form.toLocal8Bit())) << errors.constData();
    const QImage image(shot);
    ASSERT_FALSE(image.isNull()) << errors.constData();

    // The frame's light grey corner, the first on the screen.
    QPoint origin(-1, -1);
    const auto grey = [&](int x, int y) { return (image.pixel(x, y) & 0xFFFFFF) == 0xD3D3D3u; };
    for (int y = 0; y + 5 < image.height() && origin.x() < 0; ++y)
        for (int x = 0; x + 5 < image.width(); ++x) {
            bool block = true;
            for (int dy = 0; dy < 5 && block; ++dy)
                for (int dx = 0; dx < 5 && block; ++dx) block = grey(x + dx, y + dy);
            if (block) {
                origin = {x, y};
                break;
            }
        }
    ASSERT_GE(origin.x(), 0) << "no frame on the screen";
    // A 320 x 240 form in a frame of 334 x 254: the grips at the right and
    // bottom, the form's own area inside.
    const QSize frame(334, 254);
    const auto at = [&](int x, int y) { return image.pixel(origin.x() + x, origin.y() + y) & 0xFFFFFF; };
    EXPECT_EQ(at(frame.width() - 3, frame.height() - 3), 0xFFFFFFu);
    EXPECT_EQ(at(frame.width() - 3, (frame.height() + 1) / 2), 0xFFFFFFu);
    EXPECT_EQ(at((frame.width() + 1) / 2, frame.height() - 3), 0xFFFFFFu);
    EXPECT_EQ(at(frame.width() - 3, 40), 0xD3D3D3u);
    EXPECT_NE(at(100, 100), 0xD3D3D3u); // the form, not the frame
}

} // namespace

namespace {

// Whether some pixel around p (within two) passes the check.
bool nearPixel(const QImage& image, QPoint p, const std::function<bool(QRgb)>& check)
{
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            if (image.valid(p + QPoint(dx, dy)) && check(image.pixel(p + QPoint(dx, dy)))) return true;
    return false;
}

// A designed 3D form on the X display: its selected cube shows the gizmo,
// whose rotation points stand where glm projects them through the form's
// camera; the cube, and the layer with its 2D control, where glm puts
// their centres.
TEST(ScreenshotsXTest, AThreeDFormShowsTheGizmoOfItsSelectedCube)
{
    const QString program = qEnvironmentVariable("KX_DESIGNER_3DSHOTS");
    ASSERT_FALSE(program.isEmpty());
    kxtest::PrivateDisplay display;
    if (display.name().isEmpty()) GTEST_SKIP() << "Xvfb cannot start";
    QTemporaryDir work;
    const QString folder = qEnvironmentVariable("KX_DESIGNER_SHOTS_DIR", work.filePath(QStringLiteral("shots")));
    QProcess shots;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display.name());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    shots.setProcessEnvironment(env);
    shots.start(program, {folder});
    ASSERT_TRUE(shots.waitForFinished(120000));
    ASSERT_EQ(shots.exitCode(), 0) << shots.readAllStandardError().constData();

    QString file;
    QPoint origin;
    QSize client;
    glm::vec3 eye{}, forward{}, up{};
    float angle = 0;
    std::map<std::string, glm::vec3> points;
    for (const QByteArray& line : shots.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.trimmed().split(' ');
        if (f.size() == 6 && f[0] == "shot") {
            file = QString::fromLocal8Bit(f[1]);
            origin = QPoint(f[2].toInt(), f[3].toInt());
            client = QSize(f[4].toInt(), f[5].toInt());
        } else if (f.size() == 11 && f[0] == "camera") {
            eye = {f[1].toFloat(), f[2].toFloat(), f[3].toFloat()};
            forward = {f[4].toFloat(), f[5].toFloat(), f[6].toFloat()};
            up = {f[7].toFloat(), f[8].toFloat(), f[9].toFloat()};
            angle = f[10].toFloat();
        } else if (f.size() == 4) {
            points[f[0].toStdString()] = {f[1].toFloat(), f[2].toFloat(), f[3].toFloat()};
        }
    }
    ASSERT_FALSE(file.isEmpty());
    ASSERT_EQ(client, QSize(480, 360));
    for (const char* name : {"cube", "layer", "rotateX", "rotateY", "rotateZ"})
        ASSERT_EQ(points.count(name), 1u) << name;
    const QImage image(file);
    ASSERT_FALSE(image.isNull());

    const glm::mat4 view = glm::lookAt(eye, eye + forward, up);
    const glm::mat4 projection =
        glm::perspective(glm::radians(angle), float(client.width()) / float(client.height()), 1.0f, 1000.0f);
    const glm::vec4 viewportRect(0, 0, client.width(), client.height());
    const auto pixelOf = [&](const glm::vec3& world) {
        const glm::vec3 w = glm::project(world, view, projection, viewportRect);
        // glm's window y runs upwards.
        return origin + QPoint(int(std::lround(w.x)), int(std::lround(client.height() - w.y)));
    };
    const auto blue = [](QRgb c) { return qBlue(c) > qRed(c) + 60 && qGreen(c) > qRed(c) + 30; };
    const auto red = [](QRgb c) { return qRed(c) > qGreen(c) + 60 && qRed(c) > qBlue(c) + 60; };
    const auto green = [](QRgb c) { return qGreen(c) > qRed(c) + 40 && qGreen(c) > qBlue(c) + 40; };
    for (const char* name : {"rotateX", "rotateY", "rotateZ"})
        EXPECT_TRUE(nearPixel(image, pixelOf(points[name]), blue))
            << name << " at " << pixelOf(points[name]).x() << "," << pixelOf(points[name]).y();
    EXPECT_TRUE(nearPixel(image, pixelOf(points["cube"]), red));
    EXPECT_TRUE(nearPixel(image, pixelOf(points["layer"]), green));
    // Around the form, its own colour.
    EXPECT_EQ(image.pixel(origin + QPoint(4, 4)) & 0xFFFFFF, 0xE8E8E8u);
}

} // namespace
