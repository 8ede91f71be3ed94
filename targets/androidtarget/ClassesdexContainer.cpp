// The Libraries category, its archive nodes, the file entry and container
// creator of user archives, and the menu commands (ClassesdexContainer.h).
#include "ClassesdexContainer.h"

#include "hostcore/Folders.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/RegistrationHandles.h"
#include "loom/Dialogs.h"
#include "rtl/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace ClassesdexContainer {

namespace {

// Maintains the Libraries node of a project and the archive nodes below it. On construction the
// category reads system archives from two semicolon-separated lists in the project's Android
// configuration, or scans a folder when both are empty; user archives become nodes through the
// registered creator, which needs a matching project file entry. Switching a node flips its
// FDisabled, notifies the model and stores the state: system archives move between the two lists,
// user archives update their file entry. Initialize registers the creator and initialization the
// menu; finalization releases both handles.
const QString kAndroidPlatform = QStringLiteral("Android");

kx::RegistrationHandle gCreator;
kx::RegistrationHandle gMenu;

// Gives null when the project has no configurations, no base, or a base without the Android
// platform; ReadSysJars and WriteSysJars both rely on that null.
TBuildConfiguration* AndroidBaseConfiguration(const IPtr<IInterface>& project)
{
    const auto configs = ProjectBuildConfigurations(project);
    TBuildConfiguration* base = configs ? configs->BaseConfiguration() : nullptr;
    if (!base || !base->Platforms().contains(kAndroidPlatform)) return nullptr;
    return base->PlatformConfiguration(kAndroidPlatform);
}

// Empty parts are dropped, so "a.jar;;b.jar;" gives two names and an empty value gives an empty
// list, not one blank name. LoadList depends on this to tell whether anything was stored.
QStringList SplitNames(const QString& value)
{
    QStringList names;
    for (const QString& n : value.split(QLatin1Char(';')))
        if (!n.isEmpty()) names.append(n);
    return names;
}

// A stored archive path for one configuration: root macros expanded,
// "$(Config)" replaced, as a local path.  The product's library folders
// are lower-case: a configuration's own spelling is tried first.
QStringList ArchiveCandidates(const QString& stored, const QString& config)
{
    QStringList r;
    // "Release" yields a path with "Release" and then one with "release"; "debug" yields a single
    // path, because the duplicate is skipped. The result therefore has one or two entries and is
    // never empty.
    for (const QString& c : {config, config.toLower()}) {
        QString p = stored;
        p.replace(QStringLiteral("$(Config)"), c, Qt::CaseInsensitive);
        p = kx::fromWindowsPath(ExpandRootMacro(p));
        if (!r.contains(p)) r.append(p);
    }
    return r;
}

QString ActiveConfiguration(const IPtr<IInterface>& project)
{
    const auto p = Supports<ICustomProject>(project);
    return p ? p->GetCurrentConfiguration().trimmed() : QString();
}

// Null when the project is not a TConfigurableProject. The raw pointer outlasts the temporary
// interface, so the caller's own reference must keep the project alive.
TConfigurableProject* ProjectObject(const IPtr<IInterface>& project)
{
    return dynamic_cast<TConfigurableProject*>(Supports<ICustomProject>(project).get());
}

TStdClassesdexCategory* CategoryOf(TStdContainer* node) { return dynamic_cast<TStdClassesdexCategory*>(node->Owner()); }

} // namespace

QString ReadSysJars(const IPtr<IInterface>& project, const QString& name)
{
    TBuildConfiguration* android = AndroidBaseConfiguration(project);
    return android ? android->GetValue(name) : QString();
}

void WriteSysJars(const IPtr<IInterface>& project, const QString& name, const QString& value)
{
    if (TBuildConfiguration* android = AndroidBaseConfiguration(project)) android->SetValue(name, value);
}

// ---- menu commands ---------------------------------------------------------------------------

