// Design projects, their options, creators, gallery items and file handler
// (see DesignProject.h).
#include "modelbridge/DesignProject.h"

#include "modelbridge/Tessaly.h"

#include "hostcore/MessageView.h"
#include "hostcore/RegistrationList.h"
#include "hostdesign/Gallery.h"
#include "hostdesign/MSProjectFile.h"
#include "hostdesign/Personalities.h"
#include "hostdesign/PersonalityTraitsIntf.h"
#include "hostdesign/PlatformCompilersIntf.h"
#include "ornithhostcore/PascalCreators.h"
#include "ornithhostcore/PascalSymbolCompiler.h"
#include "ornithhostcore/ProjectTraits.h"
#include "rtl/Xml.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Creates, opens, upgrades and registers design projects. A gallery item starts
// CreateDesignProject; the host then asks the traits object for the project, which is built, given
// its UML version and saved, and has the creator run its default module with the model import.
// Opening goes through the file handler or the traits, and both look among the open projects
// first. The shared list of open projects holds a reference to each until CloseDesignProjects, and
// the registrations last until UnregisterDesignProjectSupport.
const QString sTessalySection = QStringLiteral("Tessaly");
const QString sUMLVersion = QStringLiteral("UMLVersion");
const QString sModelSupport = QStringLiteral("ModelSupport");
// The personality's project version.
const QString sDesignProjectVersion = QStringLiteral("1.0");

// Keeps every project made or opened through the traits or the file handler alive, and is what
// openProject searches.
QList<IPtr<TDesignProject>> gProjects;
// Collects the personality, gallery and trait registrations, so that a single reset withdraws them
// together.
kx::RegistrationList gPersonality;
kx::RegistrationHandle gHandler;

// The first child element of that name, made (at the end) when missing.
QDomElement child(QDomElement parent, const QString& name, bool* made = nullptr)
{
    // The parent comes by value, but a QDomElement is a handle, so an appended child lands in the
    // real document.
    QDomElement e = parent.firstChildElement(name);
    if (e.isNull()) {
        e = parent.ownerDocument().createElement(name);
        parent.appendChild(e);
        // Only ever set to true; the caller has to start it at false.
        if (made) *made = true;
    }
    return e;
}

bool sameExtension(const QString& fileName, const QString& extension)
{
    // The length check refuses a name that consists of nothing but the extension.
    return fileName.endsWith(extension, Qt::CaseInsensitive) && fileName.size() > extension.size();
}

void runImport(TDesignImport import)
{
    if (import == TDesignImport::None) return;
    const IPtr<ITessalyInterop2> interop = TslInterop();
    // Without the engine the import is skipped silently, and the new project stays as it was made.
    if (!interop) return;
    if (import == TDesignImport::MDL) TslCheck(interop->ImportMDLModel(QString()), "ImportMDLModel");
    else TslCheck(interop->ImportMDXModel(QString()), "ImportMDXModel");
}

// The creator of a new design project: the file, the UML version (its
// project type is "Design" followed by it) and the engine's model import
// its default module runs (none for a plain design project).
class TDesignProjectCreator : public TInterfacedObject,
                              public IOTAProjectCreator,
                              public IOTAPersonalityProjectCreator {
public:
    KX_INTERFACES(IOTAProjectCreator, IOTAPersonalityProjectCreator)
    TDesignProjectCreator(QString FileName, QString UMLVersion, TDesignImport Import)
        : FFileName(std::move(FileName)), FUMLVersion(std::move(UMLVersion)), FImport(Import)
    {}
    QString GetCreatorType() override { return QStringLiteral("Application"); }
    bool GetExisting() override { return false; }
    QString GetFileSystem() override { return {}; }
    IPtr<IInterface> GetOwner() override { return {}; }
    bool GetUnnamed() override { return false; }
    QString GetFileName() override { return FFileName; }
    QString NewProjectSource(const QString&) override { return {}; }
    QString GetPersonality() override { return sDesignPersonality; }
    bool GetShowSource() override { return false; }
    // With the project: "ModelSupport" = "Required", saved.  The model
    // import runs with or without one.
    void CreateDefaultModule(const IPtr<IInterface>& Module) override
    {
        // The pointer outlives the temporary that Supports returns; Module keeps the object alive
        // for the whole call.
        if (auto* p = dynamic_cast<TDesignProject*>(Supports<IOTAProject>(Module).get())) {
            p->GetMSProjectFile().SetProperty(QStringLiteral("ModelSupport"), QStringLiteral("Required"));
            p->Save();
        }
        runImport(FImport);
    }
    // Version "2.0" gives "Design2.0", which DesignUMLVersionOf turns back into "2.0".
    QString ProjectType() const { return QStringLiteral("Design") + FUMLVersion; }

private:
    QString FFileName;
    QString FUMLVersion;
    TDesignImport FImport;
};

