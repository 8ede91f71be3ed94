// The interfaces of projects and module services (IOTAProject,
// IOTADocumentModule, IOTAProjectPlatforms, IOTAProjectGroup,
// IOTAModuleServices, IOTAProjectManager).  Header-only; the host's project
// objects and kx::newProject and kx::openProject are in
// hostdesign/ProjectAPI.h (hostdesignproject), and so is TProjectNode, the
// MSBuild node that IOTAProject::GetMSProjectFile answers.
#pragma once

#include "rtl/Interfaces.h"

#include <QString>
#include <QStringList>

class TProjectNode;

struct IOTAProject : IInterface {
    KX_INTERFACE(IOTAProject, IInterface, "{3E1C7A52-8D0B-4F6B-9A2E-5C7D1B0E4F11}");
    virtual QString GetFileName() = 0;
    virtual QString GetProjectName() = 0;
    virtual QString GetCurrentPlatform() = 0;
    virtual void SetCurrentPlatform(const QString& Platform) = 0;
    virtual QString GetCurrentConfiguration() = 0;
    virtual bool GetModified() = 0;
    virtual void MarkModified() = 0;
    // Whether the project is kept in an MSBuild project file.
    virtual bool GetSupportMSBuild() = 0;
    // The root of the project's MSBuild file as it is in memory (what
    // kx::saveProjectFile writes); the handle stays valid while the project
    // lives.
    virtual TProjectNode GetMSProjectFile() = 0;
};

// The host's document module of a project.  Handlers added to it are
// answered by the project: an interface the project does not answer itself
// is asked of its handlers, in the order added.  The module holds its
// handlers until it goes; then every handler that answers IOTANotifier is
// told Destroyed.
struct IOTADocumentModule : IInterface {
    KX_INTERFACE(IOTADocumentModule, IInterface, "{D5A93E20-6C1B-4F87-92E4-0B7C3A8D1F66}");
    virtual bool GetIsProject() = 0;
    virtual bool GetIsProjectGroup() = 0;
    virtual void AddModuleHandler(const IPtr<IInterface>& Handler) = 0;
    // Marks the module modified.
    virtual void Modified() = 0;
};

// A project's settings per target platform.
struct IOTAProjectPlatforms : IInterface {
    KX_INTERFACE(IOTAProjectPlatforms, IInterface, "{9A7F3D20-51C6-4E8B-B2D4-0F6E8C3A1B22}");
    // The platforms the project may target, in the order added.
    virtual QStringList GetSupportedPlatforms() = 0;
    virtual bool GetSupported(const QString& Platform) = 0;
    virtual void SetSupported(const QString& Platform, bool Value) = 0;
    // The connection profile the project uses for a platform; empty for none.
    virtual QString GetProfile(const QString& Platform) = 0;
    virtual void SetProfile(const QString& Platform, const QString& Value) = 0;
    // The SDK the project uses for a platform; empty for the default.
    virtual QString GetSDK(const QString& Platform) = 0;
    virtual void SetSDK(const QString& Platform, const QString& Value) = 0;
};

struct IOTAProjectGroup : IInterface {
    KX_INTERFACE(IOTAProjectGroup, IInterface, "{6C2B9E41-7F3A-4D58-8E1C-2A9B4D7F0C33}");
    virtual int GetProjectCount() = 0;
    // Null for an index out of range.
    virtual IPtr<IOTAProject> GetProject(int Index) = 0;
    virtual IPtr<IOTAProject> GetActiveProject() = 0;
    // A change of the active project is sent as the file notification
    // ofnActiveProjectChanged with the new active project's file name.
    virtual void SetActiveProject(const IPtr<IOTAProject>& Project) = 0;
    // Takes the project out of the group as kx::closeProject does; nothing
    // for a project that is not in it.
    virtual void RemoveProject(const IPtr<IOTAProject>& Project) = 0;
    // Whether the next project the host creates joins this group (true, the
    // default) or closes the group's projects and starts a group of its own
    // (false).  The host's project creation reads the flag and sets it back.
    virtual void SetAddToProjectGroup(bool Value) = 0;
    virtual bool GetAddToProjectGroup() = 0;
};

struct IOTAModuleServices : IInterface {
    KX_INTERFACE(IOTAModuleServices, IInterface, "{1F4D8B63-2C9E-4A71-9D3B-7E5A0C2F8D44}");
    // Null when no project group is open.
    virtual IPtr<IOTAProjectGroup> MainProjectGroup() = 0;
    // Null when no project is open.
    virtual IPtr<IOTAProject> GetActiveProject() = 0;
};

// The project manager's update bracket: changes made between BeginUpdate
// and the matching EndUpdate are shown once, at the outermost end.
struct IOTAProjectManager : IInterface {
    KX_INTERFACE(IOTAProjectManager, IInterface, "{B84E2A17-6D3F-4C92-A5E8-3F1D9B6C2E55}");
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
};
