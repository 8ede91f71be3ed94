// The Free Pascal sources as a parse corpus for the language-service tests:
// the folder (kxtest::fpcSourceRoot) and a walk over its Pascal files.
#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>

#include <functional>

#include "kxtest/FpcSource.h"

inline QString pascalCorpusRoot() { return kxtest::fpcSourceRoot(); }

// Calls Visit with each ".pp", ".pas" and ".inc" file's path and text (read
// as UTF-8) under the corpus folder, in a stable order; returns the count.
inline int forEachPascalFile(const std::function<void(const QString&, const QString&)>& Visit)
{
    QStringList files;
    QDirIterator it(pascalCorpusRoot(), {QStringLiteral("*.pp"), QStringLiteral("*.pas"), QStringLiteral("*.inc")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) files.append(it.next());
    files.sort();
    for (const QString& path : files) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) continue;
        Visit(path, QString::fromUtf8(f.readAll()));
    }
    return int(files.size());
}
