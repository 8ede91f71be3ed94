// The reconciler of a project's deployment list: brings the list in line
// with the project for one configuration and one platform (the project
// output and its debug symbols, the run-time packages with their symbols
// and language resources, the files each target platform needs beside the
// output, the artwork the project options name, and the project's own
// non-source files).  The container's Reconcile creates one per run.
#pragma once

#include "shipmentmanager/Export.h"

#include "hostdesign/DeploymentIntf.h"
#include "rtl/Interfaces.h"

#include <QList>
#include <QString>
#include <QStringList>

class TBuildConfiguration;
struct ICustomProject;

// One row of an artwork table: the deployment class (also the name of the
// project option that holds the image's path) and the name on the device
// (empty when the class supplies it).
struct TArtworkFileData {
    QString ClassName;
    QString RemoteName;
    IPtr<IProjectDeploymentFile> DeploymentFile; // left empty
};

class SHIPMENTMANAGER_EXPORT TDeployModuleReconciler {
public:
    // An empty platform or configuration means the project's current one.
    TDeployModuleReconciler(const IPtr<IInterface>& AProject, const QString& APlatform, const QString& AConfiguration,
                            bool ReconcileInternally);

    TReconcileResult Reconcile();

    TReconcileResult ReconcilePackages();
    TReconcileResult ReconcileProjectOutput();
    TReconcileResult ReconcileLibraries() { return rrSuccess; }
    TReconcileResult ReconcileOSXDefaults();
    TReconcileResult ReconcileiOSDefaults();
    TReconcileResult ReconcileAndroidDefaults();
    TReconcileResult ReconcileWindowsDefaults();
    TReconcileResult ReconcilePlatformArtwork();
    TReconcileResult ReconcileProjectFiles();

    IPtr<IProjectDeployment> ProjectDeployment() const;
    // The local path of a run-time package, unexpanded; Name when none is
    // found or the search fails.
    QString FindModule(const QString& Name, const QString& Platform);
    static QList<TArtworkFileData> GetPlatformArtWork(const QString& Platform, const QString& DeviceFamily);
    static QString GetDefaultPlatformRemoteDir(const QString& Platform);
    QString GetValidRemoteName();
    bool isApplePlatform() const;
    static bool isMobilePlatform(const QString& Platform);
    bool NeedsRemoteDebugSymbolsFile();
    QString ChangeFileExtension(const QString& FileName, const QString& Extension);
    void AddAndroidFile(const QString& Template, const QString& RemoteName, const QString& ClassId);

    QString Platform() const { return FPlatform; }
    QString Configuration() const { return FConfiguration; }
    QString Output() const { return FOutput; }

private:
    enum class RemoteMode { None, AtCreation, Always };
    // Places one entry (see the .cpp); answers it.
    IPtr<IProjectDeploymentFile> place(const QString& ClassId, const QString& LocalName, const QString& RemoteName,
                                       RemoteMode Mode, bool LocalInFilter);
    void removeEntriesOfClass(const QString& ClassId);
    void removeGDBServerUnlessDebug();
    IPtr<ICustomProject> custom() const;
    // The build configuration of (FConfiguration, FPlatform); null without
    // a configuration set or that configuration.
    TBuildConfiguration* buildConfiguration() const;
    QString value(const QString& Name) const;
    bool valueIsTrue(const QString& Name) const;
    QString applicationType() const;
    bool hasConfigurationSet() const;

    IPtr<IInterface> FProject;
    QString FPlatform;
    QString FConfiguration;
    QString FOutput;
    bool FReconcileInternally;
};

// The deployment-manager setting that offers the featured files while
// project files are added.
SHIPMENTMANAGER_EXPORT bool ReadShowFeaturedFormAuto();
SHIPMENTMANAGER_EXPORT void WriteShowFeaturedFormAuto(bool Value);
