// Windows 10 SDK detection: default root, manifest, version, tool folder.
#include "toolkitregistry/WindowsSDKUtils.h"

#include "toolkitregistry/SearchManager.h"

#include "ToolkitRegistryLog.h"
#include "hostcore/Settings.h"
#include "rtl/Exceptions.h"
#include "rtl/StringList.h"
#include "rtl/Xml.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

namespace WindowsSDKUtils {

namespace {

// The immediate subfolders in name order; links to folders are not taken.
QStringList win10SubFolders(const QString& Folder)
{
    return QDir(Folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden,
                                  QDir::Name | QDir::IgnoreCase);
}

// An empty first part gives the second part alone, and a first part that already ends in "/" gets
// no second one: "kits/" and "bin" give "kits/bin".
QString win10Combine(const QString& a, const QString& b)
{
    if (a.isEmpty()) return b;
    return a.endsWith(QLatin1Char('/')) ? a + b : a + QLatin1Char('/') + b;
}

// Tests for the tool by listing the folder and comparing names without regard to case, so
// "SignTool.exe" also counts on a file system that tells cases apart.
bool win10HoldsSignTool(const QString& Folder)
{
    if (!QFileInfo(Folder).isDir()) return false;
    const QStringList forms = SearchManager::ToolNameForms(QStringLiteral("signtool.exe"));
    for (const QString& name : QDir(Folder).entryList(QDir::Files | QDir::Hidden))
        for (const QString& form : forms)
            if (name.compare(form, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Depth-first search that tests Folder/Arch before any subfolder, so bin/x64 wins over
// bin/10.0.17763.0/x64. Among sibling folders the first match in name order is returned and the
// rest are not looked at. An empty result means no match.
QString win10SearchBinFolder(const QString& Folder, const QString& Arch, int Depth)
{
    const QString candidate = win10Combine(Folder, Arch);
    if (win10HoldsSignTool(candidate)) return candidate;
    // Bounds the recursion on very deep trees. The test comes after the candidate check, so a
    // folder at depth 65 is still checked but not descended into.
    if (Depth > 64) return {};
    for (const QString& sub : win10SubFolders(Folder)) {
        const QString r = win10SearchBinFolder(win10Combine(Folder, sub), Arch, Depth + 1);
        if (!r.isEmpty()) return r;
    }
    return {};
}

} // namespace

QString Win10DefaultSDKRootText(bool Is64BitSystem)
{
    return Is64BitSystem ? QStringLiteral("C:\\Program Files (x86)\\Windows Kits\\10")
                         : QStringLiteral("C:\\Program Files\\Windows Kits\\10");
}

// Asks for the architecture of the running machine, not the one this program was built for. Any
// name other than "x86_64" counts as not 64-bit and leads to the "Program Files" root and the
// "x86" tools.
bool IsWin64BitSystem() { return QSysInfo::currentCpuArchitecture() == QLatin1String("x86_64"); }

// A root stored in the settings wins; the built-in text is only the default for a missing entry.
// The folder is not checked here for existence.
QString GetWin10DefaultSDKPath()
{
    return AppIniFile()->ReadString(Win10SDKSettingsSection, Win10SDKDefaultRootIdent,
                                    Win10DefaultSDKRootText(IsWin64BitSystem()));
}

// Looks in Folder itself, then exactly one level down, in name order. Choosing the parent of the
// SDK root therefore works too, which is why callers must take the root from the returned path.
QString FindWin10SDKManifestXMLFile(const QString& Folder)
{
    if (Folder.isEmpty() || !QFileInfo(Folder).isDir()) return {};
    const QString name = QStringLiteral("SDKManifest.xml");
    const QString direct = win10Combine(Folder, name);
    if (QFileInfo(direct).isFile()) return direct;
    for (const QString& sub : win10SubFolders(Folder)) {
        const QString file = win10Combine(win10Combine(Folder, sub), name);
        if (QFileInfo(file).isFile()) return file;
    }
    return {};
}

// The PlatformIdentity attribute is read as a comma-separated list of name=value items: "UAP,
// Version=10.0.19041.0" gives "10.0.19041.0". Unparsable XML, a missing attribute or a missing
// Version item all give an empty string.
QString GetWin10SDKVersionFromData(const QByteArray& Data)
{
    QDomDocument doc;
    if (!kx::xmlParse(Data, &doc)) return {};
    const QString identity = doc.documentElement().attribute(QStringLiteral("PlatformIdentity"));
    TStringList items;
    items.SetCommaText(identity);
    return items.Values(QStringLiteral("Version"));
}

QString GetWin10SDKVersion(const QString& ManifestFile)
{
    QFile f(ManifestFile);
    if (ManifestFile.isEmpty() || !QFileInfo(ManifestFile).isFile() || !f.open(QIODevice::ReadOnly)) return {};
    try {
        // A manifest is a few kilobytes; nothing larger is read.
        return GetWin10SDKVersionFromData(f.read(16 << 20));
    } catch (...) {
        // An exception is logged and turned into the same empty result as an unreadable file, so
        // callers have one failure case to handle.
        qCWarning(lcToolkitRegistry, "Reading the SDK manifest failed: %s", qUtf8Printable(currentExceptionText()));
        return {};
    }
}

QString GetWin10SDKBinPath(const QString& Root, bool Is64BitSystem)
{
    if (Root.isEmpty()) return {};
    const QString arch = Is64BitSystem ? QStringLiteral("x64") : QStringLiteral("x86");
    const QString bin = win10Combine(Root, QStringLiteral("bin"));
    const QString found = win10SearchBinFolder(bin, arch, 0);
    // When no folder holds the signing tool, the conventional path is returned anyway, such as
    // Root/bin/x64. A non-empty result is thus no proof that the folder exists.
    return found.isEmpty() ? win10Combine(bin, arch) : found;
}

QString GetWin10SDKBinPath(const QString& Root) { return GetWin10SDKBinPath(Root, IsWin64BitSystem()); }

} // namespace WindowsSDKUtils
