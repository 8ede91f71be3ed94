// The Structure view of markup files: the context's answers, the tree of a
// page (one root, its children expanded, ids in the captions), the Design
// view and a missing editor, focusing and the default action in the code
// editor, a parse on another thread, and the tree of the Python
// documentation pages against libxml2's element tree.
#include "webpagedesigner/HTMLModuleExplorer.h"
#include "webpagedesigner/HTMLDesignerCommands.h"
#include "webpagedesigner/HtmlRegions.h"

#include "hostdesign/DocumentModules.h"
#include "hostdesign/EditWindows.h"
#include "hostdesign/ToolPalette.h"

#include "MarkupFixture.h"
#include "StructureTree.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <thread>

#include <gtest/gtest.h>

// Named: the tests of the package are compiled together.
namespace explorer_test {

using namespace Qt::StringLiterals;

// A Structure-view node that is not a document node.
class TForeignNode : public TInterfacedObject, public IOTAStructureNode {
public:
    KX_INTERFACES(IOTAStructureNode)
    QString GetCaption() override { return QStringLiteral("foreign"); }
    int GetImageIndex() override { return -1; }
    bool GetExpanded() override { return false; }
    int GetChildCount() override { return 0; }
    IPtr<IOTAStructureNode> GetStructureChild(int) override { return {}; }
};

QString caption(const IPtr<IOTAStructureNode>& Node)
{
    QString c;
    if (const auto n = Supports<IDOMNode>(Node)) n->Get_Caption(c);
    return c;
}

IPtr<IDOMNode> child(const IPtr<IDOMNode>& Node, int Index)
{
    IPtr<IDOMNode> c;
    Node->Get_Child(Index, c);
    return c;
}

// The root the context offers; null when it offers none.
IPtr<IDOMNode> rootOf(THTMLModuleExplorer& E)
{
    int count = 0;
    E.Get_RootNodeCount(count);
    if (count != 1) return {};
    IPtr<IOTAStructureNode> root;
    E.GetRootStructureNode(0, root);
    return Supports<IDOMNode>(root);
}

// The first node (depth first) whose name is Name.
IPtr<IDOMNode> findNode(const IPtr<IDOMNode>& From, const QString& Name)
{
    QList<IPtr<IDOMNode>> stack{From};
    while (!stack.isEmpty()) {
        const IPtr<IDOMNode> n = stack.takeLast();
        if (n->Get_TagType() != ttClose && n->Name().compare(Name, Qt::CaseInsensitive) == 0 && n != From) return n;
        for (int i = n->ChildCount() - 1; i >= 0; --i) stack << child(n, i);
    }
    return {};
}

// The caret's byte offset in the view's UTF-8 text.
qsizetype caretByte(const IPtr<IOTAEditView140>& View)
{
    TOTAEditPos pos = View->GetCursorPos();
    TOTACharPos charPos;
    View->ConvertPos(true, pos, charPos);
    return View->CharPosToPos(charPos);
}

class ModuleExplorerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.linkBuildSchemas();
        explorer = IPtr<THTMLModuleExplorer>(new THTMLModuleExplorer);
    }
    void TearDown() override
    {
        explorer = nullptr;
        kx::closeAllModules();
        kx::PaletteServices()->SetPaletteState(sHTMLDesignerActive, false);
    }
    // Opens the text as the front module of the host and shows it in the
    // explorer.
    QString open(const QByteArray& Text, const QString& Name = QStringLiteral("page.html"))
    {
        const QString path = dir.filePath(Name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Text);
        f.close();
        explorer->NewModule(IPtr<IInterface>(kx::showModule(path).get()));
        return path;
    }
    IPtr<IOTAEditView140> topView()
    {
        return Supports<IOTAEditView140>(Supports<IOTAEditorServices>(KestrixIDEServices())->GetTopView());
    }

    SchemaFolder folder;
    QTemporaryDir dir;
    IPtr<THTMLModuleExplorer> explorer;
};

