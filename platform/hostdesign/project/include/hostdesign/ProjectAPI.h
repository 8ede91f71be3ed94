// The host's projects, part 1 of the one project family: the interfaces of
// projects and module services (IOTAProject, IOTAProjectPlatforms: the
// profile and the SDK each platform uses, IOTAProjectGroup,
// IOTAModuleServices with the main project group and the active project,
// and the project manager's update bracket).
//
// The family: this header (what packages reach through the IDE services
// object) and hostdesign/ProjectModel.h (the project interfaces that
// platforms ask, ICustomProject and IProjectBuildConfigurations, and
// TConfigurableProject, the one in-memory project object that answers every
// project interface of both headers).  There is no other project stand-in.
//
//     if (auto ms = Supports<IOTAModuleServices>(KestrixIDEServices()))
//         if (auto group = ms->MainProjectGroup()) ...
//
// Tests (and the host) build projects with kx::newProject (a
// TConfigurableProject) and put them into the main project group with
// kx::openProject.  The interface ids are of our own choosing; the
// interfaces are declared in hostdesign/ProjectIntf.h (hostdesignapi).
#pragma once

#include "hostdesign/MSBuild.h"
#include "hostdesign/ProjectIntf.h"
#include "rtl/Interfaces.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace kx {

// A new project (not yet open) for the file name; its current platform is
// `platform` and it supports that platform.
HOSTDESIGN_EXPORT IPtr<IOTAProject> newProject(const QString& fileName,
                                               const QString& platform = QStringLiteral("Win32"));
// Puts the project into the main project group (made when missing) and
// makes it the active project.  A project not yet in the group is
// announced with the file notifications ofnFileOpening and ofnFileOpened;
// a change of the active project with ofnActiveProjectChanged.
HOSTDESIGN_EXPORT void openProject(const IPtr<IOTAProject>& project);
// Closes every project and the main project group.
HOSTDESIGN_EXPORT void closeAllProjects();
// Projects the host does not make active when asked (as it does not while
// it is still loading one): SetActiveProject of such a project leaves the
// active project as it is.  An empty function (the default) holds none.
HOSTDESIGN_EXPORT void setActivationHeld(std::function<bool(const IPtr<IOTAProject>&)> held);
// The host's own module services and project manager (what the IDE
// services object answers for their ids).
HOSTDESIGN_EXPORT IPtr<IOTAModuleServices> hostModuleServices();
HOSTDESIGN_EXPORT IPtr<IOTAProjectManager> hostProjectManager();
// The bracket's depth, and how many outermost brackets have ended.
HOSTDESIGN_EXPORT int projectManagerUpdateDepth();
HOSTDESIGN_EXPORT int projectManagerUpdateCount();

} // namespace kx
