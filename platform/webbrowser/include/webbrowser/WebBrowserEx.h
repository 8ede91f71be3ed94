// TWebBrowserEx: the class library's browser control with its editing
// interfaces, over our own document tree.  It loads streams and local
// files, never fetches over the network and never runs script; in edit
// mode the document is editable, in user mode it is a viewer.
#pragma once

#include "loom/Controls.h"
#include "webbrowser/BoxModel.h"
#include "webbrowser/Export.h"
#include "webbrowser/HTMLDom.h"
#include "webbrowser/MarkupServices.h"
#include "webbrowser/Selection.h"
#include "webbrowser/UndoManager.h"

#include <QByteArray>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class QTextBrowser;
class QDropEvent;
class QKeyEvent;
class QMimeData;

// Command ids of the command target.
enum TBrowserCommand {
    IDM_COPY = 15,
    IDM_CUT = 16,
    IDM_DELETE = 17,
    IDM_FONTNAME = 18,
    IDM_FONTSIZE = 19,
    IDM_PASTE = 26,
    IDM_PRINT = 27,
    IDM_REDO = 29,
    IDM_SELECTALL = 31,
    IDM_UNDO = 43,
    IDM_JUSTIFYFULL = 50,
    IDM_BACKCOLOR = 51,
    IDM_BOLD = 52,
    IDM_FORECOLOR = 55,
    IDM_ITALIC = 56,
    IDM_JUSTIFYCENTER = 57,
    IDM_JUSTIFYLEFT = 59,
    IDM_JUSTIFYRIGHT = 60,
    IDM_UNDERLINE = 63,
    IDM_FIND = 67,
    IDM_HYPERLINK = 2124,
    IDM_UNLINK = 2125,
    IDM_ORDERLIST = 2184,
    IDM_UNORDERLIST = 2185,
    IDM_INDENT = 2186,
    IDM_OUTDENT = 2187,
    IDM_GETBLOCKFMTS = 2233,
    IDM_BLOCKFMT = 2234,
    IDM_SUPERSCRIPT = 2247,
    IDM_SUBSCRIPT = 2248,
    IDM_OVERWRITE = 2314,
    IDM_SHOWZEROBORDERATDESIGNTIME = 2328,
    IDM_EMPTYGLYPHTABLE = 2336,
    IDM_ADDTOGLYPHTABLE = 2337,
    IDM_MULTIPLESELECTION = 2393,
    IDM_ABSOLUTE_POSITION = 2397,
    IDM_LIVERESIZE = 2398,
    IDM_DISABLE_EDITFOCUS_UI = 2404,
    IDM_RESPECTVISIBILITY_INDESIGN = 2405,
    IDM_KEEPSELECTION = 2410,
};
// The block formats the control offers (IDM_GETBLOCKFMTS), in its order,
// with the tag each stands for.
WEBBROWSER_EXPORT const std::vector<std::pair<QString, QString>>& BlockFormats();
// QueryStatus bits.
enum TCommandStatus : unsigned { OLECMDF_SUPPORTED = 1, OLECMDF_ENABLED = 2, OLECMDF_LATCHED = 4 };
// Element events of the control.
enum TControlEventId { EVENT_CONTROLRESIZE = 1016, EVENT_CONTROLMOVESTART = 1038, EVENT_CONTROLRESIZEEND = 1041 };

// A drop target of the control: the control's own inserts what is dropped
// at the point; a designer puts its own in front.
class WEBBROWSER_EXPORT TBrowserDropTarget {
public:
    virtual ~TBrowserDropTarget();
    // Answers whether the drop was taken.
    virtual bool DragEnter(const QMimeData* data, QPoint client) = 0;
    virtual bool DragOver(const QMimeData* data, QPoint client) = 0;
    virtual void DragLeave() = 0;
    virtual bool Drop(const QMimeData* data, QPoint client) = 0;
};

// The element-behaviour factory's namespace: the tag names of one prefix
// registered with their flags.
struct TElementNamespace {
    QString Prefix;
    std::vector<std::pair<QString, int>> Tags;
    void AddTag(const QString& tag, int flags) { Tags.emplace_back(tag, flags); }
};

// Ready states of the document.
enum TReadyState {
    READYSTATE_UNINITIALIZED = 0,
    READYSTATE_LOADING = 1,
    READYSTATE_INTERACTIVE = 3,
    READYSTATE_COMPLETE = 4
};

