// Converts every form text in a folder to a binary stream and that back to
// text, file to file (as the fpcforms peer does in its batch mode), and
// prints the wall time.
//   bench_formconv FOLDER OUTFOLDER
#include "rtl/ObjectStream.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

static QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

static void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_formconv FOLDER OUTFOLDER\n");
        return 1;
    }
    const QDir in(QString::fromLocal8Bit(argv[1]));
    const QDir out(QString::fromLocal8Bit(argv[2]));
    const QStringList names = in.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    QElapsedTimer timer;
    timer.start();
    qint64 bytes = 0;
    for (const QString& n : names) {
        const QByteArray text = readBytes(in.filePath(n));
        bytes += text.size();
        const QByteArray binary = ObjectTextToBinary(text);
        writeBytes(out.filePath(n + QStringLiteral(".bin")), binary);
        const QByteArray back = ObjectBinaryToText(readBytes(out.filePath(n + QStringLiteral(".bin"))));
        writeBytes(out.filePath(n + QStringLiteral(".b2t")), back);
    }
    std::printf("ours: %lld forms, %lld bytes of text, %lld ms\n", static_cast<long long>(names.size()),
                static_cast<long long>(bytes), static_cast<long long>(timer.elapsed()));
    return 0;
}