TEST_F(ModuleExplorerTest, TheContextAnswersAndTheExplorerOffersNoGraphModel)
{
    THTMLModuleExplorer& e = *explorer;
    QString s;
    int i = -1;
    bool same = true;
    EXPECT_EQ(e.get_ContextIdent(s), S_OK);
    EXPECT_EQ(s, "HTMLStructure");
    EXPECT_EQ(e.get_StructureType(s), S_OK);
    EXPECT_EQ(s, "SourceCode.StructureType");
    EXPECT_EQ(e.get_ViewOptions(i), S_OK);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(e.SameContext(IPtr<IOTAStructureContext>(explorer.get()), same), S_OK);
    EXPECT_FALSE(same);
    EXPECT_EQ(e.CreateExplorer().get(), static_cast<IModuleExplorer*>(explorer.get()));

    // Root nodes: appended for a negative index, else inserted; out of
    // range answers null.
    const IPtr<IOTAStructureNode> a(NewDOMNode().get()), b(NewDOMNode().get()), c(NewDOMNode().get());
    e.AddRootNode(a, -1);
    e.AddRootNode(b, -1);
    e.AddRootNode(c, 0);
    e.Get_RootNodeCount(i);
    EXPECT_EQ(i, 3);
    IPtr<IOTAStructureNode> n;
    const std::vector<std::pair<int, IOTAStructureNode*>> cases{
        {0, c.get()}, {1, a.get()}, {2, b.get()}, {3, nullptr}, {-1, nullptr}};
    for (const auto& [index, expected] : cases) {
        n = a;
        EXPECT_EQ(e.GetRootStructureNode(index, n), S_OK);
        EXPECT_EQ(n.get(), expected) << index;
    }
    e.RemoveRootNode(a);
    e.Get_RootNodeCount(i);
    EXPECT_EQ(i, 2);

    // The graph model and the explorer face answer nothing.
    int target = 7, second = 7;
    e.Navigate(5, target, second);
    EXPECT_EQ(std::pair(target, second), std::pair(0, 0));
    e.CompleteClassAt(5, target, second);
    EXPECT_EQ(std::pair(target, second), std::pair(0, 0));
    EXPECT_FALSE(e.LocationFromPos(0) || e.GetUpdater() || e.RequestNew(nullptr) || e.GetRoot() || e.Get(nullptr)
                 || e.Find(nullptr));
    EXPECT_FALSE(e.CanNew(nullptr));
    // A null module, or one that is not a module, leaves the file name.
    const QString path = open("<p>x</p>");
    e.NewModule(nullptr);
    e.NewModule(IPtr<IInterface>(NewDOMNode().get()));
    EXPECT_EQ(e.ModuleFileName(), path);
}

TEST_F(ModuleExplorerTest, APageShowsOneDocumentRootWithEveryChildExpandedAndIdsInTheCaptions)
{
    open("<!DOCTYPE html>\n<html>\n<body>\n<div id=\"main\"><p>text</p></div>\n</body>\n</html>\n");
    const int before = kx::structureChangedCount();
    explorer->Parse();
    EXPECT_EQ(kx::structureChangedCount(), before + 1);
    const IPtr<IDOMNode> root = rootOf(*explorer);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->Name(), "DOCUMENT");
    ASSERT_GE(root->ChildCount(), 2);
    for (int i = 0; i < root->ChildCount(); ++i) {
        int expanded = 0;
        child(root, i)->Get_Expanded(expanded);
        EXPECT_TRUE(expanded) << caption(IPtr<IOTAStructureNode>(child(root, i).get())).toStdString();
    }
    EXPECT_TRUE(caption(IPtr<IOTAStructureNode>(child(root, 0).get())).contains(u"DOCTYPE", Qt::CaseInsensitive));
    EXPECT_EQ(child(root, 1)->Name().toLower(), "html");
    const IPtr<IDOMNode> div = findNode(root, QStringLiteral("div"));
    ASSERT_TRUE(div);
    EXPECT_TRUE(caption(IPtr<IOTAStructureNode>(div.get())).contains(u"main"))
        << caption(IPtr<IOTAStructureNode>(div.get())).toStdString();

    // A second parse replaces the root.
    explorer->Parse();
    const IPtr<IDOMNode> again = rootOf(*explorer);
    ASSERT_TRUE(again);
    EXPECT_NE(again.get(), root.get());
}

