// The project manager's container framework as packages use it: nodes
// with children (categories and file nodes) and how they look, the model
// they are registered with (change notices, update brackets), the menu
// objects nodes offer, the item-container creators that place a project's
// files under a node, and the project's file entries with their add and
// remove operations over the project file's items; and the project menu
// manager that holds the named menus packages add to nodes' context menus.
#pragma once

#include "hostcore/RegistrationList.h"
#include "hostdesign/MSBuild.h"
#include "hostdesign/PlatformContainers.h"

#include <QDomElement>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TConfigurableProject;
struct IOTAProject;

// The overlays the host draws over a node's image.
enum class TNodeOverlay { None, NotExisting, Disabled };

class TIDEProjectManagerMenuObject;

// A node that holds other nodes.  Children keep the order they were added
// in; the project manager shows them sorted by CompareChildren (a stable
// sort: pairs it answers 0 for keep the default order).  A container holds
// its children; a child names the container that holds it only weakly
// (Owner), so nodes under a TStdContainer are made with a null parent.
class HOSTDESIGN_EXPORT TStdContainer : public TPlatformNode {
public:
    TStdContainer(const QString& caption, const IPtr<IModelContainer>& parent, const IPtr<IInterface>& project,
                  const QString& location);
    ~TStdContainer() override;

    void AddChild(const IPtr<IModelContainer>& child);
    bool RemoveChild(IModelContainer* child);
    // The container that holds this node; null when none does.
    TStdContainer* Owner() const { return owner_; }
    QList<IPtr<IModelContainer>> Children() const { return children_; }
    QList<IPtr<IModelContainer>> SortedChildren();
    // Negative, 0 or positive as a sorts before, with or after b.
    virtual int CompareChildren(IModelContainer* a, IModelContainer* b);

    virtual QString GetCaption() { return Kind(); }
    QString GetDisplayName() override { return GetCaption(); }
    virtual int GetImageIndex() { return -1; }
    virtual TNodeOverlay GetOverlay() { return TNodeOverlay::None; }
    // True: the caption is drawn in grey text, else in window text.
    virtual bool GetGreyed() { return false; }
    virtual QString GetPathName() { return {}; }
    virtual bool FileExists() { return true; }
    // The menu objects of the node's context menu.
    virtual QList<std::shared_ptr<TIDEProjectManagerMenuObject>> GetMenuCommands() { return {}; }
    // Flags the host sets: a node that may not be removed, and one that is
    // busy (being built or saved).
    bool Fixed = false;
    bool Busy = false;

private:
    QList<IPtr<IModelContainer>> children_;
    TStdContainer* owner_ = nullptr;
};

class HOSTDESIGN_EXPORT TStdContainerCategory : public TStdContainer {
public:
    TStdContainerCategory(const QString& id, const QString& caption, const IPtr<IModelContainer>& parent,
                          const IPtr<IInterface>& project, const QString& location)
        : TStdContainer(caption, parent, project, location), id_(id)
    {}
    QString Id() const { return id_; }

private:
    QString id_;
};

// The node of one file.  Its context menu offers the host's file commands
// (PMMOpen, PMMSave, PMMRemove below).
class HOSTDESIGN_EXPORT TStdFileContainer : public TStdContainer {
public:
    TStdFileContainer(const QString& fileName, const IPtr<IModelContainer>& parent, const IPtr<IInterface>& project,
                      const QString& location);
    QString GetCaption() override;
    QString GetPathName() override { return fileName_; }
    QString FileName() const { return fileName_; }
    // Open, Save and Remove From Project.
    QList<std::shared_ptr<TIDEProjectManagerMenuObject>> GetMenuCommands() override;
    // Opens the file in the editor (the host's open module of it, else a new
    // one); false when the node was opened some other way.  Raises EFOpenError
    // when the file cannot be read.
    virtual bool OpenItem();
    // Whether the project manager may edit the node's name in place.
    virtual bool CanInplaceRename() { return true; }
    // A named command the project manager sends the node ("Open", "Rename",
    // "RemoveItem", "SaveAs", ...); true when the node handled it.  A file
    // node handles "Open" (OpenItem) and leaves the rest to the host.
    virtual bool HandleCommand(const QString& Command);

private:
    QString fileName_;
};

// The project manager's model: which nodes are registered, how often each
// was reported changed, and the update bracket.
class HOSTDESIGN_EXPORT TProjectManagerModel {
public:
    static TProjectManagerModel& Instance();
    void RegisterNode(IModelContainer* node);
    void UnregisterNode(IModelContainer* node);
    bool IsRegistered(IModelContainer* node) const { return nodes_.contains(node); }
    void NodeChanged(IModelContainer* node) { ++changes_[node]; }
    int ChangeCount(IModelContainer* node) const { return changes_.value(node); }
    void BeginUpdate() { ++updates_; }
    void EndUpdate() { --updates_; }
    int UpdateDepth() const { return updates_; }
    void Clear();

private:
    QHash<IModelContainer*, int> nodes_;
    QHash<IModelContainer*, int> changes_;
    int updates_ = 0;
};

