// Path helpers for the Windows-form paths of deployment data: they keep
// the separators of the path they are given.
#pragma once

#include <QString>

namespace deploypaths {

inline qsizetype lastDelimiter(const QString& path)
{
    return std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
}

// Everything up to and including the last separator.
inline QString filePath(const QString& path) { return path.left(lastDelimiter(path) + 1); }

// The extension of the name part replaced by `extension` (with its dot).
inline QString changeExt(const QString& path, const QString& extension)
{
    const qsizetype name = lastDelimiter(path) + 1;
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return (dot > name ? path.left(dot) : path) + extension;
}

} // namespace deploypaths