// The gallery's four design items.
class TDesignApplication : public TNewProjectItem {
public:
    TDesignApplication(QString Version, TDesignImport Import) : FVersion(std::move(Version)), FImport(Import) {}
    QString Personality() override { return sDesignPersonality; }
    QString ProjectType() override { return QStringLiteral("Design") + FVersion; }
    QString ProjectFileName() override
    {
        if (!PresetProjectFileName.isEmpty()) return PresetProjectFileName;
        const QDir dir(StartupDirectory());
        // Takes the first number without a file: with Project1 and Project2 on disk the result is
        // Project3. The name is not reserved, so it stays free until a project is saved under it.
        for (int i = 1;; ++i) {
            const QString name = dir.filePath(QStringLiteral("Project%1.tslproj").arg(i));
            if (!QFileInfo::exists(name)) return name;
        }
    }
    void Execute() override { CreateDesignProject(ProjectFileName(), FVersion, FImport); }

private:
    QString FVersion;
    TDesignImport FImport;
};

// The compiler of design projects: a build succeeds at once and builds
// nothing; every query answers empty or false.
class TDesignCompiler : public TInterfacedObject, public ICompiler {
public:
    KX_INTERFACES(ICompiler)
    QString GetLibraryName() override { return {}; }
    QString GetPersonality() override { return {}; }
    QString GetPlatform() override { return {}; }
    bool GetFlag() override { return false; }
    void SetPlatformSettings(const QString&) override {}
    bool Compile(const IPtr<IInterface>&, int) override { return true; }
};

IPtr<IInterface> projectFace(const IPtr<TDesignProject>& p)
{
    // Going by way of IOTAProject fixes which interface of the object the host receives; null
    // stays null.
    return p ? IPtr<IInterface>(static_cast<IOTAProject*>(p.get())) : IPtr<IInterface>();
}

// The open design project of the file, or null.
IPtr<TDesignProject> openProject(const QString& FileName)
{
    // Both sides are made absolute and cleaned, so "a/../b" and "b" meet as one file. The
    // comparison is case-sensitive, and symbolic links are not followed.
    const QString name = QDir::cleanPath(QFileInfo(FileName).absoluteFilePath());
    for (const IPtr<TDesignProject>& p : std::as_const(gProjects))
        if (QDir::cleanPath(QFileInfo(p->GetFileName()).absoluteFilePath()) == name) return p;
    return {};
}

IPtr<TDesignProject> keep(const IPtr<TDesignProject>& p)
{
    // Nothing here looks for duplicates; the opening paths call openProject first for that reason.
    gProjects.append(p);
    return p;
}

QString creatorFileName(const IPtr<IInterface>& Creator)
{
    const auto c = Supports<IOTAProjectCreator>(Creator);
    // A creator that is not a project creator counts as one without a file name, and so makes no
    // project.
    return c ? c->GetFileName() : QString();
}

