// File-name helpers.  Input may use "/" or "\" as separators; results are
// native POSIX paths with "/".  Where data carries Windows-form paths, keep
// that form in the data and convert with kx::toWindowsPath/fromWindowsPath
// at the boundary.
#pragma once

#include "rtl/Export.h"

#include <QString>

inline constexpr QChar PathDelim = QLatin1Char('/');

// True when s[index] (0-based) is "/" or "\".
RTL_EXPORT bool IsPathDelimiter(const QString& s, int index);
// The path with one trailing separator ("" becomes "/").
RTL_EXPORT QString IncludeTrailingPathDelimiter(const QString& path);
// The path without its trailing separator; the root "/" stays "/".
RTL_EXPORT QString ExcludeTrailingPathDelimiter(const QString& path);
// Everything up to and including the last separator ("" when there is none).
RTL_EXPORT QString ExtractFilePath(const QString& fileName);
// The folder part without the trailing separator, except for the root.
RTL_EXPORT QString ExtractFileDir(const QString& fileName);
// The part after the last separator.
RTL_EXPORT QString ExtractFileName(const QString& fileName);
// The extension of the name part with its dot (".gz" of "a.tar.gz"), or "".
RTL_EXPORT QString ExtractFileExt(const QString& fileName);
// The name with its extension replaced by `extension` (which carries its
// dot, or is empty to remove the extension).
RTL_EXPORT QString ChangeFileExt(const QString& fileName, const QString& extension);
// The absolute form of the name, relative names taken from the current
// folder, "." and ".." resolved textually; a trailing separator is kept.
RTL_EXPORT QString ExpandFileName(const QString& fileName);
// True when the name does not start at the root.
RTL_EXPORT bool IsRelativePath(const QString& fileName);

struct RTL_EXPORT TPath {
    // Joins two parts with one separator; an absolute second part wins, an
    // empty part yields the other.
    static QString Combine(const QString& path1, const QString& path2);
};

namespace kx {

// "\" to "/" everywhere.
RTL_EXPORT QString normalizeSeparators(const QString& path);
// A local (POSIX) path in the Windows form carried by data files and peers:
// "/" becomes "\".
RTL_EXPORT QString toWindowsPath(const QString& path);
// A Windows-form path from data as a local path: "\" becomes "/".  A drive
// part stays as it is ("C:\x" becomes "C:/x").
RTL_EXPORT QString fromWindowsPath(const QString& path);

// True when `name` may be used as one component of a local path: not empty,
// not "." or "..", no "/" or "\", no NUL character.
RTL_EXPORT bool isSafeFileName(const QString& name);

// Checks a name that came from a peer or a file before it becomes a local
// path under `root`.  The name must be a single safe component (see
// isSafeFileName); the result, canonicalized (symbolic links resolved where
// the path exists), must lie under the canonical root.  On success *out is
// the local path and the answer is true; otherwise *out is untouched and the
// answer is false.
RTL_EXPORT bool safeChildPath(const QString& root, const QString& name, QString* out);

// As safeChildPath, for a relative path of several components separated by
// "/" or "\": every component must be a safe name (so no "..", no absolute
// path, no empty component other than a trailing separator).
RTL_EXPORT bool safeRelativePath(const QString& root, const QString& relativePath, QString* out);

} // namespace kx