// Download-control flags of the ambient property (recorded; nothing is
// ever downloaded or run whatever they say).
enum TDownloadControlFlag : unsigned {
    DLCTL_DLIMAGES = 0x10,
    DLCTL_VIDEOS = 0x20,
    DLCTL_BGSOUNDS = 0x40,
    DLCTL_NO_SCRIPTS = 0x80,
    DLCTL_NO_JAVA = 0x100,
    DLCTL_NO_RUNACTIVEXCTLS = 0x200,
    DLCTL_NO_DLACTIVEXCTLS = 0x400,
    DLCTL_DOWNLOADONLY = 0x800,
    DLCTL_NO_FRAMEDOWNLOAD = 0x1000,
    DLCTL_SILENT = 0x40000000,
};

class WEBBROWSER_EXPORT TWebBrowserEx : public TWinControl {
public:
    explicit TWebBrowserEx(TComponent* owner = nullptr);
    ~TWebBrowserEx() override;

    // The document shown (never null: about:blank before any load).
    THTMLDocument::Ptr Document() const { return doc_; }
    TReadyState ReadyState() const { return readyState_; }
    QString LocationURL() const { return location_; }

    // Loads markup from the stream's current position to its end: UTF-16
    // after its byte-order mark, or UTF-8.  The ready state is 1 until the
    // document completes, which is reported later from the event loop.
    HRESULT LoadFromStream(QIODevice* stream);
    HRESULT LoadFromBytes(const QByteArray& bytes);
    HRESULT LoadFromString(const QString& html);
    // "about:blank", a local file (path or file: URL, relative ones against
    // the base URL) or anything else, which gets the navigation error and
    // is never fetched.  Before-navigate may cancel.
    void Navigate(const QString& url);
    // The reload request: asks the owner (OnReloadDocument) to load again.
    void Reload();
    // The window is made anew (docking): before-destroy, then reload.
    void RecreateWnd();

    // Edit mode (false) or user mode (true).
    bool UserMode() const { return userMode_; }
    void SetUserMode(bool v);
    bool UseTheme() const { return useTheme_; }
    void SetUseTheme(bool v) { useTheme_ = v; }
    // Enter makes a DIV (true) or a P (false).
    bool UseDivBlock() const { return useDivBlock_; }
    void SetUseDivBlock(bool v) { useDivBlock_ = v; }
    // What relative links and images of the document resolve against.
    QString BaseURL() const { return baseURL_; }
    void SetBaseURL(const QString& v) { baseURL_ = v; }
    // A link or image address as the control resolves it: a local file URL
    // against the base URL, or empty for anything remote.
    QUrl ResolveLocal(const QString& address) const;
    unsigned DownloadControlFlags() const { return dlFlags_; }
    void SetDownloadControlFlags(unsigned v) { dlFlags_ = v; }

    // Changes since the last load or ClearDirtyFlag.
    bool Modified() const;
    void ClearDirtyFlag();
    // Marks the document changed (true) or clean (false).
    void SetModified(bool v);

    TUndoManager& UndoManager() { return undo_; }
    void Undo() { undo_.Undo(); }
    void Redo() { undo_.Redo(); }

    // Frames: the frame and iframe elements with their view-linked documents
    // (local sources loaded against the base URL; others stay empty).
    struct TFrame {
        THTMLElement* Element;
        THTMLDocument::Ptr Document;
    };
    const std::vector<TFrame>& Frames() const { return frames_; }

    // Markup services of the document shown.
    THTMLMarkupServices& MarkupServices();

    // Selection and caret.
    TSelectionType SelectionType() const;
    // The selection's text range (a collapsed one at the caret when none),
    // or null during a control selection.
    TTextRange::Ptr SelectionRange();
    TControlRange::Ptr SelectionControls() const { return controls_; }
    void SetTextSelection(const TMarkupPointer* start, const TMarkupPointer* finish);
    void SetControlSelection(const std::vector<THTMLElement*>& items);
    void ClearSelection();
    TTextRange::Ptr CreateTextRange();
    // The body's control range (empty).
    TControlRange::Ptr CreateControlRange() { return std::make_shared<TControlRange>(this); }
    TMarkupPointer::Ptr Caret() const { return caret_; }
    HRESULT MoveCaretToPointer(const TMarkupPointer* p);
    void ShowCaret() { caretVisible_ = true; }
    void HideCaret() { caretVisible_ = false; }
    bool CaretVisible() const { return caretVisible_; }
    // The element at the selection or caret (the first control of a
    // control selection); null without a complete document.
    THTMLElement* GetCurrentElement() const;
    TCurrentElementType GetCurrentElementType() const;
    TDisplayPointer::Ptr CreateDisplayPointer();