void TPMMClassesdexMenuItem::Execute(const QList<IPtr<IModelContainer>>& selection)
{
    // The selection is only counted, not passed on: the action was already bound to its node when
    // the menu was built. It must therefore not run after that node is gone.
    if (selection.size() == 1 && FEnabled && action_) action_();
}

// ---- system archives -------------------------------------------------------------------------

TClassesDexSystemJarFileContainer::TClassesDexSystemJarFileContainer(const QString& filePath, bool disabled,
                                                                     const IPtr<IModelContainer>& parent,
                                                                     const IPtr<IInterface>& project,
                                                                     const QString& location)
    : TStdFileContainer(filePath, parent, project, location), FFilePath(filePath), FDisabled(disabled)
{}

QString TClassesDexSystemJarFileContainer::GetCaption() { return ExtractFileName(FFilePath); }

// The file is looked up afresh on each call, so the answer follows a change of the active
// configuration. For "Debug" the order is "Debug", "debug", "release"; for a custom "Beta" it is
// "Beta", "beta", "release", "debug".
QString TClassesDexSystemJarFileContainer::GetPathName()
{
    const QString config = ActiveConfiguration(Project());
    QStringList tried;
    auto look = [&](const QString& c) -> QString {
        for (const QString& p : ArchiveCandidates(FFilePath, c)) {
            // Keeps just the very first candidate, which belongs to the active configuration and
            // is the answer when no file is found.
            if (tried.isEmpty()) tried.append(p);
            if (QFileInfo(p).isFile()) return p;
        }
        return {};
    };
    QString path = look(config);
    if (path.isEmpty() && config.compare(QLatin1String("release"), Qt::CaseInsensitive) != 0)
        path = look(QStringLiteral("release"));
    if (path.isEmpty() && config.compare(QLatin1String("debug"), Qt::CaseInsensitive) != 0)
        path = look(QStringLiteral("debug"));
    // None exists: the active configuration's path.
    return path.isEmpty() ? tried.value(0) : path;
}

// Goes through the fallbacks of GetPathName, so an archive present only in the debug folder still
// counts as existing while another configuration is active.
bool TClassesDexSystemJarFileContainer::FileExists() { return QFileInfo(GetPathName()).isFile(); }

TNodeOverlay TClassesDexSystemJarFileContainer::GetOverlay()
{
    // A missing file takes precedence over the disabled state.
    if (!FileExists()) return TNodeOverlay::NotExisting;
    return FDisabled ? TNodeOverlay::Disabled : TNodeOverlay::None;
}

QList<std::shared_ptr<TIDEProjectManagerMenuObject>> TClassesDexSystemJarFileContainer::GetMenuCommands()
{
    // A missing archive offers no command, so its state cannot be switched from the menu.
    if (!FileExists()) return {};
    return {std::make_shared<TPMMClassesdexMenuItem>(FDisabled ? QStringLiteral("Enable") : QStringLiteral("Disable"),
                                                     470, [this] { SwitchEnableJarFile(); })};
}

// FDisabled is flipped first, so both list names below are chosen for the new state. Disabling
// "a.jar" with "a.jar;b.jar" enabled and nothing disabled leaves "b.jar" enabled and "a.jar"
// disabled.
void TClassesDexSystemJarFileContainer::SwitchEnableJarFile()
{
    FDisabled = !FDisabled;
    TProjectManagerModel::Instance().NodeChanged(this);
    const QString name = ExtractFileName(FFilePath);
    const QString from = FDisabled ? sEnabledSysJars : sDisabledSysJars;
    const QString to = FDisabled ? sDisabledSysJars : sEnabledSysJars;
    QStringList fromList = SplitNames(ReadSysJars(Project(), from));
    // Removes every occurrence, and the append below checks for the name first, so a switched
    // archive ends up once in the target list and not at all in the other.
    fromList.removeAll(name);
    WriteSysJars(Project(), from, fromList.join(QLatin1Char(';')));
    QStringList toList = SplitNames(ReadSysJars(Project(), to));
    if (!toList.contains(name)) toList.append(name);
    WriteSysJars(Project(), to, toList.join(QLatin1Char(';')));
}

