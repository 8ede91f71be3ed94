// The project interfaces that platform objects ask of a project
// (ICustomProject, IProjectBuildConfigurations, the options and the
// debugger's parameters, the version-information marker, the code manager's
// view, the project's modules and the module updater), with the ids of the
// personalities and of the Loom framework.  Header-only; TBuildConfiguration
// (what IProjectBuildConfigurations hands out) and TConfigurableProject, the
// in-memory project object, are in hostdesign/ProjectModel.h
// (hostdesignproject).
#pragma once

#include "hostdesign/ProjectIntf.h"
#include "hostdesign/ProjectModulesIntf.h"
#include "rtl/Interfaces.h"

#include <QList>
#include <QString>
#include <QStringList>

// Personality ids.
inline const QString sOrnithPersonality = QStringLiteral("Ornith.Personality");
inline const QString sCorvanePersonality = QStringLiteral("Corvane.Personality");

// The host's framework name of the Loom component library.
inline const QString sLoomFrameworkName = QStringLiteral("Loom");

class TBuildConfiguration;

// What GetProjectState hands out and SetProjectState puts back: the
// current platform and configuration and the modified flag.
struct TProjectState {
    QString platform;
    QString configuration;
    bool modified = false;
};

// The project's options as the host's project options dialog edits them.
struct IOTAProjectOptions : IInterface {
    KX_INTERFACE(IOTAProjectOptions, IInterface, "{4C2E8A19-6B3D-4F70-9E15-A7D0C3B82F64}");
    // The output file of the current configuration and platform.
    virtual QString GetTargetName() = 0;
};

struct ICustomProjectOptions : IInterface {
    KX_INTERFACE(ICustomProjectOptions, IInterface, "{8D51F0B3-2A7C-4E96-B4D8-0C6F1E3A9B27}");
    virtual QString GetTargetName() = 0;
    // Opens the project options dialog at the page; false when cancelled.
    virtual bool Edit(const QString& PageName) = 0;
    // Writes the project file.
    virtual void Save() = 0;
};

// The project's options by name, as the options object keeps them (its
// base configuration: "Defines", "UnitDir", "PQC_DcuOutput", ...).  An
// option never set reads empty; a change marks the project modified.
struct ICustomProjectOptionValues : IInterface {
    KX_INTERFACE(ICustomProjectOptionValues, IInterface, "{5E0B7A34-C1D8-4F26-9B73-2A6D8E1F0C45}");
    virtual QString GetValue(const QString& Name) = 0;
    virtual void SetValue(const QString& Name, const QString& Value) = 0;
};

// The debugger's parameters of a project: the program that runs it (a host
// application for a library) and the arguments of the run.  Kept with the
// project's options ("HostApplication", "RunParams").
struct IOTADebuggerParameters : IInterface {
    KX_INTERFACE(IOTADebuggerParameters, IInterface, "{9B3C52E7-0D4A-4E81-A6F2-7C1E5B9D3A08}");
    virtual QString GetHostApplication() = 0;
    virtual void SetHostApplication(const QString& Value) = 0;
    virtual QString GetRunParams() = 0;
    virtual void SetRunParams(const QString& Value) = 0;
};

struct ICustomProject : IInterface {
    KX_INTERFACE(ICustomProject, IInterface, "{6B7E2F1A-0C3D-4E58-9A1B-7D2C4E6F8A90}");
    virtual QString GetProjectName() = 0;
    virtual QString GetFileName() = 0;
    virtual QString GetPersonality() = 0;
    virtual QString GetFrameworkType() = 0;
    // "Application", "Console", "Library", "Package", ...
    virtual QString GetApplicationType() = 0;
    virtual QString GetCurrentPlatform() = 0;
    virtual QString GetCurrentConfiguration() = 0;
    virtual TProjectState GetProjectState() = 0;
    virtual void SetProjectState(const TProjectState& State) = 0;
    // The project's files (absolute paths, in the order added).
    virtual QStringList GetProjectFileList() = 0;
    // The output file of a configuration and platform (absolute).
    virtual QString GetOutputFile(const QString& Configuration, const QString& Platform) = 0;
    // The module name of the project file.
    virtual QString GetModuleName() = 0;
    // The module name with unwanted characters replaced.
    virtual QString GetSanitizedProjectName() = 0;
    // The project's macro values for ExpandRootMacro ("NAME=VALUE;...").
    virtual QString GetProjectProperties() = 0;
    // The output kind that the MSBuild project file reports (its "AppType"
    // property), else the application type.
    virtual QString GetMSBuildOutputKind() = 0;
    // The project's options (a new object each time, holding the project).
    virtual IPtr<ICustomProjectOptions> GetOptions() = 0;
};

