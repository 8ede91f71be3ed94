// The multi-device gallery items, their creators and the registration.
#include "ornithmobileforms/ZuvMobileIDECmd.h"
#include "ZuvMobileResources.h"
#include "ornithmobileforms/MobileProjectSettings.h"
#include "ornithmobileforms/ZuvMobileWizard.h"

#include "ornithmdforms/OrnithZuvFramework.h"

#include "hostcore/RegistrationList.h"
#include "hostcore/Registrations.h"
#include "hostcore/Settings.h"
#include "hostdesign/DesignerDevices.h"
#include "hostdesign/Gallery.h"
#include "hostdesign/ProjectModel.h"
#include "ornithhostcore/CommonPasReg.h"
#include "ornithhostcore/PascalHostHooks.h"
#include "rtl/PackageResources.h"

#include <QDir>

// Declared before the namespace opens, so the name refers to a global array and not to a member of
// ZuvMobileIDECmd. initialization() registers its address.
alignas(16) extern const unsigned char kx_ornithmobileforms_resources[];

namespace ZuvMobileIDECmd {

namespace {
// The list is built on the first call, so it does not depend on the order in which static objects
// are initialised. The reference lets IDERegister fill it and finalization empty it.
QStringList& iosSources()
{
    static QStringList s;
    return s;
}
QStringList& hrhSources()
{
    static QStringList s;
    return s;
}
// Collects the handles of what IDERegister adds, so that finalization can withdraw all of it with
// one reset.
kx::RegistrationList gRegistrations;
const QString kGlobals = QStringLiteral("Globals");

// The unit name first gets the flagged IsValidIdent test and goes to ValidateIdent only when that
// fails, so a unit name may pass here that would be refused as a form or ancestor name.
void checkFormNames(const QString& Unit, const QString& Form, const QString& Ancestor)
{
    if (!IsValidIdent(Unit, true)) ValidateIdent(Unit);
    ValidateIdent(Form);
    ValidateIdent(Ancestor);
}

// Gives a null pointer when the IDE services offer no module services.
IPtr<IInterface> activeProject()
{
    auto ms = Supports<IOTAModuleServices>(KestrixIDEServices());
    return ms ? IPtr<IInterface>(ms->GetActiveProject()) : IPtr<IInterface>();
}

// Falls back to Default also when there is no settings store at all, so callers need no check of
// their own.
int readSetting(const QString& Key, int Default)
{
    TRegistryIniFile* ini = AppIniFile();
    return ini ? ini->ReadInteger(kGlobals, Key, Default) : Default;
}

void writeSetting(const QString& Key, int Value)
{
    if (TRegistryIniFile* ini = AppIniFile()) ini->WriteInteger(kGlobals, Key, Value);
}
} // namespace

// QStringList::value gives an empty string for an index outside the list instead of failing, so
// asking before IDERegister or after finalization yields an empty template.
QString IosTemplate(int Index) { return iosSources().value(Index); }
QString HrhTemplate(int Index) { return hrhSources().value(Index); }

QString DefaultDesignerDeviceName()
{
    const auto services = DesignerDeviceServices();
    const auto edit = Supports<IOTADesignerDeviceEditServices>(services);
    if (!services || !edit) return {};
    // The first device marked as default wins. A listed name for which the service has no device
    // is skipped, and the result is the device's own name, not the list entry.
    for (const QString& name : edit->DeviceNames())
        if (const auto device = services->GetDevice(name); device && device->GetDefault()) return device->GetName();
    return {};
}

// ---- form creators -------------------------------------------------------------------

IPtr<IOTAFile> TPascalMobileFormCreator::GetSource()
{
    // Names are checked before anything is formatted. With the names Unit1, Form1 and Form,
    // template 2 gives "unit Unit1;", "TForm1 = class(TForm)" and the variable "Form1: TForm1;",
    // as the template itself puts the T before the form and ancestor names.
    checkFormNames(UnitName(), FormIdent(), AncestorIdent());
    return FormatFile(GetImplFileName(), UnitTemplate(),
                      std::initializer_list<TVarRec>{UnitName(), FormIdent(), AncestorIdent()});
}

IPtr<IOTAFile> TPascalMobileFormCreator::GetFormFile()
{
    // The checks are repeated because this method can be called without GetSource. The device name
    // is argument 3, counted from 0: the IOSIDECMD form text uses it as %3:s, while the HRH form
    // text refers to the form name alone and ignores it.
    checkFormNames(UnitName(), FormIdent(), AncestorIdent());
    return StringFileAge(
        FormatSource(FormTemplate(), {UnitName(), FormIdent(), AncestorIdent(), DefaultDesignerDeviceName()}));
}

// ---- form items ----------------------------------------------------------------------

QString TNewMobileForm::DefaultAncestor() const
{
    // Given without the leading T, which the unit template adds: "Form3D" becomes class(TForm3D).
    return Kind() == NewZuvType3D ? QStringLiteral("Form3D") : QStringLiteral("Form");
}

IPtr<ISourceCreator> TNewMobileForm::CreateFormModule(const QString& Ancestor)
{
    // The form is named by the host from the creator's base name, so that
    // each new form of a project has a name of its own.
    IPtr<IOTAModuleCreator> c;
    // Kind() is virtual, so the HRH and 3D subclasses fix the case here whatever the field holds.
    // Kind 3 would end up as an HD form, but Execute returns before using it.
    switch (Kind()) {
    case NewZuvTypeHRH:
        c = IPtr<IOTAModuleCreator>(new TPascalMobileFormHRHCreator(FileName, QString(), Ancestor));
        break;
    case NewZuvType3D:
        c = IPtr<IOTAModuleCreator>(new TPascalMobileForm3DCreator(FileName, QString(), Ancestor));
        break;
    default: c = IPtr<IOTAModuleCreator>(new TPascalMobileFormCreator(FileName, QString(), Ancestor)); break;
    }
    return IPtr<ISourceCreator>(new TSourceModule(c, activeProject(), QString()));
}

void TNewMobileForm::Execute()
{
    IPtr<IZuvMobileIDECmdWizard> wizard;
    // Starts on the kind stored last time, or on 0 (HD) when nothing is stored.
    ExecuteZuvMobileIDECmdWizard(readSetting(sWizardZuvNewMobileFormType, 0), NewZuvMobileWzdForm, wizard);
    // The dialog function leaves this pointer null unless the user confirmed, so null means
    // cancelled.
    if (!wizard) return;
    FNewZuvMobileAppType = wizard->GetAppTypeSelection();
    if (FNewZuvMobileAppType >= NewZuvTypeMobileTemplate) return;
    // The field must be set before the inherited step, because Kind() reads it to choose the
    // ancestor and the creator. The setting is written afterwards, so an exception on the way
    // leaves the previous choice stored.
    TNewPascalFormItem::Execute();
    writeSetting(sWizardZuvNewMobileFormType, FNewZuvMobileAppType);
}

// ---- project creators ----------------------------------------------------------------

TPascalMobileProjectCreator::TPascalMobileProjectCreator(const QString& FileName)
    : TPascalProjectCreator(QStringLiteral("Application"), FileName)
{}

IPtr<TPascalMobileProjectCreator> TPascalMobileProjectCreator::CreateDefault()
{
    // The flag makes CreateDefaultModule return early, so this project gets its initial settings
    // but no first form.
    IPtr<TPascalMobileProjectCreator> c(
        new TPascalMobileProjectCreator(QDir(StartupDirectory()).filePath(QStringLiteral("default.opr"))));
    c->FIsDefaultProj = true;
    return c;
}

QString TPascalMobileProjectCreator::NewProjectSource(const QString& ProjectName)
{
    // An empty name is replaced by one taken from the file name. The HRH and 3D creators inherit
    // this method, so their program text also comes from IOSIDECMD entry 1.
    const QString name = ProjectName.isEmpty() ? ExtractModuleName(fileName_) : ProjectName;
    if (!IsValidIdent(name, true)) ValidateIdent(name);
    return FormatSource(IosTemplate(1), {name});
}

void TPascalMobileProjectCreator::CreateDefaultModule(TNewProjectModules& Module)
{
    if (FIsDefaultProj) return;
    // DefaultFormItem is virtual and decides whether the first form is HD, HRH or 3D. The item is
    // needed just for this call and is freed on return.
    const std::unique_ptr<TNewMobileForm> item = DefaultFormItem();
    item->CreateForm(true, Module);
}

QString TPascalMobileProjectCreator::GetPersonality() { return sOrnithPersonality; }

void TPascalMobileProjectCreator::CreateDefaultModule(const IPtr<IInterface>& Module)
{
    // Settings go in before the modules are made. The list overload then collects the first form
    // in modules, and CreateProjectModules creates what was collected; for the default project the
    // list stays empty.
    SetInitialOptions(Supports<IOTAProject>(Module));
    TNewProjectModules modules;
    CreateDefaultModule(modules);
    CreateProjectModules(modules, Module);
}

QStringList TPascalMobileProjectCreator::GetSupportedPlatforms() const { return MobileProjectPlatforms(); }
QString TPascalMobileProjectCreator::PreferredPlatform() const { return MobilePreferredPlatform(); }
void TPascalMobileProjectCreator::SetInitialOptions(const IPtr<IOTAProject>& Project)
{
    SetInitialMobileOptions(Project);
}

// ---- application items ---------------------------------------------------------------

void TNewPascalMobileApplication::Execute()
{
    IPtr<IZuvMobileIDECmdWizard> wizard;
    // The dialog opens on the template choice and not on a stored kind, unlike the form item.
    ExecuteZuvMobileIDECmdWizard(NewZuvTypeMobileTemplate, NewZuvMobileWzdApp, wizard);
    if (!wizard) return;
    FNewZuvMobileAppType = wizard->GetAppTypeSelection();
    // For a template choice the wizard's AfterRun has already run the picked gallery item and
    // stored the kind, so going on would start a second project.
    if (FNewZuvMobileAppType >= NewZuvTypeMobileTemplate) return;
    PasReg::TNewPascalApplicationItem::Execute();
    writeSetting(sWizardZuvNewMobileAppType, FNewZuvMobileAppType);
}

IPtr<IOTAProjectCreator> TNewPascalMobileApplication::GetProjectCreator()
{
    // Reads the field that Execute sets just before the inherited run. HD has no case of its own
    // and takes the default.
    switch (FNewZuvMobileAppType) {
    case NewZuvTypeHRH: return IPtr<IOTAProjectCreator>(new TPascalMobileProjectHRHCreator(ProjectFileName()));
    case NewZuvType3D: return IPtr<IOTAProjectCreator>(new TPascalMobileProject3DCreator(ProjectFileName()));
    default: return IPtr<IOTAProjectCreator>(new TPascalMobileProjectCreator(ProjectFileName()));
    }
}

// This item and the 3D one override nothing but the creator, so they keep the inherited Execute
// and show no kind dialog.
IPtr<IOTAProjectCreator> TNewPascalMobileHDApplication::GetProjectCreator()
{
    return IPtr<IOTAProjectCreator>(new TPascalMobileProjectCreator(ProjectFileName()));
}

IPtr<IOTAProjectCreator> TNewPascalMobile3DApplication::GetProjectCreator()
{
    return IPtr<IOTAProjectCreator>(new TPascalMobileProject3DCreator(ProjectFileName()));
}

// ---- registration --------------------------------------------------------------------

void initialization()
{
    // The wizard looks up its side picture under this same package name, so the two strings must
    // stay equal and this must run before a dialog is opened.
    kx::registerPackageResources(QStringLiteral("ornithmobileforms"), kx_ornithmobileforms_resources);
}

void finalization()
{
    kx::unregisterPackageResources(QStringLiteral("ornithmobileforms"));
    // Registrations are dropped before the templates are cleared, so the creators are withdrawn
    // while the texts they fill are still there.
    gRegistrations.reset();
    iosSources().clear();
    hrhSources().clear();
}

void IDERegister()
{
    // The default creators of the personality, unless a package set them
    // first.  Ours go with the package (their code goes with it).
    if (!GetFormCreator()) {
        // This handle and the project one below are added only inside their branch. A creator set
        // earlier by another package is therefore neither replaced here nor cleared when this
        // package goes.
        GetFormCreator() = [](const QString& FileName, const QString& FormName, const QString& Ancestor) {
            return IPtr<IOTAModuleCreator>(new TPascalMobileFormCreator(FileName, FormName, Ancestor));
        };
        gRegistrations << kx::RegistrationHandle([] { GetFormCreator() = {}; });
    }
    if (!GetProjectCreator()) {
        GetProjectCreator() = [](const QString& FileName) {
            return IPtr<IOTAProjectCreator>(new TPascalMobileProjectCreator(FileName));
        };
        gRegistrations << kx::RegistrationHandle([] { GetProjectCreator() = {}; });
    }

    // Six and four templates.
    iosSources() = InitModuleSources(ZuvMobileRes::TextResources(), ZuvMobileRes::sIosIdeCmdResource, 6);
    // The counts match the entries joined by "|" in each text, and the creators address them by
    // position, so adding or moving an entry means changing the count and the indices as well.
    hrhSources() = InitModuleSources(ZuvMobileRes::TextResources(), ZuvMobileRes::sZuvMobileHrhIdeCmdResource, 4);

    auto manager = GalleryCategoryManager();
    const auto newCat =
        manager->AddCategory(nullptr, QStringLiteral("Kestrix.Ornith.New"), hoststr::sNewOrnithProjects, 0);
    // The wizard's embedded gallery asks for this category by the same identifier, so a change
    // here has to be made there too.
    const auto multi =
        manager->AddCategory(newCat, QStringLiteral("Kestrix.Ornith.MultiDevice"), hoststr::sCategoryMultiDevice, 0);
    const auto files = manager->AddCategory(newCat, QStringLiteral("Kestrix.Ornith.IndividualFiles"),
                                            hoststr::sCategoryIndividualFiles, 0);
    // Each lambda builds a fresh item when called. The general application item is listed in two
    // categories, the blank and 3D ones under the multi-device category alone, and the form under
    // the individual files.
    gRegistrations << kx::addNewHandler(
        QStringLiteral("NewOrnithFmiApp"), QStringLiteral("TNewPascalMobileApplication"),
        [] { return std::unique_ptr<TGalleryItem>(new TNewPascalMobileApplication); }, {newCat, multi},
        QStringLiteral("NEWZUVMOBAPP"), QStringLiteral("Multi-Device Application"), true,
        QStringLiteral("A UI app that works on any OS or device, using the VozaRurevo framework"))
                   << kx::addNewHandler(
                          QStringLiteral("NewOrnithMobZuvForm"), QStringLiteral("TNewMobileForm"),
                          [] { return std::unique_ptr<TGalleryItem>(new TNewMobileForm); }, {files},
                          QStringLiteral("NEWZUVMOBFORM"), QStringLiteral("Multi-Device Form"),
                          TGalleryItemOperations(1u << gioRunWizard),
                          QStringLiteral("A UI window that works on any OS or device"))
                   << kx::addNewHandler(
                          QStringLiteral("NewOrnithFmiMobileHDApp"), QStringLiteral("TNewPascalMobileHDApplication"),
                          [] { return std::unique_ptr<TGalleryItem>(new TNewPascalMobileHDApplication); }, {multi},
                          QStringLiteral("NEWZUVMOBHDAPP"), QStringLiteral("Blank Application"), true,
                          QStringLiteral("The Blank Application Template is a jumping off point for creating a "
                                         "completely custom Multi-Device Application."))
                   << kx::addNewHandler(
                          QStringLiteral("NewOrnithFmiMobile3DApp"), QStringLiteral("TNewPascalMobile3DApplication"),
                          [] { return std::unique_ptr<TGalleryItem>(new TNewPascalMobile3DApplication); }, {multi},
                          QStringLiteral("NEWZUVMOB3DAPP"), QStringLiteral("3D Application"), true,
                          QStringLiteral("The 3D Application Template is a jumping off point for creating a 3D "
                                         "Multi-Device Application based on a 3D Form."));
    OrnithZuvFramework::RegisterFrameworkAndDesigner();
}

} // namespace ZuvMobileIDECmd
