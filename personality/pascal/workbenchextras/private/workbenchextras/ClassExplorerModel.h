// The building blocks of a project-wide class model: TClassModelNode, a
// node of a class graph (children, base and derived types, namespace,
// members), and TInfoNode, a node the class structure view can show; and
// the hooks that connect the class structure view with the class-explorer
// controller of the active project.
#pragma once

#include "workbenchextras/Export.h"

#include "hostdesign/ClassStructureAPI.h"
#include "hostdesign/HelpAPI.h"
#include "hostdesign/ProjectIntf.h"
#include "hostdesign/ProjectModulesIntf.h"
#include "hostdesign/RegistrationHandles.h"

#include <QList>
#include <QMap>
#include <QString>

#include <memory>
#include <vector>

namespace ClassExplorerModel {

// What a class model's manager answers its nodes: the file name of a
// source id (empty when unknown) and the separator of flat names.
struct IProjectClassModelManager : IInterface {
    KX_INTERFACE(IProjectClassModelManager, IInterface, "{BA74A4E1-F18F-4AA8-A8B6-DD694F3300FA}");
    virtual QString GetFileName(int SourceID) = 0;
    virtual QString GetSeparator() = 0;
};

// A class structure view node.  Child and detail lists are made on the
// first add; an index beyond a list answers null.  The parent link is weak.
class WORKBENCHEXTRAS_EXPORT TInfoNode : public TStubIDispatch, public IOTAClassStructureNode {
public:
    KX_INTERFACES(IOTAClassStructureNode)
    TInfoNode();
    TInfoNode(const IPtr<IOTAStructureNode>& Parent, const QString& Name, const QString& HintText,
              const QString& FileName, int IconIndex, int LineNo, void* UserData);
    ~TInfoNode() override;

    // IOTAStructureNode
    QString GetCaption() override { return FName; }
    int GetImageIndex() override { return FIconIndex; }
    bool GetExpanded() override { return FExpanded; }
    int GetChildCount() override;
    IPtr<IOTAStructureNode> GetStructureChild(int Index) override;
    // IOTAClassStructureNode
    HResult AddChildNode(const IPtr<IOTAStructureNode>& Node, int Index, int& NewIndex) override;
    HResult Get_Caption(QString& Value) override { return Get_Name(Value); }
    HResult Get_ChildCount(int& Value) override;
    HResult Get_Child(int Index, IPtr<IOTAStructureNode>& Value) override;
    HResult Get_Expanded(bool& Value) override
    {
        Value = FExpanded;
        return S_OK;
    }
    HResult Set_Expanded(bool Value) override
    {
        FExpanded = Value;
        return S_OK;
    }
    HResult Get_Focused(bool& Value) override
    {
        Value = FFocused;
        return S_OK;
    }
    HResult Set_Focused(bool Value) override
    {
        FFocused = Value;
        return S_OK;
    }
    HResult Get_Hint(QString& Value) override
    {
        Value = FHintText;
        return S_OK;
    }
    HResult Get_ImageIndex(int& Value) override
    {
        Value = FIconIndex;
        return S_OK;
    }
    HResult Get_Name(QString& Value) override
    {
        Value = FName;
        return S_OK;
    }
    HResult Get_Parent(IPtr<IOTAStructureNode>& Value) override
    {
        Value = IPtr<IOTAStructureNode>(FParent);
        return S_OK;
    }
    HResult Get_Selected(bool& Value) override
    {
        Value = FSelected;
        return S_OK;
    }
    HResult Set_Selected(bool Value) override
    {
        FSelected = Value;
        return S_OK;
    }
    HResult Get_StateIndex(int& Value) override
    {
        Value = FStateIndex;
        return S_OK;
    }
    HResult Get_Data(int& Value) override
    {
        Value = FData;
        return S_OK;
    }
    HResult Set_Data(int Value) override
    {
        FData = Value;
        return S_OK;
    }
    HResult RemoveChildNode(int Index) override;
    HResult GetDetailCount(int& Value) override;
    HResult AddDetailNode(const IPtr<IOTAStructureNode>& Node, int Index, int& NewIndex) override;
    HResult GetDetailNode(int Index, IPtr<IOTAStructureNode>& Value) override;

