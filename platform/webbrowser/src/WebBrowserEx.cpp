// The browser control: loading, navigation, modes, frames and events.
#include "webbrowser/WebBrowserEx.h"

#include "BrowserView.h"
#include "rtl/CodePages.h"
#include "webbrowser/HTMLWriter.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QPointer>
#include <QTimer>

using namespace kx::web;

namespace {
// Stands in wherever there is no page to show: in a new control, for about:blank, and in a frame
// whose source cannot be loaded.
const char kBlankPage[] = "<html><head></head><body></body></html>";

// A local page's text: strict as a stream first, else as a text file
// written on Windows (byte-order mark, UTF-8, else the ANSI code page).
QString decodeLocalFile(const QByteArray& bytes)
{
    QString text;
    if (Succeeded(THTMLDocument::decodeStream(bytes, text))) return text;
    return kx::decodeTextFile(bytes);
}
} // namespace

TWebBrowserEx::TWebBrowserEx(TComponent* owner) : TWinControl(owner, new TWebBrowserView)
{
    static_cast<TWebBrowserView*>(Widget())->setBrowser(this);
    // Gives doc_ a document from the start, since other methods use it without a null test.
    setDocument(THTMLDocument::create());
    doc_->loadHTML(QString::fromLatin1(kBlankPage));
}

TWebBrowserEx::~TWebBrowserEx()
{
    if (auto* v = dynamic_cast<TWebBrowserView*>(Widget())) v->setBrowser(nullptr);
    // The callback captures this, and other holders may keep the document alive after the control
    // is gone.
    if (doc_) doc_->onChanged = nullptr;
}

QTextBrowser* TWebBrowserEx::View() const { return qobject_cast<QTextBrowser*>(Widget()); }

// The one place where the document is swapped. The old one loses its callback first, then all that
// was tied to it is rebuilt or cleared: undo, frames, markup services, layout, scroll position and
// selection.
void TWebBrowserEx::setDocument(THTMLDocument::Ptr doc)
{
    if (doc_) doc_->onChanged = nullptr;
    doc_ = std::move(doc);
    doc_->setDesignMode(!userMode_);
    doc_->onChanged = [this] { documentChanged(); };
    undo_.Attach(doc_);
    // The present change count becomes the clean mark, so a document handed in with its content
    // loaded starts as unmodified.
    cleanCount_ = doc_->changeCount();
    frames_.clear();
    services_ = std::make_unique<THTMLMarkupServices>(doc_);
    layout_.reset();
    scroll_ = QPoint();
    resetSelection();
}

void TWebBrowserEx::SetUserMode(bool v)
{
    // User mode and design mode are opposites. The flag is kept because setDocument and loadFrames
    // apply it to documents made later.
    userMode_ = v;
    doc_->setDesignMode(!v);
    for (auto& f : frames_)
        if (f.Document) f.Document->setDesignMode(!v);
    Refresh();
}

HRESULT TWebBrowserEx::LoadFromStream(QIODevice* stream)
{
    if (!stream || !stream->isReadable()) return E_INVALIDARG;
    // A buffer read from its start is taken whole without a copy of its
    // bytes (and is left at its end, as reading it would leave it).
    if (auto* buffer = qobject_cast<QBuffer*>(stream); buffer && buffer->pos() == 0) {
        const QByteArray bytes = buffer->data();
        buffer->seek(bytes.size());
        return LoadFromBytes(bytes);
    }
    // Also the way for a buffer that is not at its start: just the bytes after its position are
    // loaded.
    return LoadFromBytes(stream->readAll());
}

HRESULT TWebBrowserEx::LoadFromString(const QString& html) { return loadString(html, QStringLiteral("about:blank")); }

