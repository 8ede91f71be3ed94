// The macOS targets "OSX32" and "OSX64" and the unit's Initialize.
#pragma once

#include "hostdesign/PlatformContainers.h"
#include "hostdesign/PlatformSigning.h"
#include "macostarget/Export.h"

namespace OSXPlatform {

// Answers the platform interface's versions 160 to 190 and the current one.
class MACOSTARGET_EXPORT TOSXPlatformBase : public TBaseSignablePlatform,
                                            public IPlatformContainerCreator,
                                            public IProjectPlatformInitialize {
public:
    TOSXPlatformBase(const QString& name, const QString& displayName, const QString& templateFolder);
    ~TOSXPlatformBase() override;
    HResult QueryInterface(const TGUID& iid, void** obj) override;
    std::int32_t _AddRef() override { return addRefImpl(); }
    std::int32_t _Release() override { return releaseImpl(); }

    // The Loom check.
    bool CheckProject(const IPtr<IInterface>& project, QStringList& messages) override;
    QString GetNamespaceSearchPaths() override;
    bool IsRemoteProfileRequiredToCompile(const QString& = QString()) override { return false; }
    bool IsRemoteProfileRequiredToRun() override { return true; }
    bool IsSDKRequiredToCompile(const QString& = QString()) override { return true; }
    bool IsSDKRequiredToRun(const QString& = QString()) override { return true; }
    bool PlatformSupports(int operation) override { return operation == 3 || operation == 6 || operation == 9; }
    QString GetSDKFamilyName() override { return QStringLiteral("macOS"); }
    QString GetPlatformRemoteDir() override { return QStringLiteral("Contents\\Resources\\StartUp\\"); }
    QString GetBuildTypeFinalExtension(const QString&) override { return QStringLiteral(".app"); }
    bool GetBuildTypeAllowRun(const QString&) override { return true; }

    QList<IPtr<IInterface>> GetPlatformContainer(const IPtr<IInterface>& parent, const IPtr<IInterface>& project,
                                                 const QString& location) override;
    QStringList GetPlatformContainerId() override { return {sBuildTypeConfigurationFolderName}; }
    void InitializeProject(const IPtr<IInterface>& project) override;

    static QStringList TemplateFiles();

protected:
    void InitExtensionMaps() override;
    void InitPrefixMaps() override;
    void InitBuildTypes() override;
    virtual bool HasDeveloperID() { return false; }
};

class MACOSTARGET_EXPORT TOSX32Platform : public TOSXPlatformBase {
public:
    TOSX32Platform();
    int GetId() override { return 4; }
    QString GetCppPreprocessorToolName() override { return QStringLiteral("cpposx"); }
    static QString DefaultOSX32Namespaces();

protected:
    void InitExtensionMaps() override;
};

class MACOSTARGET_EXPORT TOSX64Platform : public TOSXPlatformBase {
public:
    TOSX64Platform();
    int GetId() override { return 4096; }
    QString GetCppPreprocessorToolName() override { return QStringLiteral("cpposx64"); }
    bool IsAvailable(const QString& personality) override;
    static QString DefaultOSX64Namespaces();

protected:
    bool HasDeveloperID() override { return true; }
};

// Adds each platform the manager lacks, registering its environment-file
// callback first; a second call finds both and does nothing.
MACOSTARGET_EXPORT void Initialize();
// Takes away what Initialize added (the callbacks, the platforms), for the
// package that called it when it goes: the target's code must not be
// asked after an unload.
MACOSTARGET_EXPORT void Finalize();
MACOSTARGET_EXPORT void initialization();
MACOSTARGET_EXPORT void finalization();

} // namespace OSXPlatform
