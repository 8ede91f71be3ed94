// Putting markup into the designer page: in flow (at the caret or after the
// selected controls) or at a point of an element, absolutely on a grid
// container (snapped, on top) and in flow elsewhere; and the palette's
// snippet drags over the page as the drag-and-drop designer reports them.
#pragma once

#include "webpagedesigner/Export.h"
#include "webpagedesigner/HTMLOleDropTarget.h"

#include "webbrowser/EditDesigners.h"

// What the designer frame answers the palette drop.
struct IHTMLEditorPaletteDropAccess : IInterface {
    KX_INTERFACE(IHTMLEditorPaletteDropAccess, IInterface, "{F4C792B6-1594-4225-A4A0-DDCCE9992448}");
    virtual void ToolSelected() = 0;
    virtual bool InsertCustomItem(bool DoIt, const IPtr<IHTMLEditorDropCustomItem>& CustomItem, THTMLElement* Element,
                                  int X, int Y, bool& NotSnippet) = 0;
    virtual bool AllowDropAtPoint(const QPoint& ScreenPoint) = 0;
};

// What the designer frame answers the insertion.
struct IHTMLInsertControlAccess : IInterface {
    KX_INTERFACE(IHTMLInsertControlAccess, IInterface, "{2E8B6F14-7C39-4D0A-95E1-B3C4D7A8F062}");
    virtual TWebBrowserEx* GetWebBrowserEx1() = 0;
    // A z-index above every element of the page; each call the next one.
    virtual int NextZIndex() = 0;
    virtual bool IsDropContainer(THTMLElement* Element, bool& SupportsGridLayout) = 0;
    virtual bool ElementSupportsAbsolutePosition(THTMLElement* Element) = 0;
};

class WEBPAGEDESIGNER_EXPORT THTMLInsertControl {
public:
    // EditHost: the designer commands' edit host, whose grid snaps the
    // offsets of an absolute insertion (none: no snapping).
    explicit THTMLInsertControl(const IPtr<IHTMLInsertControlAccess>& AHTMLInsertControlAccess,
                                THTMLEditHost* EditHost = nullptr);
    virtual ~THTMLInsertControl();
    // In flow, in one undo unit "InsertControl"; nothing where markup
    // cannot go.  DoIt false only answers.
    virtual bool InsertControl(bool DoIt, const QString& HTML, bool ASetFocus);
    // At (OffsetX, OffsetY) of Element's content, in one undo unit
    // "InsertControlAt".  DoIt false answers whether Element takes drops.
    virtual bool InsertControlAt(bool DoIt, const QString& html, THTMLElement* Element, int OffsetX, int OffsetY);
    void InsertHtml(const QString& HTML);
    void ConvertSelectedContainersToRelative();
    bool IsDropContainer(THTMLElement* Element, bool& SupportsGridLayout);
    bool ElementSupportsAbsolutePosition(THTMLElement* Element);

private:
    IPtr<IHTMLInsertControlAccess> FHTMLInsertControlAccess;
    THTMLEditHost* FEditHost;
};

class WEBPAGEDESIGNER_EXPORT THTMLEditorPaletteDropTarget {
public:
    explicit THTMLEditorPaletteDropTarget(const IPtr<IHTMLEditorPaletteDropAccess>& AHTMLEditorPaletteDropAccess);
    virtual ~THTMLEditorPaletteDropTarget();
    virtual bool DragDropPaletteItem(bool DoIt, const IPtr<IOTABasePaletteItem>& Item, bool& NotSnippet,
                                     const THTMLEventObj& EventObj);
    virtual bool CanDragDropPaletteItem(const IPtr<IOTABasePaletteItem>& Item, bool& NotSnippet);

    // The drag-and-drop designer's events.
    void HTMLDragDropDesignerDragEnter(TComponent* Sender, const THTMLEventObj& EventObj, Qt::DropActions& dwEffect);
    void HTMLDragDropDesignerDragOver(TComponent* Sender, const THTMLEventObj& EventObj, Qt::DropActions& dwEffect);
    void HTMLDragDropDesignerDragLeave(TComponent* Sender, const THTMLEventObj& EventObj);
    void HTMLDragDropDesignerDragDrop(TComponent* Sender, const THTMLEventObj& EventObj, Qt::DropActions& dwEffect);
    void HTMLDragDropDesignerSetDragCursor(TComponent* Sender, bool& CursorSet);
    // Sets the designer's events to these handlers.
    void Wire(THTMLDragDropDesigner* Designer);
    bool InSnippetDrag() const { return FHTMLDragDrop; }

private:
    bool allowedAt(const THTMLEventObj& EventObj);
    IPtr<IHTMLEditorPaletteDropAccess> FHTMLEditorPaletteDropAccess;
    bool FHTMLDragDrop = false;
};
