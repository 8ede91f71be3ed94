// The host's class structure view (the project-wide class browser): its
// nodes (which extend the Structure view's), its notifier and service, and
// the class-explorer controller a project may offer.
#pragma once

#include "hostdesign/EditWindows.h"
#include "hostdesign/GraphModel.h"
#include "hostdesign/ToolsAPI.h"

// A node of the class structure view (the project-wide class browser): a
// Structure view node with its own child and detail lists.  Operations
// answer an error code (0 for success) in place of raising.
struct IOTAClassStructureNode : IOTAStructureNode {
    KX_INTERFACE(IOTAClassStructureNode, IOTAStructureNode, "{61CCDC31-578B-4734-8440-ADCA90B3ACC3}");
    // Index -1 appends; NewIndex is where the node went.
    virtual HResult AddChildNode(const IPtr<IOTAStructureNode>& Node, int Index, int& NewIndex) = 0;
    virtual HResult Get_Caption(QString& Value) = 0;
    virtual HResult Get_ChildCount(int& Value) = 0;
    // Null beyond the count.
    virtual HResult Get_Child(int Index, IPtr<IOTAStructureNode>& Value) = 0;
    virtual HResult Get_Expanded(bool& Value) = 0;
    virtual HResult Set_Expanded(bool Value) = 0;
    virtual HResult Get_Focused(bool& Value) = 0;
    virtual HResult Set_Focused(bool Value) = 0;
    virtual HResult Get_Hint(QString& Value) = 0;
    virtual HResult Get_ImageIndex(int& Value) = 0;
    virtual HResult Get_Name(QString& Value) = 0;
    virtual HResult Get_Parent(IPtr<IOTAStructureNode>& Value) = 0;
    virtual HResult Get_Selected(bool& Value) = 0;
    virtual HResult Set_Selected(bool Value) = 0;
    virtual HResult Get_StateIndex(int& Value) = 0;
    virtual HResult Get_Data(int& Value) = 0;
    virtual HResult Set_Data(int Value) = 0;
    virtual HResult RemoveChildNode(int Index) = 0;
    virtual HResult GetDetailCount(int& Value) = 0;
    virtual HResult AddDetailNode(const IPtr<IOTAStructureNode>& Node, int Index, int& NewIndex) = 0;
    virtual HResult GetDetailNode(int Index, IPtr<IOTAStructureNode>& Value) = 0;
};

// What the class structure view tells its notifiers of its nodes.
struct IOTAClassStructureNotifier : IOTANotifier {
    KX_INTERFACE(IOTAClassStructureNotifier, IOTANotifier, "{0641513F-BF98-4E9A-80FD-E7FB34480D69}");
    virtual void StructureChanged() = 0;
    virtual void NodeEdited(const IPtr<IOTAStructureNode>& Node) = 0;
    virtual void NodeFocused(const IPtr<IOTAStructureNode>& Node) = 0;
    virtual void NodeSelected(const IPtr<IOTAStructureNode>& Node) = 0;
    virtual void DefaultNodeAction(const IPtr<IOTAStructureNode>& Node) = 0;
    virtual void VisibleChanged(bool Visible) = 0;
    virtual void DetailNodeEdited(const IPtr<IOTAStructureNode>& Node) = 0;
    virtual void DetailNodeFocused(const IPtr<IOTAStructureNode>& Node) = 0;
    virtual void DetailNodeSelected(const IPtr<IOTAStructureNode>& Node) = 0;
    virtual void DefaultDetailNodeAction(const IPtr<IOTAStructureNode>& Node) = 0;
};

// The class structure view as a service (found on the IDE services object).
struct IOTAClassStructureService : IInterface {
    KX_INTERFACE(IOTAClassStructureService, IInterface, "{5E329BEC-57DF-4072-969C-22A1A7675A27}");
    virtual int AddNotifier(const IPtr<IOTAClassStructureNotifier>& Notifier) = 0;
    virtual void RemoveNotifier(int Index) = 0;
    // The context the view shows.
    virtual void SetStructureContext(const IPtr<IOTAStructureContext>& Context) = 0;
};

// A project's class-explorer controller: what the class structure view
// shows of the project, and its answers to the view's node events.
struct IClassExplorerController : IInterface {
    KX_INTERFACE(IClassExplorerController, IInterface, "{7D2C41B8-0E5A-4F93-86B1-C4A9E3F70D25}");
    virtual void EditorViewModified(const IPtr<IOTAEditView>& View) = 0;
    virtual void NodeSelected(const IPtr<IOTAStructureNode>& Node) = 0;
    virtual void DetailNodeSelected(const IPtr<IOTAStructureNode>& Node) = 0;
    virtual void StructureChanged() = 0;
    virtual void DefaultAction(int A, int B) = 0;
    virtual IPtr<IOTAStructureContext> GetStructureContext() = 0;
};

// Offered by a project that has a class-explorer controller.
struct IOTAClassExplorerSource : IInterface {
    KX_INTERFACE(IOTAClassExplorerSource, IInterface, "{3A94A84B-83CF-482F-A99F-88BC79AD170C}");
    virtual IPtr<IClassExplorerController> GetClassExplorerController() = 0;
};
