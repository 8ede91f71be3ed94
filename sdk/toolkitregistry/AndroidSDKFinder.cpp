// The Android SDK finder, the JDK lookup, the SDK version file and the
// API level lists.
#include "toolkitregistry/AndroidSDKFinder.h"

#include "hostcore/RegistryView.h"
#include "rtl/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace AndroidSDKFinder {

using namespace SearchManager;

// The names are search patterns rather than paths: AutoDetectPaths joins most of them to a root
// through SearchKey. Only the two roots come from the caller.
TSDKConfig DefaultSDKConfig(const QString& SDKPath, const QString& NDKPath)
{
    TSDKConfig c;
    c.SDKPath = SDKPath;
    c.NDKPath = NDKPath;
    c.fnPrefixNDKApiLevel = QStringLiteral("android-");
    c.fnSDKApiLeveLocation = QStringLiteral("platforms\\");
    c.fnNDKApiLevel = QStringLiteral("android-19");
    c.fnDefaultArchitecture = QStringLiteral("arch-arm");
    c.fnDefaultArchitectureVersion = QStringLiteral("armeabi-v7a");
    c.fnGnuLibStdDefaultVersion = QStringLiteral("4.8");
    c.fnZipAlignFileName = QStringLiteral("ZipAlign.exe");
    c.fnAndroidFileName = QStringLiteral("Android.bat");
    c.fnAdbFileName = QStringLiteral("Adb.exe");
    c.fnAaptFileName = QStringLiteral("Aapt.exe");
    c.fnExternalLinker = QStringLiteral("arm-linux-androideabi-ld.exe");
    c.fnArmLinuxAndroidStripFileName = QStringLiteral("arm-linux-androideabi-strip.exe");
    c.fnNDKCrtBeginLib = QStringLiteral("crtbegin_so.o");
    c.fnLibGnuStl = QStringLiteral("libgnustl_static.a");
    c.fnGdbServerFileName = QStringLiteral("gdbserver");
    c.fnKeyToolFileName = QStringLiteral("KeyTool.exe");
    c.fnJarSignerFileName = QStringLiteral("JarSigner.exe");
    return c;
}

// Only the roots are known at first. Other properties read as empty until SetValue or a search
// fills them.
TAndroidSDKFinder::TAndroidSDKFinder(const TSDKConfig& ASDKConfig) : FSDKConfig(ASDKConfig)
{
    SetValue(QStringLiteral("SDKSystemRoot"), FSDKConfig.SDKPath);
    SetValue(QStringLiteral("NDKBasePath"), FSDKConfig.NDKPath);
}

TAndroidSDKFinder::~TAndroidSDKFinder() = default;

// Properties are lines of the form Name=Value. The equals sign is part of the compared prefix, so
// asking for SDKApiLevel does not match the line of SDKApiLevelPath. A missing property and an
// empty one both give an empty string.
QString TAndroidSDKFinder::Value(const QString& Name) const
{
    const QString prefix = Name + QLatin1Char('=');
    for (const QString& line : FProperties)
        if (line.startsWith(prefix, Qt::CaseInsensitive)) return line.mid(prefix.size());
    return {};
}

// Replacing the matching line in place keeps one line for each name, which Value relies on because
// it returns the first match. Names are compared without case, and the caller's spelling replaces
// the old one.
void TAndroidSDKFinder::SetValue(const QString& Name, const QString& Value)
{
    const QString prefix = Name + QLatin1Char('=');
    for (QString& line : FProperties) {
        if (line.startsWith(prefix, Qt::CaseInsensitive)) {
            line = prefix + Value;
            return;
        }
    }
    FProperties << prefix + Value;
}

// Checks stop at the first failure. The two library paths, the versions and JDKPath are not among
// them, so true says nothing about those.
bool TAndroidSDKFinder::ValidateFields()
{
    const auto file = [&](const char* key) { return ValidateFileName(Value(QLatin1String(key))); };
    const auto folder = [&](const char* key) { return ValidatePath(Value(QLatin1String(key))); };
    return file("SDKZipAlignPath") && file("SDKAndroidPath") && file("SDKAdbPath") && file("SDKAaptPath")
           && file("NDKArmLinuxAndroidFile") && file("NDKArmLinuxAndroidStripFile") && folder("NDKApiPath")
           && file("NDKGdbServerPath") && file("JDKKeyToolPath") && file("JDKJarsignerPath") && folder("SDKApiLevel");
}

// The result is handed to SetValue under PropertyName. The returned pointer stays owned by
// FSearchList and is valid only until RunAutoDetectPaths has run that search or the list is
// cleared.
TSearchManager* TAndroidSDKFinder::AddFindThreadToList(const QString& PropertyName, TNotifyEvent TerminateEvent)
{
    auto search = std::make_unique<TSearchManager>(
        [this, PropertyName](const QString& v) { SetValue(PropertyName, v); }, std::move(TerminateEvent));
    FSearchList.push_back(std::move(search));
    return FSearchList.back().get();
}

