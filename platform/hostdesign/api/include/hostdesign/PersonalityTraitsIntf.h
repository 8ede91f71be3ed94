// The interfaces of the personalities' traits.  Header-only;
// hostdesign/PersonalityTraits.h (hostdesignproject) includes this header.
#pragma once

#include "hostdesign/GalleryIntf.h"
#include "rtl/Interfaces.h"

#include <QImage>
#include <QStringList>
#include <QVariant>

// These interfaces let the host put questions and jobs to a personality's object without knowing
// its class. Such an object is registered for a personality under a trait id with
// IOTAPersonalityServices::AddPersonalityTrait and fetched with GetTrait, which answers null when
// there is none, so a caller must test the result before use. Answers come back as values, as
// creators the host then works with, or through reference arguments that belong to the caller.
// Projects are passed as plain IInterface references, so a trait must query them for the interface
// it needs.
struct IFileAssociationTrait : IInterface {
    KX_INTERFACE(IFileAssociationTrait, IInterface, "{F3D1BA5A-2F0F-4A44-A400-7B2E39927F1C}");
    // The trait writes into the caller's list, so what the list holds on entry matters; pass an
    // empty one to see this trait's extensions alone.
    virtual void GetExtensions(QStringList& List) = 0;
    virtual QString GetDescription(const QString& Ext) = 0;
    virtual int GetTypeId(const QString& Ext) = 0;
    virtual int GetIconIndex(const QString& Ext) = 0;
    // The icon travels as a pointer-sized number, so the type does not tell who releases it;
    // caller and trait must agree on that.
    virtual quintptr GetIcon(const QString& Ext) = 0;
    virtual QString GetIconModule(const QString& Ext) = 0;
};

// Two of the questions take no argument and concern the personality as a whole; the third is about
// one given project, so a general yes does not settle the answer for that project.
struct IProjectSupportsDeploymentTrait : IInterface {
    KX_INTERFACE(IProjectSupportsDeploymentTrait, IInterface, "{E58E526C-3D36-4D3D-A2FF-F8D153569F29}");
    virtual bool SupportsDeployment() = 0;
    virtual bool SupportsDeploymentView() = 0;
    virtual bool ProjectSupportsDeployment(const IPtr<IInterface>& Project) = 0;
};

// Holds two separate settings, each with its own setter and getter. QVariant leaves the value's
// type to the personality, and the getters write into the caller's variable: pass a fresh QVariant
// and test isValid() to see whether a value was written.
struct IDebugInfoTrait : IInterface {
    KX_INTERFACE(IDebugInfoTrait, IInterface, "{92638C0A-8A6A-44B1-90D5-57DB85B28E63}");
    virtual void SetDebugInformation(const IPtr<IInterface>& Project, const QVariant& Value) = 0;
    virtual void GetDebugInformation(const IPtr<IInterface>& Project, QVariant& Value) = 0;
    virtual void SetDebugInfoInExe(const IPtr<IInterface>& Project, const QVariant& Value) = 0;
    virtual void GetDebugInfoInExe(const IPtr<IInterface>& Project, QVariant& Value) = 0;
};

// The call names no project, so the trait itself has to know whose outputs to bring up to date.
struct IProjectOutputsTrait : IInterface {
    KX_INTERFACE(IProjectOutputsTrait, IInterface, "{4B91815C-9BFC-420B-8339-3DEEAF997683}");
    virtual void UpdateOutputs() = 0;
};

// There is no result to test: a normal return means the name is accepted, and a refusal arrives as
// the exception, so a caller must not go on with the name after catching it.
struct IProjectNamingTrait : IInterface {
    KX_INTERFACE(IProjectNamingTrait, IInterface, "{2018B40E-E405-4165-BD19-17E4A4729658}");
    // Raises EAbort when the name is not allowed for the project.
    virtual void ValidateProjectName(const IPtr<IInterface>& Project, const QString& Name) = 0;
};

// Nothing is answered, so a failure can reach the caller only as an exception.
struct ICreatePackageTrait : IInterface {
    KX_INTERFACE(ICreatePackageTrait, IInterface, "{2956382A-22BC-4E05-8C34-AF5B12771231}");
    virtual void CreatePackage(const QString& Name) = 0;
};

