// Where the SDKs are kept: the settings section "PlatformSDKs" (one
// subsection per SDK, "Default_<platform>" values for the defaults), one
// ".sdk" file per SDK, and the environment options that the host's build
// targets read ("PlatformSDK", "DefaultPlatformSDK").
#include "PlatformSDKInternal.h"

#include "toolkitregistry/AndroidSDKWizard.h"

#include "connectionprofiles/RemoteProfileManager.h"
#include "hostcore/EnvOptions.h"
#include "hostcore/Folders.h"
#include "hostcore/MessageView.h"
#include "hostdesign/HostBuild.h"
#include "hostdesign/PlatformIntf.h"
#include "hostdesign/ToolsAPI.h"
#include "remoteagentclient/RAClientProfile.h"
#include "rtl/Exceptions.h"
#include "rtl/Paths.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace PlatformSDKManager {

namespace {

// Moves the SDKs between the manager and the places where they persist. LoadOptions reads the
// settings sections and hands each SDK to AddPlatformSDK, once per platform of its group.
// SaveOptions works the other way: it erases the old sections of the platforms held in
// FPlatformSDK, then writes each list back through SavePlatformSDK, which also writes the SDK's
// file. UpdateChanges runs a complete save, environment properties first and store second. An
// SDK's name becomes a section name, a file name and a property value, so the helpers check it
// before it is used for storing.
const QString kSection = QStringLiteral("PlatformSDKs");

// The backslash makes the section a child of kSection: "iOS 9.1" is kept in "PlatformSDKs\iOS
// 9.1", where ReadSubSections(kSection) finds it. A backslash inside the name would add a further
// level, so SavePlatformSDK rejects such names first.
QString sdkSection(const QString& name) { return kSection + QLatin1Char('\\') + name; }
// These values stand in kSection itself, beside the subsections of the SDKs: the default of
// platform "Android" is the value "Default_Android".
QString defaultIdent(const QString& platform) { return QStringLiteral("Default_") + platform; }

QStringList allPlatforms(const IPtr<IOTAPlatformServices>& services) { return services->AllPlatforms(); }

// Closes the environment file in every case.
struct EnvFileSave {
    // Constructing the object begins the save, so it must be a named local that lives as long as
    // the writer is used. A temporary would end the save in the same statement.
    TEnvFileWriter& writer = BeginEnvFileSave();
    // Destructors are noexcept unless told otherwise, and an exception out of EndEnvFileSave would
    // then terminate the program. With noexcept(false) it reaches the caller of the save.
    ~EnvFileSave() noexcept(false) { EndEnvFileSave(); }
};

// The path items of section S: "PathCount" of them, stopping at the first
// index without a path (a count beyond the items reads no more).
TOTARemoteProfilePathArray readPathItems(TRegistryIniFile* ini, const QString& s)
{
    TOTARemoteProfilePathArray items;
    // A missing count reads as 0 and gives an empty array. With PathCount 3 but only Path0 and
    // Path1 stored, the loop breaks at index 2 and returns two items.
    const int count = ini->ReadInteger(s, QStringLiteral("PathCount"), 0);
    for (int i = 0; i < count; ++i) {
        const QString n = QString::number(i);
        if (!ini->ValueExists(s, QStringLiteral("Path") + n)) break;
        TOTARemoteProfilePathItem item;
        item.Path = ini->ReadString(s, QStringLiteral("Path") + n, QString());
        item.Mask = ini->ReadString(s, QStringLiteral("Mask") + n, QString());
        item.IncludeSubDir = ini->ReadBool(s, QStringLiteral("IncludeSubDir") + n, false);
        item.DestinationDir = ini->ReadString(s, QStringLiteral("DestinationDir") + n, QString());
        item.Reserved = ini->ReadString(s, QStringLiteral("Reserved") + n, QString());
        // PathType is one byte, so only the low eight bits of the stored integer are kept: 257
        // would become 1. A missing value becomes 0.
        item.PathType = std::uint8_t(ini->ReadInteger(s, QStringLiteral("Type") + n, 0) & 0xFF);
        items.append(item);
    }
    return items;
}

// Writes the layout that readPathItems reads: a count, then values numbered from 0 without gaps.
// The key names of the two functions must stay the same, since a key that is not found silently
// reads as its default.
void writePathItems(TRegistryIniFile* ini, const QString& s, const TOTARemoteProfilePathArray& items)
{
    ini->WriteInteger(s, QStringLiteral("PathCount"), int(items.size()));
    for (int i = 0; i < items.size(); ++i) {
        const TOTARemoteProfilePathItem& item = items.at(i);
        const QString n = QString::number(i);
        // Path is written even when it is empty, because readPathItems takes a missing Path value
        // as the end of the list and would drop the items after it.
        ini->WriteString(s, QStringLiteral("Path") + n, item.Path);
        ini->WriteString(s, QStringLiteral("Mask") + n, item.Mask);
        ini->WriteBool(s, QStringLiteral("IncludeSubDir") + n, item.IncludeSubDir);
        // The two optional values are left out when empty; readPathItems falls back to an empty
        // string for them, so the item reads back the same.
        if (!item.DestinationDir.isEmpty())
            ini->WriteString(s, QStringLiteral("DestinationDir") + n, item.DestinationDir);
        if (!item.Reserved.isEmpty()) ini->WriteString(s, QStringLiteral("Reserved") + n, item.Reserved);
        ini->WriteInteger(s, QStringLiteral("Type") + n, item.PathType);
    }
}

// The Android values of the store, key to setter and getter.
struct AndroidKey {
    // The key is the value name in the store. Renaming one makes the values already stored under
    // the old name read as empty.
    const char* key;
    void (IOTAPlatformSDKAndroid210::*set)(const QString&);
    QString (IOTAPlatformSDKAndroid210::*get)();
};
// LoadOptions and SavePlatformSDK both walk this table, so a value added here is read and written
// under the same key. GnuSTLVersion is not in the table and is handled beside it in both places.
// The key "SDKApiLevelPath" belongs to the SDKApiLevel property, so key and property name need not
// match.
const AndroidKey kAndroidKeys[] = {
    {"NDKBasePath", &IOTAPlatformSDKAndroid210::SetNDKBasePath, &IOTAPlatformSDKAndroid210::GetNDKBasePath},
    {"NDKArmLinuxAndroidFile", &IOTAPlatformSDKAndroid210::SetNDKArmLinuxAndroidFile,
     &IOTAPlatformSDKAndroid210::GetNDKArmLinuxAndroidFile},
    {"NDKArmLinuxAndroidStripFile", &IOTAPlatformSDKAndroid210::SetNDKArmLinuxAndroidStripFile,
     &IOTAPlatformSDKAndroid210::GetNDKArmLinuxAndroidStripFile},
    {"NDKApiPath", &IOTAPlatformSDKAndroid210::SetNDKApiPath, &IOTAPlatformSDKAndroid210::GetNDKApiPath},
    {"NDKGdbServerPath", &IOTAPlatformSDKAndroid210::SetNDKGdbServerPath,
     &IOTAPlatformSDKAndroid210::GetNDKGdbServerPath},
    {"SDKZipAlignPath", &IOTAPlatformSDKAndroid210::SetSDKZipAlignPath, &IOTAPlatformSDKAndroid210::GetSDKZipAlignPath},
    {"SDKAndroidPath", &IOTAPlatformSDKAndroid210::SetSDKAndroidPath, &IOTAPlatformSDKAndroid210::GetSDKAndroidPath},
    {"SDKAdbPath", &IOTAPlatformSDKAndroid210::SetSDKAdbPath, &IOTAPlatformSDKAndroid210::GetSDKAdbPath},
    {"SDKAaptPath", &IOTAPlatformSDKAndroid210::SetSDKAaptPath, &IOTAPlatformSDKAndroid210::GetSDKAaptPath},
    {"SDKApiLevelPath", &IOTAPlatformSDKAndroid210::SetSDKApiLevel, &IOTAPlatformSDKAndroid210::GetSDKApiLevel},
    {"JDKPath", &IOTAPlatformSDKAndroid210::SetJDKPath, &IOTAPlatformSDKAndroid210::GetJDKPath},
    {"JDKJarsignerPath", &IOTAPlatformSDKAndroid210::SetJDKJarsignerPath,
     &IOTAPlatformSDKAndroid210::GetJDKJarsignerPath},
    {"JDKKeyToolPath", &IOTAPlatformSDKAndroid210::SetJDKKeyToolPath, &IOTAPlatformSDKAndroid210::GetJDKKeyToolPath},
    {"OrnithNDKLibraryPath", &IOTAPlatformSDKAndroid210::SetOrnithNDKLibraryPath,
     &IOTAPlatformSDKAndroid210::GetOrnithNDKLibraryPath},
    {"CorvaneNDKLibraryPath", &IOTAPlatformSDKAndroid210::SetCorvaneNDKLibraryPath,
     &IOTAPlatformSDKAndroid210::GetCorvaneNDKLibraryPath},
};

} // namespace

