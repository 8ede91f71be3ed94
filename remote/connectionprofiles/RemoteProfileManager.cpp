// The remote profile service: the profile lists per parent platform, name
// checks, notifiers and class-wide events, the handlers of its profiles'
// events, and the module routines.
#include "connectionprofiles/RemoteProfileManager.h"

#include "hostcore/HostExceptions.h"
#include "hostdesign/PlatformIntf.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Dialogs.h"
#include "rtl/FileUtils.h"

#include <QFile>

namespace RemoteProfileManager {

// Keeps the profiles in memory, in one ordered list per parent platform, and passes their changes
// on to listeners. Lookups map the platform through ParentPlatformName first, so the iOS and OSX32
// names share the OSX64 list, whose first entry serves as the default. A profile's name is checked
// before it enters a list, and Attach connects its events to the service. Those events come back
// through the handlers at the end and go out by SendNotify, to the registered notifiers first and
// then to the class-wide events.
TExecuteRemoteProfileWizardFunc ExecuteRemoteProfileWizardFunc;
TShowProfileSelectorFunc ShowProfileSelectorFunc;

// Static, so setting it silences the notifiers and class-wide events of all service objects at
// once.
bool TRemoteProfileManager::FDisableNotifications = false;
QString TRemoteProfileManager::FSelectedProfile;

TRemoteProfileEvents& TRemoteProfileManager::Events()
{
    // Made with the first use, gone with the package.
    static TRemoteProfileEvents events;
    return events;
}

// ---- module routines -----------------------------------------------------------------

QString ParentPlatformName(const QString& PlatformName)
{
    // Matched without regard to case, so "iosdevice64" also gives "OSX64". Other names come back
    // unchanged, "OSX64" among them, so mapping a name twice does no harm.
    static const QStringList apple = {QStringLiteral("iOSSimulator"), QStringLiteral("iOSDevice32"),
                                      QStringLiteral("iOSDevice64"), QStringLiteral("OSX32")};
    for (const QString& a : apple)
        if (a.compare(PlatformName, Qt::CaseInsensitive) == 0) return QStringLiteral("OSX64");
    return PlatformName;
}

QString GetPlatformDisplayName(const QString& PlatformName)
{
    if (PlatformName.isEmpty()) return {};
    const auto services = Supports<IOTAPlatformServices>(KestrixIDEServices());
    if (!services) return {};
    // The display name is asked for only when the platform is registered; an unknown name gives an
    // empty string, as does a host without platform services.
    if (!services->AllPlatforms().contains(PlatformName)) return {};
    return services->GetPlatformDisplayName(PlatformName);
}

// Carries over just these three fields and leaves the rest of Result as it was. The password text
// is copied as it stands, together with the flag that says whether it is encrypted.
void TOTARemoteProfileCredential2TRACredential(const TOTARemoteProfileCredential& Credential, TRACredential& Result)
{
    Result.PasswordOrPassFile = Credential.PasswordOrPassFile;
    Result.IsPassword = Credential.IsPassword;
    Result.IsEncrypted = Credential.IsEncrypted;
}

// Replaces whole path parts, never pieces of one: with "old" and "new", "/home/old/src" becomes
// "/home/new/src", but "/home/older" stays. Each part that matches is replaced, not just the
// first.
QString ReplacePathPart(const QString& Source, const QString& OldPart, const QString& NewPart)
{
    if (Source.isEmpty() || OldPart.isEmpty() || OldPart == NewPart) return Source;
    // A POSIX path ("/" and no "\") splits and joins at "/" and keeps its
    // leading "/"; other paths are in Windows form, whose file names
    // compare without regard to case.
    const bool posix = Source.contains(QLatin1Char('/')) && !Source.contains(QLatin1Char('\\'));
    const QChar sep = posix ? QLatin1Char('/') : QLatin1Char('\\');
    const Qt::CaseSensitivity cs = posix ? Qt::CaseSensitive : Qt::CaseInsensitive;
    QStringList parts = Source.split(sep, Qt::SkipEmptyParts);
    bool replaced = false;
    for (QString& p : parts) {
        if (p.compare(OldPart, cs) == 0) {
            p = NewPart;
            replaced = true;
        }
    }
    // The source is returned rather than the joined parts, because splitting drops empty parts and
    // would lose doubled or trailing separators from a path that needed no change.
    if (!replaced) return Source;
    const QString joined = parts.join(sep);
    return posix && Source.startsWith(sep) ? sep + joined : joined;
}

// ---- the service object -------------------------------------------------------------

TRemoteProfileManager::TRemoteProfileManager(TRegistryIniFile* IniFile)
    : FIniFile(IniFile), FSelf(std::make_shared<TRemoteProfileManager*>(this))
{
    // Without an ini file the service starts with no options loaded. FSelf is already set by now,
    // so profiles attached from here on can reach the service.
    if (FIniFile) LoadOptions(FIniFile);
}

// FSelf is cleared first. Profiles still held elsewhere keep their handlers, which then find a
// null pointer and do nothing.
TRemoteProfileManager::~TRemoteProfileManager()
{
    *FSelf = nullptr;
    FNotifyList.Clear();
}

void TRemoteProfileManager::Attach(TRemoteProfile* Profile)
{
    // The handlers capture this shared cell rather than the service itself, since a profile may
    // outlive the service. Attaching a profile again replaces its handlers, so an event is not
    // delivered twice.
    const std::shared_ptr<TRemoteProfileManager*> self = FSelf;
    Profile->OnChanged = [self](TRemoteProfile* Sender) {
        if (*self) (*self)->ProfileChanged(Sender);
    };
    Profile->OnNameChanged = [self](TRemoteProfile* Sender, const QString& OldName) {
        if (*self) (*self)->ProfileNameChanged(Sender, OldName);
    };
    Profile->OnPlatformChanged = [self](TRemoteProfile* Sender, const QString& OldPlatform) {
        if (*self) (*self)->ProfilePlatformChanged(Sender, OldPlatform);
    };
}

int TRemoteProfileManager::GetProfileCount(const QString& PlatformName)
{
    // Looks up with constFind, as operator[] would add an empty list for each platform that is
    // merely asked about.
    const auto it = FProfiles.constFind(ParentPlatformName(PlatformName));
    return it == FProfiles.constEnd() ? 0 : int(it->size());
}

OTAProfile TRemoteProfileManager::GetProfile(const QString& PlatformName, int Index)
{
    const auto it = FProfiles.constFind(ParentPlatformName(PlatformName));
    // An unknown platform or an index out of range gives a null profile, which lets
    // GetDefaultForPlatform ask for index 0 without a check.
    if (it == FProfiles.constEnd() || Index < 0 || Index >= it->size()) return {};
    return it->at(Index);
}

OTAProfile TRemoteProfileManager::GetProfile(const QString& ProfileName)
{
    // Searches the lists of all platforms, as a name is unique across them. The local agent's name
    // is tried last and with its exact case.
    for (const TRemoteProfileList& list : std::as_const(FProfiles))
        for (const OTAProfile& p : list)
            if (p->GetName().compare(ProfileName, Qt::CaseInsensitive) == 0) return p;
    if (ProfileName == LocalAgentProfileName) return LocalAgentProfile();
    return {};
}

OTAProfile TRemoteProfileManager::GetDefaultForPlatform(const QString& PlatformName)
{
    // These platforms report no default, even if profiles are stored for them.
    if (PlatformName == QLatin1String("Win32") || PlatformName == QLatin1String("Win64")
        || PlatformName == QLatin1String("Android"))
        return {};
    return GetProfile(PlatformName, 0);
}

void TRemoteProfileManager::SetAsDefaultForPlatform(const OTAProfile& Profile)
{
    if (!Profile) return;
    const auto it = FProfiles.find(ParentPlatformName(Profile->GetPlatformName()));
    if (it == FProfiles.end()) return;
    const qsizetype i = it->indexOf(Profile);
    // -1 means the profile is not in the list and 0 that it is already the default; neither needs
    // a move.
    if (i <= 0) return;
    // Inserting first shifts the old entry by one, hence i + 1. With [A, B, C] and C at 2, the
    // list becomes [C, A, B, C], and removing index 3 leaves [C, A, B].
    it->insert(0, Profile);
    it->removeAt(i + 1);
}

OTAProfile TRemoteProfileManager::AddProfile(const QString& Name, const QString& PlatformName, const QString& HostName,
                                             int PortNumber, const TOTARemoteProfileCredential& Credential,
                                             const QString& SystemRoot, const TOTARemoteProfilePathArray& Paths,
                                             bool IsDefault)
{
    QString message;
    // Checked before anything is created, so a refused name leaves the lists untouched.
    if (InternalValidateProfileName(Name, message) != pnveNone) throw ENonAIRException(message);
    const QString parent = ParentPlatformName(PlatformName);
    TRemoteProfileList& list = FProfiles[parent];
    auto* profile = new TRemoteProfile(Name, parent, HostName, PortNumber, Credential, SystemRoot, Paths);
    const OTAProfile result(profile);
    Attach(profile);
    // A new default goes to the front and pushes the former one to second place.
    if (IsDefault) list.insert(0, result);
    else list.append(result);
    // Sent once the profile is in its list, so that a listener can already look it up.
    SendNotify(result, pnaAdded);
    return result;
}

void TRemoteProfileManager::AddProfile(const OTAProfile& RemoteProfile)
{
    if (!RemoteProfile) return;
    // The platform name first: a profile of this service then moves
    // through its own handler, which calls back here.
    auto* profile = dynamic_cast<TRemoteProfile*>(RemoteProfile.get());
    const QString parent = ParentPlatformName(RemoteProfile->GetPlatformName());
    // SetPlatformName with the handlers in place could call ProfilePlatformChanged, which calls
    // this method again. Profiles of another class have no such handlers and are set through the
    // interface.
    if (profile) {
        // Without handlers while the name is set: the move is not notified.
        const TNameChangedEvent onPlatform = std::exchange(profile->OnPlatformChanged, nullptr);
        const TNotifyEvent onChanged = std::exchange(profile->OnChanged, nullptr);
        profile->SetPlatformName(parent);
        // Restored before the name check, so a profile that is refused below keeps the handlers it
        // came with.
        profile->OnPlatformChanged = onPlatform;
        profile->OnChanged = onChanged;
    } else {
        RemoteProfile->SetPlatformName(parent);
    }
    TRemoteProfileList& list = FProfiles[parent];
    QString message;
    if (InternalValidateProfileName(RemoteProfile->GetName(), message) != pnveNone) {
        // The operator[] above may have just created this list; an empty one is taken out again
        // before the throw.
        if (list.isEmpty()) FProfiles.remove(parent);
        throw ENonAIRException(message);
    }
    if (profile) Attach(profile);
    list.append(RemoteProfile);
}

void TRemoteProfileManager::RemoveProfile(const OTAProfile& Profile)
{
    if (!Profile) return;
    const auto it = FProfiles.find(ParentPlatformName(Profile->GetPlatformName()));
    if (it == FProfiles.end()) return;
    const OTAProfile keep = Profile; // alive through the notification
    // Listeners are told while the profile is still listed, the reverse of adding, so they can
    // still find it by name.
    SendNotify(keep, pnaRemoved);
    it->removeAll(keep);
}

bool TRemoteProfileManager::ValidateProfileName(const QString& ProfileName)
{
    QString message;
    if (InternalValidateProfileName(ProfileName, message) == pnveNone) return true;
    MessageDlg(message, mtError, mbOK);
    return false;
}

// Checks in the order blank, forbidden characters, length, duplicate, and reports the first
// failure. Message holds the reason, or is empty on success.
TProfileNameValidationError TRemoteProfileManager::InternalValidateProfileName(const QString& Name, QString& Message)
{
    if (Name.trimmed().isEmpty()) {
        Message = QStringLiteral("Profile name cannot be blank");
        return pnveBadFileName;
    }
    // The file-name rule of Windows, on every system: no control
    // characters and none of "*/:<>?\|.
    static const QString invalid = QStringLiteral("\"*/:<>?\\|");
    for (const QChar c : Name) {
        if (c.unicode() < 32 || invalid.contains(c)) {
            Message =
                QStringLiteral("'%1' is not a valid profile name.  A profile name must be a valid filename").arg(Name);
            return pnveBadFileName;
        }
    }
    // The length is that of the encoded file name, not of the characters: ten letters "ж" take 20
    // bytes in UTF-8, and ".profile" adds 8. The check is skipped while the store is loading, so a
    // stored name is not refused for its length.
    if (!FLoadingStore && !kx::fitsAtomicFileName(Name + QStringLiteral(".profile"))) {
        Message = QStringLiteral("'%1' is not a valid profile name.  A profile name must be a valid filename, and "
                                 "this one is too long for a file name on this system (%2 bytes in UTF-8 with "
                                 "\".profile\", at most %3)")
                      .arg(Name)
                      .arg(QFile::encodeName(Name + QStringLiteral(".profile")).size())
                      .arg(kx::atomicFileNameLimit());
        return pnveBadFileName;
    }
    // GetProfile ignores case and platform, so "Lab" is refused when any platform already has a
    // "lab".
    if (GetProfile(Name)) {
        Message = QStringLiteral("A profile named '%1' already exists").arg(Name);
        return pnveDuplicate;
    }
    Message.clear();
    return pnveNone;
}

// ---- notifications ----------------------------------------------------------------

int TRemoteProfileManager::AddNotifier(const IPtr<IOTARemoteProfileNotifier>& Notifier)
{
    // The index returned is the one that RemoveNotifier expects.
    return FNotifyList.Add(Notifier);
}

void TRemoteProfileManager::RemoveNotifier(int Index) { FNotifyList.Remove(Index); }

// Success matters only for the two "after" actions, and Text only for a rename, where it is the
// old name; the other actions ignore both.
void TRemoteProfileManager::SendNotify(const OTAProfile& Profile, TProfileNotifyAction Action, bool Success,
                                       const QString& Text)
{
    if (FDisableNotifications) return;
    // A notifier without the 170 version is skipped; the others are told.
    FNotifyList.ForEach([&](const IPtr<IOTARemoteProfileNotifier>& n) {
        const auto n170 = Supports<IOTARemoteProfileNotifier170>(n);
        if (!n170) return;
        switch (Action) {
        case pnaAdded: n170->RemoteProfileAdded(Profile); break;
        case pnaRemoved: n170->RemoteProfileRemoved(Profile); break;
        case pnaNameChanged: n170->RemoteProfileRenamed(Profile, Text); break;
        case pnaChanged: n170->RemoteProfileChanged(Profile); break;
        case pnaAfterRun: n170->AfterRun(Success, Profile); break;
        case pnaAfterDeploy: n170->AfterDeploy(Success, Profile); break;
        }
    });
    TRemoteProfileEvents& ev = Events();
    switch (Action) {
    case pnaAdded: ev.RemoteProfileAdded.Send(Profile); break;
    case pnaRemoved: ev.RemoteProfileRemoved.Send(Profile); break;
    case pnaNameChanged: ev.RemoteProfileRenamed.Send(Profile, Text); break;
    case pnaChanged: ev.RemoteProfileChanged.Send(Profile); break;
    case pnaAfterRun: ev.AfterRun.Send(Success, Profile); break;
    case pnaAfterDeploy: ev.AfterDeploy.Send(Success, Profile); break;
    }
}

void TRemoteProfileManager::ProfileChanged(TRemoteProfile* Sender)
{
    // The event delivers a bare pointer; wrapping it holds a reference while listeners run.
    if (Sender) SendNotify(OTAProfile(Sender), pnaChanged);
}

void TRemoteProfileManager::ProfileNameChanged(TRemoteProfile* Sender, const QString& OldName)
{
    if (Sender) SendNotify(OTAProfile(Sender), pnaNameChanged, false, OldName);
}

void TRemoteProfileManager::ProfilePlatformChanged(TRemoteProfile* Sender, const QString& OldPlatform)
{
    if (!Sender) return;
    // Held here because the old list may own the last reference, which the removal below would
    // drop.
    const OTAProfile profile(Sender);
    const auto it = FProfiles.find(OldPlatform);
    // Must come before AddProfile, whose name check searches all lists and would otherwise find
    // this very profile and refuse it as a duplicate.
    if (it != FProfiles.end()) it->removeAll(profile);
    // Appended under the new parent platform; no further notification.
    AddProfile(profile);
}

} // namespace RemoteProfileManager
