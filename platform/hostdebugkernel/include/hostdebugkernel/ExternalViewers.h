// The debugger manager's external viewers as the debugger views offer them:
// a menu of the viewers registered for a value's type, and the viewer
// service that opens one on a value.  This host has no viewer windows of its
// own: the service records each request and sends ExternalViewerShown, which
// is what a viewer (or a test) answers.
#pragma once

#include "hostcore/Events.h"
#include "hostdebugkernel/Export.h"
#include "hostdebugkernel/ToolsAPIDebug.h"

#include <QList>
#include <QPoint>
#include <QString>

#include <cstdint>

class QMenu;

// What a view gathers about the value a viewer is opened on.
struct TVisualizerData {
    QString Expression; // the full expression
    QString Value;
    QString TypeName;
    std::int32_t Index = -1; // the member's index in its parent inspector
    IPtr<IOTAExpressionInspector> Parent;
};

// One request to the viewer service.
struct TExternalViewerRequest {
    QString Viewer;
    TVisualizerData Data;
    QPoint SuggestedPos; // global; where the viewer should appear
};

// Empties the menu and adds one entry per external viewer for the value's
// type; triggering an entry opens that viewer on the value at SuggestedPos.
// Answers the number of entries.
HOSTDEBUGKERNEL_EXPORT int PopulateMenuWithExternalViewers(QMenu* Menu, const TVisualizerData& Data,
                                                           const QPoint& SuggestedPos);
// The viewer service: opens the named viewer on the value.  An empty or
// unknown viewer name is refused (false) and nothing is recorded.
HOSTDEBUGKERNEL_EXPORT bool ShowExternalViewer(const QString& Viewer, const TVisualizerData& Data,
                                               const QPoint& SuggestedPos);
HOSTDEBUGKERNEL_EXPORT TMulticastEvent<const TExternalViewerRequest&>& ExternalViewerShown();

namespace kx {
// The requests the viewer service took, oldest first (without the parent
// inspectors, which are not kept).
HOSTDEBUGKERNEL_EXPORT QList<TExternalViewerRequest> externalViewerRequests();
HOSTDEBUGKERNEL_EXPORT void clearExternalViewerRequests();
} // namespace kx
