// Journey: markup completion in the running host.  With every package
// loaded, the markup provider is one of the host's completion managers (the
// report lists it), and a person typing in an HTML editor page of the main
// window gets the element list after "<", narrows it by typing and takes
// the entry with Tab; ">" after an open tag types its end tag.  The
// style-sheet provider is registered beside it: ":" after a property name
// in a style sheet lists the property's values.
#include "JourneyHost.h"

#include "hostcore/Settings.h"
#include "hostdesign/EditorAPI.h"
#include "hostdesign/EditorViews.h"
#include "hostdesign/EditorWidget.h"
#include "hostdesign/HintwiseLoop.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTabWidget>
#include <QTemporaryDir>

namespace journeys {
namespace {

void press(QWidget* widget, int key, const QString& text)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &event);
}

void typeKeys(QWidget* widget, const QString& keys)
{
    for (const QChar c : keys) {
        if (c == u'\t') press(widget, Qt::Key_Tab, QStringLiteral("\t"));
        else press(widget, Qt::Key_unknown, QString(c));
    }
}

TEST(Journey, TypedTagNamesCompleteInAnHtmlEditorPage)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    EXPECT_TRUE(host.app().report(false).contains(QStringLiteral("\n  completion manager: Kestrix.Hintwise.HTML\n")))
        << "the markup provider is registered by its package";
    host.app().showMainWindow();

    const QString doctype = QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
                                           "\"http://www.w3.org/TR/html4/loose.dtd\">\n");
    const IPtr<TEditBuffer> buffer = kx::openEditor(work.filePath(QStringLiteral("index.html")),
                                                    doctype + QStringLiteral("<html><body>\n\n</body></html>\n"));
    auto* page = dynamic_cast<TEditorWidget*>(kx::editorArea()->currentWidget());
    ASSERT_TRUE(page) << "the editor page of the new file";
    page->View()->SetCursorPos({1, 3});

    typeKeys(page, QStringLiteral("<"));
    ASSERT_TRUE(kx::hintwiseListVisible()) << "\"<\" opens the element list";
    EXPECT_TRUE(kx::hintwiseEntries().contains(QStringLiteral("table")));
    typeKeys(page, QStringLiteral("ta"));
    EXPECT_EQ(kx::hintwiseSelectedText(), QStringLiteral("table"));
    typeKeys(page, QStringLiteral("\t"));
    const QStringList lines = buffer->Text().split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("<table"))) << qPrintable(lines[2]);
    EXPECT_TRUE(page->toPlainText().contains(QStringLiteral("<table"))) << "the page shows what was written";

    // ">" after an open tag types the end tag behind the caret.
    kx::hintwiseCancel();
    buffer->SetText(doctype + QStringLiteral("<html><body>\n\n</body></html>\n"));
    page->View()->SetCursorPos({1, 3});
    typeKeys(page, QStringLiteral("<p>"));
    EXPECT_EQ(buffer->Text().split(QLatin1Char('\n')).value(2), QStringLiteral("<p></p>"));
    EXPECT_EQ(page->View()->GetCursorPos(), (TOTAEditPos{4, 3}));
    kx::closeEditor(buffer);
}

TEST(Journey, PropertyValuesCompleteInAStyleSheetEditorPage)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    const QString report = host.app().report(false);
    EXPECT_TRUE(report.contains(QStringLiteral("\n  completion manager: Kestrix.Hintwise.HTML\n")));
    EXPECT_TRUE(report.contains(QStringLiteral("\n  completion manager: Kestrix.Hintwise.CSS\n")))
        << "the style-sheet provider is registered by the same package";
    // The package's start-up mapped ".config" to its XML schema, so the
    // markup provider takes web.config; a server-page mapping does not
    // count, so global.asax only once the settings list names it.
    IPtr<IOTAHintwiseManager> markup;
    for (const IPtr<IOTAHintwiseManager>& m : kx::hintwiseServices()->Managers())
        if (m && m->GetIDString() == QStringLiteral("Kestrix.Hintwise.HTML")) markup = m;
    ASSERT_TRUE(markup);
    EXPECT_TRUE(markup->HandlesFile(work.filePath(QStringLiteral("web.config"))));
    EXPECT_FALSE(markup->HandlesFile(work.filePath(QStringLiteral("global.asax"))));
    kx::SettingsStore::instance().setValue(rkBaseRegKey + QStringLiteral("\\Internet\\File Options\\HTML"),
                                           QStringLiteral("Extensions"),
                                           kx::SettingsValue::string(QStringLiteral("asax")));
    EXPECT_TRUE(markup->HandlesFile(work.filePath(QStringLiteral("global.asax"))));
    host.app().showMainWindow();

    const IPtr<TEditBuffer> buffer =
        kx::openEditor(work.filePath(QStringLiteral("site.css")), QStringLiteral("h1 {  }\n"));
    auto* page = dynamic_cast<TEditorWidget*>(kx::editorArea()->currentWidget());
    ASSERT_TRUE(page) << "the editor page of the new file";
    page->View()->SetCursorPos({6, 1});
    typeKeys(page, QStringLiteral("colo"));
    EXPECT_FALSE(kx::hintwiseListVisible()) << "letters do not open the list";
    typeKeys(page, QStringLiteral("r:"));
    ASSERT_TRUE(kx::hintwiseListVisible()) << "\":\" after a property lists its values";
    EXPECT_TRUE(kx::hintwiseEntries().contains(QStringLiteral("red")));
    typeKeys(page, QStringLiteral("red"));
    EXPECT_EQ(kx::hintwiseSelectedText(), QStringLiteral("red"));
    typeKeys(page, QStringLiteral("\t"));
    EXPECT_EQ(buffer->Text(), QStringLiteral("h1 { color:red; }\n"));
    EXPECT_TRUE(page->toPlainText().contains(QStringLiteral("color:red;"))) << "the page shows what was written";
    kx::closeEditor(buffer);
}

} // namespace
} // namespace journeys
