// The Android SDK finder: finds the tools of a local Android SDK, NDK and
// JDK below their roots (SearchManager's rules), keeping what it found as
// name=value properties; the JDK lookup, the SDK version file and the API
// level lists.
#pragma once

#include "toolkitregistry/Export.h"
#include "toolkitregistry/SearchManager.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace AndroidSDKFinder {

// What the finder looks for.  Tool names are Windows names kept as data;
// each also matches its Linux name (SearchManager::ToolNameForms).
struct TSDKConfig {
    QString SDKPath;
    QString NDKPath;
    QString GnuSTLVersion;
    QString fnPrefixNDKApiLevel;
    QString fnSDKApiLeveLocation;
    QString fnNDKApiLevel;
    QString fnDefaultArchitecture;
    QString fnDefaultArchitectureVersion;
    QString fnGnuLibStdDefaultVersion;
    QString fnZipAlignFileName;
    QString fnAndroidFileName;
    QString fnAdbFileName;
    QString fnAaptFileName;
    QString fnExternalLinker;
    QString fnArmLinuxAndroidStripFileName;
    QString fnNDKCrtBeginLib;
    QString fnLibGnuStl;
    QString fnGdbServerFileName;
    QString fnKeyToolFileName;
    QString fnJarSignerFileName;
};

// The fixed layout the wizard and the SDK object use, for the given roots.
TOOLKITREGISTRY_EXPORT TSDKConfig DefaultSDKConfig(const QString& SDKPath = QString(),
                                                   const QString& NDKPath = QString());

class TOOLKITREGISTRY_EXPORT TAndroidSDKFinder {
public:
    explicit TAndroidSDKFinder(const TSDKConfig& ASDKConfig);
    virtual ~TAndroidSDKFinder();

    // Searches every item that is not valid; true when all are valid then.
    // Raises the file error of a candidate file that cannot be read.
    bool AutoDetectPaths();
    bool ValidateFields();
    const QStringList& Properties() const { return FProperties; }
    QString Value(const QString& Name) const;
    void SetValue(const QString& Name, const QString& Value);

    // The JDK root: the machine registry's JDK keys (32-bit view, then the
    // 64-bit view, then the newer key), then JAVA_HOME, then Debian's
    // default JDK; empty when none names an existing folder.
    static QString GetJavaJDKBasePath();
    // Names in a folder, in name order.
    static QStringList GetSDKApiLevels(const QString& SDKPath);
    // "Pkg.Revision" of "<Path>/tools/source.properties".
    static bool GetAndroidSDKVersion(const QString& Path, QString& SDK_Version);
    static QString GetLastNDKApiLevel(const QString& NDKApiLevelLocation, const QString& PrefixNDKApiLevel);
    // The folders of NDKApiLevelLocation named Prefix + number, by number.
    static QStringList GetNDKApiLevels(const QString& NDKApiLevelLocation, const QString& PrefixNDKApiLevel);

private:
    SearchManager::TSearchManager* AddFindThreadToList(const QString& PropertyName,
                                                       SearchManager::TNotifyEvent TerminateEvent = {});
    void RunAutoDetectPaths();
    void RunGetAndroidTargets();

    TSDKConfig FSDKConfig;
    QStringList FProperties;
    std::vector<std::unique_ptr<SearchManager::TSearchManager>> FSearchList;
};

} // namespace AndroidSDKFinder
