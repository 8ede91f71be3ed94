// The options of resource-module projects, common to every resource-module
// personality: the values (base language, target name, include path of the
// resource compiler), kept in the section "Options" of the project's
// personality node, and the object the host talks to, which addresses the
// values by property name and gives fixed answers where a resource-module
// project has nothing (configurations, platforms, debugger settings).
#pragma once

#include "translationstudio/Export.h"

#include "hostdesign/ProjectModel.h"
#include "rtl/CustomIniFile.h"
#include "rtl/Interfaces.h"

#include <QDomElement>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

class TDocumentProject;

// An object whose values are addressed by property name.  A property's
// kind decides how a variant converts to it.
class TRANSLATIONSTUDIO_EXPORT TPolyxPropertyObject {
public:
    enum TPropKind { pkBoolean, pkInteger, pkString };
    virtual ~TPolyxPropertyObject() = default;
    // Null when the object has no property of that name.
    virtual std::optional<TPropKind> PropKind(const QString& Name) const = 0;
    virtual QVariant GetProp(const QString& Name) const = 0;
    virtual void SetProp(const QString& Name, const QVariant& Value) = 0;
};

class TRANSLATIONSTUDIO_EXPORT TPolyxBaseResDLLOptions : public TPolyxPropertyObject {
public:
    // Not loading the desktop, and modified.
    TPolyxBaseResDLLOptions() = default;
    // The options as one text for the host; each personality supplies it.
    virtual QString GetOptionsString() = 0;
    // Each key of "Options" is read with the current value as its default;
    // then not modified.
    virtual void ReadOptions(TCustomIniFile& IniFile);
    virtual void WriteOptions(TCustomIniFile& IniFile);

    std::optional<TPropKind> PropKind(const QString& Name) const override;
    QVariant GetProp(const QString& Name) const override;
    void SetProp(const QString& Name, const QVariant& Value) override;

    std::uint32_t BaseLang = 0;
    QString TargetName;
    QString RSCXIncludePath;
    bool LoadingDesktop = false;
    bool Modified = true;
};

// {467D993D-8E7F-4406-8BE9-BD6B35AB7188}
struct IPolyxBaseResDLLLocalOptions : IInterface {
    KX_INTERFACE(IPolyxBaseResDLLLocalOptions, IInterface, "{467D993D-8E7F-4406-8BE9-BD6B35AB7188}");
    virtual void EditLocalOptions(const QString& Name) = 0;
    virtual QVariant GetLocalOption(const QString& Name, const QString& OptionName) = 0;
    virtual void SetLocalOption(const QString& Name, const QString& OptionName, const QVariant& Value) = 0;
};

// Declared for the personalities; the base class does not answer it.
struct IPolyxOptionsStringW : IInterface {
    KX_INTERFACE(IPolyxOptionsStringW, IInterface, "{A65279D6-9F15-4D8B-94BE-738CB2017041}");
    virtual QString GetOptionsStringW() = 0;
};

