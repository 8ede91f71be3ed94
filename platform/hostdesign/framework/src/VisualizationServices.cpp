// The host's function that finds the visualization service.
#include "hostdesign/ToolsAPI.h"
#include "hostdesign/VisualizationServicesAPI.h"

IPtr<IVisualizationService> VisualizationService() { return Supports<IVisualizationService>(KestrixIDEServices()); }
