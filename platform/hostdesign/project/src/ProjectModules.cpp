// The personalities' traits, the host's names and the path helpers for
// project files.
#include "hostdesign/ProjectModules.h"

#include "hostdesign/ProjectModel.h"
#include "rtl/Paths.h"

#include <QDir>
#include <QHash>

#include <mutex>

// Keeps a process-wide table of traits objects by personality name, turns project file paths into
// relative or absolute form, and answers two questions about a project through the interfaces it
// supports. The table is read and changed under one mutex, so its functions can be called from
// several threads. The two path functions share a test for whether a path needs QDir::cleanPath
// and skip that work when it doesn't. The project queries fall back to false or 0 when an
// interface is absent.
const QString CoreProductName = QStringLiteral("Kestrix");
const QString cFeatureFilesAdded = QStringLiteral("Deploy_FeatureFilesAdded");

namespace {
std::mutex gTraitsLock;
// Takes no lock itself: callers hold gTraitsLock for as long as they use the returned reference.
QHash<QString, IPtr<IInterface>>& traits()
{
    static auto* t = new QHash<QString, IPtr<IInterface>>; // lives until exit
    return *t;
}
} // namespace

namespace kx {

void setPersonalityTraits(const QString& Personality, const IPtr<IInterface>& Traits)
{
    std::lock_guard g(gTraitsLock);
    if (Traits) traits().insert(Personality, Traits);
    else traits().remove(Personality);
}

IPtr<IInterface> personalityTraits(const QString& Personality)
{
    std::lock_guard g(gTraitsLock);
    // An unknown name gives a null pointer; the result is copied while the lock is still held.
    return traits().value(Personality);
}

void clearPersonalityTraits()
{
    // Declared before the guard, so it is destroyed after it: the table's references are dropped
    // with the mutex free, and a traits destructor that calls back into this table does not
    // deadlock.
    QHash<QString, IPtr<IInterface>> dropped;
    std::lock_guard g(gTraitsLock);
    dropped.swap(traits());
}

} // namespace kx

// "My-App 2" becomes "My_App_2". A leading digit stays, and different names can give the same
// result.
QString ReplaceUnwantedCharacters(const QString& Name)
{
    QString r = Name;
    for (QChar& c : r)
        if (!c.isLetterOrNumber() && c != QLatin1Char('_')) c = QLatin1Char('_');
    return r;
}

namespace {
// Whether a "/"-separated path has "." or ".." segments or empty ones.
bool needsCleaning(const QString& p)
{
    if (p.contains(QLatin1String("//"))) return true;
    // A dot segment must open the path or follow a slash, so a path with neither is settled
    // without the split. "a/.git/x" goes on to the loop, which finds no dot segment.
    if (!p.contains(QLatin1String("/.")) && !p.startsWith(QLatin1Char('.'))) return false;
    for (const QStringView segment : QStringView(p).split(QLatin1Char('/')))
        if (segment == QLatin1String(".") || segment == QLatin1String("..")) return true;
    return false;
}
} // namespace

// Both are worked out from the text alone (no look at the file system):
// the deployment list asks them for every project file on every reconcile.
QString MakeRelativePath(const QString& BaseFileName, const QString& Path)
{
    if (Path.isEmpty() || IsRelativePath(kx::normalizeSeparators(Path))) return Path;
    const QString base = ExtractFileDir(kx::normalizeSeparators(BaseFileName));
    if (base.isEmpty() || IsRelativePath(base)) return Path;
    // A file below the folder: the rest of its path.
    const QString path = kx::normalizeSeparators(Path);
    if (path.size() > base.size() + 1 && path.startsWith(base) && path[base.size()] == QLatin1Char('/')
        && !needsCleaning(path) && !needsCleaning(base))
        return path.mid(base.size() + 1).replace(QLatin1Char('/'), QLatin1Char('\\'));
    const QStringList from = QDir::cleanPath(base).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QStringList to = QDir::cleanPath(kx::normalizeSeparators(Path)).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    qsizetype common = 0;
    while (common < from.size() && common < to.size() && from[common] == to[common]) ++common;
    QStringList parts;
    for (qsizetype i = common; i < from.size(); ++i) parts.append(QStringLiteral(".."));
    for (qsizetype i = common; i < to.size(); ++i) parts.append(to[i]);
    return parts.join(QLatin1Char('\\'));
}

QString QualifyPath(const QString& BaseFileName, const QString& Path)
{
    const QString path = kx::normalizeSeparators(Path);
    if (!IsRelativePath(path)) return needsCleaning(path) ? QDir::cleanPath(path) : path;
    const QString base = ExtractFileDir(kx::normalizeSeparators(BaseFileName));
    if (IsRelativePath(base)) return ExpandFileName(TPath::Combine(base, path));
    // Base "/p/app" with "../lib/u.pas" joins to "/p/app/../lib/u.pas", which cleans to
    // "/p/lib/u.pas".
    const QString joined = base + QLatin1Char('/') + path;
    return needsCleaning(joined) ? QDir::cleanPath(joined) : joined;
}

bool IsWinAppStoreBuildType(const IPtr<IInterface>& Project)
{
    const auto custom = Supports<ICustomProject>(Project);
    const auto configs = Supports<IProjectBuildConfigurations>(Project);
    if (!custom || !configs) return false;
    const QString platform = custom->GetCurrentPlatform();
    if (platform != QLatin1String("Win32") && platform != QLatin1String("Win64")) return false;
    TBuildConfiguration* c = configs->Configuration(custom->GetCurrentConfiguration());
    if (!c) return false;
    return c->PlatformConfiguration(platform)
               ->GetValue(QStringLiteral("BT_BuildType"))
               .compare(QLatin1String("AppStore"), Qt::CaseInsensitive)
           == 0;
}

int GetProjectApplicationType(const IPtr<IInterface>& Project)
{
    const auto pascal = Supports<IOrnithProject>(Project);
    return pascal ? pascal->GetProjectKind() : 0;
}
