// The tile-style application and form items, the project creator, the page
// creators, the style-file search and the package's registration of them.
#include "ornithloomforms/TilvoIDECmd.h"
#include "LoomResources.h"

#include "hostcore/Folders.h"
#include "hostcore/RegistrationList.h"
#include "hostcore/Settings.h"
#include "hostdesign/ProjectModel.h"
#include "ornithhostcore/CommonPasReg.h"

#include <QDir>
#include <QFileInfo>

namespace TilvoIDECmd {

namespace {
// State shared by the items and creators below. The templates and their flag change together and
// may be dropped and reloaded many times, while the three unit file names stay until the next
// project creator replaces them or finalization() clears them.
struct TilvoState {
    QStringList templates;
    bool loaded = false;
    QString grouped, itemDetail, splitDetail;
};
TilvoState& tilvo()
{
    static TilvoState s;
    return s;
}
void loadTemplates()
{
    // The flag makes repeated calls cheap, so each user of the templates can call this first
    // without knowing whether clearTemplates() has run in the meantime.
    if (tilvo().loaded) return;
    // Eleven templates: 0 is the program, 1 to 5 are page sources and 6 to 10 their forms. A
    // page's form sits five places after its source, for example 3 with 8 for the blank form.
    tilvo().templates = InitModuleSources(LoomRes::TextResources(), LoomRes::sTilvoLoomIdeCmdResource, 11);
    tilvo().loaded = true;
}
// The unit file names are left alone on purpose of use: GroupedItemsUnit() and its siblings still
// answer after the templates are gone.
void clearTemplates()
{
    tilvo().templates.clear();
    tilvo().loaded = false;
}
// Drops the folder and the last suffix, so "ItemDetail1.pas" becomes "ItemDetail1", the form in
// which one unit names another.
QString stemOf(const QString& FileName) { return QFileInfo(FileName).completeBaseName(); }

// The gallery items IDERegister added.
kx::RegistrationList gItems;
const QString kStyleFile = QStringLiteral("TilescapeUIDark.vsf");

// Candidate: Folder + "/Styles/" + the style file, with the expansion of
// Macro replaced by Macro (first occurrence); empty when it does not exist.
QString styleCandidate(const QString& Folder, const QString& Macro)
{
    // An empty folder is treated like a missing file, so FindStyleFile moves on to its next
    // candidate.
    if (Folder.isEmpty()) return {};
    QString path = Folder + QStringLiteral("/Styles");
    const QString expansion = Macro.isEmpty() ? QString() : ExpandRootMacro(Macro);
    // An expansion that is empty or still starts with "$(" was not resolved, and the folder is
    // then kept as it is. If $(PUBLIC) expands to "C:/Users/Public", the folder
    // "C:/Users/Public/Documents/X" becomes "$(PUBLIC)/Documents/X/Styles".
    if (!expansion.isEmpty() && !expansion.startsWith(QLatin1String("$("))) {
        const qsizetype at = path.indexOf(expansion);
        if (at >= 0) path.replace(at, expansion.size(), Macro);
    }
    path += QLatin1Char('/') + kStyleFile;
    // The file is looked up under the expanded path, but the path with the macro is returned, so
    // the project setting does not hold the expanded root.
    return QFileInfo::exists(ExpandRootMacro(path)) ? path : QString();
}

// Ends both sides of a comparison in a slash, so "C:/Users/Public" and "C:/Users/Public/" count as
// the same folder.
QString withDelimiter(QString Path)
{
    if (!Path.endsWith(QLatin1Char('/'))) Path += QLatin1Char('/');
    return Path;
}
} // namespace

QString TilvoTemplate(int Index) { return tilvo().templates.value(Index); }
bool TemplatesLoaded() { return tilvo().loaded; }
QString GroupedItemsUnit() { return tilvo().grouped; }
QString ItemDetailUnit() { return tilvo().itemDetail; }
QString SplitItemDetailUnit() { return tilvo().splitDetail; }

QString FindStyleFile()
{
    // The root of the common documents folder, as a macro where one names it.
    const QString common = CommonDocumentsFolder();
    // root starts as the plain folder and turns into a macro only when its parent matches one.
    // With "C:/Users/Public/Documents" the parent is "C:/Users/Public/", which matches if
    // $(PUBLIC) expands to that folder.
    QString root = common;
    if (!common.isEmpty()) {
        const QString parent = withDelimiter(QFileInfo(common).path());
        if (parent == withDelimiter(ExpandRootMacro(QStringLiteral("$(ALLUSERSPROFILE)"))))
            root = QStringLiteral("$(ALLUSERSPROFILE)");
        else if (parent == withDelimiter(ExpandRootMacro(QStringLiteral("$(PUBLIC)"))))
            root = QStringLiteral("$(PUBLIC)");
    }
    // Without a match root is still a plain path. The macro is then empty, and styleCandidate
    // leaves the common folders unchanged.
    const QString macro = root.startsWith(QLatin1String("$(")) ? root : QString();
    // The first existing file wins: the common folder asked for with false, then the user's
    // documents, then the common folder asked for with true.
    QString found = styleCandidate(fnBaseCommonDocumentsDir(false), macro);
    if (found.isEmpty()) found = styleCandidate(fnBaseDocumentsDir(false), QStringLiteral("$(USERPROFILE)"));
    if (found.isEmpty()) found = styleCandidate(fnBaseCommonDocumentsDir(true), macro);
    return found;
}

// ---- page creators ------------------------------------------------------------------

TTilvoPageCreator::TTilvoPageCreator(const QString& UnitFileName, const QString& FormName, const QString& Ancestor,
                                     int SourceIndex, int FormIndex, const QString& OtherUnit)
    : TPascalFormCreator(UnitFileName, FormName, Ancestor), FSource(TilvoTemplate(SourceIndex)),
      FForm(TilvoTemplate(FormIndex)), FOtherUnit(OtherUnit), FSourceIndex(SourceIndex)
{
    // The templates were copied into the members above, so clearTemplates() no longer affects a
    // finished creator. An empty copy means the list was not loaded or an index was out of range,
    // so callers run loadTemplates() first.
    if (FSource.isEmpty() || FForm.isEmpty())
        throw EResNotFound(QStringLiteral("The tile-style templates are not loaded"));
}

IPtr<IOTAFile> TTilvoPageCreator::GetSource()
{
    const QString unit = UnitName();
    if (!IsValidIdent(unit, true)) ValidateIdent(unit);
    // Source 3 is the blank form, whose text takes unit, form and ancestor. The other pages take
    // the unit and the partner unit, so form and ancestor names are not inserted and not checked
    // there.
    if (FSourceIndex == 3) {
        ValidateIdent(FormIdent());
        ValidateIdent(AncestorIdent());
        return FormatFile(GetImplFileName(), FSource,
                          std::initializer_list<TVarRec>{unit, FormIdent(), AncestorIdent()});
    }
    return FormatFile(GetImplFileName(), FSource, std::initializer_list<TVarRec>{unit, FOtherUnit});
}

IPtr<IOTAFile> TTilvoPageCreator::GetFormFile()
{
    // Only the blank form's template has its name filled in. The other form texts are passed on
    // without formatting, so a percent sign in them would stay as it is.
    if (FSourceIndex == 3) return StringFileAge(FormatSource(FForm, {FormIdent()}));
    return StringFileAge(FForm);
}

TTilvoPascalLoomBlankFormCreator::TTilvoPascalLoomBlankFormCreator(const QString& UnitFileName, const QString& FormName,
                                                                   const QString& Ancestor)
    : TTilvoPageCreator(UnitFileName, FormName, Ancestor, 3, 8, QString())
{}

// ---- project creator -------------------------------------------------------------------

TPascalLoomTilvoProjectCreator::TPascalLoomTilvoProjectCreator(const QString& AFileName, int NewTilvoAppType)
    : TPascalProjectCreator(QStringLiteral("Application"), AFileName), FNewTilvoType(NewTilvoAppType),
      FStyleName(QStringLiteral("Tilescape UI Dark"))
{
    loadTemplates();
    const QString pas = QStringLiteral(".pas"), zuv = QStringLiteral(".zuv");
    // The three names are chosen here for every application type, even a blank one, and kept in
    // the shared state where TNewTilvoLoomGridForm reads them. Constructing another project
    // creator replaces them, so the pages must be made before that happens.
    tilvo().splitDetail = MakeUniqueModuleName(QStringLiteral("SplitItemDetail"), pas, zuv);
    tilvo().itemDetail = MakeUniqueModuleName(QStringLiteral("ItemDetail"), pas, zuv);
    tilvo().grouped = MakeUniqueModuleName(QStringLiteral("GroupedItems"), pas, zuv);
}

IPtr<TPascalLoomTilvoProjectCreator> TPascalLoomTilvoProjectCreator::CreateDefault()
{
    IPtr<TPascalLoomTilvoProjectCreator> c(
        new TPascalLoomTilvoProjectCreator(QDir(StartupDirectory()).filePath(QStringLiteral("default.opr")), ntvBlank));
    // As the flag is set, CreateDefaultModule makes no page, and the ntvBlank type passed above
    // has no effect there.
    c->FIsDefaultProj = true;
    return c;
}

QString TPascalLoomTilvoProjectCreator::NewProjectSource(const QString& ProjectName)
{
    const QString name = ProjectName.isEmpty() ? ExtractModuleName(fileName_) : ProjectName;
    if (!IsValidIdent(name, true)) ValidateIdent(name);
    // The constructor loaded the templates, but CreateDefaultModule or a blank form item may have
    // cleared them since. Without this call template 0 could come back empty.
    loadTemplates();
    return FormatSource(TilvoTemplate(0), {name, PascalStringContent(FStyleName)});
}

void TPascalLoomTilvoProjectCreator::CreateDefaultModule(TNewProjectModules& Module)
{
    if (FIsDefaultProj) return;
    loadTemplates();
    // Each two-page layout adds its first page with true and the second with false. The pairs are
    // forms 0 and 1 for the grid and 2 and 3 for the split layout.
    switch (FNewTilvoType) {
    case ntvGrid:
        TNewTilvoLoomGridForm(0).CreateForm(true, Module);
        TNewTilvoLoomGridForm(1).CreateForm(false, Module);
        break;
    case ntvSplit:
        TNewTilvoLoomGridForm(2).CreateForm(true, Module);
        TNewTilvoLoomGridForm(3).CreateForm(false, Module);
        break;
    // Takes ntvBlank and also a type that matches neither case above. The braces give the local
    // item a scope, and its destructor already clears the templates when that scope ends.
    default: {
        TNewTilvoLoomBlankForm blank;
        blank.CreateForm(true, Module);
        break;
    }
    }
    clearTemplates();
}

QString TPascalLoomTilvoProjectCreator::GetPersonality() { return sOrnithPersonality; }

void TPascalLoomTilvoProjectCreator::CreateDefaultModule(const IPtr<IInterface>& Module)
{
    SetInitialOptions(Supports<IOTAProject>(Module));
    TNewProjectModules modules;
    CreateDefaultModule(modules);
    // The list overload has cleared the templates by now. The page creators can still deliver
    // their files because each copied its texts when it was constructed.
    CreateProjectModules(modules, Module);
}

void TPascalLoomTilvoProjectCreator::SetInitialOptions(const IPtr<IOTAProject>& Project)
{
    AddInitialOrnithIcon(Project);
    AddOrnithUWPArtwork(Project);
    auto configs = Supports<IProjectBuildConfigurations>(Project);
    // Icon and artwork are already in place at this point; only the style entry depends on a base
    // configuration and on a style file being found.
    if (!configs || !configs->BaseConfiguration()) return;
    const QString style = FindStyleFile();
    if (style.isEmpty()) return;
    // The value is one quoted entry of three parts split by bars: style name, the word LOOMSTYLE
    // and the path. An example is "Tilescape UI
    // Dark|LOOMSTYLE|$(PUBLIC)/Documents/X/Styles/TilescapeUIDark.vsf", with the quotes included.
    configs->BaseConfiguration()->SetValue(QStringLiteral("Custom_Styles"), QStringLiteral("\"") + FStyleName
                                                                                + QStringLiteral("|LOOMSTYLE|") + style
                                                                                + QStringLiteral("\""));
}

// ---- items ------------------------------------------------------------------------------

void TNewTilvoLoomApplication::Execute()
{
    // The settings may be missing. The wizard then starts from type 0, and the choice is not
    // stored at the end.
    TRegistryIniFile* ini = AppIniFile();
    const int stored =
        ini ? ini->ReadInteger(QStringLiteral("Globals"), QStringLiteral("WizardTilvoLoomNewAppType"), 0) : 0;
    int chosen = stored;
    if (!ExecuteTilvoIDECmdWizard(stored, 0, chosen)) return;
    // Must be set before the inherited Execute, because GetProjectCreator passes this field to the
    // project creator. The choice is written to the settings only afterwards, so an exception
    // during creation leaves the stored type unchanged.
    FNewTilvoType = chosen;
    PasReg::TNewPascalApplicationItem::Execute();
    if (ini) ini->WriteInteger(QStringLiteral("Globals"), QStringLiteral("WizardTilvoLoomNewAppType"), FNewTilvoType);
}

IPtr<IOTAProjectCreator> TNewTilvoLoomApplication::GetProjectCreator()
{
    return IPtr<IOTAProjectCreator>(new TPascalLoomTilvoProjectCreator(ProjectFileName(), FNewTilvoType));
}

TNewTilvoLoomBlankForm::TNewTilvoLoomBlankForm() { loadTemplates(); }
// The template list is shared, so the end of one item empties it for other users too. The
// loadTemplates() call in each CreateFormModule brings it back.
TNewTilvoLoomBlankForm::~TNewTilvoLoomBlankForm() { clearTemplates(); }

static IPtr<IInterface> tilvoActiveModule()
{
    auto ms = Supports<IOTAModuleServices>(KestrixIDEServices());
    return ms ? IPtr<IInterface>(ms->GetActiveProject()) : IPtr<IInterface>();
}

IPtr<ISourceCreator> TNewTilvoLoomBlankForm::CreateFormModule(const QString& Ancestor)
{
    loadTemplates();
    IPtr<IOTAModuleCreator> c(new TTilvoPascalLoomBlankFormCreator(FileName, QString(), Ancestor));
    return IPtr<ISourceCreator>(new TSourceModule(c, tilvoActiveModule(), QString()));
}

IPtr<ISourceCreator> TNewTilvoLoomGridForm::CreateFormModule(const QString& Ancestor)
{
    loadTemplates();
    // The unit names come from the last project creator constructed. They are empty if there has
    // been none since start or finalization(), so the grid and split pages belong after such a
    // creator.
    TilvoState& s = tilvo();
    TPascalFormCreator* c = nullptr;
    // Each page gets its own unit file and the stem of its partner's: 0 and 1 pair the grouped and
    // detail units, 2 and 3 the split detail and grouped units. With "ItemDetail1.pas" stored,
    // page 0 receives "ItemDetail1" as its other unit.
    switch (FTypeTilvoForm) {
    case 0:
        c = new TTilvoPascalLoomGridGroupFormCreator(s.grouped, QStringLiteral("GridForm"), Ancestor, 1, 6,
                                                     stemOf(s.itemDetail));
        break;
    case 1:
        c = new TTilvoPascalLoomItemsFormCreator(s.itemDetail, QStringLiteral("DetailForm"), Ancestor, 2, 7,
                                                 stemOf(s.grouped));
        break;
    case 2:
        c = new TTilvoPascalLoomItemsSplitFormCreator(s.splitDetail, QStringLiteral("DetailForm"), Ancestor, 5, 10,
                                                      stemOf(s.grouped));
        break;
    case 3:
        c = new TTilvoPascalLoomGridGroupSplitFormCreator(s.grouped, QStringLiteral("SplitForm"), Ancestor, 4, 9,
                                                          stemOf(s.splitDetail));
        break;
    // An unknown page type yields a null creator and allocates nothing.
    default: return {};
    }
    // The raw pointer from the switch is handed to an IPtr here, which takes over its ownership.
    return IPtr<ISourceCreator>(new TSourceModule(IPtr<IOTAModuleCreator>(c), tilvoActiveModule(), QString()));
}

// ---- registration -----------------------------------------------------------------------

void IDERegister()
{
    auto manager = GalleryCategoryManager();
    const auto newCat =
        manager->AddCategory(nullptr, QStringLiteral("Kestrix.Ornith.New"), hoststr::sNewOrnithProjects, 0);
    const auto windows =
        manager->AddCategory(newCat, QStringLiteral("Kestrix.Ornith.Windows"), hoststr::sCategoryWindows, 0);
    const auto files = manager->AddCategory(newCat, QStringLiteral("Kestrix.Ornith.IndividualFiles"),
                                            hoststr::sCategoryIndividualFiles, 0);
    // Only the application and the blank form become gallery items. The grid and split pages are
    // made solely through the project creator, since they need the unit names it chose.
    gItems << kx::addNewHandler(
        QStringLiteral("NewTilvoLoomOrnithApp"), QStringLiteral("TNewTilvoLoomApplication"),
        [] { return std::unique_ptr<TGalleryItem>(new TNewTilvoLoomApplication); }, {windows},
        QStringLiteral("NEWTILVOLOOMAPP"), QStringLiteral("Windows Tilescape UI Application"), true,
        QStringLiteral("A Windows-only application using Windows 10 styling"))
           << kx::addNewHandler(
                  QStringLiteral("NewTilvoLoomOrnithForm"), QStringLiteral("TNewTilvoLoomBlankForm"),
                  [] { return std::unique_ptr<TGalleryItem>(new TNewTilvoLoomBlankForm); }, {files},
                  QStringLiteral("NEWTILVOLOOMFORM"), QStringLiteral("Loom Tilescape UI Form"),
                  TGalleryItemOperations(1u << gioRunWizard), QString());
}

void finalization()
{
    // The gallery items go first, so that no new item can be started from the gallery while the
    // templates and unit names it would use are being cleared.
    gItems.reset();
    clearTemplates();
    tilvo().grouped.clear();
    tilvo().itemDetail.clear();
    tilvo().splitDetail.clear();
}

} // namespace TilvoIDECmd
