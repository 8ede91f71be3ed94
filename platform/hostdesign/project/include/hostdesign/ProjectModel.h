// The host's projects, part 2 of the one project family (part 1 is
// hostdesign/ProjectAPI.h): the project interfaces that platform objects ask
// of a project, and TConfigurableProject, the one in-memory project object.
// It answers the interfaces of both headers: IOTAProject and
// IOTAProjectPlatforms (what module services hand out; kx::newProject makes
// one) as well as ICustomProject and IProjectBuildConfigurations (what the
// platforms ask).  Its supported platforms are one list, so
// IOTAProjectPlatforms::GetSupportedPlatforms and
// IProjectBuildConfigurations::IsPlatformAvailable always agree.
//
// A project (ICustomProject) has a name, a personality, a framework type, an
// application type and a current platform and configuration.  Its build
// configurations (IProjectBuildConfigurations) are a tree of name-to-value
// maps: "Base" at the root, "Debug" and "Release" below it; a value not set
// in a configuration is inherited from its parent.  Each configuration has
// one platform configuration per platform name, whose parent is the
// configuration, so platform values override configuration values.
// Booleans are stored as "true"/"false" and read without regard to case.
//
// Further host project interfaces: the version-information marker
// (IProjectVersionInfo), the code manager's view (ICodeManagerProject:
// framework kind, application kind, module entries) and the module updater
// (IModuleUpdater).  TConfigurableProject answers each only when asked to,
// as real projects of different kinds do.  The interfaces are declared in
// hostdesign/ProjectModelIntf.h (hostdesignapi).
#pragma once

#include "hostdesign/ProjectAPI.h"
#include "hostdesign/ProjectModelIntf.h"
#include "hostdesign/ProjectModules.h"
#include "rtl/Interfaces.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>

// One build configuration or platform configuration.
class HOSTDESIGN_EXPORT TBuildConfiguration {
public:
    TBuildConfiguration(const QString& name, TBuildConfiguration* parent);
    ~TBuildConfiguration();
    TBuildConfiguration(const TBuildConfiguration&) = delete;
    TBuildConfiguration& operator=(const TBuildConfiguration&) = delete;

    QString Name() const { return name_; }
    TBuildConfiguration* Parent() const { return parent_; }
    // The value set here or inherited; empty when none is.
    QString GetValue(const QString& name) const;
    bool HasValue(const QString& name, bool inherited = true) const;
    void SetValue(const QString& name, const QString& value);
    bool GetBoolean(const QString& name) const;
    void SetBoolean(const QString& name, bool value);
    // The names set in this configuration itself.
    QStringList ValueNames() const { return order_; }
    // The platform configuration of that platform, made on first use.
    TBuildConfiguration* PlatformConfiguration(const QString& platform);
    QStringList Platforms() const;

private:
    QString name_;
    TBuildConfiguration* parent_;
    QHash<QString, QString> values_;
    QStringList order_;
    std::map<QString, std::unique_ptr<TBuildConfiguration>> platforms_;
};

namespace kx {
// The host's project options dialog: tests may stand in for the whole
// dialog (project, page name; the answer is OK); without one the host's
// dialog of project pages opens (EditProjectOptions, OptionsDialog.h),
// which its runner closes.  Every page it was opened at is counted.
HOSTDESIGN_EXPORT void
setProjectOptionsEditor(std::function<bool(const IPtr<IInterface>& Project, const QString& Page)> Editor);
HOSTDESIGN_EXPORT QStringList projectOptionsPagesOpened();
HOSTDESIGN_EXPORT void resetProjectOptionsEditor();
} // namespace kx

