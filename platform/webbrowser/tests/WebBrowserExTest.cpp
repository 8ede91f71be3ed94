// The control: loading streams and files, ready states and events, user
// mode without network, modified flag, frames and undo units.
#include "webbrowser/WebBrowserEx.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <gtest/gtest.h>

using namespace kx::web;

namespace {
// Drives the browser control through loads, navigation, edits, frames and painting, with its
// callbacks appending to a string list that is then compared in order. The tree of a loaded page
// can be read at once, but completion, command updates and painting come through the event loop.
// This helper therefore runs the loop until a condition holds or ten seconds pass, and returns the
// condition's final value. Each case has its own control, and pages on disk live in a temporary
// folder.
bool waitFor(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

// A failed ASSERT leaves only this helper, so the calling test runs on without the file. The file
// is closed on return, and the page can be loaded straight after.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

TEST(WebBrowserEx, StreamLoadCompletesLater)
{
    TWebBrowserEx b;
    EXPECT_EQ(b.Document()->body()->innerHTML(), "");
    QStringList events;
    b.OnDocumentComplete = [&](TWebBrowserEx*, const QString& url) { events << "complete " + url; };
    b.OnTitleChange = [&](TWebBrowserEx*, const QString& t) { events << "title " + t; };
    QString html = QString::fromUtf8("<html><head><title>Caf\u00e9</title></head><body><p>x</p></body></html>");
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char*>(html.utf16()), html.size() * 2);
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    EXPECT_EQ(b.LoadFromStream(&stream), S_OK);
    // The tree is there at once; completion comes from the event loop.
    EXPECT_EQ(b.ReadyState(), READYSTATE_LOADING);
    EXPECT_EQ(b.Document()->body()->innerHTML(), "<P>x</P>");
    // No event loop has run since the load, so even the title change has not been reported yet.
    EXPECT_TRUE(events.isEmpty());
    ASSERT_TRUE(waitFor([&] { return b.ReadyState() == READYSTATE_COMPLETE; }));
    EXPECT_EQ(events, QStringList({QString::fromUtf8("title Caf\u00e9"), "complete about:blank"}));
    // Two loads in a row complete once, with the second document.
    events.clear();
    b.LoadFromString("<p>1</p>");
    b.LoadFromString("<p>2</p>");
    ASSERT_TRUE(waitFor([&] { return b.ReadyState() == READYSTATE_COMPLETE; }));
    // One more turn of the loop gives a second completion the chance to show up before the count.
    QCoreApplication::processEvents();
    EXPECT_EQ(events.filter("complete").size(), 1);
    EXPECT_EQ(b.Document()->body()->innerHTML(), "<P>2</P>");
    // A stream that is not text is refused and the document stays.
    QByteArray bad("\xFF\xFE<\0", 5);
    QBuffer badStream(&bad);
    badStream.open(QIODevice::ReadOnly);
    EXPECT_EQ(b.LoadFromStream(&badStream), E_NO_UNICODE_TRANSLATION);
    EXPECT_EQ(b.Document()->body()->innerHTML(), "<P>2</P>");
}

TEST(WebBrowserEx, NavigationIsLocalOnly)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("page.html"), "<html><head><title>Help</title></head><body><a href=other.html>o</a>"
                                         "<img src=pic.png></body></html>");
    writeFile(dir.filePath("pic.png"), "PNG");
    TWebBrowserEx b;
    b.SetUserMode(true);
    QStringList events;
    b.OnBeforeNavigate2 = [&](TWebBrowserEx*, const QString& url, bool& cancel) {
        events << "before " + url;
        cancel = url.contains("cancel");
    };
    b.OnNavigateError = [&](TWebBrowserEx*, const QString& url, int status, bool&) {
        events << QString("error %1 %2").arg(url).arg(status);
    };
    QString completed;
    b.OnDocumentComplete = [&](TWebBrowserEx*, const QString& url) {
        events << "complete";
        completed = url;
    };
    b.OnDownloadComplete = [&](TWebBrowserEx*) { events << "download"; };

    for (const char* remote : {"http://example.invalid/x.html", "https://example.invalid/", "ftp://h/f"}) {
        events.clear();
        b.Navigate(remote);
        // Both events are there when Navigate returns, without a turn of the event loop: the
        // handler is asked first, then the error is reported.
        EXPECT_EQ(events, QStringList({QString("before ") + remote,
                                       QString("error %1 %2").arg(remote).arg(kNavigateErrorNoNetwork)}));
    }
    events.clear();
    b.Navigate(dir.filePath("cancel.html"));
    // The file does not exist, yet no error follows: once the handler cancels, nothing tries to
    // open it.
    EXPECT_EQ(events, QStringList({"before " + dir.filePath("cancel.html")}));

    events.clear();
    b.Navigate(QUrl::fromLocalFile(dir.filePath("page.html")).toString());
    ASSERT_TRUE(waitFor([&] { return events.contains("complete"); }));
    EXPECT_EQ(b.Document()->title(), "Help");
    // mid(1) leaves out the "before" entry; the download is reported ahead of the completed
    // document.
    EXPECT_EQ(events.mid(1), QStringList({"download", "complete"}));
    EXPECT_EQ(completed, QUrl::fromLocalFile(dir.filePath("page.html")).toString()) << "the page's own address";
    EXPECT_EQ(b.LocationURL(), completed);
    // Relative addresses resolve against the page's folder, to local files only.
    EXPECT_EQ(b.ResolveLocal("pic.png"), QUrl::fromLocalFile(dir.filePath("pic.png")));
    EXPECT_TRUE(b.ResolveLocal("http://example.invalid/pic.png").isEmpty());
    // An address with two leading slashes names a host and not a folder, so it must not resolve to
    // a path.
    EXPECT_TRUE(b.ResolveLocal("//example.invalid/pic.png").isEmpty());
    // A local page written on Windows in the ANSI code page still opens.
    writeFile(dir.filePath("ansi.html"), "<body><p>caf\xe9</p></body>");
    events.clear();
    // The byte 0xE9 followed by "<" is not valid UTF-8, so the text can only come out right if the
    // loader falls back to the code page, where that byte is é.
    b.Navigate(dir.filePath("ansi.html"));
    EXPECT_EQ(b.Document()->body()->innerText(), QString::fromUtf8("caf\u00e9"));
    // A missing local file is a navigation error too.
    events.clear();
    b.Navigate(dir.filePath("missing.html"));
    EXPECT_EQ(events.last(), QString("error %1 404").arg(dir.filePath("missing.html")));
}

