// Where the profiles are kept: the settings section "RemoteProfiles", one
// profile settings file per profile, import and export, taking over an
// edited copy of the service (Assign, NotifyRenames) and the environment
// options that the host's build targets read.
#include "RemoteProfileInternal.h"

#include "hostcore/EnvOptions.h"
#include "hostcore/Folders.h"
#include "hostcore/HostExceptions.h"
#include "hostcore/Settings.h"
#include "hostdesign/HostBuild.h"
#include "hostdesign/PlatformIntf.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Dialogs.h"
#include "remoteagentclient/RACipher.h"
#include "remoteagentclient/RAClientProfile.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <utility>

namespace RemoteProfileManager {

using RAClientBase::IncludePathKind;
using RAClientBase::TRAPathArray;
using RAClientBase::TRAPathItem;

namespace {

// Each profile has a subsection below this one. The keys directly in this section are the
// defaults, one "Default_" key per platform holding a profile name, so code that clears one kind
// must leave the other alone.
const QString kSection = QStringLiteral("RemoteProfiles");

// The backslash makes the name a subsection: a profile "Box" is stored in "RemoteProfiles\Box".
QString profileSection(const QString& name) { return kSection + QLatin1Char('\\') + name; }

QStringList knownPlatforms()
{
    // Without the platform service the list is empty, and the loops over it in this unit then
    // write nothing for any platform.
    const auto services = Supports<IOTAPlatformServices>(KestrixIDEServices());
    return services ? services->AllPlatforms() : QStringList();
}

// Closes the environment file in every case.
struct EnvFileSave {
    // The save begins when the object is constructed, so a local variable of this type must live
    // as long as its writer is used.
    TEnvFileWriter& writer = BeginEnvFileSave();
    // Destructors are noexcept by default; without noexcept(false) an exception from
    // EndEnvFileSave would end the program instead of reaching the caller.
    ~EnvFileSave() noexcept(false) { EndEnvFileSave(); }
};

} // namespace

// Sorts one path item into the list for its type, which SaveProfile later hands to
// SaveProfileFile. Items of the same type keep their order.
void TFileLists::add(const TOTARemoteProfilePathItem& p)
{
    RAClientBase::TRAPathItem item;
    item.Path = p.Path;
    item.MaskOrFramework = p.Mask;
    item.IncludeSubDir = p.IncludeSubDir;
    item.DestDir = p.DestinationDir;
    // The Reserved text travels in the Flags field of the agent's item.
    item.Flags = p.Reserved;
    switch (p.PathType) {
    case rpptInclude: include.append(item); break;
    case rpptLibrary: library.append(item); break;
    case rpptFramework: framework.append(item); break;
    case rpptOther: other.append(item); break;
    // An item of another type joins none of the lists and so is not in the profile file. The
    // settings section still records it with its type number.
    default: break;
    }
}

// The name goes into the path unchanged, so it has to be usable as a file name; LoadProfileFile
// refuses names that the validation reports as bad.
QString GetProfileFileName(const QString& Name) { return fnAppDataDir() + QLatin1Char('/') + Name + ".profile"; }

// ---- profile settings files ----------------------------------------------------------

void TRemoteProfileManager::SaveProfileFile(const QString& FileName, const QString& ProfileName,
                                            const QString& PlatformName, const QString& HostName, int PortNumber,
                                            const TRACredential& Credential, const QString& SystemRoot,
                                            const TRAPathArray& IncludeList, const TRAPathArray& LibraryList,
                                            const TRAPathArray& OtherList, const TRAPathArray& FrameworkList)
{
    // An empty FileName means the profile's own file in the application data folder; a given one
    // is the target of an export.
    const QString target = FileName.isEmpty() ? GetProfileFileName(ProfileName) : FileName;
    RAClientProfile::TRAClientProfile profile;
    profile.SetProfileName(ProfileName);
    profile.SetPlatform(PlatformName);
    profile.SetHost(HostName);
    profile.SetPort(PortNumber);
    profile.SetCredential(Credential);
    profile.SetSysRoot(SystemRoot);
    // Each call fills one kind of path, so the four lists stay apart in the file.
    profile.SetIncludePaths(IncludeList, RAClientBase::INCLUDE_PATH);
    profile.SetIncludePaths(LibraryList, RAClientBase::LIBRARY_PATH);
    profile.SetIncludePaths(OtherList, RAClientBase::OTHER_PATH);
    profile.SetIncludePaths(FrameworkList, RAClientBase::FRAMEWORK);
    if (!profile.SaveProfileSettings(target))
        throw Exception(QStringLiteral("Cannot write the profile file %1. %2").arg(target, profile.WriteError()));
}

// ProfileName works both ways: with an empty FileName it selects the file to read, and on success
// it receives the name found there. When the result is false, none of the reference parameters has
// been changed, which lets LoadOptions go on with the name it passed in.
bool TRemoteProfileManager::LoadProfileFile(const QString& FileName, QString& ProfileName, QString& PlatformName,
                                            QString& HostName, int& PortNumber, TOTARemoteProfileCredential& Credential,
                                            QString& SystemRoot, TOTARemoteProfilePathArray& Paths, bool AskOverwrite)
{
    const QString file = FileName.isEmpty() ? GetProfileFileName(ProfileName) : FileName;
    // A missing file and a folder of that name both give false. LoadOptions takes that as the
    // signal to read the settings section instead.
    if (!QFileInfo(file).isFile()) return false;
    RAClientProfile::TRAClientProfile profile;
    if (!profile.ReadProfileSettings(file)) return false;

    QString name = profile.GetProfileName();
    // A file without a name inside is named after itself. Only the last suffix is cut off, so
    // "build.box.profile" gives "build.box".
    if (name.isEmpty()) name = QFileInfo(file).completeBaseName();
    QString message;
    switch (InternalValidateProfileName(name, message)) {
    // This message appears whatever AskOverwrite says, since such a name cannot be used by any
    // caller.
    case pnveBadFileName: MessageDlg(message, mtError, mbOK); return false;
    case pnveDuplicate:
        // Only an import asks. With AskOverwrite false a duplicate passes silently: LoadOptions
        // replaces the old profile itself, and GetProfilePlatformName adds nothing.
        if (AskOverwrite
            && MessageDlg(QStringLiteral("%1.\r\n\r\nImporting this profile will overwrite the existing profile.  "
                                         "Are you sure you want to import this profile?")
                              .arg(message),
                          mtConfirmation, mbYesNo)
                   != mrYes)
            return false;
        break;
    case pnveNone: break;
    }
    // The results are assigned only from here on, after the last check that can return false.
    ProfileName = name;
    PlatformName = profile.GetPlatform();
    Paths.clear(); // path items are never taken from the file
    HostName = profile.GetHost();
    PortNumber = profile.GetPort();
    SystemRoot = profile.GetSysRoot(false);
    const TRACredential c = profile.GetCredential();
    Credential = {c.PasswordOrPassFile, c.IsPassword, c.IsEncrypted};
    return true;
}

// Imports a profile file. The result is empty when the file cannot be read, its name is refused,
// the user declines to overwrite, or the name belongs to the local-agent profile.
OTAProfile TRemoteProfileManager::LoadProfile(const QString& FileName)
{
    QString name, platform, host, root;
    int port = 0;
    TOTARemoteProfileCredential credential;
    TOTARemoteProfilePathArray paths;
    if (!LoadProfileFile(FileName, name, platform, host, port, credential, root, paths, true)) return {};
    // A profile found here is one the user has already agreed to overwrite, because
    // LoadProfileFile was called with AskOverwrite true.
    const OTAProfile existing = GetProfile(name);
    if (existing) {
        // The local-agent profile is never replaced by a file.
        if (existing == LocalAgentProfile()) return {};
        // The existing object is updated in place rather than replaced, so holders of the pointer
        // see the imported values. Its paths and its standing as default are not set here.
        existing->SetName(name);
        existing->SetPlatformName(platform);
        existing->SetHostName(host);
        existing->SetPortNumber(port);
        existing->SetCredential(credential);
        existing->SetSystemRoot(root);
        return existing;
    }
    // A new profile starts without paths and is not made the default of its platform.
    return AddProfile(name, platform, host, port, credential, root, {}, false);
}

// Looks into a file for its platform without adding a profile, and gives an empty text when the
// file cannot be loaded.
QString TRemoteProfileManager::GetProfilePlatformName(const QString& FileName)
{
    QString name, platform, host, root;
    int port = 0;
    TOTARemoteProfileCredential credential;
    TOTARemoteProfilePathArray paths;
    if (!LoadProfileFile(FileName, name, platform, host, port, credential, root, paths, false)) return {};
    return platform;
}

void TRemoteProfileManager::DeleteProfileFile(const QString& Name)
{
    // A manager without a settings store leaves the disk alone. A working copy can therefore
    // remove or rename profiles without deleting the files of the real ones.
    if (!FIniFile) return;
    QFile::remove(GetProfileFileName(Name)); // a missing file is no error
}

// ---- the settings store -----------------------------------------------------------------

void TRemoteProfileManager::LoadOptions(TRegistryIniFile* IniFile)
{
    if (!IniFile) return;
    // The flag is raised for the whole load, and the guard puts back its earlier value on every
    // exit, exceptions included, so a nested load does not clear it too early.
    const bool wasLoading = std::exchange(FLoadingStore, true);
    const auto restore = qScopeGuard([&] { FLoadingStore = wasLoading; });
    for (const QString& n : IniFile->ReadSubSections(kSection)) {
        // The subsection name goes in as the profile name because LoadProfileFile, called with an
        // empty file name, derives the file from it.
        QString name = n, platform, host, root;
        int port = 0;
        TOTARemoteProfileCredential credential;
        TOTARemoteProfilePathArray paths;
        // The profile file comes first; the settings section is read only when the file is
        // missing, unreadable or refused.
        if (!LoadProfileFile(QString(), name, platform, host, port, credential, root, paths, false)) {
            const QString section = profileSection(n);
            name = n;
            platform = IniFile->ReadString(section, QStringLiteral("Platform"), QString());
            host = IniFile->ReadString(section, QStringLiteral("HostName"), QString());
            // 64211 is used when the section has no port number.
            port = IniFile->ReadInteger(section, QStringLiteral("PortNumber"), 64211);
            const QString password = IniFile->ReadString(section, QStringLiteral("Password"), QString());
            const QString passFile = IniFile->ReadString(section, QStringLiteral("PassFile"), QString());
            // A stored PassFile wins over a Password. Both are marked as encrypted; for a password
            // this matches SaveProfile, which encrypts a plain one before storing it.
            credential = passFile.isEmpty() ? TOTARemoteProfileCredential{password, true, true}
                                            : TOTARemoteProfileCredential{passFile, false, true};
            root = IniFile->ReadString(section, QStringLiteral("LocalRoot"), QString());
            // A count beyond the items reads default items; it is bounded by
            // what the section holds, so a damaged count cannot run away.
            const int count = qBound(0, IniFile->ReadInteger(section, QStringLiteral("PathCount"), 0),
                                     int(IniFile->ReadSection(section).size()));
            // With a PathCount of 5000 in a section of 12 keys this runs 12 times, and with a
            // negative count not at all.
            for (int i = 0; i < count; ++i) {
                const QString d = QString::number(i);
                TOTARemoteProfilePathItem item;
                item.Path = IniFile->ReadString(section, "Path" + d, QString());
                item.Mask = IniFile->ReadString(section, "Mask" + d, QString());
                item.IncludeSubDir = IniFile->ReadBool(section, "IncludeSubDir" + d, false);
                item.DestinationDir = IniFile->ReadString(section, "DestinationDir" + d, QString());
                item.Reserved = IniFile->ReadString(section, "Reserved" + d, QString());
                // A missing type reads as 0. The cast keeps the low eight bits, so a stored 257
                // becomes 1.
                item.PathType = std::uint8_t(IniFile->ReadInteger(section, "Type" + d, 0));
                paths.append(item);
            }
        }
        // A profile of the same name has to go before the stored one is added, or a second load
        // would meet its own earlier profiles. The local-agent profile stays.
        if (const OTAProfile old = GetProfile(name); old && old != LocalAgentProfile()) RemoveProfile(old);
        // The key names the platform and its value the profile: "Default_Linux64" holding "Box"
        // marks only the profile "Box". Without the key the text is empty and nothing is marked.
        const bool isDefault = IniFile->ReadString(kSection, "Default_" + platform, QString()) == name;
        if (GetPlatformDisplayName(platform).isEmpty()) continue; // kept in the store until the next save
        try {
            AddProfile(name, platform, host, port, credential, root, paths, isDefault);
        } catch (const ENonAIRException&) {
            // A stored name that is no valid profile name (or the
            // local-agent name) is left out rather than stopping the load.
        }
    }
}

// Writes the profile file and, if IniFile is given, the settings section as well. With a null
// IniFile only the file is written, which is how exports work.
void TRemoteProfileManager::SaveProfile(const OTAProfile& RemoteProfile, TRegistryIniFile* IniFile,
                                        const QString& FileName)
{
    if (!RemoteProfile) return;
    const QString name = RemoteProfile->GetName();
    const QString section = profileSection(name);
    const TOTARemoteProfileCredential credential = RemoteProfile->GetCredential();
    const TOTARemoteProfilePathArray paths = RemoteProfile->GetPaths();
    // All or nothing: a plain password that the agent's code page cannot
    // carry is refused before anything is written, and the file (written
    // whole or not at all) goes before the settings, so that a refusal
    // leaves both as they were.
    if (credential.IsPassword && !credential.IsEncrypted)
        if (const QString error = RACipher::PasswordEncodingError(credential.PasswordOrPassFile); !error.isEmpty())
            throw Exception(error);
    TFileLists lists;
    for (const TOTARemoteProfilePathItem& p : paths) lists.add(p);
    TRACredential c;
    TOTARemoteProfileCredential2TRACredential(credential, c);
    // This throws when the file cannot be written, so the section below is still unchanged at that
    // point.
    SaveProfileFile(FileName, name, RemoteProfile->GetPlatformName(), RemoteProfile->GetHostName(),
                    RemoteProfile->GetPortNumber(), c, RemoteProfile->GetSystemRoot(), lists.include, lists.library,
                    lists.other, lists.framework);
    if (!IniFile) return;
    // Erasing first removes keys the new state no longer has. A profile cut from five paths to two
    // would keep Path2 to Path4, and one changed from a password file to a password would keep its
    // PassFile, which LoadOptions prefers.
    IniFile->EraseSection(section);
    IniFile->WriteString(section, QStringLiteral("Platform"), RemoteProfile->GetPlatformName());
    IniFile->WriteString(section, QStringLiteral("HostName"), RemoteProfile->GetHostName());
    IniFile->WriteInteger(section, QStringLiteral("PortNumber"), RemoteProfile->GetPortNumber());
    // Only one of the two keys is written, and its name tells LoadOptions which kind of credential
    // it holds. A password that is already encrypted is stored as it is, not encrypted again.
    if (credential.IsPassword)
        IniFile->WriteString(section, QStringLiteral("Password"),
                             credential.IsEncrypted ? credential.PasswordOrPassFile
                                                    : RACipher::Encrypt(credential.PasswordOrPassFile));
    else IniFile->WriteString(section, QStringLiteral("PassFile"), credential.PasswordOrPassFile);
    IniFile->WriteString(section, QStringLiteral("LocalRoot"), RemoteProfile->GetSystemRoot());
    // Items are numbered from 0, so a count of 2 goes with Path0 and Path1. Each item writes at
    // least four keys, which keeps the count below the number of keys that LoadOptions uses as its
    // limit.
    IniFile->WriteInteger(section, QStringLiteral("PathCount"), int(paths.size()));
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const TOTARemoteProfilePathItem& p = paths[i];
        const QString d = QString::number(i);
        IniFile->WriteString(section, "Path" + d, p.Path);
        IniFile->WriteString(section, "Mask" + d, p.Mask);
        IniFile->WriteBool(section, "IncludeSubDir" + d, p.IncludeSubDir);
        // Empty DestinationDir and Reserved texts are left out; LoadOptions reads the missing keys
        // back as empty.
        if (!p.DestinationDir.isEmpty()) IniFile->WriteString(section, "DestinationDir" + d, p.DestinationDir);
        if (!p.Reserved.isEmpty()) IniFile->WriteString(section, "Reserved" + d, p.Reserved);
        IniFile->WriteInteger(section, "Type" + d, p.PathType);
    }
}

