// Drag and drop on the design surface: the designer's drop target in front
// of the browser control's own (files open in the IDE, palette items go in
// through the frame, the page's controls move on grid and flow containers,
// anything else goes to the control and is positioned after), the start of
// a drag of the page's controls, and the routines that position dropped and
// pasted elements.
#pragma once

#include "webpagedesigner/Export.h"
#include "webpagedesigner/HTMLUtil.h"

#include "hostdesign/DragDrop.h"
#include "hostdesign/ToolPalette.h"

#include "webbrowser/HResult.h"

#include <QPoint>

#include <memory>
#include <vector>

class QMimeData;
class TBrowserDropTarget;
class TControlRange;
class THTMLEditorDropTarget;
class THTMLNode;

// A derived frame's record of the dragged elements: told of each before the
// drag, and once after a drop.
struct IHTMLEditorExternalStateBag : IInterface {
    KX_INTERFACE(IHTMLEditorExternalStateBag, IInterface, "{4B1D7C20-93E5-4A6F-8D21-C07F5E3A9B18}");
    virtual void AddElement(THTMLElement* Element) = 0;
    virtual void Dropped() = 0;
    virtual void Clear() = 0;
};

// An item dragged from outside the page that the frame inserts.
struct IHTMLEditorDropCustomItem : IInterface {
    KX_INTERFACE(IHTMLEditorDropCustomItem, IInterface, "{D6A2E49B-1F37-4C85-B0E2-6A8F31C7D594}");
    virtual bool GetSupportsAbsolutePosition() = 0;
    // True: the drag carries insertable data, so the control's own drag
    // feedback is used.
    virtual bool GetHasDataObject() = 0;
};

// A custom item that is the palette's tool.
struct ISelectedToolCustomItem : IInterface {
    KX_INTERFACE(ISelectedToolCustomItem, IInterface, "{0A51EF94-ABC5-4A45-947F-4EACE82B034D}");
    virtual IPtr<IOTABasePaletteItem> GetSelectedTool() = 0;
};

// What the designer frame answers the drop target.
struct IHTMLEditorDropAccess : IInterface {
    KX_INTERFACE(IHTMLEditorDropAccess, IInterface, "{7AE64B2E-120F-4F11-9C4A-1D9E07759024}");
    virtual TWebBrowserEx* GetWebBrowserEx1() = 0;
    // DoIt false: may the item go there; true: insert it.  X, Y are offsets
    // in Element's content.
    virtual bool InsertCustomItem(bool DoIt, const IPtr<IHTMLEditorDropCustomItem>& CustomItem, THTMLElement* Element,
                                  int X, int Y, bool& NotSnippet) = 0;
    // Clears the palette's selected tool.
    virtual void ToolSelected() = 0;
    virtual void DisplayFocusRect(THTMLElement* Element) = 0;
    virtual void HideFocusRect() = 0;
    virtual void HideEditFocusRect() = 0;
    virtual bool IsDropContainer(THTMLElement* Element, bool& SupportsGridLayout) = 0;
    virtual bool ElementSupportsAbsolutePosition(THTMLElement* Element) = 0;
    virtual int SnapLeft(int Value) = 0;
    virtual int SnapTop(int Value) = 0;
    virtual void OnDragEnter() = 0;
    virtual void OnBeforeDrop(THTMLEditorDropTarget* Sender) = 0;
    virtual void OnAfterDrop(THTMLEditorDropTarget* Sender) = 0;
    virtual void OnBeginDragMove() = 0;
    virtual void OnEndDragMove() = 0;
    virtual IPtr<IHTMLEditorExternalStateBag> CreateExternalStateBag() = 0;
    virtual bool AllowDropAtPoint(const QPoint& ScreenPoint) = 0;
};

// Offered by the data of a drag of the page's controls.
class IHTMLEditorDragMove {
public:
    virtual void GetScreenPos(QPoint& Point) const = 0;
    virtual bool GetDraggingRelative() const = 0;
    virtual IPtr<IHTMLEditorExternalStateBag> GetExternalStateBag() const = 0;

protected:
    ~IHTMLEditorDragMove() = default;
};

enum TDomNodeControlRange { rngAll, rngTopLevel };

// One dragged node, its parent when the drag began, and where it stood.
class WEBPAGEDESIGNER_EXPORT TDomNodeItem {
public:
    explicit TDomNodeItem(THTMLElement* ANode);
    // Takes the node out of the page (true) or puts it back where it stood
    // (false); a node whose parent is dragged too travels with it.
    void MakeOrphan(bool AOrphan);
    void Reparent(THTMLElement* AParent);
    THTMLElement* Node() const;
    THTMLNode* Parent() const { return FParent.get(); }
    bool FParentInList = false;
    bool FOrphaned = false;

private:
    std::shared_ptr<THTMLNode> FNode, FParent, FNextSibling;
};

