// The painted view of the document and its input.
#include "BrowserView.h"

#include "webbrowser/HTMLWriter.h"
#include "webbrowser/WebBrowserEx.h"

#include <QFile>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>

// Shows the document in two layers: Qt's rich-text document drawn by QTextBrowser, and over it the
// marks that design mode needs, painted from the browser's layout. showDocument fills the first
// layer, at once when the view is visible and otherwise later, from showEvent by way of stale_. In
// user mode mouse presses go to Qt and a clicked link is passed to the browser; in design mode
// they select a control or place the caret. Keys, focus changes and drops are offered to the
// browser, and the handlers allow for browser_ being null.
TWebBrowserView::TWebBrowserView()
{
    // With both switches off QTextBrowser still emits anchorClicked but loads nothing, which
    // leaves the handler below to decide.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (browser_ && browser_->UserMode()) browser_->Navigate(url.toString());
    });
}

// A view nobody sees keeps its old picture until it is shown: the rich-text
// document of a large page costs far more to make than the page's parse.
void TWebBrowserView::showDocument(const THTMLDocument& doc)
{
    if (!isVisible()) {
        stale_ = true;
        return;
    }
    stale_ = false;
    setHtml(THTMLWriter::write(&doc, hdHTML5, true));
    viewport()->update();
}

void TWebBrowserView::showEvent(QShowEvent* e)
{
    QTextBrowser::showEvent(e);
    // Qt has already marked the view visible when this event arrives, so showDocument does the
    // work now and clears stale_.
    if (stale_ && browser_ && browser_->Document()) showDocument(*browser_->Document());
}

// Images and style sheets: local files under the base URL, nothing else.
QVariant TWebBrowserView::loadResource(int, const QUrl& name)
{
    if (!browser_) return QVariant();
    const QUrl local = browser_->ResolveLocal(name.toString());
    if (!local.isLocalFile()) return QVariant();
    QFile f(local.toLocalFile());
    if (!f.open(QIODevice::ReadOnly)) return QVariant();
    // Reads at most 16 << 20 = 16,777,216 bytes; a longer file is cut there.
    return f.read(16 << 20);
}

void TWebBrowserView::paintEvent(QPaintEvent* e)
{
    QTextBrowser::paintEvent(e);
    if (!browser_ || browser_->UserMode()) return;
    QPainter p(viewport());
    const THTMLLayout& layout = browser_->Layout();
    const QPoint scroll = browser_->BodyScroll();
    // Positioned boxes: a dotted outline.
    p.setPen(QPen(Qt::gray, 1, Qt::DotLine));
    for (THTMLElement* el : browser_->Document()->all())
        if (THTMLLayout::isPositioned(el) && layout.isShown(el)) p.drawRect(layout.rectOf(el).translated(-scroll));
    // Selected controls: eight handles each.
    p.setPen(Qt::black);
    auto controls = browser_->SelectionControls();
    for (int i = 0; controls && i < controls->length(); ++i) {
        const QRect r = layout.rectOf(controls->item(i)).translated(-scroll);
        // Three by three positions less the centre make the eight. drawRect with a 6 by 6
        // rectangle outlines 7 by 7 pixels, matching the fill: around x = 100 both cover 97 to
        // 103.
        for (int x : {r.left(), r.center().x(), r.right()})
            for (int y : {r.top(), r.center().y(), r.bottom()})
                if (x != r.center().x() || y != r.center().y())
                    p.fillRect(QRect(x - 3, y - 3, 7, 7), Qt::white), p.drawRect(QRect(x - 3, y - 3, 6, 6));
    }
    // The caret.
    auto caret = browser_->Caret();
    if (browser_->CaretVisible() && browser_->SelectionType() == stNone && caret && caret->IsPositioned()
        && hasFocus()) {
        const THTMLNode* at = caret->Container.get();
        // In a text node the layout gives the caret's box; in any other container the caret is a
        // line one pixel wide at the top left corner.
        QRect r = at->nodeType() == ntText ? layout.caretRect(at, caret->Offset)
                                           : QRect(layout.rectOf(at).topLeft(), QSize(1, THTMLLayout::kLineHeight));
        p.fillRect(r.translated(-scroll), Qt::black);
    }
}

void TWebBrowserView::keyPressEvent(QKeyEvent* e)
{
    // The browser has the first say; a key it does not take goes on to Qt.
    if (browser_ && browser_->KeyDown(e)) {
        viewport()->update();
        return;
    }
    QTextBrowser::keyPressEvent(e);
}

void TWebBrowserView::keyReleaseEvent(QKeyEvent* e)
{
    if (browser_) browser_->KeyUp(e);
    QTextBrowser::keyReleaseEvent(e);
}

void TWebBrowserView::mousePressEvent(QMouseEvent* e)
{
    if (!browser_ || browser_->UserMode()) {
        QTextBrowser::mousePressEvent(e);
        return;
    }
    const QPoint at = e->position().toPoint();
    // A click on a positioned box or a control selects it; else the caret goes there.
    THTMLElement* hit = browser_->elementFromPoint(at.x(), at.y());
    // Elements that cannot have children, such as images, are selected as controls. The body is
    // excluded even when positioned, or a click on empty ground would select it.
    if (hit && (THTMLLayout::isPositioned(hit) || !hit->canHaveChildren()) && !hit->isBody()) {
        browser_->SetControlSelection({hit});
    } else {
        auto dp = browser_->CreateDisplayPointer();
        if (kx::web::Succeeded(dp->MoveToPoint(at, COORD_SYSTEM_GLOBAL, nullptr, HT_OPT_AllowAfterEOL)))
            browser_->MoveCaretToPointer(dp->At.get());
    }
    setFocus();
    viewport()->update();
}

void TWebBrowserView::focusInEvent(QFocusEvent* e)
{
    if (browser_) browser_->FocusIn();
    QTextBrowser::focusInEvent(e);
}

void TWebBrowserView::focusOutEvent(QFocusEvent* e)
{
    if (browser_) browser_->FocusOut();
    QTextBrowser::focusOutEvent(e);
}

void TWebBrowserView::dragEnterEvent(QDragEnterEvent* e)
{
    if (browser_ && browser_->DropTarget()->DragEnter(e->mimeData(), e->position().toPoint()))
        e->acceptProposedAction();
}

void TWebBrowserView::dragMoveEvent(QDragMoveEvent* e)
{
    if (browser_ && browser_->DropTarget()->DragOver(e->mimeData(), e->position().toPoint())) e->acceptProposedAction();
}

void TWebBrowserView::dragLeaveEvent(QDragLeaveEvent*)
{
    if (browser_) browser_->DropTarget()->DragLeave();
}

void TWebBrowserView::dropEvent(QDropEvent* e)
{
    if (browser_ && browser_->DropTarget()->Drop(e->mimeData(), e->position().toPoint())) e->acceptProposedAction();
}
