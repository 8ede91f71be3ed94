// The Android SDK object's detection of its tool paths: the finder's rules
// with the fixed layout, results written into the object's properties, the
// SDK API levels from the local agent.
#include "toolkitregistry/AndroidSDKFinder.h"
#include "toolkitregistry/PlatformSDK.h"

#include "remoteagentclient/RAClientBase.h"
#include "rtl/Paths.h"

#include <memory>
#include <vector>

namespace PlatformSDKManager {

using namespace SearchManager;

// The test that decides whether detection is needed at all and, at the end, whether it worked.
// Nine entries must be valid files and two, the NDK API path and the SDK API level, valid folders.
// The Ornith and Corvane library paths are not part of it, so they do not influence the answer.
bool TPlatformSDKAndroid::ValidateFields()
{
    return ValidateFileName(FSDKZipAlignPath) && ValidateFileName(FSDKAndroidPath) && ValidateFileName(FSDKAdbPath)
           && ValidateFileName(FSDKAaptPath) && ValidateFileName(FNDKArmLinuxAndroidFile)
           && ValidateFileName(FNDKArmLinuxAndroidStripFile) && ValidatePath(FNDKApiPath)
           && ValidateFileName(FNDKGdbServerPath) && ValidateFileName(FJDKKeyToolPath)
           && ValidateFileName(FJDKJarsignerPath) && ValidatePath(FSDKApiLevel);
}

bool TPlatformSDKAndroid::GetAndroidSDKVersion(const QString& Path, QString& SDKVersion)
{
    return AndroidSDKFinder::TAndroidSDKFinder::GetAndroidSDKVersion(Path, SDKVersion);
}

QStringList TPlatformSDKAndroid::GetNDKApiLevels(const QString& NDKApiLevelLocation)
{
    // The prefix is the fixed part of the folder names to look for, as in "android-21".
    return AndroidSDKFinder::TAndroidSDKFinder::GetNDKApiLevels(NDKApiLevelLocation, QStringLiteral("android-"));
}

QString TPlatformSDKAndroid::GetLastNDKApiLevel(const QString& NDKApiLevelLocation)
{
    return AndroidSDKFinder::TAndroidSDKFinder::GetLastNDKApiLevel(NDKApiLevelLocation, QStringLiteral("android-"));
}

// Asks the agent on this machine, not the file system. No connection gives an empty list, which
// the caller cannot tell from an SDK without targets.
QStringList TPlatformSDKAndroid::GetSDKApiLevels(const QString& AndroidToolPath)
{
    RAClientBase::TRAClient client(RAClientBase::LocalAgentProfileName);
    if (!client.Connect()) return {};
    return client.GetAndroidTargets(AndroidToolPath);
}

// Queues one search for each entry that is not valid yet, runs the searches one after another and
// validates the object again. Results are written straight into the properties, so after false the
// entries that were found are still kept.
bool TPlatformSDKAndroid::AutoDetectPaths()
{
    if (ValidateFields()) return true;
    const AndroidSDKFinder::TSDKConfig c = AndroidSDKFinder::DefaultSDKConfig();
    // The roots are copied before any setter runs, so all searches start from the same three
    // folders.
    const QString sdk = GetSystemRoot();
    const QString ndk = FNDKBasePath;
    const QString jdk = FJDKPath;

    // Sets the bare "platforms/" folder first, as a fallback for an agent that does not answer.
    // With root "/sdk" and levels "android-21" and "android-22" the result is
    // "/sdk/platforms/android-22". It reads FSDKAndroidPath when called, so that path must be
    // known by then.
    const auto targets = [this, sdk] {
        const QString folder = IncludeTrailingPathDelimiter(sdk) + QStringLiteral("platforms/");
        SetSDKApiLevel(folder);
        const QStringList levels = GetSDKApiLevels(FSDKAndroidPath);
        if (!levels.isEmpty()) SetSDKApiLevel(folder + levels.last());
    };

    // The detection's own run list, released at its end.
    std::vector<std::unique_ptr<TSearchManager>> runs;
    // Binds one property setter to a new search. The raw pointer returned stays good while runs
    // grows, because the vector moves the owning pointers and not the searches.
    const auto add = [&](void (TPlatformSDKAndroid::*setter)(const QString&), TNotifyEvent terminate = {}) {
        runs.push_back(std::make_unique<TSearchManager>([this, setter](const QString& v) { (this->*setter)(v); },
                                                        std::move(terminate)));
        return runs.back().get();
    };
    // A search whose root is empty is left out: it would walk the whole
    // file system.
    const auto fileItem = [&](const QString& value, void (TPlatformSDKAndroid::*setter)(const QString&),
                              const QString& root, const QString& name, TProcessingAfterSearchFilesEvent step = {},
                              TNotifyEvent terminate = {}) {
        // A value that is already valid is left alone, so a path set by hand survives detection.
        if (ValidateFileName(value) || root.trimmed().isEmpty()) return;
        add(setter, std::move(terminate))->AddFileToFound(SearchKey(root, name), std::move(step));
    };
    // A search may find several files with the wanted name; a step like this one gets the whole
    // list and leaves the chosen one in found.
    const auto linkerStep = [](TSearchManager*, QString& found, const QStringList& list) {
        FindExternalLinker(found, list);
    };
    const auto crtStep = [c](TSearchManager*, QString& found, const QStringList& list) {
        FindCrtBeginLib(found, list, c.fnNDKApiLevel, c.fnDefaultArchitecture);
    };
    // The version is a by-product of choosing the library. It is stored only when a library was
    // found, so a miss does not wipe the version known so far.
    const auto stlStep = [this, c](TSearchManager*, QString& found, const QStringList& list) {
        QString version;
        FindGnuStlLib(found, list, c.fnDefaultArchitectureVersion, version);
        if (!found.isEmpty()) SetGnuSTLVersion(version);
    };

    fileItem(FSDKZipAlignPath, &TPlatformSDKAndroid::SetSDKZipAlignPath, sdk, c.fnZipAlignFileName);
    // The API level depends on the android tool. With a valid tool path fileItem would leave the
    // search out and its terminate event would never come, so targets is called directly;
    // otherwise it waits for that event.
    if (ValidateFileName(FSDKAndroidPath)) targets();
    else fileItem(FSDKAndroidPath, &TPlatformSDKAndroid::SetSDKAndroidPath, sdk, c.fnAndroidFileName, {}, targets);
    fileItem(FSDKAdbPath, &TPlatformSDKAndroid::SetSDKAdbPath, sdk, c.fnAdbFileName);
    fileItem(FSDKAaptPath, &TPlatformSDKAndroid::SetSDKAaptPath, sdk, c.fnAaptFileName);
    fileItem(FNDKArmLinuxAndroidFile, &TPlatformSDKAndroid::SetNDKArmLinuxAndroidFile, ndk, c.fnExternalLinker,
             linkerStep);
    fileItem(FNDKArmLinuxAndroidStripFile, &TPlatformSDKAndroid::SetNDKArmLinuxAndroidStripFile, ndk,
             c.fnArmLinuxAndroidStripFileName, linkerStep);
    const bool haveNdk = !ndk.trimmed().isEmpty();
    // fileItem tests for a file, but this entry is a folder, so the test for an empty root and for
    // a valid value is done by hand. The key ends in a delimiter for the same reason.
    if (haveNdk && !ValidatePath(FNDKApiPath))
        add(&TPlatformSDKAndroid::SetNDKApiPath)
            ->AddFileToFound(IncludeTrailingPathDelimiter(SearchKey(ndk, c.fnNDKApiLevel)));
    if (haveNdk && !ValidatePath(FOrnithNDKLibraryPath)) {
        // Two files are looked for in one search with one setter, the second also supplying the
        // GNU STL version. Two separate searches would each bind the setter on their own.
        TSearchManager* run = add(&TPlatformSDKAndroid::SetOrnithNDKLibraryPath);
        run->AddFileToFound(SearchKey(ndk, c.fnNDKCrtBeginLib), crtStep);
        run->AddFileToFound(SearchKey(ndk, c.fnLibGnuStl), stlStep);
    }
    if (haveNdk && !ValidatePath(FCorvaneNDKLibraryPath))
        add(&TPlatformSDKAndroid::SetCorvaneNDKLibraryPath)
            ->AddFileToFound(SearchKey(ndk, c.fnNDKCrtBeginLib), crtStep);
    fileItem(FNDKGdbServerPath, &TPlatformSDKAndroid::SetNDKGdbServerPath, ndk, c.fnGdbServerFileName,
             [](TSearchManager*, QString& found, const QStringList& list) { FindGdbByArchitecture(found, list); });
    fileItem(FJDKKeyToolPath, &TPlatformSDKAndroid::SetJDKKeyToolPath, jdk, c.fnKeyToolFileName);
    fileItem(FJDKJarsignerPath, &TPlatformSDKAndroid::SetJDKJarsignerPath, jdk, c.fnJarSignerFileName);

    // Nothing has been searched up to here. Moving each search out of the list releases it at the
    // end of its turn, before the next one starts.
    for (auto& run : runs) {
        std::unique_ptr<TSearchManager> owned = std::move(run);
        owned->Execute();
    }
    // The object's state is tested rather than the outcome of the searches, so entries left out
    // for an empty root count as well.
    return ValidateFields();
}

} // namespace PlatformSDKManager