// Parses into a new document and swaps it in only on success, so a failed load leaves the present
// page standing.
HRESULT TWebBrowserEx::loadString(const QString& html, const QString& url)
{
    startLoad(url);
    auto doc = THTMLDocument::create();
    doc->setDialect(doc_->dialect());
    QString error;
    HRESULT hr = doc->loadHTML(html, &error);
    if (Failed(hr)) {
        qWarning("webbrowser: %s", qPrintable(error));
        // A failed load completes too; otherwise the ready state would stay at loading and a
        // waiting caller would not get its events.
        complete(loadSerial_, location_);
        return hr;
    }
    setDocument(doc);
    // Has to follow setDocument, as it searches doc_ for frames and setDocument clears the frame
    // list.
    loadFrames();
    resolveNamespaces();
    Refresh();
    complete(loadSerial_, location_);
    return S_OK;
}

HRESULT TWebBrowserEx::LoadFromBytes(const QByteArray& bytes)
{
    QString text, error;
    HRESULT hr = THTMLDocument::decodeStream(bytes, text, &error);
    if (Failed(hr)) {
        qWarning("webbrowser: %s", qPrintable(error));
        // Returns before startLoad, so bytes that cannot be decoded change neither the ready state
        // nor the address and raise no event.
        return hr;
    }
    return LoadFromString(text);
}

void TWebBrowserEx::startLoad(const QString& url)
{
    // A new serial makes every completion still queued for an earlier load stale.
    ++loadSerial_;
    location_ = url;
    readyState_ = READYSTATE_LOADING;
}

// A real control finishes late: the document completes on a later turn of
// the main thread's event loop, once per load (a newer load wins).
void TWebBrowserEx::complete(quint64 serial, const QString& url)
{
    QPointer<QWidget> guard = Widget();
    QTimer::singleShot(0, Widget(), [this, guard, serial, url] {
        // The guard is null once the widget is destroyed, and this must not be used then. With two
        // loads in one turn, say serials 5 and 6, the first timer finds 6 and leaves, so the
        // events fire once.
        if (!guard || serial != loadSerial_) return;
        // Set before the events, so that their handlers already see a complete document.
        readyState_ = READYSTATE_COMPLETE;
        if (OnTitleChange) OnTitleChange(this, doc_->title().isEmpty() ? url : doc_->title());
        if (OnDownloadComplete) OnDownloadComplete(this);
        if (OnDocumentComplete) OnDocumentComplete(this, url);
    });
}

// Turns an address into a local file URL, or an empty QUrl when it does not name a local file. An
// https address comes back empty.
QUrl TWebBrowserEx::ResolveLocal(const QString& address) const
{
    const QString a = address.trimmed();
    if (a.isEmpty()) return QUrl();
    // A network path ("//host/...", "\\\\host\\...") names another machine.
    if (a.startsWith(QLatin1String("//")) || a.startsWith(QLatin1String("\\\\"))) return QUrl();
    QUrl url(a);
    // A Windows or POSIX path is a file, not a URL with a scheme.
    const bool path =
        a.startsWith(QLatin1Char('/'))
        || (a.size() > 2 && a[1] == QLatin1Char(':') && (a[2] == QLatin1Char('\\') || a[2] == QLatin1Char('/')));
    // Tested before the scheme, because in "C:\page.html" the drive letter would pass for one.
    if (path) return QUrl::fromLocalFile(a);
    if (!url.scheme().isEmpty()) return url.isLocalFile() ? url : QUrl();
    // Relative: against the base URL, which is a folder or a file URL.
    QUrl base = baseURL_.contains(QLatin1String("://")) ? QUrl(baseURL_) : QUrl::fromLocalFile(baseURL_);
    if (!base.isLocalFile()) return QUrl();
    QString basePath = base.toLocalFile();
    // URL resolution drops whatever follows the last slash of the base. For the folder /docs and
    // a.html, the result would be /a.html without the added slash; with it, /docs/a.html.
    if (!basePath.endsWith(QLatin1Char('/')) && QFileInfo(basePath).isDir()) basePath += QLatin1Char('/');
    QUrl resolved = QUrl::fromLocalFile(basePath).resolved(url);
    return resolved.isLocalFile() ? resolved : QUrl();
}

