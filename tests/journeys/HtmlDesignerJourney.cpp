// Journey: the Design view of an HTML page in the running host.  With every
// package loaded, a page opened in the main window's editor area has the
// view tabs "Code" and "Design"; the Design tab shows the page in the
// designer's browser control, what a person types there goes into the
// source when the code view comes to the front, and everything before the
// html start tag stays as it was.
#include "JourneyHost.h"
#include "JourneySteps.h"
#include "JourneyUI.h"

#include "hostcontrols/InspListBox.h"
#include "hostcore/HostEvents.h"
#include "hostcore/PackageLoader.h"
#include "hostcore/Registrations.h"
#include "hostcore/Settings.h"
#include "hostdesign/DocumentModules.h"
#include "hostdesign/EditorAPI.h"
#include "hostdesign/EditorSubViews.h"
#include "hostdesign/EditorViews.h"
#include "hostdesign/EditorWidget.h"
#include "hostdesign/Faultwise.h"
#include "hostdesign/FileOpenHandlers.h"
#include "hostdesign/Gallery.h"
#include "hostdesign/IDEToolbarForm.h"
#include "hostdesign/MainMenu.h"
#include "hostdesign/ObjectInspector.h"
#include "hostdesign/ProjectAPI.h"
#include "hostdesign/PropInspPages.h"
#include "hostdesign/ToolBars.h"
#include "hostdesign/ToolPalette.h"
#include "loom/Actions.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBrowser>

namespace journeys {
namespace {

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
    const IPtr<TDocumentModule> module = openModuleWithFileMenu(host, file);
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

TEST(Journey, EditPasteInTheDesignTabTakesTheClipboardsMarkupAndKeepsThePagesOneForm)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    host.app().showMainWindow();
    const QString file = work.filePath(QStringLiteral("paste.html"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html>\n<head><title>Paste</title></head>\n<body>\n<form "
                "id=\"f1\"><p>Hello</p></form>\n</body>\n</html>\n");
    }
    const IPtr<TDocumentModule> module = openModuleWithFileMenu(host, file);
    auto* tabs = dynamic_cast<kx::TEditorViewTabs*>(kx::editorArea()->currentWidget());
    ASSERT_TRUE(tabs);
    tabs->setCurrentIndex(tabs->TabOf(QStringLiteral("Kestrix.HTMLDesignerView")));
    auto* page = tabs->currentWidget()->findChild<QTextBrowser*>();
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitUntil([&] { return page->toPlainText().contains(QStringLiteral("Hello")); }));

    // A click after "Hello" puts the caret there; Edit > Paste pastes the
    // clipboard's markup, whose form gives up its tags to the page's form.
    const QPoint at(200, 18);
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(at), page->viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(page->viewport(), &click);
    auto* data = new QMimeData;
    data->setHtml(QStringLiteral("<form id=\"f2\"><b>Привет pasted</b></form>"));
    data->setText(QStringLiteral("Привет pasted"));
    QApplication::clipboard()->setMimeData(data);
    ASSERT_TRUE(host.click(QStringLiteral("EditPasteItem")));
    ASSERT_TRUE(waitUntil([&] { return page->toPlainText().contains(QStringLiteral("Привет pasted")); }))
        << qPrintable(page->toPlainText());

    tabs->setCurrentIndex(0);
    const QString source = module->Buffer()->Text();
    EXPECT_TRUE(source.contains(QStringLiteral("<b>Привет pasted</b>"))) << qPrintable(source);
    EXPECT_EQ(source.count(QStringLiteral("<form"), Qt::CaseInsensitive), 1) << qPrintable(source);
    EXPECT_FALSE(source.contains(QStringLiteral("f2"))) << qPrintable(source);
    QApplication::clipboard()->clear();
    kx::closeAllModules();
}

void clickAt(QTextBrowser* Page, QPoint At)
{
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(At), Page->viewport()->mapToGlobal(QPointF(At)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Page->viewport(), &click);
}

