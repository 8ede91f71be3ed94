// The designer tracking of the visualization graph (unit VisualizationIDE):
// the selection sync that copies a designer selection into the drawing
// control, and the start and end of the tracking.
#pragma once

#include "graphviewservice/Export.h"

#include "hostdesign/VisualizationServicesAPI.h"

#include <functional>

// Copies the designer's selection into the drawing: only while the graph
// view shows, a graph is active, the selection holds something and the
// designer's graph module is the one shown.  Step runs for each selected
// persistent that has an element.
GRAPHVIEWSERVICE_EXPORT void VGSelectionSync(const IPtr<IDesigner>& Designer, const IPtr<IDesignerSelections>& Selection,
                                             const std::function<void(TPersistent*)>& Step);

void VGTrackingStart();
void VGTrackingStop();
