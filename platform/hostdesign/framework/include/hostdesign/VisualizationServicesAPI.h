// The host's visualization graph interfaces: what a graph handler's model
// tells the graph service and its drawing view (elements, links, sub-nodes,
// layers, menu items and shortcut buttons, the module a model belongs to).
// Element ids are integers the model chooses; -1 means none.  Check codes:
// 0 the link may be made, 1 it may not, 2 the third answer.
//
// Interfaces whose id the host documents carry it; the others carry ids of
// our own.  The graph service (IVisualizationService) is what a package adds
// to the IDE services object; VisualizationService() finds it there.
#pragma once

#include "hostdesign/PropertyEditors.h" // IDesigner
#include "rtl/Interfaces.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

class TComponent;
class TPersistent;
struct IVGModule;

// One command of a graph's popup menu.
struct IVGMenuItem : IInterface {
    KX_INTERFACE(IVGMenuItem, IInterface, "{5C7E2A61-0D3B-4C8E-9F21-6B4A7D3E8C10}");
    virtual QString Category() = 0;
    virtual QString Caption() = 0;
    virtual QString Shortcut() = 0;
    virtual bool Enabled() = 0;
    virtual void Execute() = 0;
};

// One shortcut button of the graph view.
struct IVGShortcutItem : IInterface {
    KX_INTERFACE(IVGShortcutItem, IInterface, "{A3D94F12-6E0B-4B7C-8D25-1F9C3E7B2A44}");
    virtual int ImageIndex() = 0; // -1 for none
    virtual QString Caption() = 0;
    virtual void Execute() = 0;
};

// A node, sub-node or link of a graph.
struct IVGElement : IInterface {
    KX_INTERFACE(IVGElement, IInterface, "{2B8F6C04-9A1D-4E3F-B7C2-5D0E8A9F1B36}");
    virtual QString Name() = 0;
    virtual QString Caption() = 0;
    virtual QStringList Layers() = 0;
    virtual void RemoveLayer(const QString& Name) = 0;
    virtual void AddLayer(const QString& Name) = 0;
    virtual int Id() = 0;
    // The component the element belongs to.
    virtual TComponent* Component() = 0;
    virtual bool IsLink() = 0;
    virtual bool IsNode() = 0;
    virtual bool IsSubNode() = 0;
    // The element takes part in no link action.
    virtual bool IsFixed() = 0;
};

// A link element's ends.
struct IVGLink : IInterface {
    KX_INTERFACE(IVGLink, IInterface, "{F08902EA-CED2-4F41-AE32-ED6803A90C56}");
    virtual int SourceNodeId() = 0;
    virtual int SourceId() = 0;
    virtual int TargetNodeId() = 0;
    virtual int TargetId() = 0;
    // TVGDirection: 1 destination to source, 2 source to destination, 3 both.
    virtual int Direction() = 0;
};

// A sub-node element: the member of its component it stands for.
struct IVGSubNode : IInterface {
    KX_INTERFACE(IVGSubNode, IInterface, "{E014B935-3D98-4B6A-8DCA-74A35E331747}");
    virtual QString MemberName() = 0;
};

