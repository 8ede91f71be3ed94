// One connection profile: its setters with change signalling and update
// brackets, and its agent clients (cached, counted, cloned).
#include "connectionprofiles/RemoteProfileManager.h"

#include "hostcore/Folders.h"

namespace RemoteProfileManager {

TRemoteProfile::TRemoteProfile(const QString& Name, const QString& PlatformName, const QString& HostName,
                               int PortNumber, const TOTARemoteProfileCredential& Credential,
                               const QString& SystemRoot, const TOTARemoteProfilePathArray& Paths)
    : FName(Name),
      FPlatformName(PlatformName),
      FHostName(HostName),
      FPortNumber(PortNumber),
      FCredential(Credential),
      FSystemRoot(SystemRoot),
      FPaths(Paths)
{
}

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
    if (!FClient) {
        FClient = NewClient();
        FClientRefCount = 0;
    }
    if (SetSysRoot && PlatformSDK) {
        // The kind's interface: the common one answers no remote path.
        if (const auto osx = Supports<IOTAPlatformSDKOSX>(PlatformSDK)) {
            QString root = osx->GetSystemRoot();
            const QString remote = osx->GetRemotePath();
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
        FRetired.first().client->Disconnect();
        FRetired.removeFirst();
    }
}

TRAClient* TRemoteProfile::CloneClient() { return NewClient(); }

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
    FChanged = true;
    if (FUpdateCount > 0) return;
    DropClient();
    FChanged = false;
    if (OnChanged) OnChanged(this);
}

void TRemoteProfile::SetName(const QString& Value)
{
    if (Value == FName) return;
    const QString oldName = FName;
    FName = Value;
    SetSystemRoot(ReplacePathPart(FSystemRoot, oldName, Value));
    Changed();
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
    if (FUpdateCount > 0) --FUpdateCount;
    if (FUpdateCount == 0 && FChanged) Changed();
}

// ---- remote queries: answered by the remote operations ------------------------------

TOTASDKInfoArray TRemoteProfile::GetSDKs(const QString&, QString& ErrorMessage)
{
    ErrorMessage.clear();
    return {};
}

QString TRemoteProfile::GetDeveloperTeamID(const QString&, QString& ErrorMessage)
{
    ErrorMessage.clear();
    return {};
}

TProvisionProfileInfoArray TRemoteProfile::GetProvisionProfiles(const QString&, int, QString& ErrorMessage)
{
    ErrorMessage.clear();
    return {};
}

} // namespace RemoteProfileManager
