// The Pascal personality's registration: product titles, the personality
// with its services and traits, the New gallery's categories and items,
// the splash-screen and about-box entries and the main-form hooks; the
// component creator base that the framework packages derive from; the
// traits object.
#pragma once

#include "ornithworkbench/Export.h"

#include "hostdesign/Gallery.h"
#include "hostdesign/PersonalityTraitsIntf.h"
#include "ornithhostcore/ProjectTraits.h"

#include <QHash>
#include <QImage>

// A forward declaration is enough here because QWidget appears only as a pointer parameter of
// HideDesktopFormOptionsMenu. A caller that passes a derived form must include that form's own
// header, or the conversion to QWidget* does not compile.
class QWidget;

namespace PasReg {

// Unit state (filled by initialization, cleared by finalization).
ORNITHWORKBENCH_EXPORT extern QString ProductTitle;
// These titles are mutable globals shared with other packages, so read them at the moment of use.
// A copy taken in another file's static initializer would hold the value from before
// initialization() ran.
ORNITHWORKBENCH_EXPORT extern QString CommercialProductTitle;
ORNITHWORKBENCH_EXPORT extern QString ProductDisplayName;
ORNITHWORKBENCH_EXPORT extern QString PascalUnitFileFilter;
ORNITHWORKBENCH_EXPORT extern QString VersionedProductTitle;
ORNITHWORKBENCH_EXPORT extern QString VersionedCommercialProductTitle;
ORNITHWORKBENCH_EXPORT extern int AboutEntryIndex;
// A QImage, unlike a QPixmap, may exist before the QGuiApplication does, which matters for a
// variable at namespace scope.
ORNITHWORKBENCH_EXPORT extern QImage AboutImage;
ORNITHWORKBENCH_EXPORT extern QImage AboutBanner;

// The sixteen trait ids the traits object is registered under, in order.
ORNITHWORKBENCH_EXPORT QList<TGUID> PersonalityTraitIds();

// ---- gallery items --------------------------------------------------------------

class ORNITHWORKBENCH_EXPORT TNewUnit : public TCreatorTemplate {
public:
    // The answer depends on the project passed in, so it can change whenever the active project
    // does and should not be kept by the caller. TNewUnit, TNewComponent and TNewThread override
    // this; the data module and text file items leave the decision to their base classes.
    bool IsVisible(const IPtr<IOTAProject>& ActiveProject) override;
    // Returns a creator and not a finished module: the item only says how the unit is to be made,
    // and the caller shares ownership of the creator through the IPtr.
    IPtr<IOTAModuleCreator> GetModuleCreator() override;
};

// Unlike the neighbouring items, this one overrides Execute() and supplies no module creator of
// its own. Code that handles gallery items by asking for GetModuleCreator() gets only the base
// class's answer here, so the item has to be run through Execute().
class ORNITHWORKBENCH_EXPORT TNewComponent : public TCreatorTemplate {
public:
    bool IsVisible(const IPtr<IOTAProject>& ActiveProject) override;
    void Execute() override;
};

class ORNITHWORKBENCH_EXPORT TNewThread : public TCreatorTemplate {
public:
    bool IsVisible(const IPtr<IOTAProject>& ActiveProject) override;
    IPtr<IOTAModuleCreator> GetModuleCreator() override;
};

class ORNITHWORKBENCH_EXPORT TNewOrnithDataModule : public TCreatorTemplate {
public:
    // With no IsVisible() override beside it, a rule about which projects may offer this item
    // would have to be added here; at present the base class decides.
    IPtr<IOTAModuleCreator> GetModuleCreator() override;
};

// The base is TProjectFormTemplate and not TCreatorTemplate, so everything except the module
// creator follows the project-form template's behaviour. A change to TCreatorTemplate does not
// reach this item by way of the other items' base.
class ORNITHWORKBENCH_EXPORT TNewInheritedOrnithDataModule : public TProjectFormTemplate {
public:
    IPtr<IOTAModuleCreator> GetModuleCreator() override;
};

class ORNITHWORKBENCH_EXPORT TNewTextFile : public TCreatorTemplate {
public:
    IPtr<IOTAModuleCreator> GetModuleCreator() override;
};

// Serves both as an item of its own and as the base of the console and library items, which take
// Personality() from here. It does not override GetProjectCreator(), so the plain application uses
// the creator of TNewProjectItem while the two derived items bring their own.
class ORNITHWORKBENCH_EXPORT TNewPascalApplicationItem : public TNewProjectItem {
public:
    QString Personality() override;
    // The same string is the default ProjectType of the OrnithProject::TOrnithProject constructor,
    // so the two spellings should change together.
    QString ProjectType() override { return QStringLiteral("Application"); }
};

class ORNITHWORKBENCH_EXPORT TNewConsoleApplication : public TNewPascalApplicationItem {
public:
    // This override is what sets the item apart by type: without it a console item would inherit
    // "Application" from the base, even though its project creator is a different one.
    QString ProjectType() override { return QStringLiteral("Console"); }
    IPtr<IOTAProjectCreator> GetProjectCreator() override;
};

class ORNITHWORKBENCH_EXPORT TNewLibrary : public TNewPascalApplicationItem {
public:
    QString ProjectType() override { return QStringLiteral("Library"); }
    IPtr<IOTAProjectCreator> GetProjectCreator() override;
};

// Derives from TNewProjectItem directly, beside the application items and not below them, so it
// needs its own Personality(). A change to the personality in TNewPascalApplicationItem does not
// carry over to packages.
class ORNITHWORKBENCH_EXPORT TNewPackage : public TNewProjectItem {
public:
    QString Personality() override;
    QString ProjectType() override { return QStringLiteral("Package"); }
    IPtr<IOTAProjectCreator> GetProjectCreator() override;
};

// The first free "File<n>.txt" of the start-up folder (counting from 1).
ORNITHWORKBENCH_EXPORT QString FirstFreeTextFileName();

// ---- component creator ----------------------------------------------------------

class ORNITHWORKBENCH_EXPORT TPascalComponentCreator : public TInterfacedObject, public IFrameworkComponentCreator {
public:
    KX_INTERFACES(IFrameworkComponentCreator)
    TPascalComponentCreator();
    // Framework packages derive from this class, so an object may be destroyed through a base
    // pointer; the virtual destructor makes the derived part go first and this part after it.
    ~TPascalComponentCreator() override;

