// The external viewers' menu and the viewer service that records requests.
#include "hostdebugkernel/ExternalViewers.h"

#include "hostdebugkernel/DebugMgr.h"

#include <QAction>
#include <QMenu>

#include <mutex>

namespace {

// Offers the external viewers for a value's type in a menu, and records and announces each
// accepted request. A click on a menu entry leads to ShowExternalViewer, which adds the request to
// the list in this one shared service and then sends the event. The mutex guards the list only.
struct TViewerService {
    std::mutex m;
    QList<TExternalViewerRequest> requests;
    TMulticastEvent<const TExternalViewerRequest&> shown;
};

TViewerService& viewerService()
{
    static TViewerService service;
    return service;
}

} // namespace

int PopulateMenuWithExternalViewers(QMenu* Menu, const TVisualizerData& Data, const QPoint& SuggestedPos)
{
    if (!Menu) return 0;
    Menu->clear();
    const QStringList names = DebugMgr().ExternalViewerNames(Data.TypeName);
    for (const QString& name : names) {
        QAction* a = Menu->addAction(name);
        QObject::connect(a, &QAction::triggered, Menu,
                         [name, Data, SuggestedPos] { ShowExternalViewer(name, Data, SuggestedPos); });
    }
    return static_cast<int>(names.size());
}

bool ShowExternalViewer(const QString& Viewer, const TVisualizerData& Data, const QPoint& SuggestedPos)
{
    // Checked again because the viewers for this type may have changed since the menu was filled.
    if (Viewer.isEmpty() || !DebugMgr().ExternalViewerNames(Data.TypeName).contains(Viewer)) return false;
    TExternalViewerRequest request{Viewer, Data, SuggestedPos};
    TViewerService& s = viewerService();
    {
        std::lock_guard g(s.m);
        TExternalViewerRequest kept = request;
        // The stored copy can outlive the parent, so it drops the pointer; the event's handlers
        // still get it.
        kept.Data.Parent = nullptr;
        s.requests << kept;
    }
    // Sent after the lock is released: a handler that reads the request list would otherwise block
    // on the same mutex.
    s.shown.Send(request);
    return true;
}

TMulticastEvent<const TExternalViewerRequest&>& ExternalViewerShown() { return viewerService().shown; }

namespace kx {

QList<TExternalViewerRequest> externalViewerRequests()
{
    TViewerService& s = viewerService();
    std::lock_guard g(s.m);
    return s.requests;
}

void clearExternalViewerRequests()
{
    TViewerService& s = viewerService();
    std::lock_guard g(s.m);
    s.requests.clear();
}

} // namespace kx