void TRemoteProfileManager::SaveProfile(const OTAProfile& RemoteProfile, const QString& FileName)
{
    if (!FileName.isEmpty()) SaveProfile(RemoteProfile, nullptr, FileName); // an export: the store is not touched
    else SaveProfile(RemoteProfile, FIniFile, QString());
}

void TRemoteProfileManager::SaveOptions(TRegistryIniFile* IniFile)
{
    if (!IniFile) return;
    QStringList failures;
    {
        // The inner block ends this bracket before the collected failures are thrown.
        kx::SettingsUpdate bracket;
        // Every profile is written that can be, each whole: one that fails
        // (its password cannot be stored, its file cannot be written) keeps
        // its earlier settings and file, or stays without any, and is
        // reported below; the others still go.
        QStringList kept;
        // The copy keeps the loop's lists steady whatever happens to FProfiles meanwhile; Qt
        // shares the data, so it costs little.
        const TRemoteProfileDictionary profiles = FProfiles;
        for (const TRemoteProfileList& list : profiles)
            for (const OTAProfile& p : list) {
                // The name is noted before the attempt. Otherwise a profile that fails to save
                // would count as gone, and its earlier section would be erased below.
                kept << p->GetName();
                try {
                    SaveProfile(p, IniFile, QString());
                } catch (const Exception& e) {
                    failures << QStringLiteral("%1: %2").arg(p->GetName(), e.Message());
                }
            }
        // Sections of profiles that are gone, and the defaults, are written anew.
        for (const QString& n : IniFile->ReadSubSections(kSection))
            if (!kept.contains(n, Qt::CaseInsensitive)) IniFile->EraseSection(profileSection(n));
        // This removes the keys directly in the section, that is the old defaults; the profile
        // subsections are not touched.
        for (const QString& ident : IniFile->ReadSection(kSection)) IniFile->DeleteKey(kSection, ident);
        // A default is written only if its profile has a section. A new profile whose first save
        // failed has none, and a default pointing to it would name nothing that the next load can
        // find.
        for (const QString& platform : knownPlatforms())
            if (const OTAProfile d = GetDefaultForPlatform(platform);
                d && IniFile->SectionExists(profileSection(d->GetName())))
                IniFile->WriteString(kSection, "Default_" + platform, d->GetName());
    }
    // The exception comes last, so the caller learns of the failures after the other profiles and
    // the defaults have been written.
    if (!failures.isEmpty())
        throw Exception(QStringLiteral("These connection profiles could not be saved:\r\n")
                        + failures.join(QStringLiteral("\r\n")));
}