    bool IsSystemSym() const { return FSystemSym; } // never set here
    QString FileName() const { return FFilename; }
    int LineNo() const { return FLineNo; }
    void* UserData() const { return FUserData; }
    bool HasChildList() const { return FChildren != nullptr; }
    bool HasDetailList() const { return FDetailList != nullptr; }

private:
    using TNodeList = QList<IPtr<IOTAStructureNode>>;
    static HResult addTo(std::unique_ptr<TNodeList>& List, const IPtr<IOTAStructureNode>& Node, int Index,
                         int& NewIndex);
    static IPtr<IOTAStructureNode> at(const std::unique_ptr<TNodeList>& List, int Index);

    // The parent is not kept alive by its children (they are by it, so a
    // strong link both ways would keep every tree); a parent that goes
    // clears the link of its children.
    IOTAStructureNode* FParent = nullptr;
    bool FSelected = false, FExpanded = false, FFocused = false, FSystemSym = false;
    int FIconIndex = -1;
    int FStateIndex = 0;
    QString FHintText, FName, FFilename;
    int FLineNo = -1;
    void* FUserData = nullptr;
    int FData = 0;
    std::unique_ptr<TNodeList> FChildren;
    std::unique_ptr<TNodeList> FDetailList;
};

class TClassModelNode;
// A string-keyed table of nodes (keyed by the decimal text of a node's ID);
// its enumeration runs in key order.
using TStringObjHashTable = QMap<QString, TClassModelNode*>;
using TClassModelNodeArray = std::vector<TClassModelNode*>;
using TInfoNodeArray = std::vector<IPtr<TInfoNode>>;

// A node of a class graph.  Nodes do not own each other: the model's
// builder keeps them alive.
class WORKBENCHEXTRAS_EXPORT TClassModelNode {
public:
    TClassModelNode(const IPtr<IProjectClassModelManager>& Manager, const QString& Name, int ID);
    TClassModelNode(const IPtr<IProjectClassModelManager>& Manager, const QString& Name, int Type, int ID, int SourceID,
                    int DeclLineNumber);
    TClassModelNode(const IPtr<IProjectClassModelManager>& Manager, const QString& Name, const QString& MemberSource,
                    int DeclLineNumber, int Flags);
    virtual ~TClassModelNode();
    TClassModelNode(const TClassModelNode&) = delete;
    TClassModelNode& operator=(const TClassModelNode&) = delete;

    QString Name() const { return FName; }
    int NodeType() const { return FType; }
    int ID() const { return FID; }
    int Flags() const { return FFlags; }
    int DeclLineNumber() const { return FDeclLineNumber; }
    TClassModelNode* Parent() const { return FParent; }
    TClassModelNode* Namespace() const { return FNamespace; }
    bool IsNamespace() const { return FNamespaceFlag; }
    IPtr<IOTAModule> Module() const { return FModule; }
    void SetModule(const IPtr<IOTAModule>& Value) { FModule = Value; }
    // Stores nothing (a model builder that needs the namespace sets it
    // through its own means).
    void SetNamespace(TClassModelNode*) {}
    // Not set within this unit: the member flag and the namespace fields are
    // for a model builder.
    bool IsMember = false;

    void AddChild(TClassModelNode* Child);
    void AddBaseType(TClassModelNode* BaseType);
    void AddDerivedType(TClassModelNode* DerivedType);
    void RemoveBaseType(TClassModelNode* BaseType);
    void RemoveID(const QString& IDKey);

