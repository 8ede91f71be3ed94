// Benchmark: scan and parse every Pascal file of a folder (by default
// Debian's fpc-source) in memory and report MB/s, beside the time ptop (the
// Pascal formatter installed with fpc) takes over the same files in the
// same run.  Usage: bench_pascalscan [folder] [max-files]
#include "ornithhostcore/PascalScanner.h"
#include "ornithhostcore/PascalUnit.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

// The files are read into memory before a timer starts, so the scan and parse figures hold no disk
// reads. Both passes walk the same texts, first with TPascalScanner alone, then with
// ParsePascalUnit. The ptop pass works on the paths instead and starts one process per file, so
// its time includes process start and file access. The three speeds share one divisor, the
// megabytes read at the beginning.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString root = args.size() > 1 ? args[1] : QStringLiteral("/usr/share/fpcsrc/3.2.2");
    const int maxFiles = args.size() > 2 ? args[2].toInt() : 1000000;
    QStringList files;
    QDirIterator it(root, {QStringLiteral("*.pp"), QStringLiteral("*.pas"), QStringLiteral("*.inc")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) files.append(it.next());
    // QDirIterator promises no order, so the sort makes a max-files limit pick the same files on
    // each run over an unchanged folder.
    files.sort();
    files = files.mid(0, maxFiles);
    QList<QString> texts;
    qint64 bytes = 0;
    for (const QString& f : files) {
        QFile file(f);
        // A file that can't be opened adds neither bytes nor text.
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QByteArray data = file.readAll();
        // Counts bytes as stored, before the conversion to UTF-16, so MB/s refers to file size.
        bytes += data.size();
        texts.append(QString::fromUtf8(data));
    }
    const double mb = double(bytes) / (1024.0 * 1024.0);
    std::printf("%lld files, %.1f MB\n", (long long)texts.size(), mb);

    QElapsedTimer t;
    t.start();
    qint64 tokens = 0;
    for (const QString& text : texts) {
        // The end token stops the loop and is not counted.
        TPascalScanner s(text);
        while (s.Next().Kind != ptkEnd) ++tokens;
    }
    const double scanS = t.nsecsElapsed() / 1e9;
    t.restart();
    qint64 types = 0;
    for (const QString& text : texts) types += ParsePascalUnit(text).Types.size();
    const double parseS = t.nsecsElapsed() / 1e9;
    std::printf("scan:  %.3f s, %.1f MB/s (%lld tokens)\n", scanS, mb / scanS, (long long)tokens);
    std::printf("parse: %.3f s, %.1f MB/s (%lld types; scanning included)\n", parseS, mb / parseS, (long long)types);

    const QString ptop = QStandardPaths::findExecutable(QStringLiteral("ptop"));
    if (ptop.isEmpty()) {
        std::printf("ptop: not installed (Debian package fpc)\n");
        return 0;
    }
    QTemporaryDir out;
    t.restart();
    int failed = 0;
    for (int i = 0; i < files.size(); ++i) {
        QProcess p;
        p.setProgram(ptop);
        // Each run overwrites the same out.pp, which goes away with the temporary folder.
        p.setArguments({files[i], out.filePath(QStringLiteral("out.pp"))});
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        p.start();
        // A timeout after 60 seconds, a failed start and a non-zero exit code each count as one
        // failure, and the time spent stays in the total.
        if (!p.waitForFinished(60000) || p.exitCode() != 0) ++failed;
    }
    const double ptopS = t.nsecsElapsed() / 1e9;
    std::printf("ptop:  %.3f s, %.1f MB/s (%d files it refused or failed)\n", ptopS, mb / ptopS, failed);
    std::printf("parse is %.1f x faster than ptop\n", ptopS / parseS);
    return 0;
}
