// Benchmark: the to-do list's scan of source files (the host's Pascal
// updater walks each file's comments over its bytes and the manager parses
// each comment) over every ".pp", ".pas" and ".inc" file of a folder (by
// default Debian's fpc-source), beside ripgrep searching the same files for
// a comment opener followed by the keyword, case ignored.  Both run warm
// (one untimed round first), in the same run, with the same number of
// threads: one, then every core.  Prints files, bytes, comments, items,
// both times and the ratio (goal: within 2 times ripgrep).
// Usage: bench_todoscan [folder] [rounds]
#include "tasklist/IDEToDoMgr.h"

#include "ornithhostcore/SourceToDoUpdaters.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

struct ScanCount {
    qint64 Bytes = 0, Comments = 0, Items = 0;
};

ScanCount scanFiles(const QStringList& Files, int Threads)
{
    std::atomic<qint64> bytes{0}, comments{0}, items{0};
    std::atomic<int> next{0};
    auto work = [&] {
        for (int i = next++; i < Files.size(); i = next++) {
            IPtr<TSourceToDoUpdater> updater(new TSourceToDoUpdater(Files[i], TSourceLanguage::Pascal));
            IPtr<TSourceToDoManager> m(new TSourceToDoManager(Files[i], {}, false));
            m->SetUpdater(updater);
            qint64 walked = 0;
            const QByteArray source = updater->SourceBytes();
            WalkSourceComments(source, TSourceLanguage::Pascal, [&](QByteArrayView Text, int Position) {
                ++walked;
                m->ParseComment(Text, Position);
            });
            bytes += source.size();
            comments += walked;
            items += m->GetItemCount();
        }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < Threads; ++t) pool.emplace_back(work);
    for (std::thread& t : pool) t.join();
    return {bytes.load(), comments.load(), items.load()};
}

double ripgrep(const QString& Rg, const QString& Root, int Threads, qint64* Matches)
{
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(Rg, {QStringLiteral("-uu"), QStringLiteral("-i"), QStringLiteral("-c"), QStringLiteral("--threads"),
                 QString::number(Threads), QStringLiteral("-g"), QStringLiteral("*.pp"), QStringLiteral("-g"),
                 QStringLiteral("*.pas"), QStringLiteral("-g"), QStringLiteral("*.inc"), QStringLiteral("-e"),
                 QStringLiteral(R"((\{|\(\*|//)\s*(todo|done))"), Root});
    p.waitForFinished(-1);
    const double s = t.nsecsElapsed() / 1e9;
    if (Matches) {
        *Matches = 0;
        for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
            if (const qsizetype colon = line.lastIndexOf(':'); colon > 0) *Matches += line.mid(colon + 1).toLongLong();
    }
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString root = args.size() > 1 ? args[1] : QStringLiteral("/usr/share/fpcsrc/3.2.2");
    const int rounds = args.size() > 2 ? std::max(1, args[2].toInt()) : 3;
    QStringList files;
    QDirIterator it(root, {QStringLiteral("*.pp"), QStringLiteral("*.pas"), QStringLiteral("*.inc")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) files.append(it.next());
    files.sort();
    const QString rg = QStandardPaths::findExecutable(QStringLiteral("rg"));
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    for (int threads : {1, cores}) {
        scanFiles(files, threads); // warm
        if (!rg.isEmpty()) ripgrep(rg, root, threads, nullptr);
        std::vector<double> ours, theirs;
        ScanCount count;
        qint64 matches = 0;
        for (int r = 0; r < rounds; ++r) {
            QElapsedTimer t;
            t.start();
            count = scanFiles(files, threads);
            ours.push_back(t.nsecsElapsed() / 1e9);
            if (!rg.isEmpty()) theirs.push_back(ripgrep(rg, root, threads, &matches));
        }
        std::sort(ours.begin(), ours.end());
        std::sort(theirs.begin(), theirs.end());
        const double o = ours[ours.size() / 2];
        std::printf("%d thread(s): %lld files, %.1f MB, %lld comments, %lld items; scan %.3f s (median of %d)", threads,
                    (long long)files.size(), count.Bytes / (1024.0 * 1024.0), (long long)count.Comments,
                    (long long)count.Items, o, rounds);
        if (theirs.empty()) {
            std::printf("; ripgrep: not installed (Debian package ripgrep)\n");
            continue;
        }
        const double g = theirs[theirs.size() / 2];
        std::printf("; ripgrep %.3f s (%lld matching lines); ratio %.2f (goal <= 2)\n", g, (long long)matches, o / g);
    }
    return 0;
}