// ---- helpers -------------------------------------------------------------------------------

bool isValidFileName(const QString& name)
{
    // Control characters and these nine characters are refused. An empty name passes, since the
    // loop finds nothing to refuse, so callers that need a name must test for that themselves, as
    // LoadOptions and SavePlatformSDK do.
    static const QString invalid = QStringLiteral("\"*/:<>?\\|");
    for (const QChar c : name)
        if (c.unicode() < 32 || invalid.contains(c)) return false;
    return true;
}

QString TPlatformSDKManager::GetPlatformSDKFileName(const QString& Name)
{
    // The whole name: "iOS 9.1" and "iOS 9.2" are two files.  A name that
    // already ends in ".sdk" (as detected SDKs are named) is its own file
    // name.
    const QString suffix = QStringLiteral(".sdk");
    // The suffix is matched without regard to case and then added again in lower case: "iOS 9.1"
    // gives "iOS 9.1.sdk", and "Tools.SDK" gives "Tools.sdk" rather than "Tools.SDK.sdk".
    const QString base = Name.endsWith(suffix, Qt::CaseInsensitive) ? Name.chopped(suffix.size()) : Name;
    return fnAppDataDir() + QLatin1Char('/') + base + suffix;
}

bool sdkFilePath(const QString& name, QString* out)
{
    // A name from the store or a file becomes a file name: one safe
    // component in the application-data folder, nothing else.
    if (!isValidFileName(name) || !kx::isSafeFileName(name)) return false;
    *out = TPlatformSDKManager::GetPlatformSDKFileName(name);
    // The path is set only on success; after a false result the caller's string is unchanged and
    // must not be used.
    return true;
}

