// Journey: paths through the HTML designer that cross the host's own
// windows.  The Structure view shows a page's tree from its code view; a
// node focused there moves the code's caret; the Design tab then shows and
// a parse is asked for: the tree stays as it was.  And a table inserted
// through Insert > Table..., the page saved with File > Save, closed and
// opened again with File > Open into its Design tab, round after round.
#include "JourneyDialogs.h"
#include "JourneyHost.h"
#include "JourneySteps.h"
#include "JourneyUI.h"

#include "hostdesign/DocumentModules.h"
#include "hostdesign/EditWindows.h"
#include "hostdesign/EditorAPI.h"
#include "hostdesign/EditorSubViews.h"
#include "hostdesign/EditorViews.h"
#include "hostdesign/ExplorerController.h"
#include "hostdesign/GraphModel.h"
#include "hostdesign/ObjectInspector.h"
#include "hostdesign/ToolPalette.h"
#include "loom/Menus.h"
#include "ornithhostcore/PascalUnitManager.h"
#include "webpagedesigner/HTMLDesignerCommands.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <functional>
#include <thread>

namespace journeys {
// Named: the journeys' sources are compiled together.
namespace html_paths {

QString writePage(const QTemporaryDir& Dir, const QString& Name, const QByteArray& Text)
{
    const QString file = Dir.filePath(Name);
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Text);
    return file;
}

// The page's Design tab brought to the front, once it shows the text.
QTextBrowser* showDesignTab(kx::TEditorViewTabs* Tabs, const QString& Shows)
{
    Tabs->setCurrentIndex(Tabs->TabOf(QStringLiteral("Kestrix.HTMLDesignerView")));
    auto* page = Tabs->currentWidget()->findChild<QTextBrowser*>();
    if (!page || !waitUntil([&] { return page->toPlainText().contains(Shows); })) return nullptr;
    return page;
}

IPtr<IOTAStructureNode> shownRoot()
{
    const IPtr<IOTAStructureContext> context = StructureView() ? StructureView()->GetStructureContext() : nullptr;
    IPtr<IOTAStructureNode> root;
    if (!context || context->GetRootStructureNode(0, root) != S_OK) return {};
    return root;
}

// The shown node whose caption starts with Caption, depth first.
IPtr<IOTAStructureNode> shownNode(const QString& Caption)
{
    std::function<IPtr<IOTAStructureNode>(const IPtr<IOTAStructureNode>&)> find =
        [&](const IPtr<IOTAStructureNode>& n) {
            if (!n) return IPtr<IOTAStructureNode>();
            if (n->GetCaption().startsWith(Caption)) return n;
            for (int i = 0; i < n->GetChildCount(); ++i)
                if (IPtr<IOTAStructureNode> f = find(n->GetStructureChild(i))) return f;
            return IPtr<IOTAStructureNode>();
        };
    return find(shownRoot());
}

// What a wait for the host's parse thread allows at most: a guard against a
// hang, not a time anything is expected to take.
constexpr int kHostParseHangGuardMs = 10 * 60 * 1000;

// The designer's hand-over timers have fired.
bool designerTimersRan()
{
    THTMLDesignerCommands* c = HTMLDesignerCommands();
    return waitUntil([c] { return !c->SelectionTimer()->isActive() && !c->CaretPosChangeTimer()->isActive(); });
}

// The host's parse thread takes its turn; what it delivers reaches the
// main thread.  The parse asked for may as well be run by the host's own
// parse thread (which the request woke) as by this turn: that one is waited
// for too, so that no delivery of it comes later.
void parseThreadRuns(JourneyHost& Host)
{
    std::thread([] { kx::runScheduledParses(); }).join();
    ASSERT_TRUE(Pasmgr::ParseThread().WaitIdle(kHostParseHangGuardMs));
    QCoreApplication::sendPostedEvents();
    Host.idle();
}

// The person opens a page and looks at its code with the Structure view
// beside it.  A look at the Design tab and a parse asked for there leave
// the tree as it was; then the person focuses the div in the tree (the
// code selects its name), goes to the Design tab again and a parse is
// asked for again (the page's text changed): the tree still stays.  Back
// in the code view, the next parse shows the changed page.
TEST(Journey, AParseAskedForWhileTheDesignTabShowsLeavesTheStructureViewsTreeAlsoAfterANodeWasFocused)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    host.app().showMainWindow();
    const QString file =
        writePage(work, QStringLiteral("tree.html"),
                  "<html>\n<head><title>Tree</title></head>\n<body>\n<div id=\"main\"><p>Hello</p></div>\n"
                  "</body>\n</html>\n");
    // File > Open brings the page up in its Design tab; the person then
    // clicks its code tab.
    const IPtr<TDocumentModule> module = openModuleWithFileMenu(host, file);
    ASSERT_TRUE(module);
    kx::TEditorViewTabs* tabs = frontTabs();
    ASSERT_TRUE(tabs);
    tabs->setCurrentIndex(0);
    host.idle();

