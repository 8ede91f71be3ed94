// Inside hostdesign: what kx::newProject runs for a new project.
#pragma once

#include "hostdesign/ProjectAPI.h"

namespace kx::detail {
// Runs the gauntlet over the new project, then tells every storage notifier
// that the project is being made.
void announceNewProject(const IPtr<IOTAProject>& project);
} // namespace kx::detail