// ---- taking over another service's profiles --------------------------------------------

void TRemoteProfileManager::MergeRemoteProfile(const OTAProfile& Profile)
{
    if (!Profile) return;
    // All values are read before anything is removed, because the given profile may be the very
    // one that is removed below.
    const QString name = Profile->GetName();
    const QString platform = Profile->GetPlatformName();
    const QString host = Profile->GetHostName();
    const int port = Profile->GetPortNumber();
    const TOTARemoteProfileCredential credential = Profile->GetCredential();
    const QString root = Profile->GetSystemRoot();
    const TOTARemoteProfilePathArray paths = Profile->GetPaths();
    // The old profile makes room for the new one of the same name. Unlike AssignFrom, this creates
    // a new object, so pointers to the old one do not follow.
    if (const OTAProfile old = GetProfile(name)) RemoveProfile(old);
    AddProfile(name, platform, host, port, credential, root, paths, false);
    // Saves the whole store, not just this profile. Without a store the change stays in memory.
    if (FIniFile) SaveOptions(FIniFile);
}

void TRemoteProfileManager::Assign(const IPtr<IRemoteProfileManager>& Source) { AssignFrom(Source.get()); }

// Makes this manager match the source in two passes: the first updates or adds each source
// profile, the second removes those whose names the source does not know. The store is saved once,
// at the end.
void TRemoteProfileManager::AssignFrom(IRemoteProfileManager* Source)
{
    if (!Source) return;
    // A copy: with the service itself as source its lists change below.
    const TRemoteProfileDictionary source = Source->GetProfiles();
    for (auto it = source.constBegin(); it != source.constEnd(); ++it) {
        for (const OTAProfile& sp : it.value()) {
            // The default is compared as an object of the source, so it must be asked of the
            // source and not of this manager.
            const bool isDefault = Source->GetDefaultForPlatform(sp->GetPlatformName()) == sp;
            if (const OTAProfile found = GetProfile(sp->GetName()); found && found != LocalAgentProfile()) {
                // The setters are bracketed as one update. The object itself is kept, so pointers
                // to it remain useful.
                found->BeginUpdate();
                found->SetPlatformName(sp->GetPlatformName());
                found->SetHostName(sp->GetHostName());
                found->SetPortNumber(sp->GetPortNumber());
                found->SetCredential(sp->GetCredential());
                found->SetSystemRoot(sp->GetSystemRoot());
                found->SetPaths(sp->GetPaths());
                found->EndUpdate();
                // This follows the update because the profile must already have its new platform
                // when it becomes that platform's default.
                if (isDefault) SetAsDefaultForPlatform(found);
            } else {
                AddProfile(sp->GetName(), sp->GetPlatformName(), sp->GetHostName(), sp->GetPortNumber(),
                           sp->GetCredential(), sp->GetSystemRoot(), sp->GetPaths(), isDefault);
            }
        }
    }
    // keys() returns a list of its own, so removing profiles does not disturb this loop.
    for (const QString& key : FProfiles.keys()) {
        // Going backwards keeps the indexes still to come valid: when item 2 of three is removed,
        // items 1 and 0 stay where they were.
        for (qsizetype i = FProfiles.value(key).size() - 1; i >= 0; --i) {
            // The list is fetched again on every step since RemoveProfile changes it, and the
            // check below covers a list that has become shorter than the index.
            const TRemoteProfileList list = FProfiles.value(key);
            if (i >= list.size()) continue;
            const OTAProfile p = list[i];
            if (Source->GetProfile(p->GetName())) continue;
            RemoveProfile(p);
            // The pointer p keeps the profile alive after its removal, so its name can still be
            // read. Its settings section goes in SaveOptions, which erases sections without a
            // profile.
            DeleteProfileFile(p->GetName());
        }
    }
    if (FIniFile) SaveOptions(FIniFile);
}

