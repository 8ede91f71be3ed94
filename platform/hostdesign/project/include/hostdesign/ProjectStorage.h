// The host's project files: the project-file storage service (extension
// nodes of the project file, handed by name to the notifier registered for
// each), the module-handler gauntlet run over every project module the
// host makes (ModuleHandlers.h), and the reading and writing of an
// in-memory project (TConfigurableProject) as a real MSBuild project file.
//
// Where a project file keeps its extension nodes:
//
//   <Project xmlns="http://schemas.microsoft.com/developer/msbuild/2003">
//     <PropertyGroup> ... </PropertyGroup>
//     <Import Project="..." Condition="..."/>
//     <ProjectExtensions>
//       <KestrixProject>
//         <Deployment Version="3"> ... </Deployment>   <!-- one node per name -->
//       </KestrixProject>
//     </ProjectExtensions>
//   </Project>
//
// MSBuild evaluators ignore "ProjectExtensions", so the file stays a
// project they can read.
#pragma once

#include "hostdesign/ModuleHandlers.h"
#include "hostdesign/ProjectAPI.h"
#include "rtl/Interfaces.h"

#include <QDomElement>
#include <QString>

// Told about the extension node of its name: slots 3 to 7.
struct IOTAProjectFileStorageNotifier : IInterface {
    KX_INTERFACE(IOTAProjectFileStorageNotifier, IInterface, "{4B2E8D71-A3C6-4F19-8E05-7D9B1C6A2E3F}");
    // The name of the node the host hands over.
    virtual QString GetName() = 0;
    // After a project file was read: its node of this name (only when the
    // file has one).
    virtual void ProjectLoaded(const IPtr<IInterface>& ProjectOrGroup, const QDomElement& Node) = 0;
    // A new project is being made.
    virtual void CreatingProject(const IPtr<IInterface>& ProjectOrGroup) = 0;
    // Before the project file is written: its node of this name (made when
    // missing, and dropped again when it is left without attributes and
    // children).
    virtual void ProjectSaving(const IPtr<IInterface>& ProjectOrGroup, const QDomElement& Node) = 0;
    virtual void ProjectClosing(const IPtr<IInterface>& ProjectOrGroup) = 0;
};

// The project-file storage service of the IDE services object.
struct IOTAProjectFileStorage : IInterface {
    KX_INTERFACE(IOTAProjectFileStorage, IInterface, "{9E1D4C62-0F7B-4A38-B5C9-2A6E8F3D7B40}");
    // Answers an index that stays valid until removed.  Recorded as a
    // "storage notifier" registration named after the node.
    virtual int AddNotifier(const IPtr<IOTAProjectFileStorageNotifier>& Notifier) = 0;
    virtual void RemoveNotifier(int Index) = 0;
    // The project's extension node of that name (compared ignoring case);
    // null when there is none, unless Create is true.
    virtual QDomElement GetProjectStorageNode(const IPtr<IInterface>& Project, const QString& NodeName,
                                              bool Create = false) = 0;
    // Adds the extension node (or answers the one that is there).
    virtual QDomElement AddAdditionalNode(const IPtr<IInterface>& Project, const QString& NodeName) = 0;
};

namespace kx {

// The host's storage service (what the IDE services object answers).
HOSTDESIGN_EXPORT IPtr<IOTAProjectFileStorage> hostProjectFileStorage();

// Reads a project file into a new project: its properties "Platform" and
// "Config" (the defaults, without condition) become the current platform
// and configuration, "Personality", "FrameworkType" and "AppType" its own
// values when the file has them; the gauntlet attaches its handlers, then
// each storage notifier is handed its node.  The project is not modified
// afterwards unless a notifier marked it.  Raises EFOpenError or
// EMSBuildError when the file cannot be read or parsed.
HOSTDESIGN_EXPORT IPtr<IOTAProject> loadProjectFile(const QString& fileName);
// Writes the project to its file: each storage notifier is handed its node,
// then the MSBuild document is written (temporary file and rename; raises
// EFCreateError with the cause, the old file stays).  Clears the modified
// flag.
HOSTDESIGN_EXPORT void saveProjectFile(const IPtr<IOTAProject>& project);
// A project just made (by kx::newProject, or by a personality's creation
// trait for the host's creation of a project): the gauntlet attaches its
// handlers, then every storage notifier hears that the project is being
// made.
HOSTDESIGN_EXPORT void announceNewProject(const IPtr<IOTAProject>& project);

} // namespace kx
