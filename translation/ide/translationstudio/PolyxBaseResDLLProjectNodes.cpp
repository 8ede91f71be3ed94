// The resource-module project in the project manager: its node with one
// child per file, the entries the host's container manager makes of its
// files, and the host's add and remove commands with their dialogs.
#include "translationstudio/PolyxBaseResDLLProject.h"

#include "hostdesign/EditorIntf.h"
#include "hostdesign/HostStrings.h"
#include "hostdesign/RemoveModulesDialog.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Dialogs.h"

#include <QFileInfo>
#include <QListWidget>

#include <algorithm>

namespace {

// The filter index the add dialog was last confirmed with, kept while the IDE runs.
int gResDLLAddFilterIndex = 1;

QList<QPair<QString, QString>> filterPairs(const QString& Filter)
{
    QList<QPair<QString, QString>> pairs;
    const QStringList parts = Filter.split(QLatin1Char('|'));
    // Parts are taken two at a time, and a last part without a partner is dropped: five parts give
    // two pairs. An empty filter splits into a single empty part and so gives no pairs.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) pairs.append({parts[i], parts[i + 1]});
    return pairs;
}

QString activeModuleFileName()
{
    const auto editors = Supports<IOTAEditorServices>(KestrixIDEServices());
    // Without editor services or without a top buffer the result is an empty name, which both
    // dialogs below accept as their starting value.
    const IPtr<IOTAEditBuffer> top = editors ? editors->GetTopBuffer() : IPtr<IOTAEditBuffer>();
    return top ? top->GetFileName() : QString();
}

} // namespace

QString PolyxMergeFileFilters(const QString& Filter, const QString& Additional)
{
    QString result = Filter;
    QList<QPair<QString, QString>> have = filterPairs(Filter);
    for (const auto& pair : filterPairs(Additional)) {
        // Label and mask must both match for a pair to count as present. "A|*.a" merged with
        // "A|*.a|B|*.b" gives "A|*.a|B|*.b".
        if (have.contains(pair)) continue;
        result += QStringLiteral("|%1|%2").arg(pair.first, pair.second);
        // Added to the known pairs as well, so a pair that occurs twice in Additional is appended
        // once.
        have.append(pair);
    }
    return result;
}

int PolyxResDLLAddFilterIndex() { return gResDLLAddFilterIndex; }

TPolyxResDLLProjectContainer::TPolyxResDLLProjectContainer(const IPtr<IModelContainer>& ModelContainer,
                                                           const QString& ProjectName, TPolyxBaseResDLLProject* Project)
    : TStdContainer(QFileInfo(ProjectName).fileName(), ModelContainer, IPtr<IInterface>(), QString()),
      FProject(Project), FProjectName(ProjectName)
{}

IPtr<IModelContainer> TPolyxResDLLProjectContainer::CreateChildNode(TCustomFileEntry* Entry)
{
    if (!Entry) return {};
    // Children name neither their parent nor the project: the project holds
    // this node, and the node its children.
    if (!dynamic_cast<TProjectUsesEntry*>(Entry))
        if (const IPtr<IItemContainerCreator> creator = FindItemContainerCreatorById(Entry->ContainerId))
            if (IPtr<IModelContainer> node = creator->CreateContainer(Entry->FileName, QString(), IPtr<IInterface>(),
                                                                      IPtr<IModelContainer>(), Location()))
                return node;
    // Three cases end here with a plain file node: a uses entry, a container id without a creator,
    // and a creator that returned no node.
    return IPtr<IModelContainer>(
        new TStdFileContainer(Entry->FileName, IPtr<IModelContainer>(), IPtr<IInterface>(), Location()));
}

QList<IPtr<IModelContainer>> TPolyxResDLLProjectContainer::GetChildren()
{
    // The children are made at the first request while the node is open and attached. Until then
    // the add, remove and rename methods have nothing to do.
    if (!FBuilt && !Closed && FProject) {
        for (int i = 0; i < FProject->EntryCount(); ++i) AddChild(CreateChildNode(FProject->Entry(i)));
        // Set even when the project has no files, so an empty project is not walked again at each
        // call.
        FBuilt = true;
    }
    return Children();
}

int TPolyxResDLLProjectContainer::HasChildren()
{
    if (!FProject) return 2;
    if (FBuilt) return Children().isEmpty() ? 0 : 1;
    // Before the children exist the answer comes from the project's list, so asking does not
    // create any nodes.
    return FProject->EntryCount() > 0 ? 1 : 0;
}

qsizetype TPolyxResDLLProjectContainer::childIndex(const QString& FileName)
{
    const QList<IPtr<IModelContainer>> children = Children();
    // Children that are no TStdContainer are passed over but still counted, so the result is a
    // position in Children().
    for (qsizetype i = 0; i < children.size(); ++i)
        if (auto* c = dynamic_cast<TStdContainer*>(children[i].get()); c && c->GetPathName() == FileName) return i;
    return -1;
}

void TPolyxResDLLProjectContainer::AddProjectItem(TCustomFileEntry* Entry)
{
    // A node not yet built needs no child now: the entry is already in the project's list, and
    // GetChildren will pick it up from there.
    if (!FBuilt || !Entry) return;
    AddChild(CreateChildNode(Entry));
    TProjectManagerModel::Instance().NodeChanged(this);
}

void TPolyxResDLLProjectContainer::RemoveProjectItem(const QString& FileName)
{
    if (!FBuilt) return;
    const qsizetype i = childIndex(FileName);
    if (i < 0) return;
    RemoveChild(Children().at(i).get());
    TProjectManagerModel::Instance().NodeChanged(this);
}

