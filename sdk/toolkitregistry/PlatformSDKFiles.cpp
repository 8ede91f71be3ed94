// SDK files: an SDK written to and read from a profile settings file
// (".sdk", ".defaultsdkpaths"), importing such a file into the service,
// the default path files with their version probing, and the old-profile
// import.
#include "PlatformSDKInternal.h"

#include "connectionprofiles/RemoteProfileManager.h"
#include "hostcore/Folders.h"
#include "loom/Dialogs.h"
#include "remoteagentclient/RAClientProfile.h"
#include "rtl/Exceptions.h"
#include "rtl/Paths.h"
#include "rtl/SysUtils.h"

#include <QFileInfo>

#include <memory>

namespace PlatformSDKManager {

using RAClientBase::IncludePathKind;
using RAClientBase::TRAPathArray;
using RAClientBase::TRAPathItem;
using RAClientProfile::TRAClientProfile;

namespace {

// The path type has no field in a file item: the list it is put in carries it, see
// GetPathsForType. Mask and Reserved go under the names MaskOrFramework and Flags; fromFileItem
// must undo exactly this mapping.
TRAPathItem toFileItem(const TOTARemoteProfilePathItem& p)
{
    TRAPathItem item;
    item.Path = p.Path;
    item.MaskOrFramework = p.Mask;
    item.IncludeSubDir = p.IncludeSubDir;
    item.DestDir = p.DestinationDir;
    item.Flags = p.Reserved;
    return item;
}

// The type is passed in because the file item does not know it; the caller derives it from the
// list being read.
TOTARemoteProfilePathItem fromFileItem(const TRAPathItem& p, TOTARemoteProfilePathType type)
{
    TOTARemoteProfilePathItem item;
    item.Path = p.Path;
    item.Mask = p.MaskOrFramework;
    item.IncludeSubDir = p.IncludeSubDir;
    item.DestinationDir = p.DestDir;
    item.Reserved = p.Flags;
    item.PathType = type;
    return item;
}

// Removes every delimiter at the end, of either kind: "C:\ndk\/" becomes "C:\ndk". A string made
// up of delimiters alone becomes empty.
QString withoutTrailingDelimiter(QString s)
{
    while (s.endsWith(QLatin1Char('\\')) || s.endsWith(QLatin1Char('/'))) s.chop(1);
    return s;
}

// A folder of that name does not count, and an empty name is refused before it is looked up.
bool fileExists(const QString& f) { return !f.isEmpty() && QFileInfo(f).isFile(); }

} // namespace

// ---- writing ---------------------------------------------------------------------------------

void TPlatformSDKManager::SavePlatformSDKFile(const QString& FileName, const OTASDK& PlatformSDK,
                                              const QString& APlatformName)
{
    // Writes the fields common to all kinds first, then those of the one kind the SDK supports.
    // FillFromProfile is the reading side, so a field added here usually needs its counterpart
    // there.
    if (!PlatformSDK) return;
    QString target = FileName;
    // An empty FileName means the SDK's own file, derived from its name; if no such path can be
    // formed, nothing is written.
    if (target.isEmpty() && !sdkFilePath(PlatformSDK->GetName(), &target)) return;
    QString platform = PlatformSDK->GetPlatformName();
    // An SDK may stand for a group of platforms. The requested name replaces the group's only when
    // it belongs to that group; any other name is ignored and the SDK's own platform is written.
    if (!APlatformName.isEmpty() && HasGroupPlatforms(platform) && PlatformNameExists(platform, APlatformName))
        platform = APlatformName;

    TRAClientProfile profile;
    profile.SetSDKName(PlatformSDK->GetName());
    profile.SetProfileName(PlatformSDK->GetName());
    profile.SetDisplayName(PlatformSDK->GetDisplayName());
    profile.SetVersion(PlatformSDK->GetVersion());
    profile.SetPlatform(platform);
    profile.SetSysRoot(PlatformSDK->GetSystemRoot());
    if (const auto osx = Supports<IOTAPlatformSDKOSX>(PlatformSDK)) {
        profile.SetBuildVersion(osx->GetBuildVersion());
        profile.SetXCodeBuildVersion(osx->GetXCodeBuildVersion());
        profile.SetRemotePath(osx->GetRemotePath());
        profile.SetFrameworkRoot(osx->GetFrameworkRoot());
        // The SDK keeps one mixed list while the file keeps one list per kind, so the items are
        // sorted first. The order within a kind survives, the order between kinds does not.
        const TPathsType paths = GetPathsForType(PlatformSDK);
        profile.SetIncludePaths(paths.IncludePaths, RAClientBase::INCLUDE_PATH);
        profile.SetIncludePaths(paths.LibraryPaths, RAClientBase::LIBRARY_PATH);
        profile.SetIncludePaths(paths.OtherPaths, RAClientBase::OTHER_PATH);
        profile.SetIncludePaths(paths.Frameworks, RAClientBase::FRAMEWORK);
    } else if (const auto lx = Supports<IOTAPlatformSDKLinux>(PlatformSDK)) {
        profile.SetIncludePath(lx->GetIncludePath());
        profile.SetLibraryPath(lx->GetLibraryPath());
        profile.SetStartupObj(lx->GetStartupObj());
        profile.SetEndCodeObj(lx->GetEndCodeObj());
        profile.SetStartupObjS(lx->GetStartupObjS());
        profile.SetEndCodeObjS(lx->GetEndCodeObjS());
        // Only the include and library lists are written for Linux; items of the other two kinds
        // do not reach the file.
        const TPathsType paths = GetPathsForType(PlatformSDK);
        profile.SetIncludePaths(paths.IncludePaths, RAClientBase::INCLUDE_PATH);
        profile.SetIncludePaths(paths.LibraryPaths, RAClientBase::LIBRARY_PATH);
    } else if (const auto a = Supports<IOTAPlatformSDKAndroid>(PlatformSDK)) {
        profile.SetSDKZipAlignPath(a->GetSDKZipAlignPath());
        profile.SetSDKAndroidPath(a->GetSDKAndroidPath());
        profile.SetSDKAdbPath(a->GetSDKAdbPath());
        profile.SetSDKAaptPath(a->GetSDKAaptPath());
        // The file names the jar while the SDK holds its folder: "/sdk/platforms/android-22" is
        // written with "android.jar" after it. FillFromProfile cuts the file name off again, so
        // both places must change together.
        profile.SetSDKApiLevelPath(IncludeTrailingPathDelimiter(a->GetSDKApiLevel()) + QStringLiteral("android.jar"));
        // Folder entries are written without a closing delimiter, so the same folder gives the
        // same text whichever way it was entered.
        profile.SetNDKBasePath(withoutTrailingDelimiter(a->GetNDKBasePath()));
        profile.SetNDKArmLinuxAndroidFile(a->GetNDKArmLinuxAndroidFile());
        profile.SetNDKArmLinuxAndroidStripFile(a->GetNDKArmLinuxAndroidStripFile());
        profile.SetNDKApiPath(withoutTrailingDelimiter(a->GetNDKApiPath()));
        profile.SetNDKGdbServerPath(a->GetNDKGdbServerPath());
        profile.SetJDKPath(withoutTrailingDelimiter(a->GetJDKPath()));
        profile.SetJDKJarsignerPath(a->GetJDKJarsignerPath());
        profile.SetJDKKeyToolPath(a->GetJDKKeyToolPath());
        profile.SetOrnithNDKLibraryPath(withoutTrailingDelimiter(a->GetOrnithNDKLibraryPath()));
        profile.SetCorvaneNDKLibraryPath(withoutTrailingDelimiter(a->GetCorvaneNDKLibraryPath()));
        profile.SetGnuSTLVersion(a->GetGnuSTLVersion());
    } else if (const auto w = Supports<IOTAPlatformSDKWin10>(PlatformSDK)) {
        profile.SetSDKBasePath(w->GetSDKBasePath());
        profile.SetSDKMakeAppxPath(w->GetMakeAppx());
        profile.SetSDKSignToolPath(w->GetSignTool());
        profile.SetSDKMakeCertPath(w->GetMakeCert());
        profile.SetSDKPvk2pfxPath(w->GetPvk2pfx());
    }
    // Through a temporary file and a rename, mode 0600; the result is not
    // an error of the SDK's own.
    profile.SaveProfileSettings(target);
}

// ---- path items --------------------------------------------------------------------------------

TOTARemoteProfilePathArray TPlatformSDKManager::GetRemotePathsFromSDKFile(TRAClientProfile* Profile)
{
    TOTARemoteProfilePathArray result;
    if (!Profile) return result;
    // The pairing of file lists and path types, the inverse of the switch in GetPathsForType. Its
    // order is also the order of the result: includes, libraries, frameworks, others.
    const std::pair<IncludePathKind, TOTARemoteProfilePathType> kinds[] = {
        {RAClientBase::INCLUDE_PATH, rpptInclude},
        {RAClientBase::LIBRARY_PATH, rpptLibrary},
        {RAClientBase::FRAMEWORK, rpptFramework},
        {RAClientBase::OTHER_PATH, rpptOther},
    };
    for (const auto& [kind, type] : kinds)
        for (const TRAPathItem& item : Profile->GetIncludePaths(kind)) result.append(fromFileItem(item, type));
    return result;
}

// Sorts the SDK's mixed path list into the four lists of the file format. An SDK of a kind without
// paths, or a null one, gives four empty lists.
TPathsType TPlatformSDKManager::GetPathsForType(const OTASDK& PlatformSDK)
{
    TPathsType result;
    TOTARemoteProfilePathArray items;
    if (const auto osx = Supports<IOTAPlatformSDKOSX>(PlatformSDK)) items = osx->GetPaths();
    else if (const auto lx = Supports<IOTAPlatformSDKLinux>(PlatformSDK)) items = lx->GetPaths();
    for (const TOTARemoteProfilePathItem& item : items) {
        switch (item.PathType) {
        case rpptInclude: result.IncludePaths.append(toFileItem(item)); break;
        case rpptLibrary: result.LibraryPaths.append(toFileItem(item)); break;
        case rpptFramework: result.Frameworks.append(toFileItem(item)); break;
        case rpptOther: result.OtherPaths.append(toFileItem(item)); break;
        // An item of an unknown type is dropped, as the file has no list for it.
        default: break;
        }
    }
    return result;
}

// ---- reading -------------------------------------------------------------------------------------

TRAClientProfile* TPlatformSDKManager::LoadPlatformSDKFile(const QString& FileName, bool AskOverwrite)
{
    // The caller owns the returned profile. Null stands for several outcomes that are not told
    // apart: no such file, unreadable settings, a bad name, or a user who declined to overwrite.
    if (!fileExists(FileName)) return nullptr;
    try {
        auto profile = std::make_unique<TRAClientProfile>();
        if (!profile->ReadProfileSettings(FileName)) return nullptr;
        QString name = profile->GetSDKName();
        // A file without an SDK name goes by its file name, cut at the last dot only:
        // "MacOSX10.11.sdk" gives "MacOSX10.11" and keeps the dot of the version.
        if (name.isEmpty()) {
            name = ExtractFileName(FileName);
            const int dot = name.lastIndexOf(QLatin1Char('.'));
            if (dot >= 0) name.truncate(dot);
        }
        QString message;
        switch (InternalValidatePlatformSDKName(name, message)) {
        // A bad name ends the load whatever AskOverwrite says, and the user is told why.
        case psveBadFileName: MessageDlg(message, mtError, mbOK); return nullptr;
        case psveDuplicate:
            // With AskOverwrite false a duplicate passes without a word, which suits callers that
            // only read the data. With true the question comes only if the existing SDK also
            // covers the file's platform.
            if (AskOverwrite) {
                const OTASDK existing = GetPlatformSDK(name);
                if (existing && PlatformNameExists(existing->GetPlatformName(), profile->GetPlatform())
                    && MessageDlg(QStringLiteral("%1.\r\n\r\nImporting this SDK will overwrite the existing SDK.  "
                                                 "Are you sure you want to import this SDK?")
                                      .arg(message),
                                  mtConfirmation, mbYesNo)
                           != mrYes)
                    return nullptr;
            }
            break;
        case psveNone: break;
        }
        // The name the file's data goes by from here on.
        profile->SetSDKName(name);
        // Ownership is given up only as the last step, so each earlier return and any exception
        // still frees the profile.
        return profile.release();
    } catch (const std::exception&) {
        // An exception while reading becomes the same null as an unreadable file, so callers have
        // just one failure to handle.
        return nullptr;
    }
}

// Overwrites the SDK in place; both arguments must be non-null. The platform name is not among the
// fields set, so callers that need the file's platform set it themselves before the call.
void TPlatformSDKManager::FillFromProfile(const OTASDK& SDK, TRAClientProfile* Profile)
{
    SDK->SetName(Profile->GetSDKName());
    SDK->SetDisplayName(Profile->GetDisplayName());
    SDK->SetSystemRoot(Profile->GetSysRoot(false));
    SDK->SetVersion(Profile->GetVersion());
    if (const auto osx = Supports<IOTAPlatformSDKOSX>(SDK)) {
        osx->SetBuildVersion(Profile->GetBuildVersion());
        osx->SetXCodeBuildVersion(Profile->GetXCodeBuildVersion());
        osx->SetRemotePath(Profile->GetRemotePath());
        // Replaces the whole list, so paths the SDK had before are gone even if the file holds
        // none.
        osx->SetPaths(GetRemotePathsFromSDKFile(Profile));
    } else if (const auto lx = Supports<IOTAPlatformSDKLinux>(SDK)) {
        lx->SetStartupObj(Profile->GetStartupObj());
        lx->SetEndCodeObj(Profile->GetEndCodeObj());
        lx->SetStartupObjS(Profile->GetStartupObjS());
        lx->SetEndCodeObjS(Profile->GetEndCodeObjS());
        lx->SetPaths(GetRemotePathsFromSDKFile(Profile));
    } else if (const auto a = Supports<IOTAPlatformSDKAndroid>(SDK)) {
        a->SetSDKZipAlignPath(Profile->GetSDKZipAlignPath());
        a->SetSDKAndroidPath(Profile->GetSDKAndroidPath());
        a->SetSDKAdbPath(Profile->GetSDKAdbPath());
        a->SetSDKAaptPath(Profile->GetSDKAaptPath());
        // The file holds the path of the jar; only its folder is the API level.
        a->SetSDKApiLevel(ExtractFilePath(Profile->GetSDKApiLevelPath()));
        a->SetNDKBasePath(Profile->GetNDKBasePath());
        a->SetNDKArmLinuxAndroidFile(Profile->GetNDKArmLinuxAndroidFile());
        a->SetNDKArmLinuxAndroidStripFile(Profile->GetNDKArmLinuxAndroidStripFile());
        a->SetNDKApiPath(Profile->GetNDKApiPath());
        a->SetNDKGdbServerPath(Profile->GetNDKGdbServerPath());
        a->SetJDKPath(Profile->GetJDKPath());
        a->SetJDKJarsignerPath(Profile->GetJDKJarsignerPath());
        a->SetJDKKeyToolPath(Profile->GetJDKKeyToolPath());
        a->SetOrnithNDKLibraryPath(Profile->GetOrnithNDKLibraryPath());
        a->SetCorvaneNDKLibraryPath(Profile->GetCorvaneNDKLibraryPath());
    } else if (const auto w = Supports<IOTAPlatformSDKWin10>(SDK)) {
        w->SetSDKBasePath(Profile->GetSDKBasePath());
        w->SetMakeAppx(Profile->GetSDKMakeAppxPath());
        w->SetSignTool(Profile->GetSDKSignToolPath());
        w->SetMakeCert(Profile->GetSDKMakeCertPath());
        w->SetPvk2pfx(Profile->GetSDKPvk2pfxPath());
    }
}

OTASDK TPlatformSDKManager::LoadPlatformSDK(const QString& FileName, QString& PlatformNameFromExistingSDK)
{
    // Cleared first, so that after a refused import or a newly made SDK the caller sees an empty
    // name.
    PlatformNameFromExistingSDK.clear();
    // True lets the user refuse an overwrite here, before any SDK is touched.
    const std::unique_ptr<TRAClientProfile> profile(LoadPlatformSDKFile(FileName, true));
    if (!profile) return {};
    // A connection profile is not taken as an SDK file, whatever it contains.
    if (ExtractFileExt(FileName) == QLatin1String(".profile")) return {};
    const QString platform = profile->GetPlatform();
    const OTASDK existing = GetPlatformSDK(profile->GetSDKName());
    if (existing) {
        // An existing SDK of the same platform family takes on the file's platform as well as its
        // data. The old platform name is saved for the caller first, because SetPlatformNameToSDK
        // may change it.
        if (GetSDKFamilyName(platform).compare(GetSDKFamilyName(existing->GetPlatformName()), Qt::CaseInsensitive)
            == 0) {
            PlatformNameFromExistingSDK = existing->GetPlatformName();
            SetPlatformNameToSDK(existing, platform);
            FillFromProfile(existing, profile.get());
            return AddPlatformSDK(existing);
        }
        PlatformNameFromExistingSDK = platform;
        FillFromProfile(existing, profile.get());
        return existing;
    }
    // No SDK has this name yet, so one is made. Its platform is set by hand because
    // FillFromProfile leaves it alone.
    const OTASDK r = AddPlatformSDK(platform, false);
    if (!r) return {};
    r->SetPlatformName(platform);
    FillFromProfile(r, profile.get());
    return r;
}

// ---- default paths -----------------------------------------------------------------------------

TPlatformSDKMinVersion TPlatformSDKManager::ParseMinVersion(const QString& SDKVersion)
{
    TPlatformSDKMinVersion v;
    const QStringList parts = SDKVersion.split(QLatin1Char('.'));
    // The fields are filled from the most significant part down: "10.11.4" gives MaxVersion 10,
    // MedVersion 11 and MinVersion 4. Parts that are missing leave their field at its initial
    // value, and a fourth part is ignored.
    std::int32_t* fields[] = {&v.MaxVersion, &v.MedVersion, &v.MinVersion};
    for (int i = 0; i < 3 && i < parts.size(); ++i) {
        // Splitting an empty string gives one empty part, not none; without this test an SDK with
        // no version would throw.
        if (i == 0 && parts[0].isEmpty() && parts.size() == 1) break; // an empty version
        int value = 0;
        // Text and negative numbers throw instead of counting as 0, since the loops of
        // SearchVersionFile start from these values.
        if (!TryStrToInt(parts[i], value) || value < 0)
            throw EConvertError(
                QStringLiteral("'%1' is not a valid integer value in the SDK version '%2'").arg(parts[i], SDKVersion));
        *fields[i] = value;
    }
    return v;
}

// Looks for the default paths file of the nearest version that is not above the given one,
// counting down. Empty means that no file was found for any version tried.
QString TPlatformSDKManager::SearchVersionFile(const QString& Folder, const QString& PlatformSDKName,
                                               const QString& SDKVersion)
{
    QString base = PlatformSDKName;
    // Takes the version off the name to get the common stem: "MacOSX10.11.sdk" with version
    // "10.11" leaves "MacOSX". A name without that ending is used whole.
    const QString cut = SDKVersion + QStringLiteral(".sdk");
    const int at = base.indexOf(cut);
    if (at >= 0) base.remove(at, cut.size());
    const TPlatformSDKMinVersion v = ParseMinVersion(SDKVersion);
    const QString d = IncludeTrailingPathDelimiter(Folder) + base;
    const QString ext = QStringLiteral(".defaultsdkpaths");
    bool firstMinor = true;
    // For 10.11.4 the order is 10.11.4 down to 10.11.0, then 10.11, then 10.10.9 and on down to
    // 10.0, then plain 10, and only then 9.9.9. The first file that exists wins, so a more exact
    // name must be tried before a shorter one.
    for (int major = v.MaxVersion; major >= 0; --major) {
        // The given minor version is a limit only under the given major one. A lower major starts
        // at 9, so a file for 9.12 would not be tried when starting from 10.11.
        const int minorStart = major == v.MaxVersion ? v.MedVersion : 9;
        for (int minor = minorStart; minor >= 0; --minor) {
            // The patch number likewise limits just the first pair tried. For 10.11.4 the 11
            // starts at patch 4, while 10.10 starts at 9; using 4 there would pass over 10.10.5 to
            // 10.10.9, which are all older.
            const int patchStart = firstMinor ? v.MinVersion : 9;
            firstMinor = false;
            for (int patch = patchStart; patch >= 0; --patch) {
                const QString f = d + QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(patch) + ext;
                if (fileExists(f)) return f;
            }
            const QString f = d + QStringLiteral("%1.%2").arg(major).arg(minor) + ext;
            if (fileExists(f)) return f;
        }
        // The name with the major number alone comes after all its minors. A full pass over a
        // lower major tries 10 times 11 names plus this one, 111 in all.
        const QString f = d + QString::number(major) + ext;
        if (fileExists(f)) return f;
    }
    return {};
}

// The place where saved default paths go: the application data folder, with the extension
// replaced, so "MacOSX10.11.sdk" becomes "MacOSX10.11.defaultsdkpaths". The file need not exist.
QString TPlatformSDKManager::GetDefaultFileName(const QString& PlatformSDKName)
{
    return fnAppDataDir() + QLatin1Char('/') + ChangeFileExt(PlatformSDKName, QStringLiteral(".defaultsdkpaths"));
}

QString TPlatformSDKManager::GetDefaultFileName(const QString& PlatformSDKName, const QString& SDKVersion,
                                                const QString& PlatformName)
{
    const QString named = ChangeFileExt(PlatformSDKName, QStringLiteral(".defaultsdkpaths"));
    // The data folder comes before the program folder, so paths saved by SetDefaultPaths win over
    // a file of the same name in the program folder.
    const QString candidates[] = {fnAppDataDir() + QLatin1Char('/') + named, fnBinDir() + QLatin1Char('/') + named};
    for (const QString& c : candidates)
        if (fileExists(c)) return c;
    // Only without a file of the exact name are older versions tried, in the same order of
    // folders. A malformed version throws from here.
    QString found = SearchVersionFile(fnAppDataDir(), PlatformSDKName, SDKVersion);
    if (found.isEmpty()) found = SearchVersionFile(fnBinDir(), PlatformSDKName, SDKVersion);
    if (!found.isEmpty()) return found;
    // The last resort is one file per platform. It is returned without a test, so the caller has
    // to check that it exists.
    return fnBinDir() + QLatin1Char('/') + ChangeFileExt(PlatformName, QStringLiteral(".defaultsdkpaths"));
}

TOTARemoteProfilePathArray TPlatformSDKManager::GetDefaultPaths(const OTASDK& PlatformSDK)
{
    // An empty list covers a null SDK, a missing file, an unreadable one and one without paths;
    // SelectProfilePlatformDialog refuses the SDK in each case.
    if (!PlatformSDK) return {};
    const QString file =
        GetDefaultFileName(PlatformSDK->GetName(), PlatformSDK->GetVersion(), PlatformSDK->GetPlatformName());
    if (!fileExists(file)) return {};
    // False, because nothing is imported: the name in the file may well match an SDK in the list,
    // and an overwrite question would make no sense.
    const std::unique_ptr<TRAClientProfile> profile(LoadPlatformSDKFile(file, false));
    if (!profile) return {};
    // More than a getter: for Linux the startup and end-code objects in the same file are written
    // into the SDK as well.
    if (const auto lx = Supports<IOTAPlatformSDKLinux>(PlatformSDK)) {
        lx->SetStartupObj(profile->GetStartupObj());
        lx->SetEndCodeObj(profile->GetEndCodeObj());
        lx->SetStartupObjS(profile->GetStartupObjS());
        lx->SetEndCodeObjS(profile->GetEndCodeObjS());
    }
    return GetRemotePathsFromSDKFile(profile.get());
}

void TPlatformSDKManager::SetDefaultPaths(const OTASDK& PlatformSDK)
{
    // Only these two kinds have a path list worth saving as defaults; others, and a null SDK, are
    // left before any file is written.
    if (!Supports<IOTAPlatformSDKOSX>(PlatformSDK) && !Supports<IOTAPlatformSDKLinux>(PlatformSDK)) return;
    const QString file = GetDefaultFileName(PlatformSDK->GetName());
    // Uses the one-argument name, the first candidate of the lookup, so the next GetDefaultPaths
    // for an SDK of this name reads these paths back.
    SavePlatformSDKFile(file, PlatformSDK, QString());
    MessageDlg(QStringLiteral("Saved default paths to %1").arg(file), mtInformation, mbOK);
}

// ---- the old-profile import ----------------------------------------------------------------------

OTASDK TPlatformSDKManager::ImportSDKFromOldProfile(const QString& FileName, TPlatformSDKImportError& ImportError)
{
    // An old connection profile carried the SDK's paths itself.  It is read
    // into an SDK that no list holds: it only carries those paths to the SDK
    // the user picks, so a refused import leaves every SDK as it was and no
    // SDK named after the profile appears.  Nothing is overwritten, so the
    // overwrite question of an SDK file is not asked.
    const std::unique_ptr<TRAClientProfile> file(LoadPlatformSDKFile(FileName, false));
    // No ImportError is set here, nor when the user cancels or the pull fails. It is written only
    // for the two refusals below, so the caller should give it a value first.
    if (!file) return {};
    const QString platform = file->GetPlatform();
    const OTASDK sdk = NewPlatformSDK(platform, true);
    if (!sdk) return {};
    sdk->SetPlatformName(platform);
    FillFromProfile(sdk, file.get());

    const auto osx = Supports<IOTAPlatformSDKOSX>(sdk);
    // Only an OSX kind of SDK with at least one path shows that the file really carried SDK data;
    // anything else is reported as an ordinary connection profile.
    if (!osx || osx->GetPaths().isEmpty()) {
        ImportError = psieActualProfile;
        return {};
    }
    const QString group = sdk->GetPlatformName();
    // Compared exactly, so other platforms served by the same interface, such as the iOS ones, are
    // turned away here.
    if (group != QLatin1String("OSX32") && group != QLatin1String("OSX64")) {
        ImportError = psieNoOSXPlatform;
        return {};
    }
    IPtr<IOTARemoteProfile> profile;
    // The user picks the SDK that will receive the paths, starting from the old profile's
    // platform. The call also returns the profile needed for the pull.
    const OTASDK added = SelectProfilePlatformDialog(false, profile, group);
    if (!added) return {};
    // Replaces the default paths that SelectProfilePlatformDialog has just set with those of the
    // old file, and must come before the pull. A picked Android or Win10 SDK gets no paths; its
    // profile is null, so the pull below refuses it.
    if (const auto addedOsx = Supports<IOTAPlatformSDKOSX>(added)) addedOsx->SetPaths(osx->GetPaths());
    else if (const auto addedLinux = Supports<IOTAPlatformSDKLinux>(added)) addedLinux->SetPaths(osx->GetPaths());
    RemoteProfileManager::RemoteProfileMgr()->SetPlatformSDK(pullViewOf(added));
    if (!PullRemoteFiles(profile)) return {};
    // The dialog may have marked the SDK as default; an import takes that back so that the mark is
    // not carried into the list.
    added->SetIsDefault(false);
    // Added only now, after the files have arrived, the same order as in ExecuteNewSDKWizard.
    return AddPlatformSDK(added);
}

} // namespace PlatformSDKManager