class TDesignProjectTraits : public TInterfacedObject,
                             public IProjectCreationTrait,
                             public IMSBProjectCreationTrait,
                             public ICompilerTrait,
                             public IActivePersonalityIconTrait {
public:
    KX_INTERFACES(IProjectCreationTrait, IMSBProjectCreationTrait, ICompilerTrait, IActivePersonalityIconTrait)

    // A creator without a file name makes no project.
    IPtr<IInterface> NewProject(const IPtr<IInterface>& Creator, const QString& ProjectType) override
    {
        const QString file = creatorFileName(Creator);
        if (file.isEmpty()) return {};
        // A design creator names its own project type.
        const auto* design = dynamic_cast<TDesignProjectCreator*>(Supports<IOTAProjectCreator>(Creator).get());
        // CreateDesignProject passes the type "Application", from which DesignUMLVersionOf would
        // return "Application" as the version. The creator's own type, such as "Design1.5", gives
        // "1.5".
        const QString type = design ? design->ProjectType() : ProjectType;
        return projectFace(keep(TDesignProject::Create(file, DesignUMLVersionOf(type))));
    }
    IPtr<IInterface> OpenProject(const QString& FileName, const TProjectDocument& Document, const QString&,
                                 const QString&) override
    {
        // A project already open is returned as it is; the document passed in is then ignored, so
        // unsaved changes are not replaced.
        if (const IPtr<TDesignProject> open = openProject(FileName)) return projectFace(open);
        return projectFace(keep(TDesignProject::FromDocument(FileName, Document)));
    }
    IPtr<IInterface> CreateProject(const IPtr<IInterface>& Creator, const QString& ProjectType, const QString&,
                                   const TProjectDocument& MSProjectFile) override
    {
        const QString file = creatorFileName(Creator);
        if (file.isEmpty()) return {};
        // Here the type given is used as it stands, and the project is built over the host's
        // document, then saved by CreateOver.
        return projectFace(keep(TDesignProject::CreateOver(file, DesignUMLVersionOf(ProjectType), MSProjectFile)));
    }
    IPtr<IInterface> LoadProject(const QString& FileName, const QString&, const TProjectDocument&,
                                 const TProjectDocument& MSProjectFile) override
    {
        if (const IPtr<TDesignProject> open = openProject(FileName)) return projectFace(open);
        return projectFace(keep(TDesignProject::FromDocument(FileName, MSProjectFile)));
    }
    IPtr<IInterface> GetCompiler(const QString&) override
    {
        // Made at the first request and shared by all later ones, whatever platform is asked for.
        if (!FCompiler) FCompiler = IPtr<ICompiler>(new TDesignCompiler);
        return IPtr<IInterface>(FCompiler.get());
    }
    QImage GetLargeImage() override { return {}; }
    QImage GetSmallImage() override
    {
        // Loaded at first use and kept. If the image comes back null, the next call tries again.
        if (FSmallImage.isNull()) FSmallImage = Identity(sDesignPersonality).Image(QStringLiteral("DESIGNPROJECT"));
        return FSmallImage;
    }
    QString GetDisplayName() override { return QStringLiteral("Design"); }

private:
    IPtr<ICompiler> FCompiler;
    QImage FSmallImage;
};

} // namespace

QString DesignUMLVersionOf(const QString& ProjectType)
{
    // Works on a copy, since remove changes the string in place. Case does not matter, and a type
    // without "Design" comes back whole.
    QString version = ProjectType;
    return version.remove(QStringLiteral("Design"), Qt::CaseInsensitive);
}

QList<TGUID> DesignProjectTraitIds()
{
    // InitDesignPersonality registers the traits object under each of these, so they have to match
    // the interfaces TDesignProjectTraits declares.
    return {IProjectCreationTrait::IID, ICompilerTrait::IID, IActivePersonalityIconTrait::IID,
            IMSBProjectCreationTrait::IID};
}

// ---- options -----------------------------------------------------------------------------------

TDesignOptions::TDesignOptions(const TProjectDocument& Document, QString Personality)
    : FDocument(Document), FPersonality(std::move(Personality))
{}