// Project and package extensions are asked for separately, so a caller who wants both has to make
// both calls.
struct ILegacyExtensionsTrait : IInterface {
    KX_INTERFACE(ILegacyExtensionsTrait, IInterface, "{3A3D15E5-8D69-44A6-A33D-08F86ED0DAAE}");
    virtual void GetLegacyProjectExtensions(QStringList& List) = 0;
    virtual void GetLegacyPackageExtensions(QStringList& List) = 0;
};

struct IInstallPackagesTrait : IInterface {
    KX_INTERFACE(IInstallPackagesTrait, IInterface, "{1F6DD372-0D21-42AC-BF84-C40EE1DD5D0C}");
    virtual void InstallPackages() = 0;
};

// An image may be a null QImage, so test isNull() before drawing or scaling it.
struct IActivePersonalityIconTrait : IInterface {
    KX_INTERFACE(IActivePersonalityIconTrait, IInterface, "{BDE2E4F4-9256-442C-BD07-AA1DBA02F663}");
    virtual QImage GetLargeImage() = 0;
    virtual QImage GetSmallImage() = 0;
    virtual QString GetDisplayName() = 0;
};

// Options are addressed by a number together with a platform name, and their values are text. The
// same Index asked for two platforms is two separate queries, and GetOption and SetOption must
// number the options alike.
struct ICompilerEnvOptionsTrait : IInterface {
    KX_INTERFACE(ICompilerEnvOptionsTrait, IInterface, "{9D2392F4-2A5B-44F2-8FE1-A66B14539BA3}");
    // The library-options-changed event object (opaque to callers).
    virtual void* GetLibraryOptionsChangedEvent() = 0;
    virtual QString GetOption(int Index, const QString& Platform) = 0;
    virtual void SetOption(int Index, const QString& Platform, const QString& Value) = 0;
};

// Supplies one menu item's state, text and action through separate calls. The state can change
// between GetEnabled and Execute, so Execute should not count on an earlier answer.
struct IViewMenuToggleFormUnitItemTrait : IInterface {
    KX_INTERFACE(IViewMenuToggleFormUnitItemTrait, IInterface, "{93C28EF9-20A1-45F0-BE77-D063F018F3BE}");
    virtual bool GetEnabled() = 0;
    virtual QString GetCaption() = 0;
    virtual void Execute() = 0;
};

struct IInheritedFormCreator : IInterface {
    KX_INTERFACE(IInheritedFormCreator, IInterface, "{9DD28BC5-B99B-4F6B-9A2E-D11B7A05F298}");
    virtual QString GetInheritFormsCategory() = 0;
    virtual QString GetInheritUserControlsCategory() = 0;
};

// An entry of a language's default exception table: two texts and two numbers.
struct TLangException {
    QString name;
    QString description;
    // Both numbers start at 0, so an entry that was never filled looks like one whose kind and
    // flags really are 0; an empty name helps to tell them apart.
    int kind = 0;
    int flags = 0;
};

// The exception table is read by asking for the count and then for one entry per index.
struct IDBKDebuggerTrait : IInterface {
    KX_INTERFACE(IDBKDebuggerTrait, IInterface, "{46F48162-6B8D-4039-BA66-90FDCCFBC977}");
    virtual int GetLanguage() = 0;
    virtual int GetDefaultLangExceptionCount() = 0;
    // Entry belongs to the caller, who may reuse it from one index to the next. Set all four
    // fields, or values of the previous entry stay in it.
    virtual void GetDefaultLangException(int Index, TLangException& Entry) = 0;
    virtual QString GetDebugSearchPath(const IPtr<IInterface>& Project) = 0;
    virtual QString GetExtraText() = 0;
    virtual QString GetDebugFileFilter() = 0;
};

struct IDebuggerTrait : IInterface {
    KX_INTERFACE(IDebuggerTrait, IInterface, "{DF7FA74B-54FF-4B00-9694-0A2BA2BA38FD}");
    virtual QString GetDefaultDebugger(const QString& Platform) = 0;
};

// Kind selects the creator by text and Source is an untyped object to be queried. The answered
// reference can be null, so test it before handing it on.
struct IModuleCreatorTrait : IInterface {
    KX_INTERFACE(IModuleCreatorTrait, IInterface, "{4483A67A-BF72-40A1-AF2E-0127A9E6CA12}");
    virtual IPtr<IOTAProjectCreator> GetProjectCreator(const QString& Kind, const IPtr<IInterface>& Source) = 0;
    virtual IPtr<IOTAModuleCreator> GetModuleCreator(const QString& Kind, const IPtr<IInterface>& Source) = 0;
};