    TClassModelNodeArray GetChildren() const { return arrayOf(FChildren); }
    TClassModelNodeArray GetBaseTypes() const { return arrayOf(FBaseTypes); }
    TClassModelNodeArray GetDerivedTypes() const { return arrayOf(FDerivedTypes); }
    // The tables themselves (null without one).
    const TStringObjHashTable* GetChildrenEnumerator() const { return FChildren.get(); }
    const TStringObjHashTable* GetBaseTypesEnumerator() const { return FBaseTypes.get(); }
    const TStringObjHashTable* GetDerivedTypesEnumerator() const { return FDerivedTypes.get(); }
    bool HasChildren() const { return FChildren && !FChildren->isEmpty(); }
    bool HasBaseTypes() const { return FBaseTypes && !FBaseTypes->isEmpty(); }
    bool HasDerivedTypes() const { return FDerivedTypes && !FDerivedTypes->isEmpty(); }
    bool HasParent() const { return FParent != nullptr; }
    bool HasNamespace() const { return FNamespace != nullptr; }

    QString FlatName() const;
    QString FlatNamespaceName() const;
    // A new info node for the node (null for a node without source that is
    // not a namespace); ForceNew is kept for callers.
    IPtr<TInfoNode> InfoNode(bool ForceNew);
    // Made once, when the manager knows the node's source file.
    IPtr<TInfoNode> FlatInfoNode();
    virtual TClassModelNodeArray GetMembers() const { return {}; }
    TInfoNodeArray InfoNodeMembers() const;
    virtual bool IsProjectFile() const { return false; }

protected:
    static TClassModelNodeArray arrayOf(const std::unique_ptr<TStringObjHashTable>& Table);
    static void storeIn(std::unique_ptr<TStringObjHashTable>& Table, TClassModelNode* Node);
    QString separator() const;

