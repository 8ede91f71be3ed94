// The Refactorings and Find References windows as the engine drives them
// through their interfaces: the tree operations, the highlight, result
// lines opened in the editor and followed through edits, the windows'
// commands with their confirmations, and what the windows register.
#include "EngineDouble.h"

#include "restructurer/FindReferencesFrm.h"
#include "restructurer/RefactoringFrm.h"

#include "hostdesign/EditorAPI.h"
#include "hostdesign/IDERegistry.h"
#include "hostdesign/MainMenu.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Dialogs.h"

#include <gtest/gtest.h>

#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QTreeView>

namespace rftest {
namespace {

// Each test starts with a fresh host menu and both windows created, and then acts as the engine
// does: it asks the IDE services for an interface and passes nodes through it. The forms are read
// directly just to check the outcome.
class RefactoringWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The menu has to exist before the forms, because creating a form puts its command there;
        // the last test shows creation throwing when the menu lacks the anchors.
        kx::resetMainMenu();
        RefactoringFrm::initialization();
        FindReferencesFrm::initialization();
        Refactorings = CreateRefactoringForm();
        Finds = CreateFindReferencesForm();
        // Cleared after the forms are made, so the counts of questions and of shown editor places
        // that the tests compare start from zero.
        kx::DialogScript::clear();
        kx::clearShownEditorPlaces();
    }
    void TearDown() override
    {
        // The units go in reverse order of SetUp. The host services are reset last, since
        // finalization still has to withdraw the windows' menu items and extensions from them.
        FindReferencesFrm::finalization();
        RefactoringFrm::finalization();
        kx::DialogScript::clear();
        kx::resetIDEServices();
    }
    template <class I>
    static IPtr<I> face()
    {
        // Asks the services object for the interface instead of using the form pointer, so a
        // window that failed to register gives an empty result, which the first test asserts
        // against.
        return Supports<I>(KestrixIDEServices());
    }
    // Lists one level of the tree in display order, without descending: a null Under gives the
    // roots, a node gives its direct children.
    QStringList texts(TBaseRefactoringForm* Form, PVirtualNode Under = nullptr)
    {
        QStringList r;
        TBaseVirtualTree* tree = Form->RefactoringTree();
        for (PVirtualNode n = tree->GetFirstChild(Under); n; n = tree->GetNextSibling(n)) r << Form->NodeText(n);
        return r;
    }
    // The tree's handle as the engine node holds it. It is null once the node has been removed, so
    // it is read anew at each use and not kept across a removal.
    static PVirtualNode treeNode(const IPtr<TNode>& N) { return static_cast<PVirtualNode>(N->FTreeNode); }
    // Plain pointers that the fixture does not free: finalization ends the forms. TearDown does
    // not read them, so a test may finalize the units itself and leave them stale.
    TRefactoringForm* Refactorings = nullptr;
    TFindReferencesForm* Finds = nullptr;
};

