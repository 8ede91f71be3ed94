// The image-list editor's "Load From Folder" (run by hand; see
// bench/README.md): every PNG icon of Adwaita's fixed sizes copied into one
// folder as "<icon>_<size>.png", imported into a fresh image list (the
// file-name groups, header widths, placing by scale, dormant steps), and in
// the same run ImageMagick's identify over the same files.  Goal: the
// import within 2 times identify; the peak memory is printed.
//
//     bench_imagelistimport [rounds] [icon-theme-folder]
#include "mdcontroleditors/ZuvImageListImport.h"

#include "BenchPages.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

#include <sys/resource.h>

namespace {
using kx::bench::Figure;

long peakKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const QString theme = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("/usr/share/icons/Adwaita");
    QTemporaryDir dir;
    int copied = 0;
    QDirIterator it(theme, {QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo f(it.next());
        const QString size = f.dir().path().section(QLatin1Char('/'), -2, -2).section(QLatin1Char('x'), 0, 0);
        bool number = false;
        size.toInt(&number);
        if (!number) continue; // the cursors and scalable folders
        QString stem = f.completeBaseName();
        stem.replace(QLatin1Char('.'), QLatin1Char('-'));
        const QString to = dir.filePath(QStringLiteral("%1_%2.png").arg(stem, size));
        if (!QFile::exists(to) && QFile::copy(f.filePath(), to)) ++copied;
    }
    if (copied == 0) {
        std::fprintf(stderr, "no icons in %s (adwaita-icon-theme, scripts/install-deps.sh)\n", qPrintable(theme));
        return 2;
    }
    const QStringList files = mdce::ImageFilesOfFolder(dir.path());
    const long before = peakKb();
    mdce::TImportCounters counters;
    int images = 0;
    const Figure ours = kx::bench::time(rounds, [&] {
        Zuv::TImageList list;
        QStringList consumed = files;
        counters = mdce::ImportFiles(list, consumed, mdce::TTileSize{});
        images = list.Count();
    });
    const long after = peakKb();
    const Figure identify = kx::bench::time(rounds, [&] {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("identify"), files);
        p.waitForStarted();
        while (p.waitForReadyRead(60000)) p.readAll();
        p.waitForFinished(600000);
    });
    std::printf("%d files: %d sources added, %d updated, %d failed, %d skipped, %d unmatched, %d images\n",
                int(files.size()), counters.Added, counters.Updated, counters.Failed, counters.Skipped,
                counters.Unmatched, images);
    std::printf("import   min %.1f ms  median %.1f ms\n", ours.min, ours.median);
    std::printf("identify min %.1f ms  median %.1f ms\n", identify.min, identify.median);
    const double ratio = ours.median / identify.median;
    std::printf("ratio (median) %.2f  goal <= 2: %s\n", ratio, ratio <= 2 ? "met" : "NOT met");
    std::printf("peak memory %ld KB before the imports, %ld KB after\n", before, after);
    return ratio <= 2 ? 0 : 2;
}
