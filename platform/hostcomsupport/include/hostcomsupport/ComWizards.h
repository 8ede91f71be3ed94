// The host's COM wizard bases as plain classes: the COM wizard dialog (a
// hook that tests and the host's UI fill), what a wizard collected, the COM
// gallery item with its virtual steps in slot order, the automation-object
// and transactional bases, the wizard list, the type-library start-up
// callbacks, the transaction-services check and the transactional command
// module with its install action.  No COM is involved.
#pragma once

#include "hostcomsupport/Export.h"

#include "hostcore/Registrations.h"
#include "hostdesign/Gallery.h"
#include "loom/Actions.h"
#include "loom/Component.h"
#include "rtl/Interfaces.h"

#include <QString>

#include <functional>
#include <memory>

// The COM wizard dialog (unit Comwizards): its texts and what the user chose.
struct IComWizard : IInterface {
    KX_INTERFACE(IComWizard, IInterface, "{3E7B51A4-9C2D-4F86-A0B3-6D1E8F2C4A57}");
    virtual void SetTitle(const QString& Title) = 0;
    virtual void SetObjectLabel(const QString& Label) = 0;
    virtual void SetHelpContext(int Context) = 0;
    virtual void SetDescription(const QString& Text) = 0;
    // 1 (OK) or 2 (cancelled).
    virtual int ShowModal() = 0;
    virtual QString ClassName() = 0;
    virtual QString Instancing() = 0;
    virtual QString ThreadingModel() = 0;
    virtual bool GenerateEvents() = 0;
    virtual QString TransactionModel() = 0;
};

// A dialog holding the values it answers (what the host's dialog would
// collect); ShowModal answers Result.
class HOSTCOMSUPPORT_EXPORT TComWizardDialog : public TInterfacedObject, public IComWizard {
public:
    KX_INTERFACES(IComWizard)
    QString Title, ObjectLabel, Description;
    int HelpContext = 0;
    int Result = 1;
    QString Class, Inst = QStringLiteral("ciMultiInstance"), Threading = QStringLiteral("tmApartment"),
                   Transaction = QStringLiteral("tmRequiresTransaction");
    bool Events = false;
    void SetTitle(const QString& v) override { Title = v; }
    void SetObjectLabel(const QString& v) override { ObjectLabel = v; }
    void SetHelpContext(int v) override { HelpContext = v; }
    void SetDescription(const QString& v) override { Description = v; }
    int ShowModal() override { return Result; }
    QString ClassName() override { return Class; }
    QString Instancing() override { return Inst; }
    QString ThreadingModel() override { return Threading; }
    bool GenerateEvents() override { return Events; }
    QString TransactionModel() override { return Transaction; }
};

// The host's dialog for a kind of COM object and a personality; null when
// the host has none (then the wizard is cancelled).
HOSTCOMSUPPORT_EXPORT IPtr<IComWizard> CreateExpert(int Kind, const QString& Personality);

// What a wizard collected.
struct TComWizardData {
    QString ClassName;
    QString Instancing = QStringLiteral("ciMultiInstance");
    QString ThreadingModel = QStringLiteral("tmApartment");
    QString TransactionModel;
    bool GenerateEvents = false;
};

// The host's COM gallery item.  Execute runs the steps: BeginWizard,
// StartWizard, ShowExpert; when a dialog remains: CollectData, CreateUnit
// (CreateUniqueFileName, CustomizeCoClass, GetUnitCreator, handed to the
// host) and EndWizard.
class HOSTCOMSUPPORT_EXPORT TComGalleryItem {
public:
    TComGalleryItem();
    virtual ~TComGalleryItem();

    // The virtual steps, in slot order (Create is the constructor).
    virtual void BeginWizard() {}
    virtual void EndWizard() {}
    virtual void StartWizard() {}
    virtual QString GetInfo() { return Name; }
    // The default: the host's dialog for Kind, shown modally; the dialog
    // is dropped (nothing is made) unless it answers OK (1).
    virtual void ShowExpert();
    virtual void CollectData();
    virtual void CreateUnit();
    virtual IPtr<IOTAModuleCreator> GetUnitCreator() { return {}; }
    virtual QString CreateUniqueFileName();
    // Adds the coclass and its default interface "I" + class name (derived
    // from GetParentInterface) to the active project's type library.
    virtual void CustomizeCoClass();
    virtual QString GetParentInterface() { return QStringLiteral("IDispatch"); }

