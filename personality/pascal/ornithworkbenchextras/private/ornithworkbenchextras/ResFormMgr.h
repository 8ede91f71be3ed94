// Updaters for forms held in a resource of the project (project entries of
// kind 12): the form designer still asks them for source changes; every
// change that would need source is refused with one message, every query
// gets a neutral answer.  Forms whose entry is of another kind are
// editable: the refused operations then do nothing.
#pragma once

#include "ornithworkbenchextras/Export.h"

#include "ornithhostcore/Updaters.h"

namespace ResFormMgr {

ORNITHWORKBENCHEXTRAS_EXPORT extern const QString sModificationNotAllowed;
// The project entry kind of a form held in a resource.
inline constexpr int ResourceFormEntryKind = 12;

class ORNITHWORKBENCHEXTRAS_EXPORT TResourceFormUpdaters : public Updaters::TBaseCreateUpdaters {
public:
    // True when the extension is "." and a file extension that a registered
    // designer reports (without regard to case).
    bool CanHandleFile(const QString& FileName) override;
    IPtr<Updaters::IModuleUpdater> CreateModuleUpdater(const IPtr<Updaters::IModule>& Module) override;
    IPtr<Updaters::IFormUpdater> CreateFormUpdater(const IPtr<Updaters::IModule>& Module,
                                                   const QString& FormName) override;
};

class TResourceFormUpdater : public TInterfacedObject, public Updaters::IFormUpdater {
public:
    KX_INTERFACES(Updaters::IFormUpdater)
    TResourceFormUpdater(const IPtr<Updaters::IModule>& Module, const QString& FormName);

    // The module's project (its designer's, else the active project) lists
    // the module's file as a form held in a resource.
    bool IsResForm();

    // IUpdater
    void Validate() override {}
    bool SourceIsValid() override { return true; }
    void Modified() override {}
    bool GetReadOnly() override { return true; }
    bool GetIsEditable() override { return !IsResForm(); }
    void ModuleClosed() override {}
    // IModuleUpdater
    QString GetModuleName() override;
    QString GetModuleTab() override { return GetModuleName(); }
    void SetModuleName(const QString&) override { Refuse(); }
    void EnsureUnitsUsed(const QStringList&) override {}
    void FilterUsedUnits(QStringList&) override {}
    void GetUsedInterfaceUnits(QStringList&) override {}
    void GetUsedImplementationUnits(QStringList&) override {}
    void GetUsedPackages(QStringList&) override {}
    void GetAdditionalFiles(QStringList&) override {}
    void ImportUnit(const QString&) override;
    bool Imports(const QString&) override { return true; }
    QString HasForm() override;
    bool ShowSource() override { return !IsResForm(); }
    bool HasCompanionFile() override { return false; }
    QString GetCompanionFileName() override { return {}; }
    bool ClassHasGlobalVar(const QString&) override { return false; }
    bool ValidateIdent(const QString& Name) override { return Updaters::IsValidIdent(Name); }
    // IFormUpdater
    QString GetFormName() override { return FFormName; }
    QString GetFormClassName() override { return QStringLiteral("T") + FFormName; }
    QString GetAncestorClassName() override;
    void SetAncestorClassName(const QString&) override {}
    QString GetAncestorForm() override;
    void RenameForm(const QString&, const QString&) override { Refuse(); }
    void RenameComponent(const QString&, const QString&) override { Refuse(); }
    void ValidateFormEdit() override;
    QList<Updaters::TFieldInfo> GetFields() override { return {}; }
    bool FindField(const QString&, Updaters::TFieldInfo&) override { return false; }
    QString GetFieldType(const QString&) override { return {}; }
    void SetFieldType(const QString&, const QString&) override { Refuse(); }
    void InsertField(const QString&, const QString&) override {}
    QStringList GetMethods(const QString&) override { return {}; }
    Updaters::PMethodSymbol FindMethod(const QString&) override;
    QString GetMethod(const QString&) override { return {}; }
    bool MethodExists(const QString&) override { return false; }
    void AddMethods(const QStringList&, const QStringList&) override { Refuse(); }
    void InsertMethod(const QString&, const QString&) override { Refuse(); }
    void RenameMethod(const QString&, const QString&) override { Refuse(); }
    void ShowMethod(const QString&) override { Refuse(); }
    void InsertCall(const QString&, const QString&) override {}
    void RemoveEmptyMethods() override {}
    void GetImportedForms(QStringList&) override {}
    QString GetClassGroup() override { return {}; }
    void SetClassGroup(const QString&) override {}
    bool HasClassGroup() override { return false; }
    QString GetClassGroupClass() override { return {}; }

private:
    // Raises the message for a resource form; nothing otherwise.
    void Refuse();
    bool Entry(Updaters::TProjectFileEntryInfo& Info);

    IPtr<Updaters::IModule> FModule;
    IPtr<Updaters::IFormModule> FFormModule;
    QString FFormName;
};

// The stub method FindMethod answers (made by IDERegister).
Updaters::PMethodSymbol StubMethod();

ORNITHWORKBENCHEXTRAS_EXPORT void IDERegister();
ORNITHWORKBENCHEXTRAS_EXPORT void finalization();

} // namespace ResFormMgr
