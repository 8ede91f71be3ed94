// The Tag Editor: a small dockable code editor that shows the markup of the
// element selected in the design view and applies every change of it to the
// designer's live document at once.
//
// TTagEditorFrm is the one window (TagEditorFrm), docked into the Design
// view's bottom dock panel; it shows the tag-editor panel of the active
// designer frame.  Each designer frame owns a TTagEditorPanel: its private
// buffer (never listed among the open files), its edit control, and the two
// markup pointers round the edited element.  Entering the editor opens one
// undo unit "TagEditorChanges" in the designer's document; each change is
// checked (PrepareHTML with warnings) and replaces the element (table parts
// are re-created through the table object model); leaving closes the unit.
//
//     TTagEditorFrm* w = InitializeTagEditor(view);   // the view frame owns it
//     w->SetActiveTagEditor(frame->TagEditorPanel());
//     w->Show();
//     frame->TagEditorPanel()->UpdateTagEditor(element);
//     ...
//     FreeTagEditorFrm();                             // at the package's tear-down
#pragma once

#include "webpagedesigner/Export.h"

#include "hostdesign/DesktopForms.h"
#include "hostdesign/EditHandler.h"
#include "hostdesign/EditWindows.h"
#include "hostdesign/EditorWidget.h"
#include "hostdesign/Hintwise.h"
#include "loom/Controls.h"

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>

#include <memory>

class QTimer;
class QToolButton;
class TActionList;
class TEditBuffer;
class TEditView;
class THTMLBaseFrameWindow;
class THTMLElement;
class THTMLViewFrame;
class TMarkupPointer;
class TWebBrowserEx;
class TTagEditorFrm;
class TTagEditorPanel;
namespace kx::designer {
class TTagEditorParsing;
struct TTagEditorNode;
} // namespace kx::designer

// The panel's edit control: no help tooltips; modified when the buffer, the
// page's module or the designer's document is; answers the designer
// edit-control interface (not a code editor).
class WEBPAGEDESIGNER_EXPORT TTagEditorEditControl : public TEditControl {
public:
    TTagEditorEditControl(TTagEditorPanel* Panel, const IPtr<IOTAEditView>& View);
    bool HelpTooltipAllowed() override { return false; }
    bool GetModified() override;
    int GetInsertState() override;
    IPtr<IDesignerEditControl> DesignerEditControl() override;

private:
    TTagEditorPanel* FPanel;
    IPtr<IDesignerEditControl> FDesigner;
};

// The panel's handler of its edit window's editor events: the host never
// hides the tag editor through it.
class WEBPAGEDESIGNER_EXPORT TTagEditEventHandler : public TEditEventHandler {
public:
    using TEditEventHandler::TEditEventHandler;
    void HideEditor() override {}
};

// The drag of the docked window: while it lasts the mouse is kept inside
// the design view's client area below its control bar, 5 pixels in from
// the left and right (a limit of the drag, never a global clip).
class WEBPAGEDESIGNER_EXPORT TTagEditorDragObject {
public:
    explicit TTagEditorDragObject(TTagEditorFrm* Form);
    // The screen rectangle the mouse is kept in (empty: no limit, the
    // window floats).
    QRect Limit() const { return FLimit; }
    QPoint Confine(const QPoint& Screen) const;
    // The left button went up: without a drag target the drag ends without
    // a drop.  Answers whether a drop happens.
    bool MouseUp(bool HasTarget);
    bool Finished() const { return FFinished; }

private:
    QRect FLimit;
    bool FFinished = false;
};

// The window takes the host's Edit menu while it has the focus: it is the
// menu's edit handler for as long as it lives.
class WEBPAGEDESIGNER_EXPORT TTagEditorFrm : public TDockableToolbarForm, public IEditHandler {
public:
    // Owner: the design view frame.
    explicit TTagEditorFrm(THTMLViewFrame* Owner);
    ~TTagEditorFrm() override;

    // The window lives as a component: references do not count.
    HResult QueryInterface(const TGUID& iid, void** obj) override;
    std::int32_t _AddRef() override { return -1; }
    std::int32_t _Release() override { return -1; }

    QToolButton* ZoomoutButton = nullptr;
    QToolButton* ZoomInButton = nullptr;
    TActionList* ActionList1 = nullptr;
    TAction* ZoomOutAction = nullptr;
    TAction* ZoomInAction = nullptr;
    QTimer* ErrorParserTimer = nullptr;

