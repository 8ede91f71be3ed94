// The designer frame: the browser control in edit mode, kept in step with
// the page's markup in the code editor both ways.
//
// Load road: the source is parsed with the shared markup parser into the
// designer's document (server script and formatting encoded as the "kest_"
// marker markup), written as markup and loaded into the browser as a UTF-16
// stream.  A fragment (no html, body or frameset element) is loaded as the
// body of a flow-layout page; a source that does not parse cleanly or that
// the server-page validator rejects loads an empty read-only page and is
// never written back.
//
// Write-back road: the browser's markup with a caret marker at the browser
// caret is formatted (FormatMarkup, HTMLViewFrm.h); whatever stood before
// the html start tag in the source is kept; the new text replaces the
// buffer in one undoable write, made only once the whole text exists, and
// the code editor's caret goes where the marker stood.
//
//     THTMLEditorFrame frame;
//     frame.LoadHTMLIntoDesigner(context, 0);           // context: IHtmUpdater
//     ... the document completes, a person edits ...
//     frame.LoadHTMLIntoCodeEditor(context, false, 0);  // only when changed
#pragma once

#include "webpagedesigner/Export.h"
#include "webpagedesigner/HTMLDesignerIntf.h"

#include "loom/Controls.h"
#include "markupcompletion/MLParserUtils.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QBuffer;
class QKeyEvent;
class QMimeData;
class TBrowserDropTarget;
class TComboBoxEx;
class TToolbarNotifiers;
class THTMLEditorPaletteDropTarget;
class THTMLInsertControl;
class TWebBrowserCommandUpdater;
struct IHTMLEditorDropAccess;
struct IOTABasePaletteItem;
struct IHTMLEditorDropCustomItem;
class QPoint;
class TWebBrowserEx;
class THTMLElement;
class TTagEditorPanel;
class THTMLDocument;
class TMLParser;
class TWinControl;
struct IDOMNode;

// Editing options of a loaded document.
enum TDocumentEditingOption { doced_CanShowBorders, doced_CanShowGlyphs, doced_IsContainer };
using TDocumentEditingOptions = unsigned; // bit n for option n

// A builder's error callback as PrepareHTML hands it on.
using THTMLErrorCallback = std::function<void(const QString& Error)>;

class WEBPAGEDESIGNER_EXPORT THTMLBaseFrameWindow : public TWinControl {
public:
    explicit THTMLBaseFrameWindow(TComponent* AOwner = nullptr);
    ~THTMLBaseFrameWindow() override;

    // ---- the 42 virtual operations, in slot order ----
    virtual bool MoveIntoFormTag();
    virtual bool IsDropContainer(THTMLElement* Element, bool& Flag);
    virtual void OnPreprocessMessage(TWebBrowserEx* Sender, QKeyEvent* Msg, bool& Handled);
    virtual void GetBeginOleDragScreenPos(int& X, int& Y);
    virtual void CreatePaletteDropTarget();
    virtual void* CreateRegionHandler();
    virtual void CreateHTMLInsertControl();
    virtual void OnLoadingValidHTMLIntoDesigner();
    virtual bool InitializingBorders();
    virtual bool AllowDropAtPoint(const QPoint& Point);
    virtual QString GetBrowserHTML(bool AsFragment);
    virtual bool ElementSupportsAbsolutePosition(THTMLElement* Element);
    virtual void InitializeLoadedDocumentEditingOptions();
    virtual void OnDragEnter();
    virtual void OnBeforeDrop(THTMLElement* Target);
    virtual void OnAfterDrop(THTMLElement* Target);
    virtual void OnBeginDragMove();
    virtual void OnEndDragMove();
    virtual void* CreateExternalStateBag();
    virtual bool IsDocumentFragment(const IPtr<IHtmUpdater>& Updater, bool& ParseOK);
    // The same answer (and HTMLTagOffset) without ParseOK: the parse ends at
    // the first html start tag, which decides it.
    bool IsDocumentFragment(const IPtr<IHtmUpdater>& Updater);
    virtual void ElementPropertiesChanged(THTMLElement* Element, const QStringList& Properties);
    virtual void SaveDocument();
    virtual void ReloadDocument();
    virtual QString GetDesignerType();
    virtual QString GetHelpKeyword();
    virtual QString GetTagEditorClass();
    virtual void InvokeHelp();
    virtual void ResolveNamespaceTag(const QString& Namespace, const QString& TagName, QStringList& ElementNamespace,
                                     const QString& Attrs);
    virtual void CustomizeLocalMenu();
    virtual void GetDesignMessageInfo(void* Behavior, QString& Text, unsigned& Color, int& Style, bool& DoDefault);
    virtual void GetIsCustomContainer(void* GridInfo, THTMLElement* Element, bool& IsContainer);
    virtual void Display(TComponent* Sender, const IPtr<IInterface>& Context, TComponent* ViewObject);
    virtual void HideFrame();
    virtual void ViewClosed(TComponent* Sender, const IPtr<IInterface>& Context, TComponent* ViewObject);
    virtual bool HandleEditAction(const IPtr<IInterface>& Context, int Action);
    virtual void GetTagLabelText(QString& Text);
    virtual bool CanZoomOut();
    virtual void GetEditValidCommands(const IPtr<IInterface>& Context, unsigned& States);
    virtual QString PrepareHTML(const IPtr<IOTASourceEditor>& SourceEditor, bool& IsFragment, bool& IsValid, int Offset,
                                const THTMLErrorCallback& OnError);
    virtual bool IsContentPage();
    virtual void SetFocusToBrowser();
    virtual bool AllowTagEditor();

