/*
 * Carries designed forms to connected preview devices and keeps the table of those devices.
 * SendStream copies a form onto a locked stack; a worker thread takes the newest, drops the rest
 * and writes it into a shared tethering resource. Tethering events fill and empty the device table
 * and are passed on to registered listeners, which then look up details by device ID. The worker
 * touches only the stack, its atomics and the resource, so it has to end before the tethering
 * objects do. Settings changes are saved to the options first, then announced to the listeners.
 */
#include "devicepreview/LivePreviewServer.h"

#include "devicepreview/LivePreviewAddInOpts.h"
#include "hostcore/Cryptutils.h"
#include "hostdesign/ToolsAPI.h"
#include "zuv/Registration.h"

#include "DevicePreviewLog.h"

namespace LivePreviewServer {

using LivePreviewAddInOpts::LivePreviewOpts;

const QString TLivePreviewServer::FriendlyNameFormat = QStringLiteral("%s Glassview Live Preview Server");
const QString TLivePreviewServer::GroupName = QStringLiteral("GlassviewLivePreview");
const QString TLivePreviewServer::StreamName = QStringLiteral("FormStream");

namespace {
// Counted hold on the single server; clearing it destroys the server only if no one else holds a
// reference.
IPtr<TLivePreviewServer> gServer;
} // namespace

// --- the stream stack and its worker ------------------------------------------

void TStreamStack::AddStream(TMemoryStream* Source)
{
    // Declared before the lock, so it is destroyed after it: the signal fires once FLock is free,
    // and the woken worker does not run straight into a held mutex.
    struct SignalAfter {
        TStreamStack* stack;
        ~SignalAfter() { stack->Signal(); }
    } signal{this};
    QMutexLocker lock(&FLock);
    auto copy = std::make_unique<TMemoryStream>();
    copy->Write(Source->Memory(), Source->Size());
    copy->SetPosition(0);
    FStack.push_back(std::move(copy));
}

std::unique_ptr<TMemoryStream> TStreamStack::GetLastStream()
{
    QMutexLocker lock(&FLock);
    if (FStack.empty()) return nullptr;
    std::unique_ptr<TMemoryStream> last = std::move(FStack.back());
    FStack.pop_back();
    // Counts what is left after the newest was popped: with three forms queued, the third is
    // returned and FDropped grows by 2.
    FDropped += int(FStack.size());
    FStack.clear();
    return last;
}

void TStreamStack::WaitStream(int ms)
{
    std::unique_lock lock(FEventLock);
    // FSignalled latches the event, so a Signal sent before the wait begins is not lost, and
    // several signals between two waits merge into one wake-up. The predicate also filters out
    // spurious wake-ups.
    FEvent.wait_for(lock, std::chrono::milliseconds(ms), [this] { return FSignalled; });
    FSignalled = false;
}

void TStreamStack::Signal()
{
    {
        std::lock_guard lock(FEventLock);
        FSignalled = true;
    }
    FEvent.notify_all();
}

// Streams discarded here are not added to FDropped.
void TStreamStack::ClearStreams()
{
    QMutexLocker lock(&FLock);
    FStack.clear();
}

int TStreamStack::Count()
{
    QMutexLocker lock(&FLock);
    return int(FStack.size());
}

TStreamStackThread::TStreamStackThread() = default;

// Has to stop the thread here, while FStack and the atomics that Execute uses still exist.
TStreamStackThread::~TStreamStackThread() { Stop(); }

// Sets the terminate flag before signalling, because Execute tests the flag right after it wakes;
// the other way round, the worker could go back to waiting for another 100 ms. A second call
// returns at once, as happens when the server stops the thread and then destroys it.
void TStreamStackThread::Stop()
{
    if (!isRunning()) return;
    Terminate();
    FStack.Signal();
    wait();
}

// Atomic because the worker is already running when the server hands over the resource.
void TStreamStackThread::SetResourceStream(TLocalResource* Resource) { FResource.store(Resource); }

void TStreamStackThread::Execute()
{
    while (true) {
        // The result of the wait is not looked at: after a timeout the loop checks the stack and
        // the terminate flag as well.
        FStack.WaitStream(100);
        if (Terminated()) return;
        std::unique_ptr<TMemoryStream> stream = FStack.GetLastStream();
        TLocalResource* resource = FResource.load();
        // A form taken while no resource is set is freed here, not put back on the stack.
        if (!stream || !resource) continue;
        {
            // The resource's monitor is held only while the value is replaced. The bytes are
            // copied into a QByteArray, so the stream can be freed at the end of this turn.
            QMutexLocker lock(&resource->Monitor());
            resource->SetValue(TResourceValue::FromStream(QByteArray(stream->Memory(), qsizetype(stream->Size()))));
        }
        FPublished.fetch_add(1);
    }
}

// --- the server ---------------------------------------------------------------

TLivePreviewServer::TLivePreviewServer() : FThread(std::make_unique<TStreamStackThread>())
{
    FThread->Start();
    SetupTethering();
    SetEnabled(LivePreviewOpts().LivePreviewBroadcast.Value());
}

TLivePreviewServer::~TLivePreviewServer()
{
    // The worker holds a raw pointer to a resource obtained from FProfile, so it is joined before
    // the profile is taken down.
    FThread->Stop();
    FThread.reset();
    FEnabled = false;
    // Emptied before the profile is disabled, so a disconnect event raised during shutdown would
    // find no listener to call.
    FListeners.clear();
    if (FManager) {
        FProfile->SetEnabled(false);
        FProfile->SetManager(nullptr);
        FManager->SetEnabled(false);
        FProfile.reset();
        FManager.reset();
    }
    ClearDeviceList();
}

// Builds the manager and profile once; a later call only reports whether the profile and resource
// exist. The handlers capture this, so both objects must not outlive the server.
bool TLivePreviewServer::SetupTethering()
{
    if (FManager) return FProfile && FStreamResource;
    FManager = std::make_unique<TTetheringManager>();
    FManager->SetName(QStringLiteral("FTetManager"));
    FManager->SetEnabled(true);
    FManager->SetPassword(GetServerPassword());
    FManager->SetAllowedAdapters(QStringLiteral("Network"));
    FManager->SetText(FriendlyServerName());
    FManager->OnCommError = [this](QObject*, const TTetheringManagerInfo&, const TTetheringProfileInfo& p) {
        CommError(p);
    };
    FProfile = std::make_unique<TTetheringAppProfile>();
    FProfile->SetName(QStringLiteral("FTetProfile"));
    FProfile->SetEnabled(true);
    FProfile->SetText(FriendlyNameFormat);
    FProfile->SetGroup(GroupName);
    FProfile->OnBeforeConnectProfile = [this](QObject*, const TTetheringProfileInfo& p, bool& allow) {
        ConnectingProfile(p, allow);
    };
    FProfile->OnAfterConnectProfile = [this](QObject*, const TTetheringProfileInfo& p) { ConnectedProfile(p); };
    FProfile->OnDisconnect = [this](QObject*, const TTetheringProfileInfo& p) { DisconnectProfile(p); };
    FProfile->OnResourceReceived = [this](QObject*, const TRemoteResource& r) { ResourceReceived(r); };
    FStreamResource = FProfile->AddResource(TTetheringRemoteKind::Shared, TRemoteResourceType::Stream, StreamName);
    FThread->SetResourceStream(FStreamResource);
    // Attached last, when the group, handlers and shared resource are all in place.
    FProfile->SetManager(FManager.get());
    return FManager && FProfile && FStreamResource;
}

QString TLivePreviewServer::GetServerName()
{
    const QString name = LivePreviewOpts().LivePreviewServiceName.Value();
    return name.isEmpty() ? LivePreviewCommon::HostName() : name;
}

// A stored name "Desk" gives "Desk Glassview Live Preview Server"; with no stored name the
// computer's name is used.
QString TLivePreviewServer::FriendlyServerName()
{
    QString text = FriendlyNameFormat;
    return text.replace(QStringLiteral("%s"), GetServerName());
}

QString TLivePreviewServer::GetServerPassword()
{
    return Cryptutils::DecryptPassword(LivePreviewOpts().LivePreviewServicePassword.Value());
}

void TLivePreviewServer::UpdateListeners()
{
    // Iterates over a copy, since a listener may register or unregister from inside its callback.
    // The copied references also keep each listener alive for the whole pass.
    const auto listeners = FListeners;
    for (const auto& l : listeners) l->UpdateStatus();
}

void TLivePreviewServer::SetEnabled(bool Value)
{
    // Without a manager the request ends up as false, and it is this effective state, not the
    // requested one, that is stored below.
    FEnabled = Value && TetheringReady();
    if (FManager) {
        FManager->SetEnabled(FEnabled);
        FProfile->SetEnabled(FEnabled);
    }
    auto& opts = LivePreviewOpts();
    opts.LivePreviewBroadcast.SetValue(FEnabled);
    opts.Save();
    UpdateListeners();
}

void TLivePreviewServer::SetServerName(const QString& Name)
{
    auto& opts = LivePreviewOpts();
    opts.LivePreviewServiceName.SetValue(Name);
    opts.Save();
    if (FManager) FManager->SetText(FriendlyServerName());
    UpdateListeners();
}

// The options receive the enciphered form, the running manager the plain one; GetServerPassword
// reverses the encryption when SetupTethering needs it.
void TLivePreviewServer::SetServerPassword(const QString& Password)
{
    auto& opts = LivePreviewOpts();
    opts.LivePreviewServicePassword.SetValue(Cryptutils::EncryptPassword(Password));
    opts.Save();
    if (FManager) FManager->SetPassword(Password);
    UpdateListeners();
}

bool TLivePreviewServer::CanHandleStream() { return FEnabled && !FDevices.empty(); }

// The caller keeps its stream, because the stack works on a copy. Null, empty or disabled input is
// ignored; the device table is not consulted here, only in CanHandleStream.
void TLivePreviewServer::SendStream(TMemoryStream* Stream)
{
    if (!Stream || Stream->Size() == 0 || !FEnabled) return;
    Stream->SetPosition(0);
    FThread->AddStream(Stream);
}

// Only asks the profile to disconnect; the table entry goes when the disconnect event reaches
// DisconnectProfile.
void TLivePreviewServer::DisconnectDevice(const QString& ID)
{
    if (!FProfile) return;
    for (const TTetheringProfileInfo& p : FProfile->ConnectedProfiles())
        if (p.ProfileIdentifier == ID) FProfile->Disconnect(p);
}

// Adds a listener once, compared by address, then brings it up to date: first the status, then one
// ConnectDevice for each device already in the table.
void TLivePreviewServer::RegisterListener(const IPtr<ILivePreviewServerListener>& Listener)
{
    if (!Listener) return;
    for (const auto& l : std::as_const(FListeners))
        if (l.get() == Listener.get()) return;
    FListeners.append(Listener);
    Listener->UpdateStatus();
    for (const QString& id : DeviceIDs()) Listener->ConnectDevice(id);
}

// A listener removed during a notification pass may still be called in that pass, which runs over
// a copy of the list.
void TLivePreviewServer::UnregisterListener(const IPtr<ILivePreviewServerListener>& Listener)
{
    FListeners.removeIf([&](const auto& l) { return l.get() == Listener.get(); });
}

// The pointer is borrowed from the table and is dangling once the device is removed.
const TDevice* TLivePreviewServer::Find(const QString& ID) const
{
    const auto it = FDevices.find(ID);
    return it == FDevices.end() ? nullptr : it->second.get();
}

QString TLivePreviewServer::GetDeviceName(const QString& ID) const
{
    const TDevice* d = Find(ID);
    return d ? d->Name() : QString();
}

QString TLivePreviewServer::GetDeviceDescription(const QString& ID) const
{
    const TDevice* d = Find(ID);
    return d ? d->Description() : QString();
}

// An unknown ID gives 0, which is also the value of the first platform name; GetDeviceStatus tells
// the two apart with Unavailable.
int TLivePreviewServer::GetDevicePlatform(const QString& ID) const
{
    const TDevice* d = Find(ID);
    return d ? d->Platform() : 0;
}

TListenerStatus TLivePreviewServer::GetDeviceStatus(const QString& ID) const
{
    const TDevice* d = Find(ID);
    return d ? d->Status() : TListenerStatus::Unavailable;
}

QString TLivePreviewServer::GetDeviceForm(const QString& ID) const
{
    const TDevice* d = Find(ID);
    return d ? d->Form() : QString();
}

QString TLivePreviewServer::GetDeviceProtocol(const QString& ID) const
{
    const TDevice* d = Find(ID);
    return d ? d->DeviceProtocol() : QString();
}

QStringList TLivePreviewServer::DeviceIDs() const
{
    QStringList ids;
    for (const auto& [id, device] : FDevices) ids << id;
    return ids;
}

// Asks the mirror service for its stream only while the table is empty, so further devices joining
// do not repeat the request.
void TLivePreviewServer::ConnectingProfile(const TTetheringProfileInfo& Profile, bool& AllowConnect)
{
    Q_UNUSED(Profile);
    Q_UNUSED(AllowConnect); // the transport has checked the password already
    if (!FDevices.empty()) return;
    if (const auto hub = Supports<IMirrorService>(KestrixIDEServices()))
        hub->EnsureStream(IPtr<IMirrorListener>(static_cast<IMirrorListener*>(this)));
}

// The device is entered before listeners hear of it, so that they can query its name and platform
// from the callback.
void TLivePreviewServer::ConnectedProfile(const TTetheringProfileInfo& Profile)
{
    AddDevice(Profile);
    const auto listeners = FListeners;
    for (const auto& l : listeners) l->ConnectDevice(Profile.ProfileIdentifier);
}

void TLivePreviewServer::AddDevice(const TTetheringProfileInfo& Profile)
{
    if (!FProfile || FProfile->ConnectedProfiles().isEmpty()) return;
    const QString id = Profile.ProfileIdentifier;
    const auto it = FDevices.find(id);
    std::unique_ptr<TDevice> created;
    // Reuses the entry of a device that reconnects; `created` stays null then and owns the object
    // only for a new ID.
    TDevice* device = it != FDevices.end() ? it->second.get() : (created = std::make_unique<TDevice>()).get();
    try {
        device->SetID(id);
        device->SetName(FProfile->GetRemoteResourceValue(Profile, QStringLiteral("DeviceName")).Value.AsString());
        device->SetDescription(
            FProfile->GetRemoteResourceValue(Profile, QStringLiteral("DeviceDescription")).Value.AsString());
        device->SetDeviceProtocol(
            FProfile->GetRemoteResourceValue(Profile, QStringLiteral("Version")).Value.AsString());
        const qint64 platform =
            FProfile->GetRemoteResourceValue(Profile, QStringLiteral("DevicePlatform")).Value.AsInteger();
        // The device's number is 64 bits wide and may be anything: 3000000000 does not fit an int
        // and becomes -1, which PlatformName shows as "Unknown".
        device->SetPlatform(platform < INT_MIN || platform > INT_MAX ? -1 : int(platform));
        device->SetStatus(TListenerStatus::Broadcasting);
        device->SetForm(QString());
    } catch (const Exception& e) {
        qCInfo(lcDevicePreview) << "device" << id << "left out:" << e.Message();
        return; // a new device is discarded with `created`
    }
    // Entered only after every read succeeded, so the table does not hold a half-filled new
    // device.
    if (created) FDevices.emplace(id, std::move(created));
}

// Listeners are told first, while the device can still be looked up by its ID; the entry is erased
// afterwards.
void TLivePreviewServer::DisconnectProfile(const TTetheringProfileInfo& Profile)
{
    const auto listeners = FListeners;
    for (const auto& l : listeners) l->DisconnectDevice(Profile.ProfileIdentifier);
    RemoveDevice(Profile.ProfileIdentifier);
}

// Treated as a disconnect. If a disconnect event follows for the same device, erasing the missing
// ID does nothing, but listeners are called again.
void TLivePreviewServer::CommError(const TTetheringProfileInfo& Profile) { DisconnectProfile(Profile); }

void TLivePreviewServer::RemoveDevice(const QString& ID) { FDevices.erase(ID); }

void TLivePreviewServer::ClearDeviceList() { FDevices.clear(); }

void TLivePreviewServer::ResourceReceived(const TRemoteResource& Resource)
{
    if (Resource.Hint != QStringLiteral("Visibility") || Resource.Value.DataType() != TResourceValueType::String)
        return;
    SendClassVisibility(Resource.Value.AsString());
}

// Sends "Hide" with the class name to every connected profile when the class is registered but
// does not descend from TControl. For a TControl descendant nothing is sent.
void TLivePreviewServer::SendClassVisibility(const QString& ClassName)
{
    // Only registered classes are answered: a name the registry does not
    // know says nothing about what the device should show.
    const TPersistentClass cls = Zuv::FindZuvClass(ClassName);
    const TPersistentClass control = Zuv::FindZuvClass(QStringLiteral("TControl"));
    if (!cls || !control || cls->InheritsFrom(control)) return;
    for (const TTetheringProfileInfo& p : FProfile->ConnectedProfiles())
        FProfile->SendString(p, QStringLiteral("Hide"), ClassName);
}

// Creating the server has side effects: the constructor starts the worker, sets up tethering and
// saves the broadcast option. The returned pointer is borrowed from gServer.
TLivePreviewServer* LivePreviewSrv()
{
    if (!gServer) gServer = IPtr<TLivePreviewServer>(new TLivePreviewServer);
    return gServer.get();
}

TLivePreviewServer* ExistingLivePreviewSrv() { return gServer.get(); }

// Makes the server if there is none yet. The counted reference lets the holder keep it alive after
// ReleaseLivePreviewSrv.
IPtr<IMirrorListener> LivePreviewSrvListener()
{
    return IPtr<IMirrorListener>(static_cast<IMirrorListener*>(LivePreviewSrv()));
}

void ReleaseLivePreviewSrv() { gServer = nullptr; }

void finalization() { gServer = nullptr; }

} // namespace LivePreviewServer
