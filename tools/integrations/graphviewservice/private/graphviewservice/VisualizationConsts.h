// The graph view's texts.
#pragma once

#include "graphviewservice/Export.h"

#include <QString>

GRAPHVIEWSERVICE_EXPORT extern const QString sVisualizationGraphCaption; // "Visualization Graph"
GRAPHVIEWSERVICE_EXPORT extern const QString sLayerExists;               // "Layer name %1 already exists"
GRAPHVIEWSERVICE_EXPORT extern const QString sMenuRearrange;             // "Rearrange"
GRAPHVIEWSERVICE_EXPORT extern const QString sMenuScaleCategory;         // "Scale"
GRAPHVIEWSERVICE_EXPORT extern const QString sMenuZoomIn;                // "Zoom In"
GRAPHVIEWSERVICE_EXPORT extern const QString sMenuZoomOut;               // "Zoom Out"
GRAPHVIEWSERVICE_EXPORT extern const QString sMenuFitWindow;             // "Fit in Window"
GRAPHVIEWSERVICE_EXPORT extern const QString sMenuRestore;               // "Actual Size"
GRAPHVIEWSERVICE_EXPORT extern const QString sDefaultLayerCaption;       // "Default Layer"