TEST(WebBrowserEx, ModifiedUpdateCommandsAndUndo)
{
    TWebBrowserEx b;
    b.LoadFromString("<body><p id=a>x</p></body>");
    EXPECT_FALSE(b.Modified());
    int updates = 0;
    b.OnUpdateCommands = [&](TWebBrowserEx*) { ++updates; };
    auto doc = b.Document();
    auto* p = doc->getElementsByTagName("p").front();
    TUndoManager& u = b.UndoManager();
    EXPECT_EQ(u.BeginUndoUnit("outer"), S_OK);
    p->setAttribute("title", "t");
    EXPECT_EQ(u.BeginUndoUnit("inner"), S_OK);
    p->setClassName("c");
    doc->body()->appendChild(doc->createElement("hr"));
    EXPECT_EQ(u.EndUndoUnit(), S_OK);
    EXPECT_EQ(u.Undo(), E_UNEXPECTED); // a unit is still open
    EXPECT_EQ(u.EndUndoUnit(), S_OK);
    EXPECT_EQ(u.EndUndoUnit(), E_UNEXPECTED); // unbalanced
    EXPECT_TRUE(b.Modified());
    // Several changes were made above, but the update is sent from the event loop and arrives as
    // one call.
    ASSERT_TRUE(waitFor([&] { return updates > 0; }));
    EXPECT_EQ(updates, 1);
    // Nested units count as one.
    EXPECT_EQ(u.UndoCount(), 1);
    EXPECT_EQ(u.UndoTitle(), "outer");
    const QString changed = doc->body()->innerHTML();
    EXPECT_EQ(u.Undo(), S_OK);
    EXPECT_EQ(doc->body()->innerHTML(), "<P id=a>x</P>");
    // The redo also puts the unit back on the undo side, where the second to last Undo of this
    // test finds it.
    EXPECT_EQ(u.Redo(), S_OK);
    EXPECT_EQ(doc->body()->innerHTML(), changed);
    // Changes with no unit open gather until the next undo.
    p->removeAttribute("title");
    p->removeNode(true);
    // The removed attribute and the removed node come back together, as one step.
    EXPECT_EQ(u.Undo(), S_OK);
    EXPECT_EQ(doc->body()->innerHTML(), changed);
    b.ClearDirtyFlag();
    EXPECT_FALSE(b.Modified());
    // Clearing the dirty flag left the history alone, so the outer unit can still be undone. That
    // undo is a change of its own and makes the control modified again.
    EXPECT_EQ(u.Undo(), S_OK);
    // Nothing is left to undo. S_FALSE is a success code, so a check for failure alone would not
    // notice it.
    EXPECT_EQ(u.Undo(), S_FALSE);
    EXPECT_TRUE(b.Modified());
}