struct IProjectBuildConfigurations : IInterface {
    KX_INTERFACE(IProjectBuildConfigurations, IInterface, "{0E4A9B7C-2D51-4F3E-8C6A-B1D0E9F27354}");
    virtual TBuildConfiguration* BaseConfiguration() = 0;
    // Every configuration, the base first.
    virtual QList<TBuildConfiguration*> Configurations() = 0;
    // Null when there is none of that name (compared without regard to case).
    virtual TBuildConfiguration* Configuration(const QString& name) = 0;
    // The platforms the project is set up for.
    virtual bool IsPlatformAvailable(const QString& platform) = 0;
    // Whether a remote debug-symbols file is wanted: the Boolean value
    // "RemoteDebugSymbols" of the configuration for the platform.
    virtual bool GetRemoteDebugSymbols(const QString& Configuration, const QString& Platform) = 0;
};

// The project's options configurations, as the project options dialog
// keeps its platforms: per platform a supported flag (the project can
// target it) and an enabled flag (it is switched on in the project), and
// the base configuration whose platform configurations hold the values of
// each platform.  A flag never set reads false.
struct IOTAProjectOptionsConfigurations : IInterface {
    KX_INTERFACE(IOTAProjectOptionsConfigurations, IInterface, "{EFF82948-60EC-4F7A-891F-0F7F69C4E247}");
    virtual TBuildConfiguration* BaseConfiguration() = 0;
    virtual bool GetPlatformSupported(const QString& Platform) = 0;
    virtual void SetPlatformSupported(const QString& Platform, bool Value) = 0;
    virtual bool GetPlatformEnabled(const QString& Platform) = 0;
    virtual void SetPlatformEnabled(const QString& Platform, bool Value) = 0;
};

struct IProjectVersionInfo : IInterface {
    KX_INTERFACE(IProjectVersionInfo, IInterface, "{A83C5E21-96F4-4B0D-B7E2-3F1C8D5A6E04}");
    virtual bool GetIncludeVersionInfo() = 0;
};

// A module entry of the code manager: a kind number and a file name.
struct TModuleEntry {
    int kind = 0;
    QString fileName;
};

struct ICodeManagerProject : IInterface {
    KX_INTERFACE(ICodeManagerProject, IInterface, "{F2B61D8E-4A07-4C39-95E3-0B7A2C1D8F56}");
    // The form framework the project uses ("Loom", "ZUV", or empty).
    virtual QString GetFrameworkKind() = 0;
    // 1 for an application with forms.
    virtual int GetApplicationKind() = 0;
    virtual QList<TModuleEntry> GetModuleEntries() = 0;
};

// A project's modules as the host lists them: each file of the project,
// with the name of its form for a module that has one.
struct TOTAModuleInfo {
    QString FileName;
    QString FormName;
};

struct IOTAProjectModules : IInterface {
    KX_INTERFACE(IOTAProjectModules, IInterface, "{5A0E3C71-B92D-4F18-8D46-E17C2B9A0F35}");
    virtual int GetModuleCount() = 0;
    // Empty for an index out of range.
    virtual TOTAModuleInfo GetModuleInfo(int Index) = 0;
};

struct IModuleUpdater : IInterface {
    KX_INTERFACE(IModuleUpdater, IInterface, "{3C9D0E5B-71A2-4F86-AE14-6D8B2F0C9A37}");
    virtual QList<TModuleEntry> GetUsedModules() = 0;
    virtual QList<TModuleEntry> GetRequiredModules() = 0;
};
