// The host's project and platform events: a project is closing, a project
// was renamed, a file of a project was added, removed or renamed, a platform was added to or removed from the platform
// manager, the compiler is about to compile.  Handlers are added and removed by cookie, run on the main
// thread, and a handler that raises is reported while the others still run.
//
//     const int cookie = kx::ProjectClosing().Add([](const IPtr<IOTAProject>& p) { ... });
//     kx::ProjectClosing().Remove(cookie);
#pragma once

#include "hostcore/HostEvents.h"
#include "hostdesign/ProjectAPI.h"

#include <QString>

namespace kx {

// Sent before a project leaves the main project group (kx::closeProject,
// kx::closeAllProjects); the project is still whole.
HOSTDESIGN_EXPORT TGuardedEvent<const IPtr<IOTAProject>&>& ProjectClosing();
// Sent after a project file got a new name (TConfigurableProject::Rename):
// the old and the new file name.
HOSTDESIGN_EXPORT TGuardedEvent<const QString&, const QString&>& ProjectRenamed();
// Sent after a project's file list changed (TConfigurableProject::AddFile,
// RemoveFile, RenameFile), after the project's own notifiers: the
// project's file name and the file's (the old and the new name for a
// rename).
HOSTDESIGN_EXPORT TGuardedEvent<const QString&, const QString&>& ProjectModuleAdded();
HOSTDESIGN_EXPORT TGuardedEvent<const QString&, const QString&>& ProjectModuleRemoved();
HOSTDESIGN_EXPORT TGuardedEvent<const QString&, const QString&, const QString&>& ProjectModuleRenamed();
// Sent after the platform manager added or removed a platform (its name).
HOSTDESIGN_EXPORT TGuardedEvent<const QString&>& PlatformAdded();
HOSTDESIGN_EXPORT TGuardedEvent<const QString&>& PlatformRemoved();
// The compiler's before-compile event: sent before a compile starts, so
// that views end what they are editing.
HOSTDESIGN_EXPORT TGuardedEvent<>& CompilerBeforeCompile();

// Takes one project out of the main project group, after the file
// notification ofnFileClosing and ProjectClosing; nothing for a project
// that is not open.
HOSTDESIGN_EXPORT void closeProject(const IPtr<IOTAProject>& project);

} // namespace kx