    QString FName;
    int FType = -1;
    int FID = 0;
    int FFlags = 0;
    IPtr<IProjectClassModelManager> FManager;
    TClassModelNode* FParent = nullptr;
    std::unique_ptr<TStringObjHashTable> FChildren, FBaseTypes, FDerivedTypes;
    bool FNamespaceFlag = false;
    TClassModelNode* FNamespace = nullptr;
    int FSourceID = -1;
    int FDeclLineNumber = -1;
    QString FMemberSource;
    IPtr<IOTAModule> FModule;
    IPtr<TInfoNode> FInfoNode, FFlatInfoNode;
};

// One opened project file of the old product-suite format and the
// class-explorer controller of its project (null when it has none).
class WORKBENCHEXTRAS_EXPORT TClassExplorerData {
public:
    // Looks the project of that file up in the main project group.
    explicit TClassExplorerData(const QString& FileName);
    TClassExplorerData(const QString& FileName, const IPtr<IClassExplorerController>& Controller)
        : FClassExplorerController(Controller), FFilename(FileName)
    {}
    IPtr<IClassExplorerController> ClassExplorerController() const { return FClassExplorerController; }
    QString Filename() const { return FFilename; }

private:
    IPtr<IClassExplorerController> FClassExplorerController;
    QString FFilename;
};

// Removes the hooks' registrations with the IDE.
struct IClassExplorerEditorHooks : IInterface {
    KX_INTERFACE(IClassExplorerEditorHooks, IInterface, "{1994D0D2-9130-44A1-84B4-C08AE1007351}");
    virtual void RemoveNotifiers() = 0;
};

// Keeps one project data per opened ".kpxproj" file, forwards the class
// structure view's node events to the current project's controller and
// keeps the view's context on the active project.
class WORKBENCHEXTRAS_EXPORT TClassExplorerEditorHooks : public TInterfacedObject,
                                                         public INTAEditServicesNotifier,
                                                         public IOTAClassStructureNotifier,
                                                         public IOTAIDENotifier,
                                                         public IClassExplorerEditorHooks {
public:
    KX_INTERFACES(INTAEditServicesNotifier, IOTAClassStructureNotifier, IOTAIDENotifier, IClassExplorerEditorHooks)
    // Registers with the IDE services, the editor services and the class
    // structure service (each when it exists).
    TClassExplorerEditorHooks();
    ~TClassExplorerEditorHooks() override;

    // IOTANotifier
    void AfterSave() override {}
    void BeforeSave() override {}
    void Destroyed() override {}
    void Modified() override {}
    // IOTAClassStructureNotifier
    void StructureChanged() override;
    void NodeEdited(const IPtr<IOTAStructureNode>&) override {}
    void NodeFocused(const IPtr<IOTAStructureNode>&) override {}
    void NodeSelected(const IPtr<IOTAStructureNode>& Node) override;
    void DefaultNodeAction(const IPtr<IOTAStructureNode>& Node) override;
    void VisibleChanged(bool) override {}
    void DetailNodeEdited(const IPtr<IOTAStructureNode>&) override {}
    void DetailNodeFocused(const IPtr<IOTAStructureNode>&) override {}
    void DetailNodeSelected(const IPtr<IOTAStructureNode>& Node) override;
    void DefaultDetailNodeAction(const IPtr<IOTAStructureNode>& Node) override;
    // IOTAIDENotifier
    void FileNotification(TOTAFileNotification NotifyCode, const QString& FileName, bool& Cancel) override;
    void BeforeCompile(const IPtr<IInterface>&, bool&) override {}
    void AfterCompile(bool) override {}
    // INTAEditServicesNotifier
    void WindowShow(const IPtr<INTAEditWindow>&, bool, bool) override {}
    void WindowNotification(const IPtr<INTAEditWindow>&, int) override {}
    void WindowActivated(const IPtr<INTAEditWindow>&) override {}
    void WindowCommand(const IPtr<INTAEditWindow>&, int, int, bool&) override {}
    void EditorViewActivated(const IPtr<INTAEditWindow>&, const IPtr<IOTAEditView>&) override {}
    void EditorViewModified(const IPtr<INTAEditWindow>& Window, const IPtr<IOTAEditView>& View) override;
    void DockFormVisibleChanged(const IPtr<INTAEditWindow>&, TDockableForm*) override { DoDockFormUpdates(); }
    void DockFormUpdated(const IPtr<INTAEditWindow>&, TDockableForm*) override { DoDockFormUpdates(); }
    void DockFormRefresh(const IPtr<INTAEditWindow>&, TDockableForm*) override { DoDockFormUpdates(); }
    // IClassExplorerEditorHooks
    void RemoveNotifiers() override;

    // Gives the class structure view the context of the active project's
    // data when its controller is not the project's own.
    void DoDockFormUpdates();
    // The project data, in the order opened; the current one (null: none).
    const std::vector<std::unique_ptr<TClassExplorerData>>& ProjectData() const { return FClassExpData; }
    TClassExplorerData* CurrentData() const { return FCurrentData; }
    // Adds project data made elsewhere (a model builder's) and makes it current.
    void AddProjectData(std::unique_ptr<TClassExplorerData> Data);
    bool Registered() const { return FProjectNotifier || FEditServicesNotifier || FClassStructureNotifier; }

private:
    TClassExplorerData* dataFor(const QString& FileName) const;
    IPtr<IClassExplorerController> currentController() const;

    std::vector<std::unique_ptr<TClassExplorerData>> FClassExpData;
    kx::NotifierHandle FClassStructureNotifier;
    kx::RegistrationHandle FEditServicesNotifier;
    kx::NotifierHandle FProjectNotifier;
    TClassExplorerData* FCurrentData = nullptr;
};

// Creates the hooks once (start-up); FinalizeProjectNotifier removes their
// registrations and releases them (package unload).
WORKBENCHEXTRAS_EXPORT void InitializeProjectNotifier();
void FinalizeProjectNotifier();
// The hooks made by InitializeProjectNotifier (null before and after).
WORKBENCHEXTRAS_EXPORT IPtr<IClassExplorerEditorHooks> ProjectNotifierHooks();
// The unit's finalization: FinalizeProjectNotifier.
WORKBENCHEXTRAS_EXPORT void finalization();

} // namespace ClassExplorerModel
