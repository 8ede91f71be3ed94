/*
 * Path functions that accept both "/" and "\" as separators and give paths back with "/". The
 * upper part works on the text alone, except that ExpandFileName() also needs the current folder.
 * The kx functions at the end confine names from outside to a root folder: each component is
 * checked first, then joinUnderRoot() resolves symbolic links and compares the real location with
 * the root.
 */
#include "rtl/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

bool isDelim(QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); }

// Index of the last separator, or -1.
qsizetype lastDelimiter(const QString& s)
{
    for (qsizetype i = s.size() - 1; i >= 0; --i)
        if (isDelim(s[i])) return i;
    return -1;
}

// Index of the extension's dot in the name part, or -1.
qsizetype extensionDot(const QString& s)
{
    for (qsizetype i = s.size() - 1; i >= 0; --i) {
        // A dot in a folder name does not count: "a.d/file" has no extension, and "a.tar.gz" has
        // ".gz".
        if (isDelim(s[i])) return -1;
        if (s[i] == QLatin1Char('.')) return i;
    }
    return -1;
}

} // namespace

bool IsPathDelimiter(const QString& s, int index) { return index >= 0 && index < s.size() && isDelim(s[index]); }

QString IncludeTrailingPathDelimiter(const QString& path)
{
    QString r = kx::normalizeSeparators(path);
    if (!r.endsWith(QLatin1Char('/'))) r += QLatin1Char('/');
    return r;
}

QString ExcludeTrailingPathDelimiter(const QString& path)
{
    QString r = kx::normalizeSeparators(path);
    // The size test keeps the root "/" from becoming empty.
    if (r.size() > 1 && r.endsWith(QLatin1Char('/'))) r.chop(1);
    return r;
}

QString ExtractFilePath(const QString& fileName)
{
    // Without a separator the index is -1, and left(0) gives an empty path.
    const qsizetype i = lastDelimiter(fileName);
    return kx::normalizeSeparators(fileName.left(i + 1));
}

QString ExtractFileDir(const QString& fileName)
{
    const qsizetype i = lastDelimiter(fileName);
    if (i < 0) return QString();
    // The file lies directly in the root: "/etc" gives "/", not an empty folder.
    if (i == 0) return QStringLiteral("/");
    return kx::normalizeSeparators(fileName.left(i));
}

QString ExtractFileName(const QString& fileName) { return fileName.mid(lastDelimiter(fileName) + 1); }

QString ExtractFileExt(const QString& fileName)
{
    const qsizetype i = extensionDot(fileName);
    return i < 0 ? QString() : fileName.mid(i);
}

QString ChangeFileExt(const QString& fileName, const QString& extension)
{
    const qsizetype i = extensionDot(fileName);
    const QString base = i < 0 ? fileName : fileName.left(i);
    // The extension is appended as given, so it must bring its own dot; an empty one removes the
    // old extension.
    return kx::normalizeSeparators(base) + extension;
}

QString ExpandFileName(const QString& fileName)
{
    if (fileName.isEmpty()) return QString();
    const QString n = kx::normalizeSeparators(fileName);
    const bool trailing = n.endsWith(QLatin1Char('/'));
    QString r = QDir::cleanPath(QDir::current().absoluteFilePath(n));
    // cleanPath() drops the final separator, so it is put back when the input had one.
    if (trailing && !r.endsWith(QLatin1Char('/'))) r += QLatin1Char('/');
    return r;
}

bool IsRelativePath(const QString& fileName) { return fileName.isEmpty() || !isDelim(fileName[0]); }

QString TPath::Combine(const QString& path1, const QString& path2)
{
    if (path2.isEmpty()) return kx::normalizeSeparators(path1);
    // An absolute second path replaces the first. An empty first path is handled here because
    // IncludeTrailingPathDelimiter() would turn it into "/" and make the result absolute.
    if (path1.isEmpty() || !IsRelativePath(path2)) return kx::normalizeSeparators(path2);
    return IncludeTrailingPathDelimiter(path1) + kx::normalizeSeparators(path2);
}

namespace kx {

QString normalizeSeparators(const QString& path)
{
    QString r = path;
    r.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return r;
}

QString toWindowsPath(const QString& path)
{
    QString r = path;
    r.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return r;
}

QString fromWindowsPath(const QString& path) { return normalizeSeparators(path); }

bool isSafeFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    // Both separators are refused, since normalizing would turn a "\" into "/", and so is a null
    // character, which ends a string in system calls.
    for (const QChar c : name)
        if (isDelim(c) || c.isNull()) return false;
    return true;
}

namespace {

QString canonicalRoot(const QString& root)
{
    const QString c = QFileInfo(root).canonicalFilePath();
    // canonicalFilePath() is empty for a path that does not exist; the cleaned absolute path
    // stands in for it.
    return c.isEmpty() ? QDir::cleanPath(QDir::current().absoluteFilePath(root)) : c;
}

// Joins the checked components under the root and checks the result.
bool joinUnderRoot(const QString& root, const QStringList& parts, QString* out)
{
    if (root.isEmpty()) return false;
    const QString base = canonicalRoot(normalizeSeparators(root));
    QString candidate = base;
    for (const QString& p : parts) {
        if (!candidate.endsWith(QLatin1Char('/'))) candidate += QLatin1Char('/');
        candidate += p;
    }
    if (!QFileInfo::exists(base)) {
        // Nothing to resolve yet: the components alone cannot leave the root.
        if (out) *out = candidate;
        return true;
    }
    // Where the path (or a leading part of it) exists, resolve symbolic
    // links and make sure the real location is still under the root.
    QString existing = candidate;
    QString rest;
    // Moves missing components from the end into rest: with only /data/a present, /data/a/b/c
    // splits into "/data/a" and "/b/c". A dangling link does not count as existing, but must stop
    // the loop so that it is refused below and not taken for a missing name.
    while (!QFileInfo::exists(existing) && !QFileInfo(existing).isSymLink() && existing != base) {
        const qsizetype i = existing.lastIndexOf(QLatin1Char('/'));
        rest = existing.mid(i) + rest;
        existing = existing.left(i);
    }
    QString resolved = QFileInfo(existing).canonicalFilePath();
    if (resolved.isEmpty()) return false; // a dangling link
    resolved += rest;
    // The closing "/" matters: without it /data2/x would pass as lying under /data.
    const QString prefix = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
    if (resolved != base && !resolved.startsWith(prefix)) return false;
    // A link inside the root that leads back to the root itself is no child of it.
    if (resolved == base && !parts.isEmpty()) return false;
    if (out) *out = resolved;
    return true;
}

} // namespace

bool safeChildPath(const QString& root, const QString& name, QString* out)
{
    // The result is written to out only on success, and out may be null.
    if (!isSafeFileName(name)) return false;
    return joinUnderRoot(root, QStringList{name}, out);
}

bool safeRelativePath(const QString& root, const QString& relativePath, QString* out)
{
    QString p = normalizeSeparators(relativePath);
    if (p.endsWith(QLatin1Char('/'))) p.chop(1);
    if (p.isEmpty()) return false;
    // Empty parts are kept and then refused, so "/a" and "a//b" both fail, as does any ".."
    // component.
    const QStringList parts = p.split(QLatin1Char('/'));
    for (const QString& part : parts)
        if (!isSafeFileName(part)) return false;
    return joinUnderRoot(root, parts, out);
}

} // namespace kx
