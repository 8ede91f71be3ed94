// The Android target: the platform object and the unit's Initialize, which
// adds it to the host's platform manager.
#pragma once

#include "androidtarget/Export.h"
#include "hostdesign/PlatformContainers.h"
#include "hostdesign/PlatformSigning.h"

namespace AndroidPlatform {

class ANDROIDTARGET_EXPORT TAndroidPlatform : public TBaseSignablePlatform,
                                              public IPlatformResources,
                                              public IPlatformContainerCategoryCreator,
                                              public IPlatformContainerCreator,
                                              public IProjectPlatformInitialize {
public:
    TAndroidPlatform();
    ~TAndroidPlatform() override;
    KX_INTERFACES(IOTAPlatform, IPlatformProvisionInformation, IPlatformResources, IPlatformContainerCategoryCreator,
                  IPlatformContainerCreator, IProjectPlatformInitialize)

    // IOTAPlatform
    bool CheckProject(const IPtr<IInterface>& project, QStringList& messages) override;
    int GetId() override { return 16; }
    QString GetNamespaceSearchPaths() override;
    bool IsRemoteProfileRequiredToCompile(const QString& = QString()) override { return false; }
    bool IsRemoteProfileRequiredToRun() override { return false; }
    bool IsSDKRequiredToCompile(const QString& = QString()) override { return true; }
    bool IsSDKRequiredToRun(const QString& = QString()) override { return true; }
    bool PlatformSupports(int operation) override;
    QString GetPlatformRemoteDir() override { return QStringLiteral(".\\assets\\internal\\"); }
    QString GetCppPreprocessorToolName() override { return QStringLiteral("cppaarm"); }
    QString GetPlatformProjectType(const IPtr<IInterface>& project) override;
    bool SupportsPlatformProjectType(const QString& platformProjectType) override;
    bool ProjectTypeSupportsOperation(const QString& platformProjectType, int operation) override;
    QString GetProjectDisplayName(const IPtr<IInterface>& project) override;
    // IPlatformProvisionInformation
    QString GetBuildTypeFinalExtension(const QString&) override { return QStringLiteral(".apk"); }
    bool GetBuildTypeAllowRun(const QString&) override { return true; }
    // IPlatformResources
    bool FindPlatformResource(const QString& name) override;
    std::unique_ptr<QIODevice> LoadPlatformResourceStream(const QString& name) override;
    // IPlatformContainerCreator
    QList<IPtr<IInterface>> GetPlatformContainer(const IPtr<IInterface>& parent, const IPtr<IInterface>& project,
                                                 const QString& location) override;
    QStringList GetPlatformContainerId() override;
    // IPlatformContainerCategoryCreator
    QList<IPtr<IInterface>> GetPlatformContainerCategories(const IPtr<IInterface>& parent,
                                                           const IPtr<IInterface>& project,
                                                           const QString& location) override;
    QStringList GetPlatformContainerCategoriesId() override { return {QStringLiteral("ClassesdexFile")}; }
    // IProjectPlatformInitialize
    void InitializeProject(const IPtr<IInterface>& project) override;

    // The template files copied at construction, in order.
    static QStringList TemplateFiles();

protected:
    void InitExtensionMaps() override;
    void InitPrefixMaps() override;
    void InitBuildTypes() override;
};

// Adds the platform when the manager does not hold "Android" (and then
// registers the environment-file callback first); otherwise does nothing.
ANDROIDTARGET_EXPORT void Initialize();
// Takes away what Initialize added (the callback, the platform), for the
// package that called it when it goes: the target's code must not be
// asked after an unload.
ANDROIDTARGET_EXPORT void Finalize();

// Unit sections.
ANDROIDTARGET_EXPORT void initialization();
ANDROIDTARGET_EXPORT void finalization();

} // namespace AndroidPlatform
