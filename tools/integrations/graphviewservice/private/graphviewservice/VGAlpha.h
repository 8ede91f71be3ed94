// The alpha rules of the graph's colours: an element is drawn opaque ("FF")
// or faded ("20") by the layers the graph view shows.
//
// Opaque without a model, without active layers, in state 2 (hot), for an
// element the model does not know, for a selected element and for a
// sub-node whose parent is selected.  Otherwise, layer by layer: a link
// whose own layers or those of the four elements it names hold the layer;
// a node whose layers, or those of its component's elements, hold it, or
// one of whose component's elements is opaque by these rules; a sub-node
// whose layers, its parent's, or those of the elements of its member hold
// it, or one of whose member's elements is opaque.  Else faded.
//
// Related elements may form cycles: one computation weighs each element
// once, and an element met again while it is being weighed makes nothing
// opaque.
#pragma once

#include "graphviewservice/Export.h"

#include "hostdesign/VisualizationServicesAPI.h"

GRAPHVIEWSERVICE_EXPORT extern const QString sAlphaOpaque; // "FF"
GRAPHVIEWSERVICE_EXPORT extern const QString sAlphaFaded;  // "20"

// The alpha text of the element in the state (0 normal, 1 selected, 2 hot)
// with those layers active.
GRAPHVIEWSERVICE_EXPORT QString VGElementAlpha(const IPtr<IVGModel>& Model, const QStringList& ActiveLayers,
                                               int ElementId, int State);