TEST(WebBrowserEx, FramesModesAndReload)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("inner.html"), "<body><p>inside</p></body>");
    TWebBrowserEx b;
    // Set before the load, because the frame's relative address is resolved against this folder
    // while the page is loaded.
    b.SetBaseURL(dir.path());
    b.LoadFromString("<body><iframe src=inner.html></iframe><iframe src=http://example.invalid/></iframe></body>");
    ASSERT_EQ(b.Frames().size(), 2u);
    EXPECT_EQ(b.Frames()[0].Document->body()->innerHTML(), "<P>inside</P>");
    // The remote frame keeps its place in the list, with an empty document, so indexes still
    // follow the page.
    EXPECT_EQ(b.Frames()[1].Document->body()->innerHTML(), "");
    EXPECT_TRUE(b.Frames()[0].Document->body()->isContentEditable());
    b.SetUserMode(true);
    // User mode reaches the documents of frames that were loaded before the switch.
    EXPECT_FALSE(b.Frames()[0].Document->body()->isContentEditable());
    EXPECT_FALSE(b.Document()->body()->isContentEditable());
    QStringList events;
    b.OnBeforeDestroy = [&](TWebBrowserEx*) { events << "destroy"; };
    b.OnReloadDocument = [&](TWebBrowserEx*) { events << "reload"; };
    b.RecreateWnd();
    EXPECT_EQ(events, QStringList({"destroy", "reload"}));
    b.SetUseDivBlock(true);
    EXPECT_TRUE(b.UseDivBlock());
}

// The view makes its picture of the page only when it is seen: a hidden
// view keeps the old one, and showing it paints the current document.
TEST(WebBrowserEx, AHiddenViewPaintsThePageWhenShown)
{
    TWebBrowserEx b;
    ASSERT_TRUE(b.View());
    b.LoadFromString("<p>one</p>");
    ASSERT_TRUE(waitFor([&] { return b.ReadyState() == READYSTATE_COMPLETE; }));
    // A further turn of the loop lets any late painting happen first; without it, the check that
    // the hidden view lacks the text could pass too early.
    QCoreApplication::processEvents();
    EXPECT_FALSE(b.View()->toPlainText().contains("one"));
    b.Widget()->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(b.View()->toPlainText().contains("one")) << b.View()->toPlainText().toStdString();
    // While it is seen, it follows the document.
    b.LoadFromString("<p>two</p>");
    // Waits for the text and not for the ready state, as the view may catch up after the load is
    // complete.
    ASSERT_TRUE(waitFor([&] { return b.View()->toPlainText().contains("two"); }));
    b.Widget()->hide();
}