TEST_F(RefactoringWindowsTest, TheEngineFindsBothWindowsAndBuildsTheTree)
{
    const auto ui = face<IFindReferenceUserInterface>();
    ASSERT_TRUE(ui);
    ASSERT_TRUE(face<IRefactoringUserInterface>());
    // Two nodes carry text alone and two also name a file and a line. This difference is what the
    // result line checks further down count on.
    IPtr<TNode> search(new TNode("Search for Count")), file(new TNode("Unit1.pas")),
        a(new TNode("a", "/src/Unit1.pas", 3)), b(new TNode("b", "/src/Unit1.pas", 9));
    EXPECT_EQ(ui->AddRootReferenceNode(node(search)), S_OK);
    EXPECT_TRUE(Finds->Visible());
    EXPECT_EQ(Finds->RefactoringTree()->FocusedNode(), treeNode(search));
    // Updates nest by a depth count, which goes from 0 to 1 here and must be back at 0 after the
    // matching EndUpdate.
    EXPECT_EQ(ui->BeginUpdate(), S_OK);
    EXPECT_EQ(Finds->UpdateDepth(), 1);
    EXPECT_EQ(ui->AddChild(node(search), node(file)), S_OK);
    EXPECT_TRUE(Finds->RefactoringTree()->Expanded(treeNode(search))) << "a root's only child shows at once";
    EXPECT_EQ(ui->AddChild(node(file), node(a)), S_OK);
    EXPECT_TRUE(Finds->RefactoringTree()->Expanded(treeNode(file))) << "an only child's only child too";
    EXPECT_EQ(ui->AddChild(node(file), node(b)), S_OK);
    EXPECT_EQ(ui->EndUpdate(), S_OK);
    EXPECT_EQ(Finds->UpdateDepth(), 0);
    EXPECT_EQ(texts(Finds, treeNode(file)), (QStringList{"a", "b"}));
    EXPECT_EQ(ui->StatusMessage("2 references"), S_OK);
    EXPECT_EQ(Finds->Status(), "  2 references");
    EXPECT_EQ(Finds->tlbrMain->widgetForAction(Finds->tlbrMain->actions().last()), Finds->lblStatus)
        << "the status follows the buttons";
    // Four tool-bar buttons each; the Find References window hides two.
    auto buttons = [](TBaseRefactoringForm* Form) {
        QStringList shown, hidden;
        // The status label sits in the tool bar through an action of its own, so it is left out by
        // comparing widgets. The const_cast is there because widgetForAction takes a non-const
        // action.
        for (const QAction* a : Form->tlbrMain->actions())
            if (Form->tlbrMain->widgetForAction(const_cast<QAction*>(a)) != Form->lblStatus)
                (a->isVisible() ? shown : hidden) << a->objectName();
        return std::pair{shown, hidden};
    };
    EXPECT_EQ(buttons(Finds).first, (QStringList{"actnDelete", "acntRemoveAll"}));
    EXPECT_EQ(buttons(Finds).second, (QStringList{"ToolButton3", "ToolButton4"}));
    EXPECT_EQ(buttons(Refactorings).first, (QStringList{"actnRefactor", "actnUndo", "actnDelete", "actnDeleteAll"}));
    EXPECT_TRUE(buttons(Refactorings).second.isEmpty());
    // Result lines for the nodes with a file only.
    EXPECT_TRUE(Finds->Slots(treeNode(a))->Line);
    EXPECT_FALSE(Finds->Slots(treeNode(file))->Line);
    // The list counts result lines, not files: a and b both lie in Unit1.pas and still make two
    // entries.
    EXPECT_EQ(LineBufferList()->Count(), 2);

    // A second child under a parent that has siblings does not expand it.
    IPtr<TNode> other(new TNode("Other.pas")), c(new TNode("c"));
    // Other.pas becomes the second child of the search, so its own only child c does not open it.
    // It stays closed until ExpandNode asks for it.
    Finds->RefactoringTree()->SetExpanded(treeNode(search), false);
    EXPECT_EQ(ui->AddChild(node(search), node(other)), S_OK);
    EXPECT_EQ(ui->AddChild(node(other), node(c)), S_OK);
    EXPECT_FALSE(Finds->RefactoringTree()->Expanded(treeNode(other)));
    EXPECT_EQ(ui->ExpandNode(node(other)), S_OK);
    EXPECT_TRUE(Finds->RefactoringTree()->Expanded(treeNode(other)));

    // Removing a node frees its subtree and tells each engine node; twice is nothing.
    EXPECT_EQ(ui->RemoveChild(node(file)), S_OK);
    EXPECT_EQ(a->FTreeNode, nullptr);
    EXPECT_EQ(file->FTreeNode, nullptr);
    EXPECT_EQ(LineBufferList()->Count(), 0);
    EXPECT_EQ(ui->RemoveChild(node(file)), S_OK);
    EXPECT_EQ(texts(Finds, treeNode(search)), QStringList{"Other.pas"});
    // With a node, ClearChildren empties it but keeps the node itself. With null it empties the
    // whole tree, roots included, which is why the search loses its handle too.
    EXPECT_EQ(ui->ClearChildren(node(search)), S_OK);
    EXPECT_EQ(Finds->RefactoringTree()->ChildCount(treeNode(search)), 0);
    EXPECT_EQ(ui->ClearChildren(nullptr), S_OK);
    EXPECT_EQ(Finds->RefactoringTree()->TotalCount(), 0);
    EXPECT_EQ(search->FTreeNode, nullptr);
}