// A project held in memory.  Configurations "Base", "Debug" and "Release"
// exist from the start unless `withConfigurations` is false.
class HOSTDESIGN_EXPORT TConfigurableProject : public TInterfacedObject,
                                               public IOTAProject,
                                               public IOTAProjectPlatforms,
                                               public IOTADocumentModule,
                                               public ICustomProject,
                                               public IProjectBuildConfigurations,
                                               public IOTAProjectOptionsConfigurations,
                                               public IProjectVersionInfo,
                                               public ICodeManagerProject,
                                               public IModuleUpdater,
                                               public IOTAModule,
                                               public IOrnithProject,
                                               public IOTAProjectModules {
public:
    explicit TConfigurableProject(const QString& name, bool withConfigurations = true);
    ~TConfigurableProject() override;
    HResult QueryInterface(const TGUID& iid, void** obj) override;
    std::int32_t _AddRef() override { return addRefImpl(); }
    std::int32_t _Release() override { return releaseImpl(); }

    // ICustomProject and IOTAProject (the same name, file, platform and
    // configuration through either)
    QString GetProjectName() override { return name_; }
    QString GetFileName() override { return fileName_; }
    QString GetPersonality() override { return personality_; }
    QString GetFrameworkType() override { return frameworkType_; }
    QString GetApplicationType() override { return applicationType_; }
    QString GetCurrentPlatform() override { return platform_; }
    QString GetCurrentConfiguration() override { return configuration_; }
    TProjectState GetProjectState() override { return {platform_, configuration_, modified_}; }
    void SetProjectState(const TProjectState& State) override;
    QStringList GetProjectFileList() override { return files_; }
    QString GetOutputFile(const QString& Configuration, const QString& Platform) override;
    QString GetModuleName() override;
    QString GetSanitizedProjectName() override { return ReplaceUnwantedCharacters(GetModuleName()); }
    QString GetProjectProperties() override;
    QString GetMSBuildOutputKind() override;
    IPtr<ICustomProjectOptions> GetOptions() override;
    // IOTAProject
    void SetCurrentPlatform(const QString& Platform) override { platform_ = Platform; }
    bool GetModified() override { return modified_; }
    void MarkModified() override { modified_ = true; }
    bool GetSupportMSBuild() override { return supportMSBuild_; }
    TProjectNode GetMSProjectFile() override { return msbuild_.Root(); }
    // IOTADocumentModule
    bool GetIsProject() override { return true; }
    bool GetIsProjectGroup() override { return false; }
    void AddModuleHandler(const IPtr<IInterface>& Handler) override;
    // A handler leaves the project's document module (as its package goes).
    void RemoveModuleHandler(const IPtr<IInterface>& Handler);
    void Modified() override { modified_ = true; }
    // IOTAProjectPlatforms
    QStringList GetSupportedPlatforms() override { return platforms_; }
    bool GetSupported(const QString& Platform) override { return platforms_.contains(Platform); }
    void SetSupported(const QString& Platform, bool Value) override;
    QString GetProfile(const QString& Platform) override { return profiles_.value(Platform); }
    void SetProfile(const QString& Platform, const QString& Value) override;
    QString GetSDK(const QString& Platform) override { return sdks_.value(Platform); }
    void SetSDK(const QString& Platform, const QString& Value) override;
    // IProjectBuildConfigurations
    TBuildConfiguration* BaseConfiguration() override;
    QList<TBuildConfiguration*> Configurations() override;
    TBuildConfiguration* Configuration(const QString& name) override;
    bool IsPlatformAvailable(const QString& platform) override { return platforms_.contains(platform); }
    bool GetRemoteDebugSymbols(const QString& Configuration, const QString& Platform) override;
    // IOTAProjectOptionsConfigurations (offered with the configurations);
    // a change marks the project modified.
    bool GetPlatformSupported(const QString& Platform) override { return supportedFlags_.value(Platform); }
    void SetPlatformSupported(const QString& Platform, bool Value) override;
    bool GetPlatformEnabled(const QString& Platform) override { return enabledFlags_.value(Platform); }
    void SetPlatformEnabled(const QString& Platform, bool Value) override;
    // The platforms of each flag set true, in the order first set.
    QStringList PlatformsSupported() const;
    QStringList PlatformsEnabled() const;
    // IProjectVersionInfo
    bool GetIncludeVersionInfo() override { return includeVersionInfo_; }
    // ICodeManagerProject
    QString GetFrameworkKind() override { return frameworkKind_; }
    int GetApplicationKind() override { return applicationKind_; }
    QList<TModuleEntry> GetModuleEntries() override { return moduleEntries_; }
    // IModuleUpdater
    QList<TModuleEntry> GetUsedModules() override { return usedModules_; }
    QList<TModuleEntry> GetRequiredModules() override { return requiredModules_; }
    // IOTAModule
    int AddNotifier(const IPtr<IOTAModuleNotifier>& Notifier) override;
    void RemoveNotifier(int Index) override;
    // IOrnithProject (answered for projects of the Ornith personality)
    int GetProjectKind() override { return projectKind_; }
    // IOTAProjectModules: the project's files in the order added, with the
    // form names set for them.
    int GetModuleCount() override { return static_cast<int>(files_.size()); }
    TOTAModuleInfo GetModuleInfo(int Index) override;

    // What the host does when the user changes the project; each tells the
    // module's notifiers.  AddFile: appended unless listed (ignoring case),
    // then ModuleAdded.  RemoveFile: ModuleRemoved with the name as given.
    // RenameFile: the entry renamed, then ModuleRenamed.  Rename: the
    // project file gets the new name (BeforeRename and AfterRename, then
    // ModuleRenamed with the new name).
    void AddFile(const QString& FileName);
    void RemoveFile(const QString& FileName);
    void RenameFile(const QString& OldFileName, const QString& NewFileName);
    void Rename(const QString& NewFileName);
    // The host's save of the module: tells its notifiers BeforeSave
    // (after = false) or AfterSave.
    void NotifyModuleSave(bool After);
    // An output file of its own for a configuration and platform; without
    // one it is <project folder>/<platform>/<configuration>/ with the
    // platform's prefix, the sanitized name and the platform's output
    // extension for the application type.
    void SetOutputFile(const QString& Configuration, const QString& Platform, const QString& FileName);
    void SetProjectKind(int Kind) { projectKind_ = Kind; }
    // The form of a module (file names compared ignoring case); an empty
    // name takes it away.
    void SetFormName(const QString& FileName, const QString& FormName);

    // Set-up.
    TBuildConfiguration* AddConfiguration(const QString& name, TBuildConfiguration* parent);
    void SetFileName(const QString& f) { fileName_ = f; }
    void SetModified(bool on) { modified_ = on; }
    void SetSupportMSBuild(bool on) { supportMSBuild_ = on; }
    // Replaces the in-memory MSBuild document (kx::loadProjectFile).
    void SetMSBuildDocument(const TProjectDocument& doc) { msbuild_ = doc; }
    TProjectDocument MSBuildDocument() const { return msbuild_; }
    void SetPersonality(const QString& p) { personality_ = p; }
    void SetFrameworkType(const QString& f) { frameworkType_ = f; }
    void SetApplicationType(const QString& t) { applicationType_ = t; }
    void SetCurrent(const QString& platform, const QString& configuration)
    {
        platform_ = platform;
        configuration_ = configuration;
    }
    void SetPlatforms(const QStringList& platforms) { platforms_ = platforms; }
    void SetOffersVersionInfo(bool on) { offersVersionInfo_ = on; }
    void SetOffersCodeManager(bool on) { offersCodeManager_ = on; }
    void SetOffersModuleUpdater(bool on) { offersModuleUpdater_ = on; }
    void SetFrameworkKind(const QString& k) { frameworkKind_ = k; }
    void SetApplicationKind(int k) { applicationKind_ = k; }
    void SetModuleEntries(const QList<TModuleEntry>& e) { moduleEntries_ = e; }
    void SetModuleUpdaterLists(const QList<TModuleEntry>& used, const QList<TModuleEntry>& required)
    {
        usedModules_ = used;
        requiredModules_ = required;
    }

private:
    QString name_, fileName_, personality_ = sOrnithPersonality, frameworkType_,
                              applicationType_ = QStringLiteral("Application");
    QString platform_, configuration_ = QStringLiteral("Debug");
    QStringList platforms_;
    QHash<QString, QString> profiles_, sdks_;
    QHash<QString, bool> supportedFlags_, enabledFlags_;
    QStringList supportedOrder_, enabledOrder_;
    bool modified_ = false;
    bool supportMSBuild_ = true;
    TProjectDocument msbuild_;
    QList<IPtr<IInterface>> handlers_;
    bool withConfigurations_;
    std::vector<std::unique_ptr<TBuildConfiguration>> configurations_;
    bool offersVersionInfo_ = false, offersCodeManager_ = false, offersModuleUpdater_ = false;
    bool includeVersionInfo_ = false;
    QString frameworkKind_;
    int applicationKind_ = 0;
    QList<TModuleEntry> moduleEntries_, usedModules_, requiredModules_;
    QStringList files_;
    QHash<QString, int> fileCounts_;    // lower-cased file name to its entries
    QHash<QString, QString> formNames_; // lower-cased file name to its form
    QHash<QString, QString> outputs_;
    QList<IPtr<IOTAModuleNotifier>> notifiers_;
    int projectKind_ = 1;
};

// The device chosen for a platform: the value "Device" of the base
// configuration's platform configuration; empty when there is none or the
// project offers no build configurations.
HOSTDESIGN_EXPORT QString ProjectChosenDevice(const IPtr<IInterface>& project, const QString& platform);

// The build configurations of a project; null when it offers none.
HOSTDESIGN_EXPORT IPtr<IProjectBuildConfigurations> ProjectBuildConfigurations(const IPtr<IInterface>& project);

// The module name of a file name: its base name without the extension.
HOSTDESIGN_EXPORT QString ExtractModuleName(const QString& fileName);

// The host's design packages: name, symbol file name and the packages each
// requires.  Tests and the host's package list fill it.
struct TDesignPackageInfo {
    QString name;
    QString symbolFileName;
    QStringList requiredPackages;
};
namespace kx {
HOSTDESIGN_EXPORT void registerDesignPackage(const TDesignPackageInfo& info);
HOSTDESIGN_EXPORT void clearDesignPackages();
} // namespace kx
// Null when the package is not known (names compared without regard to case).
HOSTDESIGN_EXPORT std::optional<TDesignPackageInfo> FindDesignPackage(const QString& name);