// A graph model: nodes, sub-nodes, links and their properties, checks and
// gestures, layers and the selection.
struct IVGModel : IInterface {
    KX_INTERFACE(IVGModel, IInterface, "{14E1FBF7-442E-4DD7-B3CC-7CFA59B935D6}");
    virtual IPtr<IVGModule> Module() = 0;
    virtual QList<IPtr<IVGShortcutItem>> Shortcuts() = 0;
    virtual int NodeCount() = 0;
    virtual int Node(int Index) = 0;
    virtual int SubNodeParent(int Id) = 0;
    virtual int SubNodeCount(int Node) = 0;
    virtual int SubNode(int Node, int Index) = 0;
    virtual int LinkCount() = 0;
    virtual int Link(int Index) = 0;
    virtual int LinkSource(int Link) = 0;
    virtual int LinkTarget(int Link) = 0;
    virtual QString Property(int Id, const QString& Name) = 0;
    virtual void SetProperty(int Id, const QString& Name, const QString& Value) = 0;
    // Null for an id the model does not know.
    virtual IPtr<IVGElement> Element(int Id) = 0;
    virtual int CheckLink(int Source, int Destination) = 0;
    virtual int CheckReroute(int Link, int Source, int Destination) = 0;
    virtual void RerouteLink(int Link, int Source, int Destination) = 0;
    virtual void CreateLink(int Source, int Destination) = 0;
    virtual QList<int> ComponentElementIds(TComponent* Component) = 0;
    virtual QList<int> MemberElementIds(TComponent* Component, const QString& MemberName) = 0;
    virtual void FooterClicked(int Id) = 0;
    virtual void DirectAction(int SourceId, int DestinationId) = 0;
    virtual QList<IPtr<IVGMenuItem>> MenuItems(QPoint ScreenPoint, const QString& Context, const QList<int>& Ids) = 0;
    virtual bool NeedsRefresh() = 0;
    virtual void SetSelection(const QList<int>& Ids) = 0;
    virtual void SelectElements(const QList<int>& Ids) = 0;
    virtual void SetHotElement(int Id) = 0;
    virtual void StartLink(int SourceId, int Reserved) = 0;
    virtual void TrackLinkAction(int Link, int Source, int Destination) = 0;
    virtual bool IsSelected(int Id) = 0;
    // Marks one element, or every element for -1, for new colours.
    virtual void RecolorElement(int Id) = 0;
    // Layers (the graph view).
    virtual QList<int> ElementIds() = 0;
    virtual QList<int> SelectedElementIds() = 0;
    virtual void AddLayerName(const QString& Name) = 0;
    virtual void DeleteLayerName(const QString& Name) = 0;
    virtual QStringList LayerNames() = 0;
    virtual void SetActiveLayers(const QStringList& Names) = 0;
    virtual QStringList StoredActiveLayers() = 0;
    virtual void ChooseEditLayer(const QString& Name) = 0;
    virtual QString EditLayer() = 0;
    // Designer tracking.
    virtual QList<int> ElementIdsOf(TComponent* Component) = 0;
    virtual int ElementIdOf(TComponent* Component) = 0;
    virtual QList<QPair<TPersistent*, int>> ElementsForPersistents(const QList<TPersistent*>& Persistents) = 0;
};

// The module a graph belongs to: its designer, its model, the changes since
// the picture was last read, and the brackets around synchronisations.
struct IVGModule : IInterface {
    KX_INTERFACE(IVGModule, IInterface, "{C61E3B58-2F7A-4D09-A4E8-93B5D2C7F0A1}");
    // May be null.
    virtual IPtr<IDesigner> Designer() = 0;
    virtual IPtr<IVGModel> Model() = 0;
    virtual bool NeedsRefresh() = 0;
    virtual void BeginDrawingUpdate() = 0;
    virtual void EndDrawingUpdate() = 0;
    virtual int AddedCount() = 0;
    virtual int AddedElement(int Index) = 0;
    virtual int DeletedCount() = 0;
    virtual int DeletedElement(int Index) = 0;
    virtual int ChangedCount() = 0;
    virtual int ChangedElement(int Index) = 0;
    // True when the bracket opened (it is not open already).
    virtual bool BeginSelectionSync() = 0;
    virtual void EndSelectionSync() = 0;
    virtual bool BeginModification() = 0;
    virtual void EndModification() = 0;
    // Designer tracking: the module's saves and renames, its form, and the
    // components of its designer (own changes) and of the other modules'
    // designers (Other...).
    virtual bool IsActive() = 0;
    virtual void AfterSave() = 0;
    virtual void BeforeRename(const QString& OldFileName, const QString& NewFileName) = 0;
    virtual void BeforeSave() = 0;
    virtual void ModuleRenamed(const QString& NewName) = 0;
    virtual void FormActivated() = 0;
    virtual void Release() = 0;
    virtual bool HoldsComponent(const IPtr<IVGModel>& Model, TComponent* Component) = 0;
    virtual void ComponentRenamed(TComponent* Component, const QString& NewName) = 0;
    virtual void ComponentChanged(TComponent* Component) = 0;
    virtual void ComponentAdded(TComponent* Component) = 0;
    virtual void ComponentRemoved(TComponent* Component) = 0;
    virtual void OtherComponentChanged(TComponent* Component) = 0;
    virtual void OtherComponentRenamed(TComponent* Component, const QString& NewName) = 0;
    virtual void OtherComponentAdded(TComponent* Component) = 0;
    virtual void OtherComponentRemoved(TComponent* Component) = 0;
    // A model of the same kind as Model, for lookups by component.
    virtual IPtr<IVGModel> TrackingModel() = 0;
};