TEST_F(RefactoringWindowsTest, InsertChildAttachesByPosition)
{
    const auto ui = face<IFindReferenceUserInterface>();
    IPtr<TNode> root(new TNode("root")), mid(new TNode("mid"));
    ASSERT_EQ(ui->AddRootReferenceNode(node(root)), S_OK);
    ASSERT_EQ(ui->AddChild(node(root), node(mid)), S_OK);
    struct Case {
        IPtr<TNode> reference;
        int position;
        const char* text;
    };
    // Positions 0 and 1 put the node before and after the reference, 2 and 3 make it the
    // reference's first and last child. Without a reference, 2 and 3 mean first and last root.
    // Under root the list grows from mid to before, mid, then after behind mid, then first at the
    // front and last at the end.
    for (const Case& c : {Case{mid, 0, "before"}, Case{mid, 1, "after"}, Case{root, 2, "first"}, Case{root, 3, "last"},
                          Case{nullptr, 3, "lastRoot"}, Case{nullptr, 2, "firstRoot"}}) {
        // The local pointer ends with each pass, yet the texts are read after the loop, so the
        // window has to hold its own reference to every node it shows.
        IPtr<TNode> n(new TNode(c.text));
        EXPECT_EQ(ui->InsertChild(c.reference ? node(c.reference) : nullptr, node(n), c.position), S_OK) << c.text;
        EXPECT_EQ(n->SetTreeNodeCalls, 1) << c.text;
    }
    EXPECT_EQ(texts(Finds), (QStringList{"firstRoot", "root", "lastRoot"}));
    EXPECT_EQ(texts(Finds, treeNode(root)), (QStringList{"first", "before", "mid", "after", "last"}));
    // Bad input answers a failing status and adds nothing.
    IPtr<TNode> stray(new TNode("stray")), unknown(new TNode("unknown"));
    // Taken before the failing calls and compared after all of them, so a row left behind by any
    // one of them shows up.
    const int count = Finds->RefactoringTree()->TotalCount();
    // Position 4 lies just past the valid range of 0 to 3.
    EXPECT_LT(ui->InsertChild(node(mid), node(stray), 4), 0);
    EXPECT_LT(ui->InsertChild(node(unknown), node(stray), 0), 0) << "a reference node not in the tree";
    EXPECT_LT(ui->InsertChild(nullptr, node(stray), 0), 0) << "nothing goes beside the root";
    EXPECT_LT(ui->AddChild(node(unknown), node(stray)), 0);
    EXPECT_LT(ui->AddChild(node(root), nullptr), 0);
    IPtr<TNode> failing(new TNode("failing"));
    // This engine node refuses its tree handle. The row meant for it must not remain, or the tree
    // would show a node that the engine cannot address.
    failing->FailSetTreeNode = true;
    EXPECT_LT(ui->AddChild(node(root), node(failing)), 0);
    EXPECT_EQ(Finds->RefactoringTree()->TotalCount(), count);
}