// ---- user archives ---------------------------------------------------------------------------

TClassesdexContainer::TClassesdexContainer(const QString& fileName, int imageIndex, bool disabled,
                                           const IPtr<IModelContainer>& parent, const IPtr<IInterface>& project,
                                           const QString& location)
    : TStdFileContainer(fileName, parent, project, location), FFileName(fileName), FDisabled(disabled),
      FImageIndex(imageIndex)
{}

bool TClassesdexContainer::FileExists() { return QFileInfo(FFileName).isFile(); }

TNodeOverlay TClassesdexContainer::GetOverlay()
{
    if (!FileExists()) return TNodeOverlay::NotExisting;
    return FDisabled ? TNodeOverlay::Disabled : TNodeOverlay::None;
}

QList<std::shared_ptr<TIDEProjectManagerMenuObject>> TClassesdexContainer::GetMenuCommands()
{
    if (Fixed) return {};
    return {std::make_shared<TPMMClassesdexMenuItem>(QStringLiteral("Remove"), 0, [this] { Remove(); })};
}

void TClassesdexContainer::SwitchEnableJarFile()
{
    FDisabled = !FDisabled;
    TProjectManagerModel::Instance().NodeChanged(this);
    // The project file keeps the state: the entry writes it back.
    TConfigurableProject* project = ProjectObject(Project());
    // The entry is owned here, so the changed flag is handed back through projectUpdateFileEntry.
    // When the project has no entry of this type for the file, only the node's own state changes.
    std::unique_ptr<TCustomFileEntry> entry = kx::projectFileEntry(project, FFileName);
    if (auto* e = dynamic_cast<TClassesdexFileEntry*>(entry.get())) {
        e->FDisabled = FDisabled;
        kx::projectUpdateFileEntry(project, *e);
    }
}

bool TClassesdexContainer::Remove()
{
    // The menu tests Fixed alone and only when it is built, so both flags are checked again here.
    if (Fixed || Busy) return false;
    // The project goes first: if it refuses, the node stays registered and in place, and tree and
    // project still agree.
    if (!kx::projectRemoveItem(ProjectObject(Project()), FFileName)) return false;
    TProjectManagerModel::Instance().UnregisterNode(this);
    // The parent holds the last reference: this node goes with it.
    IPtr<IModelContainer> keep(this);
    // Once keep is released on return the node may be destroyed, so no member may be used after
    // this call.
    if (TStdClassesdexCategory* category = CategoryOf(this)) category->RemoveChild(this);
    return true;
}

// ---- the category ----------------------------------------------------------------------------

TStdClassesdexCategory::TStdClassesdexCategory(const IPtr<IModelContainer>& container, const QString& location,
                                               const IPtr<IInterface>& project)
    : TStdContainerCategory(sClassesdexContainerId, sLibrariesCategory, container, project, location)
{
    // Both lists are loaded into separate variables because joining the calls with || would skip
    // the disabled archives whenever enabled ones exist. If every archive is disabled, the second
    // list is not empty and the defaults stay out.
    const bool enabled = LoadList(false);
    const bool disabled = LoadList(true);
    if (!enabled && !disabled) LoadDefaults();
}

TStdClassesdexCategory::~TStdClassesdexCategory()
{
    // Undoes the RegisterNode calls made when children were added, while the child nodes are still
    // alive.
    for (const IPtr<IModelContainer>& child : Children()) TProjectManagerModel::Instance().UnregisterNode(child.get());
}

void TStdClassesdexCategory::AddSystemArchive(const QString& name, bool disabled)
{
    // The path keeps its macros unexpanded, so the node can resolve it for whichever configuration
    // is active later.
    IPtr<IModelContainer> node(new TClassesDexSystemJarFileContainer(sSystemJarFolder + name, disabled,
                                                                     IPtr<IModelContainer>(), Project(), Location()));
    AddChild(node);
    TProjectManagerModel::Instance().RegisterNode(node.get());
}

