// The graph view's texts (see VisualizationConsts.h).
#include "graphviewservice/VisualizationConsts.h"

// The graph view's fixed texts, shared so that display and comparison use the same string:
// updateActiveLayers compares its label text with sDefaultLayerCaption, and RenameEditEnter puts
// the refused name into sLayerExists at %1.
const QString sVisualizationGraphCaption = QStringLiteral("Visualization Graph");
const QString sLayerExists = QStringLiteral("Layer name %1 already exists");
const QString sMenuRearrange = QStringLiteral("Rearrange");
const QString sMenuScaleCategory = QStringLiteral("Scale");
const QString sMenuZoomIn = QStringLiteral("Zoom In");
const QString sMenuZoomOut = QStringLiteral("Zoom Out");
const QString sMenuFitWindow = QStringLiteral("Fit in Window");
const QString sMenuRestore = QStringLiteral("Actual Size");
const QString sDefaultLayerCaption = QStringLiteral("Default Layer");
