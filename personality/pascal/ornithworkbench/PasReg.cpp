// The Pascal personality's registration: titles, splash and about entries,
// the personality core with its services, gallery and traits, and the
// main-form hooks.
#include "ornithworkbench/PasReg.h"

#include "hostcore/Folders.h"
#include "hostcore/HostEvents.h"
#include "hostdesign/Personalities.h"
#include "hostdesign/ProjectModelIntf.h"
#include "hostdesign/RegistrationHandles.h"
#include "hostdesign/ToolsAPI.h"
#include "ornithhostcore/CommonPasReg.h"

#include <QDir>
#include <QWidget>

namespace PasReg {

// Filled by initialization(), which therefore has to run before IDERegister() reads them, and
// emptied by finalization().
QString ProductTitle, CommercialProductTitle, ProductDisplayName, PascalUnitFileFilter, VersionedProductTitle,
    VersionedCommercialProductTitle;
// -1 means that there is no about entry; removing the entry restores that value.
int AboutEntryIndex = -1;
// Loaded by OrnithPostCreate(), not together with the titles.
QImage AboutImage, AboutBanner;

namespace {

const QString kPersonality = QStringLiteral("Ornith.Personality");
// What the registration procedure added to the host, each with its undoing.
kx::RegistrationList gRegistrations;
// The common registration, taken away when the main form goes.
kx::RegistrationHandle gCommon;
// What the main form's creation added (about entry, option pages), taken
// away when it goes.
kx::RegistrationList gMainFormRegistrations;

// The option-page manager handed to the command-search service.
class TFAOrnithOptionPageManager : public TInterfacedObject, public IInterface {
public:
    KX_INTERFACES(IInterface)
};

// The closure state of RegisterNewHandlers.
struct RegisterNewHandlersActRec {
    // RegisterNewHandlers() has to fill all three before it calls RegisterDesktop(), which copies
    // them into the handlers' category lists.
    IPtr<IOTAGalleryCategory> MultiDeviceCategory, WindowsCategory, NewCategory;
    void RegisterDesktop()
    {
        // Each factory makes a new item when called. The console program is listed under the New
        // category alone, the library and the package under all three.
        gRegistrations << kx::addNewHandler(
            QStringLiteral("NewOrnithConsoleApp"), QStringLiteral("TNewConsoleApplication"),
            [] { return std::make_unique<TNewConsoleApplication>(); }, {NewCategory}, QStringLiteral("NEWCONSOLE"),
            hoststr::sNewConsoleApplication, true, QStringLiteral("A command-line app"))
                       << kx::addNewHandler(
                              QStringLiteral("NewOrnithDll"), QStringLiteral("TNewLibrary"),
                              [] { return std::make_unique<TNewLibrary>(); },
                              {NewCategory, WindowsCategory, MultiDeviceCategory}, QStringLiteral("NEWDLL"),
                              hoststr::sNewDLL, true, hoststr::sNewDLLDesc)
                       << kx::addNewHandler(
                              QStringLiteral("NewOrnithPackage"), QStringLiteral("TNewPackage"),
                              [] { return std::make_unique<TNewPackage>(); },
                              {NewCategory, WindowsCategory, MultiDeviceCategory}, QStringLiteral("NEWPACKAGE"),
                              hoststr::sNewPackage, true,
                              QStringLiteral("A smart dynamically loaded library, carrying extra metadata"));
    }
};

void RegisterNewHandlers()
{
    auto rec = std::make_shared<RegisterNewHandlersActRec>();
    auto manager = GalleryCategoryManager();
    // The undo is listed before the first category is added and fetches the manager anew when it
    // runs. It finds the categories by identifier and passes over missing ones. The four children
    // are deleted before "Kestrix.Ornith.New", their parent, so a new category has to go in front
    // of that entry.
    gRegistrations << kx::RegistrationHandle([] {
        if (auto manager = GalleryCategoryManager())
            for (const char* id : {"Kestrix.Ornith.Database", "Kestrix.Ornith.IndividualFiles",
                                   "Kestrix.Ornith.MultiDevice", "Kestrix.Ornith.Windows", "Kestrix.Ornith.New"})
                if (auto c = manager->FindCategory(QLatin1String(id))) manager->DeleteCategory(c);
    });
    // Created first because the four categories below take it as their parent.
    rec->NewCategory =
        manager->AddCategory(nullptr, QStringLiteral("Kestrix.Ornith.New"), hoststr::sNewOrnithProjects, 0);
    rec->WindowsCategory =
        manager->AddCategory(rec->NewCategory, QStringLiteral("Kestrix.Ornith.Windows"), hoststr::sCategoryWindows, 0);
    rec->MultiDeviceCategory = manager->AddCategory(rec->NewCategory, QStringLiteral("Kestrix.Ornith.MultiDevice"),
                                                    hoststr::sCategoryMultiDevice, 0);
    const auto individual = manager->AddCategory(rec->NewCategory, QStringLiteral("Kestrix.Ornith.IndividualFiles"),
                                                 hoststr::sCategoryIndividualFiles, 0);
    const auto database = manager->AddCategory(rec->NewCategory, QStringLiteral("Kestrix.Ornith.Database"),
                                               hoststr::sCategoryDatabase, 0);
    // Can run from here on, since the three shared categories are set.
    rec->RegisterDesktop();
    // A set written as a bit mask, holding the single operation gioRunWizard. The wizard items
    // below share it.
    const TGalleryItemOperations runWizard = 1u << gioRunWizard;
    gRegistrations << kx::addNewHandler(
        QStringLiteral("NewOrnithComponent"), QStringLiteral("TNewComponent"),
        [] { return std::make_unique<TNewComponent>(); }, {individual}, QStringLiteral("NEWCOMP"),
        hoststr::sNewComponent, runWizard, hoststr::sNewComponentDesc);
    gRegistrations << kx::addNewHandler(
        QStringLiteral("NewOrnithUnit"), QStringLiteral("TNewUnit"), [] { return std::make_unique<TNewUnit>(); },
        {individual}, QStringLiteral("NEWUNIT"), hoststr::sNewUnit, runWizard, hoststr::sNewUnitOrnithDesc);
    gRegistrations << kx::addNewHandler(
        QStringLiteral("NewOrnithThread"), QStringLiteral("TNewThread"), [] { return std::make_unique<TNewThread>(); },
        {individual}, QStringLiteral("NEWTHREAD"), hoststr::sNewThreadModule, runWizard, hoststr::sNewThreadModuleDesc);
    // The one item here that is listed in two categories, among the individual files and under the
    // database.
    gRegistrations << kx::addNewHandler(
        QStringLiteral("NewOrnithDataModule"), QStringLiteral("TNewOrnithDataModule"),
        [] { return std::make_unique<TNewOrnithDataModule>(); }, {individual, database}, QStringLiteral("NEWDATA"),
        hoststr::sNewDataModule, runWizard, hoststr::sNewDataModuleDesc);
    // The inherited data module is registered as a form template class of the personality instead
    // of as a New item.
    gRegistrations << kx::addProjFormTemplateClass(kPersonality, QStringLiteral("None"),
                                                   QStringLiteral("TNewInheritedOrnithDataModule"),
                                                   [] { return std::make_unique<TNewInheritedOrnithDataModule>(); });
}

void RegisterPersonalityTraits()
{
    IPtr<TPascalPersonalityTraits> traits(new TPascalPersonalityTraits);
    CommonRegister(kPersonality);
    // Kept apart from gRegistrations so that OrnithPostDestroy() can undo the common part while
    // the other registrations stay.
    gCommon = kx::RegistrationHandle([] { CommonUnregister(kPersonality); });
    const IPtr<IInterface> object(static_cast<IFileAssociationTrait*>(traits.get()));
    // One traits object serves all the identifiers, so it has to answer for whatever interface the
    // list names.
    for (const TGUID& id : PersonalityTraitIds()) PersonalityServices()->AddPersonalityTrait(kPersonality, id, object);
    kx::registerProjectOptionsClasses(kPersonality, QStringLiteral("TProjOptsManager"),
                                      QStringLiteral("TPackageProjOptsManager"));
    // Pairs with the call above; a further registration in this function needs its own undo in the
    // same way.
    gRegistrations << kx::RegistrationHandle([] { kx::unregisterProjectOptionsClasses(kPersonality); });
    // Passes ProductDisplayName, which is empty unless initialization() has run. The two callbacks
    // do nothing.
    ProjectImportRegister(
        kPersonality, ProductDisplayName, [] {}, [] {});
    gRegistrations << kx::RegistrationHandle([] { ProjectImportUnregister(kPersonality); });
}

void ShowPersonalitySplashIcon()
{
    const TIdentityResources res = Identity(kPersonality);
    // The resource is checked first, and a null image is passed when the identity has no such
    // icon.
    SplashScreen().SetProductIcon(
        res.HasImage(QStringLiteral("ORNITHMAINICON")) ? res.Image(QStringLiteral("ORNITHMAINICON")) : QImage());
}

void ShowPersonalitySplash()
{
    SplashScreen().ShowProductSplash(Identity(kPersonality).Image(QStringLiteral("ORNITHSPLASH")));
}

void AddPersonalitySplashLine()
{
    // The text is one of the titles composed by initialization().
    SplashScreen().AddPluginBitmap(VersionedCommercialProductTitle,
                                   Identity(kPersonality).Image(QStringLiteral("ORNITHSPLASHADDIN24PNG")));
}

void RegisterPersonalityCore()
{
    EnvironmentList().AddVariable(QStringLiteral("ORNITH"), ExpandRootMacro(RootMacro()), 1, false);
    // The personality itself is added before the New items and the traits that belong to it.
    gRegistrations << kx::addPersonality(kPersonality);
    TOrnithHostSettings& host = OrnithHostSettings();
    // A callable that does nothing; finalization() replaces it with an empty value.
    host.RegisterNonActiveXProc = [] {};
    host.tnSinglesStr = QStringLiteral("&Singles");
    host.tnExtendedsStr = QStringLiteral("&Extendeds");
    host.ProjectCompileAllMenuCaption = hoststr::sProjectCompileAll;
    RegisterNewHandlers();
    host.ReadWriteBlockFilter = hoststr::sPasReadWriteBlockFilter;
    host.SaveFilter = hoststr::sPasSaveFilter;
    RegisterPersonalityTraits();
    // The host keeps this function and passes it a form, so finalization() has to take it back.
    host.InitializeForm = HideDesktopFormOptionsMenu;
    // The upgrade list is read from Ornith.upg in the program folder, and the host's settings
    // share ownership of it.
    host.PackageUpgrade = std::make_shared<TMemIniFile>(QDir(fnBinDir()).filePath(QStringLiteral("Ornith.upg")));
}

template <class T>
IPtr<T> hostService()
{
    // Null when the services are absent or lack T; OrnithPostCreate() then leaves out the step
    // concerned.
    auto services = KestrixIDEServices();
    return services ? Supports<T>(services) : IPtr<T>();
}

} // namespace

QList<TGUID> PersonalityTraitIds()
{
    // Parsed once, on the first call. RegisterPersonalityTraits() registers the traits object
    // under each entry, so an added identifier takes effect there without further code.
    static const QList<TGUID> ids{
        TGUID::parse("{C1305025-D13E-4E84-9987-6B259B440CC3}"), TGUID::parse("{3A3D15E5-8D69-44A6-A33D-08F86ED0DAAE}"),
        TGUID::parse("{4483A67A-BF72-40A1-AF2E-0127A9E6CA12}"), TGUID::parse("{DF7FA74B-54FF-4B00-9694-0A2BA2BA38FD}"),
        TGUID::parse("{46F48162-6B8D-4039-BA66-90FDCCFBC977}"), TGUID::parse("{9DD28BC5-B99B-4F6B-9A2E-D11B7A05F298}"),
        TGUID::parse("{93C28EF9-20A1-45F0-BE77-D063F018F3BE}"), TGUID::parse("{9D2392F4-2A5B-44F2-8FE1-A66B14539BA3}"),
        TGUID::parse("{BDE2E4F4-9256-442C-BD07-AA1DBA02F663}"), TGUID::parse("{1F6DD372-0D21-42AC-BF84-C40EE1DD5D0C}"),
        TGUID::parse("{2956382A-22BC-4E05-8C34-AF5B12771231}"), TGUID::parse("{2018B40E-E405-4165-BD19-17E4A4729658}"),
        TGUID::parse("{4B91815C-9BFC-420B-8339-3DEEAF997683}"), TGUID::parse("{92638C0A-8A6A-44B1-90D5-57DB85B28E63}"),
        TGUID::parse("{E58E526C-3D36-4D3D-A2FF-F8D153569F29}"), TGUID::parse("{F3D1BA5A-2F0F-4A44-A400-7B2E39927F1C}"),
    };
    return ids;
}

void HideDesktopFormOptionsMenu(QWidget* Form)
{
    // A null form is accepted and ignored.
    if (!Form) return;
    // Looks at direct children only and stops at the first one named "OptionsMenu".
    for (QObject* child : Form->children())
        if (child->objectName() == QLatin1String("OptionsMenu")) {
            // The property reaches an object that is not a widget as well; for a widget
            // setVisible() follows.
            child->setProperty("visible", false);
            if (auto* w = qobject_cast<QWidget*>(child)) w->setVisible(false);
            return;
        }
}

void OrnithPostCreate()
{
    // The images are loaded first because the about entry below is given AboutImage.
    AboutImage = Identity(kPersonality).Image(QStringLiteral("ORNITHADDIN32PNG"));
    AboutBanner = Identity(kPersonality).Image(QStringLiteral("ORNITHABOUTBANNER"));
    if (auto about = hostService<IOTAAboutBoxServices>()) {
        AboutEntryIndex = about->AddPluginInfo(VersionedProductTitle, ProductDisplayName, AboutImage);
        // The undo keeps the service and its own index. It sets AboutEntryIndex back just when
        // that still holds this index: if entry 3 has been followed by entry 5, undoing 3 leaves
        // the 5 in place.
        gMainFormRegistrations << kx::RegistrationHandle([about, index = AboutEntryIndex] {
            about->RemovePluginInfo(index);
            if (AboutEntryIndex == index) AboutEntryIndex = -1;
        });
    }
    CommonCreateDirectories(kPersonality, true, 1);
    CommonCreateDirectories(kPersonality, false, 2);
    if (auto search = hostService<IOTACommandSearchServices>()) {
        // The returned number identifies the added pages and is what the undo passes back to
        // remove them.
        const int pages = search->AddOptionPages(IPtr<IInterface>(new TFAOrnithOptionPageManager));
        gMainFormRegistrations << kx::RegistrationHandle([search, pages] { search->RemoveOptionPages(pages); });
    }
}

void OrnithPostDestroy()
{
    // Undoes what depends on the main form. The entries in gRegistrations, the two main-form
    // handlers among them, stay until finalization().
    gMainFormRegistrations.reset();
    gCommon.reset();
}

void IDERegister()
{
    // The splash screen is served first, ahead of the registration work. Its line shows a
    // versioned title, so initialization() has to come before this function.
    ShowPersonalitySplashIcon();
    ShowPersonalitySplash();
    AddPersonalitySplashLine();
    RegisterPersonalityCore();
    // Connected last, so the personality is already registered when the creation of the main form
    // calls OrnithPostCreate(). The handles join gRegistrations and go with it.
    gRegistrations << kx::addHandler(MainFormCreated(), [] { OrnithPostCreate(); })
                   << kx::addHandler(MainFormDestroyed(), [] { OrnithPostDestroy(); });
}

void initialization()
{
    // The plain titles come first because the versioned ones at the end are built from them.
    ProductTitle = QStringLiteral("Vantrel\u00AE %1").arg(OrnithDisplayName);
    CommercialProductTitle = QStringLiteral("Vantrel\u00AE %1").arg(OrnithComercialDisplayName);
    ProductDisplayName = OrnithDisplayName;
    // "%s" is plain text to Qt here and is exchanged by replace(). The bars separate each
    // description from its pattern, giving two filters: units and any file.
    PascalUnitFileFilter =
        QStringLiteral("%s unit (*.pas)|*.pas|Any file (*.*)|*.*").replace(QStringLiteral("%s"), OrnithDisplayName);
    // Title, a space, then prefix and version joined without a gap; a space wanted between those
    // two would have to be part of the prefix.
    VersionedProductTitle = ProductTitle + QLatin1Char(' ') + CoreProductVersionPrefix + CoreProductVersion;
    VersionedCommercialProductTitle =
        CommercialProductTitle + QLatin1Char(' ') + CoreProductVersionPrefix + CoreProductVersion;
}

void finalization()
{
    // These two resets also stand in OrnithPostDestroy(); here they cover an unload without the
    // main form's destruction having been reported.
    gMainFormRegistrations.reset();
    gCommon.reset();
    // Takes away the handlers, the categories, the project options classes, the import
    // registration and the personality.
    gRegistrations.reset();
    // What the host would call into this package after it is gone.
    TOrnithHostSettings& host = OrnithHostSettings();
    // The function set in RegisterPersonalityCore() lives in this package, so the host must not
    // keep it.
    host.InitializeForm = {};
    host.RegisterNonActiveXProc = {};
    // Made here, so its control block's code is this package's too.
    host.PackageUpgrade.reset();
    // The images and titles return to their empty state; OrnithPostCreate() and initialization()
    // fill them again if the package is started anew.
    AboutImage = QImage();
    AboutBanner = QImage();
    ProductTitle.clear();
    CommercialProductTitle.clear();
    ProductDisplayName.clear();
    PascalUnitFileFilter.clear();
    VersionedProductTitle.clear();
    VersionedCommercialProductTitle.clear();
}

} // namespace PasReg
