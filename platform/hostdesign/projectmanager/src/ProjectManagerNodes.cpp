// The project manager's container framework (hostdesign/ProjectManagerNodes.h).
#include "hostdesign/ProjectManagerNodes.h"

#include "hostdesign/DocumentModules.h"
#include "hostdesign/PlatformSDKAPI.h"
#include "hostdesign/ProjectAPI.h"
#include "hostdesign/ProjectDocuments.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/RemoteProfileAPI.h"
#include "hostdesign/ToolsAPI.h"
#include "rtl/Paths.h"

#include <QPair>
#include <QSet>

#include <algorithm>

TStdContainer::TStdContainer(const QString& caption, const IPtr<IModelContainer>& parent,
                             const IPtr<IInterface>& project, const QString& location)
    : TPlatformNode(caption, parent, project, QString(), location, 0)
{}

// Children are held by counted pointers and may outlive this node. Their owner_ is a plain pointer
// back to it, so it is cleared here; otherwise a surviving child would point at a destroyed
// parent.
TStdContainer::~TStdContainer()
{
    for (const IPtr<IModelContainer>& child : children_)
        if (auto* c = dynamic_cast<TStdContainer*>(child.get())) c->owner_ = nullptr;
}

// Sets the back pointer only on children that are TStdContainer objects; other implementations of
// the interface are just stored. Null is ignored, and there is no test for a child that is already
// present.
void TStdContainer::AddChild(const IPtr<IModelContainer>& child)
{
    if (!child) return;
    if (auto* c = dynamic_cast<TStdContainer*>(child.get())) c->owner_ = this;
    children_.append(child);
}

// Matches by pointer and takes out the first hit. False means the node was not a child here.
bool TStdContainer::RemoveChild(IModelContainer* child)
{
    for (qsizetype i = 0; i < children_.size(); ++i)
        if (children_[i].get() == child) {
            // Done before the removal, because removeAt may drop the last reference and destroy
            // the child.
            if (auto* c = dynamic_cast<TStdContainer*>(child)) c->owner_ = nullptr;
            children_.removeAt(i);
            return true;
        }
    return false;
}

// Treats all children as equal. Together with the stable sort in SortedChildren this keeps them in
// the order they were added; a derived container overrides it to get another order.
int TStdContainer::CompareChildren(IModelContainer* a, IModelContainer* b)
{
    Q_UNUSED(a);
    Q_UNUSED(b);
    return 0;
}

// Sorts a copy, so children_ keeps its insertion order. A negative result from CompareChildren
// puts a before b, and an override has to be consistent, as std::stable_sort requires a strict
// weak ordering.
QList<IPtr<IModelContainer>> TStdContainer::SortedChildren()
{
    QList<IPtr<IModelContainer>> sorted = children_;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [this](const IPtr<IModelContainer>& a, const IPtr<IModelContainer>& b) {
                         return CompareChildren(a.get(), b.get()) < 0;
                     });
    return sorted;
}

TStdFileContainer::TStdFileContainer(const QString& fileName, const IPtr<IModelContainer>& parent,
                                     const IPtr<IInterface>& project, const QString& location)
    : TStdContainer(fileName, parent, project, location), fileName_(fileName)
{}

// The base class is given the full file name as caption; this shows only the part after the
// directory.
QString TStdFileContainer::GetCaption() { return ExtractFileName(fileName_); }

QList<std::shared_ptr<TIDEProjectManagerMenuObject>> TStdFileContainer::GetMenuCommands()
{
    return {PMMOpen(), PMMSave(), PMMRemove()};
}

// Only "Open" is dealt with here, and false tells the caller that the command was not handled.
// Save and remove work through their menu objects instead.
bool TStdFileContainer::HandleCommand(const QString& Command)
{
    if (Command == QLatin1String("Open")) return OpenItem();
    return false;
}

// A node without a file name has nothing to open but still counts as handled. Otherwise the module
// is opened and its buffer becomes the top one.
bool TStdFileContainer::OpenItem()
{
    if (fileName_.isEmpty()) return true;
    const IPtr<TDocumentModule> module = kx::openModule(fileName_);
    kx::bringEditorToFront(module->Buffer());
    return true;
}

