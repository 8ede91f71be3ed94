// Journey: the HTML designer's parts of the IDE a person sees, with every
// package loaded through the real loader.  Tools > Options lists the
// designer's and the formatter's pages, and what is chosen there takes
// effect; the tool palette's "HTML Elements" serve the Design tab in
// front; File > New > Other > Web makes pages and style sheets that join
// the active project; and the caret moved in the code view hands the tag
// under it to the object inspector, also after another page was in front.
#include "JourneyDialogs.h"
#include "JourneyHost.h"
#include "JourneySteps.h"
#include "JourneyUI.h"

#include "hostcore/Settings.h"
#include "hostdesign/DocumentModules.h"
#include "hostdesign/EditorAPI.h"
#include "hostdesign/EditorSubViews.h"
#include "hostdesign/EditorViews.h"
#include "hostdesign/EditorWidget.h"
#include "hostdesign/FileOpenHandlers.h"
#include "hostdesign/GalleryBrowser.h"
#include "hostdesign/NewItemsDialog.h"
#include "hostdesign/ObjectInspector.h"
#include "hostdesign/OptionsDialog.h"
#include "hostdesign/ProjectAPI.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/ToolPalette.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <functional>

namespace journeys {
// Named: the journeys' sources are compiled together.
namespace html_ide {

QString writeFile(const QTemporaryDir& Dir, const QString& Name, const QByteArray& Text)
{
    const QString file = Dir.filePath(Name);
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Text);
    return file;
}

// The page's Design view, shown, once it shows the text.
QTextBrowser* showDesign(kx::TEditorViewTabs* Tabs, const QString& Shows)
{
    Tabs->setCurrentIndex(Tabs->TabOf(QStringLiteral("Kestrix.HTMLDesignerView")));
    auto* page = Tabs->currentWidget()->findChild<QTextBrowser*>();
    if (!page || !waitUntil([&] { return page->toPlainText().contains(Shows); })) return nullptr;
    return page;
}

// Tools > Options: the designer's page and the formatter's page sit under
// "Language"; the person sets the HTML view to the markup editor and tag
// capitals to upper case and closes with OK.  A page opened from then on
// opens in its code view, and Format Document writes its tags in capitals.
TEST(Journey, TheOptionsDialogHasTheHtmlPagesAndWhatIsChosenThereTakesEffect)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    host.app().showMainWindow();

    QStringList paths;
    bool chosen = false;
    kx::setOptionsDialogRunner([&](kx::OptionsDialogState& state) -> TModalResult {
        paths = state.pagePaths;
        TPropertySheet* designer = state.ShowPage(QStringLiteral("Language.HTML Options"));
        QComboBox* view = designer && designer->PageWidget()
                              ? designer->PageWidget()->findChild<QComboBox*>(QStringLiteral("DefaultEditorView"))
                              : nullptr;
        TPropertySheet* formatter = state.ShowPage(QStringLiteral("Language.HTML Options.HTML Formatting"));
        QComboBox* tags = formatter && formatter->PageWidget()
                              ? formatter->PageWidget()->findChild<QComboBox*>(QStringLiteral("HTMLTagCase"))
                              : nullptr;
        chosen = choose(view, QStringLiteral("Markup Editor")) && choose(tags, QStringLiteral("Upper"));
        return mrOk;
    });
    ASSERT_TRUE(host.click(QStringLiteral("ToolsOptionsItem")));
    kx::setOptionsDialogRunner({});
    EXPECT_TRUE(paths.contains(QStringLiteral("Language.HTML Options"))) << qPrintable(paths.join(u", "));
    EXPECT_TRUE(paths.contains(QStringLiteral("Language.HTML Options.HTML Formatting")));
    ASSERT_TRUE(chosen) << "both pages offer their lists";