TEST(Journey, CtrlArrowMovesAPositionedControlInTheDesignTabEditUndoTakesItBackAndInsertSwitchesToOverwrite)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    host.app().showMainWindow();
    const QString file = work.filePath(QStringLiteral("grid.html"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html>\n<head><title>Grid</title></head>\n<body ms_positioning=\"GridLayout\">\n<p>Hello</p>\n"
                "<input id=\"box\" style=\"position: absolute; left: 40px; top: 60px; width: 60px; height: 20px\">\n"
                "</body>\n</html>\n");
    }
    const IPtr<TDocumentModule> module = openModuleWithFileMenu(host, file);
    auto* tabs = dynamic_cast<kx::TEditorViewTabs*>(kx::editorArea()->currentWidget());
    ASSERT_TRUE(tabs);
    const int design = tabs->TabOf(QStringLiteral("Kestrix.HTMLDesignerView"));
    tabs->setCurrentIndex(design);
    auto* page = tabs->currentWidget()->findChild<QTextBrowser*>();
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitUntil([&] { return page->toPlainText().contains(QStringLiteral("Hello")); }));
    const auto sourceAfterDesign = [&] {
        tabs->setCurrentIndex(0);
        const QString source = module->Buffer()->Text();
        tabs->setCurrentIndex(design);
        host.idle();
        return source;
    };

    // A click on the control selects it; Ctrl+Right moves it one pixel.
    clickAt(page, QPoint(60, 75));
    pressKey(page, Qt::Key_Right, Qt::ControlModifier);
    QString source = sourceAfterDesign();
    EXPECT_TRUE(source.contains(QStringLiteral("left: 41px"), Qt::CaseInsensitive)) << qPrintable(source);
    EXPECT_TRUE(source.contains(QStringLiteral("top: 60px"), Qt::CaseInsensitive)) << qPrintable(source);

    // Edit > Undo takes the move back.
    page = tabs->currentWidget()->findChild<QTextBrowser*>();
    ASSERT_TRUE(waitUntil([&] { return page->toPlainText().contains(QStringLiteral("Hello")); }));
    clickAt(page, QPoint(60, 75));
    pressKey(page, Qt::Key_Right, Qt::ControlModifier);
    ASSERT_TRUE(host.click(QStringLiteral("EditUndoItem")));
    source = sourceAfterDesign();
    EXPECT_TRUE(source.contains(QStringLiteral("left: 41px"), Qt::CaseInsensitive))
        << "the first move was written back: " << qPrintable(source);
    EXPECT_FALSE(source.contains(QStringLiteral("left: 42px"), Qt::CaseInsensitive)) << qPrintable(source);

    // Insert switches the editors to overwrite: what is typed replaces text.
    ASSERT_TRUE(kx::editorEnvironmentOptions().InsertMode);
    page = tabs->currentWidget()->findChild<QTextBrowser*>();
    ASSERT_TRUE(waitUntil([&] { return page->toPlainText().contains(QStringLiteral("Hello")); }));
    clickAt(page, QPoint(200, 18));
    for (int i = 0; i < 5; ++i) pressKey(page, Qt::Key_Left);
    pressKey(page, Qt::Key_Insert);
    EXPECT_FALSE(kx::editorEnvironmentOptions().InsertMode);
    pressKey(page, Qt::Key_J, Qt::ShiftModifier, QStringLiteral("J"));
    source = sourceAfterDesign();
    EXPECT_TRUE(source.contains(QStringLiteral("<p>Jello</p>"))) << qPrintable(source);
    page = tabs->currentWidget()->findChild<QTextBrowser*>();
    pressKey(page, Qt::Key_Insert);
    EXPECT_TRUE(kx::editorEnvironmentOptions().InsertMode);
    kx::closeAllModules();
}

