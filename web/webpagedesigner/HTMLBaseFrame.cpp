// The designer frame's browser side: construction, the loads into the
// browser, the write-back into the code editor, the caret hand-over and
// the tracking of modifications.  The parser side is in
// HTMLBaseFrameMarkup.cpp.
#include "webpagedesigner/HTMLBaseFrame.h"
#include "webpagedesigner/TagEditorForm.h"

#include "webpagedesigner/HTMLDesignerCommands.h"
#include "webpagedesigner/HTMLModule.h"
#include "webpagedesigner/HTMLUtil.h"
#include "webpagedesigner/HTMLViewFrm.h"

#include "hostdesign/EditWindows.h"
#include "hostdesign/EditorSubViews.h"
#include "hostdesign/IDERegistry.h"
#include "hostdesign/ProjectServer.h"
#include "loom/Dialogs.h"
#include "loom/ExceptionHandler.h"
#include "rtl/Exceptions.h"
#include "webbrowser/MarkupWrappers.h"
#include "webbrowser/WebBrowserEx.h"

#include <QApplication>
#include <QBuffer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QtEndian>

#include <algorithm>
#include <utility>

// A using-directive of its own also keeps this unit out of the parser's
// units' unity batches: the browser control and the markup parser share
// type names.
using namespace Qt::Literals::StringLiterals;