static QString oldSDKFileName(const QString& name)
{
    // An empty result means that there is no old file to deal with, whether the name is unusable,
    // the file is absent or it belongs to another SDK.
    if (!isValidFileName(name) || !kx::isSafeFileName(name)) return {};
    // ChangeFileExt takes the text after the last dot as an extension, so "iOS 9.1" and "iOS 9.2"
    // both give "iOS 9.sdk". For a name without a dot, or one ending in ".sdk", the result equals
    // the current file name and the next test returns empty.
    const QString file = fnAppDataDir() + QLatin1Char('/') + ChangeFileExt(name, QStringLiteral(".sdk"));
    QString current;
    if (!sdkFilePath(name, &current) || file == current || !QFileInfo(file).isFile()) return {};
    // Several names shared the short name: the file is this SDK's only
    // when it names this SDK.
    RAClientProfile::TRAClientProfile profile;
    // The SDK name inside the file decides. A file that cannot be read counts as not belonging to
    // this SDK, so it is left alone.
    if (!profile.ReadProfileSettings(file) || profile.GetSDKName().compare(name, Qt::CaseInsensitive) != 0) return {};
    return file;
}

void removeSDKFile(const QString& name)
{
    // Removes the current file and, if it is this SDK's, the one with the short name. A file that
    // does not exist is no error, but one that cannot be deleted throws, which also ends the
    // SaveOptions call that asked for it.
    QString file;
    if (sdkFilePath(name, &file) && QFileInfo::exists(file) && !QFile::remove(file))
        throw Exception(QStringLiteral("Cannot delete the SDK file %1").arg(file));
    const QString old = oldSDKFileName(name);
    if (!old.isEmpty() && !QFile::remove(old))
        throw Exception(QStringLiteral("Cannot delete the SDK file %1").arg(old));
}