    const QString file = writeFile(work, QStringLiteral("options.html"),
                                   "<html><head><title>Options</title></head><body><p>one</p></body></html>\n");
    const IPtr<TDocumentModule> module = openModuleWithFileMenu(host, file);
    ASSERT_TRUE(module);
    kx::TEditorViewTabs* tabs = frontTabs();
    ASSERT_TRUE(tabs);
    EXPECT_EQ(tabs->currentIndex(), 0) << "the page opens in the markup editor now";
    ASSERT_TRUE(host.click(QStringLiteral("FormatDocumentMenuItem")));
    const QString formatted = module->Buffer()->Text();
    EXPECT_TRUE(formatted.contains(QStringLiteral("<BODY>"))) << qPrintable(formatted);
    EXPECT_TRUE(formatted.contains(QStringLiteral("<P>"))) << qPrintable(formatted);
    EXPECT_FALSE(formatted.contains(QStringLiteral("<body>"))) << qPrintable(formatted);
    EXPECT_TRUE(formatted.contains(QStringLiteral("Options"))) << "the text stays";
    kx::closeAllModules();
    kx::SettingsStore::instance().deleteValue(rkBaseRegKey + QStringLiteral("\\HTMLDesigner\\General"),
                                              QStringLiteral("DefaultEditorView"));
    kx::SettingsStore::instance().deleteValue(rkBaseRegKey + QStringLiteral("\\Editor\\HTML\\Formatter"),
                                              QStringLiteral("HTMLTagCase"));
}

// With a page's Design tab in front the tool palette offers the "HTML
// Elements"; the person clicks into the page and runs the "Button" item:
// the page gets the button, and the code view the markup.
TEST(Journey, TheHtmlElementsOfTheToolPaletteGoIntoThePageInFront)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    host.app().showMainWindow();
    const IPtr<IOTAPaletteGroup> group =
        kx::PaletteServices()->GetBaseGroup()->FindItemGroupByIDString(QStringLiteral("HtmlSnippletsGroup"));
    ASSERT_TRUE(group) << "the package filled the palette from its snippets";
    EXPECT_EQ(group->GetName(), QStringLiteral("HTML Elements"));
    ASSERT_GT(group->GetCount(), 0);
    IPtr<IOTABasePaletteItem> button;
    for (int i = 0; i < group->GetCount(); ++i)
        if (group->GetItem(i)->GetName() == QStringLiteral("Button")) button = group->GetItem(i);
    ASSERT_TRUE(button);

    const QString file =
        writeFile(work, QStringLiteral("palette.html"),
                  "<html>\n<head><title>Palette</title></head>\n<body>\n<p>Hello</p>\n</body>\n</html>\n");
    const IPtr<TDocumentModule> module = openModuleWithFileMenu(host, file);
    kx::TEditorViewTabs* tabs = frontTabs();
    ASSERT_TRUE(tabs);
    QTextBrowser* page = showDesign(tabs, QStringLiteral("Hello"));
    ASSERT_TRUE(page);
    host.idle();
    EXPECT_TRUE(button->GetVisible()) << "the items show for the Design tab";
    const QPoint at = page->cursorRect(page->document()->find(QStringLiteral("Hello"))).center();
    click(page->viewport(), at);
    button->Execute();
    tabs->setCurrentIndex(0);
    const QString source = module->Buffer()->Text();
    EXPECT_TRUE(source.contains(QStringLiteral("type=\"button\""), Qt::CaseInsensitive)) << qPrintable(source);
    EXPECT_EQ(source.count(QStringLiteral("<p>")), 1) << "nothing lost: " << qPrintable(source);
    EXPECT_TRUE(source.contains(QStringLiteral("lo</p>"))) << qPrintable(source);
    EXPECT_TRUE(source.contains(QStringLiteral("<title>Palette</title>"))) << qPrintable(source);
    kx::closeAllModules();
}