// A person clicks a control in the Design tab: the host's object inspector
// names it in its instance list and shows the attributes of its tag; they
// pick the "title" row, type a value and press Enter, and the page's source
// gets the attribute.
TEST(Journey, SelectingAControlInTheDesignTabShowsItsAttributesInTheObjectInspectorAndAValueTypedThereReachesThePage)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    host.app().showMainWindow();
    const QString file = work.filePath(QStringLiteral("inspect.html"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html>\n<head><title>Inspect</title></head>\n<body ms_positioning=\"GridLayout\">\n<p>Hello</p>\n"
                "<input id=\"box\" style=\"position: absolute; left: 40px; top: 60px; width: 60px; height: 20px\">\n"
                "</body>\n</html>\n");
    }
    // View > Object Inspector: the host's inspector shows what the page selects.
    TObjectInspector* inspector = showObjectInspector(host);
    ASSERT_TRUE(inspector);
    const IPtr<TDocumentModule> module = openModuleWithFileMenu(host, file);
    auto* tabs = dynamic_cast<kx::TEditorViewTabs*>(kx::editorArea()->currentWidget());
    ASSERT_TRUE(tabs);
    const int design = tabs->TabOf(QStringLiteral("Kestrix.HTMLDesignerView"));
    tabs->setCurrentIndex(design);
    auto* page = tabs->currentWidget()->findChild<QTextBrowser*>();
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitUntil([&] { return page->toPlainText().contains(QStringLiteral("Hello")); }));

    clickAt(page, QPoint(60, 75));
    const auto shown = [] {
        const auto list = Supports<IOTAPropInspInstanceList>(kx::PropInspServices()->GetSelection());
        return list ? list->GetActiveName() : QString();
    };
    // The instance list reads the designer's current element at once; the
    // rows come with the designer's next selection update, so a person waits
    // for the rows.
    TInspectorRows& rows = inspector->Rows();
    ASSERT_TRUE(waitUntil([&] {
        return shown() == QStringLiteral("box")
               && rowNames(rows).contains(QStringLiteral("maxlength"), Qt::CaseInsensitive);
    })) << qPrintable(shown())
        << ' ' << qPrintable(rowNames(rows).join(u' '));
    const auto list = Supports<IOTAPropInspInstanceList>(kx::PropInspServices()->GetSelection());
    EXPECT_EQ(list->GetActiveValue(), QStringLiteral("<INPUT>"));
    EXPECT_EQ(list->GetDropDownName(0), QStringLiteral("DOCUMENT"));
    const QStringList names = rowNames(rows);
    const int title = rows.Find(QStringLiteral("title"));
    ASSERT_GE(title, 0) << qPrintable(names.join(u' '));
    // The input's type is shown and cannot be changed here.
    const int type = rows.Find(QStringLiteral("type"));
    ASSERT_GE(type, 0);
    EXPECT_TRUE(rows.Attributes(type).contains(paReadOnly));

    inspector->List()->SetItemIndex(title);
    inspector->List()->OnSelect(title);
    inspector->ValueEdit()->setText(QStringLiteral("Volume knob"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(inspector->ValueEdit(), &enter);
    EXPECT_EQ(inspector->ErrorText(), QString());
    tabs->setCurrentIndex(0);
    const QString source = module->Buffer()->Text();
    EXPECT_TRUE(source.contains(QStringLiteral("title=\"Volume knob\""))) << qPrintable(source);
    EXPECT_TRUE(source.contains(QStringLiteral("<title>Inspect</title>"))) << qPrintable(source);
    kx::PropInspServices()->SetSelection(nullptr);
    kx::closeAllModules();
    EXPECT_EQ(host.errors(), QStringList());
}

// The button of a host tool bar whose action has that caption.
TToolButton* buttonOf(const QString& Bar, const QString& Caption)
{
    TToolBar* bar = kx::HostToolBar(Bar);
    for (int i = 0; bar && i < bar->ButtonCount(); ++i)
        if (TAction* a = bar->Buttons(i)->Action(); a && a->Caption() == Caption) return bar->Buttons(i);
    return nullptr;
}

// A person presses a tool bar button: the action runs when it is enabled.
bool press(JourneyHost& Host, TToolButton* Button)
{
    if (!Button || !Button->Action()) return false;
    Host.idle();
    return Button->Action()->Enabled() && Button->Action()->Execute();
}

TEST(Journey, TheDesignTabsToolBarsAndMenusFormatThePageAndTheCodeGetsIt)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    host.app().showMainWindow();
    const QString file = work.filePath(QStringLiteral("format.html"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html>\n<head><title>Format</title></head>\n<body>\n<p>Hello</p>\n</body>\n</html>\n");
    }
    const IPtr<TDocumentModule> module = openModuleWithFileMenu(host, file);
    auto* tabs = dynamic_cast<kx::TEditorViewTabs*>(kx::editorArea()->currentWidget());
    ASSERT_TRUE(tabs);
    // The page opens in its Design tab; the person clicks its Code tab.
    tabs->setCurrentIndex(0);
    // While the code view shows, the designer's menus and bars are away.
    EXPECT_FALSE(host.menuItem(QStringLiteral("HTMLFormatMenu")));
    ASSERT_TRUE(kx::HostToolBar(QStringLiteral("HTMLFormatToolBar"))) << "the bars are the host's";
    EXPECT_FALSE(kx::HostToolBar(QStringLiteral("HTMLFormatToolBar"))->Visible);

    tabs->setCurrentIndex(1);
    auto* page = tabs->widget(1)->findChild<QTextBrowser*>();
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitUntil([&] { return page->toPlainText().contains(QStringLiteral("Hello")); }));
    for (const char* bar : {"HTMLDesignToolBar", "HTMLFormatToolBar", "HTMLTableToolBar"})
        EXPECT_TRUE(kx::HostToolBar(QString::fromLatin1(bar))->Visible) << bar;
    for (const char* menu : {"HTMLFormatMenu", "HTMLTableMenu", "HTMLInsertMenu"})
        EXPECT_TRUE(host.menuItem(QString::fromLatin1(menu))) << menu;

    // The person selects the page's text, presses Bold, picks Format >
    // Font > Italic and chooses the font size 5.
    QKeyEvent selectAll(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(page, &selectAll);
    TToolButton* bold = buttonOf(QStringLiteral("HTMLFormatToolBar"), QStringLiteral("Bold"));
    ASSERT_TRUE(bold);
    ASSERT_TRUE(press(host, bold));
    host.idle();
    EXPECT_TRUE(bold->Action()->Checked()) << "the button shows the selection bold";
    ASSERT_TRUE(host.click(QStringLiteral("WebBrowserItalic1Item")));
    TComboBoxEx* size = nullptr;
    TToolBar* format = kx::HostToolBar(QStringLiteral("HTMLFormatToolBar"));
    for (int i = 0; i < format->ButtonCount(); ++i)
        if (auto* c = dynamic_cast<TComboBoxEx*>(format->Buttons(i)->Control());
            c && c->Name() == QStringLiteral("FontSizeCombo"))
            size = c;
    ASSERT_TRUE(size);
    host.idle();
    EXPECT_TRUE(size->Enabled());
    size->Select(4);
    // A font name typed that names no item: Enter sends nothing.
    for (int i = 0; i < format->ButtonCount(); ++i)
        if (auto* c = dynamic_cast<TComboBoxEx*>(format->Buttons(i)->Control());
            c && c->Name() == QStringLiteral("FontNameCombo")) {
            c->SetText(QStringLiteral("No Such Face"));
            c->KeyDown(Qt::Key_Return);
        }
    // Underline, then taken back with Ctrl+Z in the page.
    ASSERT_TRUE(press(host, buttonOf(QStringLiteral("HTMLFormatToolBar"), QStringLiteral("Underline"))));
    QKeyEvent undo(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier, QStringLiteral("z"));
    QCoreApplication::sendEvent(page, &undo);

    tabs->setCurrentIndex(0);
    const QString source = module->Buffer()->Text();
    EXPECT_TRUE(source.contains(QStringLiteral("<strong>"), Qt::CaseInsensitive)) << qPrintable(source);
    EXPECT_TRUE(source.contains(QStringLiteral("<em>"), Qt::CaseInsensitive)) << qPrintable(source);
    EXPECT_TRUE(source.contains(QStringLiteral("size=\"5\""), Qt::CaseInsensitive)) << qPrintable(source);
    EXPECT_FALSE(source.contains(QStringLiteral("<u>"), Qt::CaseInsensitive)) << "undone: " << qPrintable(source);
    EXPECT_TRUE(source.contains(QStringLiteral("Hello"))) << "nothing lost";
    EXPECT_FALSE(source.contains(QStringLiteral("No Such Face")));
    EXPECT_TRUE(source.contains(QStringLiteral("<title>Format</title>"), Qt::CaseInsensitive)) << qPrintable(source);
    EXPECT_FALSE(host.menuItem(QStringLiteral("HTMLFormatMenu"))) << "the menus went with the Design tab";
    EXPECT_FALSE(kx::HostToolBar(QStringLiteral("HTMLFormatToolBar"))->Visible);
    kx::closeAllModules();
}

TEST(Journey, FormatDocumentFormatsTheCodeButLeavesAPageWithAnOpenCommentAlone)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    host.app().showMainWindow();
    const QByteArray broken = "<html><body><p>one</p><!-- open\n<p>two</p></body></html>\n";
    const QString brokenFile = work.filePath(QStringLiteral("broken.html"));
    const QString cleanFile = work.filePath(QStringLiteral("clean.html"));
    for (const auto& [name, text] :
         {std::pair{brokenFile, broken},
          std::pair{cleanFile, QByteArray("<html><body><p>one</p><p>two</p></body></html>\n")}}) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    const IPtr<TDocumentModule> brokenModule = openModuleWithFileMenu(host, brokenFile);
    // Each page opens in its Design tab; the person clicks its Code tab.
    ASSERT_TRUE(frontTabs());
    frontTabs()->setCurrentIndex(0);
    const QString before = brokenModule->Buffer()->Text();
    ASSERT_TRUE(host.click(QStringLiteral("FormatDocumentMenuItem")));
    EXPECT_EQ(brokenModule->Buffer()->Text(), before) << "nothing after the open comment is lost";

    const IPtr<TDocumentModule> cleanModule = openModuleWithFileMenu(host, cleanFile);
    ASSERT_TRUE(frontTabs());
    frontTabs()->setCurrentIndex(0);
    ASSERT_TRUE(host.click(QStringLiteral("FormatDocumentMenuItem")));
    const QString formatted = cleanModule->Buffer()->Text();
    EXPECT_NE(formatted, QStringLiteral("<html><body><p>one</p><p>two</p></body></html>\n"));
    EXPECT_TRUE(formatted.contains(QStringLiteral("two")));
    EXPECT_GE(formatted.count(u'\n'), 3) << qPrintable(formatted);
    kx::closeAllModules();
}

} // namespace
} // namespace journeys