bool TStdClassesdexCategory::LoadList(bool disabled)
{
    const TModelUpdate bracket;
    const QStringList names = SplitNames(ReadSysJars(Project(), disabled ? sDisabledSysJars : sEnabledSysJars));
    for (const QString& name : names) AddSystemArchive(name, disabled);
    // Tells whether names were stored, not whether their files exist.
    return !names.isEmpty();
}

// Takes the names from the debug folder alone, though the nodes made from them resolve through any
// configuration. Only files ending in lower-case ".dex.jar" count.
void TStdClassesdexCategory::LoadDefaults()
{
    const TModelUpdate bracket;
    QString folder = sSystemJarFolder;
    folder.replace(QStringLiteral("$(Config)"), QStringLiteral("debug"));
    folder = kx::fromWindowsPath(ExpandRootMacro(folder));
    QStringList names;
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name))
        if (f.fileName().endsWith(QLatin1String(".dex.jar"), Qt::CaseSensitive)) {
            AddSystemArchive(f.fileName(), false);
            names.append(f.fileName());
        }
    // Storing the names makes the next construction read the lists instead of scanning. If the
    // folder is missing or has no match, both lists are left empty and the next construction scans
    // again.
    WriteSysJars(Project(), sEnabledSysJars, names.join(QLatin1Char(';')));
    WriteSysJars(Project(), sDisabledSysJars, QString());
}

void TStdClassesdexCategory::RevertToDefault()
{
    {
        const TModelUpdate bracket;
        // A copy of the list: RemoveChild cannot disturb the loop, and the removed nodes stay
        // alive until the block ends. User archives are passed over.
        const QList<IPtr<IModelContainer>> children = Children();
        for (qsizetype i = children.size() - 1; i >= 0; --i)
            if (dynamic_cast<TClassesDexSystemJarFileContainer*>(children[i].get())) {
                TProjectManagerModel::Instance().UnregisterNode(children[i].get());
                RemoveChild(children[i].get());
            }
    }
    LoadDefaults();
}

void TStdClassesdexCategory::AddFiles()
{
    TOpenDialog dialog;
    dialog.Filter = sJarFilter;
    dialog.AllowMultiSelect = true;
    if (!dialog.Execute()) return;
    // Falls back to the single FileName when the dialog fills no list. Nodes are made only for the
    // files projectAddFiles returns.
    AddUserArchives(kx::projectAddFiles(ProjectObject(Project()),
                                        dialog.Files.isEmpty() ? QStringList{dialog.FileName} : dialog.Files));
}

void TStdClassesdexCategory::AddUserArchives(const QStringList& files)
{
    const IPtr<IItemContainerCreator> creator = FindItemContainerCreatorById(sClassesdexContainerId);
    // Without an earlier Initialize the creator may not be registered, and then no nodes are
    // added.
    if (!creator) return;
    const TModelUpdate bracket;
    // A file for which the creator finds no project entry gives an empty node and is skipped.
    for (const QString& file : files)
        if (IPtr<IModelContainer> node =
                creator->CreateContainer(file, QString(), Project(), IPtr<IModelContainer>(), Location())) {
            AddChild(node);
            TProjectManagerModel::Instance().RegisterNode(node.get());
        }
}

// System archives sort before user archives (0 - 1 is negative), and names decide within a kind,
// ignoring case. Zero for any other node leaves its order open.
int TStdClassesdexCategory::CompareChildren(IModelContainer* a, IModelContainer* b)
{
    auto kind = [](IModelContainer* n) {
        if (dynamic_cast<TClassesDexSystemJarFileContainer*>(n)) return 0;
        if (dynamic_cast<TClassesdexContainer*>(n)) return 1;
        return -1;
    };
    const int ka = kind(a), kb = kind(b);
    if (ka < 0 || kb < 0) return 0;
    if (ka != kb) return ka - kb;
    return QString::compare(a->GetDisplayName(), b->GetDisplayName(), Qt::CaseInsensitive);
}

