// Journey: a whole editing run over a page of the Python documentation in
// the running host, every package loaded through the real loader.  The
// Structure view shows the page's element tree, parsed on the host's parse
// thread, and a node focused there selects its tag name in the code view;
// while the Design view shows, a parse asked for leaves the tree alone.  An
// edit in the Design view is saved with File > Save, keeping every byte
// before the html start tag; text typed in the code view reaches the Design
// view with one reload.  A page with an error gets folding regions and an
// error mark in the code view.
#include "JourneyHost.h"
#include "JourneyUI.h"
#include "StructureTree.h"

#include "hostcore/HostEvents.h"
#include "hostcore/Settings.h"
#include "hostdesign/DocumentModules.h"
#include "hostdesign/EditWindows.h"
#include "hostdesign/EditorSubViews.h"
#include "hostdesign/EditorViews.h"
#include "hostdesign/EditorWidget.h"
#include "hostdesign/ExplorerController.h"
#include "hostdesign/Faultwise.h"
#include "hostdesign/ToolPalette.h"
#include "hostdesign/ToolsAPI.h"
#include "webbrowser/WebBrowserEx.h"
#include "webpagedesigner/HTMLViewFrm.h"
#include "webpagedesigner/MLDOM.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <functional>

namespace journeys {
// Named: the journeys are compiled together.
namespace html_page_run {

using structure_tree::libxml2Tree;
using structure_tree::structureTree;

const QString kPythonDocs = QStringLiteral("/usr/share/doc/python3.11/html");
const QString kStructureContext = QStringLiteral("HTMLStructure");

void typeKeys(QWidget* Widget, const QString& Text)
{
    for (const QChar c : Text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(Widget, &press);
    }
}

QByteArray readFile(const QString& Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The documentation page copied into the folder; empty when the Python
// documentation is not installed.
QString copyPage(const QTemporaryDir& Dir, const QString& Name, const QByteArray& Insert = {},
                 const QByteArray& Before = {})
{
    QByteArray text = readFile(kPythonDocs + u'/' + Name);
    if (text.isEmpty()) return {};
    if (!Insert.isEmpty()) text.insert(text.indexOf(Before), Insert);
    const QString path = Dir.filePath(Name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) return {};
    return path;
}

// What the Structure view shows of a markup page: its one root.
IPtr<IOTAStructureContext> shownContext()
{
    const IPtr<IOTAStructureView> view = StructureView();
    const IPtr<IOTAStructureContext> context = view ? view->GetStructureContext() : nullptr;
    QString ident;
    if (!context || context->get_ContextIdent(ident) != S_OK || ident != kStructureContext) return {};
    return context;
}

IPtr<IDOMNode> shownRoot()
{
    const IPtr<IOTAStructureContext> context = shownContext();
    int count = 0;
    if (!context || context->Get_RootNodeCount(count) != S_OK || count != 1) return {};
    IPtr<IOTAStructureNode> root;
    context->GetRootStructureNode(0, root);
    return Supports<IDOMNode>(root);
}

// The first element of that name below From, depth first.
IPtr<IDOMNode> firstElement(const IPtr<IDOMNode>& From, const QString& Name)
{
    QList<IPtr<IDOMNode>> pending{From};
    while (!pending.isEmpty()) {
        const IPtr<IDOMNode> n = pending.takeFirst();
        if (n != From && n->Get_TagType() == ttOpen && n->Name().compare(Name, Qt::CaseInsensitive) == 0) return n;
        QList<IPtr<IDOMNode>> children;
        for (int i = 0; i < n->ChildCount(); ++i) children << structure_tree::childOf(n, i);
        pending = children + pending;
    }
    return {};
}

IPtr<IOTAEditView140> topView()
{
    const auto editors = Supports<IOTAEditorServices>(KestrixIDEServices());
    return editors ? Supports<IOTAEditView140>(editors->GetTopView()) : nullptr;
}

TEST(Journey, TheStructureViewOfAPythonDocPageIsLibxml2sTreeParsedOnTheParseThreadAndTheDesignViewKeepsIt)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString file = copyPage(work, QStringLiteral("bugs.html"));
    ASSERT_FALSE(file.isEmpty()) << "python3.11-doc is not installed (scripts/install-deps.sh installs it)";
    const QByteArray text = readFile(file);
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    host.app().showMainWindow();

    // View > Structure, then the page opens; its code tab in front.
    ASSERT_TRUE(host.click(QStringLiteral("ViewStructureItem")));
    ASSERT_TRUE(StructureView()->IsVisible());
    const int parsesBefore = kx::scheduledParsesRun();
    const IPtr<TDocumentModule> module = kx::showModule(file);
    kx::TEditorViewTabs* tabs = frontTabs();
    ASSERT_TRUE(tabs);
    const int design = tabs->TabOf(sHTMLDesignerViewIdentifier);
    ASSERT_GE(design, 1);
    tabs->setCurrentIndex(0);
    ASSERT_TRUE(waitUntil([] { return bool(shownRoot()); })) << "the Structure view shows the page";
    EXPECT_GT(kx::scheduledParsesRun(), parsesBefore) << "the host's parse thread parsed the page";
    const IPtr<IDOMNode> root = shownRoot();
    EXPECT_EQ(root->Name(), QStringLiteral("DOCUMENT"));

    // The element tree is libxml2's, but for the elements libxml2 implies.
    const QStringList ours = structureTree(root);
    const QStringList theirs = libxml2Tree(text);
    EXPECT_GT(ours.size(), 50);
    qsizetype same = 0;
    while (same < ours.size() && same < theirs.size() && ours[same] == theirs[same]) ++same;
    EXPECT_EQ(ours.size(), theirs.size());
    EXPECT_EQ(same, ours.size()) << "ours from there: " << ours.mid(same, 8).join(u", ").toStdString()
                                 << "\nlibxml2's: " << theirs.mid(same, 8).join(u", ").toStdString();

    // A node focused in the tree selects its tag name in the code view.
    const IPtr<IDOMNode> heading = firstElement(root, QStringLiteral("h1"));
    ASSERT_TRUE(heading);
    const IPtr<IOTAStructureContext> context = shownContext();
    ASSERT_EQ(context->NodeFocused(IPtr<IOTAStructureNode>(heading.get())), S_OK);
    const IPtr<IOTAEditView140> view = topView();
    ASSERT_TRUE(view);
    const IPtr<IOTAEditBlock> block = view->GetBlock();
    EXPECT_TRUE(block->GetIsValid());
    EXPECT_EQ(block->GetText(), QStringLiteral("h1"));
    EXPECT_EQ(block->GetStartingRow(), int(text.left(text.indexOf("<h1")).count('\n')) + 1);

    // The Design view comes to the front; a parse asked for then (View >
    // Structure again) leaves the tree as it was.
    tabs->setCurrentIndex(design);
    auto* page = tabs->widget(design)->findChild<QTextBrowser*>();
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitUntil([&] { return page->toPlainText().contains(QStringLiteral("Dealing with Bugs")); }));
    // A click into the page: the designer is active.
    click(page->viewport(), page->cursorRect(page->document()->find(QStringLiteral("Dealing with Bugs"))).center());
    ASSERT_TRUE(kx::PaletteServices()->GetActiveContext().contains(QStringLiteral("HTMLDesignerActive")));
    const IPtr<IDOMNode> designed = shownRoot();
    ASSERT_TRUE(designed);
    const int parsesAsked = kx::scheduledParsesRun();
    ASSERT_TRUE(host.click(QStringLiteral("ViewStructureItem")));
    ASSERT_TRUE(waitUntil([&] { return kx::scheduledParsesRun() > parsesAsked; })) << "the parse thread ran the parse";
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(shownRoot().get(), designed.get()) << "the tree stays while the Design view shows";

