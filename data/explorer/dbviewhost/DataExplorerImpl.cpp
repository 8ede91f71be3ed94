// The data-explorer service's common part and the tree-frame registry (see
// DataExplorerImpl.h).
#include "dbviewhost/DataExplorerImpl.h"

#include "dbviewhost/ExplorerNodesHelper.h"
#include "hostcore/ModuleGroups.h"
#include "hostdesign/ToolsAPI.h"

#include <QHash>

namespace {

// Both registries exist only between initialization and finalization, and the functions here test
// for null, so calls outside that span do nothing. The frames are not owned.
QList<ITreeFrame*>* gFrames = nullptr;
// The record of each frame's registration, by frame.
QHash<ITreeFrame*, kx::RegistrationId>* gFrameRecords = nullptr;
kx::RegistrationHandle gGroupChange;

IPtr<IOTADataExplorerService> service() { return Supports<IOTADataExplorerService>(KestrixIDEServices()); }

void groupUnloaded(int group)
{
    // Goes through the registered interface, so the IDE service's own DeleteGroup runs and closes
    // its data tabs as well as removing the roots.
    if (const auto s = service()) s->DeleteGroup(group);
}

void removeFromTrees(const IPtr<IOTADataExplorerItem>& root)
{
    if (!gFrames) return;
    for (ITreeFrame* f : std::as_const(*gFrames)) TDataNodeHelper::RemoveNode(f->GetTree(), root);
}

// The root's node in the frame, expanded as the frame shows its roots.
PVirtualNode addRoot(ITreeFrame* Frame, const IPtr<IOTADataExplorerItem>& Root)
{
    PVirtualNode node = TDataNodeHelper::AddNode(Frame->GetTree(), nullptr, nullptr, Root);
    // Toggling opens the node only because it was just added and is still closed. AddNode may give
    // null, and then there is nothing to open.
    if (node) Frame->GetTree()->ToggleNode(node);
    return node;
}

} // namespace

// ---- the tree-frame registry --------------------------------------------------------------------

void RegisterTreeFrame(ITreeFrame* Frame)
{
    // A null frame, or one already registered, is ignored, so each frame has one entry and one
    // record.
    if (!gFrames || !Frame || gFrames->contains(Frame)) return;
    gFrames->append(Frame);
    // If the frame's package is unloaded without unregistering it, the loader runs this callback
    // and the frame leaves the registry like any other.
    gFrameRecords->insert(Frame, kx::recordRegistration(QStringLiteral("data explorer frame"),
                                                        QStringLiteral("frame %1").arg(gFrames->size()),
                                                        [Frame] { UnregisterTreeFrame(Frame); }));
    const auto s = service();
    if (!s) return;
    // A frame that comes late catches up on the roots registered so far; later ones reach it
    // through RegisterRootNode.
    for (const auto& root : s->GetRootNodes()) addRoot(Frame, root);
}

void UnregisterTreeFrame(ITreeFrame* Frame)
{
    // The frame must still be alive here, because its tree is used to take the root nodes out.
    if (!gFrames || !gFrames->contains(Frame)) return;
    if (const auto s = service())
        for (const auto& root : s->GetRootNodes()) TDataNodeHelper::RemoveNode(Frame->GetTree(), root);
    gFrames->removeAll(Frame);
    kx::forgetRegistration(gFrameRecords->take(Frame));
}

// Hands out a copy, so a caller's loop is not disturbed when a frame registers or unregisters
// meanwhile.
QList<ITreeFrame*> TreeFrames() { return gFrames ? *gFrames : QList<ITreeFrame*>(); }

// ---- the service --------------------------------------------------------------------------------

TDataExplorerCommonService::~TDataExplorerCommonService()
{
    // The records' callbacks capture this service, so they must be forgotten before it is gone.
    for (const Registration& r : std::as_const(FRoots)) kx::forgetRegistration(r.recorded);
}

