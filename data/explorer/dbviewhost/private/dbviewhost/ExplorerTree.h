// The explorer tree frame: five navigation buttons over the tree of the
// registered explorer items.  Children are loaded when a node expands (an
// error cancels that expansion and is shown in the error dialog); a
// refresh rebuilds a node's children keeping what was expanded and
// selected (root nodes are never refreshed); the selected node's object
// goes to the object inspector; the popup menu lists the node's commands
// after their update; a node with component streams drags them under
// their clipboard format's MIME type ("Ornith Components").
#pragma once

#include "dbviewhost/DataExplorerImpl.h"
#include "dbviewhost/ExplorerNodesHelper.h"
#include "dbviewhost/Export.h"
#include "hostcore/Registrations.h"

#include <QAction>
#include <QMimeData>
#include <QTreeView>
#include <QWidget>

class QMenu;
class QToolButton;

namespace ExplorerTree {

// The drag request of the host's data-object protocol, and its answers.
inline constexpr quint32 TYMED_HGLOBAL = 1;
inline constexpr quint32 TYMED_ISTREAM = 4;
inline constexpr quint32 DVASPECT_CONTENT = 1;
inline constexpr quint32 DVASPECT_ICON = 4;
inline constexpr qint32 S_OK = 0;
inline constexpr qint32 DV_E_FORMATETC = qint32(0x80040064u);
inline constexpr qint32 DV_E_LINDEX = qint32(0x80040068u);
inline constexpr qint32 DV_E_TYMED = qint32(0x80040069u);
inline constexpr qint32 DV_E_DVASPECT = qint32(0x8004006Bu);

struct TFormatEtc {
    quint16 cfFormat = 0;
    quint32 dwAspect = DVASPECT_CONTENT;
    qint32 lindex = -1;
    quint32 tymed = TYMED_HGLOBAL;
};

struct TStgMedium {
    quint32 tymed = 0;
    QByteArray hGlobal; // the memory block handed out
};

// The drag data of a node: the node's component-stream formats answered
// from its streams, every other format left to the plain data object.
// It keeps its own copy of the node's item and scopes, so a node deleted
// during the drag leaves nothing dangling.
class DBVIEWHOST_EXPORT TDataObject : public QMimeData {
public:
    explicit TDataObject(const TNodeData& ANodeData);
    ~TDataObject() override;
    // For a format of one of the node's streams: global memory in the
    // medium, the content aspect and index 0, else the matching DV_E_...
    // answer.  Other formats: the plain object's answer.
    qint32 QueryGetData(const TFormatEtc& AFormat) const;
    // The node's streams of the format, written one after the other.
    qint32 GetData(const TFormatEtc& AFormat, TStgMedium& AMedium) const;
    const TNodeData& GetNodeData() const { return FNodeData; }
    // The formats of the node's streams.
    QList<quint16> StreamFormats() const;

    QStringList formats() const override;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    mutable TNodeData FNodeData;
};

// A command of the popup menu with what it runs on, captured when the menu
// is built.
class DBVIEWHOST_EXPORT TTreeMenuItem : public QAction {
public:
    TTreeMenuItem(QObject* AOwner, const IPtr<IOTADataExplorerCommand>& ACommand,
                  const IPtr<IOTADataExplorerItem>& AItem, const TScopeArray& AScopes);
    // The menu's own click, then the command.
    void Click();
    const IPtr<IOTADataExplorerCommand>& Command() const { return FCommand; }

private:
    IPtr<IOTADataExplorerCommand> FCommand;
    IPtr<IOTADataExplorerItem> FItem;
    TScopeArray FScopes;
};

class DBVIEWHOST_EXPORT TExplorerTreeFrame : public QWidget, public ITreeFrame {
public:
    KX_INTERFACES(ITreeFrame)
    // Registers with the service: the roots appear expanded.
    explicit TExplorerTreeFrame(QWidget* AOwner = nullptr);
    // Unregisters (the roots go) and clears the tree.
    ~TExplorerTreeFrame() override;

    TBaseVirtualTree* GetTree() override { return VirtualStringTree1; }
    void RefreshNode(QObject* AIdentity, const IPtr<IOTADataExplorerItem>& AItem, bool AChildren) override;
    void DeleteNode(QObject* AIdentity) override;
    void SelectNewChildNode(QObject* AParentIdentity, const IPtr<IOTADataExplorerItem>& AItem,
                            const QString& AName) override;
    void RefreshChildNode(QObject* AParentIdentity, const IPtr<IOTADataExplorerItem>& AItem, const QString& AName,
                          bool AChildren) override;

    // The first node of the identity, narrowed to the item when given.
    PVirtualNode FindNode(QObject* AIdentity, const IPtr<IOTADataExplorerItem>& AItem);
    // Rebuilds the node's children, keeping the expanded and selected
    // nodes; nothing for a root node.
    void RefreshChildNodes(PVirtualNode ANode, bool ARecurse);
    // The node's commands into the menu (no handler, no selection test).
    void FillPopUpMenu(PVirtualNode ANode, QMenu* AMenuItem);

    // Handlers.  Expanding answers false when the expansion is cancelled.
    bool TreeExpanding(PVirtualNode ANode);
    void TreeChange(PVirtualNode ANode);
    // Builds PopupMenu1 for the node; false when no menu is to be shown.
    bool TreeGetPopupMenu(PVirtualNode ANode);
    void ButtonShortcutClick(QObject* Sender);
    // F5: the selected node refreshed with its children.
    void RefreshKey();
    // The drag data of the selected node: a TDataObject when it has
    // component streams, else a plain data object.
    QMimeData* CreateDataObject();
    // Selects the node in the tree and the view, as a click does.
    void SelectNode(PVirtualNode ANode);

    PVirtualNode SelectedNode() const { return FSelectedNode; }
    // The view's expansion and selection made the tree's again.
    void SyncView();
    void RootNodeAdded(PVirtualNode) override { SyncView(); }
    // The height of the tree's rows (at least what the style needs).
    int DefaultNodeHeight() const { return FDefaultNodeHeight; }
    void SetDefaultNodeHeight(int AHeight);
    // The IDE theme's window colour as the tree's background (again after
    // every theme change).
    void ApplyTheme();

    QWidget* PanelBookmarks;
    QToolButton* ButtonParentPrev;
    QToolButton* ButtonPrev;
    QToolButton* ButtonNext;
    QToolButton* ButtonParentNext;
    QToolButton* ButtonRefresh;
    TBaseVirtualTree* VirtualStringTree1;
    QTreeView* TreeView;
    QMenu* PopupMenu1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The frame belongs to its window, not to references.
    std::int32_t addRefImpl() { return -1; }
    std::int32_t releaseImpl() { return -1; }
    void gotoNode(PVirtualNode ANode);
    void clearMenu();
    void showError(const QString& AMessage);

    PVirtualNode FSelectedNode = nullptr;
    bool FSyncing = false;
    int FDefaultNodeHeight = 0;
    kx::RegistrationHandle FThemeChanged;
};

} // namespace ExplorerTree
