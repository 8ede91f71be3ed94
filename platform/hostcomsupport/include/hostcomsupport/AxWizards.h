// The host's ActiveX and COM+ gallery bases (units Axnew, Compluseventbase,
// Subscriptionbase): the wizard dialog's further answers, the bases a
// personality subclasses to choose its source creators, the names and
// descriptions of the gallery items, and the import-component pieces (the
// trait interfaces, the import wizard, the unit generator hook, opening a
// file in the IDE).  No COM is involved.
#pragma once

#include "hostcomsupport/ComWizards.h"
#include "hostdesign/KestrixWizards.h"

#include <QString>
#include <QStringList>

// ---- the wizard dialog's further answers --------------------------------------------

// What the ActiveX dialogs collect beyond the COM object dialog.
struct IAxWizard : IComWizard {
    KX_INTERFACE(IAxWizard, IComWizard, "{4C0E8B2A-6D13-4F57-9A21-7B3E5D9C0F18}");
    virtual QString Description() = 0;
    virtual QString ImplementedInterfaces() = 0;
    virtual bool MarkOleAutomation() = 0;
    // The COM object dialog: an automation-compatible object was chosen.
    virtual bool AutomationObject() = 0;
    virtual bool Licensed() = 0;
    virtual int ToolboxBitmapId() = 0;
    // The wrapped Loom control of an ActiveX control and its unit.
    virtual QString LoomClassName() = 0;
    virtual QString LoomUnit() = 0;
    virtual QString CoClassName() = 0;
    virtual bool AboutBox() = 0;
    // The Active Server Object choices.
    virtual bool ObjectContext() = 0;
    virtual bool TestPage() = 0;
};

// A dialog that works with the project's type library; it lets the item
// rename the class.
struct ITypeLibComWizard : IAxWizard {
    KX_INTERFACE(ITypeLibComWizard, IAxWizard, "{E6B82DC9-3A16-495C-B4E3-E06722570626}");
    virtual void SetClassName(const QString& Name) = 0;
};

// A dialog holding the answers (what the host's dialogs would collect);
// it offers ITypeLibComWizard only when TypeLibrary is set.
class HOSTCOMSUPPORT_EXPORT TAxWizardDialog : public TInterfacedObject, public ITypeLibComWizard {
public:
    HResult QueryInterface(const TGUID& iid, void** obj) override;
    std::int32_t _AddRef() override { return addRefImpl(); }
    std::int32_t _Release() override { return releaseImpl(); }

    bool TypeLibrary = false;
    int Result = 1;
    QString Title, ObjectLabel, Desc, Class, Inst = QStringLiteral("ciMultiInstance"),
                                             Threading = QStringLiteral("tmApartment");
    QString Interfaces, LoomClass, LoomUnitName, CoClass;
    bool Events = false, OleAutomation = false, Automation = false, License = false, About = false, Context = false,
         Page = false;
    int HelpContext = 0, BitmapId = 1;

    void SetTitle(const QString& v) override { Title = v; }
    void SetObjectLabel(const QString& v) override { ObjectLabel = v; }
    void SetHelpContext(int v) override { HelpContext = v; }
    void SetDescription(const QString& v) override { Desc = v; }
    int ShowModal() override { return Result; }
    QString ClassName() override { return Class; }
    QString Instancing() override { return Inst; }
    QString ThreadingModel() override { return Threading; }
    bool GenerateEvents() override { return Events; }
    QString TransactionModel() override { return {}; }
    QString Description() override { return Desc; }
    QString ImplementedInterfaces() override { return Interfaces; }
    bool MarkOleAutomation() override { return OleAutomation; }
    bool AutomationObject() override { return Automation; }
    bool Licensed() override { return License; }
    int ToolboxBitmapId() override { return BitmapId; }
    QString LoomClassName() override { return LoomClass; }
    QString LoomUnit() override { return LoomUnitName; }
    QString CoClassName() override { return CoClass; }
    bool AboutBox() override { return About; }
    bool ObjectContext() override { return Context; }
    bool TestPage() override { return Page; }
    void SetClassName(const QString& Name) override { Class = Name; }
};

