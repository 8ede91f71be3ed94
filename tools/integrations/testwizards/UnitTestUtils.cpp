// The unit-test settings of a project, the engine access and the routines
// over the open project group, names, folders and project options.
#include "testwizards/UnitTestUtils.h"

#include "TestWizardsLog.h"

#include "hostcore/Folders.h"
#include "hostcore/Settings.h"
#include "hostdesign/ModuleCreationIntf.h"
#include "hostdesign/PersonalitiesIntf.h"
#include "hostdesign/ProjectModelIntf.h"
#include "hostdesign/ProjectStorage.h"
#include "hostdesign/ToolsAPI.h"
#include "hostdotnet/ManagedAddIns.h"
#include "loom/Dialogs.h"
#include "rtl/Paths.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>

EUnitTestNameError::~EUnitTestNameError() = default;

namespace UnitTestUtils {

namespace {

IPtr<IUnitTestManager> gManager;

IPtr<IOTAProjectFileStorage> storage() { return Supports<IOTAProjectFileStorage>(KestrixIDEServices()); }

IPtr<IOTAModuleServices> moduleServices() { return Supports<IOTAModuleServices>(KestrixIDEServices()); }

QString childText(const QDomElement& Node, const QString& Name)
{
    // The first child element of that name; a node may hold others, which
    // are left as they are.
    return Node.isNull() ? QString() : Node.firstChildElement(Name).text();
}

IPtr<IOTAUnitTestProjectSettings> settingsOf(const IPtr<IOTAProject>& Project)
{
    if (const auto module = Supports<IOTAUnitTestProjectModule>(Project)) return module->GetProjectSettings();
    return {};
}

IPtr<ICustomProjectOptionValues> optionValues(const IPtr<IInterface>& Project)
{
    const auto custom = Supports<ICustomProject>(Project);
    if (!custom) return {};
    return Supports<ICustomProjectOptionValues>(custom->GetOptions());
}

// Accepts either slash as an existing ending and leaves an empty path empty, since adding a slash
// there would turn "no folder" into the root.
QString withTrailingSeparator(const QString& Path)
{
    return Path.isEmpty() || Path.endsWith(QLatin1Char('/')) || Path.endsWith(QLatin1Char('\\'))
               ? Path
               : Path + QLatin1Char('/');
}

QString joinFolder(const QString& Folder, const QString& Name)
{
    return Folder.isEmpty() ? Name : withTrailingSeparator(Folder) + Name;
}

// Two folders are one when their normalized forms agree, with or without a
// trailing separator.
bool sameFolder(const QString& A, const QString& B)
{
    // Trimming, separator normalization and cleanPath make "src/lib/" and "src/./lib" both
    // "src/lib". The comparison stays case-sensitive.
    const auto norm = [](const QString& p) { return QDir::cleanPath(kx::normalizeSeparators(p.trimmed())); };
    // A blank first argument matches nothing, so the empty entries that splitting a ';' list can
    // yield are passed over.
    return !A.trimmed().isEmpty() && norm(A) == norm(B);
}

} // namespace

// ---- settings -------------------------------------------------------------------

TStoredSettings ReadSettingsNode(const QDomElement& Node)
{
    TStoredSettings s;
    if (Node.isNull()) return s;
    s.TestProjectName = childText(Node, sTestProjectName);
    // A stored test project name marks a source project, and the other three values then stay
    // empty even if the node holds them. GetIsUnitTestProject tests the framework, so such a
    // project does not count as a test project when its settings are read.
    if (s.TestProjectName.isEmpty()) {
        s.SourceProjectName = childText(Node, sSourceProjectName);
        s.TestFramework = childText(Node, sTestFramework);
        s.TestRunner = childText(Node, sTestRunner);
    }
    return s;
}

// Node is taken by value, yet the change reaches the caller's document because copies of a
// QDomElement refer to the same underlying node.
void WriteSettingsChild(QDomElement Node, const QString& Name, const QString& Value)
{
    QDomElement child = Node.firstChildElement(Name);
    if (child.isNull()) child = Node.appendChild(Node.ownerDocument().createElement(Name)).toElement();
    while (child.hasChildNodes()) child.removeChild(child.firstChild());
    // An empty value leaves the element in place without text, which childText reads back as an
    // empty string, the same as a missing element.
    if (!Value.isEmpty()) child.appendChild(Node.ownerDocument().createTextNode(Value));
}

TUnitTestProjectSettings::TUnitTestProjectSettings(const IPtr<IOTAProject>& Project) : FProject(Project)
{
    LoadSettings();
}

void TUnitTestProjectSettings::LoadSettings()
{
    const auto service = storage();
    if (!service || !FProject) return;
    const TStoredSettings s =
        ReadSettingsNode(service->GetProjectStorageNode(IPtr<IInterface>(FProject.get()), sUnitTestingNode, false));
    FTestProjectName = s.TestProjectName;
    FSourceProjectName = s.SourceProjectName;
    FTestFramework = s.TestFramework;
    FTestRunner = s.TestRunner;
}

// Writes one value straight through to the project's storage, adding the node if the lookup finds
// none, and marks the project modified. Without a storage service or a project it returns
// silently; the setters have changed their field by then, so the value lives only in this object.
void TUnitTestProjectSettings::WriteSetting(const QString& Name, const QString& Value)
{
    const auto service = storage();
    if (!service || !FProject) return;
    const IPtr<IInterface> project(FProject.get());
    QDomElement node = service->GetProjectStorageNode(project, sUnitTestingNode, false);
    if (node.isNull()) node = service->AddAdditionalNode(project, sUnitTestingNode);
    WriteSettingsChild(node, Name, Value);
    FProject->MarkModified();
}

void TUnitTestProjectSettings::SetSourceProjectName(const QString& Value)
{
    FSourceProjectName = Value;
    WriteSetting(sSourceProjectName, Value);
}

void TUnitTestProjectSettings::SetTestFramework(const QString& Value)
{
    FTestFramework = Value;
    WriteSetting(sTestFramework, Value);
}

void TUnitTestProjectSettings::SetTestProjectName(const QString& Value)
{
    FTestProjectName = Value;
    WriteSetting(sTestProjectName, Value);
}

void TUnitTestProjectSettings::SetTestRunner(const QString& Value)
{
    FTestRunner = Value;
    WriteSetting(sTestRunner, Value);
}

// ---- the engine -------------------------------------------------------------------

IPtr<IUnitTestManager> UnitTestManager()
{
    // The engine is loaded on demand: the first call finds the manager or has the host load
    // testkit.dll, and later calls return the kept pointer without initializing again.
    if (gManager) return gManager;
    const auto services = KestrixIDEServices();
    IPtr<IUnitTestManager> manager = Supports<IUnitTestManager>(services);
    if (!manager) {
        const auto loader = Supports<IManagedAddInLoader>(services);
        if (!loader)
            throw EManagedAddInError(QStringLiteral("The host offers no managed add-in loader to load testkit.dll"));
        loader->LoadAssembly(withTrailingSeparator(fnBinDir()) + QStringLiteral("testkit.dll"));
        manager = Supports<IUnitTestManager>(services);
        if (!manager)
            throw EInvalidCast(QStringLiteral("The unit-test engine %1 offers no IUnitTestManager")
                                   .arg(ManagedAddInLibrary(QStringLiteral("testkit.dll"))));
    }
    // Once taken the manager stays, even when its initialization fails.
    gManager = manager;
    // The host's own directories take precedence; the fn functions stand in only when it offers no
    // IOTAServices.
    const auto general = Supports<IOTAServices>(services);
    const QString templates = general ? general->GetTemplateDirectory() : fnTemplateDir();
    const QString appData = general ? general->GetApplicationDataDirectory() : fnAppDataDir();
    UTCheck(manager->InitializeEngine(withTrailingSeparator(templates), appData), "InitializeEngine");
    return gManager;
}

// Lets a caller find out whether the engine was taken without causing it to load, as
// UnitTestManager would.
bool HasUnitTestManager() { return bool(gManager); }

// ---- projects -------------------------------------------------------------------

IPtr<IOTAUnitTestProjectSettings> CreateProjectSettings(const IPtr<IOTAProject>& Project)
{
    return IPtr<IOTAUnitTestProjectSettings>(new TUnitTestProjectSettings(Project));
}

// Links both projects: the test project records the framework, the runner and the source's file
// name, and the source records the test's file name. Without a source only framework and runner
// are set, and any earlier link stays.
void AssignTestProjectSettings(const IPtr<IOTAProject>& TestProject, const IPtr<IOTAProject>& SourceProject,
                               const QString& Framework, const QString& Runner)
{
    const auto test = settingsOf(TestProject);
    if (!test) return;
    test->SetTestFramework(Framework);
    test->SetTestRunner(Runner);
    if (!SourceProject) return;
    test->SetSourceProjectName(SourceProject->GetFileName());
    if (const auto source = settingsOf(SourceProject)) source->SetTestProjectName(TestProject->GetFileName());
}

bool IsUnitTestProject(const IPtr<IOTAProject>& Project)
{
    const auto module = Supports<IOTAUnitTestProjectModule>(Project);
    return module && module->GetIsUnitTestProject();
}

QString GetProjectTestFramework(const IPtr<IOTAProject>& Project)
{
    if (!Project) return {};
    const auto settings = settingsOf(Project);
    return settings ? settings->GetTestFramework() : QString();
}

bool IsCppProject(const IPtr<IOTAProject>& Project)
{
    const auto custom = Supports<ICustomProject>(Project);
    return custom && custom->GetPersonality() == sCppPersonality;
}

QString GetActiveProjectPersonality(bool ShortName)
{
    const auto services = moduleServices();
    const auto group = services ? services->MainProjectGroup() : IPtr<IOTAProjectGroup>();
    const auto project = group ? group->GetActiveProject() : IPtr<IOTAProject>();
    const auto custom = Supports<ICustomProject>(project);
    if (!custom) return {};
    const QString personality = custom->GetPersonality();
    return ShortName ? ExtractBasePersonalityName(personality) : personality;
}

// The C++ identifier is compared whole; others are cut before ".Personality", so
// "Pascal.Personality" gives "Pascal". Text without that part, or starting with it, comes back
// unchanged.
QString ExtractBasePersonalityName(const QString& Personality)
{
    if (Personality == sCppPersonality) return QStringLiteral("C++");
    const qsizetype at = Personality.indexOf(QLatin1String(".Personality"));
    return at > 0 ? Personality.left(at) : Personality;
}

QString GetPersonalityFullName(const QString& ShortName)
{
    if (ShortName == QLatin1String("C++")) return sCppPersonality;
    return ShortName + QStringLiteral(".Personality");
}

// Drops the folder and only the last extension: "work/My.Tests.opr" gives "My.Tests".
QString ExtractBaseName(const QString& FileName)
{
    return QFileInfo(kx::normalizeSeparators(FileName)).completeBaseName();
}

bool IsCodeModule(const QString& FileName)
{
    const QString ext = ExtractFileExt(FileName).toLower();
    return ext == QLatin1String(".pas") || ext == QLatin1String(".cs");
}

QString GetCodeFileNameForModule(const IPtr<IInterface>& Module)
{
    const auto files = Supports<IOTAModuleFiles>(Module);
    if (!files) return {};
    for (int i = 0; i < files->GetModuleFileCount(); ++i)
        if (IsCodeModule(files->GetModuleFileName(i))) return files->GetModuleFileName(i);
    return {};
}

// Searches the open group first and the host's module finder second. Null means nothing was found,
// while a found module that is no project raises EInvalidCast, so callers must be ready for both
// outcomes.
IPtr<IOTAProject> GetOTAProject(const QString& FileName)
{
    if (const auto services = moduleServices())
        if (const auto group = services->MainProjectGroup())
            for (int i = 0; i < group->GetProjectCount(); ++i)
                if (const auto p = group->GetProject(i); p && sameFolder(p->GetFileName(), FileName)) return p;
    const auto creation = Supports<IOTAModuleCreation>(KestrixIDEServices());
    const auto module = creation ? creation->FindModule(FileName) : IPtr<IOTAModule>();
    if (!module) return {};
    const auto project = Supports<IOTAProject>(module);
    if (!project) throw EInvalidCast(QStringLiteral("The module %1 is no project").arg(FileName));
    return project;
}

// Compares file names through sameFolder, so separator style and redundant path parts do not
// matter. Projects are tried in group order, and the first that lists the file wins.
IPtr<IOTAProject> GetProjectForFile(const QString& FileName)
{
    const auto services = moduleServices();
    const auto group = services ? services->MainProjectGroup() : IPtr<IOTAProjectGroup>();
    for (int i = 0; group && i < group->GetProjectCount(); ++i) {
        const auto project = group->GetProject(i);
        const auto custom = Supports<ICustomProject>(project);
        if (!custom) continue;
        for (const QString& f : custom->GetProjectFileList())
            if (sameFolder(f, FileName)) return project;
    }
    return {};
}

// Adds to List rather than replacing it and skips names it already holds, so calls for several
// projects can share one list. Test projects contribute nothing. A project's files go in last to
// first.
void GetProjectCodeModules(const IPtr<IOTAProject>& Project, QStringList& List)
{
    if (IsUnitTestProject(Project)) return;
    const auto custom = Supports<ICustomProject>(Project);
    if (!custom) return;
    const QStringList files = custom->GetProjectFileList();
    for (qsizetype i = files.size() - 1; i >= 0; --i)
        if (IsCodeModule(files[i]) && !List.contains(files[i])) List.append(files[i]);
}

// Appends base names without their folders and returns how many this call added, not the size of
// List. Two projects with equal base names in different folders give two equal entries.
int GetProjectNames(QStringList& List, TUnitTestProjectTypes Types)
{
    const auto services = moduleServices();
    const auto group = services ? services->MainProjectGroup() : IPtr<IOTAProjectGroup>();
    int added = 0;
    for (int i = 0; group && i < group->GetProjectCount(); ++i) {
        const auto project = group->GetProject(i);
        if (!project) continue;
        const auto module = Supports<IOTAUnitTestProjectModule>(project);
        const auto settings = module ? module->GetProjectSettings() : IPtr<IOTAUnitTestProjectSettings>();
        const bool isTest = module && module->GetIsUnitTestProject();
        const QString source = settings ? settings->GetSourceProjectName() : QString();
        bool add = false;
        if (Types & utBit(ptAny)) add = true;
        else if ((Types & utBit(ptTest)) && isTest) add = true;
        else if (!isTest && (Types & utBit(ptSource))) add = !source.isEmpty();
        else if (Types & utBit(ptNone)) add = source.isEmpty();
        if (!add) continue;
        List.append(ExtractBaseName(project->GetFileName()));
        ++added;
    }
    return added;
}

// BaseName carries its folder but no extension. Besides the two files on disk, a .opr module that
// the host can find counts too, so a name can be taken with no file on disk.
bool ProjectExists(const QString& BaseName)
{
    if (QFileInfo::exists(BaseName + QStringLiteral(".kpxproj"))
        || QFileInfo::exists(BaseName + QStringLiteral(".opr")))
        return true;
    const auto creation = Supports<IOTAModuleCreation>(KestrixIDEServices());
    return creation && creation->FindModule(BaseName + QStringLiteral(".opr"));
}

// Called before a name is joined to a folder; a name such as "../x" would otherwise lead outside
// it.
void CheckPlainName(const QString& Name)
{
    if (!kx::isSafeFileName(Name))
        throw EUnitTestNameError(QStringLiteral("\"%1\" is no valid name: a name may not be empty, \".\" or \"..\" "
                                                "nor hold a path separator")
                                     .arg(Name));
}

// The counter starts at 2 in both modes: for "Test" the first try is Test or, with AppendOne,
// Test1, and then come Test2 and Test3. Only folders block a candidate, not plain files. The
// result includes Folder, and nothing is created here.
QString MakeUniqueDirectoryName(const QString& Folder, const QString& Name, bool AppendOne)
{
    CheckPlainName(Name);
    QString candidate = joinFolder(Folder, AppendOne ? Name + QLatin1Char('1') : Name);
    for (int counter = 2; QFileInfo(candidate).isDir(); ++counter)
        candidate = joinFolder(Folder, Name + QString::number(counter));
    return candidate;
}

// Returns the bare name, unlike MakeUniqueDirectoryName, which returns a joined path. With "Demo"
// and "Demo2" taken the result is "Demo3".
QString MakeUniqueProjectName(const QString& Folder, const QString& Name)
{
    CheckPlainName(Name);
    if (!ProjectExists(joinFolder(Folder, Name))) return Name;
    for (int counter = 2;; ++counter) {
        const QString candidate = Name + QString::number(counter);
        if (!ProjectExists(joinFolder(Folder, candidate))) return candidate;
    }
}

// Joins the parts from the first to Last, Last included; an index outside the list gives an empty
// string. {"kit", "", "src"} with Last 2 and no trailing separator gives "kit/src".
QString AssemblePath(const QStringList& Parts, int Last, bool TrailingSeparator)
{
    QString path;
    if (Last < 0 || Last >= Parts.size()) return path;
    for (int i = 0; i < Last; ++i)
        if (!Parts[i].isEmpty()) path += withTrailingSeparator(Parts[i]);
    path += Parts[Last];
    if (TrailingSeparator) path = withTrailingSeparator(path);
    return path;
}

QString ProgIDKey(const QString& ProgID) { return rkBaseRegKey + QStringLiteral("\\ProgIDs\\") + ProgID; }

// Text without the "progid:" prefix is taken as a path and just gets a trailing separator. With
// it, the folder comes from the program stored for the id: "/opt/kit/bin/run.exe" becomes
// "/opt/kit/".
QString ExpandProgIDToPath(const QString& Text)
{
    static const QString prefix = QStringLiteral("progid:");
    QString result = Text;
    if (Text.startsWith(prefix)) {
        // From here on the text is no path, so an unknown id or an overlong program yields an
        // empty string rather than the raw "progid:" text.
        result.clear();
        const QString id = Text.mid(prefix.size(), 255);
        // The association query: the program of the id's verb "open".
        const auto value = kx::SettingsStore::instance().value(ProgIDKey(id), QStringLiteral("open"));
        const QString program = value ? value->text : QString();
        if (!id.isEmpty() && !program.isEmpty() && program.size() < 261) {
            QString folder = ExcludeTrailingPathDelimiter(ExtractFilePath(kx::normalizeSeparators(program)));
            // A last folder called bin, in any letter case, is dropped, so the result is the
            // folder above it.
            if (ExtractFileName(folder).toLower() == QLatin1String("bin")) folder = ExtractFileDir(folder);
            result = folder;
        }
    }
    return result.isEmpty() ? result : withTrailingSeparator(result);
}

// Offers only the frameworks of the given personality, in engine order. With no match for
// Preferred the first entry is selected, and with a single entry or none the box is disabled.
void PopulateFrameworkList(QComboBox* Combo, const QString& Personality, const QString& Preferred)
{
    if (!Combo) return;
    Combo->clear();
    const auto manager = UnitTestManager();
    IPtr<IUnitTestFrameworks> frameworks;
    UTCheck(manager->Get_Frameworks(frameworks), "Get_Frameworks");
    int count = 0;
    UTCheck(frameworks->Get_Count(count), "Get_Count");
    for (int i = 0; i < count; ++i) {
        IPtr<IUnitTestFramework> framework;
        UTCheck(frameworks->Get_Item(i, framework), "Get_Item");
        QString personality, name;
        UTCheck(framework->Get_Personality(personality), "Get_Personality");
        if (personality != Personality) continue;
        UTCheck(framework->Get_Name(name), "Get_Name");
        Combo->addItem(name);
    }
    if (Combo->count() > 0) {
        const int preferred = Preferred.isEmpty() ? -1 : Combo->findText(Preferred);
        Combo->setCurrentIndex(preferred >= 0 ? preferred : 0);
    }
    Combo->setEnabled(Combo->count() > 1);
}

QString ProjectOption(const IPtr<IInterface>& Project, const QString& Name)
{
    const auto values = optionValues(Project);
    return values ? values->GetValue(Name) : QString();
}

// Adds Define to the ';' list once: "A;B" with "C" becomes "A;B;C", and a list already ending in
// ';' gets no second one. Entries are compared trimmed and case-sensitively.
void AddConditionalDefineToProject(const IPtr<IInterface>& Project, const QString& Define)
{
    const auto values = optionValues(Project);
    if (!values || Define.isEmpty()) return;
    QString defines = values->GetValue(QStringLiteral("Defines"));
    // Whole entries only: "FOO" is not present because "FOOBAR" is.
    for (const QString& entry : defines.split(QLatin1Char(';')))
        if (entry.trimmed() == Define) return;
    if (!defines.isEmpty() && !defines.endsWith(QLatin1Char(';'))) defines += QLatin1Char(';');
    defines += Define;
    values->SetValue(QStringLiteral("Defines"), defines);
}

void AddUnitDirToProject(const IPtr<IInterface>& Project, const QString& Folder)
{
    const auto values = optionValues(Project);
    if (!values) return;
    const QString dirs = values->GetValue(QStringLiteral("UnitDir"));
    // Entries are compared as folders, so "lib/" counts as present when "lib" is to be added, and
    // the option is then not written at all.
    for (const QString& entry : dirs.split(QLatin1Char(';')))
        if (sameFolder(entry, Folder)) return;
    values->SetValue(QStringLiteral("UnitDir"), dirs + QLatin1Char(';') + Folder);
}

void SetProjectUnitOutputDir(const IPtr<IInterface>& Project, const QString& Folder)
{
    if (const auto values = optionValues(Project)) values->SetValue(QStringLiteral("PQC_DcuOutput"), Folder);
}

void AddSearchPathToProject(const IPtr<IInterface>& Project, const IPtr<IUnitTestFramework>& Framework)
{
    QString install, source;
    UTCheck(Framework->Get_InstallPath(install), "Get_InstallPath");
    UTCheck(Framework->Get_SourcePath(source), "Get_SourcePath");
    const QString path = AssemblePath({install, source}, 1, false);
    if (!path.isEmpty()) AddUnitDirToProject(Project, path);
}

void AddReferencesToProject(const IPtr<IInterface>&, const IPtr<IUnitTestFramework>&) {}

void CopyProjectReferences(const IPtr<IInterface>&, const IPtr<IInterface>&) {}

// Sets up a run in which Program is the host and gets the file name of the project's target,
// without its folder, as parameter. Projects whose options offer no IOTADebuggerParameters are
// left alone.
void SetProjectHostApplication(const IPtr<IInterface>& Project, const QString& Program)
{
    const auto custom = Supports<ICustomProject>(Project);
    const auto options = custom ? custom->GetOptions() : IPtr<ICustomProjectOptions>();
    const auto parameters = Supports<IOTADebuggerParameters>(options);
    if (!parameters) return;
    parameters->SetHostApplication(Program);
    parameters->SetRunParams(ExtractFileName(options->GetTargetName()));
}

bool ConfirmDlg(const QString& Message) { return MessageDlg(Message, mtConfirmation, mbYesNoCancel) == mrYes; }

// Releases the shared manager; HasUnitTestManager reports false afterwards, and a later
// UnitTestManager call would look it up and initialize it again.
void finalization() { gManager.reset(); }

} // namespace UnitTestUtils
