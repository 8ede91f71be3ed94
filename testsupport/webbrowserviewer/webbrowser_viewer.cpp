// Opens a page in the browser control in edit mode and shows it; with
// --shot FILE it writes the view to a picture once the document completes
// (and fails when the picture is blank); --user opens it in user mode.
#include "webbrowser/WebBrowserEx.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QTextBrowser>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString shot;
    bool user = false;
    if (args.size() >= 2 && args[0] == "--shot") {
        shot = args[1];
        args = args.mid(2);
    }
    if (!args.isEmpty() && args[0] == "--user") {
        user = true;
        args = args.mid(1);
    }
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: webbrowser_viewer [--shot FILE] [--user] PAGE\n");
        return 2;
    }
    TWebBrowserEx browser;
    browser.SetUserMode(user);
    QWidget* view = browser.Widget();
    view->resize(800, 600);
    view->setWindowTitle(QFileInfo(args[0]).fileName());
    int result = 0;
    browser.OnTitleChange = [view](TWebBrowserEx*, const QString& title) { view->setWindowTitle(title); };
    browser.OnNavigateError = [&](TWebBrowserEx*, const QString& url, int status, bool&) {
        std::fprintf(stderr, "cannot open %s (%d)\n", qPrintable(url), status);
        result = 1;
        app.quit();
    };
    browser.OnDocumentComplete = [&](TWebBrowserEx* b, const QString&) {
        if (shot.isEmpty()) return;
        // One turn more, so that the view has painted the document.
        QTimer::singleShot(0, view, [&, b] {
            b->View()->setFocus();
            QImage image = view->grab().toImage();
            bool blank = true;
            for (int y = 0; y < image.height() && blank; y += 4)
                for (int x = 0; x < image.width() && blank; x += 4) blank = image.pixel(x, y) == image.pixel(0, 0);
            if (blank || !image.save(shot)) result = 1;
            app.quit();
        });
    };
    view->show();
    browser.Navigate(QFileInfo(args[0]).absoluteFilePath());
    if (result) return result;
    const int rc = app.exec();
    return result ? result : rc;
}