    // Back in the code view the tree is made anew; closing the page takes
    // it out of the Structure view.
    tabs->setCurrentIndex(0);
    ASSERT_TRUE(waitUntil([&] { return shownRoot() && shownRoot().get() != designed.get(); }));
    EXPECT_EQ(structureTree(shownRoot()), ours);

    // Typed in the code view, a new element shows in the tree.
    EXPECT_FALSE(firstElement(shownRoot(), QStringLiteral("samp")));
    view->SetCursorPos(TOTAEditPos{1, int(text.left(text.indexOf("<h1")).count('\n')) + 1});
    tabs->CodeView()->setFocus();
    typeKeys(tabs->CodeView(), QStringLiteral("<samp>typed</samp>"));
    EXPECT_TRUE(waitUntil([&] { return shownRoot() && firstElement(shownRoot(), QStringLiteral("samp")); }))
        << "the tree follows the typing";
    kx::closeAllModules();
    EXPECT_FALSE(StructureView()->GetStructureContext());
    EXPECT_EQ(host.errors(), QStringList());
}

// The host shuts down while the Structure view shows a page's tree: the
// designer's tear-down, when the main form goes, withdraws its explorer, so
// the view holds nothing of the package when its code goes.
TEST(Journey, AtShutdownTheStructureViewLetsGoOfThePagesTreeBeforeTheDesignerGoes)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString file = copyPage(work, QStringLiteral("copyright.html"));
    ASSERT_FALSE(file.isEmpty()) << "python3.11-doc is not installed (scripts/install-deps.sh installs it)";
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    host.app().showMainWindow();
    ASSERT_TRUE(host.click(QStringLiteral("ViewStructureItem")));
    ASSERT_TRUE(kx::showModule(file));
    kx::TEditorViewTabs* tabs = frontTabs();
    ASSERT_TRUE(tabs);
    tabs->setCurrentIndex(0);
    ASSERT_TRUE(waitUntil([] { return bool(shownRoot()); }));