TEST_F(ModuleExplorerTest, TheDesignViewKeepsTheTreeAndWithoutAnEditorTheRootGoes)
{
    const QString path = open("<div><p>one</p></div>");
    explorer->Parse();
    const IPtr<IDOMNode> root = rootOf(*explorer);
    ASSERT_TRUE(root);
    const int changed = kx::structureChangedCount();
    kx::PaletteServices()->SetPaletteState(sHTMLDesignerActive, true);
    kx::findModule(path)->Buffer()->SetText(QStringLiteral("<span></span>"));
    explorer->Parse();
    EXPECT_EQ(rootOf(*explorer).get(), root.get());
    EXPECT_TRUE(findNode(root, QStringLiteral("div")));
    EXPECT_EQ(kx::structureChangedCount(), changed) << "nothing was asked of the view";
    kx::PaletteServices()->SetPaletteState(sHTMLDesignerActive, false);
    explorer->Parse();
    ASSERT_TRUE(rootOf(*explorer));
    EXPECT_TRUE(findNode(rootOf(*explorer), QStringLiteral("span")));

    kx::closeAllModules();
    explorer->Parse();
    int count = -1;
    explorer->Get_RootNodeCount(count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(kx::structureChangedCount(), changed + 2) << "the view is still asked to refresh";
}

TEST_F(ModuleExplorerTest, FocusingANodeSelectsExactlyItsTagNameAndTheDefaultActionShowsIt)
{
    struct Case {
        QByteArray text;
        const char* name;
        int line;
    };
    const std::vector<Case> cases{
        {"<html>\n<body>\n<table id=\"t\"></table>", "table", 3},
        // A tab and non-ASCII text before the tag.
        {"<p>\n\t<span>x</span>", "span", 2},
        {"<p>\u00e4\u00f6\u00fc \u4e2d\u6587 <em>x</em></p>", "em", 1},
        {"<div>\n  <svg:rect x='1'/></div>", "svg:rect", 2},
    };
    THTMLDesignerCommands* commands = HTMLDesignerCommands();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        open(c.text);
        explorer->Parse();
        const IPtr<IDOMNode> node = findNode(rootOf(*explorer), QString::fromLatin1(c.name));
        ASSERT_TRUE(node);
        commands->StopSelectionTimer();
        EXPECT_EQ(explorer->NodeFocused(IPtr<IOTAStructureNode>(node.get())), S_OK);
        const IPtr<IOTAEditView140> view = topView();
        ASSERT_TRUE(view);
        const IPtr<IOTAEditBlock> block = view->GetBlock();
        EXPECT_TRUE(block->GetIsValid());
        EXPECT_EQ(block->GetText(), QString::fromLatin1(c.name));
        EXPECT_EQ(block->GetStartingRow(), c.line);
        EXPECT_EQ(block->GetEndingRow(), c.line);
        // The caret ends just past the name.
        const qsizetype angle = c.text.indexOf('<' + QByteArray(c.name));
        EXPECT_EQ(caretByte(view), angle + 1 + qsizetype(strlen(c.name)));
        EXPECT_TRUE(commands->SelectionTimer()->isActive()) << "the timer runs again";
        commands->StopSelectionTimer();

        // The default action puts the caret on the node's angle bracket.
        block->Reset();
        view->SetCursorPos(TOTAEditPos{1, 1});
        EXPECT_EQ(explorer->DefaultNodeAction(IPtr<IOTAStructureNode>(node.get())), S_OK);
        EXPECT_EQ(caretByte(view), angle);
        kx::closeAllModules();
    }
    // Nodes that are not document nodes, and nodes without an editor, do
    // nothing.
    open("<p>x</p>");
    explorer->Parse();
    const IPtr<IDOMNode> p = findNode(rootOf(*explorer), QStringLiteral("p"));
    const IPtr<IOTAStructureNode> foreign(new TForeignNode);
    EXPECT_EQ(explorer->NodeFocused(foreign), S_OK);
    EXPECT_EQ(explorer->DefaultNodeAction(foreign), S_OK);
    EXPECT_FALSE(topView()->GetBlock()->GetIsValid());
    kx::closeAllModules();
    EXPECT_EQ(explorer->NodeFocused(IPtr<IOTAStructureNode>(p.get())), S_OK);
    EXPECT_EQ(explorer->DefaultNodeAction(IPtr<IOTAStructureNode>(p.get())), S_OK);
    EXPECT_FALSE(commands->SelectionTimer()->isActive());
}

