// TWebBrowserEx: the class library's browser control with its editing
// interfaces, over our own document tree.  It loads streams and local
// files, never fetches over the network and never runs script; in edit
// mode the document is editable, in user mode it is a viewer.
#pragma once

#include "loom/Controls.h"
#include "webbrowser/Export.h"
#include "webbrowser/HTMLDom.h"
#include "webbrowser/UndoManager.h"

#include <QByteArray>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class QTextBrowser;

// Ready states of the document.
enum TReadyState { READYSTATE_UNINITIALIZED = 0, READYSTATE_LOADING = 1, READYSTATE_INTERACTIVE = 3, READYSTATE_COMPLETE = 4 };

// Download-control flags of the ambient property (recorded; nothing is
// ever downloaded or run whatever they say).
enum TDownloadControlFlag : unsigned {
    DLCTL_DLIMAGES = 0x10, DLCTL_VIDEOS = 0x20, DLCTL_BGSOUNDS = 0x40, DLCTL_NO_SCRIPTS = 0x80,
    DLCTL_NO_JAVA = 0x100, DLCTL_NO_RUNACTIVEXCTLS = 0x200, DLCTL_NO_DLACTIVEXCTLS = 0x400,
    DLCTL_DOWNLOADONLY = 0x800, DLCTL_NO_FRAMEDOWNLOAD = 0x1000, DLCTL_SILENT = 0x40000000,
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

private:
    void startLoad(const QString& url);
    void complete(quint64 serial, const QString& url);
    void loadFrames();
    void documentChanged();
    void setDocument(THTMLDocument::Ptr doc);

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
};

// The HTTP-like status the navigation error reports for a remote address
// (the control has no network access).
constexpr int kNavigateErrorNoNetwork = -2146697211; // INET_E_RESOURCE_NOT_FOUND
