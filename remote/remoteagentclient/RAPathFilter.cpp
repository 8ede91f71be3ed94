// The file-set and framework syntax of transfer paths (RAPathFilter.h).
#include "RAPathFilter.h"

namespace RAClientBase {
namespace {

// Folder part (without the last "\") and last name of a "\" path.
void splitLast(const QString& path, QString& folder, QString& name)
{
    // The folder keeps its closing backslash, which the callers' results and the test for "**\"
    // build on: "a\b" gives "a\" and "b".
    const qsizetype i = path.lastIndexOf(QLatin1Char('\\'));
    folder = i < 0 ? QString() : path.left(i + 1);
    name = i < 0 ? path : path.mid(i + 1);
}

} // namespace

bool HasFileFilter(const QString& Path, QString& Dir, bool& IncludeSubDir, std::optional<QJsonArray>& FilterList)
{
    QString p = Path;
    p.replace(QLatin1Char('/'), QLatin1Char('\\'));
    FilterList.reset();
    const qsizetype star = p.indexOf(QLatin1Char('*'));
    // A star in first place does not count as a filter. A plain path returns false and leaves Dir
    // and IncludeSubDir untouched.
    if (star <= 0) {
        if (p.endsWith(QLatin1Char('\\'))) {
            Dir = p;
            IncludeSubDir = false;
            return true;
        }
        return false;
    }
    IncludeSubDir = false;
    QString trimmed = p;
    if (trimmed.endsWith(QLatin1Char('\\'))) trimmed.chop(1);
    QString mask;
    splitLast(trimmed, Dir, mask);
    // "src\**\*.cpp" gives Dir "src\", subfolders, and the filter "*.cpp". "src\**" gives the same
    // folder without a filter, as do "*" and "*.*", which match everything.
    if (Dir.endsWith(QStringLiteral("**\\"))) {
        IncludeSubDir = true;
        Dir.chop(3);
    } else if (mask == QStringLiteral("**")) {
        mask.clear();
        IncludeSubDir = true;
    }
    if (!(mask.isEmpty() || mask == QStringLiteral("*") || mask == QStringLiteral("*.*")))
        FilterList = QJsonArray{mask};
    return true;
}

// "lib\Foo,*.*" gives Dir "lib\", Name "Foo" and AllFiles true. The result is true for every path,
// so AllFiles alone tells whether a suffix was there.
bool HasFrameworkFilter(const QString& Path, QString& Dir, QString& Name, bool& AllFiles)
{
    QString p = Path;
    p.replace(QLatin1Char('/'), QLatin1Char('\\'));
    splitLast(p, Dir, Name);
    if (Name.endsWith(QStringLiteral(",*"))) {
        AllFiles = true;
        Name.chop(2);
    } else if (Name.endsWith(QStringLiteral(",*.*"))) {
        AllFiles = true;
        Name.chop(4);
    } else {
        AllFiles = false;
    }
    return true;
}

} // namespace RAClientBase
