// The host's source updaters as the form designer asks for them: a module
// (its file, its project and form), the module and form updaters a
// designer calls to add fields and methods, rename components and show
// source, and the updaters objects a personality registers; the host asks
// the first registered object that handles a file.  Also the designers the
// host knows (the file extensions they open), the method symbols updaters
// answer, and the identifier check.
#pragma once

#include "ornithhostcore/Export.h"

#include "hostcore/Registrations.h"
#include "hostdesign/ProjectAPI.h"
#include "hostdesign/ProjectServer.h"
#include "rtl/Interfaces.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace Updaters {

// A module of the host: a source file, maybe with a form.
struct IModule : IInterface {
    KX_INTERFACE(IModule, IInterface, "{5B0F2E47-8C13-4D9A-A6E1-2C7D94F03B11}");
    virtual QString GetFileName() = 0;
};

// The module's designer side: the project the module belongs to
// (hostdesign/ProjectServer.h).
using ::IModuleProjectDesigner;

// The module seen as a form module.
struct IFormModule : IInterface {
    KX_INTERFACE(IFormModule, IInterface, "{8E31C5A0-47D2-4B6F-9C08-1F5A3E7D2B12}");
    // The name of the form the module's form inherits from; empty for none.
    virtual QString GetAncestorForm() = 0;
};

// A method of a class as the updaters hand it out.
struct TMethodSymbol {
    QString Name;
    int Visibility = 0; // TPasVisibility's value
    bool NotEmpty = false;
};
using PMethodSymbol = std::shared_ptr<TMethodSymbol>;

// A field of a form class.
struct TFieldInfo {
    QString Name;
    QString TypeName;
};

struct IUpdater : IInterface {
    KX_INTERFACE(IUpdater, IInterface, "{2F7B6A90-D1C4-4E35-8B27-6A0E9C3F5D13}");
    // Raises when the source does not parse.
    virtual void Validate() = 0;
    virtual bool SourceIsValid() = 0;
    virtual void Modified() = 0;
    virtual bool GetReadOnly() = 0;
    virtual bool GetIsEditable() = 0;
    virtual void ModuleClosed() = 0;
};

struct IModuleUpdater : IUpdater {
    KX_INTERFACE(IModuleUpdater, IUpdater, "{A4C80E13-5F69-4B72-9D3E-0B8F1A6C2E14}");
    virtual QString GetModuleName() = 0;
    virtual QString GetModuleTab() = 0;
    virtual void SetModuleName(const QString& Name) = 0;
    virtual void EnsureUnitsUsed(const QStringList& Units) = 0;
    virtual void FilterUsedUnits(QStringList& Units) = 0;
    virtual void GetUsedInterfaceUnits(QStringList& Units) = 0;
    virtual void GetUsedImplementationUnits(QStringList& Units) = 0;
    virtual void GetUsedPackages(QStringList& Packages) = 0;
    virtual void GetAdditionalFiles(QStringList& Files) = 0;
    virtual void ImportUnit(const QString& UnitName) = 0;
    virtual bool Imports(const QString& UnitName) = 0;
    // The extension (without its period) of the module's form file; empty without a form.
    virtual QString HasForm() = 0;
    virtual bool ShowSource() = 0;
    virtual bool HasCompanionFile() = 0;
    virtual QString GetCompanionFileName() = 0;
    virtual bool ClassHasGlobalVar(const QString& ClassName) = 0;
    virtual bool ValidateIdent(const QString& Name) = 0;
};

struct IFormUpdater : IModuleUpdater {
    KX_INTERFACE(IFormUpdater, IModuleUpdater, "{C19D7F3B-2E08-4A56-B1F4-7D2A6E9C0B15}");
    virtual QString GetFormName() = 0;
    virtual QString GetFormClassName() = 0;
    virtual QString GetAncestorClassName() = 0;
    virtual void SetAncestorClassName(const QString& Name) = 0;
    virtual QString GetAncestorForm() = 0;
    virtual void RenameForm(const QString& OldName, const QString& NewName) = 0;
    virtual void RenameComponent(const QString& OldName, const QString& NewName) = 0;
    virtual void ValidateFormEdit() = 0;
    // Fields
    virtual QList<TFieldInfo> GetFields() = 0;
    virtual bool FindField(const QString& Name, TFieldInfo& Field) = 0;
    virtual QString GetFieldType(const QString& Name) = 0;
    virtual void SetFieldType(const QString& Name, const QString& TypeName) = 0;
    virtual void InsertField(const QString& Name, const QString& TypeName) = 0;
    // Methods
    virtual QStringList GetMethods(const QString& TypeName) = 0;
    virtual PMethodSymbol FindMethod(const QString& Name) = 0;
    virtual QString GetMethod(const QString& Name) = 0;
    virtual bool MethodExists(const QString& Name) = 0;
    virtual void AddMethods(const QStringList& Names, const QStringList& Headers) = 0;
    virtual void InsertMethod(const QString& Name, const QString& Header) = 0;
    virtual void RenameMethod(const QString& OldName, const QString& NewName) = 0;
    virtual void ShowMethod(const QString& Name) = 0;
    virtual void InsertCall(const QString& MethodName, const QString& Call) = 0;
    virtual void RemoveEmptyMethods() = 0;
    virtual void GetImportedForms(QStringList& Forms) = 0;
    // Class groups
    virtual QString GetClassGroup() = 0;
    virtual void SetClassGroup(const QString& Group) = 0;
    virtual bool HasClassGroup() = 0;
    // The class of the group; empty for none.
    virtual QString GetClassGroupClass() = 0;
};