void TPolyxResDLLProjectContainer::RenameProjectItem(const QString& OldFileName, const QString& NewFileName,
                                                     const QString& NewModuleName)
{
    Q_UNUSED(NewModuleName);
    if (!FBuilt || !FProject) return;
    const qsizetype at = childIndex(OldFileName);
    // Searched under the new name, so RenameModule must have changed the entry before it calls
    // this method.
    TCustomFileEntry* entry = FProject->FindFileEntry(NewFileName);
    // Tested before anything is removed; if the old child or the new entry is not found, the
    // children stay as they were.
    if (at < 0 || !entry) return;
    // The renamed file's node takes the old one's place; the others stay.
    const QList<IPtr<IModelContainer>> children = Children();
    // AddChild gives no position, so the whole row is taken out and added again in order. The
    // copied list holds references that keep the nodes alive meanwhile. With three children and at
    // = 1, the first returns, a new node follows, then the third.
    for (const IPtr<IModelContainer>& c : children) RemoveChild(c.get());
    for (qsizetype i = 0; i < children.size(); ++i) AddChild(i == at ? CreateChildNode(entry) : children[i]);
    TProjectManagerModel::Instance().NodeChanged(this);
}

IPtr<TPolyxResDLLProjectContainer>
TPolyxBaseResDLLProject::keepContainer(const IPtr<TPolyxResDLLProjectContainer>& Container)
{
    // A node given out before no longer hears of the project: the project
    // may go while the host still holds it.
    if (FProjectContainer && FProjectContainer != Container) FProjectContainer->DetachProject();
    FProjectContainer = Container;
    return Container;
}

IPtr<TPolyxResDLLProjectContainer> TPolyxBaseResDLLProject::GetProjectContainer(const IPtr<IModelContainer>& Model)
{
    // Each call makes a new node, and keepContainer detaches the one before it, so a single node
    // at a time follows the project's changes.
    return keepContainer(
        IPtr<TPolyxResDLLProjectContainer>(new TPolyxResDLLProjectContainer(Model, GetFileName(), this)));
}

void TPolyxBaseResDLLProject::GetContents(QList<TCustomFileEntry*>& List) const
{
    // The pointers are borrowed from the project and end with their entries. List is appended to,
    // not cleared.
    for (const auto& e : FFileList) List.append(e.get());
}

void TPolyxBaseResDLLProject::GetProjectFileEntries(std::vector<std::unique_ptr<TCustomFileEntry>>& Entries)
{
    // The caller gets separate entries that it owns; the project's own ones stay in its list.
    for (const auto& e : FFileList) {
        std::unique_ptr<TCustomFileEntry> made;
        if (const IPtr<IItemContainerCreator> creator = FindItemContainerCreatorById(e->ContainerId))
            made = creator->CreateFileEntry(e->FileName, IPtr<IInterface>(static_cast<ICustomProject*>(this)));
        // Taken when no creator knows the container id and also when the creator returned nothing,
        // so the result has one entry for each file of the project.
        if (!made) made = std::make_unique<TCustomFileEntry>(e->FileName, e->ContainerId, QString());
        // These fields are set on both paths, so the copy agrees with the project's entry whatever
        // the creator filled in.
        made->FileName = e->FileName;
        made->ContainerId = e->ContainerId;
        made->ItemKind = e->ItemKind;
        Entries.push_back(std::move(made));
    }
}

void TPolyxBaseResDLLProject::AddProjectModule()
{
    TOpenDialog dialog;
    dialog.Title = sAddToProjectTitle;
    dialog.DefaultExt = QStringLiteral("cs");
    // The additional filters follow the fixed ones, which therefore keep their index numbers when
    // the remembered index is applied again.
    dialog.Filter =
        PolyxMergeFileFilters(sResDLLFileFilter, GetAdditionalFilters()) + QLatin1Char('|') + sAnyFileFilter;
    dialog.FilterIndex = gResDLLAddFilterIndex;
    dialog.FileName = activeModuleFileName();
    dialog.AllowMultiSelect = true;
    if (!dialog.Execute()) return;
    // The dialog takes existing files only.
    QStringList files;
    for (const QString& f : dialog.Files)
        if (QFileInfo(f).isFile()) files.append(f);
    if (files.isEmpty()) return;
    // Remembered only when the dialog was confirmed with at least one existing file; a cancelled
    // dialog leaves the former index.
    gResDLLAddFilterIndex = dialog.FilterIndex;
    for (const QString& f : files) OpenModule(f, true);
    AddFiles(files);
}

void TPolyxBaseResDLLProject::RemoveProjectModule()
{
    TRemoveModulesDlg dialog(IPtr<ICustomProjectGroupProject>(static_cast<ICustomProjectGroupProject*>(this)),
                             activeModuleFileName());
    if (dialog.Execute() != mrOk) return;
    QList<int> lines = dialog.SelectedLines();
    // The names are copied out before the first removal, because each removal shifts the positions
    // in the project's list while a name stays usable.
    QStringList names;
    for (int line : lines) names.append(dialog.ModuleList->item(line)->data(Qt::UserRole).toString());
    for (qsizetype i = names.size() - 1; i >= 0; --i) RemoveModule(names[i]);
    // RemoveModule does not mark the project, so it is done here, once for the whole selection.
    if (!names.isEmpty()) Modified();
}