namespace {

// One of the host's file commands: the action runs for each selected file node.
class TFileNodeCommand : public TIDEProjectManagerMenuObject {
public:
    TFileNodeCommand(const QString& caption, int position, std::function<void(TStdFileContainer*)> action)
        : TIDEProjectManagerMenuObject(caption, QStringLiteral("File"), position, true), action_(std::move(action))
    {}
    // Nodes of other kinds in a mixed selection are passed over, so the action always receives a
    // file node.
    void Execute(const QList<IPtr<IModelContainer>>& selection) override
    {
        for (const IPtr<IModelContainer>& node : selection)
            if (auto* file = dynamic_cast<TStdFileContainer*>(node.get())) action_(file);
    }

private:
    std::function<void(TStdFileContainer*)> action_;
};

} // namespace

namespace {
// Holds the one opener that setWelcomePageOpener installs and OpenAsWelcomePage calls; it is empty
// until then.
std::function<bool(const QString&, const IPtr<IInterface>&)>& welcomePageOpener()
{
    static std::function<bool(const QString&, const IPtr<IInterface>&)> f;
    return f;
}
} // namespace

bool OpenAsWelcomePage(const QString& FileName, const IPtr<IInterface>& Project)
{
    // The opener is copied before it is called, so it may install a different one while it runs
    // without destroying the function being executed. Without an opener the result is false.
    const auto opener = welcomePageOpener();
    return opener && opener(FileName, Project);
}

namespace kx {
void setWelcomePageOpener(std::function<bool(const QString&, const IPtr<IInterface>&)> Opener)
{
    welcomePageOpener() = std::move(Opener);
}
} // namespace kx

// The command is created on the first call and shared from then on, so every file node offers the
// same object. It keeps no node of its own; the selection arrives with Execute.
std::shared_ptr<TIDEProjectManagerMenuObject> PMMOpen()
{
    static const auto command = std::make_shared<TFileNodeCommand>(QStringLiteral("Open"), 100,
                                                                   [](TStdFileContainer* node) { node->OpenItem(); });
    return command;
}

std::shared_ptr<TIDEProjectManagerMenuObject> PMMSave()
{
    static const auto command =
        std::make_shared<TFileNodeCommand>(QStringLiteral("Save"), 110, [](TStdFileContainer* node) {
            // Looks for a module that is already there instead of opening one: a file without a
            // module has no edits to save.
            if (const IPtr<TDocumentModule> module = kx::findModule(node->FileName())) module->Save();
        });
    return command;
}

std::shared_ptr<TIDEProjectManagerMenuObject> PMMRemove()
{
    static const auto command =
        std::make_shared<TFileNodeCommand>(QStringLiteral("Remove From Project"), 120, [](TStdFileContainer* node) {
            // The node's project is asked for the interface that can remove items; a node whose
            // project lacks it, or that has no project, is left as it is.
            if (const auto project = Supports<ICustomProjectGroupProject>(node->Project()))
                project->RemoveItemFromProject(node->FileName());
        });
    return command;
}

TProjectManagerModel& TProjectManagerModel::Instance()
{
    static TProjectManagerModel* model = new TProjectManagerModel; // lives until exit
    return *model;
}

// Counts registrations per node; the first one starts from the zero that the container creates for
// a new key.
void TProjectManagerModel::RegisterNode(IModelContainer* node) { ++nodes_[node]; }

// Drops the node's whole entry whatever its count, along with its pending changes, so no pointer
// to it stays behind in either container.
void TProjectManagerModel::UnregisterNode(IModelContainer* node)
{
    nodes_.remove(node);
    changes_.remove(node);
}

void TProjectManagerModel::Clear()
{
    nodes_.clear();
    changes_.clear();
    updates_ = 0;
}

TIDEProjectManagerMenuObject::~TIDEProjectManagerMenuObject() = default;

TProjectMenuManager& TProjectMenuManager::Instance()
{
    static TProjectMenuManager* manager = new TProjectMenuManager; // lives until exit
    return *manager;
}

