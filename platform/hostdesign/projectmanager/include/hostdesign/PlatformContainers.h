// What a platform object may offer besides IOTAPlatform: project-manager
// nodes under a project's platform node, project defaults, a build action
// of its own and resources of its package; and the host's standard folder
// nodes that platforms add.
#pragma once

#include "hostdesign/PlatformAPI.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// A node of the project manager's model that can hold other nodes.
struct IModelContainer : IInterface {
    KX_INTERFACE(IModelContainer, IInterface, "{9E27C4A1-5F30-4B8D-A2E6-71C0D3B95F84}");
    virtual QString GetDisplayName() = 0;
};

// The project manager's hidden root container.
HOSTDESIGN_EXPORT IPtr<IModelContainer> ProjectManagerHiddenRoot();

// The host's names of its folder kinds (the containers' ids).
inline const QString sTargetFolderName = QStringLiteral("Target");
inline const QString sBuildTypeConfigurationFolderName = QStringLiteral("Build Type");

// A node a platform adds: its kind, the parent container, the project, the
// platform name, the graph location and the number the constructor got.
class HOSTDESIGN_EXPORT TPlatformNode : public TInterfacedObject, public IModelContainer {
public:
    TPlatformNode(const QString& kind, const IPtr<IModelContainer>& parent, const IPtr<IInterface>& project,
                  const QString& platform, const QString& location, int number);
    ~TPlatformNode() override;
    KX_INTERFACES(IModelContainer)
    QString GetDisplayName() override { return kind_; }

    QString Kind() const { return kind_; }
    IPtr<IModelContainer> ParentContainer() const { return parent_; }
    IPtr<IInterface> Project() const { return project_; }
    QString Platform() const { return platform_; }
    QString Location() const { return location_; }
    int Number() const { return number_; }

private:
    QString kind_;
    IPtr<IModelContainer> parent_;
    IPtr<IInterface> project_;
    QString platform_, location_;
    int number_;
};

class HOSTDESIGN_EXPORT TStdMobileDeviceTargetFolder : public TPlatformNode {
public:
    TStdMobileDeviceTargetFolder(const IPtr<IModelContainer>& parent, const IPtr<IInterface>& project,
                                 const QString& platform, const QString& location, int number = 0)
        : TPlatformNode(sTargetFolderName, parent, project, platform, location, number)
    {}
};

class HOSTDESIGN_EXPORT TStdBuildTypeConfigurationFolder : public TPlatformNode {
public:
    TStdBuildTypeConfigurationFolder(const IPtr<IModelContainer>& parent, const IPtr<IInterface>& project,
                                     const QString& platform, const QString& location, int number = 0)
        : TPlatformNode(sBuildTypeConfigurationFolderName, parent, project, platform, location, number)
    {}
};

// The container a platform hangs its nodes under: `parent` when it is a
// model container, else the project manager's hidden root.
HOSTDESIGN_EXPORT IPtr<IModelContainer> PlatformParentContainer(const IPtr<IInterface>& parent);

struct IPlatformContainerCreator : IInterface {
    KX_INTERFACE(IPlatformContainerCreator, IInterface, "{4D8B1E60-2C7F-4A39-B5D1-E09A6F3C8247}");
    virtual QList<IPtr<IInterface>> GetPlatformContainer(const IPtr<IInterface>& parent,
                                                         const IPtr<IInterface>& project, const QString& location) = 0;
    virtual QStringList GetPlatformContainerId() = 0;
};

struct IPlatformContainerCategoryCreator : IInterface {
    KX_INTERFACE(IPlatformContainerCategoryCreator, IInterface, "{B0F5A2C7-8E14-4D63-9A07-3C6E1D8B4F92}");
    virtual QList<IPtr<IInterface>> GetPlatformContainerCategories(const IPtr<IInterface>& parent,
                                                                   const IPtr<IInterface>& project,
                                                                   const QString& location) = 0;
    virtual QStringList GetPlatformContainerCategoriesId() = 0;
};

struct IProjectPlatformInitialize : IInterface {
    KX_INTERFACE(IProjectPlatformInitialize, IInterface, "{2A6C9F13-D4B8-4E70-8F25-C1B7E3A09D56}");
    // Writes the platform's defaults into a project that gains the platform.
    virtual void InitializeProject(const IPtr<IInterface>& project) = 0;
};

struct IPlatformSpecificBuildAction : IInterface {
    KX_INTERFACE(IPlatformSpecificBuildAction, IInterface, "{C83E0D5A-6B19-4F72-A4E8-15D9B2C7F061}");
    virtual void DoBuildAction(const IPtr<IInterface>& project, int compileMode) = 0;
};

struct IPlatformResources : IInterface {
    KX_INTERFACE(IPlatformResources, IInterface, "{5F91B7D2-0A3E-4C68-B1F4-8E26D0C5A793}");
    virtual bool FindPlatformResource(const QString& name) = 0;
    // Null when there is no such resource.
    virtual std::unique_ptr<QIODevice> LoadPlatformResourceStream(const QString& name) = 0;
};