// An update bracket of the model.
class HOSTDESIGN_EXPORT TModelUpdate {
public:
    TModelUpdate() { TProjectManagerModel::Instance().BeginUpdate(); }
    ~TModelUpdate() { TProjectManagerModel::Instance().EndUpdate(); }
    TModelUpdate(const TModelUpdate&) = delete;
    TModelUpdate& operator=(const TModelUpdate&) = delete;
};

// One command of a node's context menu.
class HOSTDESIGN_EXPORT TIDEProjectManagerMenuObject {
public:
    TIDEProjectManagerMenuObject(const QString& caption, const QString& section, int position,
                                 bool multiSelectable = false, bool enabled = true)
        : Caption(caption), Section(section), Position(position), MultiSelectable(multiSelectable), Enabled(enabled)
    {}
    virtual ~TIDEProjectManagerMenuObject();
    // Runs the command for the selected nodes.
    virtual void Execute(const QList<IPtr<IModelContainer>>& selection) { Q_UNUSED(selection); }
    QString Caption;
    QString Section;
    int Position;
    bool MultiSelectable;
    bool Enabled;
};

using TProjectMenuCommands = QList<std::shared_ptr<TIDEProjectManagerMenuObject>>;

// The host's commands of file nodes (one object each, for the process):
// Open asks each selected file node to open its item (OpenItem), Save saves
// the open module of each selected file node, Remove From Project removes
// each selected file from the project the node was made for.
HOSTDESIGN_EXPORT std::shared_ptr<TIDEProjectManagerMenuObject> PMMOpen();
HOSTDESIGN_EXPORT std::shared_ptr<TIDEProjectManagerMenuObject> PMMSave();
HOSTDESIGN_EXPORT std::shared_ptr<TIDEProjectManagerMenuObject> PMMRemove();
// Answers the commands a named menu offers for a node; empty when the node
// is not one it serves.
using TProjectMenuProvider = std::function<TProjectMenuCommands(const IPtr<IModelContainer>& node)>;

// The project manager's named menus.  A package registers the custom
// commands of its nodes under a menu name and adds that name to the host's
// list of menu names; a node's context menu then takes, for each name in
// the list (in order) that has a registered menu, what that menu offers
// for the node.  The package removes both at shutdown: the provider's code
// goes with it.
class HOSTDESIGN_EXPORT TProjectMenuManager {
public:
    static TProjectMenuManager& Instance();
    // A second registration under a name replaces the first.  Answers the
    // registration's serial (0 for a null provider, which registers nothing).
    quint64 RegisterMenu(const QString& name, TProjectMenuProvider provider);
    // The serial of the name's registration; 0 when none.
    quint64 MenuSerial(const QString& name) const { return serials_.value(name); }
    void UnregisterMenu(const QString& name);
    bool IsRegistered(const QString& name) const { return menus_.contains(name); }
    // The host's list of menu names.
    QStringList& MenuNames() { return names_; }
    // What the listed, registered menus offer for the node: menus in the
    // list's order (a name listed twice counts once), each menu's commands
    // in its own order.
    TProjectMenuCommands CommandsFor(const IPtr<IModelContainer>& node) const;
    // Tests: no menus and no names.
    void Clear();

private:
    QHash<QString, TProjectMenuProvider> menus_;
    QHash<QString, quint64> serials_; // of each name's registration, for its handle
    quint64 serial_ = 0;
    QStringList names_;
};

// The project file entry of a file that a container creator places: its
// file, container id and item kind, and what it reads from and writes to
// its item in the project file.
class HOSTDESIGN_EXPORT TCustomFileEntry {
public:
    TCustomFileEntry(const QString& fileName, const QString& containerId, const QString& itemKind)
        : FileName(fileName), ContainerId(containerId), ItemKind(itemKind)
    {}
    virtual ~TCustomFileEntry();
    virtual void ReadMSB(const TItem& item) { Q_UNUSED(item); }
    virtual void WriteMSB(TItem& item) { Q_UNUSED(item); }
    // The entry's "File" element of an XML project document
    // (hostdesign/ProjectDocuments.h): Write sets FileName (as given),
    // ContainerId, and ModuleName and Parent when set; Read takes
    // ModuleName and Parent.
    virtual void Read(const QDomElement& node);
    virtual void Write(QDomElement& node);
    QString FileName;
    QString ContainerId;
    QString ItemKind;
    QString ModuleName;
    QString Parent;
};

