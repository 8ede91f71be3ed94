// The texts the drawing control and the graph models exchange: the
// control's property names mapped to the models' by their first character
// ("N" Name, "D" DisplayName, "K" Kind, "L" LinkDir, "C" Coordinates,
// "M" Metadata, anything else and "" Unknown; with case), the link
// direction as the control sees it, and the host enumerations' texts.
#pragma once

#include "graphviewservice/Export.h"

#include <QString>

// The model's name of a property the control asks for.
GRAPHVIEWSERVICE_EXPORT QString LBPropertyName(const QString& ControlName);
// A model's value as the control receives it: a "LinkDir" of
// "DestToSource" becomes "SourceToDest" (the control sees such a link from
// source to destination, its ends swapped); anything else passes.
GRAPHVIEWSERVICE_EXPORT QString LBPropertyValue(const QString& MappedName, const QString& Value);
// True when the model's own direction of a link swaps its ends for the control.
GRAPHVIEWSERVICE_EXPORT bool LBSwapsLinkEnds(const QString& ModelLinkDir);
// TVGDirection: 1 "DestToSource", 2 "SourceToDest", 3 "Bidirectional";
// other values give an empty text.
GRAPHVIEWSERVICE_EXPORT QString VGDirToLBDir(int LinkDir);
// TVGElementKind: 1 "Node", 2 "Subnode", 3 "Link"; other values give an empty text.
GRAPHVIEWSERVICE_EXPORT QString VGElementKindToLBPropertyValue(int ElementKind);