namespace journeys {

// The designer's module handlers in the running host: the open dialog's
// "Web Files" filter opens a page through the designer's open handler, the
// gauntlet gives the page its handlers (the code and Design tabs, folding
// regions while the folding option is on, error marks), and the host's
// report lists what the package registered.  Unloaded alone while the host
// runs, the package runs its tear-down first: the loader takes nothing
// away, a page still open keeps no handler of it, and loaded again it
// serves pages as before.  At shutdown the tear-down runs when the main
// form goes, before the package is finalized.
TEST(Journey, TheDesignerServesHtmlPagesAndUnloadedAloneLeavesNothingBehind)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString optionsKey = rkBaseRegKey + QStringLiteral("\\HTMLDesigner\\General");
    kx::SettingsStore::instance().setValue(optionsKey, QStringLiteral("HTMLCodeFolding"),
                                           kx::SettingsValue::integerValue(1));
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    host.app().showMainWindow();
    const QString package = QStringLiteral("webpagedesigner");
    const auto registered = [&] {
        QStringList l;
        for (const kx::Registration& r : kx::registrationsOf(package)) l << r.kind + QLatin1Char(' ') + r.name;
        return l;
    };
    const QStringList handlers{QStringLiteral("module handler THtmGauntletHandler"),
                               QStringLiteral("module handler TBaseHtmGauntletHandler"),
                               QStringLiteral("file open handler TWebFilesOpenHandler")};
    for (const QString& h : handlers) EXPECT_TRUE(registered().contains(h)) << qPrintable(h);
    const QString report = host.app().report(false);
    EXPECT_TRUE(report.contains(QStringLiteral("THtmGauntletHandler"))) << "the report lists the package's handlers";
    EXPECT_TRUE(report.contains(QStringLiteral("TWebFilesOpenHandler")));
    const QString webFilter =
        QStringLiteral("Web Files (*.html;*.htm;*.css;*.js;*.xml;*.xslt)|*.html;*.htm;*.js;*.css;*.xml;*.xslt");
    EXPECT_TRUE(kx::fileOpenFilters(false).contains(webFilter));

