// Journey: the Design view of an HTML page in the running host.  With every
// package loaded, a page opened in the main window's editor area has the
// view tabs "Code" and "Design"; the Design tab shows the page in the
// designer's browser control, what a person types there goes into the
// source when the code view comes to the front, and everything before the
// html start tag stays as it was.
#include "JourneyHost.h"

#include "hostdesign/DocumentModules.h"
#include "hostdesign/EditorSubViews.h"
#include "hostdesign/EditorViews.h"
#include "hostdesign/EditorWidget.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBrowser>

namespace journeys {
namespace {

bool waitUntil(const std::function<bool()>& Done)
{
    QDeadlineTimer deadline(20000);
    while (!Done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return Done();
}

void typeInto(QWidget* Widget, const QString& Text)
{
    for (const QChar c : Text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(Widget, &press);
    }
}

TEST(Journey, TheDesignTabOfAnHtmlPageShowsThePageAndTakesWhatIsTypedBackToTheCode)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    host.app().showMainWindow();

    const QByteArray doctype = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">";
    const QString file = work.filePath(QStringLiteral("index.html"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(doctype + "\n<html>\n<head><title>Start</title></head>\n<body>\n<p>Hello</p>\n</body>\n</html>\n");
    }
    const IPtr<TDocumentModule> module = kx::showModule(file);
    auto* tabs = dynamic_cast<kx::TEditorViewTabs*>(kx::editorArea()->currentWidget());
    ASSERT_TRUE(tabs) << "the page of the file has view tabs";
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Code"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Design"));
    ASSERT_EQ(tabs->TabOf(QStringLiteral("Kestrix.HTMLDesignerView")), 1);

    // A click on the Design tab: the page shows in the designer's browser
    // control, which takes what is typed.
    tabs->setCurrentIndex(1);
    auto* page = tabs->widget(1)->findChild<QTextBrowser*>();
    ASSERT_TRUE(page) << "the Design view shows the browser control";
    ASSERT_TRUE(waitUntil([&] { return page->toPlainText().contains(QStringLiteral("Hello")); }))
        << qPrintable(page->toPlainText());
    EXPECT_TRUE(page->isVisible());
    typeInto(page, QStringLiteral("Welcome "));
    ASSERT_TRUE(waitUntil([&] { return page->toPlainText().contains(QStringLiteral("Welcome")); }))
        << "the page is editable: " << qPrintable(page->toPlainText());
    EXPECT_EQ(module->Buffer()->Text().count(QStringLiteral("Welcome")), 0) << "nothing is written while designing";

    tabs->setCurrentIndex(0);
    const QString source = module->Buffer()->Text();
    EXPECT_TRUE(source.startsWith(QString::fromUtf8(doctype))) << qPrintable(source);
    EXPECT_TRUE(source.contains(QStringLiteral("Welcome"))) << qPrintable(source);
    EXPECT_TRUE(source.contains(QStringLiteral("<p>Hello</p>"))) << qPrintable(source);
    auto* code = dynamic_cast<TEditorWidget*>(tabs->CodeView());
    ASSERT_TRUE(code);
    code->Refresh();
    EXPECT_TRUE(code->toPlainText().contains(QStringLiteral("Welcome"))) << "the code view shows what was written";

    // Back in the Design view the page is the one written.
    tabs->setCurrentIndex(1);
    ASSERT_TRUE(waitUntil([&] { return page->toPlainText().contains(QStringLiteral("Welcome")); }));
    EXPECT_EQ(page->toPlainText().count(QStringLiteral("Welcome")), 1);
    tabs->setCurrentIndex(0);
    EXPECT_EQ(module->Buffer()->Text(), source) << "switching without an edit writes nothing";
    kx::closeAllModules();
}

} // namespace
} // namespace journeys