void TDataExplorerCommonService::RegisterRootNode(const IPtr<IOTADataExplorerItem>& RootItem)
{
    if (!RootItem || !RootItem->IsRoot())
        throw EDataExplorerException(QStringLiteral("Node item must be a root item!"));
    // The key, not the item, identifies a registration, since the same item may be registered more
    // than once.
    const quint64 key = ++FLastKey;
    // The record goes with the registration; the loader's removal of a
    // package's leftovers unregisters just this one.
    const kx::RegistrationId id =
        kx::recordRegistration(QStringLiteral("data explorer root"), QStringLiteral("root %1").arg(key), [this, key] {
            for (qsizetype i = 0; i < FRoots.size(); ++i)
                if (FRoots[i].key == key) {
                    const IPtr<IOTADataExplorerItem> root = FRoots.takeAt(i).root;
                    // A node stays in the trees while another registration still needs it. With
                    // one item under keys 1 and 2, undoing 1 finds the item again under 2 and
                    // keeps the node; undoing 2 then removes it.
                    bool stillThere = false;
                    for (const Registration& r : std::as_const(FRoots))
                        stillThere |= TDataNodeHelper::SameItem(r.root, root);
                    if (!stillThere) removeFromTrees(root);
                    return;
                }
        });
    // Stored before the frames are told, so GetRootNodes already includes the root when
    // RootNodeAdded runs.
    FRoots.append({key, CurrentGroup(), RootItem, id});
    if (gFrames)
        for (ITreeFrame* f : std::as_const(*gFrames))
            if (PVirtualNode node = addRoot(f, RootItem)) f->RootNodeAdded(node);
}

void TDataExplorerCommonService::UnregisterRootNode(const IPtr<IOTADataExplorerItem>& RootItem)
{
    removeFromTrees(RootItem);
    // Removes every registration of the item, not just one. Going backwards, takeAt shifts only
    // entries that were already checked.
    for (qsizetype i = FRoots.size() - 1; i >= 0; --i)
        if (TDataNodeHelper::SameItem(FRoots[i].root, RootItem)) kx::forgetRegistration(FRoots.takeAt(i).recorded);
}

QList<IPtr<IOTADataExplorerItem>> TDataExplorerCommonService::GetRootNodes()
{
    QList<IPtr<IOTADataExplorerItem>> out;
    for (const Registration& r : std::as_const(FRoots)) out.append(r.root);
    return out;
}

void TDataExplorerCommonService::DeleteGroup(int GroupNum) { deleteCommonGroup(GroupNum); }

void TDataExplorerCommonService::deleteCommonGroup(int GroupNum)
{
    for (qsizetype i = FRoots.size() - 1; i >= 0; --i) {
        if (FRoots[i].group != GroupNum) continue;
        // The copy keeps a reference to the root after its entry is gone, while the trees still
        // need it to find their nodes.
        const Registration r = FRoots.takeAt(i);
        removeFromTrees(r.root);
        kx::forgetRegistration(r.recorded);
    }
}

// This and the next three methods hold no state of their own: they pass the request to each
// registered frame, as each has its own tree.
void TDataExplorerCommonService::RefreshNode(QObject* Identity, const IPtr<IOTADataExplorerItem>& Item, bool Children)
{
    for (ITreeFrame* f : TreeFrames()) f->RefreshNode(Identity, Item, Children);
}

void TDataExplorerCommonService::DeleteNode(QObject* Identity)
{
    for (ITreeFrame* f : TreeFrames()) f->DeleteNode(Identity);
}

void TDataExplorerCommonService::SelectNewChildNode(QObject* ParentIdentity, const IPtr<IOTADataExplorerItem>& Item,
                                                    const QString& Name)
{
    for (ITreeFrame* f : TreeFrames()) f->SelectNewChildNode(ParentIdentity, Item, Name);
}

void TDataExplorerCommonService::RefreshChildNode(QObject* ParentIdentity, const IPtr<IOTADataExplorerItem>& Item,
                                                  const QString& Name, bool Children)
{
    for (ITreeFrame* f : TreeFrames()) f->RefreshChildNode(ParentIdentity, Item, Name, Children);
}

namespace DataExplorerImpl {

void initialization()
{
    gFrames = new QList<ITreeFrame*>;
    gFrameRecords = new QHash<ITreeFrame*, kx::RegistrationId>;
    // Hooked up last, once both registries exist for the callback to work on.
    gGroupChange = kx::addGroupChange(groupUnloaded);
}

void finalization()
{
    // The group callback goes first, so that no unload can arrive while the registries are taken
    // down. The records follow, because their callbacks refer to frames.
    gGroupChange.reset();
    for (const kx::RegistrationId id : std::as_const(*gFrameRecords)) kx::forgetRegistration(id);
    delete gFrameRecords;
    gFrameRecords = nullptr;
    delete gFrames;
    gFrames = nullptr;
}

} // namespace DataExplorerImpl
