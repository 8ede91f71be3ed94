// The designer tracking of the visualization graph (unit VisualizationIDE).
//
// A member of the host's module-handler gauntlet (priority 1001) hooks
// every source module with a form editor: a module handler binds the
// module's designer to a graph module of the active graph handler (or
// waits in the pending list until a graph is active), follows the module's
// saves and renames and the form's activation and component renames.  A
// design notification (the tracker) records the components of every open
// designer, depth first into inline frames, with a signature text each,
// and passes insertions, deletions and modifications (the components whose
// signature changed) to the graph modules.  The selection sync copies a
// designer selection into the drawing control.
//
// A designer opened before the tracking began is recorded when it is first
// met (an insertion or a modification), and the modification step closes
// the selection-sync bracket on the module that opened it.
#pragma once

#include "graphviewservice/Export.h"

#include "hostdesign/VisualizationServicesAPI.h"

#include <functional>

// Copies the designer's selection into the drawing: only while the graph
// view shows, a graph is active, the selection holds something and the
// designer's graph module is the one shown.  Step runs for each selected
// persistent that has an element.
GRAPHVIEWSERVICE_EXPORT void VGSelectionSync(const IPtr<IDesigner>& Designer,
                                             const IPtr<IDesignerSelections>& Selection,
                                             const std::function<void(TPersistent*)>& Step);

// The signature text of a component in the module's tracking model.
GRAPHVIEWSERVICE_EXPORT QString VGSignatureText(const IPtr<IVGModule>& Module, TComponent* Component);
// The components of the designers the tracker records now, by designer,
// each with its signature text ("Name=text"), in record order.
GRAPHVIEWSERVICE_EXPORT QStringList VGTrackedComponents(const IPtr<IDesigner>& Designer);
GRAPHVIEWSERVICE_EXPORT bool VGIsTracked(const IPtr<IDesigner>& Designer);

void VGTrackingStart();
void VGTrackingStop();