    // Geometry of the box model in a viewport of the view's size.
    const THTMLLayout& Layout();
    QPoint BodyScroll() const { return scroll_; }
    void SetBodyScroll(QPoint p);
    THTMLElement* elementFromPoint(int x, int y);
    QRect getBoundingClientRect(const THTMLElement* e);
    // A point of the view as a point in the element's content box.
    QPoint TransformGlobalToContent(const THTMLElement* e, QPoint global);

    // The command target.  Every command that changes the document runs in
    // one undo unit; one that fails takes its changes back.  A command with
    // a value takes it as `in` and answers the current one in `out`
    // (font name and size, colours, block format); the switches take a
    // Boolean (none: toggle).  Failures: OLECMDERR_E_NOTSUPPORTED,
    // OLECMDERR_E_DISABLED, E_INVALIDARG for a value the command cannot take.
    unsigned QueryStatus(int command);
    HRESULT Exec(int command) { return Exec(command, QVariant()); }
    HRESULT Exec(int command, const QVariant& in, QVariant* out = nullptr);
    // The editing switches the commands set.
    bool Overwrite() const { return overwrite_; }
    bool ShowZeroBorders() const { return zeroBorders_; }
    bool MultipleSelection() const { return multiSelect_; }
    bool LiveResize() const { return liveResize_; }
    bool EditFocusUIDisabled() const { return noEditFocusUI_; }
    bool KeepSelection() const { return keepSelection_; }
    bool RespectVisibility() const { return respectVisibility_; }
    // The glyph table's entries as added ("%%tag^url^type^...^%%" each).
    const QStringList& GlyphEntries() const { return glyphs_; }
    // Inserts a new element of the tag at the caret (around a text
    // selection, after a control selection) in one undo unit; created is
    // run inside that unit, so what it changes goes with the insertion.
    HRESULT InsertElementAtSelection(const QString& tag, const std::function<HRESULT(THTMLElement*)>& created,
                                     THTMLElement::Ptr* element = nullptr);
    // The find prompt (IDM_FIND without a value) through the dialog service.
    static QString FindPromptCaption();
    // The control's own paste: the clipboard's HTML (text/html, UTF-8) or
    // its plain text, over the selection.
    HRESULT Paste();
    // Typing: text at the caret (over a text selection); Enter a new block
    // (DIV or P as UseDivBlock says).
    HRESULT TypeText(const QString& text);
    HRESULT InsertParagraph();

    // Keys: the pre-processing hook sees a key first and may handle it;
    // then the key-down event, which may consume it.  Insert toggles the
    // overwrite mode.
    bool KeyDown(QKeyEvent* key);
    void KeyUp(QKeyEvent* key);
    // Moving and resizing a selected control, as the handles do: the
    // control events go out first and may cancel.
    bool MoveControl(THTMLElement* e, QPoint to);
    bool ResizeControl(THTMLElement* e, QSize size);
    void FocusIn();
    void FocusOut();

    // The drop target in front (the control's own unless replaced); the
    // one it replaces is returned.
    std::shared_ptr<TBrowserDropTarget> SetDropTarget(std::shared_ptr<TBrowserDropTarget> t);
    std::shared_ptr<TBrowserDropTarget> DropTarget() const { return dropTarget_; }

    // The view the document is painted in.
    QTextBrowser* View() const;
    // Paints the document anew (after changes, on the next turn of the loop).
    void Refresh();