// ---- what the ActiveX items collect -------------------------------------------------

struct TAxWizardData {
    QString Description;
    QString ImplementedInterfaces;
    bool UseTypeLibrary = false;
    bool MarkOleAutomation = false;
    bool AutomationObject = false;
    bool Licensed = false;
    int ToolboxBitmapId = 1;
    QString LoomClassName, LoomUnit, CoClassName;
    bool AboutBox = false;
    bool ObjectContext = false;
    bool TestPage = false;
};

// The host's default name of a new COM class (the item adds digits).
inline const QString sDefaultComClassName = QStringLiteral("CoClass");

// ---- the gallery bases ----------------------------------------------------------------

// An item that makes a unit from the ActiveX dialogs: the COM steps, the
// further answers collected, and a second unit (the about box) when asked.
class HOSTCOMSUPPORT_EXPORT TAxGalleryItem : public TComGalleryItem {
public:
    // Forgets the answers of the previous run, then the host's dialog.
    void ShowExpert() override;
    void CollectData() override;
    void CreateUnit() override;
    // The about-box unit of a control or form; null for none.
    virtual IPtr<IOTAModuleCreator> GetAboutUnitCreator() { return {}; }
    TAxWizardData AxData;
    IPtr<IOTAModuleCreator> LastAboutCreator;
};

// An item that makes a project (or nothing) instead of a unit.
class HOSTCOMSUPPORT_EXPORT TComProjectGalleryItem : public TComGalleryItem {
public:
    virtual IPtr<IOTAProjectCreator> GetProjectCreator() { return {}; }
    // BeginWizard, the project creator handed to the host (without one the
    // host's default), EndWizard.
    void Execute() override;
    // The host's default without a creator.
    virtual void DefaultProject() {}
    IPtr<IOTAProjectCreator> LastProjectCreator;
};

// A type library for the active project (the host's default: one is made
// when the project has none).
class HOSTCOMSUPPORT_EXPORT TNewTypeLibrary : public TComProjectGalleryItem {
public:
    void DefaultProject() override;
};
class HOSTCOMSUPPORT_EXPORT TNewActiveXLibrary : public TComProjectGalleryItem {};

class HOSTCOMSUPPORT_EXPORT TNewComObject : public TAxGalleryItem {
public:
    // A file name made from the class name when one was taken, else the host's.
    QString CreateUniqueFileName() override;
    // The host's unique unit file name for a class name.
    QString CreateUniqueFileName(const QString& ClassName);
};
class HOSTCOMSUPPORT_EXPORT TNewAutoObject : public TAxGalleryItem {};
class HOSTCOMSUPPORT_EXPORT TNewActiveForm : public TAxGalleryItem {};
class HOSTCOMSUPPORT_EXPORT TNewPropertyPage : public TAxGalleryItem {};
class HOSTCOMSUPPORT_EXPORT TNewASPObject : public TAxGalleryItem {};
class HOSTCOMSUPPORT_EXPORT TNewComPlusEventBase : public TAxGalleryItem {};
class HOSTCOMSUPPORT_EXPORT TNewSubscriptionObject : public TAxGalleryItem {};
class HOSTCOMSUPPORT_EXPORT TNewActiveControl : public TAxGalleryItem {};

// The miscellaneous ActiveX flags of a Loom control class, joined by the
// operator Op ("or"); "0" for a class the host knows nothing special of.
HOSTCOMSUPPORT_EXPORT QString GetMiscFlags(const QString& LoomClassName, const QString& Op);

// ---- the gallery texts (resource strings of the COM support package) ---------------