class WEBPAGEDESIGNER_EXPORT TDomNodeList {
public:
    explicit TDomNodeList(TWebBrowserEx* AWebBrowserEx) : FWebBrowserEx(AWebBrowserEx) {}
    void Populate(const TControlRange* ARange);
    int GetCount() const { return int(FList.size()); }
    THTMLElement* GetDomNode(int I) const { return FList.at(size_t(I))->Node(); }
    void MakeOrphans(bool AOrphan);
    void Reparent(THTMLElement* AParent);
    // Null while the nodes are orphaned.
    std::shared_ptr<TControlRange> GetControlRange(TDomNodeControlRange RangeType);
    bool IsTargetInRange(THTMLElement* E) const;
    bool Orphaned() const { return FOrphaned; }

private:
    TWebBrowserEx* FWebBrowserEx;
    TDomNodeControlRange FLastRangeType = rngAll;
    std::vector<std::unique_ptr<TDomNodeItem>> FList;
    bool FOrphaned = false;
    std::shared_ptr<TControlRange> FControlRange;
};

// The container list of a drag asks the frame which elements are drop containers.
class WEBPAGEDESIGNER_EXPORT TDragMoveContainerRects : public TContainerRects {
public:
    TDragMoveContainerRects(TWebBrowserEx* B, const IPtr<IHTMLEditorDropAccess>& Access)
        : TContainerRects(B), FHTMLEditorDropAccess(Access)
    {}
    bool IsDropContainer(THTMLElement* HTMLElement, bool& SupportsGridLayout) override;

private:
    IPtr<IHTMLEditorDropAccess> FHTMLEditorDropAccess;
};

class WEBPAGEDESIGNER_EXPORT TSelectedToolCustomItem : public TInterfacedObject,
                                                       public IHTMLEditorDropCustomItem,
                                                       public ISelectedToolCustomItem {
public:
    KX_INTERFACES(IHTMLEditorDropCustomItem, ISelectedToolCustomItem)
    explicit TSelectedToolCustomItem(const IPtr<IOTABasePaletteItem>& ASelectedTool) : FSelectedTool(ASelectedTool) {}
    bool GetSupportsAbsolutePosition() override { return true; }
    bool GetHasDataObject() override { return true; }
    IPtr<IOTABasePaletteItem> GetSelectedTool() override { return FSelectedTool; }

private:
    IPtr<IOTABasePaletteItem> FSelectedTool;
};

// The data of a drag of the page's controls: their markup as text/html
// (UTF-8) with text/plain beside it, and where and how the drag began.
class WEBPAGEDESIGNER_EXPORT TPaletteControlDataObject : public TControlDataObject, public IHTMLEditorDragMove {
public:
    TPaletteControlDataObject(const QString& DragText, int ScreenX, int ScreenY, bool DraggingRelative,
                              const IPtr<IHTMLEditorExternalStateBag>& Bag);
    void GetScreenPos(QPoint& Point) const override { Point = QPoint(FScreenX, FScreenY); }
    bool GetDraggingRelative() const override { return FDraggingRelative; }
    IPtr<IHTMLEditorExternalStateBag> GetExternalStateBag() const override { return FExternalStateBag; }
    const QString& DragText() const { return FDragText; }

protected:
    QByteArray GetData(const QString& MimeType) const override;

private:
    QString FDragText;
    int FScreenX, FScreenY;
    bool FDraggingRelative;
    IPtr<IHTMLEditorExternalStateBag> FExternalStateBag;
};

// The drop target.  Calls take screen points; Effect comes in as what the
// source allows and goes out as the answer.
class WEBPAGEDESIGNER_EXPORT THTMLEditorDropTarget : public TOpenFileDragTarget {
public:
    THTMLEditorDropTarget(const IPtr<IHTMLEditorDropAccess>& AHTMLBaseFrame,
                          std::shared_ptr<TBrowserDropTarget> ADropTarget);
    ~THTMLEditorDropTarget() override;

    HRESULT DragEnter(const QMimeData* DataObject, Qt::KeyboardModifiers KeyState, QPoint Point,
                      Qt::DropActions& Effect) override;
    HRESULT DragOver(Qt::KeyboardModifiers KeyState, QPoint Point, Qt::DropActions& Effect) override;
    HRESULT DragLeave() override;
    HRESULT Drop(const QMimeData* DataObject, Qt::KeyboardModifiers KeyState, QPoint Point,
                 Qt::DropActions& Effect) override;