QString TPlatformSDKManager::RemoveFilePaths(const QString& Text)
{
    if (Text.isEmpty()) return {};
    QStringList names;
    // Each entry loses its folder while number and order stay the same:
    // "/usr/lib/crt1.o;/usr/lib/crti.o" becomes "crt1.o;crti.o". Empty entries between semicolons
    // are kept too, because split does not skip them.
    for (const QString& entry : Text.split(QLatin1Char(';'))) names << ExtractFileName(entry);
    return names.join(QLatin1Char(';'));
}

// ---- loading -------------------------------------------------------------------------------

void TPlatformSDKManager::LoadOptions(TRegistryIniFile* IniFile)
{
    if (!IniFile) return;
    const QStringList sections = IniFile->ReadSubSections(kSection);
    // Every name the store holds, so that a duplicate's new name is none of
    // them.
    QSet<QString> stored, loaded;
    // This pass has to be complete before the loading loop starts, since a new name must also
    // avoid names in sections that come later. Names are compared in lower case throughout.
    for (const QString& n : sections)
        stored.insert(IniFile->ReadString(sdkSection(n), QStringLiteral("SDKName"), QString()).toLower());
    for (const QString& n : sections) {
        const QString s = sdkSection(n);
        const QString storedName = IniFile->ReadString(s, QStringLiteral("SDKName"), QString());
        const QString group = IniFile->ReadString(s, QStringLiteral("PlatformName"), QString());
        // A section without a usable name could not be stored again.
        if (storedName.isEmpty() || !isValidFileName(storedName)) continue;
        // A second section naming an SDK already read is kept too, under a
        // name of its own, and reported.
        QString sdkName = storedName;
        // The first section with a name keeps it. For a second "A" the loop tries "A (2)", then "A
        // (3)" and so on, until neither a loaded nor a stored SDK has the name. The stored set is
        // consulted only from k = 3, that is, once a new name has been made, because storedName
        // itself is always in that set and would otherwise be renamed every time.
        for (int k = 2; loaded.contains(sdkName.toLower()) || (k > 2 && stored.contains(sdkName.toLower())); ++k)
            sdkName = QStringLiteral("%1 (%2)").arg(storedName).arg(k);
        if (sdkName != storedName)
            kx::MessageView().AddTitleMessage(
                QStringLiteral("The SDK store holds more than one SDK named \"%1\"; the one of section \"%2\" is "
                               "kept as \"%3\".")
                    .arg(storedName, n, sdkName));
        loaded.insert(sdkName.toLower());
        // An SDK of this name that the manager already holds gives way to the stored one, so
        // loading again does not list it twice.
        if (const OTASDK existing = GetPlatformSDK(sdkName)) RemovePlatformSDK(existing);
        for (const QString& platform : GetGroupPlatformName(group)) {
            // The comparison uses the final name. If "A" is the default and two sections are
            // called "A", the first becomes the default and the one renamed "A (2)" does not.
            const bool isDefault = IniFile->ReadString(kSection, defaultIdent(platform), QString()) == sdkName;
            // A platform for which the profile manager has no display name is skipped; the other
            // platforms of the group still load.
            if (RemoteProfileManager::GetPlatformDisplayName(platform).isEmpty()) continue;
            // The third argument is the SDK that an earlier platform of the same group has already
            // added, if there is one. This lookup goes by name, so the name has to be set within
            // each pass, before the next platform is handled.
            const OTASDK r = AddPlatformSDK(platform, isDefault, GetPlatformSDK(sdkName));
            if (!r) continue;
            r->SetName(sdkName);
            r->SetPlatformName(group);
            r->SetDisplayName(IniFile->ReadString(s, QStringLiteral("SDKDisplayName"), QString()));
            r->SetVersion(IniFile->ReadString(s, QStringLiteral("Version"), QString()));
            r->SetSystemRoot(IniFile->ReadString(s, QStringLiteral("SystemRoot"), QString()));
            if (const auto osx = Supports<IOTAPlatformSDKOSX>(r)) {
                osx->SetBuildVersion(IniFile->ReadString(s, QStringLiteral("BuildVersion"), QString()));
                osx->SetXCodeBuildVersion(IniFile->ReadString(s, QStringLiteral("XCodeBuildVersion"), QString()));
                osx->SetRemotePath(IniFile->ReadString(s, QStringLiteral("RemotePath"), QString()));
                // The framework root is not among the stored values, so it is cleared here instead
                // of keeping what the object held.
                osx->SetFrameworkRoot(QString());
                osx->SetPaths(readPathItems(IniFile, s));
            } else if (const auto lx = Supports<IOTAPlatformSDKLinux>(r)) {
                // Include and library path are not stored either; what the store keeps for Linux
                // is the path items and the names of the start and end objects.
                lx->SetIncludePath(QString());
                lx->SetLibraryPath(QString());
                lx->SetStartupObj(IniFile->ReadString(s, QStringLiteral("SDKStartupObj"), QString()));
                lx->SetEndCodeObj(IniFile->ReadString(s, QStringLiteral("SDKEndCodeObj"), QString()));
                lx->SetStartupObjS(IniFile->ReadString(s, QStringLiteral("SDKStartupObjS"), QString()));
                lx->SetEndCodeObjS(IniFile->ReadString(s, QStringLiteral("SDKEndCodeObjS"), QString()));
                lx->SetPaths(readPathItems(IniFile, s));
            } else if (const auto a = Supports<IOTAPlatformSDKAndroid>(r)) {
                // The table holds member pointers, so the setter is called through ->* on the raw
                // interface pointer. A key missing from the store sets its property to an empty
                // string.
                for (const AndroidKey& k : kAndroidKeys)
                    (a.get()->*k.set)(IniFile->ReadString(s, QLatin1String(k.key), QString()));
                a->SetGnuSTLVersion(IniFile->ReadString(s, QStringLiteral("GnuSTLVersion"), QString()));
                // This comes after the table loop because it works on the NDK base path that the
                // loop has just set.
                AndroidSDKWizard::TAndroidPlatformSDKWizard::TranslateNDKFiles(a->GetNDKBasePath());
            } else if (const auto w = Supports<IOTAPlatformSDKWin10>(r)) {
                w->SetSDKBasePath(IniFile->ReadString(s, QStringLiteral("SDKBasePath"), QString()));
                w->SetMakeAppx(IniFile->ReadString(s, QStringLiteral("MakeAppx"), QString()));
                w->SetSignTool(IniFile->ReadString(s, QStringLiteral("SignTool"), QString()));
                w->SetMakeCert(IniFile->ReadString(s, QStringLiteral("MakeCert"), QString()));
                w->SetPvk2pfx(IniFile->ReadString(s, QStringLiteral("Pvk2pfx"), QString()));
            }
        }
    }
}