    const auto writeFile = [&](const QString& Name, const QByteArray& Text) {
        const QString file = work.filePath(Name);
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Text);
        return file;
    };
    const QString page =
        writeFile(QStringLiteral("Index.HTM"), "<html>\n<body>\n<p>\n  <foo>x</foo>\n</p>\n</body>\n</html>\n");
    {
        const IPtr<TDocumentModule> module(dynamic_cast<TDocumentModule*>(kx::openFileWithHandlers(page, true).get()));
        ASSERT_TRUE(module) << "the designer's open handler opened the page";
        auto* tabs = dynamic_cast<kx::TEditorViewTabs*>(kx::editorArea()->currentWidget());
        ASSERT_TRUE(tabs);
        ASSERT_EQ(tabs->count(), 2);
        EXPECT_EQ(tabs->tabText(1), QStringLiteral("Design"));
        EXPECT_EQ(tabs->currentIndex(), 1) << "opened in the option's default view, the designer";
        EXPECT_TRUE(kx::moduleRegions(module.get()).isEmpty()) << "nothing is parsed while the Design view shows";
        tabs->setCurrentIndex(0);
        const TOTARegions folds = kx::moduleRegions(module.get());
        ASSERT_EQ(folds.size(), 4) << "html, body, p and foo";
        EXPECT_EQ(folds.first().Start.Line, 1);
        kx::refreshModuleErrorMarks(module.get());
        const QMap<int, TOTAErrors> marks = kx::errorMarks(module->Buffer().get());
        ASSERT_EQ(marks.keys(), QList<int>{4});
        EXPECT_EQ(marks[4].first().Text, QStringLiteral("The element <foo> is not supported within the active schema"));
    }
    kx::closeAllModules();

    // Another markup file stays open (without the Design tab) while the
    // package goes.
    const IPtr<TDocumentModule> kept = kx::openModule(writeFile(QStringLiteral("t.xsl"), "<a>\n<b>x</b>\n</a>\n"));
    ASSERT_EQ(kx::moduleRegions(kept.get()).size(), 2);
    const auto snippets = [] {
        return kx::PaletteServices()->GetBaseGroup()->FindItemGroupByIDString(QStringLiteral("HtmlSnippletsGroup"));
    };
    EXPECT_TRUE(snippets()) << "the palette's HTML Elements came with the main form";
    kx::PackageLoader* loader = kx::PackageLoader::host();
    ASSERT_TRUE(loader);
    QString error;
    ASSERT_TRUE(kx::UnloadPackage(loader->handleOf(package), &error)) << qPrintable(error);
    for (const QString& w : loader->warnings()) EXPECT_FALSE(w.contains(package)) << qPrintable(w);
    EXPECT_EQ(registered(), QStringList());
    EXPECT_FALSE(snippets()) << "the package took its palette group with it";
    EXPECT_FALSE(kx::fileOpenFilters(false).contains(webFilter));
    EXPECT_TRUE(kept->ModuleHandlers().isEmpty()) << "the open file keeps no handler of the package";
    EXPECT_TRUE(kx::moduleRegions(kept.get()).isEmpty());
    kx::closeAllModules();
    openModuleWithFileMenu(host, page);
    EXPECT_FALSE(dynamic_cast<kx::TEditorViewTabs*>(kx::editorArea()->currentWidget()))
        << "no Design tab without the package";
    kx::closeAllModules();

    // Loaded again, it serves pages as before.
    ASSERT_NE(kx::LoadPackage(QDir(JourneyHost::packageFolder()).filePath(package + QStringLiteral(".so")), &error),
              kx::PackageHandle(0))
        << qPrintable(error);
    for (const QString& h : handlers) EXPECT_TRUE(registered().contains(h)) << qPrintable(h);
    EXPECT_TRUE(snippets()) << "loaded while the main form is up, the package puts its group back";
    {
        const IPtr<TDocumentModule> module = openModuleWithFileMenu(host, page);
        EXPECT_EQ(kx::moduleErrorProviders(module.get()).size(), 1);
        auto* tabs = dynamic_cast<kx::TEditorViewTabs*>(kx::editorArea()->currentWidget());
        ASSERT_TRUE(tabs);
        EXPECT_EQ(tabs->count(), 2);
    }
    kx::closeAllModules();

    // Shutdown: the main form goes first, and with it what the package
    // registered but the gallery's items and the tag editor's desktop
    // class, which its finalization takes; the loader is left nothing.
    kx::mainFormDestroyed();
    EXPECT_FALSE(snippets());
    const QStringList stays = registered();
    EXPECT_EQ(stays.filter(QStringLiteral("gallery ")).size(), 10) << qPrintable(stays.join(QStringLiteral(", ")));
    EXPECT_EQ(stays.size(), 11) << qPrintable(stays.join(QStringLiteral(", ")));
    EXPECT_TRUE(stays.contains(QStringLiteral("view TagEditorFrm")));
    host.app().stop();
    for (const QString& w : host.app().warnings()) EXPECT_FALSE(w.contains(package)) << qPrintable(w);
    kx::SettingsStore::instance().deleteValue(optionsKey, QStringLiteral("HTMLCodeFolding"));
}