    // ---- the roads ----
    void LoadHTMLIntoDesigner(const IPtr<IInterface>& Context, int Offset);
    // Raises nothing: failures go to the application's exception handler
    // and leave the buffer as it was (LastWriteBackFailed then answers
    // true, and the changes stay marked for the next write-back).
    void LoadHTMLIntoCodeEditor(const IPtr<IInterface>& Context, bool ForceLoad, int Offset);
    bool LastWriteBackFailed() const { return FLastWriteBackFailed; }
    // The browser's changes since the last load or write-back (also those
    // made before its window was made anew).
    bool BrowserModified() const;
    // Forgets the changes (after they were written back).
    void ClearModified();
    void LoadInvalidHTMLIntoDesigner();
    void LoadReadOnlyHTMLIntoDesigner(const QString& HTML);
    // The inner form: the source from Offset parsed, encoded and written.
    QString PrepareHTML(const IPtr<IOTASourceEditor>& SourceEditor, int Offset, bool& IsValid,
                        const THTMLErrorCallback& OnError);
    // The inner PrepareHTML with the builder's warnings on (the tag editor's
    // check), and the builder's error codes of the last PrepareHTML.
    void SetPrepareWarnings(bool Value);
    int LastPrepareErrors() const;
    // The frame's tag-editor panel (owned by the frame).
    TTagEditorPanel* TagEditorPanel() const { return FTagEditorPanel; }
    QByteArray ReadHTMLFromCodeEditor(const IPtr<IInterface>& Context, int Offset, bool ReadOffsetText);
    // Answers the whole new text of the buffer (Prefix and the formatted
    // page) and the caret's byte offset in it; raises what formatting
    // raises.  Writes nothing.
    QByteArray SaveWebBrowserToText(const QString& FileName, bool AsFragment, const QByteArray& Prefix, int& CaretPos);
    // The same without a prefix: the formatted page alone.
    QByteArray FormattedBrowserText(const QString& FileName, bool AsFragment, int& CaretPos);
    void SetEditorCaretPos(const QString& FileName, int Position);
    // The text as a stream: U+FEFF, then UTF-16, positioned at 0.
    static std::unique_ptr<QBuffer> CreateDesignerStream(const QString& HTML);
    void SetBrowserBaseURL(const IPtr<IInterface>& Context);
    IPtr<IOTASourceEditor> GetSourceEditor(const IPtr<IInterface>& Context);
    void SetDesignMessage(const QString& Text);
    QString DesignMessage() const { return FDesignMessage; }
    TWebBrowserEx* GetWebBrowserEx1() const { return FWebBrowserEx1; }
    void Recreated();
    // Connects the design commands to this frame (only the active frame of
    // its view frame): the grid with the design message for an invalid page;
    // otherwise the options, grid, snapping, glyphs, the designers, the
    // palette drop, the z-order requests and the updater's callbacks.
    void ActivateDesigner();

