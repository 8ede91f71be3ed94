// The Linux 64 SDK: its path items and what is derived from them in the
// local file cache — the GCC version folder, the include and library texts
// and the start-up and end-code object files found in the library folders.
//
// The texts keep the data's Windows form ("\" separators); the file system
// is touched through the local form of the macro-expanded path.
#include "toolkitregistry/PlatformSDK.h"

#include "hostcore/Folders.h"
#include "rtl/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace PlatformSDKManager {

namespace {

const QString kGccVersion = QStringLiteral("$(GCCVERSION)");
const QString kSdkRoot = QStringLiteral("$(SDKROOT)");

QString withoutTrailingDelimiters(QString s)
{
    while (s.endsWith(QLatin1Char('\\')) || s.endsWith(QLatin1Char('/'))) s.chop(1);
    return s;
}

QString backslashed(QString s) { return s.replace(QLatin1Char('/'), QLatin1Char('\\')); }

// The local form of a stored path after macro expansion.
QString localPath(const QString& stored, const QString& extraMacros = QString())
{
    return kx::fromWindowsPath(ExpandRootMacro(stored, extraMacros));
}

bool folderExists(const QString& stored) { return QFileInfo(localPath(stored)).isDir(); }

// The first entry of the folder, in the file system's order.
QString firstEntry(const QString& local)
{
    QDir dir(local);
    if (!dir.exists()) return {};
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
    return entries.isEmpty() ? QString() : entries.first();
}

} // namespace

TPlatformSDKLinux::TPlatformSDKLinux(TSDKChangedEvent OnChanged) : TPlatformSDKKind(std::move(OnChanged)) {}
TPlatformSDKLinux::~TPlatformSDKLinux() = default;

void TPlatformSDKLinux::SetPaths(const TOTARemoteProfilePathArray& Value)
{
    if (!Value.isEmpty() && Value.isSharedWith(FPaths)) return;
    Changed();
    FPaths = Value;

    const QString root = TPlatformSDK::GetSystemRoot();
    const QString bare = withoutTrailingDelimiters(root);
    const QString rootWithDelimiter = bare + QLatin1Char('\\');

    // 1. The GCC version: the first entry of the folder before $(GCCVERSION).
    QString gccVersion;
    for (const TOTARemoteProfilePathItem& item : FPaths) {
        if (item.PathType != rpptLibrary || !item.Path.contains(kGccVersion)) continue;
        QString base = backslashed(rootWithDelimiter + item.Path);
        base.truncate(base.indexOf(kGccVersion));
        gccVersion = firstEntry(localPath(base, QStringLiteral("SDKROOT=.")));
        if (!gccVersion.isEmpty()) break;
    }

    // 2 and 3. The include and library texts from the folders that exist.
    QString include;
    QString library;
    for (const TOTARemoteProfilePathItem& item : FPaths) {
        QString r = item.Path;
        if (r.startsWith(kSdkRoot)) r.remove(0, kSdkRoot.size());
        r.replace(kGccVersion, gccVersion);
        r = backslashed(r);
        if (item.PathType == rpptInclude) {
            const QString entry = QLatin1Char('=') + r + QLatin1Char(';');
            if (!include.contains(entry) && folderExists(bare + r)) include += entry;
        } else if (item.PathType == rpptLibrary) {
            const QString l = bare + r;
            if (!library.contains(l + QLatin1Char(';')) && folderExists(l)) library += l + QLatin1Char(';');
        }
    }

    // 4.
    if (!include.isEmpty()) SetIncludePath(include);
    if (!library.isEmpty()) SetLibraryPath(library);

    // 5. The object files from the library folders.
    if (!FLibraryPath.isEmpty()) {
        const QStringList folders = FLibraryPath.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        const QString startup = FixupPath(FStartupObj, folders);
        if (!startup.isEmpty()) SetStartupObj(startup);
        const QString endCode = FixupPath(FEndCodeObj, folders);
        if (!endCode.isEmpty()) SetEndCodeObj(endCode);
        const QString startupS = FixupPath(FStartupObjS, folders);
        if (!startupS.isEmpty()) SetStartupObjS(startupS);
        const QString endCodeS = FixupPath(FEndCodeObjS, folders);
        if (!endCodeS.isEmpty()) SetEndCodeObjS(endCodeS);
    }
}

QString TPlatformSDKLinux::FixupPath(const QString& Path, const QStringList& LibraryFolders)
{
    if (Path.isEmpty()) return {};
    QStringList found;
    for (const QString& entry : Path.split(QLatin1Char(';'))) {
        const QString name = ExtractFileName(entry);
        if (name.isEmpty()) continue;
        for (const QString& folder : LibraryFolders) {
            const QString candidate = withoutTrailingDelimiters(folder) + QLatin1Char('\\') + name;
            if (QFileInfo(localPath(candidate)).isFile()) {
                found << candidate;
                break;
            }
        }
    }
    return found.join(QLatin1Char(';'));
}

void TPlatformSDKLinux::Assign(const IPtr<IOTAPlatformSDK180>& PlatformSDK)
{
    TPlatformSDK::Assign(PlatformSDK);
    const auto lx = Supports<IOTAPlatformSDKLinux>(PlatformSDK);
    if (!lx) return;
    SetIncludePath(lx->GetIncludePath());
    SetLibraryPath(lx->GetLibraryPath());
    SetStartupObj(lx->GetStartupObj());
    SetEndCodeObj(lx->GetEndCodeObj());
    SetStartupObjS(lx->GetStartupObjS());
    SetEndCodeObjS(lx->GetEndCodeObjS());
    SetPaths(lx->GetPaths());
}

} // namespace PlatformSDKManager