class TRANSLATIONSTUDIO_EXPORT TPolyxBaseResDLLOptionsInterface : public TInterfacedObject,
                                                                  public IProjectBuildConfigurations,
                                                                  public IPolyxBaseResDLLLocalOptions,
                                                                  public IOTAProjectOptions,
                                                                  public ICustomProjectOptions {
public:
    KX_INTERFACES(IProjectBuildConfigurations, IPolyxBaseResDLLLocalOptions, IOTAProjectOptions, ICustomProjectOptions)
    // Options made by the personality; the project is the one whose
    // personality node keeps them (the project outlives its options object
    // and clears the link when it goes).
    TPolyxBaseResDLLOptionsInterface(std::unique_ptr<TPolyxBaseResDLLOptions> Options, TDocumentProject* Project);
    ~TPolyxBaseResDLLOptionsInterface() override;

    virtual void EditLocalOptions_(const QString& Name) = 0;
    // A new per-file option object; null when the personality has none.
    virtual std::unique_ptr<TPolyxPropertyObject> CreateLocalOption() = 0;

    TPolyxBaseResDLLOptions* GetCompilerOpts() { return FOptions.get(); }
    bool GetLoadingDesktop() { return FOptions->LoadingDesktop; }
    void SetLoadingDesktop(bool Value) { FOptions->LoadingDesktop = Value; }
    bool GetModified() { return FOptions->Modified; }
    void SetModified(bool Value) { FOptions->Modified = Value; }
    QVariant GetOption(const QString& OptionName) { return GetLocalOption(QString(), OptionName); }
    void SetOption(const QString& OptionName, const QVariant& Value) { SetLocalOption(QString(), OptionName, Value); }
    // The option object of a file (made on first use; names without regard to case).
    TPolyxPropertyObject* GetLocalOptionObject(const QString& Name);
    QString GetOptionsString() { return FOptions->GetOptionsString(); }
    void ReflectIDEOptions();
    void ReloadIDEOptions();
    void DetachProject() { FProject = nullptr; }
    // What the host's project options ask besides; a resource-module
    // project has no libraries, options pages of the host or debugger
    // environment: nothing happens, and no environment block is given.
    void Initialize() {}
    void UpdateLibraries() {}
    void OpenProjectOptions() {}
    void SetDebugEnvBlock(const QStringList&) {}
    bool GetDebugEnvBlock(QStringList&) { return false; }

    // The ToolsAPI project options: no named values of their own.
    void EditOptions() {}
    QVariant GetOptionValue(const QString&) { return QString(); }
    void SetOptionValue(const QString&, const QVariant&) {}
    QStringList GetOptionNames() { return {}; }
    void SetModifiedState(bool) {}
    bool GetModifiedState() { return false; }

    // The build configurations of the host's projects: a resource-module
    // project has no configurations, platforms, devices or profiles.
    QString GetActivePlatform() { return QStringLiteral("Win32"); }
    TBuildConfiguration* AddConfiguration(const QString&, const QString&) { return nullptr; }
    TBuildConfiguration* GetActiveConfiguration() { return nullptr; }
    TBuildConfiguration* GetBaseConfiguration() { return nullptr; }
    TBuildConfiguration* GetConfiguration(const QString&) { return nullptr; }
    TBuildConfiguration* GetLocalConfiguration(const QString&) { return nullptr; }
    IPtr<IInterface> GetProject() { return {}; }
    TBuildConfiguration* Load(const QDomElement&) { return nullptr; }
    QStringList GetEnabledPlatforms() { return {}; }
    QStringList GetGlobalConfigurations() { return {}; }
    QStringList GetLocalConfigurations() { return {}; }
    QStringList GetNames() { return {}; }
    QStringList GetSupportedPlatforms() { return {}; }
    QString GetActiveMobileDevice(const QString&) { return {}; }
    QString GetPlatformProfile(const QString&) { return {}; }
    QString GetPlatformSDK(const QString&) { return {}; }
    int AddNotifier(const IPtr<IInterface>&) { return 0; }
    bool GetEnumerator() { return false; }
    bool GetIsModified() { return false; }
    bool GetPlatformAvailable(const QString&) { return false; }
    bool GetPlatformEnabled(const QString&) { return false; }
    bool GetPlatformSupported(const QString&) { return false; }
    bool UsingDefaultProfile(const QString&) { return false; }
    void Load() {}
    void Modified() {}
    void MarkModifiedForRebuild() {}
    void MarkProjectModified() {}
    void Remove(const QString&) {}
    void RemoveLocalOverrides() {}
    void RemoveNotifier(int) {}
    void ProjectBuildConfigurationsSave() {}
    void SaveAsDefaults() {}
    void SaveConfigurationItems() {}
    void SetActiveConfiguration(const QString&) {}
    void SetActiveMobileDevice(const QString&, const QString&) {}
    void ClearActiveMobileDevice(const QString&) {}
    void SetActivePlatform(const QString&) {}
    void SetPlatformEnabled(const QString&, bool) {}
    void SetPlatformProfile(const QString&, const QString&) {}
    void SetPlatformSDK(const QString&, const QString&) {}
    void SetPlatformSupported(const QString&, bool) {}

    // ICustomProjectOptions and IOTAProjectOptions
    QString GetTargetName() override { return FOptions->TargetName; }
    bool Edit(const QString& PageName) override = 0;
    void Save() override;
    // IPolyxBaseResDLLLocalOptions
    void EditLocalOptions(const QString& Name) override { EditLocalOptions_(Name); }
    QVariant GetLocalOption(const QString& Name, const QString& OptionName) override;
    void SetLocalOption(const QString& Name, const QString& OptionName, const QVariant& Value) override;
    // IProjectBuildConfigurations: a resource-module project has none.
    TBuildConfiguration* BaseConfiguration() override { return nullptr; }
    QList<TBuildConfiguration*> Configurations() override { return {}; }
    TBuildConfiguration* Configuration(const QString&) override { return nullptr; }
    bool IsPlatformAvailable(const QString&) override { return false; }
    bool GetRemoteDebugSymbols(const QString&, const QString&) override { return false; }

protected:
    std::unique_ptr<TPolyxBaseResDLLOptions> FOptions;

private:
    TPolyxPropertyObject* target(const QString& Name);
    std::map<QString, std::unique_ptr<TPolyxPropertyObject>> FLocalOptions; // lower-cased file name
    TDocumentProject* FProject;
};
