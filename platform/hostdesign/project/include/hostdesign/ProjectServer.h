// What a module and its project tell about where the module is served: the
// project a module belongs to, and the web server's URL of a project's
// folder.
#pragma once

#include "hostdesign/ProjectAPI.h"

// A module's designer side: the project the module belongs to (null for a
// file of no open project).
struct IModuleProjectDesigner : IInterface {
    KX_INTERFACE(IModuleProjectDesigner, IInterface, "{60AE6F18-62AD-4E39-A999-29504CF2632A}");
    virtual IPtr<IOTAProject> GetProject() = 0;
};

// A project whose pages a web server serves: the URL of the project's
// folder on that server; empty when it has none.
struct IOTAProjectServerBase : IInterface {
    KX_INTERFACE(IOTAProjectServerBase, IInterface, "{A48E7F1C-75AA-401C-863F-C79CECC97C2B}");
    virtual QString GetServerBaseURL() = 0;
};