void TAndroidSDKFinder::RunAutoDetectPaths()
{
    // Each run is freed after it ran, also when it raised.
    std::vector<std::unique_ptr<TSearchManager>> runs;
    // Moving the list into a local leaves FSearchList empty during the runs, so a callback that
    // queued another search would not change the vector being walked.
    runs.swap(FSearchList);
    for (auto& run : runs) {
        std::unique_ptr<TSearchManager> owned = std::move(run);
        owned->Execute();
    }
}

// SDKApiLevel receives the folder that holds all levels, while SDKApiLevelPath receives one level
// inside it: the last entry in the order FolderEntries gives. Without entries, SDKApiLevelPath
// keeps its earlier value.
void TAndroidSDKFinder::RunGetAndroidTargets()
{
    const QString sdkRoot = Value(QStringLiteral("SDKSystemRoot"));
    const QString folder = IncludeTrailingPathDelimiter(SearchKey(sdkRoot, FSDKConfig.fnSDKApiLeveLocation));
    SetValue(QStringLiteral("SDKApiLevel"), folder);
    const QStringList levels = GetSDKApiLevels(folder);
    if (!levels.isEmpty()) SetValue(QStringLiteral("SDKApiLevelPath"), folder + levels.last());
}

// Works in three stages: queue a search for each item that is not yet valid, run the queue, then
// derive the versions from what was found. If the checked fields are valid at the start, nothing
// is searched or derived.
bool TAndroidSDKFinder::AutoDetectPaths()
{
    if (ValidateFields()) return true;
    SetValue(QStringLiteral("JDKPath"), GetJavaJDKBasePath());
    FSearchList.clear();

    const QString sdk = Value(QStringLiteral("SDKSystemRoot"));
    const QString ndk = Value(QStringLiteral("NDKBasePath"));
    const QString jdk = Value(QStringLiteral("JDKPath"));
    const TSDKConfig& c = FSDKConfig;
    // A search whose root is empty is left out: it would walk the whole
    // file system.
    const auto fileItem = [&](const char* key, const QString& root, const QString& name,
                              TProcessingAfterSearchFilesEvent step = {}, TNotifyEvent terminate = {}) {
        // A property that already names a valid file is left alone, so values set beforehand
        // survive the detection.
        if (ValidateFileName(Value(QLatin1String(key))) || root.trimmed().isEmpty()) return;
        AddFindThreadToList(QLatin1String(key), std::move(terminate))->AddFileToFound(SearchKey(root, name), step);
    };
    const auto linkerStep = [](TSearchManager*, QString& found, const QStringList& list) {
        FindExternalLinker(found, list);
    };
    // The configuration is captured by copy, so the step does not refer back to the finder's own
    // fields.
    const auto crtStep = [c](TSearchManager*, QString& found, const QStringList& list) {
        FindCrtBeginLib(found, list, c.fnNDKApiLevel, c.fnDefaultArchitecture);
    };
    // Besides choosing the library, this step records the version it belongs to, but only when a
    // candidate was accepted.
    const auto stlStep = [this, c](TSearchManager*, QString& found, const QStringList& list) {
        QString version;
        FindGnuStlLib(found, list, c.fnDefaultArchitectureVersion, version);
        if (!found.isEmpty()) SetValue(QStringLiteral("GnuSTLVersion"), version);
    };

    fileItem("SDKZipAlignPath", sdk, c.fnZipAlignFileName);
    // Listing the targets is tied to the Android file: it happens at once when that file is known,
    // otherwise when its search ends. With an empty SDK root no search is queued, and so nothing
    // is listed.
    if (ValidateFileName(Value(QStringLiteral("SDKAndroidPath")))) RunGetAndroidTargets();
    else fileItem("SDKAndroidPath", sdk, c.fnAndroidFileName, {}, [this] { RunGetAndroidTargets(); });
    fileItem("SDKAdbPath", sdk, c.fnAdbFileName);
    fileItem("SDKAaptPath", sdk, c.fnAaptFileName);
    fileItem("NDKArmLinuxAndroidFile", ndk, c.fnExternalLinker, linkerStep);
    fileItem("NDKArmLinuxAndroidStripFile", ndk, c.fnArmLinuxAndroidStripFileName, linkerStep);
    const bool haveNdk = !ndk.trimmed().isEmpty();
    if (haveNdk && !ValidatePath(Value(QStringLiteral("NDKApiPath"))))
        AddFindThreadToList(QStringLiteral("NDKApiPath"))
            ->AddFileToFound(IncludeTrailingPathDelimiter(SearchKey(ndk, c.fnNDKApiLevel)));
    if (haveNdk && !ValidatePath(Value(QStringLiteral("OrnithNDKLibraryPath")))) {
        // Both files are added to one run, so both results serve the same property. The Corvane
        // path below needs only the first of them.
        TSearchManager* run = AddFindThreadToList(QStringLiteral("OrnithNDKLibraryPath"));
        run->AddFileToFound(SearchKey(ndk, c.fnNDKCrtBeginLib), crtStep);
        run->AddFileToFound(SearchKey(ndk, c.fnLibGnuStl), stlStep);
    }
    if (haveNdk && !ValidatePath(Value(QStringLiteral("CorvaneNDKLibraryPath"))))
        AddFindThreadToList(QStringLiteral("CorvaneNDKLibraryPath"))
            ->AddFileToFound(SearchKey(ndk, c.fnNDKCrtBeginLib), crtStep);
    fileItem("NDKGdbServerPath", ndk, c.fnGdbServerFileName,
             [](TSearchManager*, QString& found, const QStringList& list) { FindGdbByArchitecture(found, list); });
    fileItem("JDKKeyToolPath", jdk, c.fnKeyToolFileName);
    fileItem("JDKJarsignerPath", jdk, c.fnJarSignerFileName);

    try {
        RunAutoDetectPaths();
    } catch (...) {
        // Drops whatever callbacks may have queued before the failure, so that the next detection
        // starts with an empty list.
        FSearchList.clear();
        throw;
    }

    QString version;
    if (GetAndroidSDKVersion(sdk, version)) SetValue(QStringLiteral("SDKVersion"), version);
    // The levels are the NDK API folder's siblings: the folder that holds
    // the "android-N" folders.
    const QString apiPath = Value(QStringLiteral("NDKApiPath"));
    if (!apiPath.isEmpty())
        SetValue(QStringLiteral("NDKApiLevel"),
                 GetLastNDKApiLevel(ExtractFileDir(ExcludeTrailingPathDelimiter(apiPath)), c.fnPrefixNDKApiLevel));
    FSearchList.clear();
    return ValidateFields();
}