TEST_F(RefactoringWindowsTest, TheHighlightedPartIsBoldAndTheHintFallsBackToTheText)
{
    const auto ui = face<IFindReferenceUserInterface>();
    IPtr<TNode> plain(new TNode("  Count := Count + 1;")), lit(new TNode("  Count := Count + 1;")),
        same(new TNode("x := Count"));
    // Start counts from zero and End is exclusive: characters 2 to 6 are \"Count\", the two spaces
    // before them go to Before, and the text from character 7 on goes to After.
    lit->HasHighlight = true, lit->Start = 2, lit->End = 7;
    // Start and End of 5 make an empty range. The text is then not split at 5: all of it is
    // expected in Before.
    same->HasHighlight = true, same->Start = same->End = 5;
    plain->Hint = "in Unit1";
    for (const auto& n : {plain, lit, same}) ASSERT_EQ(ui->AddRootReferenceNode(node(n)), S_OK);
    const auto parts = Finds->TextParts(treeNode(lit));
    EXPECT_EQ(parts.Before, "  ");
    EXPECT_EQ(parts.Bold, "Count");
    EXPECT_EQ(parts.After, " := Count + 1;");
    EXPECT_TRUE(Finds->TextParts(treeNode(same)).Bold.isEmpty()) << "equal start and end draw plainly";
    EXPECT_EQ(Finds->TextParts(treeNode(same)).Before, "x := Count");
    EXPECT_TRUE(Finds->TextParts(treeNode(plain)).Bold.isEmpty());
    EXPECT_EQ(Finds->NodeHint(treeNode(plain)), "in Unit1");
    // This node has no hint of its own, so the hint is its full text, leading spaces included.
    EXPECT_EQ(Finds->NodeHint(treeNode(lit)), "  Count := Count + 1;");
    // Images by the node's index in the tree's image list; none out of range.
    plain->Image = 1, lit->Image = 2, same->Image = 7;
    TImageList* images = Finds->imglstRefactoringTree;
    ASSERT_EQ(images->Count(), 3);
    for (const auto& [n, index] : {std::pair{plain, 1}, std::pair{lit, 2}}) {
        const QVariant shown = Finds->RefactoringTree()->IndexOf(treeNode(n)).data(Qt::DecorationRole);
        ASSERT_TRUE(shown.canConvert<QIcon>()) << index;
        // QIcon has no equality operator, so both icons are rendered at the same size and compared
        // as images.
        EXPECT_EQ(shown.value<QIcon>().pixmap(16, 16).toImage(), images->Image(index).pixmap(16, 16).toImage())
            << index;
    }
    // If these two pictures were alike, the loop above would pass even with the wrong index.
    EXPECT_NE(images->Picture(1), images->Picture(2));
    EXPECT_FALSE(Finds->RefactoringTree()->IndexOf(treeNode(same)).data(Qt::DecorationRole).isValid());
    lit->FailText = true;
    EXPECT_EQ(Finds->NodeText(treeNode(lit)), "") << "a failing node shows nothing";
    // The view paints them without trouble.
    Finds->TreeView()->resize(400, 200);
    EXPECT_FALSE(Finds->TreeView()->grab().isNull());
}

TEST_F(RefactoringWindowsTest, OpeningAResultGoesToItsLineFollowedThroughEdits)
{
    const auto ui = face<IFindReferenceUserInterface>();
    const auto buffer =
        kx::openEditor("/src/Unit1.pas", "unit Unit1;\ninterface\nvar Count: Integer;\nimplementation\nend.");
    IPtr<TNode> root(new TNode("Count")), hit(new TNode("var Count", "/src/Unit1.pas", 3, 5)),
        top(new TNode("file", "/src/Unit1.pas", 0)), loose(new TNode("no file"));
    ASSERT_EQ(ui->AddRootReferenceNode(node(root)), S_OK);
    for (const auto& n : {hit, top, loose}) ASSERT_EQ(ui->AddChild(node(root), node(n)), S_OK);

    buffer->Replace(0, 0, "{ one }\n{ two }\n");
    Finds->SelectNode(treeNode(hit));
    Finds->OpenResult();
    Finds->SelectNode(treeNode(top));
    Finds->OpenResult();
    Finds->SelectNode(treeNode(loose));
    Finds->OpenResult(); // no result line: nothing
    EXPECT_EQ(kx::shownEditorPlaces(), (QStringList{"/src/Unit1.pas:5:5", "/src/Unit1.pas:1:1"}));
    // The cursor stands where the last opened result put it; the node without a file did not move
    // it.
    EXPECT_EQ(buffer->GetTopView()->GetCursorPos(), (TOTAEditPos{1, 1}));

    // The file closed: its results stay and open where they were last.
    kx::closeEditor(buffer);
    // The node can still be selected after its editor has closed. The list of shown places keeps
    // its two earlier entries, which proves that the third request added none.
    Finds->SelectNode(treeNode(hit));
    Finds->OpenResult();
    EXPECT_EQ(kx::shownEditorPlaces().size(), 2) << "a file neither open nor on disk is not shown";
    // Removal has to work as well for results whose buffer is already gone.
    EXPECT_EQ(ui->RemoveChild(node(root)), S_OK);
}

