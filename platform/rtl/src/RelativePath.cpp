// The class library's relative-path rule (see RelativePath.h).
#include "rtl/RelativePath.h"

#include "rtl/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QStringList>
#include <QUrl>

namespace {
// The mount point of a path's nearest existing folder.
QString mountPointOf(QString path)
{
    while (!path.isEmpty() && !QFileInfo::exists(path)) {
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0) return QStringLiteral("/");
        path.truncate(slash);
    }
    const QStorageInfo storage(path.isEmpty() ? QStringLiteral("/") : path);
    return storage.isValid() ? storage.rootPath() : QStringLiteral("/");
}
} // namespace

QString ExtractRelativePath(const QString& BaseName, const QString& DestName)
{
    const QString dest = kx::normalizeSeparators(DestName);
    const QString base = kx::normalizeSeparators(BaseName);
    // "c:/x" reads as a scheme too: a drive path has no local counterpart.
    if (IsRelativePath(dest) || IsRelativePath(base) || !QUrl(dest).scheme().isEmpty()) return DestName;
    const QString baseFolder =
        base.endsWith(QLatin1Char('/')) ? base : base.left(base.lastIndexOf(QLatin1Char('/')) + 1);
    if (mountPointOf(QDir::cleanPath(baseFolder)) != mountPointOf(QDir::cleanPath(dest))) return DestName;
    const QStringList from = QDir::cleanPath(baseFolder).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QStringList to = QDir::cleanPath(dest).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // The last component of the destination is a file name: it is never
    // matched against a folder of the base.
    qsizetype common = 0;
    while (common < from.size() && common + 1 < to.size() && from[common] == to[common]) ++common;
    QStringList parts;
    for (qsizetype i = common; i < from.size(); ++i) parts.append(QStringLiteral(".."));
    for (qsizetype i = common; i < to.size(); ++i) parts.append(to[i]);
    QString result = parts.join(QLatin1Char('/'));
    if (dest.endsWith(QLatin1Char('/')) && !result.isEmpty()) result += QLatin1Char('/');
    return result;
}