// Stores the provider under its name, replacing an earlier one, and returns a fresh serial that
// identifies this registration. Zero is returned for an empty provider and means that nothing was
// registered. The name is not put on names_ here, and CommandsFor asks only the names on that
// list, so listing it is a separate step, which addProjectMenu performs.
quint64 TProjectMenuManager::RegisterMenu(const QString& name, TProjectMenuProvider provider)
{
    if (!provider) return 0;
    menus_.insert(name, std::move(provider));
    serials_.insert(name, ++serial_);
    return serial_;
}

void TProjectMenuManager::UnregisterMenu(const QString& name)
{
    menus_.remove(name);
    serials_.remove(name);
}

// The order of names_ decides the order of the commands, not the order of registration. A null
// node gives an empty list.
TProjectMenuCommands TProjectMenuManager::CommandsFor(const IPtr<IModelContainer>& node) const
{
    TProjectMenuCommands commands;
    if (!node) return commands;
    QStringList seen;
    for (const QString& name : names_) {
        const auto it = menus_.constFind(name);
        // A listed name may have no provider at the moment, and a name may be listed twice. Both
        // are skipped, so each provider is asked at most once per call.
        if (it == menus_.constEnd() || seen.contains(name)) continue;
        seen.append(name);
        // Providers may return null entries; these are dropped, so callers get only real commands.
        for (const auto& c : (*it)(node))
            if (c) commands.append(c);
    }
    return commands;
}

// serial_ is deliberately left running: a handle from before the clear then cannot match a
// registration made afterwards under the same name.
void TProjectMenuManager::Clear()
{
    menus_.clear();
    serials_.clear();
    names_.clear();
}
TCustomFileEntry::~TCustomFileEntry() = default;

namespace {

// Creators in registration order, each with its cookie. next only grows, so a cookie is not given
// out a second time after its creator has gone.
struct CreatorRegistry {
    int next = 1;
    QList<QPair<int, IPtr<IItemContainerCreator>>> creators;
};

CreatorRegistry& Creators()
{
    static CreatorRegistry* r = new CreatorRegistry; // lives until exit
    return *r;
}

const QString kContainerId = QStringLiteral("ContainerId");

// The item of the file among the project file's items that carry a
// container id; null when none.
TItem FindContainerItem(const TProjectDocument& doc, const QString& fileName)
{
    // Only items with a container id count, so an ordinary item for the same file is not reported.
    // Names are compared without regard to case, so "Data.txt" finds "DATA.TXT".
    for (const TItemGroup& g : doc.Root().ItemGroups())
        for (const TItem& item : g.Items())
            if (item.HasMetadata(kContainerId) && item.Include().compare(fileName, Qt::CaseInsensitive) == 0)
                return item;
    return {};
}

} // namespace

// The stored cookie and the returned one are the same value, as next is raised only afterwards:
// the first creator gets 1, the second 2.
int RegisterItemContainerCreator(const IPtr<IItemContainerCreator>& creator)
{
    CreatorRegistry& r = Creators();
    r.creators.append({r.next, creator});
    return r.next++;
}

// An unknown cookie, or one already used, removes nothing.
void UnregisterItemContainerCreator(int cookie)
{
    auto& list = Creators().creators;
    list.erase(std::remove_if(list.begin(), list.end(), [cookie](const auto& p) { return p.first == cookie; }),
               list.end());
}

// Searches from the newest registration back, so a creator added later takes precedence over
// earlier ones that also handle the file. Null when nobody does.
IPtr<IItemContainerCreator> FindItemContainerCreator(const QString& fileName)
{
    const auto& list = Creators().creators;
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->second->CanHandle(fileName)) return it->second;
    return {};
}

// Used for items already in a project file, where the stored container id and not the file name
// decides who looks after them. Here too the newest registration wins.
IPtr<IItemContainerCreator> FindItemContainerCreatorById(const QString& containerId)
{
    const auto& list = Creators().creators;
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->second->GetContainerId() == containerId) return it->second;
    return {};
}

// Joins the filters with a bar, in registration order: "Text|*.txt" and "Data|*.dat" become
// "Text|*.txt|Data|*.dat". Empty filters are skipped, as they would leave two bars side by side.
QString GetAdditionalFilters()
{
    QStringList filters;
    for (const auto& p : Creators().creators) {
        const QString f = p.second->GetFilters();
        if (!f.isEmpty()) filters.append(f);
    }
    return filters.join(QLatin1Char('|'));
}