// File > New, category "Web": the eight items with their captions;
// with a project open, "HTML Page" and "CSS Stylesheet" make new files that
// join the project, the page with its Design tab.
TEST(Journey, NewWebFilesFromTheGalleryJoinTheActiveProject)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    host.app().showMainWindow();
    const IPtr<IOTAProject> project = kx::newProject(work.filePath(QStringLiteral("Site.kproj")));
    kx::openProject(project);

    // File > New: the New Items dialog's Web category, its items and their
    // captions; the item chosen, then OK.
    DialogAnswerer dialogs;
    QStringList ids, captions;
    const auto runItem = [&](const QString& Id) {
        dialogs.expect(QStringLiteral("New Items (") + Id + u')', [&, Id](QWidget* dialog) {
            auto* d = dynamic_cast<TNewItemsDialog*>(dialog);
            ASSERT_TRUE(d) << "File > New shows no New Items dialog";
            ASSERT_TRUE(d->SelectCategory(QStringLiteral("Kestrix.Markup.New")));
            ids = d->Browser->ItemIds();
            captions.clear();
            for (int i = 0; i < d->Browser->ItemList->count(); ++i) captions << d->Browser->ItemList->item(i)->text();
            ASSERT_TRUE(d->Browser->SelectItem(Id)) << qPrintable(Id);
            ASSERT_TRUE(pressButton(d, QStringLiteral("OK")));
        });
        ASSERT_TRUE(host.click(QStringLiteral("FileNewItem")));
        EXPECT_EQ(dialogs.pending(), 0);
    };
    const auto projectFiles = [&] {
        QStringList names;
        for (const QString& f : Supports<ICustomProject>(project)->GetProjectFileList())
            names << QFileInfo(f).fileName();
        return names;
    };
    runItem(QStringLiteral("NewHTMLPage"));
    EXPECT_EQ(ids, (QStringList{"NewHTMLPage", "StyleSheet", "XMLPage", "XMLSchema", "XSLT", "JavaScript",
                                "XSLStylesheet", "NewWML"}));
    EXPECT_TRUE(captions.join(u'|').contains(QStringLiteral("HTML Page"))) << qPrintable(captions.join(u'|'));
    EXPECT_TRUE(captions.join(u'|').contains(QStringLiteral("CSS Stylesheet")));
    const IPtr<TDocumentModule> page = kx::currentModule();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->FileName(), work.filePath(QStringLiteral("Untitled1.htm")));
    EXPECT_TRUE(projectFiles().contains(QStringLiteral("Untitled1.htm"))) << qPrintable(projectFiles().join(u", "));
    kx::TEditorViewTabs* tabs = frontTabs();
    ASSERT_TRUE(tabs);
    EXPECT_GE(tabs->TabOf(QStringLiteral("Kestrix.HTMLDesignerView")), 1);

    runItem(QStringLiteral("StyleSheet"));
    EXPECT_TRUE(kx::findModule(work.filePath(QStringLiteral("Untitled1.css"))));
    EXPECT_TRUE(projectFiles().contains(QStringLiteral("Untitled1.css"))) << qPrintable(projectFiles().join(u", "));
    EXPECT_EQ(projectFiles().count(QStringLiteral("Untitled1.htm")), 1) << "listed once";
    EXPECT_FALSE(QFileInfo::exists(page->FileName())) << "nothing written before the save";
    kx::closeAllModules();
    kx::closeAllProjects();
}

