// The style designer's tree in the host's Structure view: one node per
// stored style object under the node of the style root, kept in step with
// the designer's selection both ways; the view's tool bar deletes and
// reorders, drags move objects above, onto or below others, and classes
// dragged from the palette are made where they are dropped.
//
// Every operation the host calls converts an exception into an error
// result: nothing raises into the Structure view.
#pragma once

#include "mdstyleeditor/Export.h"

#include "hostcore/Registrations.h"
#include "hostdesign/ComponentRoot.h"
#include "hostdesign/GraphModel.h"
#include "hostdesign/PropertyEditors.h"
#include "loom/Menus.h"
#include "zuv/Objects.h"

#include <QList>
#include <QPointer>

#include <functional>

class TStyleStructure;

// The style object a node stands for.
struct IStyleStructureNode : IInterface {
    KX_INTERFACE(IStyleStructureNode, IInterface, "{0D4A7E21-93B6-4C58-A1F0-6E2B8C5D7F39}");
    virtual TZuvObject* GetStyleObject() = 0;
};

// What the tree asks of the style designer's controller.
struct TStyleStructureHooks {
    // Around cut and delete: inserted components are not taken into the
    // style meanwhile.
    std::function<void()> LockInsertion;
    std::function<void()> UnlockInsertion;
    std::function<void()> PasteFromClipboard;
    // Names an object made from a palette drop (component name emptied, a
    // free style name, hidden when it is a top-level control).
    std::function<void(TZuvObject* object)> ObjectCreated;
};

class MDSTYLEEDITOR_EXPORT TStyleStructureNode : public TInterfacedObject,
                                                 public IOTAStructureNode,
                                                 public IOTASortableStructureNode,
                                                 public IOTADragStructureNode,
                                                 public IStyleStructureNode,
                                                 public ISupportErrorInfo {
public:
    KX_INTERFACES(IOTAStructureNode, IOTASortableStructureNode, IOTADragStructureNode, IStyleStructureNode,
                  ISupportErrorInfo)
    TStyleStructureNode(TStyleStructure* structure, TZuvObject* object);
    ~TStyleStructureNode() override;

    TZuvObject* StyleObject() const { return FObject; }
    TStyleStructureNode* ParentNode() const { return FParent; }
    int ChildCount() const { return int(FChildren.size()); }
    TStyleStructureNode* Child(int index) const { return FChildren.value(index).get(); }
    int Index() const;
    // Moves the node among its siblings; the style object follows.
    void SetIndex(int index);
    void AddChildNode(const IPtr<TStyleStructureNode>& node, int index = -1);
    // Takes the node out of its parent (the caller keeps it alive).
    IPtr<TStyleStructureNode> RemoveFromParent();
    // The node of the item: this one, a child, or with Recurse any below.
    TStyleStructureNode* Find(TPersistent* item, bool recurse);
    bool IsAncestorOf(const TStyleStructureNode* node) const;
    // Counted on the tree root, whichever node is asked.
    void BeginUpdate();
    void EndUpdate();
    int UpdateLocks() const;
    QString Caption();
    // Caption() under the host's safe-call convention: an exception is
    // logged and answered as an error result (value then empty).
    HResult Get_Caption(QString& value);
    int Data = 0;
    bool Expanded = false;

    // IOTAStructureNode
    QString GetCaption() override;
    int GetImageIndex() override { return FIconIndex; }
    bool GetExpanded() override;
    int GetChildCount() override { return ChildCount(); }
    IPtr<IOTAStructureNode> GetStructureChild(int index) override;
    // IOTASortableStructureNode
    HResult Get_SortByIndex(bool& value) override;
    HResult Get_ItemIndex(int& value) override;
    // IOTADragStructureNode
    HResult DragAllowed(bool& value) override;
    HResult DragOver(const QMimeData* data, int position, bool& accept) override;
    HResult DragDrop(const QMimeData* data, int position, int& effect) override;
    // IStyleStructureNode
    TZuvObject* GetStyleObject() override { return FObject; }
    // ISupportErrorInfo
    HResult InterfaceSupportsErrorInfo(const TGUID&) override { return S_OK; }

private:
    friend class TStyleStructure;
    void GenerateNewCaption();
    bool isStyleRootNode() const;

    TStyleStructure* FStructure;
    TStyleStructureNode* FParent = nullptr;
    QList<IPtr<TStyleStructureNode>> FChildren;
    QString FCaption;
    QString FStyleName;
    QPointer<TZuvObject> FObject;
    int FUpdateLocks = 0;
    int FIconIndex = -1;
};