// ---- saving --------------------------------------------------------------------------------

void TPlatformSDKManager::SavePlatformSDK(const OTASDK& PlatformSDK, TRegistryIniFile* IniFile, const QString& FileName)
{
    if (!PlatformSDK) return;
    const QString name = PlatformSDK->GetName();
    // A name that cannot be a section of its own would write into the
    // section of all SDKs; such an SDK is not stored.
    if (name.isEmpty() || !isValidFileName(name)) return;
    // Without a store only the SDK file is written. The bracket lives to the end of this block, so
    // it is closed before SavePlatformSDKFile runs.
    if (IniFile) {
        kx::SettingsUpdate bracket;
        const QString s = sdkSection(name);
        IniFile->WriteString(s, QStringLiteral("SDKName"), name);
        IniFile->WriteString(s, QStringLiteral("SDKDisplayName"), PlatformSDK->GetDisplayName());
        IniFile->WriteString(s, QStringLiteral("PlatformName"), PlatformSDK->GetPlatformName());
        IniFile->WriteString(s, QStringLiteral("Version"), PlatformSDK->GetVersion());
        IniFile->WriteString(s, QStringLiteral("SystemRoot"), PlatformSDK->GetSystemRoot());
        if (const auto osx = Supports<IOTAPlatformSDKOSX>(PlatformSDK)) {
            IniFile->WriteString(s, QStringLiteral("BuildVersion"), osx->GetBuildVersion());
            IniFile->WriteString(s, QStringLiteral("XCodeBuildVersion"), osx->GetXCodeBuildVersion());
            IniFile->WriteString(s, QStringLiteral("RemotePath"), osx->GetRemotePath());
            writePathItems(IniFile, s, osx->GetPaths());
        } else if (const auto lx = Supports<IOTAPlatformSDKLinux>(PlatformSDK)) {
            // Only the object file names go to the store, without their folders, so LoadOptions
            // gets back "crt1.o" and not the full path that was set.
            IniFile->WriteString(s, QStringLiteral("SDKStartupObj"), RemoveFilePaths(lx->GetStartupObj()));
            IniFile->WriteString(s, QStringLiteral("SDKEndCodeObj"), RemoveFilePaths(lx->GetEndCodeObj()));
            IniFile->WriteString(s, QStringLiteral("SDKStartupObjS"), RemoveFilePaths(lx->GetStartupObjS()));
            IniFile->WriteString(s, QStringLiteral("SDKEndCodeObjS"), RemoveFilePaths(lx->GetEndCodeObjS()));
            writePathItems(IniFile, s, lx->GetPaths());
        } else if (const auto a = Supports<IOTAPlatformSDKAndroid>(PlatformSDK)) {
            for (const AndroidKey& k : kAndroidKeys) IniFile->WriteString(s, QLatin1String(k.key), (a.get()->*k.get)());
            IniFile->WriteString(s, QStringLiteral("GnuSTLVersion"), a->GetGnuSTLVersion());
        } else if (const auto w = Supports<IOTAPlatformSDKWin10>(PlatformSDK)) {
            IniFile->WriteString(s, QStringLiteral("SDKBasePath"), w->GetSDKBasePath());
            IniFile->WriteString(s, QStringLiteral("MakeAppx"), w->GetMakeAppx());
            IniFile->WriteString(s, QStringLiteral("SignTool"), w->GetSignTool());
            IniFile->WriteString(s, QStringLiteral("MakeCert"), w->GetMakeCert());
            IniFile->WriteString(s, QStringLiteral("Pvk2pfx"), w->GetPvk2pfx());
        }
    }
    SavePlatformSDKFile(FileName, PlatformSDK, QString());
}