// What a module handler of the code manager answers for its module: the
// module's sources, whether a project owns it, and its save.
struct IAssociatedModule : IInterface {
    KX_INTERFACE(IAssociatedModule, IInterface, "{3C7A1E52-94D0-4B8F-A26E-0D5B8C1F7E17}");
    virtual QString GetSource() = 0;
    virtual QString GetInterfaceSource() = 0;
    virtual bool IsModuleOwnedByProject(const IPtr<IOTAProject>& Project) = 0;
    virtual void Save() = 0;
};

// The updaters object of a personality.
struct ICreateUpdaters : IInterface {
    KX_INTERFACE(ICreateUpdaters, IInterface, "{74E0A2C6-9B31-4F8D-A5C2-3E6B0D8F1A16}");
    virtual bool CanHandleFile(const QString& FileName) = 0;
    virtual IPtr<IModuleUpdater> CreateModuleUpdater(const IPtr<IModule>& Module) = 0;
    virtual IPtr<IFormUpdater> CreateFormUpdater(const IPtr<IModule>& Module, const QString& FormName) = 0;
    virtual IPtr<IInterface> CreateProjectUpdater(const IPtr<IModule>& Module) = 0;
    virtual IPtr<IInterface> CreateClassUpdater(const IPtr<IModule>& Module) = 0;
};

// The host's base: handles no file and creates nothing.
class ORNITHHOSTCORE_EXPORT TBaseCreateUpdaters : public TInterfacedObject, public ICreateUpdaters {
public:
    KX_INTERFACES(ICreateUpdaters)
    bool CanHandleFile(const QString&) override { return false; }
    IPtr<IModuleUpdater> CreateModuleUpdater(const IPtr<IModule>&) override { return {}; }
    IPtr<IFormUpdater> CreateFormUpdater(const IPtr<IModule>&, const QString&) override { return {}; }
    IPtr<IInterface> CreateProjectUpdater(const IPtr<IModule>&) override { return {}; }
    IPtr<IInterface> CreateClassUpdater(const IPtr<IModule>&) override { return {}; }
};

// Name: what the host's report shows.
ORNITHHOSTCORE_EXPORT void RegisterCreateUpdaters(const IPtr<ICreateUpdaters>& Updaters,
                                                  const QString& Name = QStringLiteral("updaters"));
ORNITHHOSTCORE_EXPORT void UnRegisterCreateUpdaters(const IPtr<ICreateUpdaters>& Updaters);
// RegisterCreateUpdaters, held by a handle; empty for a null object or one
// registered already (that registration stays with whoever made it).
[[nodiscard]] ORNITHHOSTCORE_EXPORT kx::RegistrationHandle
addCreateUpdaters(const IPtr<ICreateUpdaters>& Updaters, const QString& Name = QStringLiteral("updaters"));
// The first registered object (in registration order) that handles the file; null when none does.
ORNITHHOSTCORE_EXPORT IPtr<ICreateUpdaters> CreateUpdatersFor(const QString& FileName);
ORNITHHOSTCORE_EXPORT QList<IPtr<ICreateUpdaters>> RegisteredCreateUpdaters();

// The host's designers and the file extensions (without period) they open.
struct TComponentDesigner {
    QString Name;
    QStringList FileExtensions;
};
ORNITHHOSTCORE_EXPORT void RegisterDesigner(const TComponentDesigner& Designer);
ORNITHHOSTCORE_EXPORT void UnRegisterDesigner(const QString& Name);
ORNITHHOSTCORE_EXPORT QList<TComponentDesigner> Designers();

// A Pascal identifier: a letter or "_", then letters, digits or "_"; not a reserved word.
ORNITHHOSTCORE_EXPORT bool IsValidIdent(const QString& Name);

// A project file entry as the updaters read it: its kind (12: a form held
// in a resource) and the entry's form and class names (item metadata
// "Form" and "DesignClass").  False when the project lists no such file.
struct TProjectFileEntryInfo {
    int Kind = 0;
    QString FormName;
    QString ClassName;
};
ORNITHHOSTCORE_EXPORT bool FindProjectFileEntry(const IPtr<IOTAProject>& Project, const QString& FileName,
                                                TProjectFileEntryInfo& Info);

} // namespace Updaters
