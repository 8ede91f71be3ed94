// The host's graph models and what the Code Explorer and the Structure view
// read through them: locations (tree nodes), models with listeners and the
// multicaster that batches their events, the writable model, the module
// explorer a source module hands out, and the Structure view's context,
// nodes and update lock.
//
// Event codes of `TGraphModelEvent`: 17 a node's content changed (its
// text, its children), 18 a node was added, 34 a node was removed or
// rebuilt; listeners see them between BeginUpdate and EndUpdate.
#pragma once

#include "hostdesign/HelpAPI.h" // E_NOTIMPL, IDispatch
#include "rtl/Export.h"
#include "rtl/Interfaces.h"

#include <QList>
#include <QString>

#include <mutex>

class TMenuItem;
class QMimeData;

// A place in a graph model: for tree models a node.
struct IGraphLocation : IInterface {
    KX_INTERFACE(IGraphLocation, IInterface, "{2EEFC3B0-01CF-11D1-9ADA-0000C0091B45}");
    virtual QString GetText() = 0;
    virtual int GetImageIndex() = 0;
    virtual bool HasChildren() = 0;
    virtual int GetChildCount() = 0;
    virtual IPtr<IGraphLocation> GetChild(int Index) = 0;
    // Null for a root.
    virtual IPtr<IGraphLocation> GetParent() = 0;
};

struct IGraphModel;

inline constexpr int gmeChanged = 17;
inline constexpr int gmeAdded = 18;
inline constexpr int gmeRemoved = 34;

struct TGraphModelEvent {
    int Code = 0;
    IPtr<IGraphModel> Model;
    IPtr<IGraphLocation> Location;
};

// A listener of a model: one batch (BeginUpdate ... EndUpdate) per refresh.
struct IGraphModelListener : IInterface {
    KX_INTERFACE(IGraphModelListener, IInterface, "{B66767E5-FED2-11D0-AE8B-0020AF32BB01}");
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    virtual void ModelChanged(const TGraphModelEvent& Event) = 0;
};

// A listener of general events (the second notification of the multicaster).
struct IEventListener : IInterface {
    KX_INTERFACE(IEventListener, IInterface, "{AB3EB0CB-F8AA-11D0-9AD2-0000C0091B45}");
    virtual void EventFired(const TGraphModelEvent& Event) = 0;
};

struct IGraphModel : IInterface {
    KX_INTERFACE(IGraphModel, IInterface, "{B66767E0-FED2-11D0-AE8B-0020AF32BB01}");
    virtual IPtr<IGraphLocation> GetRoot() = 0;
    virtual IPtr<IGraphLocation> Get(const IPtr<IGraphLocation>& Location) = 0;
    virtual IPtr<IGraphLocation> Find(const IPtr<IInterface>& Object) = 0;
    virtual void AddModelListener(const IPtr<IGraphModelListener>& Listener) = 0;
    virtual void RemoveModelListener(const IPtr<IGraphModelListener>& Listener) = 0;
};

// A value put into a writable model (the text typed for a renamed node).
struct IStringObject : IInterface {
    KX_INTERFACE(IStringObject, IInterface, "{3C1F5A22-7D4E-4B61-9E0A-52C8D1B7F463}");
    virtual QString GetString() = 0;
};
HOSTDESIGN_EXPORT IPtr<IStringObject> MakeStringObject(const QString& Text);

struct IWritableGraphModel : IGraphModel {
    KX_INTERFACE(IWritableGraphModel, IGraphModel, "{568C10E0-FEB5-11D0-8415-00A0248E4C5A}");
    virtual bool CanModify(const IPtr<IGraphLocation>& Location) = 0;
    virtual void Put(const IPtr<IGraphLocation>& Location, const IPtr<IInterface>& Value) = 0;
    virtual void SetRoot(const IPtr<IGraphLocation>& Root) = 0;
    virtual void Touched(const IPtr<IGraphLocation>& Location) = 0;
    virtual bool IsVariableSize() = 0;
    virtual IPtr<IGraphLocation> AddChild(const IPtr<IGraphLocation>& Parent, const IPtr<IInterface>& Value) = 0;
    virtual IPtr<IGraphLocation> InsertChild(const IPtr<IGraphLocation>& Parent, int Index,
                                             const IPtr<IInterface>& Value) = 0;
    virtual void RemoveChildren(const IPtr<IGraphLocation>& Parent) = 0;
    virtual void Remove(const IPtr<IGraphLocation>& Location) = 0;
    virtual void RemoveAll() = 0;
    virtual void EnableModelEvents(bool Enable) = 0;
};

// The host's multicaster of model events: forwards a batch to every
// listener; `ModelChanged` is its first notification, `EventFired` (to the
// listeners that also offer IEventListener) its second.
struct IGraphModelMulticaster : IInterface {
    KX_INTERFACE(IGraphModelMulticaster, IInterface, "{6D1E3A94-2B57-4C08-8F3D-A9E4C7B21056}");
    virtual void AddListener(const IPtr<IGraphModelListener>& Listener) = 0;
    virtual void RemoveListener(const IPtr<IGraphModelListener>& Listener) = 0;
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    virtual void ModelChanged(const TGraphModelEvent& Event) = 0;
    virtual void EventFired(const TGraphModelEvent& Event) = 0;
};

