// The transactional object: its creator, its wizard, and the start-up
// object that places the install command in the Run menu.
#include "PasMtsRes.h"
#include "ornithcomserver/PasEnterprise.h"

#include "comserverbase/ComEntConst.h"
#include "hostcore/HostEvents.h"
#include "hostcore/RegistrationList.h"
#include "hostdesign/MainMenu.h"
#include "hostdesign/ProjectModelIntf.h"

namespace PasMts {

// Serves as a component name: OrnithStartup gives it to the Run menu separator.
const QString sbMTSInstallObjects = QStringLiteral("sbMTSInstallObjects");

namespace {
// A function-local static is constructed on first use, so it does not depend on the initialisation
// order of other units.
QStringList& mtsSources()
{
    static QStringList s;
    return s;
}
TProductStartup* gStartup = nullptr;
} // namespace

// QStringList::value returns an empty string for an index out of range, which covers calls made
// before initialization or after finalization has cleared the list.
QString MtsTemplate(int Index) { return mtsSources().value(Index); }
TProductStartup* ProductStartup() { return gStartup; }

void initialization() { mtsSources() = InitModuleSources(PasMtsRes::TextResources(), QStringLiteral("PASMTS"), 2); }

// Deleting gStartup runs its destructor, which releases the main-form handler and the menu
// commands. Clearing the pointer lets IDERegister create a new object later.
void finalization()
{
    delete gStartup;
    gStartup = nullptr;
    mtsSources().clear();
}

// Creates at most one start-up object: a repeated call finds gStartup set and returns, so the
// main-form handler is not added twice.
void IDERegister()
{
    if (!IsMTSPlatform() || gStartup) return;
    gStartup = new TProductStartup();
}

IPtr<IOTAFile> TPascalMTSAutoObjectCreator::GetSource()
{
    // Runs before the array is built, because the array captures the member values as they stand
    // at that point.
    CreateCodeGenStrings();
    const TVarRec args[] = {ModuleName(),    FCoClassName, FInstancing, FUsesClause,
                            FThreadingModel, FInterfaces,  FIntfPart,   FImplPart};
    return FormatText(MtsTemplate(0), args);
}

TPascalNewMTSAutoObject::TPascalNewMTSAutoObject()
{
    IDString = QStringLiteral("Kestrix.Ornith.MTSAutoObject");
    Category = QStringLiteral("Kestrix.Ornith.ActiveX");
    Icon = QStringLiteral("NEWMTSAUTO");
    Personality = sOrnithPersonality;
    Page = ComEntConst::SMultitierWizardPage;
    Name = ComEntConst::SMTSAutoObjectWizardName;
    Comment = ComEntConst::SMTSAutoObjectWizardDescription;
}

// Instancing is assigned after CollectMTSData, so the fixed "ciMultiInstance" replaces whatever
// value was there. GetUnitCreator then hands it to the creator.
void TPascalNewMTSAutoObject::CollectData()
{
    CollectMTSData();
    Data.Instancing = QStringLiteral("ciMultiInstance");
}

// Takes Data as it stands at the time of the call, so CollectData has to come first for the fixed
// instancing to reach the unit.
IPtr<IOTAModuleCreator> TPascalNewMTSAutoObject::GetUnitCreator()
{
    return IPtr<IOTAModuleCreator>(new TPascalMTSAutoObjectCreator(FileName, Data.ClassName, Data.Instancing,
                                                                   Data.ThreadingModel, Data.GenerateEvents));
}

TProductStartup::TProductStartup(TComponent* Owner) : TComponent(Owner)
{
    // The lambda captures this, so the handler must not outlive the object; FCookie holds the
    // registration for the destructor to release.
    FCookie = kx::addHandler(MainFormCreated(), [this] { OrnithStartup(this); });
}

TProductStartup::~TProductStartup()
{
    // The handler goes first, so that it cannot call into an object that is being torn down.
    // Deleting a null pointer does nothing, which covers the case where no commands were created.
    FCookie.reset();
    delete FMTSCommands.data();
}

void TProductStartup::OrnithStartup(TComponent*)
{
    // A second call while the commands exist returns here, so the menu item is not inserted twice.
    if (FMTSCommands) return;
    FMTSCommands = new TMtsCommands(Application());
    // Declared outside the try block so that the handler can delete it; it is still null if the
    // failure comes before the item is created.
    TMenuItem* item = nullptr;
    try {
        TMainMenu* menu = kx::HostMainMenu();
        TMenuItem* separator = menu ? menu->FindItem(QStringLiteral("RunParametersSeparator")) : nullptr;
        // Without the separator there is no place for the command.
        if (!separator || !separator->Parent()) {
            delete FMTSCommands.data();
            return;
        }
        // After this the separator can no longer be found under "RunParametersSeparator".
        separator->SetName(sbMTSInstallObjects);
        item = new TMenuItem(menu);
        item->SetAction(FMTSCommands->InstallObjectsAction());
        TMenuItem* parent = separator->Parent();
        // Inserting at the separator's own index puts the command just above it: with the
        // separator at 4, the item takes 4 and the separator moves to 5.
        parent->Insert(parent->IndexOf(separator), item);
    } catch (...) {
        delete item;
        delete FMTSCommands.data();
        throw;
    }
}

} // namespace PasMts
