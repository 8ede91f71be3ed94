// Makes the package's resource file at build time: the palette pictures of
// its classes, drawn from Adwaita pictures with a corner mark of each
// class's own colour, the picture of the presented-control overlay and the
// forms the package reads.
//
//   mdpaletteicons <class list> <Adwaita 48x48 legacy folder> <output folder>
//                  [<RCDATA name>=<file> ...]
//
// For each listed class NAME (in capitals): the bitmaps NAME (24x24),
// NAME16 and NAME32 on a magenta ground (the bottom-left pixel gives the
// transparent colour) and the PNG NAME128_PNG; TWindowsStore has the PNGs
// TWINDOWSSTORE_PNG, TWINDOWSSTORE16_PNG and TWINDOWSSTORE32_PNG instead.
// The resource file is <output folder>/mdcontroleditors.qrc.
#include <QColor>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTextStream>

#include <cstdio>

namespace {

const QRgb kGround = qRgb(255, 0, 255);

QColor markColour(const QString& className)
{
    const QByteArray hash = QCryptographicHash::hash(className.toUtf8(), QCryptographicHash::Sha1);
    const int hue = (quint8(hash[0]) << 8 | quint8(hash[1])) % 360;
    return QColor::fromHsv(hue, 200, 200);
}

// The class's picture at a size: the page picture and the class's mark in
// the top right corner, on the magenta ground or on a transparent one.
QImage draw(const QImage& picture, const QString& className, int size, bool transparent)
{
    QImage image(size, size, transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.fill(transparent ? QColor(Qt::transparent) : QColor(kGround));
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const int margin = size >= 24 ? size / 12 : 0;
        p.drawImage(QRect(margin, margin, size - 2 * margin, size - 2 * margin), picture);
        const int mark = qMax(4, size / 4);
        p.fillRect(QRect(size - mark, 0, mark, mark), markColour(className));
    }
    if (!transparent) image.setPixel(0, size - 1, kGround);
    return image;
}

bool save(const QImage& image, const QString& path, const char* format)
{
    if (image.save(path, format)) return true;
    std::fprintf(stderr, "mdpaletteicons: cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: mdpaletteicons <class list> <picture folder> <output folder> [NAME=file ...]\n");
        return 2;
    }
    const QString listPath = QString::fromLocal8Bit(argv[1]);
    const QDir pictures(QString::fromLocal8Bit(argv[2]));
    const QDir out(QString::fromLocal8Bit(argv[3]));
    if (!out.mkpath(QStringLiteral("bitmaps"))) {
        std::fprintf(stderr, "mdpaletteicons: cannot make %s\n", argv[3]);
        return 1;
    }
    QFile list(listPath);
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "mdpaletteicons: cannot read %s\n", argv[1]);
        return 1;
    }
    QStringList entries; // alias and file, in order
    auto add = [&](const QString& alias, const QString& file) { entries << alias << file; };
    int lineNo = 0;
    while (!list.atEnd()) {
        ++lineNo;
        const QString line = QString::fromUtf8(list.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parts.size() != 2) {
            std::fprintf(stderr, "%s:%d: expected a class and a picture\n", argv[1], lineNo);
            return 1;
        }
        const QString className = parts[0];
        const QImage picture(pictures.filePath(parts[1] + QStringLiteral(".png")));
        if (picture.isNull()) {
            std::fprintf(stderr, "%s:%d: no picture %s\n", argv[1], lineNo, qPrintable(parts[1]));
            return 1;
        }
        const QString name = className.toUpper();
        if (className == QLatin1String("TWindowsStore")) {
            for (const auto& [suffix, size] : {std::pair{"", 24}, std::pair{"16", 16}, std::pair{"32", 32}}) {
                const QString alias = name + QLatin1String(suffix) + QStringLiteral("_PNG");
                if (!save(draw(picture, className, size, true),
                          out.filePath(QStringLiteral("bitmaps/") + alias + ".png"), "PNG"))
                    return 1;
                add(QStringLiteral("RCDATA/") + alias, QStringLiteral("bitmaps/") + alias + ".png");
            }
            continue;
        }
        for (const auto& [suffix, size] : {std::pair{"", 24}, std::pair{"16", 16}, std::pair{"32", 32}}) {
            const QString alias = name + QLatin1String(suffix);
            if (!save(draw(picture, className, size, false), out.filePath(QStringLiteral("bitmaps/") + alias + ".bmp"),
                      "BMP"))
                return 1;
            add(QStringLiteral("BITMAP/") + alias, QStringLiteral("bitmaps/") + alias + ".bmp");
        }
        const QString png = name + QStringLiteral("128_PNG");
        if (!save(draw(picture, className, 128, true), out.filePath(QStringLiteral("bitmaps/") + png + ".png"), "PNG"))
            return 1;
        add(QStringLiteral("RCDATA/") + png, QStringLiteral("bitmaps/") + png + ".png");
    }
    // The overlay of presented controls: a small bitmap stream.
    {
        const QImage picture(pictures.filePath(QStringLiteral("emblem-system.png")));
        if (picture.isNull()) {
            std::fprintf(stderr, "mdpaletteicons: no picture emblem-system\n");
            return 1;
        }
        if (!save(draw(picture, QStringLiteral("PRESENTATIONICON"), 16, false),
                  out.filePath(QStringLiteral("bitmaps/PRESENTATIONICON.bmp")), "BMP"))
            return 1;
        add(QStringLiteral("RCDATA/PRESENTATIONICON"), QStringLiteral("bitmaps/PRESENTATIONICON.bmp"));
    }
    for (int i = 4; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        const qsizetype eq = arg.indexOf(QLatin1Char('='));
        if (eq <= 0 || !QFile::exists(arg.mid(eq + 1))) {
            std::fprintf(stderr, "mdpaletteicons: expected NAME=existing file, got %s\n", argv[i]);
            return 1;
        }
        add(QStringLiteral("RCDATA/") + arg.left(eq).toUpper(),
            QDir::cleanPath(QDir::current().absoluteFilePath(arg.mid(eq + 1))));
    }
    QFile qrc(out.filePath(QStringLiteral("mdcontroleditors.qrc")));
    if (!qrc.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate)) {
        std::fprintf(stderr, "mdpaletteicons: cannot write the resource file\n");
        return 1;
    }
    QTextStream s(&qrc);
    s << "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n  <qresource prefix=\"/\">\n";
    for (qsizetype i = 0; i < entries.size(); i += 2)
        s << "    <file alias=\"" << entries[i] << "\">" << entries[i + 1] << "</file>\n";
    s << "  </qresource>\n</RCC>\n";
    return 0;
}