// A graph handler: one kind of graph, with a graph module per designer.
struct IVGHandler : IInterface {
    KX_INTERFACE(IVGHandler, IInterface, "{7F7F3B6A-57DF-4E56-8ECF-AB6993E5AE11}");
    virtual QString GetGraphIdentifier() = 0;
    virtual QString GetGraphFileExtension() = 0;
    // SourceModule: the module's IOTAModule, may be null.
    virtual IPtr<IVGModule> AddModule(const IPtr<IDesigner>& Designer, const IPtr<IInterface>& SourceModule) = 0;
    virtual IPtr<IVGModule> GetModule(const IPtr<IDesigner>& Designer) = 0;
    virtual void RemoveModule(const IPtr<IDesigner>& Designer) = 0;
    virtual QList<IPtr<IVGModule>> GetModules() = 0;
    virtual IPtr<IVGModule> GetCurrentModule() = 0;
    virtual void SetCurrentModule(const IPtr<IVGModule>& Module) = 0;
};

// The drawing as the graph handlers reach it: the control's gestures and
// the graph view's layers.  One object per request.
struct IVGDrawing : IInterface {
    KX_INTERFACE(IVGDrawing, IInterface, "{95F5ABCC-5920-4E7C-9B92-7A716ED0D352}");
    virtual void LayoutNodes() = 0;
    // Element ids in order; -1 stands for every element and ends the list.
    virtual void RecolorModel(const QList<int>& Elements) = 0;
    virtual void UpdateDrawing() = 0;
    virtual QStringList GetActiveLayers() = 0;
    virtual void SetEditLayer(const QString& LayerName) = 0;
    virtual QString GetEditLayer() = 0;
    virtual QString AddNewLayer() = 0;
    virtual void ActivateLayer(const QString& LayerName) = 0;
    virtual void DeactivateLayer(const QString& LayerName) = 0;
    virtual void RefreshLayers() = 0;
    virtual QString GetActiveDesigner() = 0;
    virtual void SetActiveDesigner(const QString& Name) = 0;
    virtual void HideElement(int ElementId) = 0;
    virtual void ShowElement(int ElementId) = 0;
    virtual void ScrollToElement(int ElementId) = 0;
    // The image's index in the graph view's image list; -1 without the view's module.
    virtual int AddImage(const QImage& Bitmap) = 0;
    virtual void InitNewLink(int SrcId) = 0;
};

// The visualization service: graph handlers, the drawing control, the
// active graph and the module it shows.
struct IVisualizationService : IInterface {
    KX_INTERFACE(IVisualizationService, IInterface, "{66C2DF99-87FD-41D9-9894-21D14D256F7A}");
    virtual void DeleteGroup(int GroupNum) = 0;
    // The object must answer the drawing control's interface, else
    // Exception("Interface must support ILBDrawing").
    virtual void RegisterDrawingControl(const IPtr<IInterface>& Drawing) = 0;
    virtual void UnregisterDrawingControl(const IPtr<IInterface>& Drawing) = 0;
    virtual IPtr<IVGDrawing> GetDrawingControl() = 0;
    virtual void FocusDrawing() = 0;
    virtual void RegisterGraphHandler(const IPtr<IVGHandler>& GraphHandler) = 0;
    virtual void UnregisterGraphHandler(const IPtr<IVGHandler>& GraphHandler) = 0;
    virtual IPtr<IVGHandler> ActiveGraph() = 0;
    virtual void ActivateGraph(const QString& GraphHandlerId) = 0;
    virtual void ClearActiveGraph() = 0;
    virtual QStringList GetGraphIds() = 0;
    virtual void ActivateModule(const IPtr<IVGModule>& Module) = 0;
    virtual IPtr<IVGModel> ActiveModel() = 0;
    virtual QString VGDirToLBDir(int LinkDir) = 0;
    virtual QString VGElementKindToLBPropertyValue(int ElementKind) = 0;
    virtual bool GetActive() = 0;
    virtual void SetActive(bool Value) = 0;
};

// The visualization service of the IDE services object; null while no
// package offers one.
HOSTDESIGN_EXPORT IPtr<IVisualizationService> VisualizationService();