    // The Structure view shows the explorer the page's module hands the
    // host, attached to the module.
    const auto editModule = Supports<IExplorerEditModule>(IPtr<IInterface>(module.get()));
    ASSERT_TRUE(editModule);
    auto* controller = dynamic_cast<TModuleExplorer*>(editModule->GetExplorerController().get());
    ASSERT_TRUE(controller);
    const IPtr<IModuleExplorer> model = controller->CreateExplorer();
    ASSERT_TRUE(model);
    model->NewModule(SourceModuleOf(file));
    const auto context = Supports<IOTAStructureContext>(model);
    const auto parsed = Supports<IParsedExplorer>(model);
    ASSERT_TRUE(context && parsed);
    kx::setStructureViewVisible(true);
    StructureView()->SetStructureContext(context);
    for (const bool focus : {true, false, true}) {
        SCOPED_TRACE(focus ? "after a node was focused" : "without a focused node");
        // The code view's page in the tree.
        parsed->Modified();
        parseThreadRuns(host);
        const IPtr<IOTAStructureNode> tree = shownRoot();
        ASSERT_TRUE(tree) << "the code view's page shows in the tree";
        ASSERT_TRUE(shownNode(QStringLiteral("<div")));
        if (focus) {
            ASSERT_EQ(context->NodeFocused(shownNode(QStringLiteral("<div"))), S_OK);
            const auto top =
                Supports<IOTAEditView140>(Supports<IOTAEditorServices>(KestrixIDEServices())->GetTopView());
            ASSERT_TRUE(top);
            EXPECT_EQ(top->GetBlock()->GetText(), QStringLiteral("div")) << "the code selects the tag's name";
            host.idle();
            ASSERT_TRUE(designerTimersRan());
        }
        ASSERT_TRUE(showDesignTab(tabs, QStringLiteral("Hello")));
        host.idle();
        ASSERT_TRUE(designerTimersRan());
        EXPECT_EQ(shownRoot().get(), tree.get()) << "the Design tab came up";
        // The page's text changes under the Design tab, and a parse is asked
        // for on the parse thread and on the main thread.
        module->Buffer()->SetText(QStringLiteral("<html><body><span>Changed</span></body></html>"));
        parsed->Modified();
        parseThreadRuns(host);
        parsed->Parse();
        host.idle();
        EXPECT_EQ(shownRoot().get(), tree.get()) << "the tree was replaced while the Design tab showed";
        EXPECT_TRUE(shownNode(QStringLiteral("<div")));
        EXPECT_FALSE(shownNode(QStringLiteral("<span")));
        // The page as it was, back in the code view.
        tabs->setCurrentIndex(0);
        host.idle();
        module->Buffer()->SetText(
            QString::fromUtf8("<html>\n<head><title>Tree</title></head>\n<body>\n<div id=\"main\"><p>Hello</p>"
                              "</div>\n</body>\n</html>\n"));
        host.idle();
    }
    // In the code view a parse shows what the page now holds.
    module->Buffer()->SetText(QStringLiteral("<html><body><span>Changed</span></body></html>"));
    parsed->Modified();
    parseThreadRuns(host);
    EXPECT_TRUE(shownNode(QStringLiteral("<span")));
    EXPECT_FALSE(shownNode(QStringLiteral("<div")));
    StructureView()->SetStructureContext({});
    kx::closeAllModules();
    EXPECT_EQ(host.errors(), QStringList());
}

