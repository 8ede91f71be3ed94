// The Design view of HTML pages: the editor sub-view TDesignerView and its
// frame THTMLViewFrame, the chrome around the designer frame of the module
// shown (control bar, dock panels, tray, local menu), which routes the
// host's view events to that frame and to the design commands.  Also the
// formatting of the designer's markup on its way back to the code editor
// (FormatMarkup).
#pragma once

#include "webpagedesigner/Export.h"
#include "webpagedesigner/HTMLBaseFrame.h"

#include "hostdesign/EditorSubViews.h"
#include "loom/Actions.h"
#include "loom/Menus.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>

class THTMLElement;
class TWebBrowserEx;
class THTMLViewFrame;

class WEBPAGEDESIGNER_EXPORT TDesignerView : public TCustomEditorFrameView {
public:
    bool GetCanCloneView() override { return false; }
    QString GetCaption() override;
    int GetPriority() override { return -255; }
    QString GetViewIdentifier() override;
    // A module that supports IHTMLDesignerModule and shows the tab.
    bool Handles(const IPtr<IInterface>& Context) override;
    TViewFrame* CreateFrame(TEditWindow* Window) override;
};

inline const QString sHTMLDesignerViewIdentifier = QStringLiteral("Kestrix.HTMLDesignerView");

// Items the frame adds to its local menu for one popup.
class WEBPAGEDESIGNER_EXPORT TLocalMenuItem : public TMenuItem {
public:
    using TMenuItem::TMenuItem;
};

class WEBPAGEDESIGNER_EXPORT THTMLViewFrame : public TViewFrame {
public:
    explicit THTMLViewFrame(TComponent* AOwner);
    ~THTMLViewFrame() override;

    // The form's components.
    TWinControl* HTMLControlBar;
    TEditorDockPanel* DockTopPanel;
    TEditorDockPanel* DockBottomPanel;
    TEditorDockPanel* DockLeftPanel;
    TEditorDockPanel* DockRightPanel;
    TWinControl* EditorPanel;
    TWinControl* TrayPanel;
    TWinControl* BottomPanelSplitter;
    TPopupMenu* LocalMenu;
    TMenuItem *ShowMarkupEditor, *CutItem, *CopyItem, *PasteItem, *DeleteItem, *SelectAllItem, *CustomizeToolbarsItem,
        *Properties1, *ViewinBrowser, *BrowseWith, *AddToRepository, *N1, *N2, *N3;

    THTMLBaseFrameWindow* ActiveFrame() const { return FActiveHTMLFrame; }
    void SetActiveFrame(THTMLBaseFrameWindow* Frame);
    // Appends a TLocalMenuItem for the action, or a "-" separator for null.
    void AddLocalMenuAction(TAction* Action);
    void ClearLocalMenuItems();
    // What the local menu's popup does before it shows.
    void LocalMenuPopup();
    bool CanViewTagEditor() const;
    // The tag editor window: made once (owned by the first view frame that
    // shows), shown docked into the bottom dock panel with the active
    // frame's panel; shown and followed by the selection timer; the active
    // panel's text applied; the active element shown unless the tag editor
    // has the focus.
    void InitializeTagEditor();
    void ShowTagEditor();
    void ViewTagEditor();
    void SaveTagEditor();
    void UpdateAllowTagEditing();
    void InitializeParserDocType(const IPtr<IOTASourceEditor>& SourceEditor);
    // Only the first opening tag decides: whether its name holds ":".
    bool ContainsASPTag(const QString& Markup, const QString& FileName);
    TEditWindow* GetEditWindow() const { return EditWindow(); }
    // The active frame's browser.
    TWebBrowserEx* GetActiveControl() const;
    void PositionToolbars();
    // False only for "HTMLAlignToolbar" (without case).
    static bool AcceptableToolbar(const QString& ToolBarName);
    // The tray's height is the designer option TrayPanelSplitterPos; the
    // splitter goes with it.
    void ShowTray(bool Visible);
    bool TrayShown() const { return FTrayShown; }
    // The splitter moved: the tray's height goes back into the option.
    void TraySplitterMoved(int Height);
    // The frame's size changed: the control bar shows only above 250
    // pixels; the minimum size follows the panels.
    void ViewFrameResize(int Width, int Height);
    bool ControlBarShown() const { return FControlBarShown; }
    int MinHeight() const { return FMinHeight; }
    int MinWidth() const { return FMinWidth; }
    // The focus goes to the browser through a queued call.
    void PostFocus();
    int FocusPosts() const { return FFocusPosts; }
    bool TagEditorClosedByUser() const { return FTagEditorClosedByUser; }
    void SetTagEditorClosedByUser(bool Value) { FTagEditorClosedByUser = Value; }
    TMenuItem* SelectAllControlsItem() const { return FSelectAllControls; }
    bool ModuleModified() const { return FModuleModified; }
    // The tag editor's panel takes no edits while the page is invalid.
    void SetTagEditorReadOnly(bool Value) { FTagEditorReadOnly = Value; }
    bool TagEditorReadOnly() const { return FTagEditorReadOnly; }

private:
    void initialDisplay();
    void display(const IPtr<IInterface>& Context);
    void hide(const IPtr<IInterface>& Context);
    void viewClosed(const IPtr<IInterface>& Context);
    bool editAction(int Action);
    void paste(TWebBrowserEx* b);
    void editValidCommands(const IPtr<IInterface>& Context, TEditStates& States);
    bool commandEnabled(const QString& Command);
    TAction* alignAction(int Affect) const;
    TAction* sizeAction(int Affect) const;
    static int affectState(TAction* Action);

    TComponent* FStatus = nullptr;
    bool FWMSetFocusUpdate = false;
    QPointer<THTMLBaseFrameWindow> FActiveHTMLFrame;
    bool FFoundASPTag = false;
    IInterface* FWebBrowserOwner = nullptr;
    // The context the view shows (between display and hide); compared only.
    IInterface* FShownContext = nullptr;
    void dropPaletteStates();
    bool FModuleModified = false;
    TMenuItem* FSelectAllControls = nullptr;
    bool FTagEditorClosedByUser = true;
    bool FTrayShown = false;
    bool FTagEditorReadOnly = false;
    bool FControlBarShown = true;
    int FMinHeight = 0;
    int FMinWidth = 0;
    int FFocusPosts = 0;
    QList<TMenuItem*> FMergedItems;
};

WEBPAGEDESIGNER_EXPORT THTMLViewFrame* FindViewFrame(THTMLBaseFrameWindow* Frame);
WEBPAGEDESIGNER_EXPORT THTMLViewFrame* FindViewFrame(TWebBrowserEx* Browser);

// The markup, decoded from the designer's markers and formatted with the
// formatter options; the text areas take the text the browser's text areas
// below Element hold.  CaretPos: the byte offset where the caret marker
// stood.  The unit's builder and writer are made once.
WEBPAGEDESIGNER_EXPORT QByteArray FormatMarkup(const QString& FileName, const QString& Markup, THTMLElement* Element,
                                               int& CaretPos);
WEBPAGEDESIGNER_EXPORT QByteArray GetUTF8StringFromStream(const QByteArray& Stream);

WEBPAGEDESIGNER_EXPORT void RegisterHTMLEditorView();
WEBPAGEDESIGNER_EXPORT void UnRegisterHTMLEditorView();

namespace HTMLViewFrm {
void finalization();
} // namespace HTMLViewFrm