TEST_F(RefactoringWindowsTest, ANewRefactoringReplacesTheAppliedOneAndStaysBesideAPendingOne)
{
    const auto ui = face<IRefactoringUserInterface>();
    IPtr<TNode> first(new TNode("Rename A")), second(new TNode("Rename B")), third(new TNode("Rename C"));
    IPtr<TRefactoring> r1(new TRefactoring), r2(new TRefactoring), r3(new TRefactoring);
    // The test keeps its own references to the refactorings, so their recorded calls can still be
    // read after the window has dropped them.
    ASSERT_EQ(ui->AddRootRefactoringNode(node(first), IPtr<IRefactoring>(r1.get())), S_OK);
    EXPECT_TRUE(Refactorings->Visible());
    ASSERT_EQ(ui->AddRootRefactoringNode(node(second), IPtr<IRefactoring>(r2.get())), S_OK);
    EXPECT_EQ(texts(Refactorings), (QStringList{"Rename A", "Rename B"})) << "the pending one stays";
    // The cast makes both sides pointers to the IRefactoring part of the object, so the comparison
    // is one of identity.
    EXPECT_EQ(Refactorings->CurrentRefactoring().get(), static_cast<IRefactoring*>(r2.get()));

    // Apply and Undo follow the current refactoring's state.
    kx::UpdateActions();
    EXPECT_TRUE(Refactorings->actnRefactor->Enabled());
    EXPECT_FALSE(Refactorings->actnUndo->Enabled());
    Refactorings->actnRefactor->Execute();
    EXPECT_EQ(r2->Calls, QStringList{"Apply"});
    kx::UpdateActions();
    EXPECT_FALSE(Refactorings->actnRefactor->Enabled());
    EXPECT_TRUE(Refactorings->actnUndo->Enabled());
    Refactorings->actnUndo->Execute();
    EXPECT_EQ(r2->Calls, (QStringList{"Apply", "Undo"}));

    // A child's refactoring is its root's.
    IPtr<TNode> change(new TNode("Unit1.pas: line 3", "/src/Unit1.pas", 3));
    ASSERT_EQ(ui->AddChild(node(second), node(change)), S_OK);
    // The selection is now a child row, so the window has to climb to the root to find r2. It is
    // also the selection in force when the third refactoring arrives.
    Refactorings->SelectNode(treeNode(change));
    EXPECT_EQ(Refactorings->CurrentRefactoring().get(), static_cast<IRefactoring*>(r2.get()));

    // Rename B was applied and then undone, and it still gives way to the new one, while Rename A,
    // which was not applied, stays. The replaced refactoring gets Close and its node loses its
    // handle.
    ASSERT_EQ(ui->AddRootRefactoringNode(node(third), IPtr<IRefactoring>(r3.get())), S_OK);
    EXPECT_EQ(texts(Refactorings), (QStringList{"Rename A", "Rename C"})) << "the applied one goes";
    EXPECT_EQ(r2->Calls.last(), "Close");
    EXPECT_EQ(second->FTreeNode, nullptr);
    // A null node is refused with E_FAIL even though the refactoring passed along is valid.
    EXPECT_EQ(ui->AddRootRefactoringNode(nullptr, IPtr<IRefactoring>(r3.get())), E_FAIL);
}