QList<std::shared_ptr<TIDEProjectManagerMenuObject>> TStdClassesdexCategory::GetMenuCommands()
{
    return {std::make_shared<TPMMClassesdexMenuItem>(QStringLiteral("Revert System Files to Default"), 470,
                                                     [this] { RevertToDefault(); }),
            std::make_shared<TPMMClassesdexMenuItem>(QStringLiteral("Add..."), 471, [this] { AddFiles(); })};
}

// ---- file entry and creator ------------------------------------------------------------------

void TClassesdexFileEntry::ReadMSB(const TItem& item)
{
    TCustomFileEntry::ReadMSB(item);
    const QString text = item.GetMetadata(QStringLiteral("Disabled")).trimmed();
    // Only "true", in any case and with surrounding blanks, means disabled; any other text reads
    // as enabled.
    FDisabled = text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

void TClassesdexFileEntry::WriteMSB(TItem& item)
{
    TCustomFileEntry::WriteMSB(item);
    // An enabled archive is written as an empty value, which ReadMSB reads back as not disabled.
    item.AddMetadata(QStringLiteral("Disabled"), FDisabled ? QStringLiteral("True") : QString());
}

bool TClassesdexFileContainerCreator::CanHandle(const QString& fileName)
{
    return ExtractFileExt(fileName).compare(QLatin1String(".jar"), Qt::CaseInsensitive) == 0;
}

std::unique_ptr<TCustomFileEntry> TClassesdexFileContainerCreator::CreateFileEntry(const QString& fileName,
                                                                                   const IPtr<IInterface>&)
{
    return std::make_unique<TClassesdexFileEntry>(fileName);
}

// Searches direct children only and matches by container id, not by class. An empty result, also
// given for a null container, makes HaveAHome answer false.
IPtr<IModelContainer> TClassesdexFileContainerCreator::ThisIsHome(const IPtr<IModelContainer>& container)
{
    auto* parent = dynamic_cast<TStdContainer*>(container.get());
    if (!parent) return {};
    for (const IPtr<IModelContainer>& child : parent->Children())
        if (auto* category = dynamic_cast<TStdContainerCategory*>(child.get());
            category && category->Id() == sClassesdexContainerId)
            return child;
    return {};
}

IPtr<IModelContainer> TClassesdexFileContainerCreator::CreateContainer(const QString& fileName, const QString& path,
                                                                       const IPtr<IInterface>& project,
                                                                       const IPtr<IModelContainer>& parent,
                                                                       const QString& location)
{
    if (!path.isEmpty()) return {};
    const std::unique_ptr<TCustomFileEntry> entry = kx::projectFileEntry(ProjectObject(project), fileName);
    // The file must already be in the project, which is why AddFiles adds it there before asking
    // for nodes.
    if (!entry) return {};
    const auto* jar = dynamic_cast<TClassesdexFileEntry*>(entry.get());
    // The node takes the entry's own file name, not the argument, since switching and removing
    // later look the project item up by it. An entry of another type counts as enabled.
    return IPtr<IModelContainer>(
        new TClassesdexContainer(entry->FileName, JarFileImageIndex, jar && jar->FDisabled, parent, project, location));
}

void Initialize()
{
    // Repeated calls keep the first registration.
    if (gCreator) return;
    gCreator = kx::addItemContainerCreator(IPtr<IItemContainerCreator>(new TClassesdexFileContainerCreator));
}

TProjectMenuCommands LibrariesMenuCommands(const IPtr<IModelContainer>& node)
{
    // The cast also gives null for an empty node, which then gets no commands.
    auto* category = dynamic_cast<TStdClassesdexCategory*>(node.get());
    return category ? category->GetMenuCommands() : TProjectMenuCommands{};
}

void initialization() { gMenu = kx::addProjectMenu(sLibrariesCategory, &LibrariesMenuCommands); }

// Releases the menu before the creator, the later Initialize call being the one that filled
// gCreator.
void finalization()
{
    gMenu.reset();
    gCreator.reset();
}

} // namespace ClassesdexContainer