namespace {

// The table page open in its Design tab with the tag editor shown (View >
// Tag Editor) and the first cell clicked: the tag editor shows the cell.
struct TableInTagEditor {
    IPtr<TDocumentModule> module;
    kx::TEditorViewTabs* tabs = nullptr;
    QTextBrowser* page = nullptr;
    TEditorWidget* tagEditor = nullptr;
};

::testing::AssertionResult openTableInTagEditor(JourneyHost& Host, const QString& Dir, TableInTagEditor& Out)
{
    const QString file = Dir + QStringLiteral("/table.html");
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly)) return ::testing::AssertionFailure() << "cannot write " << qPrintable(file);
        f.write("<html>\n<head><title>Table</title></head>\n<body>\n<table "
                "border=\"1\">\n<tr><td>Cellone</td><td>Celltwo</td></tr>\n"
                "</table>\n<p>After</p>\n</body>\n</html>\n");
    }
    Out.module = openModuleWithFileMenu(Host, file);
    Out.tabs = dynamic_cast<kx::TEditorViewTabs*>(kx::editorArea()->currentWidget());
    if (!Out.tabs) return ::testing::AssertionFailure() << "the page has no view tabs";
    Out.tabs->setCurrentIndex(Out.tabs->TabOf(QStringLiteral("Kestrix.HTMLDesignerView")));
    Out.page = Out.tabs->currentWidget()->findChild<QTextBrowser*>();
    if (!Out.page) return ::testing::AssertionFailure() << "the Design tab shows no page";
    QTextBrowser* page = Out.page;
    if (!waitUntil([&] { return page->toPlainText().contains(QStringLiteral("Cellone")); }))
        return ::testing::AssertionFailure() << "the Design tab does not show the table";

    // View > Tag Editor opens the tag editor below the page.
    if (!Host.click(QStringLiteral("HTMLShowTagEditorActionItem")))
        return ::testing::AssertionFailure() << "View > Tag Editor cannot be clicked";
    Out.tagEditor = Out.tabs->currentWidget()->findChild<TEditorWidget*>(QStringLiteral("HTMLTagEditor"));
    if (!Out.tagEditor) return ::testing::AssertionFailure() << "the tag editor does not dock into the Design view";
    TEditorWidget* tagEditor = Out.tagEditor;
    if (!waitUntil([&] { return tagEditor->isVisible(); }))
        return ::testing::AssertionFailure() << "the tag editor stays hidden";

    // A click into the first cell: the tag editor shows the cell.
    clickAt(page, page->cursorRect(page->document()->find(QStringLiteral("Cellone"))).center());
    if (!waitUntil([&] {
            tagEditor->Refresh();
            return tagEditor->toPlainText().contains(QStringLiteral("<td>Cellone</td>"));
        }))
        return ::testing::AssertionFailure() << "the tag editor shows " << qPrintable(tagEditor->toPlainText());
    return ::testing::AssertionSuccess();
}