void TPlatformSDKManager::SavePlatformSDK(const OTASDK& PlatformSDK, const QString& FileName)
{
    // A given file name means an export: the SDK goes to that file and the store is not touched.
    // Without one the SDK is written to the manager's own store and to its SDK file.
    if (!FileName.isEmpty()) SavePlatformSDK(PlatformSDK, nullptr, FileName);
    else SavePlatformSDK(PlatformSDK, FInifile, QString());
}

void TPlatformSDKManager::SaveOptions(TRegistryIniFile* IniFile, bool RemoveSDKFiles)
{
    if (!IniFile) return;
    kx::SettingsUpdate bracket;
    for (const QString& n : IniFile->ReadSubSections(kSection)) {
        const QString s = sdkSection(n);
        // A section that loads no SDK (no usable name) stays as it is.
        const QString sdkName = IniFile->ReadString(s, QStringLiteral("SDKName"), QString());
        if (sdkName.isEmpty() || !isValidFileName(sdkName)) continue;
        // Files are removed before the second loop saves the SDKs; the other way round, files just
        // written could be deleted again.
        if (RemoveSDKFiles) removeSDKFile(n);
        // The group is read before the loop because EraseSection removes the value it comes from.
        const QString group = IniFile->ReadString(s, QStringLiteral("PlatformName"), QString());
        for (const QString& platform : GetGroupPlatformName(group)) {
            // Sections are erased only for platforms that FPlatformSDK has an entry for, so SDKs
            // of other platforms survive the save. An SDK taken out of memory disappears from the
            // store here, as nothing writes its section again.
            if (!FPlatformSDK.contains(platform)) continue;
            IniFile->EraseSection(s);
            // A default that points to the erased section goes with it. If the platform still has
            // an SDK, the loop below writes a new default; if its list is empty, none remains.
            if (IniFile->ReadString(kSection, defaultIdent(platform), QString()).compare(n, Qt::CaseInsensitive) == 0)
                IniFile->DeleteKey(kSection, defaultIdent(platform));
        }
    }
    for (auto it = FPlatformSDK.cbegin(); it != FPlatformSDK.cend(); ++it) {
        bool first = true;
        for (const OTASDK& sdk : it.value()) {
            if (!sdk) continue;
            SavePlatformSDK(sdk, IniFile, QString());
            // The order of the list carries the default: the first entry that is not null is
            // recorded. For a list of null, A and B the value names A.
            if (first) IniFile->WriteString(kSection, defaultIdent(it.key()), sdk->GetName());
            first = false;
        }
    }
}