TEST_F(RefactoringWindowsTest, RemovingPendingRefactoringsAsksFirstAndRemoveAllAsksOnce)
{
    const auto ui = face<IRefactoringUserInterface>();
    IPtr<TNode> a(new TNode("A")), b(new TNode("B")), c(new TNode("C"));
    IPtr<TRefactoring> ra(new TRefactoring), rb(new TRefactoring), rc(new TRefactoring);
    for (const auto& [n, r] : {std::pair{a, ra}, std::pair{b, rb}, std::pair{c, rc}})
        ASSERT_EQ(ui->AddRootRefactoringNode(node(n), IPtr<IRefactoring>(r.get())), S_OK);
    ASSERT_EQ(texts(Refactorings), (QStringList{"A", "B", "C"}));

    // No keeps the pending one; Yes removes it and selects the next.
    Refactorings->SelectNode(treeNode(b));
    // The answer is queued before the command runs, because the question is asked and answered
    // inside Execute.
    kx::DialogScript::push(mrNo);
    kx::UpdateActions();
    Refactorings->actnDelete->Execute();
    EXPECT_EQ(texts(Refactorings), (QStringList{"A", "B", "C"}));
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_EQ(kx::DialogScript::asked().first().text, sRefactoringNotApplied);
    kx::DialogScript::push(mrYes);
    Refactorings->actnDelete->Execute();
    EXPECT_EQ(texts(Refactorings), (QStringList{"A", "C"}));
    // The focus moves to C, and the next Delete relies on it: it runs without another SelectNode.
    EXPECT_EQ(Refactorings->RefactoringTree()->FocusedNode(), treeNode(c));
    EXPECT_EQ(rb->Calls, QStringList{"Close"});

    // An applied one goes without a question; the last root leaves no selection.
    rc->Pending = false;
    // C was the last root, so the focus falls back to A, and the Delete after that empties the
    // tree.
    Refactorings->actnDelete->Execute();
    EXPECT_EQ(texts(Refactorings), QStringList{"A"});
    EXPECT_EQ(Refactorings->RefactoringTree()->FocusedNode(), treeNode(a)) << "the previous one when there is no next";
    ra->Pending = false;
    Refactorings->actnDelete->Execute();
    EXPECT_EQ(Refactorings->RefactoringTree()->FocusedNode(), nullptr);
    kx::UpdateActions();
    EXPECT_FALSE(Refactorings->actnDelete->Enabled());
    EXPECT_FALSE(Refactorings->actnDeleteAll->Enabled());
    // Both questions were about B, the No and the Yes. C and A were no longer pending and added
    // none.
    EXPECT_EQ(kx::DialogScript::asked().size(), 2);

    // Remove All: one pending among applied ones asks once; No keeps all.
    IPtr<TNode> d(new TNode("D")), e(new TNode("E")), f(new TNode("F"));
    IPtr<TRefactoring> rd(new TRefactoring), re(new TRefactoring), rf(new TRefactoring);
    // D is not pending, so E replaces it on arrival. E is pending, so F is added beside it, which
    // leaves E and F.
    rd->Pending = false;
    ASSERT_EQ(ui->AddRootRefactoringNode(node(d), IPtr<IRefactoring>(rd.get())), S_OK);
    ASSERT_EQ(ui->AddRootRefactoringNode(node(e), IPtr<IRefactoring>(re.get())), S_OK);
    ASSERT_EQ(ui->AddRootRefactoringNode(node(f), IPtr<IRefactoring>(rf.get())), S_OK);
    ASSERT_EQ(texts(Refactorings), (QStringList{"E", "F"}));
    // Now E alone is pending, which is enough for Remove All to ask.
    rf->Pending = false;
    // The actions were disabled while the tree was empty, so they are updated before Remove All is
    // used.
    kx::UpdateActions();
    ASSERT_TRUE(Refactorings->actnDeleteAll->Enabled());
    kx::DialogScript::push(mrNo);
    Refactorings->actnDeleteAll->Execute();
    EXPECT_EQ(texts(Refactorings), (QStringList{"E", "F"}));
    kx::DialogScript::push(mrYes);
    Refactorings->actnDeleteAll->Execute();
    EXPECT_TRUE(texts(Refactorings).isEmpty());
    // Two more questions, one for each Remove All, although the command covers two refactorings.
    EXPECT_EQ(kx::DialogScript::asked().size(), 4);
}