void TWebBrowserEx::Navigate(const QString& url)
{
    bool cancel = false;
    if (OnBeforeNavigate2) OnBeforeNavigate2(this, url, cancel);
    // A cancelled navigation stops here, with no load started and no error event.
    if (cancel) return;
    if (url.compare(QLatin1String("about:blank"), Qt::CaseInsensitive) == 0) {
        LoadFromString(QString::fromLatin1(kBlankPage));
        return;
    }
    const QUrl local = ResolveLocal(url);
    QFile file(local.isLocalFile() ? local.toLocalFile() : QString());
    if (!local.isLocalFile() || !file.open(QIODevice::ReadOnly)) {
        // Nothing remote is fetched: the caller falls back on its own page.
        bool ignored = false;
        // 404 stands for a local file that could not be opened; the other code is for an address
        // that is not local at all.
        if (OnNavigateError) OnNavigateError(this, url, local.isLocalFile() ? 404 : kNavigateErrorNoNetwork, ignored);
        return;
    }
    const QString text = decodeLocalFile(file.readAll());
    const QString before = baseURL_;
    // loadFrames resolves relative sources against the base, so an empty one is filled with the
    // page's folder before the load. A base set by the caller is kept.
    if (baseURL_.isEmpty()) baseURL_ = QFileInfo(file.fileName()).absolutePath();
    // Document complete reports the page's own address.
    loadString(text, local.toString());
    if (before.isEmpty()) baseURL_ = QFileInfo(file.fileName()).absolutePath();
}

void TWebBrowserEx::Reload()
{
    if (OnReloadDocument) OnReloadDocument(this);
}

void TWebBrowserEx::RecreateWnd()
{
    if (OnBeforeDestroy) OnBeforeDestroy(this);
    Reload();
}

bool TWebBrowserEx::Modified() const { return doc_->changeCount() != cleanCount_; }

void TWebBrowserEx::ClearDirtyFlag() { cleanCount_ = doc_->changeCount(); }

// The complement of a number always differs from it, so Modified() turns true without a change
// being recorded.
void TWebBrowserEx::SetModified(bool v) { cleanCount_ = v ? ~doc_->changeCount() : doc_->changeCount(); }

void TWebBrowserEx::loadFrames()
{
    frames_.clear();
    // The elements are collected first, and their documents are made after the walk has ended.
    std::vector<THTMLElement*> found;
    doc_->forEachElement([&](THTMLElement* e) {
        if (e->isTag("frame") || e->isTag("iframe")) found.push_back(e);
        return true;
    });
    for (THTMLElement* e : found) {
        TFrame f{e, THTMLDocument::create()};
        f.Document->setDesignMode(!userMode_);
        const QUrl src = ResolveLocal(e->attributeText(QStringLiteral("src")));
        QFile file(src.isLocalFile() ? src.toLocalFile() : QString());
        // Any failure, from a source that is not local to markup that does not load, ends in the
        // blank page, so each frame has a document. At most 16 << 20 = 16,777,216 bytes of a file
        // are read.
        if (!src.isLocalFile() || !file.open(QIODevice::ReadOnly)
            || Failed(f.Document->loadHTML(decodeLocalFile(file.read(16 << 20)))))
            f.Document->loadHTML(QString::fromLatin1(kBlankPage));
        frames_.push_back(std::move(f));
    }
}

void TWebBrowserEx::documentChanged()
{
    Refresh();
    // Ten changes in one turn of the event loop give one OnUpdateCommands call.
    if (updatePending_) return;
    updatePending_ = true;
    QPointer<QWidget> guard = Widget();
    QTimer::singleShot(0, Widget(), [this, guard] {
        if (!guard) return;
        // Cleared before the event, so a change made by the handler queues another update.
        updatePending_ = false;
        if (OnUpdateCommands) OnUpdateCommands(this);
    });
}

void TWebBrowserEx::Refresh()
{
    if (refreshPending_) return;
    refreshPending_ = true;
    QPointer<QWidget> guard = Widget();
    QTimer::singleShot(0, Widget(), [this, guard] {
        if (!guard) return;
        // Cleared before the view is drawn, so a request that arrives meanwhile is queued and not
        // lost.
        refreshPending_ = false;
        if (auto* v = dynamic_cast<TWebBrowserView*>(Widget())) v->showDocument(*doc_);
    });
}