    // ---- commands, keys and positioning (HTMLBaseFrameDesign.cpp) ----
    // The updater's callbacks.
    void CommandUpdaterSaveActionState(TWebBrowserCommandUpdater* Updater, int Command, unsigned State);
    void CommandUpdaterGetActionState(TWebBrowserCommandUpdater* Updater, int Command, unsigned& State, bool& Handled);
    void CommandUpdaterElementPropertiesChanged(TWebBrowserCommandUpdater* Updater, THTMLElement* Element);
    void CommandUpdaterFilterCommandState(TWebBrowserCommandUpdater* Updater, int Command, unsigned& State);
    void CommandUpdateAfterExecuteCommand(TWebBrowserCommandUpdater* Updater, int Command);
    // The z-index above (below) every element of the page; each call the
    // next one.  The bounds are found on first use after a load.
    int NextZIndex();
    int PrevZIndex();
    THTMLElement* GetParentDropContainer(THTMLElement* Element);
    // The browser's events.
    void OnKeyDown(QKeyEvent* Key, bool& Handled);
    void OnKeyUp(QKeyEvent* Key);
    void OnSelectionChange();
    void OnControlSelect();
    void OnChange();
    void OnEnter();
    void OnExit();
    void OnBlur();
    void OnControlEvent(int EventId, THTMLElement* Element, bool& Proceed);
    void OnBeforeNavigate2(const QString& URL, bool& Cancel);
    void OnGetAmbientControlInfo(unsigned& Flags);
    // The host's options changed: the browser's overwrite mode follows the
    // editors' insert state (errors are ignored).
    void EditorOptionsChanged(TComponent* Sender);
    void InitializeDocumentEditingOptions(const std::shared_ptr<THTMLDocument>& Document,
                                          TDocumentEditingOptions Options);
    void DisplayFocusRect(THTMLElement* Element);
    void HideFocusRect();
    void DisplayEditFocusRect(THTMLElement* Element);
    void HideEditFocusRect();
    int SnapLeft(int X);
    int SnapTop(int Y);
    // The palette and insertion.
    void ToolSelected();
    void ExecutePaletteItem(const IPtr<IOTABasePaletteItem>& Item);
    bool InsertCustomItem(bool DoIt, const IPtr<IHTMLEditorDropCustomItem>& Item, THTMLElement* Element, int X, int Y,
                          bool& NotSnippet);
    void PasteFromClipboard();
    void BeginOleDrag(int X, int Y);
    // The drop target put in front of the browser's own.
    std::shared_ptr<TBrowserDropTarget> OnGetDropTarget(std::shared_ptr<TBrowserDropTarget> BrowserTarget);
    THTMLInsertControl* HTMLInsertControl() const { return FHTMLInsertControl.get(); }
    THTMLEditorPaletteDropTarget* PaletteDropTarget() const { return FHTMLEditorPaletteDropTarget.get(); }
    IPtr<IHTMLEditorDropAccess> DropAccess() const;

    // ---- the format combos (HTMLBaseFrameFormat.cpp) ----
    void UpdateFont();
    void UpdateBlockFmts();
    void PopulateBlockFormats(TComboBoxEx* Combo);
    TComboBoxEx* GetFontNameCombo(int Index);
    TComboBoxEx* GetFontSizeCombo(int Index);
    TComboBoxEx* GetBlockFmtsCombo(int Index);
    // The frame's toolbar stream notifier's index with the host (-1: none).
    int ToolbarNotifierIndex() const { return FToolbarNotifierIndex; }

    // The parser's callback (start tags of html, body and frameset).
    void OnElement(TMLParser* Sender, const IPtr<IOTAMLMarkupPos>& Element, TTagType TagType, int OffsetStart,
                   int OffsetEnd, bool& Stop);

    // Set by the module handler.
    TNotifyEvent FOnModified;
    TNotifyEvent FOnFrameDestroy;

    // What the last load found and decided.
    bool IsValidHTML() const { return FIsValidHTML; }
    bool IsFragment() const { return FIsFragment; }
    int WriteOffset() const { return FWriteOffset; }
    int HTMLTagOffset() const { return FHTMLTagOffset; }
    bool Loading() const { return FLoading; }
    bool ViewDisplayed() const { return FViewDisplayed; }
    int UpdateCount() const { return FUpdateCount; }
    bool Recreating() const { return FRecreating; }
    // The status component of the edit window showing the frame.
    TComponent* Status() const { return FStatus; }
    // The event sinks of the embedded frames' documents (made when a
    // document completes in edit mode).
    int FrameEventSinkCount() const { return int(FFrameEventSinks.size()); }

protected:
    // The browser's events.
    void WebBrowserEx1DocumentComplete();
    void WebBrowserEx1UpdateCommands();
    void WebBrowserEx1BeforeDestroy();
    void WebBrowserEx1ReloadDocument();

