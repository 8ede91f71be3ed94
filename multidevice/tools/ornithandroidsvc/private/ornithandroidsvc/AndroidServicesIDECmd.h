// The "Android Service" item of the gallery: a Pascal library project whose
// program runs an Android service and whose data module descends from the
// class library's TAndroidService or TAndroidIntentService, chosen in a
// small dialog (local or remote, plain or intent-based); the registration
// of both classes as data modules of the form designer.
#pragma once

#include "ornithandroidsvc/Export.h"

#include "hostdesign/SimpleWizard.h"
#include "ornithhostcore/FormCreators.h"
#include "ornithworkbench/PasReg.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>

namespace AndroidServicesIDECmd {

enum TAndroidServiceType : unsigned char {
    stAndroidServiceLocal = 0,
    stAndroidIntentServiceLocal = 1,
    stAndroidServiceRemote = 2,
    stAndroidIntentServiceRemote = 3
};
enum TAndroidServiceWizardMode : unsigned char {
    smNewAndroidLocalService = 0,
    smNewIntentAndroidLocalService = 1,
    smNewAndroidRemoteService = 2,
    smNewAndroidIntentRemoteService = 3
};

struct IAndroidServiceIDECmdWizard : IInterface {
    KX_INTERFACE(IAndroidServiceIDECmdWizard, IInterface, "{D54BD241-549F-4C23-9E35-9188BB8662BF}");
    virtual void SetServiceTypeSelection(int Value) = 0;
    virtual int GetServiceTypeSelection() = 0;
};

class TAndroidServiceIDECmdWizard;

class ORNITHANDROIDSVC_EXPORT TAndroidServicesIDECmdWizardNew : public TWizardFrame {
public:
    TAndroidServicesIDECmdWizardNew(IWizard* Wizard, QWidget* Parent);
    QString GetTitle() override { return QStringLiteral("Android Service"); }
    QString GetDescription() override { return QStringLiteral("Select Local or Remote Android Service"); }
    void Show(bool GoingBack) override;
    bool Hide(bool GoingBack) override { return AnyChecked(); }
    // Checks the radio button whose tag is Type (none for another value).
    void SetSelection(int Type);
    bool AnyChecked() const;
    void rLocalServiceClick(QRadioButton* Sender);

    QGroupBox* GroupBox = nullptr;
    QRadioButton* rLocalService = nullptr;
    QRadioButton* rItentLocalService = nullptr;
    QRadioButton* rRemoteService = nullptr;
    QRadioButton* rIntentRemoteService = nullptr;

private:
    QButtonGroup* types_ = nullptr;
};

class ORNITHANDROIDSVC_EXPORT TAndroidServiceIDECmdWizard : public TWizard, public IAndroidServiceIDECmdWizard {
public:
    KX_INTERFACES(IWizard, IAndroidServiceIDECmdWizard)
    TWizardFrame* GetFirstPage() override { return Page(); }
    TWizardFrame* GetNextPage(TWizardFrame*) override { return nullptr; }
    QString GetTitle() override { return QStringLiteral("New Android Service"); }
    bool Run();
    TAndroidServicesIDECmdWizardNew* Page();
    void SetServiceTypeSelection(int Value) override { FNewAndroidServiceType = Value; }
    int GetServiceTypeSelection() override { return FNewAndroidServiceType; }
    int FNewAndroidServiceWizardMode = smNewAndroidLocalService;

private:
    TAndroidServicesIDECmdWizardNew* FPage = nullptr;
    int FNewAndroidServiceType = stAndroidServiceLocal;
};

// Shows the dialog on the initial type; Wizard is the confirmed wizard,
// null when the user cancelled.
ORNITHANDROIDSVC_EXPORT void ExecuteAndroidServiceIDECmdWizard(int InitialType, TAndroidServiceWizardMode Mode,
                                                               IPtr<IAndroidServiceIDECmdWizard>& Wizard);

// The template of an index (0 program, 1 data-module unit, 2 its form
// text); empty while no project creator holds it.
ORNITHANDROIDSVC_EXPORT QString ServiceTemplate(int Index);

// The data module of a service: class "T<service>DM" descending from the
// ancestor class name, variable and form object "<service>DM".
class ORNITHANDROIDSVC_EXPORT TAndroidServiceDataModuleCreator : public TPascalFormCreator {
public:
    TAndroidServiceDataModuleCreator(const QString& ServiceName, const QString& FileName, const QString& FormName,
                                     const QString& AncestorName);
    QString FormFileExtension() const override { return QStringLiteral(".zuv"); }
    // Raise EInvalidIdent when the unit, service or ancestor name is not an
    // identifier.
    IPtr<IOTAFile> GetSource() override;
    IPtr<IOTAFile> GetFormFile() override;
    QString ServiceName() const { return FServiceName; }

private:
    QString FServiceName;
};

// The data module item a service project makes its module with (not in the
// gallery).
class ORNITHANDROIDSVC_EXPORT TNewDMService : public TNewPascalFormItem {
public:
    QStringList GetFrameworks() override { return {QStringLiteral("ZUV")}; }
    IPtr<ISourceCreator> CreateFormModule(const QString& Ancestor) override;
    IPtr<ISourceCreator> BlankForm() override { return {}; }
    void Execute() override {}
    QString FServiceName;
};

class ORNITHANDROIDSVC_EXPORT TAndroidServiceProjectCreator : public TPascalProjectCreator,
                                                              public IOTAPersonalityProjectCreator {
public:
    KX_INTERFACES(IOTAProjectCreator, IOTAPersonalityProjectCreator)
    // What the host asks once the project exists: its settings and its
    // data module, made through the host's module creation.
    QString GetPersonality() override;
    bool GetShowSource() override { return true; }
    void CreateDefaultModule(const IPtr<IInterface>& Module) override;
    // Loads the template (once, until the default module exists).
    TAndroidServiceProjectCreator(const QString& FileName, int AndroidServiceType);
    // Raises EInvalidIdent when the name is not an identifier.
    QString NewProjectSource(const QString& ProjectName) override;
    // The service's data module, named after the project, descending from
    // the class library's class of the type; then the template is released.
    void CreateDefaultModule(TNewProjectModules& Module);
    QString GetFrameworkType() const { return QStringLiteral("ZUV"); }
    QStringList GetSupportedPlatforms() const { return {QStringLiteral("Android")}; }
    QString PreferredPlatform() const { return QStringLiteral("Android"); }
    // "AppType" Library; "AndroidServiceType" in the base configuration's
    // Android configuration.
    void SetInitialOptions(const IPtr<IOTAProject>& Project);
    int AndroidServiceType() const { return FAndroidServiceType; }

private:
    int FAndroidServiceType;
};

class ORNITHANDROIDSVC_EXPORT TNewAndroidServiceProject : public PasReg::TNewPascalApplicationItem {
public:
    QString ProjectType() override { return QStringLiteral("Library"); }
    // Runs the dialog on the stored type; a confirmed type makes the project
    // (the stored type is not written back).
    void Execute() override;
    IPtr<IOTAProjectCreator> GetProjectCreator() override;
    int FAndroidServiceType = stAndroidServiceLocal;
};

inline const QString sWizardAndroidServiceType = QStringLiteral("WizardAndroidServiceType");

// The package's resources (the wizards' side picture) come with the unit.
ORNITHANDROIDSVC_EXPORT void initialization();
ORNITHANDROIDSVC_EXPORT void finalization();
ORNITHANDROIDSVC_EXPORT void IDERegister();

} // namespace AndroidServicesIDECmd
