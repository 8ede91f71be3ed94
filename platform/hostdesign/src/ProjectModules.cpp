// The personalities' traits, the host's names and the path helpers for
// project files.
#include "hostdesign/ProjectModules.h"

#include "hostdesign/ProjectModel.h"
#include "rtl/Paths.h"

#include <QDir>
#include <QHash>

#include <mutex>

const QString CoreProductName = QStringLiteral("Kestrix");
const QString cFeatureFilesAdded = QStringLiteral("Deploy_FeatureFilesAdded");

namespace {
std::mutex gTraitsLock;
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
    if (Traits)
        traits().insert(Personality, Traits);
    else
        traits().remove(Personality);
}

IPtr<IInterface> personalityTraits(const QString& Personality)
{
    std::lock_guard g(gTraitsLock);
    return traits().value(Personality);
}

void clearPersonalityTraits()
{
    QHash<QString, IPtr<IInterface>> dropped;
    std::lock_guard g(gTraitsLock);
    dropped.swap(traits());
}

} // namespace kx

QString ReplaceUnwantedCharacters(const QString& Name)
{
    QString r = Name;
    for (QChar& c : r)
        if (!c.isLetterOrNumber() && c != QLatin1Char('_')) c = QLatin1Char('_');
    return r;
}

QString MakeRelativePath(const QString& BaseFileName, const QString& Path)
{
    if (Path.isEmpty() || IsRelativePath(kx::normalizeSeparators(Path))) return Path;
    const QString base = ExtractFileDir(kx::normalizeSeparators(BaseFileName));
    const QString path = kx::normalizeSeparators(Path);
    if (base.isEmpty() || IsRelativePath(base)) return Path;
    QString r = QDir(base).relativeFilePath(path);
    if (r.startsWith(QLatin1Char('/'))) return Path; // another root
    return kx::toWindowsPath(r);
}

QString QualifyPath(const QString& BaseFileName, const QString& Path)
{
    const QString path = kx::normalizeSeparators(Path);
    if (!IsRelativePath(path)) return ExpandFileName(path);
    return ExpandFileName(TPath::Combine(ExtractFileDir(kx::normalizeSeparators(BaseFileName)), path));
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
    return c->PlatformConfiguration(platform)->GetValue(QStringLiteral("BT_BuildType")).compare(
               QLatin1String("AppStore"), Qt::CaseInsensitive)
           == 0;
}
