// The deployment list in the project file and beside it: the storage
// manager that the host hands the project file's "Deployment" node (read on
// load with the upgrade of older versions, written on save, prepared for a
// new project), the product's defaults read through the template filter,
// and the writer of the deployment project file (".deployproj").
//
// The node, version 3:
//
//   <Deployment Version="3">
//     <DeployFile .../>*   (in the order of the list's file table)
//     <DeployClass .../>*  (sorted by class id, ignoring case)
//     <ProjectRoot Platform="OSX64" Name="$(PROJECTNAME).app"/>*
//   </Deployment>
#pragma once

#include "hostdesign/DeploymentIntf.h"
#include "hostdesign/ProjectStorage.h"
#include "shipmentmanager/Export.h"

#include <QDomElement>
#include <QString>

// The current version of the node.
inline constexpr int kDeploymentFileVersion = 3;

class SHIPMENTMANAGER_EXPORT TDeploymentStorageManager : public TInterfacedObject,
                                                         public IOTAProjectFileStorageNotifier {
public:
    KX_INTERFACES(IOTAProjectFileStorageNotifier)

    // IOTAProjectFileStorageNotifier: the three acting notifications act
    // only when the module answers IProjectDeployment and the project is
    // kept in an MSBuild file.
    QString GetName() override { return QStringLiteral("Deployment"); }
    void ProjectLoaded(const IPtr<IInterface>& ProjectOrGroup, const QDomElement& Node) override;
    void CreatingProject(const IPtr<IInterface>& ProjectOrGroup) override;
    void ProjectSaving(const IPtr<IInterface>& ProjectOrGroup, const QDomElement& Node) override;
    void ProjectClosing(const IPtr<IInterface>&) override {}

    // Reads a "Deployment" node (any other name is ignored) into the list:
    // files keyed by configuration, platform and local name, classes by id,
    // project roots.  Raises EConvertError for a "Version" that is no
    // number, and the item readers' errors; what was read before stays.
    void Read(const IPtr<IProjectDeployment>& Deployment, const QDomElement& Node);
    void Write(const IPtr<IProjectDeployment>& Deployment, QDomElement Node);
    // Reads the product's defaults file (ObjRepos/Deploy/defaults.xml below
    // the root folder, its localized variant when there is one) through the
    // template filter into the project's list.  A missing file is no error;
    // one that does not parse raises EConvertError naming it.
    void ReadDefaultDeployment(const IPtr<IInterface>& Project);
    // Upgrades a list read from an older node; true when a step ran.
    bool DeploymentUpgrade(const IPtr<IInterface>& ProjectOrGroup, const QDomElement& Node);
    // Writes the deployment project file of the project (WriteMSB).
    void WriteMSB(const IPtr<IInterface>& Project);

    // The version of the node read last.
    int DeploymentFileVersion() const { return FDeploymentFileVersion; }

private:
    bool acts(const IPtr<IInterface>& module) const;
    int FDeploymentFileVersion = 0;
};

// The application type as the defaults see it ("APPTYPE").
SHIPMENTMANAGER_EXPORT QString MapApplicationType(const QString& AppType);
// The defaults file and the template of the deployment project file.
SHIPMENTMANAGER_EXPORT QString DeploymentDefaultsFileName();
SHIPMENTMANAGER_EXPORT QString DeploymentTemplateFileName();