    // The dragged controls (null when no controls are dragged).
    std::shared_ptr<TControlRange> GetDragControlRange();
    bool ElementSupportsAbsolutePosition(THTMLElement* E);
    int SnapLeft(int Value);
    int SnapTop(int Value);
    bool IsOriginalContainer(THTMLElement* E) const { return EqualElements(E, FOriginalContainer.get()); }
    bool InDrag() const { return FInDrag; }

protected:
    virtual bool HandleDragEnter(const QMimeData* DataObject, Qt::KeyboardModifiers KeyState, QPoint Point,
                                 Qt::DropActions& Effect, HRESULT& Result);
    virtual void LeaveDragState();
    virtual void EnterDragState(const QMimeData* DataObject);
    virtual IPtr<IHTMLEditorDropCustomItem> CreateCustomItem(const QMimeData* DataObject);

private:
    TWebBrowserEx* browser() const;
    void UpdateTargetElement(QPoint Point, bool& Moved, THTMLElement*& Target);
    THTMLElement* GetDropElement(QPoint Point);
    bool IsGridTarget(THTMLElement* Target);
    bool CanDragAbsolute(THTMLElement* Target);
    void DragMoveSelectedItems(QPoint Point);
    void UndoDragMoveSelectedItems();
    void MoveCaret(QPoint Point, bool& Moved);
    void ShowCaret(bool Show);
    QPoint AdjustPtDrop(QPoint Point);
    // The control's own drop target, as OLE would call it.
    HRESULT browserEnter(QPoint Point, Qt::DropActions& Effect);
    HRESULT browserOver(QPoint Point, Qt::DropActions& Effect);
    void browserLeave();
    void browserDrop(QPoint Point, Qt::DropActions& Effect);
    void dropThenAfterDrop(QPoint Point, Qt::DropActions& Effect);
    bool pageIsTheDragsPage() const;
    void selectDraggedNodes();
    TIsDropContainerFunc isDropContainerFunc();
    TElementSupportsAbsolutePositionFunc supportsAbsoluteFunc();

    IPtr<IHTMLEditorDropAccess> FHTMLEditorDropAccess;
    std::shared_ptr<TBrowserDropTarget> FDropTarget;
    bool FInFileDrop = false, FInDrag = false, FInDragMove = false, FInOleDragControls = false, FHaveDragMoved = false;
    QPoint FDragMoveStart;
    IPtr<IHTMLEditorDropCustomItem> FCustomItem;
    QPoint FMoveDistance;
    std::unique_ptr<TDomNodeList> FDomNodeList;
    std::unique_ptr<TDragMoveContainerRects> FDragMoveContainerRects;
    std::shared_ptr<THTMLElement> FOriginalContainer, FDragMoveLastTarget;
    bool FDraggingRelative = false;
    IPtr<IHTMLEditorExternalStateBag> FExternalStateBag;
    QPoint FLastptScreen;
    // The drag's data (kept from DragEnter for the control's own target),
    // the page it began on, and the undo unit a drag of controls runs in.
    const QMimeData* FDataObject = nullptr;
    std::weak_ptr<THTMLDocument> FDocument;
    bool FUnitOpen = false;
    int FUnitMark = 0;
};

// ---- the source side of a drag of the page's controls ----
// The selection's top-level controls in their flow form as the drag's
// markup; runs the drag (copy or move) through the host's drop source.
WEBPAGEDESIGNER_EXPORT Qt::DropAction BeginOleDrag(TWebBrowserEx* WebBrowserEx, int ScreenX, int ScreenY,
                                                   const IPtr<IHTMLEditorDropAccess>& Access);

// ---- positioning dropped elements, each in its own undo unit ----
// The selection's items in Container, the first at Point (a screen point)
// and the others 24 pixels apart, snapped.
WEBPAGEDESIGNER_EXPORT void
AbsolutePositionDroppedItems(TWebBrowserEx* WebBrowserEx, THTMLElement* Container, QPoint Point,
                             const TIsDropContainerFunc& IsDropContainer,
                             const TElementSupportsAbsolutePositionFunc& ElementSupportsAbsolutePosition,
                             const TSnapFunc& SnapLeft, const TSnapFunc& SnapTop);
// The selection's items into flow; ClearOffsets takes their top and left too.
WEBPAGEDESIGNER_EXPORT void
FlowDroppedItems(TWebBrowserEx* WebBrowserEx, bool ClearOffsets, const TIsDropContainerFunc& IsDropContainer,
                 const TElementSupportsAbsolutePositionFunc& ElementSupportsAbsolutePosition);
// Element becomes NewParent's last child (the main form for the body when it
// is inside it), staying where it is on screen when it can be absolute.
WEBPAGEDESIGNER_EXPORT void
ReparentSelectedItem(TWebBrowserEx* WebBrowserEx, THTMLElement* Element, THTMLElement* NewParent,
                     const TElementSupportsAbsolutePositionFunc& ElementSupportsAbsolutePosition);