TEST_F(RefactoringWindowsTest, FindResultsGoByTheirRoot)
{
    const auto ui = face<IFindReferenceUserInterface>();
    IPtr<TNode> s1(new TNode("Search 1")), s2(new TNode("Search 2")), s3(new TNode("Search 3")), hit(new TNode("hit"));
    for (const auto& n : {s1, s2, s3}) ASSERT_EQ(ui->AddRootReferenceNode(node(n)), S_OK);
    // The hit lies under the middle search, so deleting it can show that the whole search goes and
    // its neighbours stay.
    ASSERT_EQ(ui->AddChild(node(s2), node(hit)), S_OK);
    // A right click on a row selects its node.
    QTreeView* view = Finds->TreeView();
    // visualRect gives an invalid rectangle for a row that is not laid out or lies in a closed
    // branch, so the view gets a size and is expanded first.
    view->resize(300, 200);
    view->expandAll();
    const QRect row = view->visualRect(Finds->RefactoringTree()->IndexOf(treeNode(hit)));
    ASSERT_TRUE(row.isValid());
    // Sent as the view would on a right click. Both the rectangle and the signal's point are in
    // viewport coordinates, so no mapping is needed.
    emit view->customContextMenuRequested(row.center());
    EXPECT_EQ(Finds->RefactoringTree()->FocusedNode(), treeNode(hit));
    // ... and opens the window's popup: its commands, then the host's.
    QMenu* popup = Finds->PopupWidget();
    ASSERT_TRUE(popup);
    EXPECT_TRUE(popup->isVisible());
    QStringList captions;
    for (const QAction* a : popup->actions()) captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(captions, (QStringList{"Remove", "Remove All", "-", "Stay on &Top", "&Dockable"}));
    EXPECT_TRUE(popup->actions().at(0)->isEnabled()) << "updated for the node under the mouse";
    popup->close();
    kx::UpdateActions();
    ASSERT_TRUE(Finds->actnDelete->Enabled());
    // The selected row is the hit, but the command removes its root, Search 2, with everything
    // under it. The focus then goes to the next search.
    Finds->actnDelete->Execute();
    EXPECT_EQ(texts(Finds), (QStringList{"Search 1", "Search 3"}));
    EXPECT_EQ(Finds->RefactoringTree()->FocusedNode(), treeNode(s3));
    EXPECT_EQ(hit->FTreeNode, nullptr);
    kx::UpdateActions();
    Finds->acntRemoveAll->Execute();
    EXPECT_TRUE(texts(Finds).isEmpty());
    kx::UpdateActions();
    EXPECT_FALSE(Finds->acntRemoveAll->Enabled());
    EXPECT_FALSE(Finds->actnDelete->Enabled());
    // No answer was queued and no question came: search results are dropped without confirmation,
    // unlike pending refactorings.
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
}

