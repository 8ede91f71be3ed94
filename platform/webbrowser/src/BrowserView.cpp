// The painted view of the document.
#include "BrowserView.h"

#include "webbrowser/HTMLWriter.h"
#include "webbrowser/WebBrowserEx.h"

#include <QFile>

TWebBrowserView::TWebBrowserView()
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (browser_ && browser_->UserMode()) browser_->Navigate(url.toString());
    });
}

void TWebBrowserView::showDocument(const THTMLDocument& doc)
{
    setHtml(THTMLWriter::write(&doc, hdHTML5, true));
}

// Images and style sheets: local files under the base URL, nothing else.
QVariant TWebBrowserView::loadResource(int, const QUrl& name)
{
    if (!browser_) return QVariant();
    const QUrl local = browser_->ResolveLocal(name.toString());
    if (!local.isLocalFile()) return QVariant();
    QFile f(local.toLocalFile());
    if (!f.open(QIODevice::ReadOnly)) return QVariant();
    return f.read(16 << 20);
}
