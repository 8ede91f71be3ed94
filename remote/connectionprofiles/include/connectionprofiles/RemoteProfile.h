// One connection profile: its data (answered as the host's
// IOTARemoteProfile) and its agent clients (IRemoteProfile).
//
// A change of the profile outside an update bracket drops the profile's
// own reference to its cached client: the profile makes a new client at
// the next GetClient, while a user that still holds the old one keeps a
// working client until it gives it back with ReleaseClient.
#pragma once

// Included by RemoteProfileManager.h.

namespace RemoteProfileManager {

class CONNECTIONPROFILES_EXPORT TRemoteProfile : public TInterfacedObject,
                                                 public IRemoteProfile,
                                                 public IOTARemoteProfile {
public:
    KX_INTERFACES(IRemoteProfile, IOTARemoteProfile)
    TRemoteProfile(const QString& Name, const QString& PlatformName, const QString& HostName, int PortNumber,
                   const TOTARemoteProfileCredential& Credential, const QString& SystemRoot,
                   const TOTARemoteProfilePathArray& Paths);
    ~TRemoteProfile() override;

    // IRemoteProfile
    TRAClient* GetClient(const IPtr<IOTAPlatformSDK>& PlatformSDK, bool SetSysRoot) override;
    void ReleaseClient() override;
    TRAClient* CloneClient() override;

    // IOTARemoteProfile
    QString GetName() override { return FName; }
    QString GetPlatformName() override { return FPlatformName; }
    QString GetHostName() override { return FHostName; }
    int GetPortNumber() override { return FPortNumber; }
    TOTARemoteProfileCredential GetCredential() override { return FCredential; }
    QString GetSystemRoot() override { return FSystemRoot; }
    TOTARemoteProfilePathArray GetPaths() override { return FPaths; }
    void SetName(const QString& Value) override;
    void SetPlatformName(const QString& Value) override;
    void SetHostName(const QString& Value) override;
    void SetPortNumber(int Value) override;
    void SetCredential(const TOTARemoteProfileCredential& Value) override;
    void SetSystemRoot(const QString& Value) override;
    void SetPaths(const TOTARemoteProfilePathArray& Value) override;
    void BeginUpdate() override;
    void EndUpdate() override;
    // Remote queries; their behaviour comes with the remote operations.
    TOTASDKInfoArray GetSDKs(const QString& PlatformName, QString& ErrorMessage) override;
    QString GetDeveloperTeamID(const QString& MobileProvisionFile, QString& ErrorMessage) override;
    TProvisionProfileInfoArray GetProvisionProfiles(const QString& DeviceId, int Kind, QString& ErrorMessage) override;

    // Set by the service to its handlers.
    TNotifyEvent OnChanged;
    TNameChangedEvent OnNameChanged;
    TNameChangedEvent OnPlatformChanged;

    // The cached client and how many users hold it (null and 0 when none).
    TRAClient* CachedClient() const { return FClient; }
    int ClientRefCount() const { return FClientRefCount; }
    // Clients dropped by a change while users still held them.
    int RetiredClientCount() const { return int(FRetired.size()); }

private:
    // A new client of the factory with the profile's settings.
    TRAClient* NewClient();
    void Changed();
    void DropClient();

    QString FName;
    QString FPlatformName;
    QString FHostName;
    int FPortNumber = 0;
    TOTARemoteProfileCredential FCredential;
    QString FSystemRoot;
    TOTARemoteProfilePathArray FPaths;
    TRAClient* FClient = nullptr;
    int FClientRefCount = 0;
    int FUpdateCount = 0;
    bool FChanged = false;
    struct Retired {
        TRAClient* client;
        int users;
    };
    QList<Retired> FRetired;
};

} // namespace RemoteProfileManager
