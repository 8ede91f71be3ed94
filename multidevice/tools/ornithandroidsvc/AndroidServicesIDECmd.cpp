// The Android service item, its dialog, creators and the registration.
#include "ornithandroidsvc/AndroidServicesIDECmd.h"
#include "AndroidServicesResources.h"
#include "ornithandroidsvc/AndroidServicesManager.h"

#include "ornithmdforms/OrnithZuvFramework.h"

#include "androidsvcrt/AndroidService.h"
#include "hostcore/RegistrationList.h"
#include "hostcore/Settings.h"
#include "hostdesign/DesignRegistry.h"
#include "hostdesign/Gallery.h"
#include "hostdesign/ProjectModel.h"
#include "ornithhostcore/CommonPasReg.h"
#include "rtl/PackageResources.h"

#include <QDateTime>
#include <QPushButton>
#include <QVBoxLayout>

// A const object at namespace scope has internal linkage unless it is declared extern, so the
// keyword is needed to reach the table's definition elsewhere. The alignment has to agree with
// that definition.
alignas(16) extern const unsigned char kx_ornithandroidsvc_resources[];

namespace AndroidServicesIDECmd {

namespace {
// Holds the registrations of the custom modules and the gallery item. The service classes have a
// handle of their own below, so that finalization can release them after everything that refers to
// them.
kx::RegistrationList gRegistrations;
kx::RegistrationHandle gServiceClasses;

// The template, loaded by a project creator and released once its default
// module exists.
QStringList& serviceSources()
{
    static QStringList s;
    return s;
}
bool gLoaded = false;

// Fills the list with three texts: 0 is the project source, 1 the unit source and 2 the form text.
// Calling it again while they are loaded does nothing, so each user of the template can call it
// first.
void loadTemplate()
{
    if (gLoaded) return;
    serviceSources() =
        InitModuleSources(AndroidServicesRes::TextResources(), AndroidServicesRes::sAndroidServicesCmdResource, 3);
    gLoaded = true;
}

void releaseTemplate()
{
    serviceSources().clear();
    // Must be reset together with the list. Otherwise the next loadTemplate would return at once
    // and leave the texts empty.
    gLoaded = false;
}

IPtr<IInterface> activeProject()
{
    auto ms = Supports<IOTAModuleServices>(KestrixIDEServices());
    return ms ? IPtr<IInterface>(ms->GetActiveProject()) : IPtr<IInterface>();
}

// smNewAndroidLocalService has no case of its own and takes the default, 16515, which is the
// context the gallery item's dialog gets.
int helpContextOf(int Mode)
{
    switch (Mode) {
    case smNewIntentAndroidLocalService: return 16517;
    case smNewAndroidRemoteService: return 16516;
    case smNewAndroidIntentRemoteService: return 16518;
    default: return 16515;
    }
}

// Indexed directly by the service type, so the order must follow the values of the stAndroid
// constants. Index 1 gives "IntentLocal" and index 3 gives "IntentRemote".
const char* const kServiceTypeNames[] = {"Local", "IntentLocal", "Remote", "IntentRemote"};
} // namespace

// Yields an empty string, not an error, for an index out of range or while the template is not
// loaded. Callers therefore run loadTemplate first.
QString ServiceTemplate(int Index) { return serviceSources().value(Index); }

// ---- the dialog ----------------------------------------------------------------------

TAndroidServicesIDECmdWizardNew::TAndroidServicesIDECmdWizardNew(IWizard* Wizard, QWidget* Parent)
    : TWizardFrame(Wizard, Parent)
{
    setObjectName(QStringLiteral("AndroidServicesIDECmdWizardNew"));
    resize(319, 158);
    GroupBox = new QGroupBox(this);
    types_ = new QButtonGroup(this);
    auto* inner = new QVBoxLayout(GroupBox);
    // Each button carries its service type twice: as the group id, which SetSelection compares,
    // and as the "tag" property, which the click handler reads.
    auto make = [&](const char* Name, const QString& Caption, int Tag) {
        auto* b = new QRadioButton(Caption, GroupBox);
        b->setObjectName(QString::fromLatin1(Name));
        b->setProperty("tag", Tag);
        types_->addButton(b, Tag);
        inner->addWidget(b);
        // The signal clicked comes from a click and not from setChecked, so preselecting a type in
        // SetSelection does not report back to the wizard. The pointer is captured by value
        // because the local variable ends with the lambda.
        connect(b, &QRadioButton::clicked, this, [this, b] { rLocalServiceClick(b); });
        return b;
    };
    rLocalService = make("rLocalService", QStringLiteral("&Local Service"), stAndroidServiceLocal);
    rItentLocalService =
        make("rItentLocalService", QStringLiteral("&Intent Local Service"), stAndroidIntentServiceLocal);
    rRemoteService = make("rRemoteService", QStringLiteral("&Remote Service"), stAndroidServiceRemote);
    rIntentRemoteService =
        make("rIntentRemoteService", QStringLiteral("I&ntent Remote Service"), stAndroidIntentServiceRemote);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox);
}