namespace kx {

// Adds each file that some creator handles and returns those that went in; the rest are skipped
// silently. The document and the project's file list are updated together.
QStringList projectAddFiles(TConfigurableProject* project, const QStringList& files)
{
    QStringList added;
    if (!project) return added;
    TProjectDocument doc = project->MSBuildDocument();
    const IPtr<IInterface> asProject(static_cast<ICustomProject*>(project));
    for (const QString& file : files) {
        const IPtr<IItemContainerCreator> creator = FindItemContainerCreator(file);
        // The check runs against the document being edited, so a file named twice in the same
        // call, even in different case, is added only once.
        if (!creator || !FindContainerItem(doc, file).IsNull()) continue;
        std::unique_ptr<TCustomFileEntry> entry = creator->CreateFileEntry(file, asProject);
        if (!entry) continue;
        TItemGroup group;
        // Picks the first group that already has an item of this kind. Once group is set the
        // IsNull test fails, so later groups cannot replace it.
        for (const TItemGroup& g : doc.Root().ItemGroups())
            for (const TItem& item : g.Items())
                if (group.IsNull() && item.ItemType() == entry->ItemKind) group = g;
        // The first item of its kind starts a group of its own, which the following files of that
        // kind then reuse.
        if (group.IsNull()) group = doc.Root().AddItemGroup();
        TItem item = group.AddItem(entry->ItemKind, file);
        // This metadata marks the item as belonging to a container; FindContainerItem and
        // projectFileEntry depend on it to find the item and its creator again.
        item.AddMetadata(kContainerId, entry->ContainerId);
        entry->WriteMSB(item);
        project->AddFile(file);
        added.append(file);
    }
    project->SetMSBuildDocument(doc);
    return added;
}

// Rebuilds the entry from the project file: the stored id selects the creator, the creator makes a
// blank entry, and ReadMSB fills it from the item. Null when the file has no such item or its
// creator is not registered.
std::unique_ptr<TCustomFileEntry> projectFileEntry(TConfigurableProject* project, const QString& fileName)
{
    if (!project) return nullptr;
    const TItem item = FindContainerItem(project->MSBuildDocument(), fileName);
    if (item.IsNull()) return nullptr;
    const IPtr<IItemContainerCreator> creator = FindItemContainerCreatorById(item.GetMetadata(kContainerId));
    if (!creator) return nullptr;
    std::unique_ptr<TCustomFileEntry> entry =
        creator->CreateFileEntry(item.Include(), IPtr<IInterface>(static_cast<ICustomProject*>(project)));
    if (entry) entry->ReadMSB(item);
    return entry;
}

// Offers each container item to its creator when that creator supports renaming, and returns the
// new names. Items without a registered creator or without a renamer stay as they are.
QStringList projectRenameItems(TConfigurableProject* project, const QString& NewProjectName)
{
    QStringList renamed;
    if (!project) return renamed;
    TProjectDocument doc = project->MSBuildDocument();
    const IPtr<IInterface> asProject(static_cast<ICustomProject*>(project));
    for (const TItemGroup& g : doc.Root().ItemGroups()) {
        for (TItem item : g.Items()) {
            if (!item.HasMetadata(kContainerId)) continue;
            const IPtr<IItemContainerCreator> creator = FindItemContainerCreatorById(item.GetMetadata(kContainerId));
            const auto renamer = Supports<IProjectItemRenamer>(creator);
            if (!renamer) continue;
            const QString old = item.Include();
            std::unique_ptr<TCustomFileEntry> entry = creator->CreateFileEntry(old, asProject);
            if (!entry) continue;
            // The entry is filled before Rename is called, so the renamer can decide from the
            // stored metadata as well as from the file name.
            entry->ReadMSB(item);
            // A refusal and an unchanged name are treated alike: the item and the file list are
            // not touched.
            if (!renamer->Rename(*entry, NewProjectName) || entry->FileName == old) continue;
            item.Element().setAttribute(QStringLiteral("Include"), entry->FileName);
            // The file list has to follow the Include attribute, or the project would go on
            // listing the old name.
            project->RemoveFile(old);
            project->AddFile(entry->FileName);
            renamed.append(entry->FileName);
        }
    }
    project->SetMSBuildDocument(doc);
    return renamed;
}

// Finds the item by the entry's current FileName, so an entry whose name was changed beforehand is
// not found and gives false.
bool projectUpdateFileEntry(TConfigurableProject* project, TCustomFileEntry& entry)
{
    if (!project) return false;
    TItem item = FindContainerItem(project->MSBuildDocument(), entry.FileName);
    if (item.IsNull()) return false;
    // The entry's own metadata is written afresh.
    QDomElement e = item.Element();
    for (QDomElement child = e.firstChildElement(); !child.isNull();) {
        // Fetched before the removal, because a removed element no longer has siblings to go on
        // from.
        QDomElement next = child.nextSiblingElement();
        // The container id survives the clearing, since without it the item could no longer be
        // matched to its creator.
        if (child.tagName() != kContainerId) e.removeChild(child);
        child = next;
    }
    entry.WriteMSB(item);
    return true;
}

bool projectRemoveItem(TConfigurableProject* project, const QString& fileName)
{
    if (!project) return false;
    const TItem item = FindContainerItem(project->MSBuildDocument(), fileName);
    if (item.IsNull()) return false;
    QDomElement e = item.Element();
    e.parentNode().removeChild(e);
    // Passes the name as the document spells it, which may differ in case from the fileName that
    // was asked for.
    project->RemoveFile(item.Include());
    return true;
}

// Fills the dialog with the project's current SDK and profile for the platform and stores the
// choice only when the dialog returns true. Without the SDK service or platform support in the
// project it returns false and shows nothing.
bool projectPlatformProperties(const IPtr<IOTAProject>& project, const QString& platform)
{
    const auto sdks = Supports<IOTAPlatformSDKServices>(KestrixIDEServices());
    const auto platforms = Supports<IOTAProjectPlatforms>(project);
    if (!sdks || !platforms) return false;
    QString sdk = platforms->GetSDK(platform);
    IPtr<IOTARemoteProfile> profile;
    // The profile stays null when there is no profile service or the project names none; the
    // dialog is shown all the same.
    if (const auto profiles = Supports<IOTARemoteProfileServices>(KestrixIDEServices()))
        if (const QString name = platforms->GetProfile(platform); !name.isEmpty()) profile = profiles->GetProfile(name);
    if (!sdks->ShowPlatformPropertiesDialog(project, platform, sdk, profile)) return false;
    platforms->SetSDK(platform, sdk);
    // A null profile is stored as an empty name, which the lookup above reads back as no profile.
    platforms->SetProfile(platform, profile ? profile->GetName() : QString());
    return true;
}

// Ties the registration to a handle that carries the cookie needed to undo it. A null creator
// gives an empty handle.
RegistrationHandle addItemContainerCreator(const IPtr<IItemContainerCreator>& creator)
{
    if (!creator) return {};
    const int cookie = RegisterItemContainerCreator(creator);
    return RegistrationHandle([cookie] { UnregisterItemContainerCreator(cookie); });
}

// Registers the provider, lists its name when it is not listed yet, and returns a handle that
// undoes both. A name that was on the list already keeps its place and is not recorded as put
// there by a handle.
RegistrationHandle addProjectMenu(const QString& name, TProjectMenuProvider provider)
{
    // The names that handles put on the list; the registration that holds a
    // name last takes it off again.
    static auto* listedByHandles = new QSet<QString>;
    TProjectMenuManager& menus = TProjectMenuManager::Instance();
    const quint64 serial = menus.RegisterMenu(name, std::move(provider));
    if (!serial) return {};
    if (!menus.MenuNames().contains(name)) {
        menus.MenuNames().append(name);
        listedByHandles->insert(name);
    }
    return RegistrationHandle([name, serial] {
        TProjectMenuManager& m = TProjectMenuManager::Instance();
        // Stops an older handle from removing a newer provider. If one handle has serial 5 for a
        // name and a second registration gets 6, releasing the first finds 6 and does nothing;
        // releasing the second removes the menu.
        if (m.MenuSerial(name) != serial) return;
        m.UnregisterMenu(name);
        // The name leaves the list only if a handle put it there; names listed by other code
        // remain.
        if (listedByHandles->remove(name)) m.MenuNames().removeAll(name);
    });
}

} // namespace kx
