// The project of an open document module: the host's document modules
// answer IModuleProjectDesigner (ProjectServer.h) with the open project whose
// modules list the module's file, once the host installed it.
//
//     auto p = kx::projectOfFile("/src/site/index.html");  // null outside the open projects
#pragma once

#include "hostcore/Registrations.h"
#include "hostdesign/ProjectServer.h"

#include <QString>

namespace kx {
// The first project of the main project group (in its order) whose modules
// list the file (paths compared cleaned, ignoring case), or whose project
// file it is; null when none does.
HOSTDESIGN_EXPORT IPtr<IOTAProject> projectOfFile(const QString& FileName);
// Makes every document module answer IModuleProjectDesigner, whose project
// is projectOfFile of the module's file at the time it is asked; the handle
// takes it away.
[[nodiscard]] HOSTDESIGN_EXPORT RegistrationHandle installModuleProjects();
} // namespace kx