class HOSTDESIGN_EXPORT TGraphModelMulticaster : public TInterfacedObject, public IGraphModelMulticaster {
public:
    KX_INTERFACES(IGraphModelMulticaster)
    void AddListener(const IPtr<IGraphModelListener>& Listener) override;
    void RemoveListener(const IPtr<IGraphModelListener>& Listener) override;
    void BeginUpdate() override;
    void EndUpdate() override;
    void ModelChanged(const TGraphModelEvent& Event) override;
    void EventFired(const TGraphModelEvent& Event) override;
    int ListenerCount() const;

private:
    QList<IPtr<IGraphModelListener>> Snapshot() const;
    mutable std::mutex FMutex;
    QList<IPtr<IGraphModelListener>> FListeners;
};

// The Code Explorer's side of a source module: the module to explore (the
// host's module object; Pascal models ask it for the updaters' IModule),
// the node at a source position, navigation between declaration and
// implementation, class completion and new declarations.
struct IModuleExplorer : IInterface {
    KX_INTERFACE(IModuleExplorer, IInterface, "{DBE98F7B-9298-11D1-AA7A-00C04FB17A72}");
    virtual void NewModule(const IPtr<IInterface>& Module) = 0;
    virtual IPtr<IGraphLocation> LocationFromPos(int Pos) = 0;
    virtual void Navigate(int Pos, int& Target, int& Second) = 0;
    virtual void CompleteClassAt(int Pos, int& BeginPos, int& CodePos) = 0;
    virtual IPtr<IInterface> GetUpdater() = 0;
    virtual bool CanNew(const IPtr<IGraphLocation>& Location) = 0;
    virtual IPtr<IGraphLocation> RequestNew(const IPtr<IGraphLocation>& Location) = 0;
};

struct IParsedExplorer : IInterface {
    KX_INTERFACE(IParsedExplorer, IInterface, "{D2E43D8C-61D1-11D1-AA5F-00C04FB17A72}");
    // Parses now (on the calling thread) and delivers the result.
    virtual void Parse() = 0;
    virtual void Modified() = 0;
};

struct IEditListener : IInterface {
    KX_INTERFACE(IEditListener, IInterface, "{77173FE3-003A-11D2-B9A0-00C04FB17609}");
    virtual void EndEdit() = 0;
};

struct IBatchUpdateHelper : IInterface {
    KX_INTERFACE(IBatchUpdateHelper, IInterface, "{0C8B8006-E529-11D1-B95E-00C04FB17609}");
    virtual int GetUpdateThreshold() = 0;
};

struct ISupportErrorInfo : IInterface {
    KX_INTERFACE(ISupportErrorInfo, IInterface, "{DF0B3D60-548F-101B-8E65-08002B2BD119}");
    virtual HResult InterfaceSupportsErrorInfo(const TGUID& IID) = 0;
};

// A node of the Structure view.
struct IOTAStructureNode : IInterface {
    KX_INTERFACE(IOTAStructureNode, IInterface, "{1C8F3D62-5A07-4E9B-B3D1-7E26A4C90F18}");
    virtual QString GetCaption() = 0;
    virtual int GetImageIndex() = 0;
    virtual bool GetExpanded() = 0;
    virtual int GetChildCount() = 0;
    virtual IPtr<IOTAStructureNode> GetStructureChild(int Index) = 0;
};

// A node whose caption can be edited in place.
struct IOTAEditableStructureNode : IInterface {
    KX_INTERFACE(IOTAEditableStructureNode, IInterface, "{8E2B6F41-9C35-4D70-A1E8-3F5D0B7C2A64}");
    virtual QString GetEditCaption() = 0;
};

// The lock a structure context offers the Structure view while it reads.
struct IOTAStructureUpdateSynchronizer : IInterface {
    KX_INTERFACE(IOTAStructureUpdateSynchronizer, IInterface, "{D53E0F35-B178-4541-8CCD-24196466855D}");
    virtual void Lock() = 0;
    virtual void UnLock() = 0;
    // Never waits: false when another thread holds the lock.
    virtual bool TryLock() = 0;
};

