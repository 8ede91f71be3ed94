// One connection profile: its setters with change signalling and update
// brackets, and its agent clients (cached, counted, cloned).
#include "RemoteProfileInternal.h"

#include "hostcore/Folders.h"

namespace RemoteProfileManager {

// Keeps one profile's connection settings and hands out agent clients built from them. A setter
// given a new value ends in Changed, which outside an update bracket drops the cached client and
// then signals OnChanged, so the next GetClient builds one from the new settings. A dropped client
// waits in FRetired, still connected, and ReleaseClient counts its users down. The queries for
// SDKs, team ID and provision profiles leave the cached client alone: each connects one of its
// own, reads and disconnects.
TRemoteProfile::TRemoteProfile(const QString& Name, const QString& PlatformName, const QString& HostName,
                               int PortNumber, const TOTARemoteProfileCredential& Credential, const QString& SystemRoot,
                               const TOTARemoteProfilePathArray& Paths)
    : FName(Name), FPlatformName(PlatformName), FHostName(HostName), FPortNumber(PortNumber), FCredential(Credential),
      FSystemRoot(SystemRoot), FPaths(Paths)
{}

TRemoteProfile::~TRemoteProfile()
{
    // The clients stay in the factory's list and are freed with it; they
    // are disconnected here since nobody can give them back any more.
    if (FClient) FClient->Disconnect();
    for (const Retired& r : FRetired) r.client->Disconnect();
}

// ---- clients ------------------------------------------------------------------------

TRAClient* TRemoteProfile::NewClient()
{
    // The settings are handed over once, here. No setter passes a later change on to an existing
    // client, which is why Changed has to drop the cached one.
    TRAClient* client = RAClientBase::TRAClientFactory::GetInstance()->CreateClient(FName);
    client->SetHostName(FHostName);
    client->SetPort(FPortNumber);
    client->SetPlatform(FPlatformName);
    TRACredential credential;
    TOTARemoteProfileCredential2TRACredential(FCredential, credential);
    client->SetCredential(credential);
    return client;
}

TRAClient* TRemoteProfile::GetClient(const IPtr<IOTAPlatformSDK>& PlatformSDK, bool SetSysRoot)
{
    // A new client starts at zero and is counted below, so outside this method a cached client has
    // at least one user. Two GetClient calls need two ReleaseClient calls before it disconnects.
    if (!FClient) {
        FClient = NewClient();
        FClientRefCount = 0;
    }
    // The client is shared, so a root set here also applies to those who got it earlier. A null
    // SDK, or one of neither kind below, leaves the root as it was.
    if (SetSysRoot && PlatformSDK) {
        // The kind's interface: the common one answers no remote path.
        if (const auto osx = Supports<IOTAPlatformSDKOSX>(PlatformSDK)) {
            QString root = osx->GetSystemRoot();
            const QString remote = osx->GetRemotePath();
            // Cuts the remote path out wherever it occurs, in any letter case: root
            // "/sdks/a/Remote/Path" with remote "/remote/path" leaves "/sdks/a".
            if (!remote.isEmpty()) root.replace(remote, QString(), Qt::CaseInsensitive);
            FClient->SetSysRoot(::ExpandRootMacro(root));
        } else if (Supports<IOTAPlatformSDKLinux>(PlatformSDK)) {
            FClient->SetSysRoot(::ExpandRootMacro(PlatformSDK->GetSystemRoot()));
        }
    }
    ++FClientRefCount;
    return FClient;
}

void TRemoteProfile::ReleaseClient()
{
    if (FClient) {
        if (--FClientRefCount <= 0) {
            FClient->Disconnect();
            FClient = nullptr; // stays listed in the factory, freed with it
            FClientRefCount = 0;
        }
        return;
    }
    // A user of a client that a change dropped gives it back.
    if (!FRetired.isEmpty() && --FRetired.first().users <= 0) {
        // An entry with two users stays connected after the first release, which leaves 1, and
        // goes on the second. With no cached client and no retired entry a release does nothing.
        FRetired.first().client->Disconnect();
        FRetired.removeFirst();
    }
}

// The clone is neither cached nor counted, so neither ReleaseClient nor the destructor disconnects
// it.
TRAClient* TRemoteProfile::CloneClient() { return NewClient(); }

// Moves the cached client with its user count to the end of FRetired, so that GetClient starts
// afresh while the old count can still run down.
void TRemoteProfile::DropClient()
{
    if (!FClient) return;
    // Users still hold it: it stays connected for them (see the header).
    FRetired.append({FClient, FClientRefCount});
    FClient = nullptr;
    FClientRefCount = 0;
}

// ---- data -----------------------------------------------------------------------------

void TRemoteProfile::Changed()
{
    // Set before the bracket test, so that the EndUpdate which closes the outermost bracket knows
    // there is something to signal.
    FChanged = true;
    if (FUpdateCount > 0) return;
    // Comes before the signal, so that a handler calling GetClient already gets a client with the
    // new settings.
    DropClient();
    // Must be cleared before the handler runs: a handler with its own BeginUpdate and EndUpdate
    // would otherwise find the flag still set and call Changed again without end.
    FChanged = false;
    if (OnChanged) OnChanged(this);
}

void TRemoteProfile::SetName(const QString& Value)
{
    if (Value == FName) return;
    const QString oldName = FName;
    FName = Value;
    // A root that changes with the name goes through its own setter, so outside a bracket such a
    // rename signals OnChanged twice. FName is already new at the first signal.
    SetSystemRoot(ReplacePathPart(FSystemRoot, oldName, Value));
    Changed();
    // Not held back by a bracket: this signal goes out at once with the old name, while OnChanged
    // waits for EndUpdate. SetPlatformName works the same way.
    if (OnNameChanged) OnNameChanged(this, oldName);
}

void TRemoteProfile::SetPlatformName(const QString& Value)
{
    if (Value == FPlatformName) return;
    const QString oldPlatform = FPlatformName;
    FPlatformName = Value;
    Changed();
    if (OnPlatformChanged) OnPlatformChanged(this, oldPlatform);
}

void TRemoteProfile::SetHostName(const QString& Value)
{
    if (Value == FHostName) return;
    FHostName = Value;
    Changed();
}

void TRemoteProfile::SetPortNumber(int Value)
{
    if (Value == FPortNumber) return;
    FPortNumber = Value;
    Changed();
}

void TRemoteProfile::SetCredential(const TOTARemoteProfileCredential& Value)
{
    if (Value == FCredential) return;
    FCredential = Value;
    Changed();
}

void TRemoteProfile::SetSystemRoot(const QString& Value)
{
    if (Value == FSystemRoot) return;
    FSystemRoot = Value;
    Changed();
}

void TRemoteProfile::SetPaths(const TOTARemoteProfilePathArray& Value)
{
    // Only the very same array (shared data, as GetPaths hands it out) is
    // no change.
    if (Value.constData() == FPaths.constData() && Value.size() == FPaths.size()) return;
    FPaths = Value;
    Changed();
}

void TRemoteProfile::BeginUpdate() { ++FUpdateCount; }

void TRemoteProfile::EndUpdate()
{
    // Brackets nest: after two BeginUpdate calls the first EndUpdate leaves 1 and stays silent,
    // the second reaches 0 and signals once for all the setters between. An unmatched call can't
    // push the count below zero.
    if (FUpdateCount > 0) --FUpdateCount;
    if (FUpdateCount == 0 && FChanged) Changed();
}

// ---- remote queries: each on a client of its own ---------------------------------

namespace {

// The platform name of an SDK the agent listed, from the platform asked for.
QString SDKPlatformName(RAClientBase::XcodePlatform Platform, const QString& Asked)
{
    auto is = [&](const char* name) { return Asked.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    switch (Platform) {
    // The agent's kind says nothing about 32 or 64 bits, so the name asked for is given back: a
    // macOS SDK answers "OSX64" to "OSX64", but an empty name to "Linux64", which GetSDKs skips.
    case RAClientBase::pMacOSX: return is("OSX32") || is("OSX64") ? Asked : QString();
    case RAClientBase::piPhoneOS: return is("iOSDevice32") || is("iOSDevice64") ? Asked : QString();
    case RAClientBase::piPhoneSimulator: return QStringLiteral("iOSSimulator");
    case RAClientBase::pLinux: return QStringLiteral("Linux64");
    }
    return {};
}

} // namespace

TOTASDKInfoArray TRemoteProfile::GetSDKs(const QString& PlatformName, QString& ErrorMessage)
{
    ErrorMessage.clear();
    TOTASDKInfoArray result;
    // Built for the platform asked for, which may differ from the profile's own FPlatformName.
    auto client = OwnClient(FName, FHostName, FPortNumber, PlatformName, FCredential);
    if (!client->Connect()) {
        ErrorMessage =
            client->GetLastError().isEmpty() ? ConnectionFailedMessage(FHostName, FPortNumber) : client->GetLastError();
        return result;
    }
    for (const RAClientBase::TRAXcodeSDKInfo& sdk : client->GetXcodeSDKs()) {
        const QString platform = SDKPlatformName(sdk.Platform, PlatformName);
        // The agent may list SDKs of several platforms. Asked for "Linux64", this drops a
        // simulator SDK, since its fixed name "iOSSimulator" differs.
        if (platform.isEmpty() || platform.compare(PlatformName, Qt::CaseInsensitive) != 0) continue;
        result.append(
            {platform, sdk.Path, sdk.Version, sdk.Name, sdk.DisplayName, sdk.BuildVersion, sdk.XcodeBuildVersion});
    }
    client->Disconnect();
    return result;
}

QString TRemoteProfile::GetDeveloperTeamID(const QString& MobileProvisionFile, QString& ErrorMessage)
{
    ErrorMessage.clear();
    auto client = OwnClient(FName, FHostName, FPortNumber, FPlatformName, FCredential);
    if (!client->Connect()) {
        ErrorMessage = client->GetLastError();
        return {};
    }
    QString id;
    client->GetDeveloperID(MobileProvisionFile, false, id);
    client->Disconnect();
    return id;
}

TProvisionProfileInfoArray TRemoteProfile::GetProvisionProfiles(const QString& DeviceId, int Kind,
                                                                QString& ErrorMessage)
{
    ErrorMessage.clear();
    TProvisionProfileInfoArray result;
    auto client = OwnClient(FName, FHostName, FPortNumber, FPlatformName, FCredential);
    if (!client->Connect()) {
        ErrorMessage =
            client->GetLastError().isEmpty() ? ConnectionFailedMessage(FHostName, FPortNumber) : client->GetLastError();
        return result;
    }
    // Kind is cast unchecked, so the caller must pass a BuildType value.
    for (const RAClientBase::TRAProvisionProfileInfo& p :
         client->GetProvisionProfiles(DeviceId, RAClientBase::BuildType(Kind)))
        result.append({p.Name, p.Path, p.TeamID, p.TeamName, p.UUID, p.Devices, p.Certificates,
                       p.Entitlements.AppIdentifier, p.Entitlements.KeychainAccess, p.Entitlements.ExtraKeyValues});
    client->Disconnect();
    return result;
}

} // namespace RemoteProfileManager
