// The SDK service's lists: lookups, adding, removing and defaults, group
// editing, copying a working copy back (Assign), notifications, the name
// rule and the class operations.
#include "PlatformPropertiesDlg.h"
#include "PlatformSDKInternal.h"

#include "hostdesign/OptionsDialog.h"
#include "hostdesign/PlatformIntf.h"
#include "hostdesign/ToolsAPI.h"
#include "rtl/Paths.h"
#include "rtl/SysUtils.h"

#include <QFile>

namespace PlatformSDKManager {

// While this is true, SendNotify returns before it reaches either the instance's notifiers or the
// shared events.
bool TPlatformSDKManager::FDisableNotifications = false;
// Holds a name only for the length of an EditPlatformSDK call, which clears it again on the way
// out.
QString TPlatformSDKManager::FSelectedPlatformSDK;

TPlatformSDKEvents& TPlatformSDKManager::Events()
{
    // One of the package's own statics, not a heap object reached through
    // one: a pointer kept in the package's data goes when it is unloaded.
    static TPlatformSDKEvents events;
    return events;
}

// FAlive points back to this instance and is ready before LoadOptions runs, since the callbacks
// given to SDKs are built on it. Without an ini file nothing is loaded, and Assign later neither
// saves nor deletes SDK files.
TPlatformSDKManager::TPlatformSDKManager(TRegistryIniFile* IniFile)
    : FInifile(IniFile), FAlive(std::make_shared<TPlatformSDKManager*>(this))
{
    if (IniFile) LoadOptions(IniFile);
}

TPlatformSDKManager::~TPlatformSDKManager()
{
    // SDKs that outlive this instance no longer call back into it.
    *FAlive = nullptr;
    // Runs after FAlive is nulled, so an SDK that reports a change while the lists let go of it
    // finds no manager to call.
    FPlatformSDK.clear();
    FNotifyList.Clear();
}

// ---- class operations ------------------------------------------------------------------

QString TPlatformSDKManager::InvertBackSlash(const QString& Dir)
{
    QString r = Dir;
    return r.replace(QLatin1Char('/'), QLatin1Char('\\'));
}

// Falls back to the platform name itself when the platform services or the platform cannot be
// found.
QString TPlatformSDKManager::GetSDKFamilyName(const QString& PlatformName)
{
    if (const auto services = Supports<IOTAPlatformServices>(KestrixIDEServices()))
        if (const auto platform = services->GetPlatform(PlatformName)) return platform->GetSDKFamilyName();
    return PlatformName;
}

// Splits a group text such as "OSX32;OSX64" into its platforms. Empty parts are kept, so an empty
// text gives one empty name and not an empty list.
QStringList TPlatformSDKManager::GetGroupPlatformName(const QString& PlatformName)
{
    return PlatformName.split(QLatin1Char(';'));
}

bool TPlatformSDKManager::HasGroupPlatforms(const QString& PlatformName)
{
    return GetGroupPlatformName(PlatformName).size() > 1;
}

// The comparison is case-sensitive here, unlike the one in NewPlatformSDK; a name that matches
// none of the cases gets the general context 16312.
int TPlatformSDKManager::GetHelpContextIdFromPlatform(const QString& PlatformName)
{
    if (PlatformName == QLatin1String("OSX32") || PlatformName == QLatin1String("OSX64")) return 16313;
    if (PlatformName == QLatin1String("iOSSimulator")) return 16314;
    if (PlatformName == QLatin1String("iOSDevice32") || PlatformName == QLatin1String("iOSDevice64")) return 16315;
    return 16312;
}

// ---- lookups ------------------------------------------------------------------------------

int TPlatformSDKManager::GetPlatformSDKCount(const QString& PlatformName)
{
    // constFind leaves the dictionary as it is, whereas operator[] would add an empty list for
    // every platform asked about.
    const auto it = FPlatformSDK.constFind(PlatformName);
    return it == FPlatformSDK.constEnd() ? 0 : int(it->size());
}

OTASDK TPlatformSDKManager::GetPlatformSDK(const QString& PlatformName, int Index)
{
    const auto it = FPlatformSDK.constFind(PlatformName);
    if (Index < 0 || it == FPlatformSDK.constEnd() || Index >= it->size()) return {};
    return it->at(Index);
}

// Searches the lists of all platforms, ignoring case. An SDK that serves several platforms can sit
// in several lists, and the first hit is returned.
OTASDK TPlatformSDKManager::GetPlatformSDK(const QString& SDKName)
{
    for (const TPlatformSDKList& list : std::as_const(FPlatformSDK))
        for (const OTASDK& sdk : list)
            if (sdk && sdk->GetName().compare(SDKName, Qt::CaseInsensitive) == 0) return sdk;
    return {};
}

OTASDK TPlatformSDKManager::GetPlatformSDK(const QString& PlatformName, const QString& Version)
{
    const auto it = FPlatformSDK.constFind(PlatformName);
    if (it == FPlatformSDK.constEnd()) return {};
    for (const OTASDK& sdk : *it)
        if (sdk && sdk->GetVersion().compare(Version, Qt::CaseInsensitive) == 0) return sdk;
    return {};
}

// Finds this manager's own entry with the same name as the given SDK, which may belong to another
// manager. Assign uses it in both directions: to pair source SDKs with local ones and to spot
// local ones the source lacks.
OTASDK TPlatformSDKManager::GetPlatformSDK(const OTASDK& PlatformSDK, const QString& PlatformName)
{
    if (!PlatformSDK) return {};
    const auto it = FPlatformSDK.constFind(PlatformName);
    if (it == FPlatformSDK.constEnd()) return {};
    const QString name = PlatformSDK->GetName();
    for (const OTASDK& sdk : *it)
        if (sdk && sdk->GetName().compare(name, Qt::CaseInsensitive) == 0) return sdk;
    return {};
}

// The default is simply the first entry of the platform's list, so making an SDK the default means
// moving it to position 0. An empty or absent list gives null.
OTASDK TPlatformSDKManager::GetDefaultForPlatform(const QString& PlatformName)
{
    return GetPlatformSDK(PlatformName, 0);
}

bool TPlatformSDKManager::PlatformNameExists(const QString& PlatformNameGroup, const QString& PlatformName)
{
    for (const QString& part : GetGroupPlatformName(PlatformNameGroup))
        if (part.compare(PlatformName, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// ---- changes --------------------------------------------------------------------------------

TSDKChangedEvent TPlatformSDKManager::ChangeCallback() const
{
    // The callback is stored in the SDK, which may live longer than the manager, so it holds only
    // a weak reference. Both tests count: lock fails once FAlive is gone, and the inner pointer is
    // null from the start of the destructor.
    const std::weak_ptr<TPlatformSDKManager*> alive = FAlive;
    return [alive](TPlatformSDK* Sender) {
        if (const auto self = alive.lock())
            if (*self) (*self)->SDKChanged(Sender);
    };
}

// Chooses the implementation class by platform name, ignoring case; an unknown name gives null,
// which callers must expect. A detached SDK gets an empty callback, so its changes are not
// reported to this manager.
OTASDK TPlatformSDKManager::NewPlatformSDK(const QString& PlatformName, bool Detached)
{
    const TSDKChangedEvent callback = Detached ? TSDKChangedEvent() : ChangeCallback();
    const auto is = [&](const char* name) {
        return PlatformName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    TPlatformSDK* sdk = nullptr;
    if (is("OSX32") || is("OSX64") || is("iOSDevice32") || is("iOSDevice64") || is("iOSSimulator"))
        sdk = new TPlatformSDKOSX(callback);
    else if (is("Linux64")) sdk = new TPlatformSDKLinux(callback);
    else if (is("Android")) sdk = new TPlatformSDKAndroid(callback);
    else if (is("Win32") || is("Win64")) sdk = new TPlatformSDKWin10(callback);
    return sdk ? sdk->CommonView() : OTASDK();
}

OTASDK TPlatformSDKManager::AddPlatformSDK(const QString& PlatformName, bool IsDefault, const OTASDK& PlatformSDK)
{
    OTASDK sdk = PlatformSDK ? commonOf(PlatformSDK) : NewPlatformSDK(PlatformName);
    if (!sdk) return {};
    // operator[] creates the list for a new platform. It comes after the null check so that a
    // platform without an SDK class does not leave an empty list behind.
    TPlatformSDKList& list = FPlatformSDK[PlatformName];
    // An SDK the list already holds keeps its one entry.
    for (const OTASDK& entry : list)
        if (SameSDK(entry.get(), sdk.get())) return sdk;
    // With a list of A, B, a new default C gives C, A, B; otherwise A, B, C. An SDK already in the
    // list has returned above and keeps its position, whatever IsDefault says.
    if (IsDefault) list.insert(0, sdk);
    else list.append(sdk);
    return sdk;
}

OTASDK TPlatformSDKManager::AddPlatformSDK(const QString& PlatformName, bool IsDefault)
{
    return AddPlatformSDK(PlatformName, IsDefault, OTASDK());
}

// Files the SDK under each platform of its group and sends one added notice per platform. Returns
// the entry of the last platform that could be served, or null if there was none.
OTASDK TPlatformSDKManager::AddPlatformSDK(const OTASDK& PlatformSDK)
{
    if (!PlatformSDK) return {};
    OTASDK result;
    // Read once: the group text of the caller's object may change below
    // when that object is the SDK found by name.
    const QString group = PlatformSDK->GetPlatformName();
    const bool isDefault = PlatformSDK->GetIsDefault();
    for (const QString& platform : GetGroupPlatformName(group)) {
        // Looked up anew in each pass: the SDK created for the first platform can be found by name
        // in the second, so one object is shared by both lists instead of being created twice.
        const OTASDK existing = GetPlatformSDK(PlatformSDK->GetName());
        const OTASDK r = AddPlatformSDK(platform, isDefault, existing);
        if (!r) continue;
        // An SDK already known by name keeps its own data and only gains the platform; a newly
        // created one takes everything from the caller's object.
        if (existing) SetPlatformNameToSDK(r, platform);
        else r->Assign(PlatformSDK);
        result = r;
        SendNotify(r, psaAdded);
    }
    return result;
}

OTASDK TPlatformSDKManager::AddPlatformSDK(const QString& Name, const QString& DisplayName, const QString& Version,
                                           const QString& BuildVersion, const QString& XCodeBuildVersion,
                                           const QString& PlatformName, const QString& SystemRoot,
                                           const QString& FrameworkRoot, const TOTARemoteProfilePathArray& Paths,
                                           const QString& RemotePath, bool IsDefault)
{
    auto* osx = new TPlatformSDKOSX(ChangeCallback());
    // This reference keeps the object alive until the final call, which still uses the raw
    // pointer. The object only carries the values: the overload called at the end looks up or
    // creates the entry that goes into the lists, and that entry is returned.
    const IPtr<IOTAPlatformSDKOSX> sdk(osx);
    sdk->SetName(Name);
    sdk->SetDisplayName(DisplayName);
    sdk->SetVersion(Version);
    sdk->SetBuildVersion(BuildVersion);
    sdk->SetXCodeBuildVersion(XCodeBuildVersion);
    sdk->SetPlatformName(PlatformName);
    sdk->SetSystemRoot(SystemRoot);
    sdk->SetFrameworkRoot(FrameworkRoot);
    sdk->SetPaths(Paths);
    sdk->SetRemotePath(RemotePath);
    sdk->SetIsDefault(IsDefault);
    return AddPlatformSDK(osx->CommonView());
}

void TPlatformSDKManager::SetAsDefaultForPlatform(const OTASDK& PlatformSDK, const QString& PlatformName)
{
    if (!PlatformSDK) return;
    QString key = PlatformSDK->GetPlatformName();
    // AddPlatformSDK files SDKs under single platforms, so a group text such as "OSX32;OSX64" has
    // to be narrowed to one of its platforms to find a list. For an SDK with a single platform,
    // the PlatformName argument is ignored.
    if (!PlatformName.isEmpty() && HasGroupPlatforms(key) && PlatformNameExists(key, PlatformName)) key = PlatformName;
    const auto it = FPlatformSDK.find(key);
    if (it == FPlatformSDK.end()) return;
    // Starts at 1 because the entry at 0 is already the default. The move keeps the order of the
    // others: A, B, C with C chosen becomes C, A, B.
    for (int i = 1; i < it->size(); ++i) {
        if (SameSDK(it->at(i).get(), PlatformSDK.get())) {
            it->move(i, 0);
            return;
        }
    }
}

void TPlatformSDKManager::SetAsDefaultForPlatform(const OTASDK& PlatformSDK)
{
    SetAsDefaultForPlatform(PlatformSDK, QString());
}

void TPlatformSDKManager::RemovePlatformSDK(const OTASDK& PlatformSDK, const QString& PlatformName)
{
    if (!PlatformSDK) return;
    const OTASDK sdk = PlatformSDK; // held while it leaves the lists
    QString key = sdk->GetPlatformName();
    if (!PlatformName.isEmpty()) {
        key = PlatformName;
        // Takes the platform out of the SDK's own group text first, so listeners told of the
        // removal below already see the reduced group.
        sdk->SetPlatformName(RemovePlatformName(sdk, PlatformName));
    }
    const auto it = FPlatformSDK.find(key);
    if (it == FPlatformSDK.end()) return;
    // Sent before the entry is taken out, so a listener that queries the manager still finds the
    // SDK in the list.
    SendNotify(sdk, psaRemoved);
    for (int i = 0; i < it->size(); ++i) {
        if (SameSDK(it->at(i).get(), sdk.get())) {
            it->removeAt(i);
            break;
        }
    }
}

void TPlatformSDKManager::RemovePlatformSDK(const OTASDK& PlatformSDK) { RemovePlatformSDK(PlatformSDK, QString()); }

void TPlatformSDKManager::SetPlatformNameToSDK(const OTASDK& APlatformSDK, const QString& PlatformName)
{
    if (!APlatformSDK) return;
    const QString group = APlatformSDK->GetPlatformName();
    if (!PlatformNameExists(group, PlatformName))
        APlatformSDK->SetPlatformName(group + QLatin1Char(';') + PlatformName);
}

// Only computes the new group text; the caller has to store it. "OSX32;OSX64" without "OSX64"
// gives "OSX32", but "OSX64" without "OSX64" stays "OSX64", so the last platform is never removed
// from the text. Assign relies on this to tell when an SDK has left its last platform.
QString TPlatformSDKManager::RemovePlatformName(const OTASDK& PlatformSDK, const QString& PlatformNameToRemove)
{
    if (!PlatformSDK) return {};
    const QString group = PlatformSDK->GetPlatformName();
    if (PlatformNameToRemove.isEmpty()) return group;
    QStringList parts = GetGroupPlatformName(group);
    for (int i = parts.size() - 1; i >= 0; --i) {
        if (parts[i].compare(PlatformNameToRemove, Qt::CaseInsensitive) == 0) {
            parts.removeAt(i);
            break;
        }
    }
    return parts.isEmpty() ? PlatformNameToRemove : parts.join(QLatin1Char(';'));
}

// Makes this manager match the source in two passes: first it updates or adds what the source
// holds, then it removes what the source lacks. SDKs are paired by platform and name, not by
// object.
void TPlatformSDKManager::Assign(const IPtr<IPlatformSDKManager>& Source)
{
    if (!Source) return;
    // A copy: the source may be this instance.
    const TPlatformSDKDictionary source = Source->GetPlatformSDKs();
    for (auto it = source.cbegin(); it != source.cend(); ++it) {
        const QString& platform = it.key();
        const OTASDK sourceDefault = Source->GetDefaultForPlatform(platform);
        for (const OTASDK& src : it.value()) {
            if (!src) continue;
            const bool isSourceDefault = SameSDK(src.get(), sourceDefault.get());
            if (const OTASDK mine = GetPlatformSDK(src, platform)) {
                mine->BeginUpdate();
                try {
                    mine->Assign(src);
                } catch (...) {
                    // BeginUpdate and EndUpdate must balance even when the copy throws, so the
                    // update is closed before the exception goes on.
                    mine->EndUpdate();
                    throw;
                }
                mine->EndUpdate();
                if (isSourceDefault) SetAsDefaultForPlatform(mine, platform);
            } else {
                // AddPlatformSDK reads the default state from the object it is given, so it is set
                // on the source SDK beforehand. That call also covers the other platforms of the
                // group, whose own turn in this loop then takes the update branch.
                src->SetIsDefault(isSourceDefault);
                AddPlatformSDK(src);
            }
        }
    }
    const QStringList platforms = FPlatformSDK.keys();
    for (const QString& platform : platforms) {
        // The keys and each list are copies, because RemovePlatformSDK changes the real lists
        // during the walk.
        const TPlatformSDKList entries = FPlatformSDK.value(platform);
        for (int i = entries.size() - 1; i >= 0; --i) {
            const OTASDK entry = entries.at(i);
            if (!entry || Source->GetPlatformSDK(entry, platform)) continue;
            RemovePlatformSDK(entry, platform);
            // The file goes only with the last platform. For an SDK of "OSX32;OSX64" missing from
            // the source, removing OSX32 leaves "OSX64", which differs, so the file stays;
            // removing OSX64 leaves "OSX64" unchanged, which matches, and the file is deleted.
            if (entry->GetPlatformName().compare(platform, Qt::CaseInsensitive) == 0 && FInifile)
                removeSDKFile(entry->GetName());
        }
    }
    if (FInifile) SaveOptions(FInifile, false);
}

// ---- notifications ----------------------------------------------------------------------

int TPlatformSDKManager::AddNotifier(const IPtr<IOTAPlatformSDKNotifier>& Notifier)
{
    // The returned index is what RemoveNotifier expects.
    return FNotifyList.Add(Notifier);
}

void TPlatformSDKManager::RemoveNotifier(int Index) { FNotifyList.Remove(Index); }

// Reaches two audiences in a fixed order: first the notifiers registered with this instance, then
// the static events, which all instances share.
void TPlatformSDKManager::SendNotify(const OTASDK& PlatformSDK, TPlatformSDKNotifyAction NotifyAction, const QString&)
{
    if (FDisableNotifications) return;
    FNotifyList.ForEach([&](const IPtr<IOTAPlatformSDKNotifier>& n) {
        switch (NotifyAction) {
        case psaChanged: n->PlatformSDKChanged(PlatformSDK); break;
        case psaAdded: n->PlatformSDKAdded(PlatformSDK); break;
        case psaRemoved: n->PlatformSDKRemoved(PlatformSDK); break;
        }
    });
    switch (NotifyAction) {
    case psaAdded: Events().PlatformSDKAdded.Send(PlatformSDK); break;
    case psaRemoved: Events().PlatformSDKRemoved.Send(PlatformSDK); break;
    case psaChanged: Events().PlatformSDKChanged.Send(PlatformSDK); break;
    }
}

void TPlatformSDKManager::SDKChanged(TPlatformSDK* Sender)
{
    // Passes on the common view, the same form the lists hold, so listeners receive what a lookup
    // would give them.
    if (Sender) SendNotify(Sender->CommonView(), psaChanged);
}

// ---- the name rule -------------------------------------------------------------------------

TPlatformSDKValidationError TPlatformSDKManager::InternalValidatePlatformSDKName(const QString& SDKName,
                                                                                 QString& Message)
{
    if (SDKName.isEmpty()) {
        Message = QStringLiteral("SDK name cannot be blank");
        return psveBadFileName;
    }
    if (!isValidFileName(SDKName)) {
        Message = QStringLiteral("'%1' is not a valid SDK name.  A SDK name must be a valid filename").arg(SDKName);
        return psveBadFileName;
    }
    // The name must be unused across all platforms, ignoring case, since SDKs are looked up and
    // their files named by it alone. Message is left untouched when the name passes.
    if (GetPlatformSDK(SDKName)) {
        Message = QStringLiteral("A SDK %1 already exists").arg(SDKName);
        return psveDuplicate;
    }
    return psveNone;
}

// ---- options page and dialogs -------------------------------------------------------------

void TPlatformSDKManager::EditPlatformSDK(const QString& Name)
{
    // The destructor clears the selected name however the function is left, including by an
    // exception from the dialog.
    struct Clear {
        ~Clear() { TPlatformSDKManager::FSelectedPlatformSDK.clear(); }
    } clear;
    FSelectedPlatformSDK = Name;
    EditEnvironmentOptions(DefaultEnvironmentOptionsDialog,
                           QStringLiteral("Deployment") + QLatin1Char('.') + QStringLiteral("SDK Manager"));
}

bool TPlatformSDKManager::ShowPlatformPropertiesDialog(const IPtr<IOTAProject>& AProject, const QString& PlatformName,
                                                       QString& PlatformSDK, IPtr<IOTARemoteProfile>& Profile)
{
    // PlatformSDK and Profile go to the dialog by reference and may come back changed. The
    // environment options are written only when the dialog reports success.
    if (!PlatformPropertiesDlg::PlatformPropertiesDialog(AProject, PlatformName, PlatformSDK, Profile)) return false;
    WriteEnvOptions();
    return true;
}

QString TPlatformSDKManager::GetPlatformSDKName(const QString&) { return {}; }

} // namespace PlatformSDKManager
