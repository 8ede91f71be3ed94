// The view a person sees: the document painted through Qt's rich-text
// document.  Resources come from local files only; links are never
// followed by the view itself.
#pragma once

#include <QTextBrowser>

class TWebBrowserEx;
class THTMLDocument;

class TWebBrowserView : public QTextBrowser {
public:
    TWebBrowserView();
    void setBrowser(TWebBrowserEx* b) { browser_ = b; }
    void showDocument(const THTMLDocument& doc);
    QVariant loadResource(int type, const QUrl& name) override;

private:
    TWebBrowserEx* browser_ = nullptr;
};