// The person looks at a page's Design tab, goes back to its code view and
// moves the caret with the arrow keys: the object inspector shows the attributes of the tag under the
// caret, and follows it to another tag.
TEST(Journey, TheCaretMovedInTheCodeViewShowsItsTagInTheObjectInspector)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    host.app().showMainWindow();
    const QString file = writeFile(work, QStringLiteral("caret.html"),
                                   "<html>\n<head><title>Caret</title></head>\n<body>\n<p id=\"para\">Hello</p>\n"
                                   "<input id=\"box\" type=\"text\">\n</body>\n</html>\n");
    // View > Object Inspector: the host's inspector shows what the page selects.
    TObjectInspector* inspector = showObjectInspector(host);
    ASSERT_TRUE(inspector);
    openModuleWithFileMenu(host, file);
    kx::TEditorViewTabs* tabs = frontTabs();
    ASSERT_TRUE(tabs);
    // A look at the Design tab, then back to the code.
    ASSERT_TRUE(showDesign(tabs, QStringLiteral("Hello")));
    tabs->setCurrentIndex(0);
    auto* code = dynamic_cast<TEditorWidget*>(tabs->CodeView());
    ASSERT_TRUE(code);
    code->setFocus();
    host.idle();
    const auto rows = [&] { return rowNames(inspector->Rows()).join(u' '); };

    // Down to the input's line (line 5) and into its tag.
    for (int i = 0; i < 4; ++i) pressKey(code, Qt::Key_Down);
    for (int i = 0; i < 3; ++i) pressKey(code, Qt::Key_Right);
    ASSERT_TRUE(waitUntil([&] { return rows().contains(QStringLiteral("maxlength"), Qt::CaseInsensitive); }))
        << "the input's attributes: " << qPrintable(rows());

    // Up into the paragraph's tag: the input's own attributes go.
    pressKey(code, Qt::Key_Up);
    ASSERT_TRUE(waitUntil([&] {
        const QString r = rows();
        return !r.isEmpty() && !r.contains(QStringLiteral("maxlength"), Qt::CaseInsensitive);
    })) << qPrintable(rows());
    EXPECT_TRUE(rows().contains(QStringLiteral("id"), Qt::CaseInsensitive)) << qPrintable(rows());
    kx::PropInspServices()->SetSelection(nullptr);
    kx::closeAllModules();
    EXPECT_EQ(host.errors(), QStringList());
}

// Two pages open, each looked at in its Design tab and then in its code.
// The person brings the first page's editor to the front again and moves
// its caret: the object inspector follows that page, not the one opened
// last.
TEST(Journey, TheObjectInspectorFollowsTheCaretOfThePageBroughtToTheFront)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    host.app().showMainWindow();
    const QString first = writeFile(work, QStringLiteral("first.html"),
                                    "<html>\n<head><title>First</title></head>\n<body>\n<p>One</p>\n"
                                    "<input id=\"box\" type=\"text\">\n</body>\n</html>\n");
    const QString second =
        writeFile(work, QStringLiteral("second.html"),
                  "<html>\n<head><title>Second</title></head>\n<body>\n<p>Two</p>\n</body>\n</html>\n");
    // View > Object Inspector: the host's inspector shows what the page selects.
    TObjectInspector* inspector = showObjectInspector(host);
    ASSERT_TRUE(inspector);
    kx::TEditorViewTabs* pages[2] = {};
    const QString files[2] = {first, second};
    const char* shows[2] = {"One", "Two"};
    for (int i = 0; i < 2; ++i) {
        openModuleWithFileMenu(host, files[i]);
        pages[i] = frontTabs();
        ASSERT_TRUE(pages[i]);
        ASSERT_TRUE(showDesign(pages[i], QString::fromLatin1(shows[i])));
        pages[i]->setCurrentIndex(0);
        host.idle();
    }
    ASSERT_NE(pages[0], pages[1]);
    // The first page's tab in the editor area, as a person clicks it.
    kx::editorArea()->setCurrentWidget(pages[0]);
    ASSERT_TRUE(kx::currentModule());
    EXPECT_EQ(kx::currentModule()->FileName(), first) << "the page in front is the current module (File > Save's)";
    auto* code = dynamic_cast<TEditorWidget*>(pages[0]->CodeView());
    ASSERT_TRUE(code);
    code->setFocus();
    host.idle();
    const auto rows = [&] { return rowNames(inspector->Rows()).join(u' '); };
    // Down to the input's line (line 5) and into its tag.
    for (int i = 0; i < 4; ++i) pressKey(code, Qt::Key_Down);
    for (int i = 0; i < 3; ++i) pressKey(code, Qt::Key_Right);
    EXPECT_TRUE(waitUntil([&] { return rows().contains(QStringLiteral("maxlength"), Qt::CaseInsensitive); }))
        << "the first page's input: " << qPrintable(rows());
    kx::PropInspServices()->SetSelection(nullptr);
    kx::closeAllModules();
    EXPECT_EQ(host.errors(), QStringList());
}

} // namespace html_ide
} // namespace journeys
