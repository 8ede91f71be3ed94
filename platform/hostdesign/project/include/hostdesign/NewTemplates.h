// The host's plain New items and its new-project folder.
//
// TNewTemplate is the gallery item that does its own work when the user
// chooses it: the gallery runs Execute, which calls Selected (a wizard
// shown there, for example).  It stands beside TCreatorTemplate, whose
// items hand the host a creator instead.
//
// DefaultProjectDirectory is the folder new projects go to unless the user
// names another: the environment's KPX_PROJECTS_DIR, else the start-up
// folder (StartupDirectory).
#pragma once

#include "hostdesign/Gallery.h"

#include <QString>

class HOSTDESIGN_EXPORT TNewTemplate : public TGalleryItem {
public:
    // Runs Selected.
    void Execute() override;
    // What choosing the item does; nothing by default.
    virtual void Selected() {}
};

HOSTDESIGN_EXPORT QString DefaultProjectDirectory();