// The person clicks into a widget: its window becomes the active one and
// the widget gets the keyboard focus.
bool focusInto(QWidget* Widget)
{
    Widget->window()->activateWindow();
    Widget->setFocus(Qt::MouseFocusReason);
    return waitUntil([&] { return QApplication::focusWidget() == Widget; });
}

TEST(Journey, TheTagEditorShowsTheClickedCellAndWhatIsTypedThereReachesThePage)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    host.app().showMainWindow();
    TableInTagEditor shown;
    ASSERT_TRUE(openTableInTagEditor(host, work.path(), shown));
    const IPtr<TDocumentModule> module = shown.module;
    kx::TEditorViewTabs* tabs = shown.tabs;
    QTextBrowser* page = shown.page;
    TEditorWidget* tagEditor = shown.tagEditor;

    // The person types into the tag editor, inside the cell's text.
    tagEditor->setFocus();
    for (int i = 0; i < 4; ++i) pressKey(tagEditor, Qt::Key_Right);
    typeInto(tagEditor, QStringLiteral("Big"));
    ASSERT_TRUE(waitUntil([&] { return page->toPlainText().contains(QStringLiteral("BigCellone")); }))
        << "the page shows the edit at once: " << qPrintable(page->toPlainText());

    // The code view gets the page with the edited cell, the rest unchanged.
    tabs->setCurrentIndex(0);
    const QString source = module->Buffer()->Text();
    EXPECT_TRUE(source.contains(QStringLiteral("<td>BigCellone</td>"))) << qPrintable(source);
    EXPECT_TRUE(source.contains(QStringLiteral("<td>Celltwo</td>"))) << qPrintable(source);
    EXPECT_EQ(source.count(QStringLiteral("<td")), 2) << "no cell added or lost";
    EXPECT_TRUE(source.contains(QStringLiteral("<p>After</p>"))) << qPrintable(source);
    EXPECT_TRUE(kx::openEditors().size() >= 1);
    for (const IPtr<TEditBuffer>& b : kx::openEditors())
        EXPECT_FALSE(b->GetFileName().contains(QStringLiteral("Kestrix_Internal_HTML_TagEditor")))
            << "the tag editor's text is no open file";
    kx::closeAllModules();
}

// With the keyboard focus in the tag editor, the host's Edit menu acts on
// the tag editor: Undo and Redo take what was typed back and bring it
// again, in the page too, and Select All + Copy put the tag editor's text on
// the clipboard.  With the focus in the code view the menu acts there.
TEST(Journey, WithTheFocusInTheTagEditorTheEditMenuUndoesRedoesAndCopiesItsText)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    host.app().showMainWindow();
    TableInTagEditor shown;
    ASSERT_TRUE(openTableInTagEditor(host, work.path(), shown));
    QTextBrowser* page = shown.page;
    TEditorWidget* tagEditor = shown.tagEditor;
    // The first cell's text as the page shows it (with what was typed before it).
    const auto cellIs = [&](const QString& Text) {
        return waitUntil([&] {
            const QString p = page->toPlainText();
            const qsizetype at = p.indexOf(QStringLiteral("Cellone"));
            qsizetype from = at;
            while (from > 0 && p[from - 1].isLetter()) --from;
            return at >= 0 && p.mid(from, at + 7 - from) == Text;
        });
    };
    const auto tagEditorShows = [&](const QString& Text) {
        tagEditor->Refresh();
        return tagEditor->toPlainText().contains(Text);
    };

    // The person clicks into the tag editor and types into the cell's text.
    ASSERT_TRUE(focusInto(tagEditor)) << "the tag editor takes the keyboard focus";
    for (int i = 0; i < 4; ++i) pressKey(tagEditor, Qt::Key_Right);
    typeInto(tagEditor, QStringLiteral("Big"));
    ASSERT_TRUE(cellIs(QStringLiteral("BigCellone"))) << qPrintable(page->toPlainText());

    // Edit > Undo, as often as it takes (one step a key), takes the typing
    // back; Edit > Redo as often brings it again.
    int undos = 0;
    while (undos < 3 && !tagEditorShows(QStringLiteral("<td>Cellone</td>"))) {
        ASSERT_TRUE(host.click(QStringLiteral("EditUndoItem")));
        ++undos;
    }
    EXPECT_TRUE(tagEditorShows(QStringLiteral("<td>Cellone</td>"))) << qPrintable(tagEditor->toPlainText());
    EXPECT_GE(undos, 1);
    ASSERT_TRUE(cellIs(QStringLiteral("Cellone"))) << qPrintable(page->toPlainText());
    for (int i = 0; i < undos; ++i) ASSERT_TRUE(host.click(QStringLiteral("EditRedoItem")));
    EXPECT_TRUE(tagEditorShows(QStringLiteral("<td>BigCellone</td>"))) << qPrintable(tagEditor->toPlainText());
    ASSERT_TRUE(cellIs(QStringLiteral("BigCellone"))) << qPrintable(page->toPlainText());

    // Edit > Select All, Edit > Copy: the tag editor's text on the clipboard.
    QApplication::clipboard()->clear();
    ASSERT_TRUE(host.click(QStringLiteral("EditSelectAllItem")));
    ASSERT_TRUE(host.click(QStringLiteral("EditCopyItem")));
    tagEditor->Refresh();
    EXPECT_EQ(QApplication::clipboard()->text(), tagEditor->toPlainText());
    EXPECT_TRUE(QApplication::clipboard()->text().contains(QStringLiteral("<td>BigCellone</td>")));
    EXPECT_FALSE(QApplication::clipboard()->text().contains(QStringLiteral("<html>"))) << "not the page's source";

    // The code view in front and focused: the same menu items act on the code.
    shown.tabs->setCurrentIndex(0);
    ASSERT_TRUE(focusInto(shown.tabs->CodeView()));
    const QString source = shown.module->Buffer()->Text();
    ASSERT_TRUE(source.contains(QStringLiteral("<td>BigCellone</td>"))) << qPrintable(source);
    ASSERT_TRUE(host.click(QStringLiteral("EditSelectAllItem")));
    ASSERT_TRUE(host.click(QStringLiteral("EditCopyItem")));
    EXPECT_EQ(QApplication::clipboard()->text(), source);
    kx::closeAllModules();
}