// Gives the personality's file extensions one by one. Three methods take an argument named Unused
// that callers still have to supply, while GetOutputExtension takes the platform, since the
// output's extension may differ between platforms.
struct IExtensionsTrait : IInterface {
    KX_INTERFACE(IExtensionsTrait, IInterface, "{C1305025-D13E-4E84-9987-6B259B440CC3}");
    virtual QString GetSourceExtension() = 0;
    virtual QString GetHeaderExtension() = 0;
    virtual QString GetCompiledUnitExtension(const QString& Unused) = 0;
    virtual QString GetFormExtension() = 0;
    virtual QString GetProjectExtension() = 0;
    virtual QString GetProgramExtension() = 0;
    virtual QString GetPackageExtension() = 0;
    virtual QString GetWidePackageExtension() = 0;
    virtual QString GetPackageSourceExtension() = 0;
    virtual QString GetFileExtension(const QString& FileName) = 0;
    virtual QString GetPackageSymbolExtension(const QString& Unused) = 0;
    virtual QString GetContainsFilter(const QString& Unused) = 0;
    virtual QString GetOutputExtension(const QString& Platform) = 0;
};

// The New methods answer creators, not finished modules or projects: a creator describes what to
// make, and the making happens when the host uses it.
struct IModulesCreatorFunctionsTrait : IInterface {
    KX_INTERFACE(IModulesCreatorFunctionsTrait, IInterface, "{5FD9C339-64D4-48A0-ABBF-659E68BD58E8}");
    // Default names of a new module (the texts are in and out).
    virtual void DefaultModuleNames(QString& FileName, QString& FormName, QString& BaseName, unsigned char Kind,
                                    QString& UnitName, QString& Cleared) = 0;
    virtual IPtr<IOTAModuleCreator> NewUnitCreator(const QString& FileName) = 0;
    // Three texts stand in a row, so swapped arguments still compile; the order is file, form,
    // ancestor.
    virtual IPtr<IOTAModuleCreator> NewFormCreator(const QString& FileName, const QString& FormName,
                                                   const QString& Ancestor) = 0;
    virtual IPtr<IOTAModuleCreator> NewTextCreator(const QString& FileName) = 0;
    virtual IPtr<IOTAProjectCreator> NewApplicationCreator(const QString& FileName) = 0;
    virtual IPtr<IOTAProjectCreator> NewLibraryCreator(const QString& FileName) = 0;
    virtual IPtr<IOTAProjectCreator> NewConsoleCreator(const QString& FileName) = 0;
    virtual IPtr<IOTAProjectCreator> NewPackageCreator(const QString& FileName) = 0;
    // Unlike its neighbours this takes a list of texts instead of a file name, so caller and trait
    // must agree on the order of the entries.
    virtual IPtr<IOTAProjectCreator> NewPackageSourceCreator(const QStringList& PackageInfo) = 0;
    // Pure virtual like the rest, so an implementer has to define it even though it carries no
    // arguments.
    virtual int Reserved() = 0;
};

// The New Component wizard's view of one framework of a personality.
struct IFrameworkComponentCreator : IInterface {
    KX_INTERFACE(IFrameworkComponentCreator, IInterface, "{30FDDCA8-351A-471D-A444-DF381A7CABA5}");
    // The four texts are told apart by position alone, so the compiler cannot catch a swap.
    virtual IPtr<IInterface> CreateComponent(const QString& A, const QString& B, const QString& C,
                                             const QString& D) = 0;
    virtual void GetRegisteredComponents(QStringList& List) = 0;
    virtual QString GetUnitFromComponent(const QString& ClassName) = 0;
    virtual QString GetFileFilter() = 0;
    virtual QString GetCaption() = 0;
    virtual QString GetPackageExtension() = 0;
    virtual QString GetProjectFilter() = 0;
    // Answers an id, not a callback object: the caller has to find the callback by it. Packages
    // have an id of their own in the next method.
    virtual TGUID GetComponentsCallbackId() = 0;
    virtual TGUID GetPackagesCallbackId() = 0;
    virtual QString GetPersonality() = 0;
    virtual QString GetPlatform() = 0;
};