// What the Structure view shows.  Operations answer an error code (0 for
// success) in place of raising.
struct IOTAStructureContext : IInterface {
    KX_INTERFACE(IOTAStructureContext, IInterface, "{67FD6512-C50F-4C83-8C2F-4E60340668D1}");
    virtual HResult get_ContextIdent(QString& Value) = 0;
    virtual HResult get_StructureType(QString& Value) = 0;
    virtual HResult get_ViewOptions(int& Value) = 0;
    virtual HResult Get_RootNodeCount(int& Value) = 0;
    virtual HResult GetRootStructureNode(int Index, IPtr<IOTAStructureNode>& Node) = 0;
    virtual HResult NodeFocused(const IPtr<IOTAStructureNode>& Node) = 0;
    virtual HResult NodeSelected(const IPtr<IOTAStructureNode>& Node) = 0;
    virtual HResult DefaultNodeAction(const IPtr<IOTAStructureNode>& Node) = 0;
    virtual HResult NodeEdited(const IPtr<IOTAStructureNode>& Node) = 0;
    virtual HResult SameContext(const IPtr<IOTAStructureContext>& Other, bool& Same) = 0;
    virtual HResult InitPopupMenu(const IPtr<IOTAStructureNode>& Node, TMenuItem* Menu) = 0;
    virtual HResult AddRootNode(const IPtr<IOTAStructureNode>& Node, int Index) = 0;
    virtual HResult RemoveRootNode(const IPtr<IOTAStructureNode>& Node) = 0;
};

// The drop positions a structure node is dragged to, relative to the target
// node: above it, onto it (as its child) or below it.
enum TStructureDropPosition : int { sdpNone = 0, sdpAbove = 1, sdpOnto = 2, sdpBelow = 3 };
// Drop effects the Structure view shows: none or a copy.
enum TStructureDropEffect : int { sdeNone = 0, sdeCopy = 1 };

// A node the Structure view keeps in its own order (by index).
struct IOTASortableStructureNode : IInterface {
    KX_INTERFACE(IOTASortableStructureNode, IInterface, "{5A0E2C7B-3D19-4F86-A4B2-C71E08D93F25}");
    virtual HResult Get_SortByIndex(bool& Value) = 0;
    virtual HResult Get_ItemIndex(int& Value) = 0;
};

// A node that can be dragged and dropped on.  Data is the drag's data (the
// palette's drag data, or the view's own drag of a node).
struct IOTADragStructureNode : IInterface {
    KX_INTERFACE(IOTADragStructureNode, IInterface, "{9B4F1D63-2E80-4A57-8C3D-6F0A5B19E7C2}");
    virtual HResult DragAllowed(bool& Value) = 0;
    virtual HResult DragOver(const QMimeData* Data, int Position, bool& Accept) = 0;
    virtual HResult DragDrop(const QMimeData* Data, int Position, int& Effect) = 0;
};

// A context whose nodes can be dragged: GetDataObject starts the drag of
// the view's selected node.
struct IOTADragStructureContext : IInterface {
    KX_INTERFACE(IOTADragStructureContext, IInterface, "{C2E81A54-7F06-4B93-9D1E-0A4B6C38F5D7}");
    virtual HResult DragAllowed(const IPtr<IOTAStructureNode>& Node, bool& Value) = 0;
    virtual HResult DragOver(const IPtr<IOTAStructureNode>& Node, const QMimeData* Data, bool& Accept) = 0;
    virtual HResult DragDrop(const IPtr<IOTAStructureNode>& Node, const QMimeData* Data) = 0;
    virtual HResult GetDataObject(QMimeData*& Data) = 0;
};

// The buttons a context puts on the Structure view's tool bar.
struct IOTAStructureContextToolbar : IInterface {
    KX_INTERFACE(IOTAStructureContextToolbar, IInterface, "{E4A7C912-5B38-4D06-B1F3-98D2E6A0C7B4}");
    virtual HResult Get_ButtonCount(int& Value) = 0;
    virtual HResult Get_ButtonCaption(int Index, QString& Value) = 0;
    virtual HResult Get_ButtonHint(int Index, QString& Value) = 0;
    virtual HResult Get_ButtonImageIndex(int Index, int& Value) = 0;
    virtual HResult Get_ButtonEnabled(int Index, bool& Value) = 0;
    virtual HResult Get_ButtonVisible(int Index, bool& Value) = 0;
    virtual HResult Get_ButtonSeparator(int Index, bool& Value) = 0;
    virtual HResult Invoke(int Index) = 0;
};

// A context that takes the host's edit actions (cut, copy, paste, delete:
// the numbers and state bits of the designer's edit handler).
struct IOTAStructureContextEditActions : IInterface {
    KX_INTERFACE(IOTAStructureContextEditActions, IInterface, "{1F6B3E08-A9C4-47D2-8E05-B3D7C19A6F42}");
    virtual HResult GetEditState(unsigned& State) = 0;
    virtual HResult EditAction(int Action, bool& Done) = 0;
};

// An entry of the Structure view's popup menu that a context added.
struct IOTAStructureNodeMenuItem : IInterface {
    KX_INTERFACE(IOTAStructureNodeMenuItem, IInterface, "{7C0D5A91-6E23-4B48-A1F7-2D9E8B3C5F16}");
    virtual HResult Get_Caption(QString& Value) = 0;
    virtual HResult Get_Enabled(bool& Value) = 0;
    virtual HResult Get_Count(int& Value) = 0;
    virtual HResult Get_Item(int Index, IPtr<IOTAStructureNodeMenuItem>& Item) = 0;
    virtual HResult Invoke() = 0;
};