QDomElement TDesignOptions::OptionsSetElement() const
{
    // The method is const, but it adds missing elements to the document, so even reading an option
    // can change the tree.
    QDomElement personality = GetPersonalityNode(FDocument.Root(), FPersonality, true);
    const QDomElement options = child(personality, QStringLiteral("Options"));
    bool made = false;
    QDomElement set = child(options, QStringLiteral("OptionsSet"), &made);
    // Only a newly made set gets the empty name; the name of an existing one is left alone.
    if (made) set.setAttribute(QStringLiteral("Name"), QString());
    return set;
}

QVariant TDesignOptions::GetOption(const QString& Name) const
{
    // The ini reader is a short-lived view over the element; the values themselves stay in the
    // project document.
    return TXmlIniFile(OptionsSetElement()).ReadString(sTessalySection, Name);
}

void TDesignOptions::SetOption(const QString& Name, const QVariant& Value)
{
    // Whatever the variant holds is stored as text, a bool as "true" or "false". Only the document
    // changes; the file follows when the project is saved.
    TXmlIniFile(OptionsSetElement()).WriteString(sTessalySection, Name, Value.toString());
}

// ---- projects ----------------------------------------------------------------------------------

QStringList TDesignClueqProject::GetCheckinList()
{
    // A build helper whose project is gone has nothing to check in and returns an empty list.
    return Project() ? CreateCheckinList(Project()->GetFileName(), {}, QStringLiteral("dll;ocp;ocpil")) : QStringList();
}

bool TDesignClueqProject::CompileProject()
{
    // Records success without running a build, to match TDesignCompiler, which builds nothing
    // either.
    SetBuildSucceeded(true);
    return true;
}

TDesignProject::TDesignProject(QString FileName, TProjectDocument Document)
    : TDotNetProject(std::move(FileName), sDesignPersonality, std::move(Document))
{}

TDesignProject::~TDesignProject() = default;

IPtr<TDotNetClueqProject> TDesignProject::CreateClueqProject()
{
    return IPtr<TDotNetClueqProject>(new TDesignClueqProject(this));
}

QString TDesignProject::GetTargetName() const
{
    // The cast is needed because GetFileName is not const; the project is only read.
    const QFileInfo f(const_cast<TDesignProject*>(this)->GetFileName());
    // Only the last extension goes: "/p/Bank.v2.tslproj" gives "/p/Bank.v2".
    return QDir(f.path()).filePath(f.completeBaseName());
}

void TDesignProject::takeOptions()
{
    TDesignOptions options = Options();
    const QString version = options.GetOption(sUMLVersion).toString();
    // A version stored in the document wins over the member; only when there is none is the member
    // written to the document. A project created as "2.0" over a document that says "1.5"
    // therefore becomes 1.5.
    if (!version.isEmpty()) FUMLVersion = version;
    else options.SetOption(sUMLVersion, FUMLVersion);
}

IPtr<TDesignProject> TDesignProject::Create(const QString& FileName, const QString& UMLVersion)
{
    // The fresh document is made for the same file name, and CreateOver then fills and saves it.
    return CreateOver(FileName, UMLVersion,
                      CreateXmlMSBProjectFile(FileName, sDesignPersonality, sDesignProjectVersion));
}

IPtr<TDesignProject> TDesignProject::FromDocument(const QString& FileName, const TProjectDocument& Document)
{
    // The path is made absolute here, so the project does not depend on the current directory
    // later. Nothing is saved: a version filled in by takeOptions stays in memory.
    IPtr<TDesignProject> p(new TDesignProject(QDir::cleanPath(QFileInfo(FileName).absoluteFilePath()), Document));
    p->takeOptions();
    return p;
}