namespace {

// Moves a page between the code editor's buffer and the browser control and keeps track of whether
// the two differ. A load prepares the source text, hands it to the control as a UTF-16 stream and
// finishes in the document-complete handler, which restores title attributes, watches embedded
// frames and activates the designer. Changes reach WebBrowserEx1UpdateCommands, and a write-back
// formats the browser's markup and replaces the buffer in one write. FLoading spans the time from
// a load to its completion. FIsValidHTML guards the write-back: without it the source text is left
// alone.
const QString kEmptyPage = QStringLiteral("<html><body></body></html>");
// The fragment goes in through QString::arg, which does not look again at the text it inserts, so
// a "%1" or "%2" inside the page stays as written.
const QString kFlowLayoutPage = QStringLiteral("<html><body ms_positioning=\"flowlayout\">%1</body></html>");
// An empty element of a made-up name that stands for the caret while the page is formatted. The
// pattern in FormattedBrowserText spells the same name, so both must change together.
const QString kCaretMarker = QStringLiteral("<kest_caretpos></kest_caretpos>");

// Puts Child into Parent's client area, filling it.
void alignClient(TControl* Child, TWinControl* Parent)
{
    QWidget* client = Parent->ClientWidget();
    if (!client || !Child->Widget()) return;
    Child->SetParentComponent(Parent);
    auto* layout = client->layout();
    if (!layout) {
        layout = new QVBoxLayout(client);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    // A view is displayed again and again with the same frame; the test keeps the widget from
    // being added to the layout a second time.
    if (layout->indexOf(Child->Widget()) < 0) layout->addWidget(Child->Widget());
}

// The control's markup leaves out the title element's attributes: those the
// document holds (put back when it completed) go into the title's start tag.
QString withTitleAttributes(const QString& Html, const THTMLDocument::Ptr& Doc)
{
    const THTMLElement* title = Doc->firstElementByTagName(QStringLiteral("TITLE"));
    if (!title || title->attributes().empty()) return Html;
    // Finds just a bare start tag. A title that already shows attributes does not match and is
    // left as it is, so none can appear twice.
    const qsizetype at = Html.indexOf(QLatin1String("<title>"), 0, Qt::CaseInsensitive);
    if (at < 0) return Html;
    QString attributes;
    for (const auto& a : title->attributes()) {
        QString value = a.value;
        // The ampersand has to go first, or the one in &quot; would be escaped again. The value
        // a"b&c becomes a&quot;b&amp;c.
        value.replace(u'&', QLatin1String("&amp;")).replace(u'"', QLatin1String("&quot;"));
        attributes += u' ' + a.name + QLatin1String("=\"") + value + u'"';
    }
    // Made in one pass: inserting into a copy would copy the page and then
    // move all of it after the title once more.
    QString out;
    out.reserve(Html.size() + attributes.size());
    // The six characters of "<title" without the closing bracket: with the tag at 12, the first 18
    // characters go out, then the attributes, then the rest starting at ">".
    out += QStringView(Html).first(at + 6);
    out += attributes;
    out += QStringView(Html).sliced(at + 6);
    return out;
}

// Prefix and Text, both UTF-8, decoded into one text: the page is not
// copied behind its prefix first.
QString decodedAfter(const QByteArray& Prefix, const QByteArray& Text)
{
    // A byte-order mark stays, as QString::fromUtf8 keeps it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    // The space asked for is an upper bound, since a character of two or three UTF-8 bytes becomes
    // a single code unit; the truncate below cuts to what was written.
    QString whole(decoder.requiredSpace(Prefix.size() + Text.size()), Qt::Uninitialized);
    QChar* end = decoder.appendToBuffer(whole.data(), Prefix);
    // The same decoder goes on where the prefix ended, so a character whose bytes are split
    // between the two is still decoded whole.
    end = decoder.appendToBuffer(end, Text);
    whole.truncate(end - whole.constData());
    return whole;
}

// The six blanks are plain ASCII, and the bytes of a longer UTF-8 character are 0x80 or above, so
// such a character is never cut apart.
bool isBlankByte(char C) { return C == ' ' || C == '\t' || C == '\r' || C == '\n' || C == '\f' || C == '\v'; }

QByteArray trimmedRight(QByteArray Text)
{
    qsizetype n = Text.size();
    while (n > 0 && isBlankByte(Text[n - 1])) --n;
    Text.truncate(n);
    return Text;
}

// Nothing but blanks (as QByteArray::trimmed sees them), without the
// trimmed copy of a whole page.
bool isBlank(const QByteArray& Text) { return std::all_of(Text.cbegin(), Text.cend(), isBlankByte); }

IPtr<IOTAEditBuffer140> bufferOf(const IPtr<IOTASourceEditor>& Source)
{
    // The buffer is reached through the first view, so an editor without views answers null; the
    // write-back then relies on the updater's read-only state alone.
    if (!Source || Source->GetEditViewCount() == 0) return nullptr;
    const IPtr<IOTAEditView> view = Source->GetEditView(0);
    return view ? Supports<IOTAEditBuffer140>(view->GetBuffer()) : nullptr;
}

} // namespace

namespace kx::designer {
// The question LoadHTMLIntoCodeEditor puts to the user before it writes to a read-only buffer; a
// refusal ends in the message below.
QString readOnlyBufferPrompt(const QString& FileName)
{
    return QStringLiteral("%1 is read-only.  Do you want to make it writable and go on?").arg(FileName);
}

QString noFileWriterMessage(const QString& FileName)
{
    return QStringLiteral("Unable to obtain a file writer for %1").arg(FileName);
}
} // namespace kx::designer

// An embedded frame's document bound to the frame's change tracking.
struct THTMLBaseFrameWindow::FrameSink {
    THTMLDocument::Ptr Document;
    bool Active = false;
    void Bind(const THTMLDocument::Ptr& Doc, const std::function<void()>& Changed)
    {
        Document = Doc;
        Document->onChanged = Changed;
        Active = true;
    }
    void Deactivate()
    {
        // The handler refers to the frame window and the document may live longer than it, so the
        // handler is taken off before the sink goes. A second call does nothing.
        if (Active && Document) Document->onChanged = nullptr;
        Active = false;
    }
};

THTMLBaseFrameWindow::THTMLBaseFrameWindow(TComponent* AOwner) : TWinControl(AOwner, new QWidget)
{
    SetName(QStringLiteral("HTMLBaseFrameWindow"));
    auto* layout = new QVBoxLayout(Widget());
    layout->setContentsMargins(0, 0, 0, 0);
    FWebBrowserEx1 = new TWebBrowserEx(this);
    FWebBrowserEx1->SetName(QStringLiteral("WebBrowserEx1"));
    // With user mode off the page can be edited. LoadReadOnlyHTMLIntoDesigner turns it on, and the
    // completion handler leaves out the editing set-up for such a page.
    FWebBrowserEx1->SetUserMode(false);
    FWebBrowserEx1->SetUseDivBlock(false);
    FWebBrowserEx1->SetUseTheme(false);
    layout->addWidget(FWebBrowserEx1->Widget());
    // The handlers are in place before the first Navigate below, so that the completion of the
    // blank page does not go unnoticed.
    FWebBrowserEx1->OnDocumentComplete = [this](TWebBrowserEx*, const QString&) { WebBrowserEx1DocumentComplete(); };
    FWebBrowserEx1->OnUpdateCommands = [this](TWebBrowserEx*) { WebBrowserEx1UpdateCommands(); };
    FWebBrowserEx1->OnBeforeDestroy = [this](TWebBrowserEx*) { WebBrowserEx1BeforeDestroy(); };
    FWebBrowserEx1->OnReloadDocument = [this](TWebBrowserEx*) { WebBrowserEx1ReloadDocument(); };
    wireDesignEvents();
    registerToolbarNotifier();
    CreateHTMLInsertControl();
    FWebBrowserEx1->Navigate(QStringLiteral("about:blank"));
    // InitializingBorders answers this flag until a completed document clears it.
    FInitialLoad = true;
    FMarkup.reset(newMarkup(this));
    FTagEditorPanel = new TTagEditorPanel(this);
}

THTMLBaseFrameWindow::~THTMLBaseFrameWindow()
{
    // Called first, while the markup, the panel and the browser can still be used by the listener.
    if (FOnFrameDestroy) FOnFrameDestroy(this);
    // The panel closes its undo unit in the browser: it goes first.
    delete std::exchange(FTagEditorPanel, nullptr);
    FMarkup.reset();
    // The commands object serves whichever browser is attached to it; it is detached just when
    // that is this one, to leave another designer's browser in place.
    if (HTMLDesignerCommands()->WebBrowser() == FWebBrowserEx1) HTMLDesignerCommands()->DetachBrowser();
    dropFrameSinks();
    // The browser is owned by this frame but not deleted in this body, so it outlives it. Its
    // handlers capture this and would otherwise call into a frame already taken apart.
    FWebBrowserEx1->OnDocumentComplete = nullptr;
    FWebBrowserEx1->OnUpdateCommands = nullptr;
    FWebBrowserEx1->OnBeforeDestroy = nullptr;
    FWebBrowserEx1->OnReloadDocument = nullptr;
    FWebBrowserEx1->OnPreprocessMessage = nullptr;
    releaseDesignCommands();
    unregisterToolbarNotifier();
    listenToEditorOptions(false);
}

void THTMLBaseFrameWindow::listenToEditorOptions(bool Listen)
{
    // A cookie of 0 means not registered. Repeated calls with the same value therefore change
    // nothing, and one removal is enough.
    if (Listen && !FOptionsChangedCookie)
        FOptionsChangedCookie =
            TEnvironmentOptions::ChangeEvent().Add([this](TComponent* Sender) { EditorOptionsChanged(Sender); });
    else if (!Listen && FOptionsChangedCookie) {
        TEnvironmentOptions::ChangeEvent().Remove(FOptionsChangedCookie);
        FOptionsChangedCookie = 0;
    }
}

// ---- the virtual operations' base behaviour ----

bool THTMLBaseFrameWindow::MoveIntoFormTag() { return false; }

bool THTMLBaseFrameWindow::IsDropContainer(THTMLElement* Element, bool& Flag)
{
    // The markup utilities' drop-container test: table cells and divs with
    // layout take dropped elements (the body is every walk's last
    // container of its own).
    return IsHtmlDropContainer(Element, Flag);
}

void THTMLBaseFrameWindow::GetBeginOleDragScreenPos(int&, int&) {}
void* THTMLBaseFrameWindow::CreateRegionHandler() { return nullptr; }
void THTMLBaseFrameWindow::OnLoadingValidHTMLIntoDesigner() {}
bool THTMLBaseFrameWindow::InitializingBorders() { return FInitialLoad; }
bool THTMLBaseFrameWindow::AllowDropAtPoint(const QPoint&) { return true; }

QString THTMLBaseFrameWindow::GetBrowserHTML(bool AsFragment)
{
    const THTMLDocument::Ptr doc = FWebBrowserEx1->Document();
    // A fragment is what stands inside the body, without the tags of the body itself, which undoes
    // the wrapping of LoadHTMLIntoDesigner. A document without a body gives an empty text.
    if (AsFragment) {
        THTMLElement* body = doc->body();
        return body ? body->innerHTML() : QString();
    }
    // The html element: whitespace the designer keeps before it stands in
    // elements of its own at the document's level.
    for (const THTMLNode::Ptr& n : doc->childNodes())
        if (n->isElement() && static_cast<THTMLElement*>(n.get())->isHtml())
            return static_cast<THTMLElement*>(n.get())->outerHTML();
    // Reached when no html element stands directly below the document; a document with no root at
    // all gives an empty text.
    THTMLElement* root = doc->documentElement();
    return root ? root->outerHTML() : QString();
}

bool THTMLBaseFrameWindow::ElementSupportsAbsolutePosition(THTMLElement*) { return true; }
void THTMLBaseFrameWindow::OnDragEnter() {}
void THTMLBaseFrameWindow::OnBeforeDrop(THTMLElement*) {}
void THTMLBaseFrameWindow::OnAfterDrop(THTMLElement*) {}
void THTMLBaseFrameWindow::OnBeginDragMove() {}
void THTMLBaseFrameWindow::OnEndDragMove() {}
void* THTMLBaseFrameWindow::CreateExternalStateBag() { return nullptr; }
void THTMLBaseFrameWindow::ElementPropertiesChanged(THTMLElement*, const QStringList&) {}

void THTMLBaseFrameWindow::SaveDocument()
{
    // The browser's window goes (docking): its content is kept to be
    // loaded again once the window is back, and so are its changes, which
    // still wait for the write-back.
    FModifiedBeforeReload = FModifiedBeforeReload || FWebBrowserEx1->Modified();
    // Dropped first, so that a document without a root leaves nothing to reload instead of the
    // content of an earlier time.
    FDockStream.reset();
    if (THTMLElement* root = FWebBrowserEx1->Document()->documentElement()) {
        std::unique_ptr<QBuffer> stream = CreateDesignerStream(root->outerHTML());
        if (stream) FDockStream = std::make_unique<QByteArray>(stream->data());
    }
    if (HTMLDesignerCommands()->WebBrowser() == FWebBrowserEx1) HTMLDesignerCommands()->DetachBrowser();
}

void THTMLBaseFrameWindow::ReloadDocument()
{
    if (!FDockStream) return;
    // Moved out before the load, so the saved page is used once and a later call without a new
    // SaveDocument returns at the top.
    const std::unique_ptr<QByteArray> saved = std::move(FDockStream);
    dropFrameSinks();
    FLoading = true;
    // A load that failed brings no completion to clear FLoading, and Display would wait for it
    // forever before activating the designer.
    if (kx::web::Failed(FWebBrowserEx1->LoadFromBytes(*saved))) FLoading = false;
}

QString THTMLBaseFrameWindow::GetDesignerType() { return QStringLiteral("HTML"); }

QString THTMLBaseFrameWindow::GetHelpKeyword()
{
    // Asks the browser attached to the shared commands, which need not be this frame's own.
    TWebBrowserEx* b = HTMLDesignerCommands()->WebBrowser();
    THTMLElement* e = b ? b->GetCurrentElement() : nullptr;
    return e ? e->tagName() : QString();
}

QString THTMLBaseFrameWindow::GetTagEditorClass() { return QStringLiteral("TTagEditorPanel"); }

void THTMLBaseFrameWindow::InvokeHelp()
{
    const QString keyword = GetHelpKeyword().trimmed();
    if (keyword.isEmpty()) return;
    // The application's keyword help comes with the help services' hook.
}

void THTMLBaseFrameWindow::ResolveNamespaceTag(const QString&, const QString& TagName, QStringList& ElementNamespace,
                                               const QString&)
{
    ElementNamespace << TagName;
}

void THTMLBaseFrameWindow::CustomizeLocalMenu() {}
void THTMLBaseFrameWindow::GetIsCustomContainer(void*, THTMLElement*, bool& IsContainer) { IsContainer = false; }

void THTMLBaseFrameWindow::Display(TComponent* Sender, const IPtr<IInterface>& Context, TComponent* ViewObject)
{
    FViewDisplayed = true;
    const IPtr<IHTMLDesignerModule> module = Supports<IHTMLDesignerModule>(Context);
    // Follows the context both ways: a display without a designer module also ends an earlier
    // registration.
    listenToEditorOptions(bool(module));
    if (!module) return;
    // Climbs the owners up to the edit window to find its status line by name. FStatus may be null
    // afterwards; the dynamic_cast in WebBrowserEx1UpdateCommands copes with that.
    for (TComponent* c = Sender; c; c = c->Owner())
        if (auto* window = dynamic_cast<TEditWindow*>(c)) {
            FStatus = window->FindComponent(QStringLiteral("Status"));
            break;
        }
    if (auto* view = dynamic_cast<THTMLViewFrame*>(ViewObject)) alignClient(this, view->EditorPanel);
    FWebBrowserEx1->Widget()->show();
    Widget()->show();
    Widget()->raise();
    module->DesignerActivating(Context);
    // While a page is still loading, the activation is left to the document-complete handler,
    // which calls it itself.
    if (FWebBrowserEx1->ReadyState() != READYSTATE_LOADING && !FLoading) ActivateDesigner();
}

void THTMLBaseFrameWindow::HideFrame() {}

void THTMLBaseFrameWindow::ViewClosed(TComponent*, const IPtr<IInterface>& Context, TComponent*)
{
    // Not forced: a page that was not changed is not written, so the source keeps its own
    // formatting. The offset is the one remembered from the load.
    LoadHTMLIntoCodeEditor(Context, false, FWriteOffset);
    // A write-back that failed keeps the changes for the next one.
    if (FLastWriteBackFailed) return;
    ClearModified();
}

// The browser's flag covers the present document, the other one changes made before its window was
// made anew. Code that needs to know about unsaved changes has to ask here rather than the
// browser.
bool THTMLBaseFrameWindow::BrowserModified() const { return FWebBrowserEx1->Modified() || FModifiedBeforeReload; }

void THTMLBaseFrameWindow::ClearModified()
{
    FWebBrowserEx1->ClearDirtyFlag();
    FModifiedBeforeReload = false;
    // Arms the notification again, so the next change calls FOnModified once more.
    FModifiedCalled = false;
}

bool THTMLBaseFrameWindow::HandleEditAction(const IPtr<IInterface>&, int) { return false; }
void THTMLBaseFrameWindow::GetTagLabelText(QString&) {}
bool THTMLBaseFrameWindow::CanZoomOut() { return true; }
void THTMLBaseFrameWindow::GetEditValidCommands(const IPtr<IInterface>&, unsigned&) {}
bool THTMLBaseFrameWindow::IsContentPage() { return false; }

void THTMLBaseFrameWindow::SetFocusToBrowser()
{
    if (QWidget* w = FWebBrowserEx1->Widget()) w->setFocus(Qt::OtherFocusReason);
}

bool THTMLBaseFrameWindow::AllowTagEditor() { return true; }

// ---- the load road ----

IPtr<IOTASourceEditor> THTMLBaseFrameWindow::GetSourceEditor(const IPtr<IInterface>& Context)
{
    if (const IPtr<IHtmUpdater> updater = Supports<IHtmUpdater>(Context)) return updater->GetSourceEditor();
    return nullptr;
}

void THTMLBaseFrameWindow::SetBrowserBaseURL(const IPtr<IInterface>& Context)
{
    const IPtr<IOTASourceEditor> source = GetSourceEditor(Context);
    if (!source) return;
    const QString fileFolder = QFileInfo(source->GetFileName()).absolutePath();
    // A page of a project that a web server serves resolves its relative
    // links on that server: the project's base followed by the page's
    // folder below the project's folder.  The control fetches nothing from
    // there; only local files are shown.
    QString base;
    if (const IPtr<IModuleProjectDesigner> module = Supports<IModuleProjectDesigner>(Context)) {
        const IPtr<IOTAProject> project = module->GetProject();
        const QString projectFolder = project ? QFileInfo(project->GetFileName()).absolutePath() : QString();
        QString relative = fileFolder;
        // The added slash keeps a neighbour with the same beginning out: "/work/site2" is not
        // below "/work/site". For "/work/site/admin" the relative part becomes "/admin", and for
        // the project's folder itself it is empty.
        if (!projectFolder.isEmpty() && (fileFolder == projectFolder || fileFolder.startsWith(projectFolder + u'/')))
            relative = fileFolder.mid(projectFolder.size());
        const IPtr<IOTAProjectServerBase> server = Supports<IOTAProjectServerBase>(project);
        const QString serverBase = server ? server->GetServerBaseURL() : QString();
        if (!serverBase.isEmpty()) base = serverBase + QString(relative).replace(u'\\', u'/');
    }
    // Otherwise relative links resolve against the file's folder.
    if (base.isEmpty()) base = fileFolder;
    // Without the final slash the last folder would count as a file name when links are resolved:
    // "a.png" against "/work/site" would give "/work/a.png".
    if (!base.endsWith(u'/')) base += u'/';
    FWebBrowserEx1->SetBaseURL(base);
}

void THTMLBaseFrameWindow::LoadHTMLIntoDesigner(const IPtr<IInterface>& Context, int Offset)
{
    SetBrowserBaseURL(Context);
    const IPtr<IOTASourceEditor> source = GetSourceEditor(Context);
    if (!source) return;
    // What was remembered about the previous page is cleared before PrepareHTML runs; otherwise
    // the completion handler could put the old title's attributes on the new page.
    FHaveZIndexBounds = false;
    // Kept for ViewClosed, which has no offset of its own to pass to the write-back.
    FWriteOffset = Offset;
    FHaveTitleNode = false;
    FTitleAttributes.clear();
    QString markup = PrepareHTML(source, FIsFragment, FIsValidHTML, Offset, nullptr);
    // The wrapper gives the fragment a body to be edited in. It does not reach the source, since a
    // fragment is written back as the content of that body.
    if (FIsFragment) markup = kFlowLayoutPage.arg(markup);
    // Changes carried over from a recreated window belonged to the page that is being replaced.
    FModifiedBeforeReload = false;
    if (FIsValidHTML) {
        loadStream(std::move(markup));
    } else {
        FIsValidHTML = false;
        LoadReadOnlyHTMLIntoDesigner(kEmptyPage);
    }
}

void THTMLBaseFrameWindow::loadStream(QString&& Markup)
{
    const std::unique_ptr<QBuffer> stream = CreateDesignerStream(Markup);
    // The stream holds the page now: its text goes before the control reads
    // the stream, so that the control's copies reuse its memory.
    Markup = QString();
    if (!stream) return;
    // The old page's frames must stop reporting before the new page replaces them, or their last
    // changes would count for it.
    dropFrameSinks();
    // Set before the call and not after it, because the completion clears the flag and may come
    // before the load returns.
    FLoading = true;
    OnLoadingValidHTMLIntoDesigner();
    // A page the control refuses is not in the designer: the empty
    // read-only page stands in, and nothing is ever written back from it.
    if (kx::web::Failed(FWebBrowserEx1->LoadFromStream(stream.get()))) {
        FLoading = false;
        LoadInvalidHTMLIntoDesigner();
    }
}

void THTMLBaseFrameWindow::LoadReadOnlyHTMLIntoDesigner(const QString& HTML)
{
    const std::unique_ptr<QBuffer> stream = CreateDesignerStream(HTML);
    if (!stream) return;
    // The design commands must not work on a page that is not to be edited, so this browser is
    // taken from them before user mode goes on.
    if (HTMLDesignerCommands()->WebBrowser() == FWebBrowserEx1) HTMLDesignerCommands()->DetachBrowser();
    FWebBrowserEx1->SetUserMode(true);
    dropFrameSinks();
    FLoading = true;
    if (kx::web::Failed(FWebBrowserEx1->LoadFromStream(stream.get()))) FLoading = false;
}

void THTMLBaseFrameWindow::LoadInvalidHTMLIntoDesigner()
{
    // With this flag off LoadHTMLIntoCodeEditor returns at once, even when forced. The rest clears
    // what belonged to the page that could not be shown.
    FIsValidHTML = false;
    FIsFragment = false;
    FHaveZIndexBounds = false;
    FWriteOffset = 0;
    FHaveTitleNode = false;
    FTitleAttributes.clear();
    LoadReadOnlyHTMLIntoDesigner(kEmptyPage);
}

std::unique_ptr<QBuffer> THTMLBaseFrameWindow::CreateDesignerStream(const QString& HTML)
{
    auto stream = std::make_unique<QBuffer>();
    // UTF-16 little endian after its byte-order mark, the code units copied
    // in one pass.
    QByteArray bytes(2 + HTML.size() * 2, Qt::Uninitialized);
    const quint16 bom = 0xFEFF;
    // The mark is written low byte first, as FF FE. The text "<p>" makes 2 + 3 * 2 = 8 bytes: FF
    // FE 3C 00 70 00 3E 00. The size counts code units, so a character outside the basic plane
    // takes four bytes.
    qToLittleEndian<quint16>(&bom, 1, bytes.data());
    qToLittleEndian<quint16>(HTML.utf16(), HTML.size(), bytes.data() + 2);
    stream->setData(bytes);
    if (!stream->open(QIODevice::ReadOnly)) return nullptr;
    return stream;
}

// ---- document completion and changes ----

void THTMLBaseFrameWindow::WebBrowserEx1DocumentComplete()
{
    FModifiedCalled = false;
    FLoading = false;
    FRecreating = false;
    // This completion belongs to the blank page that WebBrowserEx1ReloadDocument put in. The saved
    // content is loaded now, and the completion of that load runs the steps below.
    if (FReloadDockStream) {
        FReloadDockStream = false;
        ReloadDocument();
        return;
    }
    InitializeLoadedDocumentEditingOptions();
    ActivateDesigner();
    // The two format boxes are filled once in the frame's life, at the first page that can be
    // edited.
    if (!FBlockFormatsPopulated && !FWebBrowserEx1->UserMode()) {
        FBlockFormatsPopulated = true;
        for (int i = 0; i < 2; ++i) PopulateBlockFormats(GetBlockFmtsCombo(i));
    }
    FInitialLoad = false;
    const THTMLDocument::Ptr doc = FWebBrowserEx1->Document();
    // Has to be read before the title is touched: putting the attributes back marks the document
    // as changed, and the flag is cleared further down just if it was clean here.
    const bool wasClean = !FWebBrowserEx1->Modified();
    if (!FWebBrowserEx1->UserMode()) {
        dropFrameSinks();
        for (const TWebBrowserEx::TFrame& f : FWebBrowserEx1->Frames()) {
            if (!f.Document) continue;
            auto sink = std::make_unique<FrameSink>();
            // A change inside an embedded frame takes the same way as one in the page itself, so
            // it counts as a modification and is reported.
            sink->Bind(f.Document, [this] { WebBrowserEx1UpdateCommands(); });
            FFrameEventSinks.push_back(std::move(sink));
        }
    }
    // The title element's attributes, which the browser dropped.
    if (FHaveTitleNode) {
        if (THTMLElement* title = doc->firstElementByTagName(QStringLiteral("TITLE"))) {
            // Run through replay, which keeps the step out of the undo units, so the user's first
            // undo does not strip the title.
            doc->replay([&] {
                for (const auto& [name, value] : std::as_const(FTitleAttributes)) title->setAttribute(name, value);
            });
        }
        // Used up here, so a later completion, for instance after docking, does not set them over
        // newer values.
        FHaveTitleNode = false;
        FTitleAttributes.clear();
    }
    if (wasClean) FWebBrowserEx1->ClearDirtyFlag();
    FWebBrowserEx1->OnPreprocessMessage = [this](TWebBrowserEx* Sender, QKeyEvent* Key, bool& Handled) {
        OnPreprocessMessage(Sender, Key, Handled);
    };
    // Focus moves just when it is already somewhere inside this view and this frame is the active
    // one; a page that completes in the background must not pull it away from another window.
    if (THTMLViewFrame* view = FindViewFrame(this))
        if (view->ActiveFrame() == this && view->Widget() && view->Widget()->isAncestorOf(QApplication::focusWidget()))
            view->PostFocus();
}

void THTMLBaseFrameWindow::WebBrowserEx1UpdateCommands()
{
    OnChange();
    const bool modified = BrowserModified();
    if (modified) {
        // Reports the step from clean to modified once, not each keystroke. When the page is clean
        // again the flag falls back, and the next change is reported anew.
        if (!FModifiedCalled) {
            FModifiedCalled = true;
            if (FOnModified) FOnModified(this);
        }
    } else {
        FModifiedCalled = false;
    }
    const THTMLViewFrame* view = FindViewFrame(this);
    // The status is set and never reset here: a clean designer page says nothing about changes in
    // the rest of the module.
    if (auto* status = dynamic_cast<TEditorStatus*>(FStatus))
        if (modified || (view && view->ModuleModified())) status->SetModified(true);
}

void THTMLBaseFrameWindow::WebBrowserEx1BeforeDestroy()
{
    // The window is made anew: the tag editor's pointers go with it.
    if (FTagEditorPanel) FTagEditorPanel->ResetMarkupPointers();
    SaveDocument();
}

void THTMLBaseFrameWindow::WebBrowserEx1ReloadDocument()
{
    // Set before the navigation, as the completion of the blank page is what looks at it. The
    // content saved by SaveDocument waits in FDockStream until then.
    FReloadDockStream = true;
    FWebBrowserEx1->Navigate(QStringLiteral("about:blank"));
}

void THTMLBaseFrameWindow::Recreated()
{
    FRecreating = false;
    if (FTagEditorPanel) FTagEditorPanel->ResetMarkupPointers();
    FWebBrowserEx1->Widget()->show();
}

void THTMLBaseFrameWindow::SetDesignMessage(const QString& Text) { FDesignMessage = Text; }

void THTMLBaseFrameWindow::dropFrameSinks()
{
    // Clearing the list alone would free the sinks but leave their handlers on documents that may
    // still be alive.
    for (const auto& s : FFrameEventSinks) s->Deactivate();
    FFrameEventSinks.clear();
}

// ---- the write-back road ----

QByteArray THTMLBaseFrameWindow::ReadHTMLFromCodeEditor(const IPtr<IInterface>& Context, int Offset,
                                                        bool ReadOffsetText)
{
    const IPtr<IHtmUpdater> updater = Supports<IHtmUpdater>(Context);
    const IPtr<IOTAEditReader> reader = updater ? updater->CreateReader() : nullptr;
    if (!reader) return QByteArray();
    // Without ReadOffsetText the whole source is read and Offset plays no part; with it, just the
    // first Offset bytes are.
    if (!ReadOffsetText) return ReadFromEditReader(reader, 0);
    const IPtr<IOTAEditReader110> bytes = Supports<IOTAEditReader110>(reader);
    if (!bytes || Offset <= 0) return QByteArray();
    QByteArray out(Offset, Qt::Uninitialized);
    // The buffer may hold fewer bytes than asked for. Cutting to the number read keeps
    // uninitialised bytes out of the result.
    out.truncate(bytes->GetTextBytes(0, out.data(), Offset));
    return out;
}

QByteArray THTMLBaseFrameWindow::SaveWebBrowserToText(const QString& FileName, bool AsFragment,
                                                      const QByteArray& Prefix, int& CaretPos)
{
    // CaretPos counts from the start of the formatted text and leaves Prefix out; a caller that
    // wants a position in the whole text adds the prefix's size.
    return Prefix + FormattedBrowserText(FileName, AsFragment, CaretPos);
}

QByteArray THTMLBaseFrameWindow::FormattedBrowserText(const QString& FileName, bool AsFragment, int& CaretPos)
{
    CaretPos = 0;
    const THTMLDocument::Ptr doc = FWebBrowserEx1->Document();
    if (!doc) return QByteArray();
    // The marker's coming and going marks the document as changed, so the state is noted first and
    // a clean page is made clean again afterwards.
    const bool wasClean = !FWebBrowserEx1->Modified();
    QString html;
    // The caret marker goes where the browser's caret stands and comes out
    // again; the undo units never see it.
    try {
        TMarkupServices services(FWebBrowserEx1);
        bool marked = false;
        // Parses the marker, moves the insertion point to the caret and copies the marker there;
        // the chain stops at the first step that fails.
        doc->replay([&] {
            marked = kx::web::Succeeded(services.ParseStringOnly(kCaretMarker))
                     && kx::web::Succeeded(services.MoveInsertToCaret()) && kx::web::Succeeded(services.Copy());
        });
        // Leads to the handler below, which takes the page without a marker: a missing caret costs
        // the position, not the write-back.
        if (!marked) throw Exception(QStringLiteral("No caret to mark"));
        // The text must be taken between the copy above and the removal below, the one time the
        // marker stands in the document.
        html = withTitleAttributes(GetBrowserHTML(AsFragment), doc);
        TMarkupContext context;
        // The element to the right of the moved range's start is the marker itself, which is then
        // removed outside the undo units as well.
        if (kx::web::Succeeded(services.MovedStart()->Right(false, &context)) && context.Element)
            doc->replay([&] { context.Element->removeNode(true); });
    } catch (const std::exception&) {
        html = withTitleAttributes(GetBrowserHTML(AsFragment), doc);
    }
    if (wasClean) FWebBrowserEx1->ClearDirtyFlag();
    int caret = 0;
    const QByteArray formatted = FormatMarkup(FileName, html, doc->body(), caret);
    // A page that formats to nothing is never written over the source.
    static const QRegularExpression marker(QStringLiteral("<kest_caretpos\\s*>\\s*</kest_caretpos\\s*>"),
                                           QRegularExpression::CaseInsensitiveOption);
    // The marker is taken out before the test, since a page that holds nothing else is truly empty
    // and may format to nothing. The exception reaches LoadHTMLIntoCodeEditor before it has
    // touched the buffer.
    if (isBlank(formatted) && !QString(html).remove(marker).trimmed().isEmpty())
        throw Exception(QStringLiteral("The designer's page of %1 could not be formatted").arg(FileName));
    CaretPos = caret;
    return GetUTF8StringFromStream(formatted);
}

void THTMLBaseFrameWindow::LoadHTMLIntoCodeEditor(const IPtr<IInterface>& Context, bool ForceLoad, int Offset)
{
    // Reset on each call, so ViewClosed judges this write-back. The early returns below do not
    // count as failures.
    FLastWriteBackFailed = false;
    if (!FIsValidHTML) return;
    // ForceLoad skips the test for changes, but not the one for a valid page above.
    if (!ForceLoad && !BrowserModified()) return;
    const IPtr<IHtmUpdater> updater = Supports<IHtmUpdater>(Context);
    if (!updater) return;
    try {
        const IPtr<IOTASourceEditor> source = updater->GetSourceEditor();
        if (!source) return;
        const QString fileName = source->GetFileName();
        const IPtr<IOTAEditBuffer140> buffer = bufferOf(source);
        if (updater->GetReadOnly() || (buffer && buffer->GetIsReadOnly())) {
            // A refusal is thrown like any other failure: the handler below sets
            // FLastWriteBackFailed and the designer keeps its changes.
            if (MessageDlg(kx::designer::readOnlyBufferPrompt(fileName), mtConfirmation, mbYesNo) != mrYes)
                throw Exception(kx::designer::noFileWriterMessage(fileName));
            if (buffer) buffer->SetIsReadOnly(false);
        }
        const bool asFragment = IsDocumentFragment(updater);
        QByteArray prefix;
        // What stands before the html tag is not in the browser's text and is read back from the
        // source, without its trailing blanks. With no such offset the first Offset bytes are kept
        // just as they are.
        if (FHTMLTagOffset != 0) prefix = trimmedRight(ReadHTMLFromCodeEditor(Context, FHTMLTagOffset, true));
        else if (Offset > 0) prefix = ReadHTMLFromCodeEditor(Context, Offset, true);
        // The whole new text first; the buffer is replaced only once it
        // exists, in one undoable write.
        int caret = 0;
        // Formatting can throw, and at this point the old text is still whole in the buffer.
        const QString text = decodedAfter(prefix, FormattedBrowserText(fileName, asFragment, caret));
        const IPtr<IOTAEditReader> reader = updater->CreateReader();
        const qsizetype size = reader ? reader->GetSize() : 0;
        {
            // The braces end the writer's life here, so the edit is finished before the caret is
            // placed in the new text.
            const IPtr<IOTAEditWriter> writer = updater->CreateWriter();
            if (!writer) throw Exception(kx::designer::noFileWriterMessage(fileName));
            // Removes the old text from the start to its end, prefix included; this is why the new
            // text has to bring the prefix along.
            writer->DeleteTo(size);
            writer->Insert(text);
        }
        // The caret is counted in bytes from 0 and the position from 1. With a prefix of 40 bytes
        // and a caret at 12 this passes 53, and SetEditorCaretPos goes to byte 52.
        SetEditorCaretPos(fileName, int(prefix.size()) + caret + 1);
    } catch (const std::exception& e) {
        FLastWriteBackFailed = true;
        kx::HandleException(e);
    }
}

void THTMLBaseFrameWindow::SetEditorCaretPos(const QString& FileName, int Position)
{
    // The caret moves at most once per display, as Display sets the flag and the end of this
    // method clears it. The first write-back of the frame leaves the caret alone, since the count
    // is still 0.
    if (FViewDisplayed && FUpdateCount > 0) {
        try {
            const IPtr<IOTASourceEditor> editor = GetMarkupOTAEditor(FileName);
            const IPtr<IOTAEditView110> view =
                editor && editor->GetEditViewCount() > 0 ? Supports<IOTAEditView110>(editor->GetEditView(0)) : nullptr;
            if (view) {
                const TOTAEditPos pos = view->ByteOffsetToPos(std::max(Position - 1, 0));
                view->SetCursorPos(pos);
                // The view scrolls just when the caret's line is outside the visible rows.
                if (pos.Line < view->GetTopRow() || pos.Line > view->GetBottomRow()) view->SetTopRow(pos.Line);
            }
        } catch (const std::exception&) {
            // The caret stays where it was.
        }
    }
    // Reached after a swallowed exception too, so a failed attempt also uses up the display.
    ++FUpdateCount;
    FViewDisplayed = false;
}