TEST_F(ModuleExplorerTest, AParseOnAnotherThreadBuildsFromTheTextTakenAndTheMainThreadShowsIt)
{
    const QString path = open("<div id=\"first\"></div>");
    explorer->Parse();
    const IPtr<IDOMNode> first = rootOf(*explorer);
    ASSERT_TRUE(first);

    // The module changes: Modified takes its text and tells the parse
    // thread.
    kx::findModule(path)->Buffer()->SetText(QStringLiteral("<ul><li>a</li><li id=\"second\">b</li></ul>"));
    const int woken = kx::parseThreadModifiedCount();
    explorer->Modified();
    EXPECT_EQ(kx::parseThreadModifiedCount(), woken + 1);
    const int changed = kx::structureChangedCount();
    std::thread([e = explorer] { e->Parse(); }).join();
    // The tree shown is the main thread's until it takes the new one.
    EXPECT_EQ(rootOf(*explorer).get(), first.get());
    EXPECT_EQ(kx::structureChangedCount(), changed);
    QCoreApplication::sendPostedEvents();
    const IPtr<IDOMNode> second = rootOf(*explorer);
    ASSERT_TRUE(second);
    EXPECT_NE(second.get(), first.get());
    EXPECT_TRUE(findNode(second, QStringLiteral("ul")));
    EXPECT_FALSE(findNode(second, QStringLiteral("div")));
    EXPECT_EQ(kx::structureChangedCount(), changed + 1);

    // A tree made while the Design view came up is not shown.
    kx::findModule(path)->Buffer()->SetText(QStringLiteral("<em>x</em>"));
    explorer->Modified();
    std::thread([e = explorer] { e->Parse(); }).join();
    kx::PaletteServices()->SetPaletteState(sHTMLDesignerActive, true);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(rootOf(*explorer).get(), second.get());
    kx::PaletteServices()->SetPaletteState(sHTMLDesignerActive, false);

    // Nor is a tree of a module the explorer has left, nor one that
    // arrives after the explorer went.
    std::thread([e = explorer] { e->Parse(); }).join();
    const QString other = open("<b>other</b>", QStringLiteral("other.html"));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(rootOf(*explorer).get(), second.get());
    EXPECT_EQ(explorer->ModuleFileName(), other);
    std::thread([e = explorer] { e->Parse(); }).join();
    explorer = nullptr;
    QCoreApplication::sendPostedEvents();
}

TEST_F(ModuleExplorerTest, TheProcessWideExplorerIsMadeOnceAndFreed)
{
    const IPtr<IExplorerController> a = HTMLModuleExplor();
    ASSERT_TRUE(Supports<IOTAStructureContext>(a));
    EXPECT_EQ(a.get(), HTMLModuleExplor().get());
    FreeHTMLModuleExplor();
    EXPECT_NE(a.get(), HTMLModuleExplor().get());
    FreeHTMLModuleExplor();
}

// ---- the Python documentation pages against libxml2 ------------------------------------

const QString kPythonDocs = QStringLiteral("/usr/share/doc/python3.11/html");

using structure_tree::libxml2Tree;
using structure_tree::structureTree;

TEST_F(ModuleExplorerTest, TheTreeOfPythonDocumentationPagesIsLibxml2sElementTree)
{
    QStringList pages = QDir(kPythonDocs).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
    if (pages.isEmpty()) GTEST_SKIP() << "python3.11-doc is not installed (scripts/install-deps.sh)";
    pages =
        pages.filter(QRegularExpression(QStringLiteral("^(about|bugs|contents|copyright|license|glossary)\\.html$")));
    ASSERT_GE(pages.size(), 5);
    for (const QString& name : pages) {
        const QString path = kPythonDocs + u'/' + name;
        SCOPED_TRACE(path.toStdString());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        explorer->NewModule(IPtr<IInterface>(kx::showModule(path).get()));
        explorer->Parse();
        const IPtr<IDOMNode> root = rootOf(*explorer);
        ASSERT_TRUE(root);
        const QStringList ours = structureTree(root);
        const QStringList theirs = libxml2Tree(text);
        EXPECT_GT(ours.size(), 50);
        // The first difference in document order.
        qsizetype i = 0;
        while (i < ours.size() && i < theirs.size() && ours[i] == theirs[i]) ++i;
        EXPECT_EQ(ours.size(), theirs.size());
        EXPECT_EQ(i, ours.size()) << "ours from there: " << ours.mid(i, 8).join(u", ").toStdString()
                                  << "\nlibxml2's: " << theirs.mid(i, 8).join(u", ").toStdString();
        kx::closeAllModules();
    }
}

} // namespace explorer_test