    virtual void Execute();

    // Identity.
    QString IDString, Page, Name, Comment, Icon, Personality, Category;
    int Kind = 0;
    // The dialog (cleared when cancelled) and what was collected.
    IPtr<IComWizard> Wizard;
    TComWizardData Data;
    QString FileName;
    // The creator handed to the host by the last CreateUnit.
    IPtr<IOTAModuleCreator> LastCreator;
};

// The automation-object base (unit Axnew).
class HOSTCOMSUPPORT_EXPORT TNewAutoObjectBase : public TComGalleryItem {
public:
    // The host's automation-object data collection.
    void CollectAutoObjectData();
    void CollectData() override { CollectAutoObjectData(); }
};

// The transactional bases (unit Mtsnew).
class HOSTCOMSUPPORT_EXPORT TNewMTSAutoObject : public TNewAutoObjectBase {
public:
    // The host's transactional data collection (automation data plus the
    // transaction model).
    void CollectMTSData();
    void CollectData() override { CollectMTSData(); }
};
class HOSTCOMSUPPORT_EXPORT TNewMTSRemoteDataModule : public TNewAutoObjectBase {
public:
    QString GetParentInterface() override { return QStringLiteral("IAppServer"); }
};

// The host's note that a file holds a coclass of the project.
HOSTCOMSUPPORT_EXPORT void UpdateFileCoClassInfo(const IPtr<IOTAProject>& Project, const QString& FileName,
                                                 const QString& ClassName);

// The host's wizard list: wizards registered with the host while the list
// lives (credited to the registering package).
class HOSTCOMSUPPORT_EXPORT TWizardList {
public:
    TWizardList();
    ~TWizardList();
    void Add(std::unique_ptr<TComGalleryItem> Wizard);
    int Count() const;
    TComGalleryItem* Items(int Index) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
// Every wizard of every live list, in the order added.
HOSTCOMSUPPORT_EXPORT QList<TComGalleryItem*> RegisteredComWizards();

// The type-library package's start-up callbacks (unit Tlbide).
HOSTCOMSUPPORT_EXPORT int RegisterStartupCallback(std::function<void()> Callback);
HOSTCOMSUPPORT_EXPORT void UnregisterStartupCallback(int Cookie);
namespace kx {
// RegisterStartupCallback, held by a handle (cookies are never reused).
[[nodiscard]] HOSTCOMSUPPORT_EXPORT RegistrationHandle addStartupCallback(std::function<void()> Callback);
} // namespace kx
// Whether the platform offers transaction services (unit Tlbutils); false
// here unless a test says otherwise.
HOSTCOMSUPPORT_EXPORT bool IsMTSPlatform();

// The host's transactional command module (unit Mtscmd) with its
// install-objects action.
class HOSTCOMSUPPORT_EXPORT TMtsCommands : public TComponent {
public:
    explicit TMtsCommands(TComponent* Owner);
    ~TMtsCommands() override;
    TAction* InstallObjectsAction() const { return install_; }

private:
    TAction* install_;
};

namespace kx {
HOSTCOMSUPPORT_EXPORT std::function<IPtr<IComWizard>(int Kind, const QString& Personality)>& comWizardDialog();
HOSTCOMSUPPORT_EXPORT std::function<void(const IPtr<IOTAModuleCreator>&)>& comCreatorSink();
HOSTCOMSUPPORT_EXPORT void setMTSPlatform(bool Value);
HOSTCOMSUPPORT_EXPORT void runTypeLibStartup();
struct TCoClassFileInfo {
    QString project, file, className;
};
HOSTCOMSUPPORT_EXPORT QList<TCoClassFileInfo> coClassFileInfos();
HOSTCOMSUPPORT_EXPORT void resetComSupport();
} // namespace kx