IPtr<TDesignProject> TDesignProject::CreateOver(const QString& FileName, const QString& UMLVersion,
                                                const TProjectDocument& Document)
{
    IPtr<TDesignProject> p(new TDesignProject(FileName, Document));
    // Must come before takeOptions, which writes this member to a document that has no version
    // yet.
    p->FUMLVersion = UMLVersion;
    p->takeOptions();
    p->Document().Root().SetProperty(sModelSupport, QStringLiteral("Required"));
    // The file is on disk when this returns, unlike with FromDocument and FromBytes.
    p->Save();
    return p;
}

IPtr<TDesignProject> TDesignProject::FromBytes(const QByteArray& Data, const QString& FileName, bool* Upgraded)
{
    // The flag is optional, and is cleared first so that it is also right when reading fails.
    if (Upgraded) *Upgraded = false;
    QDomDocument doc;
    QString why;
    if (!kx::xmlParse(Data, &doc, &why, false))
        throw EMSBuildError(QStringLiteral("The design project %1 cannot be read: %2").arg(FileName, why));
    const QDomElement root = doc.documentElement();
    // The root element alone tells the old format from the present one; the file name's extension
    // plays no part.
    if (root.tagName() == QLatin1String("DesignProject")) {
        // An old design project: the upgrade.
        const QFileInfo old(FileName);
        // The upgraded project keeps the folder and base name of the old file and takes the
        // present extension.
        const QString newName = QDir(old.path()).filePath(old.completeBaseName() + sDesignProjectExtension);
        IPtr<TDesignProject> p(
            new TDesignProject(newName, CreateXmlMSBProjectFile(newName, sDesignPersonality, sDesignProjectVersion)));
        const QString version = root.attribute(sUMLVersion);
        // An old file without the attribute leaves the version the class starts with.
        if (!version.isEmpty()) p->FUMLVersion = version;
        p->takeOptions();
        p->Options().SetOption(sUMLVersion, p->FUMLVersion);
        p->Document().Root().SetProperty(sModelSupport, QStringLiteral("True"));
        // The upgrade exists only in memory so far; the flag tells the caller that saving is still
        // to be done, as Load does.
        if (Upgraded) *Upgraded = true;
        return p;
    }
    // The bytes are parsed a second time: the first parse only served to find the root element and
    // report malformed XML.
    IPtr<TDesignProject> p(new TDesignProject(FileName, MSBuildParseProjectDocument(Data, FileName)));
    p->takeOptions();
    return p;
}

IPtr<TDesignProject> TDesignProject::Load(const QString& FileName)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EFOpenError(
            QStringLiteral("Cannot open file \"%1\". %2").arg(QDir::toNativeSeparators(FileName), f.errorString()));
    bool upgraded = false;
    IPtr<TDesignProject> p = FromBytes(f.readAll(), FileName, &upgraded);
    if (upgraded) {
        // The project already carries its new name, so this writes a new file beside the old one,
        // which stays as it was.
        p->Save();
        kx::MessageView().AddTitleMessage(
            QStringLiteral("Upgrading project %1 to %2.").arg(FileName, p->GetFileName()));
    }
    return p;
}

IPtr<TDesignProject> CreateDesignProject(const QString& FileName, const QString& UMLVersion, TDesignImport Import)
{
    // The host's creation asks the personality's traits for the project and
    // runs the creator's default module.
    const IPtr<IOTAProject> made =
        CreateMSBProject(IPtr<IOTAProjectCreator>(new TDesignProjectCreator(FileName, UMLVersion, Import)),
                         sDesignPersonality, QStringLiteral("Application"), true);
    // Null when the host made nothing or a project of another class, so callers have to check.
    return IPtr<TDesignProject>(dynamic_cast<TDesignProject*>(made.get()));
}

// Returns a copy of the list whose references keep the projects alive even after
// CloseDesignProjects.
QList<IPtr<TDesignProject>> OpenDesignProjects() { return gProjects; }
// Drops only this list's references and saves nothing; a project held elsewhere lives on.
void CloseDesignProjects() { gProjects.clear(); }

// ---- the file handler --------------------------------------------------------------------------

