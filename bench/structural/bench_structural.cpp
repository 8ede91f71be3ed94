// Benchmark: the structural-highlighting parser over every Pascal file of a
// folder (by default Debian's fpc-source): a full parse of each file as a
// whole-file view (MB/s), then, on the largest file and on the largest
// ".pas"/".pp" file, the reparse after a one-character edit near the top
// with a 50-row view at the top (median and worst of 200 edits; goal:
// under 5 ms).  Usage: bench_structural [folder] [edits]
#include "ornithworkbench/OrnithStructuralHighlighting.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace OrnithStructuralHighlighting;

namespace {

void editNearTop(const QString& path, const QString& text, int edits)
{
    IPtr<TEditBuffer> buffer(new TEditBuffer(path, text));
    buffer->View(0)->SetRows(50);
    TOrnithStructuralHighlighter h(buffer->GetTopView());
    buffer->Changed.Add([&h](int changedLine) { h.Invalidate(changedLine); });
    QElapsedTimer t;
    t.start();
    h.Refresh();
    const double fullMs = t.nsecsElapsed() / 1e6;
    // The edit: one character typed and taken away again on line 10 (or
    // the last line of a shorter file), alternately.
    const int line = std::min(10, buffer->GetLinesInBuffer());
    const qsizetype at = buffer->GetTopView()->PosToOffset({1, line});
    std::vector<double> ms, editMs;
    for (int i = 0; i < edits; ++i) {
        t.restart();
        if (i % 2 == 0) buffer->Replace(at, 0, QStringLiteral("x"));
        else buffer->Replace(at, 1, QString());
        editMs.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        if (!h.Refresh()) std::printf("the edit asked for no reparse\n");
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(editMs.begin(), editMs.end());
    std::sort(ms.begin(), ms.end());
    std::printf("%s: %.1f KB, %d lines, %lld blocks; first parse %.2f ms; reparse after an edit on line %d: "
                "median %.3f ms, worst %.3f ms (goal: under 5 ms); the edit itself: median %.3f ms\n",
                qPrintable(path), text.size() / 1024.0, buffer->GetLinesInBuffer(), (long long)h.Blocks().size(),
                fullMs, line, ms[ms.size() / 2], ms.back(), editMs[editMs.size() / 2]);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString root = args.size() > 1 ? args[1] : QStringLiteral("/usr/share/fpcsrc/3.2.2");
    const int edits = std::max(2, args.size() > 2 ? args[2].toInt() : 200);
    QStringList files;
    QDirIterator it(root, {QStringLiteral("*.pp"), QStringLiteral("*.pas"), QStringLiteral("*.inc")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) files.append(it.next());
    files.sort();
    QList<QString> texts;
    qint64 bytes = 0;
    int largest = -1, largestSource = -1;
    for (const QString& f : files) {
        QFile file(f);
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QByteArray data = file.readAll();
        bytes += data.size();
        texts.append(QString::fromUtf8(data));
        const int i = int(texts.size()) - 1;
        if (largest < 0 || texts[i].size() > texts[largest].size()) largest = i;
        if (!f.endsWith(QLatin1String(".inc")) && (largestSource < 0 || texts[i].size() > texts[largestSource].size()))
            largestSource = i;
    }
    if (texts.isEmpty()) {
        std::printf("no Pascal files under %s\n", qPrintable(root));
        return 1;
    }
    const double mb = double(bytes) / (1024.0 * 1024.0);
    QElapsedTimer t;
    t.start();
    qint64 blocks = 0;
    for (int i = 0; i < texts.size(); ++i) {
        IPtr<TEditBuffer> buffer(new TEditBuffer(files[i], texts[i]));
        buffer->View(0)->SetRows(buffer->GetLinesInBuffer() + 1);
        TOrnithStructuralHighlighter h(buffer->GetTopView());
        h.Refresh();
        blocks += h.Blocks().size();
    }
    const double s = t.nsecsElapsed() / 1e9;
    std::printf("%lld files, %.1f MB: full structural parse %.3f s, %.1f MB/s (%lld blocks)\n", (long long)texts.size(),
                mb, s, mb / s, (long long)blocks);
    editNearTop(files[largest], texts[largest], edits);
    if (largestSource >= 0 && largestSource != largest) editNearTop(files[largestSource], texts[largestSource], edits);
    return 0;
}
