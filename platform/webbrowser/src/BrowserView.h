// The view a person sees: the document painted through Qt's rich-text
// document, with the box model's positioned boxes, the selected controls'
// handles and the caret drawn over it.  Resources come from local files
// only; links are never followed by the view itself.  Keys, clicks, focus
// and drops go to the control.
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

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dragLeaveEvent(QDragLeaveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    TWebBrowserEx* browser_ = nullptr;
    bool stale_ = false; // the document changed while the view was hidden
};