class MDSTYLEEDITOR_EXPORT TStyleStructure : public TInterfacedObject,
                                             public IOTAStructureContext,
                                             public IOTAStructureContextToolbar,
                                             public IOTADragStructureContext,
                                             public IOTAStructureContextEditActions {
public:
    KX_INTERFACES(IOTAStructureContext, IOTAStructureContextToolbar, IOTADragStructureContext,
                  IOTAStructureContextEditActions)
    // Reloads and starts listening to the designer's notifications and
    // the host's idle time.
    TStyleStructure(TZuvObject* style, TStyleStructureHooks hooks, const IPtr<IDesigner>& designer);
    ~TStyleStructure() override;

    const IPtr<IDesigner>& Designer() const { return FDesigner; }
    TZuvObject* Style() const { return FStyle; }
    // Always reloads the tree.
    void SetStyle(TZuvObject* style);
    TStyleStructureNode* TreeRoot() const { return FTreeRoot.get(); }
    // The first node selected in the Structure view (null: none).
    TStyleStructureNode* Selected();
    bool PendingClearSelection() const { return FPendingClearSelection; }

    // Builds the tree again when the Structure view exists.
    void ReloadData();
    // Refreshes the view when it shows this structure.
    void StructureChanged();
    bool IsShown();

    // From the designer: the view selects the nodes of its selection.
    void SelectionChanged(const IPtr<IDesigner>& designer, const IPtr<IDesignerSelections>& selection);
    // The host is idle: an empty tree selection that lasted reaches the
    // designer.
    void Idle();
    // The view shows this structure again.
    void ContextActivated();

    // IOTAStructureContext
    HResult get_ContextIdent(QString& value) override;
    HResult get_StructureType(QString& value) override;
    HResult get_ViewOptions(int& value) override;
    HResult Get_RootNodeCount(int& value) override;
    HResult GetRootStructureNode(int index, IPtr<IOTAStructureNode>& node) override;
    HResult NodeFocused(const IPtr<IOTAStructureNode>&) override { return S_OK; }
    HResult NodeSelected(const IPtr<IOTAStructureNode>& node) override;
    HResult DefaultNodeAction(const IPtr<IOTAStructureNode>&) override { return S_OK; }
    HResult NodeEdited(const IPtr<IOTAStructureNode>&) override { return S_OK; }
    HResult SameContext(const IPtr<IOTAStructureContext>& other, bool& same) override;
    // Puts "Edit" (cut, copy, paste, delete) and "Control" (bring to
    // front, send to back) at the top of the view's popup menu.
    HResult InitPopupMenu(const IPtr<IOTAStructureNode>& node, TMenuItem* menu) override;
    HResult AddRootNode(const IPtr<IOTAStructureNode>&, int) override { return S_OK; }
    HResult RemoveRootNode(const IPtr<IOTAStructureNode>&) override { return S_OK; }
    // IOTAStructureContextToolbar: delete, bring forward, send backward.
    HResult Get_ButtonCount(int& value) override;
    HResult Get_ButtonCaption(int index, QString& value) override;
    HResult Get_ButtonHint(int index, QString& value) override;
    HResult Get_ButtonImageIndex(int index, int& value) override;
    HResult Get_ButtonEnabled(int index, bool& value) override;
    HResult Get_ButtonVisible(int index, bool& value) override;
    HResult Get_ButtonSeparator(int index, bool& value) override;
    HResult Invoke(int index) override;
    // IOTADragStructureContext
    HResult DragAllowed(const IPtr<IOTAStructureNode>&, bool& value) override;
    HResult DragOver(const IPtr<IOTAStructureNode>&, const QMimeData*, bool& accept) override;
    HResult DragDrop(const IPtr<IOTAStructureNode>&, const QMimeData*) override { return S_OK; }
    // Remembers the view's selected node as the one dragged; the data
    // (the caller's) carries nothing.
    HResult GetDataObject(QMimeData*& data) override;
    // IOTAStructureContextEditActions
    HResult GetEditState(unsigned& state) override;
    HResult EditAction(int action, bool& done) override;

    // The edit state: none without a selection, else cut, copy, paste and
    // delete, less cut and delete when the style root is selected.
    unsigned EditState();

private:
    friend class TStyleStructureNode;
    bool isTopLevel(TZuvObject* object) const;
    void addNodes(TStyleStructureNode& parent, TZuvObject* object);
    // The drop of Data at Position on the target node; the drop effect.
    int dropOn(TStyleStructureNode& target, const QMimeData* data, int position);
    bool buttonEnabled(int index);
    void selectDesignerSelection();

    QPointer<TZuvObject> FStyle;
    TStyleStructureHooks FHooks;
    IPtr<IDesigner> FDesigner;
    IPtr<TStyleStructureNode> FTreeRoot;
    int FSelectLocks = 0;
    bool FPendingClearSelection = false;
    IPtr<TStyleStructureNode> FDragNode;
    int FIdleCookie = -1;
    kx::RegistrationHandle FNotification;
    // The design notifications reach the structure through it (it does not
    // keep the structure alive).
    IPtr<IDesignNotification> FListener;
};

// An entry the tree puts in the Structure view's popup menu.  The host
// reaches it through its interface; a click runs inside an update of the
// view.  It is owned by its menu, not counted.
class MDSTYLEEDITOR_EXPORT TStyleMenuItem : public TMenuItem,
                                            public IOTAStructureNodeMenuItem,
                                            public ISupportErrorInfo {
public:
    TStyleMenuItem(TComponent* owner, const QString& caption, std::function<void()> onClick, bool enabled);
    HResult QueryInterface(const TGUID& iid, void** obj) override;
    std::int32_t _AddRef() override { return -1; }
    std::int32_t _Release() override { return -1; }
    HResult Get_Caption(QString& value) override;
    HResult Get_Enabled(bool& value) override;
    HResult Get_Count(int& value) override;
    HResult Get_Item(int index, IPtr<IOTAStructureNodeMenuItem>& item) override;
    HResult Invoke() override;
    HResult InterfaceSupportsErrorInfo(const TGUID&) override { return S_OK; }

private:
    std::function<void()> onClick_;
};

MDSTYLEEDITOR_EXPORT QString SBringToFront();
MDSTYLEEDITOR_EXPORT QString SSendToBack();

namespace ZuvStyleTree {
// Forgets the pictures of the classes.
MDSTYLEEDITOR_EXPORT void finalization();
} // namespace ZuvStyleTree

// The texts of the tree's tool bar buttons.
MDSTYLEEDITOR_EXPORT QString SDeleteObject();
MDSTYLEEDITOR_EXPORT QString SBringForward();
MDSTYLEEDITOR_EXPORT QString SSendBackward();