    TTagEditorPanel* ActiveTagEditor() const { return FActiveTagEditor.data(); }
    void SetActiveTagEditor(TTagEditorPanel* Panel);
    QString FileName() const { return FFileName; }
    void SetFileName(const QString& FileName);
    THTMLViewFrame* HTMLViewFrame() const;
    // Docked into a dock panel (a page of its tab set).
    bool Docked() const;
    // Hiding gives the status bar back; closing also tells the view that
    // the person closed the window.
    void Hide();
    void Close();
    void Reset();
    void Disconnect();
    void ResetCaption();
    QString OriginalCaption() const { return FOriginalCaption; }
    // The window's edit actions while it has the focus (the host's edit
    // handler): the active panel's view's state, and undo (0), redo (1),
    // cut (2), copy (3), paste (4), delete (5), select all (6), elide (8)
    // on the active panel's view; false without one.
    TEditState GetEditState() override;
    bool EditAction(int Action) override;
    // The host's window command: to the nearest edit window among the
    // window's parents (false: none).
    bool WindowCommand(int Command, int Param);
    // The dock-over answer: nothing docks into the window.
    bool DockOver() const { return false; }
    std::unique_ptr<TTagEditorDragObject> StartDock();
    // The zoom actions' rules and runs.
    void ZoomOutActionUpdate();
    void ZoomInActionUpdate();
    void ZoomOutActionExecute();
    void ZoomInActionExecute();
    // The error timer.
    void StartErrorParser();
    void StopErrorParser();
    void ErrorParserTimerTimer();

private:
    void formHide();
    void formClose();

    QPointer<TTagEditorPanel> FActiveTagEditor;
    QString FOriginalCaption;
    QString FFileName;
    QPointer<THTMLViewFrame> FHTMLViewFrame;
};

// The one window (null until the design view makes it).
WEBPAGEDESIGNER_EXPORT extern TTagEditorFrm* TagEditorFrm;
// Makes the window once, owned by the view frame; answers it.
WEBPAGEDESIGNER_EXPORT TTagEditorFrm* InitializeTagEditor(THTMLViewFrame* View);
// Frees the window and sets TagEditorFrm to null; a second call frees
// nothing.
WEBPAGEDESIGNER_EXPORT void FreeTagEditorFrm();

class WEBPAGEDESIGNER_EXPORT TTagEditorPanel : public TWinControl {
public:
    // Owner: the designer frame.
    explicit TTagEditorPanel(THTMLBaseFrameWindow* Owner);
    ~TTagEditorPanel() override;

    THTMLBaseFrameWindow* Frame() const { return FFrame; }
    TTagEditorFrm* TagEditorFrm() const { return FTagEditorFrm.data(); }
    void SetTagEditorFrm(TTagEditorFrm* Form) { FTagEditorFrm = Form; }
    TTagEditorEditControl* TagEditor() const { return FTagEditor; }
    IPtr<TEditBuffer> EditBuffer() const { return FEditBuffer; }
    IPtr<TEditView> EditView() const { return FEditView; }
    TEditorWidget* EditorWidget() const { return FEditorWidget; }
    QString TagName() const { return FTagName; }
    bool AllowTagEditing() const { return FAllowTagEditing; }
    TEditEventHandler* TagEditEventHandler() const { return FTagEditEventHandler.data(); }
    TCustomEditControl* OldEditControl() const { return FOldEditControl; }
    int ZoomStackCount() const { return int(FZoomStack.size()); }
    bool Zooming() const { return FZooming; }
    THTMLElement* TableElement() const { return FTableElement.get(); }
    bool UndoUnitOpen() const { return FUndoOpen; }

    void Setup();
    void SetFileName(const QString& FileName);
    void UpdateTagEditor(THTMLElement* Element);
    void DesignerChanged(THTMLElement* Element);
    void EditElement();
    void SaveTagEditor();
    THTMLElement* GetActiveElement();
    // The panel's edit control has the focus.
    bool HasFocus() const;
    QString GetActiveTagName();
    bool GetReadOnly();
    void SetReadOnly(bool Value);
    void ResetMarkupPointers();
    void Reset();
    void ResetTagEditor();
    void Clear();
    void DisconnectTagEditor();
    void RestoreStatus();
    void HookStatusBar();
    void UnHookStatusBar();
    // Search through the edit control; the valid search commands (bits).
    void MenuSearch();
    void SearchIncremental();
    void SearchAgain();
    unsigned GetSearchCommands() const { return 31; }