    kx::mainFormDestroyed();
    EXPECT_FALSE(StructureView()->GetStructureContext()) << "the explorer was withdrawn";
    kx::closeAllModules();
    host.app().stop();
    for (const QString& w : host.app().warnings())
        EXPECT_FALSE(w.contains(QStringLiteral("webpagedesigner"))) << qPrintable(w);
}

TEST(Journey, APythonDocPageEditedInTheDesignViewIsSavedAsItWasBeforeItsHtmlTagAndCodeTypedReloadsTheDesignOnce)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString file = copyPage(work, QStringLiteral("about.html"));
    ASSERT_FALSE(file.isEmpty()) << "python3.11-doc is not installed (scripts/install-deps.sh installs it)";
    const QByteArray original = readFile(file);
    const QByteArray prologue = original.left(original.indexOf("<html"));
    ASSERT_FALSE(prologue.isEmpty());
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    host.app().showMainWindow();

    const IPtr<TDocumentModule> module = kx::showModule(file);
    kx::TEditorViewTabs* tabs = frontTabs();
    ASSERT_TRUE(tabs);
    const int design = tabs->TabOf(sHTMLDesignerViewIdentifier);
    ASSERT_GE(design, 1);
    tabs->setCurrentIndex(design);
    auto* page = tabs->widget(design)->findChild<QTextBrowser*>();
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitUntil([&] { return page->toPlainText().contains(QStringLiteral("Many thanks go to")); }));

    // A click into a paragraph, and typing there.
    click(page->viewport(), page->cursorRect(page->document()->find(QStringLiteral("Many thanks go to"))).center());
    typeKeys(page, QStringLiteral("Edited "));
    ASSERT_TRUE(waitUntil([&] { return page->toPlainText().contains(QStringLiteral("Edited")); }))
        << qPrintable(page->toPlainText());

    // File > Save: the file holds the edit, everything before <html> as it was.
    ASSERT_TRUE(host.click(QStringLiteral("FileSaveItem")));
    const QByteArray saved = readFile(file);
    EXPECT_TRUE(saved.contains("Edited")) << saved.left(2000).toStdString();
    EXPECT_EQ(saved.left(saved.indexOf("<html")), prologue);
    EXPECT_TRUE(saved.contains("Many thanks go to"));
    EXPECT_FALSE(module->Modified());

    // Typed in the code view, then the Design view again: one reload.
    tabs->setCurrentIndex(0);
    auto* code = dynamic_cast<TEditorWidget*>(tabs->CodeView());
    ASSERT_TRUE(code);
    const IPtr<IOTAEditView> codeView(code->View().get());
    const qsizetype at = module->Buffer()->Text().indexOf(QStringLiteral("Many thanks go to"));
    ASSERT_GT(at, 0);
    codeView->SetCursorPos(codeView->OffsetToPos(int(at)));
    typeKeys(code, QStringLiteral("Typed "));
    ASSERT_TRUE(module->Buffer()->Text().contains(QStringLiteral("Typed Many thanks go to")));
    auto* frame = dynamic_cast<THTMLViewFrame*>(tabs->Frame(design));
    ASSERT_TRUE(frame);
    TWebBrowserEx* browser = frame->GetActiveControl();
    ASSERT_TRUE(browser);
    int loads = 0;
    const auto complete = browser->OnDocumentComplete;
    browser->OnDocumentComplete = [&loads, complete](TWebBrowserEx* Browser, const QString& Url) {
        ++loads;
        if (complete) complete(Browser, Url);
    };
    tabs->setCurrentIndex(design);
    ASSERT_TRUE(waitUntil([&] { return page->toPlainText().contains(QStringLiteral("Typed Many thanks")); }))
        << qPrintable(page->toPlainText());
    ASSERT_TRUE(waitUntil([&] { return loads > 0; }));
    host.idle();
    QCoreApplication::processEvents();
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(frame->GetActiveControl(), browser);
    browser->OnDocumentComplete = complete;
    EXPECT_EQ(page->toPlainText().count(QStringLiteral("Edited")), 1) << "the earlier edit is there once";
    kx::closeAllModules();
    EXPECT_EQ(host.errors(), QStringList());
}

