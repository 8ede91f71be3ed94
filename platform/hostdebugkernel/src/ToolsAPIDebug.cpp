// The inspection hooks of the Debug unit.
#include "hostdebugkernel/ToolsAPIDebug.h"

TInspectHook OnInspect;
TInspectAtSourceHook OnInspectAtSource;
TInspectDbkInspHook OnInspectDbkInsp;
TInspectInspectorHook OnInspectInspector;
TCreateInspectorHook OnCreateInspector;
TCreateInspectorAtSourceHook OnCreateInspectorAtSource;
TCreateLocalsInspectorHook OnCreateLocalsInspector;
