/*
 * Turns designer changes and view switches into a written form and hands it to the registered
 * listeners. Both triggers meet in RootModified and go on to BroadcastRoot, while EnsureStream
 * serves one listener straight from the active designer. Hub() is null until initialization has
 * run, and finalization withdraws the two registrations before it lets go of the hub.
 */
#include "echorelay/MirrorHub.h"

#include "echorelay/MirrorCommon.h"
#include "hostdesign/EditWindows.h"
#include "hostdesign/RegistrationHandles.h"

#include <memory>

namespace MirrorHub {

namespace {
IPtr<TMirrorHub> gHub;
kx::ExtensionHandle gExtension;
kx::RegistrationHandle gNotification;

// Writes the designer's root (the master view) into a new stream; null
// when the designer cannot write its root.
std::unique_ptr<TMemoryStream> writeRoot(const IPtr<IInternalRoot>& root)
{
    auto stream = std::make_unique<TMemoryStream>();
    const QByteArray bytes = root->WriteToStream(QString());
    stream->Write(bytes.constData(), bytes.size());
    return stream;
}
} // namespace

TMirrorHub::TMirrorHub()
{
    // The event names a window and no designer, so the active one is looked up; RootModified
    // ignores a null result.
    FSwitchViews = kx::addHandler(efEditorSwitchViewsEvent(),
                                  [this](TEditWindow*) { RootModified(MirrorCommon::GetActiveFormDesigner()); });
}

TMirrorHub::~TMirrorHub() = default;

void TMirrorHub::ItemsModified(const IPtr<IDesigner>& Designer) { RootModified(Designer); }

void TMirrorHub::RootModified(const IPtr<IDesigner>& Designer)
{
    if (!Designer) return;
    BroadcastRoot(Designer);
}

void TMirrorHub::BroadcastRoot(const IPtr<IDesigner>& Designer)
{
    const auto root = Supports<IInternalRoot>(Designer);
    if (!root || FListeners.isEmpty()) return;
    // A listener may register or unregister others while it is told.
    const QList<IPtr<IMirrorListener>> listeners = FListeners;
    // Written at most once, and only when some listener wants it: if two of three accept, both get
    // this same stream.
    std::unique_ptr<TMemoryStream> stream;
    for (const IPtr<IMirrorListener>& listener : listeners) {
        if (!listener->CanHandleStream()) continue;
        if (!stream) stream = writeRoot(root);
        listener->SendStream(stream.get());
    }
}

void TMirrorHub::EnsureStream(const IPtr<IMirrorListener>& Listener)
{
    if (!Listener) return;
    const auto root = Supports<IInternalRoot>(MirrorCommon::GetActiveFormDesigner());
    if (!root) return;
    const std::unique_ptr<TMemoryStream> stream = writeRoot(root);
    Listener->SendStream(stream.get());
}

void TMirrorHub::RegisterListener(const IPtr<IMirrorListener>& Listener)
{
    if (!Listener) return;
    for (const IPtr<IMirrorListener>& l : std::as_const(FListeners))
        if (l.get() == Listener.get()) return;
    FListeners.append(Listener);
}

void TMirrorHub::UnregisterListener(const IPtr<IMirrorListener>& Listener)
{
    // Removing a listener that was never registered changes nothing.
    FListeners.removeIf([&](const IPtr<IMirrorListener>& l) { return l.get() == Listener.get(); });
}

TMirrorHub* Hub() { return gHub.get(); }

void initialization()
{
    gHub = IPtr<TMirrorHub>(new TMirrorHub);
    gExtension =
        kx::addExtension(IPtr<IInterface>(static_cast<IMirrorService*>(gHub.get())), QStringLiteral("TMirrorHub"));
    gNotification = kx::addDesignNotification(IPtr<IDesignNotification>(gHub.get()));
}

void finalization()
{
    gNotification.reset();
    gExtension.reset();
    gHub = nullptr;
}

} // namespace MirrorHub