// The person types into the tag editor and quits the host with the page
// still open in the Design view: the host's window goes first, then the
// packages with the page, its tag editor and the edit nobody saved; the
// file on disk stays as it was.
TEST(Journey, QuittingWithAPageOpenInTheTagEditorLeavesTheFileAsItWas)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    QByteArray before;
    {
        JourneyHost host;
        ASSERT_EQ(host.errors(), QStringList());
        host.app().showMainWindow();
        TableInTagEditor shown;
        ASSERT_TRUE(openTableInTagEditor(host, work.path(), shown));
        QFile f(shown.module->FileName());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        before = f.readAll();
        ASSERT_TRUE(focusInto(shown.tagEditor));
        for (int i = 0; i < 4; ++i) pressKey(shown.tagEditor, Qt::Key_Right);
        typeInto(shown.tagEditor, QStringLiteral("Big"));
        QTextBrowser* page = shown.page;
        ASSERT_TRUE(waitUntil([&] { return page->toPlainText().contains(QStringLiteral("BigCellone")); }));
    }
    QFile f(work.filePath(QStringLiteral("table.html")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

// File > New > Other > Web in the running host: the gallery lists the
// package's eight web items in order, and "HTML Page" makes the next free
// "Untitled<n>.htm" in the active project's folder, joined to the project
// and shown with its Design tab; nothing is written until it is saved.
TEST(Journey, TheWebGalleryMakesTheNextUntitledPageInTheProjectsFolder)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    host.app().showMainWindow();
    EXPECT_EQ(VisibleNewItems(QStringLiteral("Kestrix.Markup.New")),
              (QStringList{"NewHTMLPage", "StyleSheet", "XMLPage", "XMLSchema", "XSLT", "JavaScript", "XSLStylesheet",
                           "NewWML"}));
    const IPtr<IOTAProject> project = kx::newProject(work.filePath(QStringLiteral("Site.kproj")));
    kx::openProject(project);
    {
        QFile first(work.filePath(QStringLiteral("Untitled1.htm")));
        ASSERT_TRUE(first.open(QIODevice::WriteOnly));
        first.write("<p>there</p>");
    }
    ASSERT_TRUE(newItemWithFileMenu(host, QStringLiteral("Kestrix.Markup.New"), QStringLiteral("NewHTMLPage")));
    const IPtr<TDocumentModule> page = kx::currentModule();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->FileName(), work.filePath(QStringLiteral("Untitled2.htm")));
    EXPECT_TRUE(page->Buffer()->Text().contains(QStringLiteral("<html"))) << qPrintable(page->Buffer()->Text());
    EXPECT_FALSE(QFileInfo::exists(page->FileName())) << "nothing written before the save";
    auto* tabs = dynamic_cast<kx::TEditorViewTabs*>(kx::editorArea()->currentWidget());
    ASSERT_TRUE(tabs);
    EXPECT_GE(tabs->TabOf(QStringLiteral("Kestrix.HTMLDesignerView")), 1);
    kx::closeAllModules();
    kx::closeAllProjects();
}

} // namespace
} // namespace journeys
