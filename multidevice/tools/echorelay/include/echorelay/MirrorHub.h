// The designer mirror hub: told of every modification of a designed form
// (design notifications) and of the editor's switches between code and
// design, it writes the modified root once and hands that one stream to
// each listener that wants it, in the order they registered.
#pragma once

#include "echorelay/Export.h"
#include "echorelay/MirrorAPI.h"
#include "hostcore/Registrations.h"
#include "hostdesign/ComponentRoot.h"

#include <QList>

namespace MirrorHub {

class ECHORELAY_EXPORT TMirrorHub : public TInterfacedObject, public IDesignNotification, public IMirrorService {
public:
    KX_INTERFACES(IDesignNotification, IMirrorService)
    TMirrorHub();
    ~TMirrorHub() override;

    // IDesignNotification: only a modification broadcasts.
    void ItemDeleted(const IPtr<IDesigner>&, TPersistent*) override {}
    void ItemInserted(const IPtr<IDesigner>&, TPersistent*) override {}
    void ItemsModified(const IPtr<IDesigner>& Designer) override;
    void SelectionChanged(const IPtr<IDesigner>&, const IPtr<IDesignerSelections>&) override {}
    void DesignerOpened(const IPtr<IDesigner>&, bool) override {}
    void DesignerClosed(const IPtr<IDesigner>&, bool) override {}

    // IMirrorService
    void EnsureStream(const IPtr<IMirrorListener>& Listener) override;
    void RegisterListener(const IPtr<IMirrorListener>& Listener) override;
    void UnregisterListener(const IPtr<IMirrorListener>& Listener) override;

    int ListenerCount() const { return int(FListeners.size()); }

private:
    void RootModified(const IPtr<IDesigner>& Designer);
    void BroadcastRoot(const IPtr<IDesigner>& Designer);

    QList<IPtr<IMirrorListener>> FListeners;
    kx::RegistrationHandle FSwitchViews;
};

// The hub this package put into the IDE services; null when not loaded.
ECHORELAY_EXPORT TMirrorHub* Hub();

ECHORELAY_EXPORT void initialization();
ECHORELAY_EXPORT void finalization();

} // namespace MirrorHub
