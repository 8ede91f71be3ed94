// The interfaces of project modules: the module and project notifiers, the
// module's notifier registration (IOTAModule), the Pascal project interface
// and the personalities' traits.  Header-only; the personality services and
// the path and name helpers for project files are in
// hostdesign/ProjectModules.h (hostdesignproject).
#pragma once

#include "hostdesign/ToolsIntf.h"
#include "rtl/Interfaces.h"

#include <QString>
#include <QStringList>

struct IOTAModuleNotifier : IOTANotifier {
    KX_INTERFACE(IOTAModuleNotifier, IOTANotifier, "{0C5D8E2A-7B41-4F96-A3E2-5D1B9C7F4A01}");
    virtual bool CheckOverwrite() = 0;
    virtual void ModuleRenamed(const QString& NewName) = 0;
};

// A module notifier whose operations do nothing; handlers derive from it
// and answer what they need.
class TModuleNotifierObject : public TInterfacedObject, public IOTAModuleNotifier {
public:
    KX_INTERFACES(IOTAModuleNotifier)
    void AfterSave() override {}
    void BeforeSave() override {}
    void Destroyed() override {}
    void Modified() override {}
    bool CheckOverwrite() override { return true; }
    void ModuleRenamed(const QString&) override {}
};

struct IOTAModuleNotifier90 : IOTAModuleNotifier {
    KX_INTERFACE(IOTAModuleNotifier90, IOTAModuleNotifier, "{6E2F1B37-A4C8-4D05-9B7E-3F8A2C6D1E02}");
    virtual bool AllowSave() = 0;
    virtual int GetOverwriteFileNameCount() = 0;
    virtual QString GetOverwriteFileName(int Index) = 0;
    virtual void SetSaveFileName(const QString& FileName) = 0;
    virtual void BeforeRename(const QString& OldFileName, const QString& NewFileName) = 0;
    virtual void AfterRename(const QString& OldFileName, const QString& NewFileName) = 0;
};

// The project's file events.
struct IOTAProjectNotifier : IOTAModuleNotifier {
    KX_INTERFACE(IOTAProjectNotifier, IOTAModuleNotifier, "{B91A4C6E-2D73-4E18-8F05-7C3E1A9B5D03}");
    using IOTAModuleNotifier::ModuleRenamed;
    virtual void ModuleAdded(const QString& FileName) = 0;
    virtual void ModuleRemoved(const QString& FileName) = 0;
    virtual void ModuleRenamed(const QString& OldFileName, const QString& NewFileName) = 0;
};

// The host's update hook of a module handler.
struct IUpdater : IInterface {
    KX_INTERFACE(IUpdater, IInterface, "{4A7E0D92-C15B-4B36-8E21-9F6D3B0A7C04}");
    virtual bool GetUpdating() = 0;
    virtual void BeginUpdate() = 0;
    virtual bool CanUpdate() = 0;
    virtual void EndUpdate() = 0;
};

// A module's notifier registration; indices stay valid until removed.
struct IOTAModule : IInterface {
    KX_INTERFACE(IOTAModule, IInterface, "{D38B6F15-0E9A-4C72-B4D6-1A5C8E2F7B05}");
    virtual int AddNotifier(const IPtr<IOTAModuleNotifier>& Notifier) = 0;
    virtual void RemoveNotifier(int Index) = 0;
};

// The Pascal project interface: its project kind (1 an application with a
// form framework, 5 a console application; the macOS defaults use them).
struct IOrnithProject : IInterface {
    KX_INTERFACE(IOrnithProject, IInterface, "{7F0C3A58-E2B4-4D91-A6C3-8B5E0D1F2A06}");
    virtual int GetProjectKind() = 0;
};

// ---- personalities and their traits --------------------------------------------

// The packages a project is linked with at run time.  False when the
// project does not use run-time packages for the configuration and
// platform; IncludeImplicit and IncludeRequired ask for the packages the
// listed ones need as well.
struct IOTARuntimePackagesTrait : IInterface {
    KX_INTERFACE(IOTARuntimePackagesTrait, IInterface, "{2B8D5E71-9C04-4A3F-B7E6-0D4A1C8F3E07}");
    virtual bool GetRuntimePackages(const IPtr<IInterface>& Project, const QString& Configuration,
                                    const QString& Platform, QStringList& Packages, bool IncludeImplicit,
                                    bool IncludeRequired) = 0;
};

// The extension of a platform's debug-symbols file (".rsm", ".tds", ...);
// empty when there is none.
struct IOTADebugSymbolsTrait : IInterface {
    KX_INTERFACE(IOTADebugSymbolsTrait, IInterface, "{C6A13F09-5E72-4B8D-91F4-2E7B0D5A6C08}");
    virtual QString GetDebugSymbolsExtension(const QString& Platform) = 0;
};

// Folders searched for run-time packages, ";"-separated: code 1 the
// Pascal package output folders, code 104 the C++ ones.
struct IOTAPackageFoldersTrait : IInterface {
    KX_INTERFACE(IOTAPackageFoldersTrait, IInterface, "{5D0E7B24-A8C3-4F61-8E9D-3B6F1C2A7D09}");
    virtual QString GetPackageFolders(int Code, const QString& Platform) = 0;
};

// Codes of the package-folder trait.
inline constexpr int pfcOrnithPackages = 1;
inline constexpr int pfcCorvanePackages = 104;