    // The class's own virtual methods, in slot order.
    virtual TGUID GetPackagesCallbackIdV();
    // A framework package must implement four methods before its creator can be instantiated: this
    // one, GetCaptionV, GetComponentsCallbackIdV and GetClassGroup. GetPackagesCallbackIdV is not
    // pure and may be left as it is. Packages are compiled against this table of virtual methods,
    // so adding, removing or moving one means rebuilding every package that derives from the
    // class.
    virtual IPtr<IInterface> CreateComponentV(const QString& A, const QString& B, const QString& C,
                                              const QString& D) = 0;
    // A separate virtual method from GetCaption() below, despite the likeness of the names. A
    // derived class that overrides only GetCaption() stays abstract, and one that overrides this
    // method leaves GetCaption() untouched. The same holds for the other pairs that differ by the
    // final V.
    virtual QString GetCaptionV() = 0;
    virtual TGUID GetComponentsCallbackIdV() = 0;
    // A class reference: the class's name.
    virtual QString GetClassGroup() = 0;

    // IFrameworkComponentCreator
    IPtr<IInterface> CreateComponent(const QString& A, const QString& B, const QString& C, const QString& D) override;
    // The names come back through the caller's own list, so the caller keeps ownership of it and
    // nothing is returned to release.
    void GetRegisteredComponents(QStringList& List) override;
    QString GetUnitFromComponent(const QString& ClassName) override;
    QString GetFileFilter() override;
    QString GetCaption() override;
    QString GetPackageExtension() override;
    QString GetProjectFilter() override;
    TGUID GetComponentsCallbackId() override;
    TGUID GetPackagesCallbackId() override;
    QString GetPersonality() override;
    QString GetPlatform() override;
};

// ---- traits ---------------------------------------------------------------------

struct TFileAssociationData {
    // The initializers below also describe a missing entry: QHash::value() returns a default-built
    // record for an absent key, which here means empty strings, TypeId 0, IconIndex -1 and Icon 0.
    QString Extension;
    QString Description;
    int TypeId = 0;
    // Starts at -1 and not 0, so that a record which never sets an index cannot be mistaken for
    // one that uses the first icon.
    int IconIndex = -1;
    // A bare number that owns nothing. The images behind the handles are held in icons_ of the
    // traits object, so a handle must not be used after that object is gone, and copying this
    // record does not extend its life.
    quintptr Icon = 0;
    QString IconModule;
};

// One object answers for eighteen interfaces but is registered under sixteen ids, so implementing
// an interface here does not by itself make it reachable by id. The base list and the
// KX_INTERFACES list name the same interfaces and must be kept in step. The file associations are
// built on demand by ensureMap(); order_ stands beside the hash because QHash iterates in no fixed
// order.
class ORNITHWORKBENCH_EXPORT TPascalPersonalityTraits : public TInterfacedObject,
                                                        public IFileAssociationTrait,
                                                        public IProjectSupportsDeploymentTrait,
                                                        public IDebugInfoTrait,
                                                        public IProjectOutputsTrait,
                                                        public IProjectNamingTrait,
                                                        public ICreatePackageTrait,
                                                        public ILegacyExtensionsTrait,
                                                        public IInstallPackagesTrait,
                                                        public IActivePersonalityIconTrait,
                                                        public ICompilerEnvOptionsTrait,
                                                        public IViewMenuToggleFormUnitItemTrait,
                                                        public IInheritedFormCreator,
                                                        public IDBKDebuggerTrait,
                                                        public IDebuggerTrait,
                                                        public IModuleCreatorTrait,
                                                        public IProjectCreationTrait,
                                                        public IExtensionsTrait,
                                                        public IModulesCreatorFunctionsTrait {
public:
    KX_INTERFACES(IFileAssociationTrait, IProjectSupportsDeploymentTrait, IDebugInfoTrait, IProjectOutputsTrait,
                  IProjectNamingTrait, ICreatePackageTrait, ILegacyExtensionsTrait, IInstallPackagesTrait,
                  IActivePersonalityIconTrait, ICompilerEnvOptionsTrait, IViewMenuToggleFormUnitItemTrait,
                  IInheritedFormCreator, IDBKDebuggerTrait, IDebuggerTrait, IModuleCreatorTrait, IProjectCreationTrait,
                  IExtensionsTrait, IModulesCreatorFunctionsTrait)
    TPascalPersonalityTraits();
    ~TPascalPersonalityTraits() override;
    // How many times the association map was built (once at most).
    int MapBuilds() const { return mapBuilds_; }

    // IFileAssociationTrait
    void GetExtensions(QStringList& List) override;
    QString GetDescription(const QString& Ext) override;
    int GetTypeId(const QString& Ext) override;
    int GetIconIndex(const QString& Ext) override;
    quintptr GetIcon(const QString& Ext) override;
    QString GetIconModule(const QString& Ext) override;
    // IProjectSupportsDeploymentTrait
    bool SupportsDeployment() override { return true; }
    bool SupportsDeploymentView() override { return true; }
    bool ProjectSupportsDeployment(const IPtr<IInterface>& Project) override;
    // IDebugInfoTrait
    void SetDebugInformation(const IPtr<IInterface>& Project, const QVariant& Value) override;
    void GetDebugInformation(const IPtr<IInterface>& Project, QVariant& Value) override;
    void SetDebugInfoInExe(const IPtr<IInterface>& Project, const QVariant& Value) override;
    void GetDebugInfoInExe(const IPtr<IInterface>& Project, QVariant& Value) override;
    // IProjectOutputsTrait
    void UpdateOutputs() override {}
    // IProjectNamingTrait
    void ValidateProjectName(const IPtr<IInterface>& Project, const QString& Name) override;
    // ICreatePackageTrait
    void CreatePackage(const QString& Name) override;
    // ILegacyExtensionsTrait
    void GetLegacyProjectExtensions(QStringList& List) override;
    void GetLegacyPackageExtensions(QStringList& List) override;
    // IInstallPackagesTrait
    void InstallPackages() override;
    // IActivePersonalityIconTrait
    QImage GetLargeImage() override { return {}; }
    QImage GetSmallImage() override;
    QString GetDisplayName() override;
    // ICompilerEnvOptionsTrait
    void* GetLibraryOptionsChangedEvent() override;
    QString GetOption(int Index, const QString& Platform) override;
    void SetOption(int Index, const QString& Platform, const QString& Value) override;
    // IViewMenuToggleFormUnitItemTrait
    bool GetEnabled() override;
    QString GetCaption() override { return QStringLiteral("To&ggle Form/Unit"); }
    void Execute() override;
    // IInheritedFormCreator
    QString GetInheritFormsCategory() override;
    QString GetInheritUserControlsCategory() override;
    // IDBKDebuggerTrait
    int GetLanguage() override { return 0; }
    int GetDefaultLangExceptionCount() override { return 5; }
    void GetDefaultLangException(int Index, TLangException& Entry) override;
    QString GetDebugSearchPath(const IPtr<IInterface>& Project) override;
    QString GetExtraText() override { return {}; }
    QString GetDebugFileFilter() override;
    // IDebuggerTrait
    QString GetDefaultDebugger(const QString& Platform) override;
    // IModuleCreatorTrait
    IPtr<IOTAProjectCreator> GetProjectCreator(const QString& Kind, const IPtr<IInterface>& Source) override;
    IPtr<IOTAModuleCreator> GetModuleCreator(const QString& Kind, const IPtr<IInterface>& Source) override;
    // IProjectCreationTrait (not registered for this object)
    IPtr<IInterface> NewProject(const IPtr<IInterface>&, const QString&) override { return {}; }
    IPtr<IInterface> OpenProject(const QString&, const TProjectDocument&, const QString&, const QString&) override
    {
        // An empty pointer, as from NewProject() above: this object makes and opens no projects.
        // That work belongs to OrnithProject::TOrnithProjectCreationTrait, so code that reaches
        // this method through the interface must be ready for a null result.
        return {};
    }
    // IExtensionsTrait
    QString GetSourceExtension() override { return QStringLiteral(".pas"); }
    QString GetHeaderExtension() override { return {}; }
    QString GetCompiledUnitExtension(const QString&) override { return QStringLiteral(".ocu"); }
    QString GetFormExtension() override { return QStringLiteral(".ofm"); }
    QString GetProjectExtension() override;
    QString GetProgramExtension() override { return QStringLiteral(".opr"); }
    QString GetPackageExtension() override { return QStringLiteral(".opk"); }
    QString GetWidePackageExtension() override { return QStringLiteral(".opkw"); }
    QString GetPackageSourceExtension() override { return QStringLiteral(".opk"); }
    QString GetFileExtension(const QString& FileName) override;
    QString GetPackageSymbolExtension(const QString&) override { return QStringLiteral(".ocp"); }
    QString GetContainsFilter(const QString&) override;
    QString GetOutputExtension(const QString& Platform) override;
    // IModulesCreatorFunctionsTrait
    void DefaultModuleNames(QString& FileName, QString& FormName, QString& BaseName, unsigned char Kind,
                            QString& UnitName, QString& Cleared) override;
    IPtr<IOTAModuleCreator> NewUnitCreator(const QString& FileName) override;
    IPtr<IOTAModuleCreator> NewFormCreator(const QString& FileName, const QString& FormName,
                                           const QString& Ancestor) override;
    IPtr<IOTAModuleCreator> NewTextCreator(const QString& FileName) override;
    IPtr<IOTAProjectCreator> NewApplicationCreator(const QString& FileName) override;
    IPtr<IOTAProjectCreator> NewLibraryCreator(const QString& FileName) override;
    IPtr<IOTAProjectCreator> NewConsoleCreator(const QString& FileName) override;
    IPtr<IOTAProjectCreator> NewPackageCreator(const QString& FileName) override;
    IPtr<IOTAProjectCreator> NewPackageSourceCreator(const QStringList& PackageInfo) override;
    int Reserved() override { return 0; }

private:
    void ensureMap();
    QImage FSmallImage;
    QHash<QString, TFileAssociationData> FFileAssociationMap;
    QList<QString> order_;
    QList<QImage> icons_; // kept alive for the handles handed out
    int mapBuilds_ = 0;
};

// The Pascal personality's extension list of new project files.
inline const QString sProjectExtensionList = QStringLiteral(".kpxproj;.oproj;.opr;.opk;.cvproj");

// Unit entry points.
ORNITHWORKBENCH_EXPORT void initialization();
// An ordinary function despite its name: C++ does not run it at unload, so the package has to call
// it, and only once nothing reads the titles and images any more.
ORNITHWORKBENCH_EXPORT void finalization();
// The namespaces OrnithProject and OrnithStructuralHighlighting each declare an IDERegister() and
// a finalization() too. Qualify the call, since a using directive for two of them makes the bare
// name ambiguous.
ORNITHWORKBENCH_EXPORT void IDERegister();
// Neither this hook nor OrnithPostDestroy() takes an argument or returns anything, so whatever the
// two need to share has to live at unit level.
ORNITHWORKBENCH_EXPORT void OrnithPostCreate();
ORNITHWORKBENCH_EXPORT void OrnithPostDestroy();
// The form is passed as a plain pointer, so the signature transfers no counted ownership, unlike
// the IPtr parameters used elsewhere in this header.
ORNITHWORKBENCH_EXPORT void HideDesktopFormOptionsMenu(QWidget* Form);

} // namespace PasReg