// ---- class operations --------------------------------------------------------------------------

QString TAndroidSDKFinder::GetJavaJDKBasePath() { return kx::machineJdkHome(); }

QStringList TAndroidSDKFinder::GetSDKApiLevels(const QString& SDKPath) { return FolderEntries(SDKPath, false); }

// True means that tools/source.properties could be opened, not that a revision was found: without
// a Pkg.Revision line the version comes back empty. On false, the caller's string is left as it
// was.
bool TAndroidSDKFinder::GetAndroidSDKVersion(const QString& Path, QString& SDK_Version)
{
    if (Path.isEmpty()) return false;
    QFile f(IncludeTrailingPathDelimiter(Path) + QStringLiteral("tools/source.properties"));
    if (!f.exists() || !f.open(QIODevice::ReadOnly)) return false;
    SDK_Version.clear();
    // A properties file is small; anything beyond a megabyte is not one.
    const QByteArray data = f.read(1 << 20);
    for (QByteArray line : data.split('\n')) {
        // Accepts files with Windows line ends; otherwise the carriage return would become part of
        // the version.
        if (line.endsWith('\r')) line.chop(1);
        const qsizetype eq = line.indexOf('=');
        if (eq < 0) continue;
        if (QString::fromUtf8(line.left(eq)).compare(QLatin1String("Pkg.Revision"), Qt::CaseInsensitive) == 0) {
            SDK_Version = QString::fromUtf8(line.mid(eq + 1));
            break;
        }
    }
    return true;
}

// Strips the prefix from each name, sorts the remaining numbers and puts the prefix back:
// android-9, android-21 and android-19 come back as android-9, android-19, android-21. A name such
// as android-L is dropped because its rest is no number.
QStringList TAndroidSDKFinder::GetNDKApiLevels(const QString& NDKApiLevelLocation, const QString& PrefixNDKApiLevel)
{
    if (NDKApiLevelLocation.isEmpty() || !QFileInfo(NDKApiLevelLocation).isDir()) return {};
    QList<int> levels;
    for (QString name : FolderEntries(IncludeTrailingPathDelimiter(NDKApiLevelLocation), true)) {
        const qsizetype at = PrefixNDKApiLevel.isEmpty() ? -1 : name.indexOf(PrefixNDKApiLevel);
        if (at >= 0) name.remove(at, PrefixNDKApiLevel.size());
        bool ok = false;
        const int n = name.toInt(&ok);
        // Names that differ only in spelling can give the same number: android-9 and android-09
        // are both 9, and the result lists android-9 once.
        if (ok && !levels.contains(n)) levels << n;
    }
    // The order must be numeric. Sorted as text, android-9 would come after android-21 and
    // GetLastNDKApiLevel would return it as the highest.
    std::sort(levels.begin(), levels.end());
    QStringList r;
    for (int n : levels) r << PrefixNDKApiLevel + QString::number(n);
    return r;
}

QString TAndroidSDKFinder::GetLastNDKApiLevel(const QString& NDKApiLevelLocation, const QString& PrefixNDKApiLevel)
{
    const QStringList levels = GetNDKApiLevels(NDKApiLevelLocation, PrefixNDKApiLevel);
    return levels.isEmpty() ? QString() : levels.last();
}

} // namespace AndroidSDKFinder