    TWebBrowserEx* FWebBrowserEx1 = nullptr;
    bool FRecreating = false;
    bool FViewDisplayed = false;
    bool FModifiedCalled = false;
    bool FHTMLTagFound = false;
    bool FBodyORFramesetTagFound = false;
    std::unique_ptr<QByteArray> FDockStream;
    bool FInitialLoad = true;
    QString FDesignMessage;
    bool FIsValidHTML = false;
    bool FIsFragment = false;
    int FWriteOffset = 0;
    int FToolbarNotifierIndex = -1;
    bool FLoading = false;
    bool FHaveZIndexBounds = false;
    bool FReloadDockStream = false;
    TComponent* FStatus = nullptr;
    int FHTMLTagOffset = 0;
    // The tag watch stops the parse at the first html start tag.
    bool FStopAtHTMLTag = false;
    // The title element's attributes of the last build (the browser drops
    // them), as name and value as written; unset when no title was met.
    bool FHaveTitleNode = false;
    QList<QPair<QString, QString>> FTitleAttributes;
    int FUpdateCount = 0;
    bool FModifiedBeforeReload = false;
    bool FLastWriteBackFailed = false;
    bool FInFontUpdate = false;
    bool FInBlockFmtsUpdate = false;
    bool FUpdatingOverwrite = false;
    // The cookie of EditorOptionsChanged on the environment options' change
    // event, 0 while it is not there.
    int FOptionsChangedCookie = 0;
    void listenToEditorOptions(bool Listen);
    int FHighZIndex = 100;
    int FLowZIndex = 99;
    bool FHaveAbsolutePositionEnabled = false;
    bool FAbsolutePositionEnabled = false;
    bool FBlockFormatsPopulated = false;
    friend class TToolbarNotifiers;
    std::unique_ptr<THTMLEditorPaletteDropTarget> FHTMLEditorPaletteDropTarget;
    void* FHTMLRegionHandler = nullptr;
    bool FRegionHandlerMade = false;
    std::unique_ptr<THTMLInsertControl> FHTMLInsertControl;
    std::shared_ptr<TBrowserDropTarget> FBrowserOwnDropTarget;

private:
    struct Access;
    IPtr<IInterface> FAccess; // the frame's drop, palette and insertion access
    void wireDesignEvents();
    void registerToolbarNotifier();
    void unregisterToolbarNotifier();
    // The design commands' callbacks into this frame go with it.
    void releaseDesignCommands();
    void computeZIndexBounds();
    bool moveOrSizeSelection(int Key, Qt::KeyboardModifiers Modifiers);
    struct FrameSink;
    std::vector<std::unique_ptr<FrameSink>> FFrameEventSinks;
    void dropFrameSinks();
    struct Markup;
    struct MarkupDeleter {
        void operator()(Markup* M) const;
    };
    static Markup* newMarkup(THTMLBaseFrameWindow* Frame);
    // The parser-side helpers (HTMLBaseFrameMarkup.cpp).
    void beginTagWatch();
    void endTagWatch();
    bool parseForTags(const IPtr<IOTASourceEditor>& SourceEditor);
    void loadStream(QString&& Markup);
    std::unique_ptr<Markup, MarkupDeleter> FMarkup;
    TTagEditorPanel* FTagEditorPanel = nullptr; // owned (a child component)
};

// The frame the module handler makes: its Help does nothing.
class WEBPAGEDESIGNER_EXPORT THTMLEditorFrame : public THTMLBaseFrameWindow {
public:
    using THTMLBaseFrameWindow::THTMLBaseFrameWindow;
    void InvokeHelp() override {}
};

namespace kx::designer {
// The message and its title when a read-only buffer may not be written:
// the host's resource strings.
WEBPAGEDESIGNER_EXPORT QString readOnlyBufferPrompt(const QString& FileName);
WEBPAGEDESIGNER_EXPORT QString noFileWriterMessage(const QString& FileName);
} // namespace kx::designer