// Places files of its kind under a node of the project manager.
struct IItemContainerCreator : IInterface {
    KX_INTERFACE(IItemContainerCreator, IInterface, "{0C5E8A71-3D24-4B96-8F1A-E27B94C6D053}");
    virtual bool CanHandle(const QString& fileName) = 0;
    // Adds the extensions it places to the list.
    virtual void DefaultFor(QStringList& extensions) = 0;
    virtual QString GetContainerId() = 0;
    virtual QString GetFilters() = 0;
    virtual std::unique_ptr<TCustomFileEntry> CreateFileEntry(const QString& fileName,
                                                              const IPtr<IInterface>& project) = 0;
    virtual bool HaveAHome(const IPtr<IModelContainer>& container) = 0;
    // The node the files belong under; null when it is not this one.
    virtual IPtr<IModelContainer> ThisIsHome(const IPtr<IModelContainer>& container) = 0;
    // The node of a file (only when path is empty); null when there is none.
    virtual IPtr<IModelContainer> CreateContainer(const QString& fileName, const QString& path,
                                                  const IPtr<IInterface>& project, const IPtr<IModelContainer>& parent,
                                                  const QString& location) = 0;
    virtual void Open(const IPtr<IModelContainer>& container) = 0;
};

// A container creator whose files follow the project's name: asked for each
// of its entries when the project is renamed.
struct IProjectItemRenamer : IInterface {
    KX_INTERFACE(IProjectItemRenamer, IInterface, "{D3C659E5-608D-431A-884F-F85F77123290}");
    // NewProjectName: the project's new file name.  The entry takes its new
    // file name and the file follows; false when nothing was renamed.
    virtual bool Rename(TCustomFileEntry& Entry, const QString& NewProjectName) = 0;
};

// The host's welcome page: opens a project's file as the project's welcome
// page; false when the host does not take it (it takes none until the
// welcome page's opener is set).
HOSTDESIGN_EXPORT bool OpenAsWelcomePage(const QString& FileName, const IPtr<IInterface>& Project);
namespace kx {
HOSTDESIGN_EXPORT void
setWelcomePageOpener(std::function<bool(const QString& FileName, const IPtr<IInterface>& Project)> Opener);
} // namespace kx

// Answers a cookie for UnregisterItemContainerCreator.
HOSTDESIGN_EXPORT int RegisterItemContainerCreator(const IPtr<IItemContainerCreator>& creator);
HOSTDESIGN_EXPORT void UnregisterItemContainerCreator(int cookie);
// The newest registered creator that can handle the file; null when none.
HOSTDESIGN_EXPORT IPtr<IItemContainerCreator> FindItemContainerCreator(const QString& fileName);
// The creator of that container id; null when none.
HOSTDESIGN_EXPORT IPtr<IItemContainerCreator> FindItemContainerCreatorById(const QString& containerId);
// The container manager's further file-dialog filters: the filters of the
// registered creators, in the order registered, joined by "|" ("" when none).
HOSTDESIGN_EXPORT QString GetAdditionalFilters();

namespace kx {

// The project's add-files operation for files a creator places: each file
// (once; names compared without regard to case) becomes a project file and
// an item of the entry's kind in the project file with the metadata
// "ContainerId" and what the entry writes.  Files no creator handles are
// skipped.  Answers the files added.
HOSTDESIGN_EXPORT QStringList projectAddFiles(TConfigurableProject* project, const QStringList& files);
// The project manager's "Properties..." of a target platform node: the SDK
// service's platform properties dialog for the project's SDK and
// connection profile of that platform; what the dialog answers becomes the
// project's.  False when there is no SDK service or project platforms, or
// the dialog was cancelled or changed nothing.
HOSTDESIGN_EXPORT bool projectPlatformProperties(const IPtr<IOTAProject>& project, const QString& platform);
// The entry of a file the project holds as such an item; null when none.
HOSTDESIGN_EXPORT std::unique_ptr<TCustomFileEntry> projectFileEntry(TConfigurableProject* project,
                                                                     const QString& fileName);
// The project takes the file name NewProjectName: each container item whose
// creator is an IProjectItemRenamer is renamed by it, and the item and the
// project's file list take the new name.  Answers the new file names.
HOSTDESIGN_EXPORT QStringList projectRenameItems(TConfigurableProject* project, const QString& NewProjectName);
// Writes the entry back into its item.  False when the project has none.
HOSTDESIGN_EXPORT bool projectUpdateFileEntry(TConfigurableProject* project, TCustomFileEntry& entry);
// Removes the file's item and the project file.  False when there is none.
HOSTDESIGN_EXPORT bool projectRemoveItem(TConfigurableProject* project, const QString& fileName);

// RegisterItemContainerCreator; empty for a null creator.
[[nodiscard]] HOSTDESIGN_EXPORT RegistrationHandle addItemContainerCreator(const IPtr<IItemContainerCreator>& creator);

// TProjectMenuManager::RegisterMenu, and the name put on the host's list of
// menu names when it is not there; the handle takes away its own menu (not
// one registered over it under the same name since) and the name it put on
// the list.  Empty for a null provider.
[[nodiscard]] HOSTDESIGN_EXPORT RegistrationHandle addProjectMenu(const QString& name, TProjectMenuProvider provider);

} // namespace kx