// An exclusive group refuses to uncheck its checked button, so exclusivity is lifted while the
// states are set. A type that matches no button leaves all of them unchecked, and the OK button is
// then disabled when the page is shown.
void TAndroidServicesIDECmdWizardNew::SetSelection(int Type)
{
    types_->setExclusive(false);
    for (QAbstractButton* b : types_->buttons()) b->setChecked(types_->id(b) == Type);
    types_->setExclusive(true);
}

bool TAndroidServicesIDECmdWizardNew::AnyChecked() const { return types_->checkedButton() != nullptr; }

void TAndroidServicesIDECmdWizardNew::rLocalServiceClick(QRadioButton* Sender)
{
    Wizard()->SetFinishButtonEnabled(AnyChecked());
    // The page knows its wizard only through the general interface. Under another kind of wizard
    // the button is still enabled, but no type is passed on.
    if (auto* w = dynamic_cast<TAndroidServiceIDECmdWizard*>(Wizard()))
        w->SetServiceTypeSelection(Sender->property("tag").toInt());
}

void TAndroidServicesIDECmdWizardNew::Show(bool GoingBack)
{
    TWizardFrame::Show(GoingBack);
    // A preselected type raises no click, so the state of the button has to be worked out here
    // each time the page appears.
    Wizard()->SetFinishButtonEnabled(AnyChecked());
}

// Creates the page on the first call and returns the same one afterwards, so the selection made in
// Run is on the page that is shown.
TAndroidServicesIDECmdWizardNew* TAndroidServiceIDECmdWizard::Page()
{
    if (!FPage) FPage = new TAndroidServicesIDECmdWizardNew(this, GetPageParent());
    return FPage;
}

bool TAndroidServiceIDECmdWizard::Run()
{
    // Copies the preset type to the buttons before the dialog opens. The image below is looked up
    // under the package name that initialization registers.
    Page()->SetSelection(FNewAndroidServiceType);
    SetImage(QPixmap(kx::packageResourcePath(QStringLiteral("ornithandroidsvc"), QLatin1String(kx::rtBitmap),
                                             QStringLiteral("WIZARDIMAGE"))));
    return Execute();
}

void ExecuteAndroidServiceIDECmdWizard(int InitialType, TAndroidServiceWizardMode Mode,
                                       IPtr<IAndroidServiceIDECmdWizard>& Wizard)
{
    // Cleared first, so that a cancelled dialog leaves null in the caller's pointer, which is how
    // the caller recognises it.
    Wizard = {};
    IPtr<TAndroidServiceIDECmdWizard> w(new TAndroidServiceIDECmdWizard);
    w->FNewAndroidServiceWizardMode = Mode;
    // Has to come before Run, which takes the preselected button from this value.
    w->SetServiceTypeSelection(InitialType);
    w->HelpContext = helpContextOf(Mode);
    w->SetCancelButtonEnabled(true);
    // The dialog has a single page, so there is nothing to go back or forward to, and the finish
    // button serves as OK.
    w->Form()->BackButton->setVisible(false);
    w->Form()->NextButton->setVisible(false);
    w->Form()->FinishButton->setText(QStringLiteral("OK"));
    // The result shares ownership of the wizard, so the caller can still ask it for the chosen
    // type after the local pointer is gone.
    if (w->Run()) Wizard = IPtr<IAndroidServiceIDECmdWizard>(static_cast<IAndroidServiceIDECmdWizard*>(w.get()));
}

// ---- creators ------------------------------------------------------------------------

TAndroidServiceDataModuleCreator::TAndroidServiceDataModuleCreator(const QString& ServiceName, const QString& FileName,
                                                                   const QString& FormName, const QString& AncestorName)
    : TPascalFormCreator(FileName, FormName, AncestorName), FServiceName(ServiceName)
{}

