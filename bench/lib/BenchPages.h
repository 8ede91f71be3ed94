// Helpers of the benchmarks that read web pages: a page of a given size made
// of the HTML files of a folder joined, the markup schema folder of a run,
// and min / median timing of rounds.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <vector>

namespace kx::bench {

// The "*.html" files below Folder joined (in name order, again from the
// first when they run out) up to Size bytes, cut before a "<" so that the
// text stays whole UTF-8.
inline QByteArray joinedPage(const QString& Folder, qsizetype Size)
{
    QStringList files;
    QDirIterator it(Folder, {QStringLiteral("*.html")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) files << it.next();
    files.sort();
    QByteArray page;
    while (page.size() < Size && !files.isEmpty())
        for (const QString& f : files) {
            QFile file(f);
            if (file.open(QIODevice::ReadOnly)) page += file.readAll();
            if (page.size() >= Size) break;
        }
    const qsizetype cut = page.lastIndexOf('<', Size);
    if (cut > 0) page.truncate(cut);
    return page;
}

// Makes the markup schema folder the files of Schemas linked below Root
// (a root folder of our own, named by KPX_ROOT_DIR).
inline void useSchemasBelow(const QTemporaryDir& Root, const QString& Schemas)
{
    QDir().mkpath(Root.path() + QStringLiteral("/schemas"));
    for (const QFileInfo& f : QDir(Schemas).entryInfoList(QDir::Files))
        QFile::link(f.absoluteFilePath(), Root.path() + QStringLiteral("/schemas/") + f.fileName());
    qputenv("KPX_ROOT_DIR", Root.path().toUtf8());
}

struct Figure {
    double min, median;
};

// Runs F Rounds times; min and median in milliseconds.
inline Figure time(int Rounds, const std::function<void()>& F)
{
    std::vector<double> ms;
    for (int i = 0; i < Rounds; ++i) {
        QElapsedTimer t;
        t.start();
        F();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms.front(), ms[ms.size() / 2]};
}

// Runs each of Steps once a round, in turn, Rounds times (Untimed first in
// each round, outside the timing): the steps meet the machine in the same
// states, which a run of one step's rounds after the other's does not on a
// machine whose speed drifts.  Min and median of each step in
// milliseconds.
inline std::vector<Figure> timeInTurn(int Rounds, const std::vector<std::function<void()>>& Steps,
                                      const std::function<void()>& Untimed = {})
{
    std::vector<std::vector<double>> ms(Steps.size());
    for (int i = 0; i < Rounds; ++i) {
        if (Untimed) Untimed();
        for (std::size_t s = 0; s < Steps.size(); ++s) {
            QElapsedTimer t;
            t.start();
            Steps[s]();
            ms[s].push_back(t.nsecsElapsed() / 1e6);
        }
    }
    std::vector<Figure> figures;
    for (std::vector<double>& m : ms) {
        std::sort(m.begin(), m.end());
        figures.push_back({m.front(), m[m.size() / 2]});
    }
    return figures;
}

} // namespace kx::bench