// With the manager as its own source, profiles found by name receive their own values again, the
// second pass finds nothing to remove, and the store is written.
void TRemoteProfileManager::Refresh() { AssignFrom(this); }

// Renamed maps old names to new ones. Profiles are renamed in place and files under the old names
// deleted; this method does not itself call SaveOptions.
void TRemoteProfileManager::NotifyRenames(const QMap<QString, QString>& Renamed)
{
    // QMap returns keys and values in the same order, so one index pairs each old name with its
    // new one.
    const QStringList oldNames = Renamed.keys();
    const QStringList newNames = Renamed.values();
    for (qsizetype i = 0; i < oldNames.size(); ++i) {
        const QString& oldName = oldNames[i];
        const QString& newName = newNames[i];
        const OTAProfile profile = GetProfile(oldName);
        if (!profile || profile == LocalAgentProfile()) continue;
        // A profile already named New goes, unless it is the one renamed
        // (a change of letter case only).
        if (const OTAProfile other = GetProfile(newName); other && other != profile && other != LocalAgentProfile()) {
            RemoveProfile(other);
            DeleteProfileFile(other->GetName());
        }
        // The file is named after the profile, so it would stay behind under the old name. It is
        // deleted, not moved.
        DeleteProfileFile(oldName);
        profile->SetName(newName);
    }
}

