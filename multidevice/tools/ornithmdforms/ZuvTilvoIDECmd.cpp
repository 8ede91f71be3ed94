// The tile-style ZUV items, their project and form creators and the unit's
// registration.
#include "ornithmdforms/ZuvTilvoIDECmd.h"
#include "ZuvResources.h"

#include "ornithmdforms/OrnithZuvFramework.h"

#include "hostcore/RegistrationList.h"
#include "hostcore/Settings.h"
#include "hostdesign/Gallery.h"
#include "hostdesign/ProjectModel.h"
#include "ornithhostcore/CommonPasReg.h"

#include <array>

namespace ZuvTilvoIDECmd {

namespace {
// The flag is kept apart from the entries so that a set whose load gave nothing is not loaded
// again.
struct TilvoSetState {
    QStringList entries;
    bool loaded = false;
};
// Indexed by TTilvoSet, whose values therefore have to lie between 0 and 2. The creators and items
// share these slots, so a release by one is seen by the others.
std::array<TilvoSetState, 3>& sets()
{
    static std::array<TilvoSetState, 3> s;
    return s;
}
// A repeated call costs only the flag test, so methods that read entries call it first.
void loadSet(TTilvoSet Set)
{
    TilvoSetState& s = sets()[Set];
    if (s.loaded) return;
    // The order has to follow the values of TTilvoSet, as Set picks both the name here and the
    // slot in sets().
    static const QString* const names[] = {&ZuvRes::sZuvTilvoIdeCmdResource, &ZuvRes::sZuvTilvoSplitIdeCmdResource,
                                           &ZuvRes::sZuvTilvoBlankIdeCmdResource};
    // Entry 0 is the project source, and each form needs a unit and a form text: one form makes 1
    // + 2 = 3 for the blank set, two forms make 1 + 4 = 5 for grid and split.
    s.entries = InitModuleSources(ZuvRes::TilvoResources(), *names[Set], Set == tsBlank ? 3 : 5);
    s.loaded = true;
}
// The flag must go with the entries: if it stayed true, loadSet would return at once and the set
// would remain empty.
void releaseSet(TTilvoSet Set)
{
    sets()[Set].entries.clear();
    sets()[Set].loaded = false;
}
void releaseAll()
{
    for (TTilvoSet s : {tsGrid, tsSplit, tsBlank}) releaseSet(s);
}

IPtr<IInterface> activeProject()
{
    auto ms = Supports<IOTAModuleServices>(KestrixIDEServices());
    return ms ? IPtr<IInterface>(ms->GetActiveProject()) : IPtr<IInterface>();
}

// The settings section and, below, the key that hold the kind last chosen in the wizard.
const QString kGlobals = QStringLiteral("Globals");
const QString kStoredKind = QStringLiteral("WizardTilvoZuvNewAppType");
// The host's tile-style wizard in its application mode.
const int kApplicationMode = 2;

kx::RegistrationList gRegistrations;
} // namespace

bool SetLoaded(TTilvoSet Set) { return sets()[Set].loaded; }
// A set that is not loaded or an index out of range gives an empty string, so callers run loadSet
// first.
QString SetEntry(TTilvoSet Set, int Index) { return sets()[Set].entries.value(Index); }

// ---- form creators -------------------------------------------------------------------

TTilvoZuvFormCreator::TTilvoZuvFormCreator(const QString& FileName, const QString& FormName, const QString& Ancestor,
                                           TTilvoSet Set, int UnitIndex, int FormIndex)
    : TPascalFormCreator(FileName, FormName, Ancestor), FSet(Set), FUnitIndex(UnitIndex), FFormIndex(FormIndex)
{
    // The set may be released again before the texts are asked for, which is why GetSource and
    // GetFormFile load it once more.
    loadSet(Set);
}

IPtr<IOTAFile> TTilvoZuvFormCreator::GetSource()
{
    const QString unit = UnitName();
    if (!IsValidIdent(unit, true)) ValidateIdent(unit);
    loadSet(FSet);
    // Only the unit name is filled in; the form and ancestor names given to the constructor are
    // not passed to this text.
    return FormatFile(GetImplFileName(), SetEntry(FSet, FUnitIndex), std::initializer_list<TVarRec>{unit});
}

IPtr<IOTAFile> TTilvoZuvFormCreator::GetFormFile()
{
    loadSet(FSet);
    return StringFileAge(SetEntry(FSet, FFormIndex));
}

// Fills in three names where TTilvoZuvFormCreator fills in one, and checks them before the text is
// made.
IPtr<IOTAFile> TTilvoPascalZuvBlankFormCreator::GetSource()
{
    const QString unit = UnitName();
    if (!IsValidIdent(unit, true)) ValidateIdent(unit);
    ValidateIdent(FormIdent());
    ValidateIdent(AncestorIdent());
    loadSet(FSet);
    return FormatFile(GetImplFileName(), SetEntry(FSet, FUnitIndex),
                      std::initializer_list<TVarRec>{unit, FormIdent(), AncestorIdent()});
}

IPtr<IOTAFile> TTilvoPascalZuvBlankFormCreator::GetFormFile()
{
    ValidateIdent(FormIdent());
    loadSet(FSet);
    // The form text is a template here, filled with the same form name as the unit so that the two
    // agree.
    return StringFileAge(FormatSource(SetEntry(FSet, FFormIndex), {FormIdent()}));
}

// ---- form item -------------------------------------------------------------------------

TNewTilvoZuvForm::TNewTilvoZuvForm() { loadSet(tsBlank); }
// Drops the blank set even if another item or creator still needs it; a creator's methods load it
// again when called.
TNewTilvoZuvForm::~TNewTilvoZuvForm() { releaseSet(tsBlank); }

IPtr<ISourceCreator> TNewTilvoZuvForm::CreateFormModule(const QString& Ancestor)
{
    const QString pas = QStringLiteral(".pas"), zuv = QStringLiteral(".zuv");
    TPascalFormCreator* c = nullptr;
    switch (FTypeTilvoForm) {
    case mf_grid:
        // The name is made unique for .pas and .zuv together, as the unit and its form file share
        // it.
        c = new TTilvoPascalZuvGridFormCreator(MakeUniqueModuleName(QStringLiteral("GridView"), pas, zuv),
                                               QStringLiteral("GridView"), Ancestor);
        break;
    case mf_items:
        c = new TTilvoPascalZuvDetailFormCreator(MakeUniqueModuleName(QStringLiteral("DetailView"), pas, zuv),
                                                 QStringLiteral("DetailView"), Ancestor);
        break;
    case mf_gridsplit:
        c = new TTilvoPascalZuvGridSplitFormCreator(MakeUniqueModuleName(QStringLiteral("GridPaneView"), pas, zuv),
                                                    QStringLiteral("GridViewPane"), Ancestor);
        break;
    case mf_itemssplit:
        c = new TTilvoPascalZuvSplitPaneFormCreator(MakeUniqueModuleName(QStringLiteral("SplitPaneView"), pas, zuv),
                                                    QStringLiteral("SplitPane"), Ancestor);
        break;
    // Taken for mf_blank and for a kind not listed above; the file and form names are left empty.
    default: c = new TTilvoPascalZuvBlankFormCreator(QString(), QString(), Ancestor); break;
    }
    return IPtr<ISourceCreator>(new TSourceModule(IPtr<IOTAModuleCreator>(c), activeProject(), QString()));
}

// ---- project creator -------------------------------------------------------------------

static bool knownKind(int Kind) { return Kind == ntvBlank || Kind == ntvGrid || Kind == ntvSplit; }
// An unknown kind falls to tsBlank, so code that must tell it from ntvBlank asks knownKind first,
// as NewProjectSource does.
static TTilvoSet setOfKind(int Kind) { return Kind == ntvGrid ? tsGrid : Kind == ntvSplit ? tsSplit : tsBlank; }

TPascalZuvTilvoProjectCreator::TPascalZuvTilvoProjectCreator(const QString& AFileName, int NewTilvoAppType)
    : TPascalProjectCreator(QStringLiteral("Application"), AFileName), FNewTilvoType(NewTilvoAppType)
{
    loadSet(setOfKind(NewTilvoAppType));
}

QString TPascalZuvTilvoProjectCreator::NewProjectSource(const QString& ProjectName)
{
    // An unknown kind gives an empty source, although the constructor has loaded the blank set for
    // it.
    if (!knownKind(FNewTilvoType)) return {};
    const QString name = ProjectName.isEmpty() ? ExtractModuleName(fileName_) : ProjectName;
    if (!IsValidIdent(name, true)) ValidateIdent(name);
    const TTilvoSet set = setOfKind(FNewTilvoType);
    loadSet(set);
    return FormatSource(SetEntry(set, 0), {name});
}

void TPascalZuvTilvoProjectCreator::CreateDefaultModule(TNewProjectModules& Module)
{
    // Each form item is freed on the way out, also when its creation raises;
    // the sets are released once the forms are made.
    auto makeForm = [&Module](TTypeTilvoForm Kind, bool Flag) {
        // Loads the blank set on entry and releases it on exit for each form, also when a grid or
        // split form is made.
        TNewTilvoZuvForm item;
        item.FTypeTilvoForm = Kind;
        item.CreateForm(Flag, Module);
    };
    switch (FNewTilvoType) {
    case ntvBlank: makeForm(mf_blank, true); break;
    case ntvGrid:
        makeForm(mf_grid, true);
        makeForm(mf_items, false);
        break;
    case ntvSplit:
        makeForm(mf_gridsplit, true);
        makeForm(mf_itemssplit, false);
        break;
    default: break;
    }
    // Also reached for an unknown kind, which makes no form. A creator asked for its text after
    // this loads its set again.
    releaseAll();
}

QString TPascalZuvTilvoProjectCreator::GetPersonality() { return sOrnithPersonality; }

void TPascalZuvTilvoProjectCreator::CreateDefaultModule(const IPtr<IInterface>& Module)
{
    SetInitialOptions(Supports<IOTAProject>(Module));
    TNewProjectModules modules;
    // The argument's type picks the other overload, which collects the forms in modules; they are
    // handed to the project only once that has finished.
    CreateDefaultModule(modules);
    CreateProjectModules(modules, Module);
}

void TPascalZuvTilvoProjectCreator::SetInitialOptions(const IPtr<IOTAProject>& Project)
{
    AddInitialOrnithIcon(Project);
    AddInitialOrnithIcns(Project);
    AddOrnithUWPArtwork(Project);
}

// ---- application item ------------------------------------------------------------------

void TNewPascalZuvTilvoApp::Execute()
{
    // Without a settings store the stored kind counts as 0 and the choice is not saved.
    TRegistryIniFile* ini = AppIniFile();
    const int stored = ini ? ini->ReadInteger(kGlobals, kStoredKind, 0) : 0;
    int chosen = stored;
    // A wizard that returns false leaves FNewTilvoType and the stored kind as they were.
    if (!ExecuteTilvoIDECmdWizard(stored, kApplicationMode, chosen)) return;
    // Has to come before the base Execute, so that a creator made by GetProjectCreator during it
    // gets this kind.
    FNewTilvoType = chosen;
    PasReg::TNewPascalApplicationItem::Execute();
    // Written last, so a kind is remembered only if the base Execute returns without raising.
    if (ini) ini->WriteInteger(kGlobals, kStoredKind, FNewTilvoType);
}

IPtr<IOTAProjectCreator> TNewPascalZuvTilvoApp::GetProjectCreator()
{
    return IPtr<IOTAProjectCreator>(new TPascalZuvTilvoProjectCreator(ProjectFileName(), FNewTilvoType));
}

// ---- registration ----------------------------------------------------------------------

void IDERegister()
{
    auto manager = GalleryCategoryManager();
    const auto newCat =
        manager->AddCategory(nullptr, QStringLiteral("Kestrix.Ornith.New"), hoststr::sNewOrnithProjects, 0);
    const auto windows =
        manager->AddCategory(newCat, QStringLiteral("Kestrix.Ornith.Windows"), hoststr::sCategoryWindows, 0);
    const auto multi =
        manager->AddCategory(newCat, QStringLiteral("Kestrix.Ornith.MultiDevice"), hoststr::sCategoryMultiDevice, 0);
    const auto files = manager->AddCategory(newCat, QStringLiteral("Kestrix.Ornith.IndividualFiles"),
                                            hoststr::sCategoryIndividualFiles, 0);
    // The application is listed under two categories, the form under the individual files only.
    gRegistrations << kx::addNewHandler(
        QStringLiteral("NewOrnithZuvTilvoApp"), QStringLiteral("TNewPascalZuvTilvoApp"),
        [] { return std::unique_ptr<TGalleryItem>(new TNewPascalZuvTilvoApp); }, {windows, multi},
        QStringLiteral("NEWZUVTILVOAPP"), QStringLiteral("VozaRurevo Tilescape UI Application"), true,
        QStringLiteral("A cross-platform application using Windows 10 styling"))
                   << kx::addNewHandler(
                          QStringLiteral("NewTilvoZuvOrnithForm"), QStringLiteral("TNewTilvoZuvForm"),
                          [] { return std::unique_ptr<TGalleryItem>(new TNewTilvoZuvForm); }, {files},
                          QStringLiteral("NEWZUVTILVOFORM"), QStringLiteral("VozaRurevo Tilescape UI Form"),
                          TGalleryItemOperations(1u << gioRunWizard),
                          QStringLiteral("A cross-platform UI window using Windows 10 styling"));
    OrnithZuvFramework::RegisterFrameworkAndDesigner();
}

void finalization()
{
    // The items go first, as their creators read the sets.
    gRegistrations.reset();
    releaseAll();
}

} // namespace ZuvTilvoIDECmd