void TPlatformSDKManager::UpdateChanges()
{
    // A manager without a store does nothing here, not even the environment options.
    if (!FInifile) return;
    WriteEnvOptions();
    SaveOptions(FInifile, true);
}

// ---- environment options -------------------------------------------------------------------

void TPlatformSDKManager::WriteEnvOptions()
{
    const auto services = Supports<IOTAPlatformServices>(KestrixIDEServices());
    // Tested before the save begins, so that without the platform services the environment file is
    // not opened at all.
    if (!services) return;
    EnvFileSave save;
    // The old entries go first; otherwise a platform that no longer has a default would keep its
    // previous one.
    save.writer.RemoveProperty(QStringLiteral("PlatformSDK"));
    for (const QString& platform : allPlatforms(services)) {
        if (const OTASDK sdk = GetDefaultForPlatform(platform))
            // Escaped: the build takes the property's text as MSBuild text.
            save.writer.SetProperty(QStringLiteral("PlatformSDK"), MSBuildEscapeText(sdk->GetName()),
                                    QStringLiteral("'$(PlatformSDK)'=='' And '$(Platform)'=='%1'").arg(platform));
    }
}

void UpdateEnvFilePlatformSDKs(TInitializeEnvFileSave& Init)
{
    // Registered as the environment save hook by the unit's initialization. It reads the settings
    // store and not the manager, so it does not create the service, and a default changed only in
    // memory is not seen until it has been saved.
    const auto services = Supports<IOTAPlatformServices>(KestrixIDEServices());
    if (!services) return;
    for (const QString& platform : allPlatforms(services)) {
        // Each platform gets a property group of its own, so the same property can hold a
        // different SDK in each. Without a stored default the property is written empty.
        Init.SetCurrentPropertyGroup(QStringLiteral("'$(Platform)'=='%1'").arg(platform));
        Init.Writer().WriteProperty(
            QStringLiteral("DefaultPlatformSDK"),
            MSBuildEscapeText(AppIniFile()->ReadString(kSection, defaultIdent(platform), QString())));
    }
}

} // namespace PlatformSDKManager
