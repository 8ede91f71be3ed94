// Start-up of the COM wizards package: when the host's main form exists,
// the COM-aware updaters class, the ten gallery wizards, the import trait
// and the SafeCall mapping from the settings store.
#include "ornithcomwizards/ComProReg.h"

#include "hostcore/HostEvents.h"
#include "hostcore/RegistrationList.h"
#include "hostcore/Settings.h"
#include "hostdesign/Personalities.h"
#include "hostdesign/ProjectModelIntf.h"
#include "hostdesign/ToolsAPI.h"
#include "hosttypelib/TypeLibrary.h"
#include "rtl/Exceptions.h"

namespace ComProReg {

namespace {
// Owned here: made by IDERegister and deleted by finalization(), null outside that span.
TProductStartup* gStartup = nullptr;
} // namespace

TProductStartup* Startup() { return gStartup; }

// Reads the mapping name from the "Type Library" key of the host's registry branch and makes it
// the current setting. A missing key or a value that is not a string leaves the text empty, and a
// text that is not recognised keeps the setting already in force.
void LoadSafeCallMapping()
{
    auto services = Supports<IOTAServices>(KestrixIDEServices());
    // Without the services there is no base key to read from, so this is an error and not a silent
    // default.
    if (!services) throw Exception(ComConst::SNoIDEServices);
    QString text;
    TRegistry reg;
    if (reg.OpenKeyReadOnly(services->GetBaseRegistryKey() + QStringLiteral("\\Type Library"))) {
        // A value of another kind reads as none.
        if (reg.GetDataType(QStringLiteral("SafeCallMapping")) == rdString)
            text = reg.ReadString(QStringLiteral("SafeCallMapping"));
    }
    const int mapping = PasTypeLibraryOptionsPage::SafeCallMappingOf(text);
    // A negative result means no match, so the present mapping is set again unchanged.
    SetSafeCallMapping(mapping >= 0 ? mapping : SafeCallMapping());
}

TProductStartup::TProductStartup(TComponent* Owner) : TComponent(Owner)
{
    // The handler holds a bare this; FCookie keeps it registered and has to be released before the
    // object goes.
    FCookie = kx::addHandler(MainFormCreated(), [this] { ProductStartup(this); });
}

TProductStartup::~TProductStartup()
{
    // The event handler goes first, so that no main form event can reach an object whose wizards
    // and registrations are being taken down.
    FCookie.reset();
    FWizards.reset();
    FRegistrations.reset();
}

// Runs when the main form has been created. The registrations are collected in FRegistrations and
// the wizards in FWizards, which is what lets the destructor undo them.
void TProductStartup::ProductStartup(TComponent*)
{
    FRegistrations << PasProUpdaters::RegisterComProPascalUpdaters();

    FWizards = std::make_unique<TWizardList>();
    FWizards->Add(std::make_unique<PasProCmd::TPascalTypeLibrary>());
    FWizards->Add(std::make_unique<PasProCmd::TPascalActiveLibrary>());
    FWizards->Add(std::make_unique<PasProCmd::TPascalNewComObject>());
    FWizards->Add(std::make_unique<PasProCmd::TPascalNewAutoObject>());
    FWizards->Add(std::make_unique<PasProCmd::TPascalNewActiveForm>());
    FWizards->Add(std::make_unique<PasProCmd::TPascalNewPropertyPage>());
    FWizards->Add(std::make_unique<PasProCmd::TPascalNewActiveServerObject>());
    FWizards->Add(std::make_unique<PasComPlus::TPascalNewComPlusEventObject>());
    FWizards->Add(std::make_unique<PasComPlus::TPascalNewSubscriptionObject>());
    FWizards->Add(std::make_unique<PasProCmd::TPascalNewActiveXControl>());

    auto* trait = new OrnithTraits::TOrnithImportComponentTrait;
    // One trait object serves every id in the loop below, and this reference keeps it alive
    // meanwhile. Without personality services no trait is registered, but the mapping is still
    // loaded.
    const IPtr<IInterface> object(static_cast<IImportComponentTrait*>(trait));
    if (PersonalityServices())
        for (const TGUID& id : ImportTraitIds)
            FRegistrations << kx::addPersonalityTrait(sOrnithPersonality, id, object);

    LoadSafeCallMapping();
}

void IDERegister()
{
    // A repeated call keeps the existing object, so the main form handler is not registered twice.
    if (!gStartup) gStartup = new TProductStartup();
}

void finalization()
{
    delete gStartup;
    // Cleared so that Startup() returns null and a later IDERegister can make a new object.
    gStartup = nullptr;
}

} // namespace ComProReg