// Insert > Table... in the Design tab, OK in the table dialog, File > Save,
// then the page comes up in its Design tab again, each round another way:
// closed and opened with File > Open or File > Reopen, back from its code
// tab, or opened with File > Open while it is still open.  The object inspector shows
// what the designer selects all along.  Each round's table is kept.
TEST(Journey, ATableInsertedSavedAndThePageOpenedAgainInTheDesignTabRoundAfterRound)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    host.app().showMainWindow();
    const QString file =
        writePage(work, QStringLiteral("tables.html"),
                  "<html>\n<head><title>Tables</title></head>\n<body>\n<p>Hello</p>\n</body>\n</html>\n");
    // View > Object Inspector: the host's inspector shows what the page selects.
    TObjectInspector* inspector = showObjectInspector(host);
    ASSERT_TRUE(inspector);
    DialogAnswerer dialogs;
    const auto openWithTheFileMenu = [&] {
        dialogs.expect(QStringLiteral("Open the page"), [file](QWidget* d) { chooseFile(d, file); });
        if (!host.click(QStringLiteral("FileOpenItem"))) return false;
        return waitUntil([&] { return dialogs.pending() == 0; });
    };
    ASSERT_TRUE(openWithTheFileMenu());
    constexpr int kRounds = 12;
    for (int round = 1; round <= kRounds; ++round) {
        SCOPED_TRACE(round);
        kx::TEditorViewTabs* tabs = frontTabs();
        ASSERT_TRUE(tabs);
        QTextBrowser* page = showDesignTab(tabs, QStringLiteral("Hello"));
        ASSERT_TRUE(page);
        // Every other round the person has not clicked into the page.
        if (round % 2) page->setFocus();
        host.idle();
        ASSERT_TRUE(designerTimersRan());
        dialogs.expect(QStringLiteral("Insert Table"),
                       [](QWidget* d) { ASSERT_TRUE(pressButton(d, QStringLiteral("OK"))); });
        ASSERT_TRUE(host.click(QStringLiteral("HTMLInsertTableActionItem"))) << "Insert > Table...";
        ASSERT_TRUE(waitUntil([&] { return dialogs.pending() == 0; }));
        host.idle();
        // A second table asked for and cancelled.
        dialogs.expect(QStringLiteral("Insert Table, cancelled"),
                       [](QWidget* d) { ASSERT_TRUE(pressButton(d, QStringLiteral("Cancel"))); });
        ASSERT_TRUE(host.click(QStringLiteral("HTMLInsertTableActionItem")));
        ASSERT_TRUE(waitUntil([&] { return dialogs.pending() == 0; }));
        host.idle();
        // The inspector takes what the designer selected; in the later
        // rounds the person saves at once, its timers still running.
        if (round <= kRounds / 2) {
            ASSERT_TRUE(designerTimersRan());
            host.idle();
        }
        ASSERT_TRUE(host.click(QStringLiteral("FileSaveItem")));
        host.idle();
        QFile saved(file);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        const QByteArray text = saved.readAll();
        EXPECT_EQ(text.count("<table"), round) << text.toStdString();
        EXPECT_TRUE(text.contains("Hello")) << text.toStdString();
        switch (round % 4) {
        case 0: // closed, then opened with File > Open
            ASSERT_TRUE(host.click(QStringLiteral("FileCloseAllItem")));
            host.idle();
            EXPECT_TRUE(kx::openModules().isEmpty());
            ASSERT_TRUE(openWithTheFileMenu());
            break;
        case 3: { // closed, then opened with File > Reopen
            ASSERT_TRUE(host.click(QStringLiteral("FileCloseAllItem")));
            host.idle();
            EXPECT_TRUE(kx::openModules().isEmpty());
            TMenuItem* reopen = host.menuItem(QStringLiteral("FileReopenItem"));
            ASSERT_TRUE(reopen && reopen->Count() > 0);
            EXPECT_EQ(reopen->Items(0)->Caption(), file);
            reopen->Items(0)->Click();
            host.idle();
            break;
        }
        case 1: // its code tab, then the Design tab again
            tabs->setCurrentIndex(0);
            host.idle();
            ASSERT_TRUE(designerTimersRan());
            break;
        default: // File > Open while it is open
            ASSERT_TRUE(openWithTheFileMenu());
            break;
        }
        host.idle();
    }
    kx::TEditorViewTabs* tabs = frontTabs();
    ASSERT_TRUE(tabs);
    ASSERT_TRUE(showDesignTab(tabs, QStringLiteral("Hello")));
    ASSERT_TRUE(designerTimersRan());
    ASSERT_TRUE(host.click(QStringLiteral("FileCloseAllItem")));
    host.idle();
    kx::PropInspServices()->SetSelection(nullptr);
    EXPECT_TRUE(dialogs.unexpected.isEmpty());
    EXPECT_EQ(host.errors(), QStringList());
}

} // namespace html_paths
} // namespace journeys