TEST(Journey, APythonDocPageWithAnErrorShowsFoldingRegionsAndAnErrorMarkInTheCodeView)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QByteArray wrong = "<foo>x</foo>";
    const QString file = copyPage(work, QStringLiteral("copyright.html"), wrong, "</body>");
    ASSERT_FALSE(file.isEmpty()) << "python3.11-doc is not installed (scripts/install-deps.sh installs it)";
    const QByteArray text = readFile(file);
    const QString optionsKey = rkBaseRegKey + QStringLiteral("\\HTMLDesigner\\General");
    kx::SettingsStore::instance().setValue(optionsKey, QStringLiteral("HTMLCodeFolding"),
                                           kx::SettingsValue::integerValue(1));
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    host.app().showMainWindow();

    const IPtr<TDocumentModule> module = kx::showModule(file);
    kx::TEditorViewTabs* tabs = frontTabs();
    ASSERT_TRUE(tabs);
    tabs->setCurrentIndex(0);
    // The regions the code view gets: one per element that spans lines,
    // the html element's first.
    const TOTARegions folds = kx::moduleRegions(module.get());
    EXPECT_GE(folds.size(), 5);
    ASSERT_FALSE(folds.isEmpty());
    EXPECT_EQ(folds.first().Start.Line, int(text.left(text.indexOf("<html")).count('\n')) + 1);
    // The error marks: the unknown element on its line.
    kx::refreshModuleErrorMarks(module.get());
    const int line = int(text.left(text.indexOf(wrong)).count('\n')) + 1;
    const QMap<int, TOTAErrors> marks = kx::errorMarks(module->Buffer().get());
    ASSERT_TRUE(marks.contains(line)) << "marked lines: " << marks.keys().size();
    EXPECT_EQ(marks[line].first().Text, QStringLiteral("The element <foo> is not supported within the active schema"));
    kx::closeAllModules();
    kx::SettingsStore::instance().deleteValue(optionsKey, QStringLiteral("HTMLCodeFolding"));
}

} // namespace html_page_run
} // namespace journeys