IPtr<IOTAFile> TAndroidServiceDataModuleCreator::GetSource()
{
    if (!IsValidIdent(UnitName(), true)) ValidateIdent(UnitName());
    // The suffix "DM" matches the form name that CreateFormModule passes, so the name checked is
    // the one used: a service "Sync" gives "SyncDM".
    ValidateIdent(FServiceName + QStringLiteral("DM"));
    ValidateIdent(AncestorIdent());
    // The host asks for the text after the project released the template.
    loadTemplate();
    // The values fill the template's placeholders by position: unit, service, ancestor.
    // GetFormFile passes the same three in the same order, which keeps unit and form text in
    // agreement.
    return FormatFile(GetImplFileName(), ServiceTemplate(1),
                      std::initializer_list<TVarRec>{UnitName(), FServiceName, AncestorIdent()});
}

IPtr<IOTAFile> TAndroidServiceDataModuleCreator::GetFormFile()
{
    ValidateIdent(FServiceName + QStringLiteral("DM"));
    // A template loaded this late stays in memory until another project creator releases it or
    // finalization runs.
    loadTemplate();
    return StringFileAge(FormatSource(ServiceTemplate(2), {UnitName(), FServiceName, AncestorIdent()}));
}

IPtr<ISourceCreator> TNewDMService::CreateFormModule(const QString& Ancestor)
{
    // Only the unit's file name is made unique here. The form name below follows from the service
    // name alone.
    const QString unit = MakeUniqueModuleName(QStringLiteral("Unit"), QStringLiteral(".pas"), QStringLiteral(".zuv"));
    // The module's form is the data module object its form text makes.
    IPtr<IOTAModuleCreator> c(
        new TAndroidServiceDataModuleCreator(FServiceName, unit, FServiceName + QStringLiteral("DM"), Ancestor));
    return IPtr<ISourceCreator>(new TSourceModule(c, activeProject(), QString()));
}

TAndroidServiceProjectCreator::TAndroidServiceProjectCreator(const QString& FileName, int AndroidServiceType)
    : TPascalProjectCreator(QStringLiteral("Library"), FileName), FAndroidServiceType(AndroidServiceType)
{
    loadTemplate();
}

QString TAndroidServiceProjectCreator::NewProjectSource(const QString& ProjectName)
{
    // The name passed in wins, and the project's file name is used only when it is empty. The
    // result is checked as an identifier before it goes into the source.
    const QString name = ProjectName.isEmpty() ? ExtractModuleName(fileName_) : ProjectName;
    if (!IsValidIdent(name, true)) ValidateIdent(name);
    loadTemplate();
    return FormatSource(ServiceTemplate(0), {name});
}

void TAndroidServiceProjectCreator::CreateDefaultModule(TNewProjectModules& Module)
{
    // The data module takes the project's name, so that the modules of
    // several services in one application do not clash.
    TNewDMService item;
    item.FServiceName = ReplaceUnwantedCharacters(ExtractModuleName(fileName_));
    TPersistentClass ancestor = nullptr;
    // Local and remote services share an ancestor, since only the intent kinds need a different
    // class. The difference between local and remote is recorded in the project option
    // AndroidServiceType instead.
    switch (FAndroidServiceType) {
    case stAndroidServiceLocal:
    case stAndroidServiceRemote: ancestor = AndroidSvc::AndroidServiceClass(); break;
    case stAndroidIntentServiceLocal:
    case stAndroidIntentServiceRemote: ancestor = AndroidSvc::AndroidIntentServiceClass(); break;
    default: break;
    }
    // An unknown service type leaves the ancestor null, and the project then gets no data module.
    // The template is released in either case.
    if (ancestor)
        if (IPtr<ISourceCreator> m = item.CreateFormModule(QString::fromLatin1(ancestor->ClassName)))
            Module.Entries.append({m, true});
    releaseTemplate();
}

QString TAndroidServiceProjectCreator::GetPersonality() { return sOrnithPersonality; }

// Sets the options before the modules are created, so the project is already an Android library
// when its data module is added. The overload above only collects the module entries, and
// CreateProjectModules turns them into modules.
void TAndroidServiceProjectCreator::CreateDefaultModule(const IPtr<IInterface>& Module)
{
    SetInitialOptions(Supports<IOTAProject>(Module));
    TNewProjectModules modules;
    CreateDefaultModule(modules);
    CreateProjectModules(modules, Module);
}