namespace ComConst {
HOSTCOMSUPPORT_EXPORT extern const QString STypeLibraryWizardName, STypeLibraryWizardDescription;
HOSTCOMSUPPORT_EXPORT extern const QString SActiveXLibraryWizardName, SActiveXLibraryWizardDescription;
HOSTCOMSUPPORT_EXPORT extern const QString SComObjectWizardName, SComObjectWizardDescription;
HOSTCOMSUPPORT_EXPORT extern const QString SAutoObjectWizardName, SAutoObjectWizardDescription;
HOSTCOMSUPPORT_EXPORT extern const QString SActiveFormWizardName, SActiveFormWizardDescription;
HOSTCOMSUPPORT_EXPORT extern const QString SPropertyPageWizardName, SPropertyPageWizardDescription;
HOSTCOMSUPPORT_EXPORT extern const QString SActiveServerObjectWizardName, SActiveServerObjectWizardDescription;
HOSTCOMSUPPORT_EXPORT extern const QString SComPlusEventObjectWizardName, SComPlusEventObjectWizardDescription;
HOSTCOMSUPPORT_EXPORT extern const QString SComPlusSubscriptionObjectWizardName,
    SComPlusSubscriptionObjectWizardDescription;
HOSTCOMSUPPORT_EXPORT extern const QString SActiveXControlWizardName, SActiveXControlWizardDescription;
// Tlbconst: a change of the SafeCall mapping applies to new projects only.
HOSTCOMSUPPORT_EXPORT extern const QString sNoChangeUntilNewProject;
// Appconst: the IDE services are missing.
HOSTCOMSUPPORT_EXPORT extern const QString SNoIDEServices;
} // namespace ComConst

// ---- import of type libraries and assemblies ----------------------------------------

// The wizard of the import-component dialog (IMrWizard: the host's
// page-graph wizards, hostdesign/KestrixWizards.h).
class HOSTCOMSUPPORT_EXPORT TImportComponentWizard : public TInterfacedObject, public IMrWizard {
public:
    KX_INTERFACES(IMrWizard)
    QString GetWizardName() override { return QStringLiteral("Import Component"); }
};

// The declaration writers the import takes per personality.
struct TDTLWriterClass {
    QString Name;
};
HOSTCOMSUPPORT_EXPORT extern const TDTLWriterClass TPasDTLWriter;

struct IImportComponentTrait : IInterface {
    KX_INTERFACE(IImportComponentTrait, IInterface, "{E23C08A1-5D7E-4A7D-BC31-E0032C2CCC73}");
    virtual IPtr<IMrWizard> GetMrWizard() = 0;
    virtual QString GetCaption() = 0;
    virtual QString GetPersonality() = 0;
    virtual QString GetProjectExtension() = 0;
    virtual QString GetPackageExtension() = 0;
    virtual QString GetProjectFilter() = 0;
    virtual TGUID GetCallbackId() = 0;
    virtual QString GetPlatform() = 0;
};
struct IImportTypeLibrary : IInterface {
    KX_INTERFACE(IImportTypeLibrary, IInterface, "{BEC32B3E-D65B-485C-9609-74B0F5E9FD9C}");
    // The opened unit, or null when nothing was generated.
    virtual IPtr<IInterface> ImportTLB(const QString& TypeLibName, const QString& FilePath, const QString& PalettePage,
                                       bool ControlOnly, const QStringList& ClassNames) = 0;
    virtual IPtr<IInterface> ImportAssembly(const QString& FileName, const QString& FilePath,
                                            const QString& PalettePage) = 0;
};
struct ITypelibTrait : IInterface {
    KX_INTERFACE(ITypelibTrait, IInterface, "{5203E158-A29F-4628-A684-1A9F56223C8D}");
    virtual const TDTLWriterClass* GetDTLWriter() = 0;
};

// The host's unit generator of imports (unit Ocxgen): the file it wrote,
// empty when it wrote none.  Without ClassNames, flag and personality it
// imports an assembly.
struct TOcxGenRequest {
    QString Library, Folder, PalettePage;
    QStringList ClassNames;
    bool ControlOnly = false;
    QString Personality;
};
HOSTCOMSUPPORT_EXPORT QString CreateUnit(const TOcxGenRequest& Request);
// Opens a file in the IDE's editor (Show: bring it up); the module (its
// buffer), null when the file cannot be read.
HOSTCOMSUPPORT_EXPORT IPtr<IInterface> OpenFile(const QString& FileName, bool Show);

namespace kx {
// Tests: what the generator does.
HOSTCOMSUPPORT_EXPORT std::function<QString(const TOcxGenRequest&)>& ocxGenerator();
} // namespace kx