// ---- environment options -----------------------------------------------------------------

void TRemoteProfileManager::WriteEnvOptions()
{
    // Declared first so that the writer is open for everything below; the file is closed when the
    // method is left.
    EnvFileSave save;
    // The old properties are removed first, so that a platform which has lost its default does not
    // keep an earlier profile name.
    save.writer.RemoveProperty(QStringLiteral("Profile"));
    for (const QString& platform : knownPlatforms()) {
        // The condition sets the property only where Profile is still empty, so a value the build
        // already has wins. For Linux64 it reads '$(Profile)'=='' And '$(Platform)'=='Linux64'.
        if (const OTAProfile d = GetDefaultForPlatform(platform)) {
            // Escaped: the build takes the property's text as MSBuild text.
            save.writer.SetProperty(QStringLiteral("Profile"), MSBuildEscapeText(d->GetName()),
                                    QStringLiteral("'$(Profile)'=='' And '$(Platform)'=='%1'").arg(platform));
        } else if (GetProfileCount(platform) == 0) {
            // A platform without any profile gets an empty DefaultProfile. One that has profiles
            // but no default gets neither property here.
            save.writer.OpenPropertyGroup(QStringLiteral("'$(Platform)'=='%1'").arg(platform));
            save.writer.WriteProperty(QStringLiteral("DefaultProfile"), QString());
            save.writer.ClosePropertyGroup();
        }
    }
}

// The host's environment-file save hook: each platform's stored default
// becomes the property "DefaultProfile" of its group, escaped as MSBuild
// text.
void UpdateEnvFileDefaults(TInitializeEnvFileSave& Init)
{
    for (const QString& platform : knownPlatforms()) {
        // The group has to be selected before the write, since WriteProperty itself names no
        // platform.
        Init.SetCurrentPropertyGroup(QStringLiteral("'$(Platform)'=='%1'").arg(platform));
        // The name comes from the settings store, not from a manager, so only saved defaults
        // count. A platform without one still gets the property, with an empty value.
        const QString name = AppIniFile()->ReadString(kSection, "Default_" + platform, QString());
        Init.Writer().WriteProperty(QStringLiteral("DefaultProfile"), MSBuildEscapeText(name));
    }
}

} // namespace RemoteProfileManager