TEST_F(RefactoringWindowsTest, TheWindowsRegisterWithTheHostAndGoWithTheirRegistrations)
{
    // View menu: after the tool palette item, each window's command.
    TMenuItem* palette = kx::HostMainMenu()->FindItem("ViewToolPaletteItem");
    ASSERT_TRUE(palette);
    EXPECT_TRUE(kx::HostMainMenu()->FindItem("menuViewRefactorings"));
    EXPECT_TRUE(kx::HostMainMenu()->FindItem("mnuViewFindReferences"));
    EXPECT_EQ(Refactorings->DeskSection(), "RefactoringForm");
    EXPECT_EQ(Finds->DeskSection(), "FindReferencsForm");
    EXPECT_EQ(RefactoringForm(), Refactorings);
    EXPECT_EQ(FindReferencesForm(), Finds);
    QStringList sections;
    // Section and form name are separate strings and differ for the Find References window, so
    // each record is checked as a pair.
    for (const kx::DesktopFormRecord& r : kx::registeredDesktopForms()) sections << r.section + "/" + r.name;
    EXPECT_TRUE(sections.contains("RefactoringForm/RefactoringForm")) << sections.join(", ").toStdString();
    EXPECT_TRUE(sections.contains("FindReferencsForm/FindReferencesForm"));
    EXPECT_TRUE(kx::registeredDefaultForms().contains("TFindReferencesForm"));
    EXPECT_GE(Refactorings->ExtensionIndex(), 0);

    // The View commands bring the windows to the front.
    kx::HostMainMenu()->FindItem("mnuViewFindReferences")->Click();
    EXPECT_TRUE(Finds->Visible());

    // Each window holds one extension registration, so finalizing both units must lower the count
    // by exactly two.
    const int extensions = kx::extensionCount();
    FindReferencesFrm::finalization();
    RefactoringFrm::finalization();
    EXPECT_EQ(kx::extensionCount(), extensions - 2);
    EXPECT_FALSE(kx::HostMainMenu()->FindItem("menuViewRefactorings"));
    EXPECT_FALSE(kx::HostMainMenu()->FindItem("mnuViewFindReferences"));
    EXPECT_EQ(RefactoringForm(), nullptr);
    EXPECT_FALSE(kx::registeredDefaultForms().contains("TFindReferencesForm"));
    // TearDown finalizes both units again, so they are initialized once more to leave it a
    // matching state.
    RefactoringFrm::initialization();
    FindReferencesFrm::initialization();
}

TEST_F(RefactoringWindowsTest, WithoutTheStandardViewItemsTheCommandsGoUnderToolWindows)
{
    // The windows made in SetUp must withdraw their commands while their menu is still there,
    // before it is replaced.
    FindReferencesFrm::finalization();
    RefactoringFrm::finalization();
    kx::resetMainMenu(false);
    // Just these two items are added by hand. The Tool Windows item looked up below is not among
    // them, so creating the windows has to bring it in under the Views menu.
    auto* views = new TMenuItem(kx::HostMainMenu());
    views->SetName("ViewsMenu");
    kx::HostMainMenu()->Items()->Add(views);
    auto* desktops = new TMenuItem(kx::HostMainMenu());
    desktops->SetName("ViewDesktopsMenu");
    views->Add(desktops);
    // Created in the reverse order of SetUp; the positions checked below belong to this order.
    Finds = CreateFindReferencesForm();
    Refactorings = CreateRefactoringForm();
    TMenuItem* tools = kx::HostMainMenu()->FindItem("ViewToolWindowsItem");
    ASSERT_TRUE(tools);
    EXPECT_EQ(tools->Parent(), views);
    ASSERT_EQ(tools->Count(), 2) << "the Find References window's command, then the Refactorings one after it";
    EXPECT_EQ(tools->Items(0)->Name(), "mnuViewFindReferences");
    EXPECT_EQ(tools->Items(1)->Name(), "menuViewRefactorings");

    // A host without the anchors at all: the window is freed and the failure passes on.
    FindReferencesFrm::finalization();
    RefactoringFrm::finalization();
    // This time nothing is added to the bare menu, so there is no place for the command and
    // creation has to fail.
    kx::resetMainMenu(false);
    // Compared after the exception, to show that the half-built window leaves no extension behind,
    // just as it leaves no form pointer and no dockable form.
    const int extensions = kx::extensionCount();
    EXPECT_THROW(CreateRefactoringForm(), Exception);
    EXPECT_EQ(RefactoringForm(), nullptr);
    EXPECT_EQ(kx::extensionCount(), extensions);
    EXPECT_TRUE(kx::dockableToolbarForms().isEmpty());
    // The full menu comes back before the units are initialized, so TearDown starts from the usual
    // state.
    kx::resetMainMenu();
    RefactoringFrm::initialization();
    FindReferencesFrm::initialization();
}

} // namespace
} // namespace rftest