    // The markup shown for an element (UTF-8); whether it is read-only.
    QByteArray GetTagEditorMarkup(THTMLElement* Element);
    bool MarkReadOnly(THTMLElement* Element);
    bool CanUpdateOuterHTML(THTMLElement* Element) const;
    static bool IsTableTag(THTMLElement* Element);
    void SetMarkupPointers(THTMLElement* Element);
    TMarkupPointer* StartPointer() const { return FStartPointer.get(); }
    TMarkupPointer* EndPointer() const { return FEndPointer.get(); }

    // The editor's events.
    void TagEditorEnter();
    void TagEditorExit();
    void TagEditorChange();
    void TagEditorKeyPress(QChar& Key);
    bool CodeCompletionEvent(QObject* Sender, QChar Key, int Flag);
    void Navigate(bool Forward);
    void HighlightActiveElement(THTMLElement* Element, bool Highlight, bool Error);

    // Designer variants override these, in this order.
    virtual void BeginUpdate(THTMLElement* Element, const QString& NewHTML, bool Flag, bool& Cancel,
                             bool& ReplaceWhole);
    virtual void EndUpdate(THTMLElement* Element);
    virtual void BeforeReplaceElement(THTMLElement* Element, const QString& NewHTML, bool Inner) {}
    virtual void AfterReplaceElement(THTMLElement* Parent) {}
    virtual bool CanUpdateOuterHTMLVirtual(THTMLElement* Element) { return CanUpdateOuterHTML(Element); }
    virtual void UpdateOuterHTML(THTMLElement* Element, const QString& NewHTML, bool Flag, bool& Pending,
                                 bool& Cancelled);
    virtual void UpdateInnerHTML(THTMLElement* Element, const QString& NewHTML, bool Flag, bool& Pending,
                                 bool& Cancelled);

    // The table rebuild (TagEditorTables.cpp).
    void UpdateTableTags(THTMLElement* Element, const QString& NewHTML, bool Flag, bool& Pending,
                         THTMLElement*& Parent);
    // The zoom stack (the window's actions work on it).
    void PushZoom(THTMLElement* Element);
    THTMLElement* PopZoom();
    void ClearZoomStack() { FZoomStack.clear(); }

private:
    friend class TTagEditorFrm;
    TWebBrowserEx* browser() const;
    void updateOuterHTMLImpl(THTMLElement* Element, const QString& NewHTML, bool Flag, bool& Pending,
                             THTMLElement*& Parent);
    // The editor's text as designer markup; false when it may not be applied.
    bool prepare(QString& HTML, bool Check);
    void startErrorParser();
    void stopErrorParser();
    bool pointersStale() const;
    THTMLElement* tableTarget(const kx::designer::TTagEditorNode& Node, THTMLElement* Target, int Kind, int& Index);

    THTMLBaseFrameWindow* FFrame;
    std::unique_ptr<kx::designer::TTagEditorParsing> FParsing; // post-edit builder, writer, error parser
    QPointer<TTagEditorFrm> FTagEditorFrm;
    bool FAllowTagEditing = true;
    bool FFoundASPTag = false;
    QString FTagName;
    QPointer<TCustomEditControl> FOldEditControl;
    TTagEditorEditControl* FTagEditor = nullptr; // owned by its widget
    // Qt's: the window tree it sits in may free it (and the control in it)
    // before the panel goes.
    QPointer<TEditorWidget> FEditorWidget;
    IPtr<TEditView> FEditView;
    IPtr<TEditBuffer> FEditBuffer;
    int FCaretColCookie = -1, FCaretLineCookie = -1;
    QPointer<TTagEditEventHandler> FTagEditEventHandler; // owned by the edit window as well
    std::shared_ptr<TMarkupPointer> FStartPointer, FEndPointer;
    bool FZooming = false;
    int FZoomLevel = 0;
    QList<std::shared_ptr<THTMLElement>> FZoomStack;
    std::shared_ptr<THTMLElement> FTableElement;
    bool FUndoOpen = false;
    bool FApplying = false;
    QPointer<TComponent> FStatus;
};

// What the inspector bridge asks: the element the tag editor edits and
// whether its edit control has the focus (null and false without the
// window or an active panel).
WEBPAGEDESIGNER_EXPORT THTMLElement* TagEditorActiveElement(bool* HasFocus = nullptr);

// The designer's highlight of the edited element: the runtime background
// colour (never the page's markup), or empty.
WEBPAGEDESIGNER_EXPORT QString TagEditorHighlight(THTMLElement* Element);