    // Events.
    std::function<void(TWebBrowserEx*, const QString& url)> OnDocumentComplete;
    std::function<void(TWebBrowserEx*, const QString& url, bool& cancel)> OnBeforeNavigate2;
    std::function<void(TWebBrowserEx*, const QString& url, int statusCode, bool& cancel)> OnNavigateError;
    std::function<void(TWebBrowserEx*, const QString& title)> OnTitleChange;
    std::function<void(TWebBrowserEx*)> OnDownloadComplete;
    std::function<void(TWebBrowserEx*)> OnReloadDocument;
    std::function<void(TWebBrowserEx*)> OnBeforeDestroy;
    // After changes of the document, once per turn of the event loop.
    std::function<void(TWebBrowserEx*)> OnUpdateCommands;
    std::function<void(TWebBrowserEx*)> OnSelectionChange;
    std::function<void(TWebBrowserEx*)> OnControlSelect;
    std::function<void(TWebBrowserEx*)> OnCommandStateChange;
    std::function<void(TWebBrowserEx*)> OnEnter;
    std::function<void(TWebBrowserEx*)> OnExit;
    std::function<void(TWebBrowserEx*)> OnBlur;
    std::function<void(TWebBrowserEx*, QKeyEvent* key, bool& handled)> OnPreprocessMessage;
    // A handler that sets handled consumes the key: the control does not
    // act on it.
    std::function<void(TWebBrowserEx*, QKeyEvent* key, bool& handled)> OnKeyDown;
    std::function<void(TWebBrowserEx*, QKeyEvent* key)> OnKeyUp;
    // An element event (move start 1038, resize 1016 and 1041): proceed
    // stays true unless the handler cancels.
    std::function<void(TWebBrowserEx*, int eventId, THTMLElement* e, bool& proceed)> OnControlEvent;
    // The element-behaviour factory: once per prefix of a loaded document.
    std::function<void(TWebBrowserEx*, const QString& prefix, const QStringList& tags, TElementNamespace& ns)>
        OnResolveNamespace;
    // Namespaces the factory registered in the last load.
    const std::vector<TElementNamespace>& Namespaces() const { return namespaces_; }

private:
    void startLoad(const QString& url);
    void complete(quint64 serial, const QString& url);
    void loadFrames();
    void documentChanged();
    void setDocument(THTMLDocument::Ptr doc);
    // Loads markup as the document of that address (what document complete
    // reports).
    HRESULT loadString(const QString& html, const QString& url);

    THTMLDocument::Ptr doc_;
    TUndoManager undo_;
    TReadyState readyState_ = READYSTATE_UNINITIALIZED;
    QString location_;
    QString baseURL_;
    bool userMode_ = false;
    bool useTheme_ = true;
    bool useDivBlock_ = false;
    unsigned dlFlags_ = DLCTL_NO_SCRIPTS | DLCTL_NO_JAVA | DLCTL_NO_RUNACTIVEXCTLS | DLCTL_NO_DLACTIVEXCTLS;
    quint64 cleanCount_ = 0;
    quint64 loadSerial_ = 0;
    bool updatePending_ = false;
    bool refreshPending_ = false;
    std::vector<TFrame> frames_;
    std::unique_ptr<THTMLMarkupServices> services_;
    TMarkupPointer::Ptr caret_, selStart_, selFinish_;
    TControlRange::Ptr controls_;
    TSelectionType selType_ = stNone;
    bool caretVisible_ = true;
    QPoint scroll_;
    std::unique_ptr<THTMLLayout> layout_;
    quint64 layoutCount_ = ~quint64(0);
    QSize layoutSize_;
    std::shared_ptr<TBrowserDropTarget> dropTarget_;
    std::vector<TElementNamespace> namespaces_;
    friend class TTextRange;
    friend class TControlRange;
    void resetSelection();
    void selectionChanged();
    void resolveNamespaces();
    QSize viewportSize() const;
    // Commands (Commands.cpp, CommandsBlock.cpp).
    unsigned formatStatus(int command);
    bool formatStatusLatched(int command);
    HRESULT runEdit(const QString& title, const std::function<HRESULT()>& body, bool restore = true);
    HRESULT execFormat(int command, const QVariant& in, QVariant* out);
    HRESULT execBlock(int command, const QVariant& in, QVariant* out);
    HRESULT wrapSelection(const QString& tag, const std::vector<THTMLAttribute>& attrs);
    int textIndexOf(const TMarkupPointer* p) const;
    void pointerAtTextIndex(int index, TMarkupPointer* p, bool end) const;
    void saveSelection(int& start, int& finish) const;
    void restoreSelection(int start, int finish);
    HRESULT unwrapAncestors(const std::function<bool(THTMLElement*)>& match);
    THTMLElement* selectionScope() const;
    THTMLElement* ancestorMatching(const std::function<bool(THTMLElement*)>& match) const;
    THTMLElement* currentBlock() const;
    HRESULT ensureBlock(THTMLElement*& block);
    HRESULT renameElement(THTMLElement* e, const QString& tag, THTMLElement*& renamed);
    HRESULT find(const QString& text);
    bool overwrite_ = false, zeroBorders_ = false, multiSelect_ = false, liveResize_ = false;
    bool noEditFocusUI_ = false, keepSelection_ = false, respectVisibility_ = false;
    QStringList glyphs_;
};

// The HTTP-like status the navigation error reports for a remote address
// (the control has no network access).
constexpr int kNavigateErrorNoNetwork = -2146697211; // INET_E_RESOURCE_NOT_FOUND
