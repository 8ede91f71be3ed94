// The Pascal personality's project types, their twins, the options
// handler and the project-creation trait.
#include "ornithworkbench/OrnithProject.h"

#include "hostcore/Folders.h"
#include "hostdesign/BuildConfigurationsFile.h"
#include "hostdesign/Personalities.h"
#include "hostdesign/ProjectModules.h"
#include "hostdesign/RegistrationHandles.h"
#include "ornithhostcore/CommonPasReg.h"
#include "ornithhostcore/PascalCreators.h"

#include <QDir>
#include <QFileInfo>

namespace OrnithProject {

namespace {

// Creates, opens, loads and saves Ornith application and package projects. The trait settles the
// main source first, then builds a project object and calls Initialize on it. Each project hands
// out one twin through GetModuleIntf, and the twin moves the items between the project and its
// MSBuild file. On reading, TOrnithWin32FileReader gathers one item between ItemStart and ItemEnd
// and then ties it to a file entry of the project. IDERegister publishes a single trait object
// under three interface IDs, and finalization drops those registrations.
const QString kPersonality = QStringLiteral("Ornith.Personality");

QImage sharedProjectIcon()
{
    // The lookup runs on the first call and not at program start, and its answer is kept for the
    // rest of the run, whatever it was. Both project classes share it.
    static const QImage icon =
        Identity(QStringLiteral("Corvane.Personality")).Image(QStringLiteral("ORNITHPROJECTICON"));
    return icon;
}

// Writes the MainSource property, the compile item, and the build
// configurations; the entries in between are written by `entries`.
template <class WriteEntries>
void saveFileItems(TBaseOrnithProject& project, WriteEntries entries)
{
    // Projects without MSBuild support have no items to write, so nothing below may touch the
    // project file for them.
    if (!project.GetSupportMSBuild()) return;
    const IPtr<IMSProjectFile> file = project.MSProjectFile();
    file->BeginItems();
    // The path is stored relative to the project file, and the compile item below refers to it
    // through $(MainSource), so the path stands in one place.
    file->SetProperty(QStringLiteral("MainSource"), MakeRelativePath(project.GetFileName(), project.MainSource()));
    file->StartItem(QStringLiteral("OrnithCompile"), QStringLiteral("$(%1)").arg(QStringLiteral("MainSource")));
    // This metadata marks the item as the main source. ItemEnd looks for it on reading and skips
    // the item; without it the main source would come back as an ordinary file entry.
    file->AddMetadata(QStringLiteral("MainSource"), QStringLiteral("MainSource"));
    file->EndItem();
    entries(*file);
    if (Supports<IProjectBuildConfigurations>(IPtr<IInterface>(static_cast<IOTAProject*>(&project))))
        SaveBuildConfigurations(project, *file);
}

void loadFileItems(TBaseOrnithProject& project)
{
    if (!project.GetSupportMSBuild()) return;
    project.MSProjectFile()->ReadItems(IPtr<IMSProjectItemReader>(new TOrnithWin32FileReader(&project, false)));
}

} // namespace

QString OrnithTargets()
{
    // The semicolon separates two targets files: the Ornith targets first, the user's tools file
    // second.
    return MSBTargetLocation() + QStringLiteral("Tovrin.Ornith.Targets") + QLatin1Char(';') + fnUserToolsFile();
}

// ---- project classes ------------------------------------------------------------

TOrnithProject::TOrnithProject(const QString& FileName, const QString& ProjectType)
    : TBaseOrnithProject(FileName, ProjectType)
{
    SetPersonality(kPersonality);
}

void TOrnithProject::AfterConstruction()
{
    // The targets are set before the base class finishes construction, so its AfterConstruction
    // already runs with them in place.
    SetTargets(OrnithTargets());
    TBaseOrnithProject::AfterConstruction();
}

QString TOrnithProject::GetFilter() { return hoststr::sOrnithProjectFilter + QLatin1Char('|') + hoststr::sAnyFile; }

QImage TOrnithProject::GetProjectIcon() { return sharedProjectIcon(); }

IPtr<IInterface> TOrnithProject::GetModuleIntf()
{
    // The twin is made on the first request and kept in twin_, so later calls answer the same
    // object. It gets the project as a plain pointer.
    if (!twin_) twin_ = IPtr<IInterface>(static_cast<IProjectListUpdater*>(new TOrnithClueqWin32Project(this)));
    return twin_;
}

void TOrnithProject::InstallModuleHandlers()
{
    TBaseOrnithProject::InstallModuleHandlers();
    AddModuleHandler(IPtr<IInterface>(static_cast<IProjectOptionsHandler*>(new TOrnithProjectOptionsHandler(this))));
}

TOrnithPackageProject::TOrnithPackageProject(const QString& FileName) : TBaseOrnithPackageProject(FileName)
{
    SetPersonality(kPersonality);
}

void TOrnithPackageProject::AfterConstruction()
{
    SetTargets(OrnithTargets());
    TBaseOrnithPackageProject::AfterConstruction();
}

QString TOrnithPackageProject::GetFilter()
{
    return hoststr::sOrnithProjectFilter + QLatin1Char('|') + hoststr::sAnyFile;
}

QImage TOrnithPackageProject::GetProjectIcon() { return sharedProjectIcon(); }

IPtr<IInterface> TOrnithPackageProject::GetModuleIntf()
{
    // Works as in TOrnithProject, but the package twin writes its items differently, so the two
    // classes must not be swapped.
    if (!twin_) twin_ = IPtr<IInterface>(static_cast<IProjectListUpdater*>(new TOrnithClueqWin32PackageProject(this)));
    return twin_;
}

// ---- twins ----------------------------------------------------------------------

void TOrnithClueqWin32Project::LoadFileInfo() { loadFileItems(*Project()); }

void TOrnithClueqWin32Project::SaveFileInfo()
{
    TBaseOrnithProject& project = *Project();
    saveFileItems(project, [&](IMSProjectFile& file) {
        // Here each entry writes its own item, given the project's file name; the package twin
        // below opens and closes the items itself.
        for (const auto& e : project.ContainerList()) e->WriteToProject(file, project.GetFileName());
    });
}

void TOrnithClueqWin32Project::AddStyleModule(const QStringList& Names)
{
    TBaseOrnithProject& project = *Project();
    // The pointer is null for a project that keeps no package list. The duplicate check in the
    // loop is then skipped and each name is added.
    const IPtr<IOTAPackageList> packages = Supports<IOTAPackageList>(static_cast<IOTAProject*>(&project));
    for (const QString& name : Names) {
        if (packages && packages->HasModule(name, true)) continue;
        // The names come without an extension, so "Main" becomes "Main.pas", qualified against the
        // project's file name.
        const QString file = QualifyPath(project.GetFileName(), name + QStringLiteral(".pas"));
        project.AddToContainerList(IPtr<TFileEntry>(new TFileEntry(file, QStringLiteral("PQCReference"))));
        project.AddFile(file);
    }
}

void TOrnithClueqWin32PackageProject::LoadFileInfo() { loadFileItems(*Project()); }

void TOrnithClueqWin32PackageProject::SaveFileInfo()
{
    TBaseOrnithProject& project = *Project();
    saveFileItems(project, [&](IMSProjectFile& file) {
        for (const auto& e : project.ContainerList()) {
            // An entry without a file name has nothing to include, so no item is started for it.
            if (e->FileName.isEmpty()) continue;
            // Entries of kind 11 keep their name as it stands; other names are made relative to
            // the project file.
            const QString include =
                e->Kind() == 11 ? e->FileName : MakeRelativePath(project.GetFileName(), e->FileName);
            file.StartItem(e->ItemName, include);
            try {
                e->WriteMetadata(file);
            } catch (...) {
                // StartItem must be matched by EndItem even when writing the metadata throws. The
                // item is closed first and the exception then goes on to the caller.
                file.EndItem();
                throw;
            }
            file.EndItem();
        }
    });
}

// ---- options handler ------------------------------------------------------------

TOrnithProjectOptionsHandler::TOrnithProjectOptionsHandler(TBaseOrnithProject* Project)
    : FSupportMSBuild(Project && Project->GetSupportMSBuild())
{}

void TOrnithProjectOptionsHandler::FilterPages(QList<int>& PageNames)
{
    // A null project counts as one without MSBuild support, because the constructor tests the
    // pointer first. If 19 is not in the list, nothing changes.
    if (!FSupportMSBuild) PageNames.removeAll(19);
}

// ---- item reader ----------------------------------------------------------------

TOrnithWin32FileReader::TOrnithWin32FileReader(TBaseOrnithProject* Project, bool Upgrading)
    : FProjectName(Project->GetFileName()), FProject(Project), FUpgrading(Upgrading),
      FPersonality(Project->GetPersonality())
{}

void TOrnithWin32FileReader::ItemStart(const QString& Name, const QString& Include)
{
    // One reader serves all items in turn, so the metadata of the previous item must go before the
    // next one is collected.
    FMetadata.clear();
    FName = Name;
    // Macros are expanded before the path is qualified; the other way round, a macro that stands
    // for a full path would be taken for a relative name.
    FInclude = QualifyPath(FProjectName, ExpandRootMacro(Include));
}

void TOrnithWin32FileReader::ItemMetadata(const QString& Name, const QString& Value)
{
    // Pairs are appended in the order they arrive, and a repeated name is kept as a second pair.
    FMetadata.append({Name, Value});
}

void TOrnithWin32FileReader::ItemEnd()
{
    // Only the presence of the MainSource metadata counts, not its value. Build configurations are
    // skipped here as well, since they are not files.
    bool hasMainSource = false;
    MetadataValue(FMetadata, QStringLiteral("MainSource"), &hasMainSource);
    if (FName == QLatin1String("BuildConfiguration") || hasMainSource) return;
    IPtr<TFileEntry> entry = FProject->FindFileEntry(FInclude);
    bool made = false;
    // A known entry is reused. A new one is made only for items other than PQCReference, so a
    // reference without an entry in the project is dropped at the null check below.
    if (!entry && FName != QLatin1String("PQCReference")) {
        entry =
            TContainerManager::CreateEntry(FInclude, MetadataValue(FMetadata, QStringLiteral("ContainerId")), FProject);
        made = static_cast<bool>(entry);
    }
    if (!entry) return;
    entry->ItemName = FName;
    entry->Metadata = FMetadata;
    // Name and metadata are filled in before the entry is attached. Only an entry made here joins
    // the container list, because a found one would otherwise be listed twice.
    FProject->AttachEntry(*entry);
    if (made) FProject->AddToContainerList(entry);
}

// ---- main source ----------------------------------------------------------------

QString FindMainSource(const QString& ProjectFileName, TProjectDocument& Document)
{
    TXmlIniFile ini(GetPersonalityNode(Document.Root(), kPersonality, false));
    const QString stored = ini.ReadString(QStringLiteral("Source"), QStringLiteral("MainSource"));
    // A stored path wins without a check that the file exists; the search by name below is only
    // for projects that store none.
    if (!stored.isEmpty()) return QualifyPath(ProjectFileName, stored);
    const QFileInfo info(ProjectFileName);
    // completeBaseName drops only the last suffix, so "App.v2.oproj" gives the stem "App.v2".
    const QString stem = info.path() + QLatin1Char('/') + info.completeBaseName();
    // The order decides when several files exist: with both App.opr and App.opkw present, App.opr
    // is taken.
    for (const char* ext : {".opr", ".opkw", ".opk"}) {
        const QString candidate = stem + QLatin1String(ext);
        if (!QFileInfo::exists(candidate)) continue;
        // The file found is written back into the document as a relative path, so a later lookup
        // in it ends at the stored value. This is why callers pass a document that may be changed.
        TXmlIniFile(GetPersonalityNode(Document.Root(), kPersonality, true))
            .WriteString(QStringLiteral("Source"), QStringLiteral("MainSource"),
                         MakeRelativePath(ProjectFileName, candidate));
        return candidate;
    }
    return {};
}

// ---- creation trait -------------------------------------------------------------

namespace {
template <class Project>
IPtr<IInterface> makeProject(const QString& fileName, const TProjectDocument* doc,
                             const QString& mainSource = QString())
{
    IPtr<Project> p(new Project(fileName));
    // The main source must be set before Initialize. The document may be null, as when NewProject
    // makes a package.
    p->SetMainSource(mainSource);
    p->Initialize(doc);
    return IPtr<IInterface>(static_cast<IOTAProject*>(p.get()));
}

QString creatorFileName(const IPtr<IInterface>& creator)
{
    // A creator that is not a project creator yields an empty file name, not an error.
    if (auto pc = Supports<IOTAProjectCreator>(creator)) return pc->GetFileName();
    return {};
}
} // namespace

IPtr<IInterface> TOrnithProjectCreationTrait::CreateProject(const IPtr<IInterface>& Creator, const QString& ProjectType,
                                                            const QString&, const TProjectDocument& MSProjectFile)
{
    const QString file = creatorFileName(Creator);
    IPtr<TBaseOrnithProject> p;
    // Any type but "Package" makes a TOrnithProject, and an empty type becomes "Application". The
    // document is handed over before Initialize runs.
    if (ProjectType.compare(QLatin1String("Package"), Qt::CaseInsensitive) == 0)
        p = IPtr<TBaseOrnithProject>(new TOrnithPackageProject(file));
    else
        p = IPtr<TBaseOrnithProject>(
            new TOrnithProject(file, ProjectType.isEmpty() ? QStringLiteral("Application") : ProjectType));
    p->SetMSBuildDocument(MSProjectFile);
    p->Initialize();
    return IPtr<IInterface>(static_cast<IOTAProject*>(p.get()));
}

IPtr<IInterface> TOrnithProjectCreationTrait::LoadProject(const QString& FileName, const QString& ProjectType,
                                                          const TProjectDocument& Document, const TProjectDocument&)
{
    TProjectDocument doc = Document;
    const QString main = FindMainSource(FileName, doc);
    if (ProjectType == QLatin1String("Package")) return makeProject<TOrnithPackageProject>(FileName, &doc, main);
    return makeProject<TOrnithProject>(FileName, &doc, main);
}

IPtr<ICustomProjectOptions> TOrnithProjectCreationTrait::GetDefaultOptions()
{
    // The options are built on first use and then shared, so RestoreDefaultOptions resets the same
    // object that callers already hold.
    if (!FOptions)
        FOptions = IPtr<IProjectOptions>(new TProjectOptions(std::make_unique<TProjOptsManager>(kPersonality)));
    return Supports<ICustomProjectOptions>(FOptions);
}

void TOrnithProjectCreationTrait::RestoreDefaultOptions()
{
    if (auto options = Supports<IProjectOptions>(GetDefaultOptions())) options->RestoreDefaults();
}

IPtr<IInterface> TOrnithProjectCreationTrait::NewProject(const IPtr<IInterface>& Creator, const QString& ProjectType)
{
    const QString file = creatorFileName(Creator);
    if (ProjectType.compare(QLatin1String("Package"), Qt::CaseInsensitive) == 0)
        return makeProject<TOrnithPackageProject>(file, nullptr);
    // makeProject passes only a file name to the constructor, so the project is built by hand here
    // to carry its type.
    IPtr<TOrnithProject> p(
        new TOrnithProject(file, ProjectType.isEmpty() ? QStringLiteral("Application") : ProjectType));
    p->Initialize();
    return IPtr<IInterface>(static_cast<IOTAProject*>(p.get()));
}

IPtr<IInterface> TOrnithProjectCreationTrait::OpenProject(const QString& FileName, const TProjectDocument& Document,
                                                          const QString&, const QString&)
{
    // An upgraded project, if there is one, is answered at once, and the document passed in is
    // then not used.
    if (IPtr<IInterface> upgraded = CheckAndOpenUpgradedProject(FileName)) return upgraded;
    TProjectDocument doc = Document;
    const QString main = FindMainSource(FileName, doc);
    // The class follows from the main source, not from a given type: Tiles.opr opens as an
    // application project, Tiles.opkw as a package.
    if (main.endsWith(QLatin1String(".opr"))) return makeProject<TOrnithProject>(FileName, &doc, main);
    return makeProject<TOrnithPackageProject>(FileName, &doc, main);
}

IPtr<IOTAProject> OpenOrnithProject(const QString& FileName)
{
    const TProjectDocument doc = ReadOrnithProjectDocument(FileName);
    auto services = PersonalityServices();
    auto trait = Supports<IProjectCreationTrait>(services ? services->GetTrait(kPersonality, IProjectCreationTrait::IID)
                                                          : IPtr<IInterface>());
    // Missing services and a missing trait both end here, so the caller gets an exception naming
    // the file and not a null project.
    if (!trait) throw EMSBuildError(QStringLiteral("%1: the Ornith personality is not registered").arg(FileName));
    return Supports<IOTAProject>(trait->OpenProject(QFileInfo(FileName).absoluteFilePath(), doc, QString(), QString()));
}

// ---- registration ---------------------------------------------------------------

namespace {
kx::RegistrationList gTraits;
} // namespace

void IDERegister()
{
    IPtr<TOrnithProjectCreationTrait> trait(new TOrnithProjectCreationTrait);
    const IPtr<IInterface> object(static_cast<IProjectCreationTrait*>(trait.get()));
    // The list keeps the three registrations alive until finalization resets it.
    gTraits << kx::addPersonalityTrait(kPersonality, IProjectCreationTrait::IID, object)
            << kx::addPersonalityTrait(kPersonality, IDefaultOptionsTrait::IID, object)
            << kx::addPersonalityTrait(kPersonality, IMSBProjectCreationTrait::IID, object);
}

void finalization() { gTraits.reset(); }

} // namespace OrnithProject