bool TDesignProjectFileModuleHandler::CanOpen(int FilterId, const QString& FileName)
{
    // Filter number and extension both have to fit; the extension's case does not matter.
    return (FilterId == 0 || FilterId == -1) && sameExtension(FileName, sDesignProjectExtension);
}

IPtr<IInterface> TDesignProjectFileModuleHandler::FileOpen(int FilterId, const QString& FileName, bool Show)
{
    Q_UNUSED(FilterId);
    Q_UNUSED(Show);
    // Opening a file twice gives the same project object, so two copies cannot be edited side by
    // side.
    if (const IPtr<TDesignProject> open = openProject(FileName)) return projectFace(open);
    // Load gets the absolute, cleaned path, the same form that openProject compares.
    return projectFace(keep(TDesignProject::Load(QDir::cleanPath(QFileInfo(FileName).absoluteFilePath()))));
}

void TDesignProjectFileModuleHandler::GetFilters(QStringList& Filters, bool ProjectOnly)
{
    Q_UNUSED(ProjectOnly);
    Filters << sDesignProjectFilter;
}

void InitDesignPersonality()
{
    gPersonality << kx::addPersonality(sDesignPersonality);
    IPtr<IOTAGalleryCategory> category;
    gPersonality << kx::addGalleryCategory(nullptr, QStringLiteral("Kestrix.Design.New"), QStringLiteral("Modeling"),
                                           &category);
    // Without the category neither the gallery items nor the traits below are registered; only
    // what was added above stays.
    if (!category) return;
    struct Item {
        const char* id;
        const char* cls;
        const char* icon;
        const char* caption;
        const char* version;
        TDesignImport import;
    };
    // The two conversion items are 1.5 projects that differ from the plain one by the import run
    // after creation.
    static const Item items[] = {
        {"NewDesignProject15", "TDesignApplication15", "DESIGN15", "UML 1.5 Design Project", "1.5",
         TDesignImport::None},
        {"NewDesignProject20", "TDesignApplication20", "DESIGN20", "UML 2.0 Design Project", "2.0",
         TDesignImport::None},
        {"NewDesignProjectMDL", "TDesignApplicationMDL", "CONVERTMDL", "Convert from MDL", "1.5", TDesignImport::MDL},
        {"NewDesignProjectMDX", "TDesignApplicationMDX", "CONVERTMDL", "Convert from MDX", "1.5", TDesignImport::MDX},
    };
    for (const Item& i : items) {
        // Copied out of the table entry because the factory captures both by value and is called
        // long after this loop has ended.
        const QString version = QLatin1String(i.version);
        const TDesignImport import = i.import;
        gPersonality << kx::addNewHandler(
            QLatin1String(i.id), QLatin1String(i.cls),
            [version, import] { return std::unique_ptr<TGalleryItem>(new TDesignApplication(version, import)); },
            {category}, QLatin1String(i.icon), QLatin1String(i.caption), false, QLatin1String(i.caption));
    }
    // One traits object under the four ids.
    const IPtr<IInterface> traits(static_cast<IProjectCreationTrait*>(new TDesignProjectTraits));
    // The compiler and the icon cached in the object are therefore shared, whichever id the host
    // asks by.
    for (const TGUID& id : DesignProjectTraitIds())
        gPersonality << kx::addPersonalityTrait(sDesignPersonality, id, traits);
}

void RegisterDesignProjectSupport()
{
    // Separate from the personality's registrations, but UnregisterDesignProjectSupport withdraws
    // both.
    gHandler = kx::addFileOpenHandler(IPtr<IOTAFileOpenHandler>(new TDesignProjectFileModuleHandler),
                                      QStringLiteral("TDesignProjectFileModuleHandler"));
}

void UnregisterDesignProjectSupport()
{
    // The file handler and the traits go first, so neither can add a project to the list once it
    // has been cleared.
    gHandler.reset();
    gPersonality.reset();
    CloseDesignProjects();
}