void TAndroidServiceProjectCreator::SetInitialOptions(const IPtr<IOTAProject>& Project)
{
    // The caller passes the result of an interface query, which is null when the module is not a
    // project.
    if (!Project) return;
    Project->GetMSProjectFile().SetProperty(QStringLiteral("AppType"), QStringLiteral("Library"));
    // A service runs on Android only, and builds for it from the start.
    if (const auto platforms = Supports<IOTAProjectPlatforms>(Project)) {
        // Android is switched on before the others are switched off, so the project is never
        // without a supported platform.
        platforms->SetSupported(QStringLiteral("Android"), true);
        for (const QString& p : platforms->GetSupportedPlatforms())
            if (p != QLatin1String("Android")) platforms->SetSupported(p, false);
    }
    Project->SetCurrentPlatform(QStringLiteral("Android"));
    const auto configs = Supports<IOTAProjectOptionsConfigurations>(Project);
    if (!configs || !configs->BaseConfiguration()) return;
    // Protects the array access below, which has entries for 0 to 3 only. Any other type leaves
    // the option unset.
    if (FAndroidServiceType < 0 || FAndroidServiceType > 3) return;
    configs->BaseConfiguration()
        ->PlatformConfiguration(QStringLiteral("Android"))
        ->SetValue(QStringLiteral("AndroidServiceType"), QString::fromLatin1(kServiceTypeNames[FAndroidServiceType]));
}

// ---- the item ------------------------------------------------------------------------

void TNewAndroidServiceProject::Execute()
{
    TRegistryIniFile* ini = AppIniFile();
    // Without settings or a stored value the dialog starts with type 0.
    const int stored = ini ? ini->ReadInteger(QStringLiteral("Globals"), sWizardAndroidServiceType, 0) : 0;
    IPtr<IAndroidServiceIDECmdWizard> wizard;
    ExecuteAndroidServiceIDECmdWizard(stored, smNewAndroidLocalService, wizard);
    if (!wizard) return;
    // Must be stored before the inherited Execute runs, because GetProjectCreator hands this field
    // to the project creator. A cancelled dialog has already returned above, so nothing is
    // created.
    FAndroidServiceType = wizard->GetServiceTypeSelection();
    PasReg::TNewPascalApplicationItem::Execute();
}

IPtr<IOTAProjectCreator> TNewAndroidServiceProject::GetProjectCreator()
{
    return IPtr<IOTAProjectCreator>(new TAndroidServiceProjectCreator(ProjectFileName(), FAndroidServiceType));
}

// ---- registration --------------------------------------------------------------------

void initialization()
{
    // Has to run before the wizard is opened, since Run finds its image under this same package
    // name.
    kx::registerPackageResources(QStringLiteral("ornithandroidsvc"), kx_ornithandroidsvc_resources);
}

void finalization()
{
    kx::unregisterPackageResources(QStringLiteral("ornithandroidsvc"));
    AndroidServicesManager::Unregister();
    // The custom modules refer to the service classes, so they are withdrawn here, before
    // gServiceClasses unregisters the classes at the end.
    gRegistrations.reset();
    releaseTemplate();
    gServiceClasses.reset();
}

void IDERegister()
{
    AndroidSvc::RegisterAndroidServiceClasses();
    // The handle runs the lambda when it is reset, which ties the unregistering of the classes to
    // finalization.
    gServiceClasses = kx::RegistrationHandle([] { AndroidSvc::UnregisterAndroidServiceClasses(); });
    for (TPersistentClass c : {AndroidSvc::AndroidServiceClass(), AndroidSvc::AndroidIntentServiceClass()})
        gRegistrations << kx::addCustomModule(c, &TDataModuleCustomModule);
    auto manager = GalleryCategoryManager();
    // The category is created before the gallery item because the item is registered with it.
    const auto newCat =
        manager->AddCategory(nullptr, QStringLiteral("Kestrix.Ornith.New"), hoststr::sNewOrnithProjects, 0);
    // The host gets a factory and not an item, so each call makes a fresh object with its own
    // chosen service type.
    gRegistrations << kx::addNewHandler(
        QStringLiteral("NewAndroidService"), QStringLiteral("TNewAndroidServiceProject"),
        [] { return std::unique_ptr<TGalleryItem>(new TNewAndroidServiceProject); }, {newCat},
        QStringLiteral("ANDROIDSERVICEICON"), QStringLiteral("Android Service"), true, QString());
    OrnithZuvFramework::RegisterFrameworkAndDesigner();
    AndroidServicesManager::Register();
}

} // namespace AndroidServicesIDECmd
