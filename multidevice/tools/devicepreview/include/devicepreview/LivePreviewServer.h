// The live preview server: the form being designed goes to the preview
// apps that joined the group "GlassviewLivePreview" over app tethering.
// The designer mirror hub hands it each written form; a worker keeps only
// the newest one and publishes it as the shared stream "FormStream".
//
// Devices reach the server only by proving its password (with an empty
// password only from this machine; see tethering/Tethering.h).
#pragma once

#include "devicepreview/Export.h"
#include "devicepreview/LivePreviewCommon.h"

#include "echorelay/MirrorAPI.h"
#include "rtl/Thread.h"
#include "tethering/Tethering.h"

#include <QList>
#include <QMap>
#include <QMutex>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace LivePreviewServer {

using LivePreviewCommon::TListenerStatus;

// Device strings are kept to this many characters.
inline constexpr int kMaxDeviceText = 255;

class DEVICEPREVIEW_EXPORT TDevice {
public:
    const QString& ID() const { return FID; }
    const QString& Name() const { return FName; }
    const QString& Description() const { return FDescription; }
    int Platform() const { return FPlatform; }
    TListenerStatus Status() const { return FStatus; }
    const QString& Form() const { return FForm; }
    const QString& DeviceProtocol() const { return FDeviceProtocol; }
    void SetID(const QString& Value) { FID = Value; }
    void SetName(const QString& Value) { FName = Value.left(kMaxDeviceText); }
    void SetDescription(const QString& Value) { FDescription = Value.left(kMaxDeviceText); }
    void SetPlatform(int Value) { FPlatform = Value; }
    void SetStatus(TListenerStatus Value) { FStatus = Value; }
    void SetForm(const QString& Value) { FForm = Value.left(kMaxDeviceText); }
    void SetDeviceProtocol(const QString& Value) { FDeviceProtocol = Value.left(kMaxDeviceText); }

private:
    QString FID, FName, FDescription, FForm, FDeviceProtocol;
    int FPlatform = 0;
    TListenerStatus FStatus = TListenerStatus::Idle;
};

struct ILivePreviewServerListener : IInterface {
    KX_INTERFACE(ILivePreviewServerListener, IInterface, "{C76DFF36-0D69-432B-88F0-41BABB7FF717}");
    virtual void UpdateStatus() = 0;
    virtual void ConnectDevice(const QString& ID) = 0;
    virtual void DisconnectDevice(const QString& ID) = 0;
};

// The newest-first stack of queued forms with its wake-up event.
class DEVICEPREVIEW_EXPORT TStreamStack {
public:
    // Copies the whole stream (from its beginning) and pushes the copy;
    // signals the event afterwards, also when the copy failed.
    void AddStream(TMemoryStream* Source);
    // The newest stream (null when none); the older ones are freed.
    std::unique_ptr<TMemoryStream> GetLastStream();
    // Waits for the event at most ms milliseconds, then resets it.
    void WaitStream(int ms);
    void Signal();
    // Pops and frees every stream.
    void ClearStreams();
    int Count();
    // How many streams were freed unsent.
    int Dropped() const { return FDropped; }

private:
    QMutex FLock; // the stack's monitor
    std::vector<std::unique_ptr<TMemoryStream>> FStack;
    std::mutex FEventLock;
    std::condition_variable FEvent;
    bool FSignalled = false;
    int FDropped = 0;
};

class DEVICEPREVIEW_EXPORT TStreamStackThread : public TThread {
public:
    TStreamStackThread();
    ~TStreamStackThread() override;
    void AddStream(TMemoryStream* Stream) { FStack.AddStream(Stream); }
    void SetResourceStream(TLocalResource* Resource);
    TStreamStack& Stack() { return FStack; }
    // How many forms went out.
    int Published() const { return FPublished.load(); }
    void Stop();

protected:
    void Execute() override;

private:
    TStreamStack FStack;
    std::atomic<TLocalResource*> FResource{nullptr};
    std::atomic<int> FPublished{0};
};

class DEVICEPREVIEW_EXPORT TLivePreviewServer : public TInterfacedObject, public IMirrorListener {
public:
    KX_INTERFACES(IMirrorListener)
    static const QString FriendlyNameFormat; // "%s Glassview Live Preview Server"
    static const QString GroupName;          // "GlassviewLivePreview"
    static const QString StreamName;         // "FormStream"

    TLivePreviewServer();
    ~TLivePreviewServer() override;

    // IMirrorListener
    bool CanHandleStream() override;
    void SendStream(TMemoryStream* Stream) override;

    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    QString GetServerName();
    void SetServerName(const QString& Name);
    QString GetServerPassword();
    void SetServerPassword(const QString& Password);
    QString FriendlyServerName();

    void DisconnectDevice(const QString& ID);
    void RegisterListener(const IPtr<ILivePreviewServerListener>& Listener);
    void UnregisterListener(const IPtr<ILivePreviewServerListener>& Listener);

    QString GetDeviceName(const QString& ID) const;
    QString GetDeviceDescription(const QString& ID) const;
    int GetDevicePlatform(const QString& ID) const;
    TListenerStatus GetDeviceStatus(const QString& ID) const;
    QString GetDeviceForm(const QString& ID) const;
    QString GetDeviceProtocol(const QString& ID) const;
    QStringList DeviceIDs() const;

    bool TetheringReady() const { return bool(FManager); }
    TTetheringManager* Manager() const { return FManager.get(); }
    TTetheringAppProfile* Profile() const { return FProfile.get(); }
    TStreamStackThread* Worker() const { return FThread.get(); }

    // The server's steps (the tethering events are routed to these).
    bool SetupTethering();
    void ConnectingProfile(const TTetheringProfileInfo& Profile, bool& AllowConnect);
    void ConnectedProfile(const TTetheringProfileInfo& Profile);
    void DisconnectProfile(const TTetheringProfileInfo& Profile);
    void CommError(const TTetheringProfileInfo& Profile);
    void ResourceReceived(const TRemoteResource& Resource);
    void SendClassVisibility(const QString& ClassName);
    void AddDevice(const TTetheringProfileInfo& Profile);
    void RemoveDevice(const QString& ID);
    void ClearDeviceList();

private:
    void UpdateListeners();
    const TDevice* Find(const QString& ID) const;

    bool FEnabled = false;
    std::map<QString, std::unique_ptr<TDevice>> FDevices;
    std::unique_ptr<TTetheringManager> FManager;
    std::unique_ptr<TTetheringAppProfile> FProfile;
    TLocalResource* FStreamResource = nullptr;
    QList<IPtr<ILivePreviewServerListener>> FListeners;
    std::unique_ptr<TStreamStackThread> FThread;
};

// The one server, made on first call.
DEVICEPREVIEW_EXPORT TLivePreviewServer* LivePreviewSrv();
// The server when one exists (nothing is made).
DEVICEPREVIEW_EXPORT TLivePreviewServer* ExistingLivePreviewSrv();
// The server as a counted reference (what the hub is given).
DEVICEPREVIEW_EXPORT IPtr<IMirrorListener> LivePreviewSrvListener();
// Lets go of the package's own hold on the server (the hub's may remain).
DEVICEPREVIEW_EXPORT void ReleaseLivePreviewSrv();

DEVICEPREVIEW_EXPORT void finalization();

} // namespace LivePreviewServer
