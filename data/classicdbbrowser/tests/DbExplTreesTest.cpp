// The main window's trees over a small explore-object model: nodes bound to
// objects both ways and kept in step by their change notifications, the
// images, expanding, renaming in place and the shown object.
#include "classicdbbrowser/DbExplFm.h"
#include "classicdbbrowser/DbFmMisc.h"
#include "classicdbbrowser/DbVqe.h"

#include "ClassicUnits.h"
#include "RaisedText.h"
#include "kxtest/QtPrinters.h"
#include "loom/ExceptionHandler.h"
#include "rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeWidget>

using namespace DbExplIF;
using DbExplFm::TDbExplorerForm;
using DbExplFm::TRuDForm;

namespace dbexpltreestest {

using classictest::raised;

// A leaf: renamable, with a titled and an untitled property, and a name check that refuses "bad".
class TLeaf : public TExploreObject {
public:
    // The attribute set is what the form reads for a leaf: eaRename lets its label be edited in
    // the tree and eaDelete enables the SBDelete button. There is no eaOpen, so SBOpen stays
    // disabled when a leaf is shown.
    TLeaf(TExploreObject* parent, const QString& name) : TExploreObject(parent)
    {
        SetName(name);
        SetStaticAttrs({eaModify, eaRename, eaDelete, eaSave, eaCancel});
    }
    // The properties are attached through the list passed to their constructor, so no pointer is
    // kept or freed here. Size at title level 1 is the single entry the Definition page test
    // counts; another property at that level would break the count.
    void DoLoadProperties() override
    {
        auto* p = new TEProperty(Properties());
        p->SetName(QStringLiteral("Size"));
        p->SetDataType(ftString);
        p->SetStaticAttrs({paEditable});
        p->SetTitleLevel(1);
        // Beyond the titled levels: not on the Definition page.
        auto* hidden = new TEProperty(Properties());
        hidden->SetName(QStringLiteral("Internal"));
        hidden->SetDataType(ftString);
        hidden->SetTitleLevel(3);
    }
    // The refusal is returned as a heap-allocated error, not thrown, and the caller takes it from
    // there. Names other than "bad" still go through the inherited check.
    ERuDError* CheckValidName(const QString& name) override
    {
        if (name == QLatin1String("bad")) return new ERuDError(QStringLiteral("Invalid name bad"));
        return TExploreObject::CheckValidName(name);
    }
    // The throw comes before the inherited save, so a failed save leaves a new leaf in state
    // esNew, which the naming test checks.
    void DoSave() override
    {
        if (failSave) throw ERuDError(QStringLiteral("disk full"));
        TExploreObject::DoSave();
    }
    // One flag serves every leaf, because the leaves are created inside the branch and a test may
    // have no pointer to them beforehand. SetUp clears it, so a test may leave it set.
    static inline bool failSave = false;
};

// The branch under the root: its children are leaves "beta" and "alpha"
// (kept sorted), and loading them can fail after the first.
class TTreeBranch : public TExploreObject {
public:
    // eaRename and eaDelete are left out on purpose of the tests: the label must spring back to
    // "Branch" after an edit, and SBDelete must be disabled while the branch is shown.
    explicit TTreeBranch(TExploreObject* parent) : TExploreObject(parent)
    {
        SetName(QStringLiteral("Branch"));
        SetStaticAttrs({eaModify, eaNew, eaSave, eaCancel, eaRefresh});
    }
    // The function-local static gives the class a single address, which matters because classes
    // are registered and compared by pointer. Naming TExploreObject as the parent is what lets the
    // image lookup fall back to that class's picture.
    static TExploreObjectClass StaticClass()
    {
        static const TExploreClass cls{"TTreeBranch", TExploreObject::StaticClass()};
        return &cls;
    }
    TExploreObjectClass ClassType() const override { return StaticClass(); }
    // A leaf joins the branch through its parent argument, so "alpha" is already a child when
    // failLoad throws. That order gives the load error test its partial result of one child.
    void DoLoadChildren() override
    {
        new TLeaf(this, QStringLiteral("alpha"));
        if (failLoad) throw Exception(QStringLiteral("link lost"));
        new TLeaf(this, QStringLiteral("beta"));
    }
    // The leaf is assigned to result before the inherited call, which therefore receives an object
    // already made. The reference parameter carries it back to the caller of New.
    void DoNew(TExploreObject*& result, const QString& parameter) override
    {
        result = new TLeaf(this, parameter);
        TExploreObject::DoNew(result, parameter);
    }
    static inline bool failLoad = false;
};

// The fixture builds a fresh root, form and branch for each test. Errors that reach the
// application exception handler are collected as text in shown, so a test can tell an error that
// was displayed from one that was thrown to the caller.
class DbExplTreesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DbFmMisc::finalization();
        TTreeBranch::failLoad = false;
        TLeaf::failSave = false;
        // The handler captures this fixture, so TearDown has to clear it before the fixture is
        // destroyed; otherwise a later error would write to a dead list.
        kx::applicationExceptionHandler() = [this](const std::exception& e) { shown << QString::fromUtf8(e.what()); };
        // The class is registered before the root is made, so that the branch is among the
        // explorers the root offers as its children. The factory receives the parent and returns a
        // new branch under it.
        RudCtrl::RegisterExplorer(TTreeBranch::StaticClass(), [](TExploreObject* p) { return new TTreeBranch(p); });
        root = new TRuDForm();
        form = new TDbExplorerForm({});
        root->SetForm(form);
    }
    void TearDown() override
    {
        root->Release();
        for (TExploreObjectClass cls : RudCtrl::RegisteredExplorers()) RudCtrl::UnregisterExplorer(cls);
        kx::applicationExceptionHandler() = nullptr;
    }
    TExploreObject* branch() { return root->Children()->Items(0); }
    // The node is looked up on each call instead of being stored, so a test gets the tree's
    // present first item.
    QTreeWidgetItem* branchNode() { return form->CurrentTree()->topLevelItem(0); }
    QStringList childTexts(QTreeWidgetItem* node)
    {
        QStringList texts;
        for (int i = 0; i < node->childCount(); ++i) texts << node->child(i)->text(0);
        return texts;
    }

    // As the first member, units is constructed before the other members and before SetUp, and it
    // is destroyed after TearDown has released the root.
    classictest::ClassicUnits units;
    TRuDForm* root = nullptr;
    TDbExplorerForm* form = nullptr;
    QStringList shown;
};

TEST_F(DbExplTreesTest, NodesAndObjectsAreBoundBothWaysOnExpanding)
{
    QTreeWidgetItem* node = branchNode();
    EXPECT_EQ(form->CurrentTree()->objectName(), "Tree_TreeBranch");
    EXPECT_EQ(TDbExplorerForm::NodeToEO(node), branch());
    EXPECT_EQ(form->EOToNode(branch()), node);
    EXPECT_EQ(node->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    // Expanding is what loads the branch. The leaves exist as soon as this call returns, and they
    // appear sorted; before it, the expand button is forced on by the indicator policy because the
    // children are not known yet.
    node->setExpanded(true);
    EXPECT_EQ(childTexts(node), (QStringList{"alpha", "beta"}));
    TExploreObject* alpha = branch()->Children()->Items(0);
    EXPECT_EQ(form->EOToNode(alpha), node->child(0));
    // A leaf loaded without children shows no expand button once loaded.
    node->child(0)->setExpanded(true);
    EXPECT_EQ(node->child(0)->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
}

TEST_F(DbExplTreesTest, ALoadErrorIsShownAndWhatWasLoadedStays)
{
    // The flag must be set before expanding, since loading happens inside setExpanded. The error
    // ends up in shown and does not pass out of that call.
    TTreeBranch::failLoad = true;
    branchNode()->setExpanded(true);
    EXPECT_EQ(shown, QStringList{"link lost"});
    EXPECT_EQ(childTexts(branchNode()), QStringList{"alpha"});
    EXPECT_TRUE(branchNode()->isExpanded());
}

TEST_F(DbExplTreesTest, ADeletedObjectDoesNotExpand)
{
    // The state is forced directly, without a real delete. The test then checks two things: the
    // node stays closed, and the attempt did not load the children.
    branch()->ForceState(esDeleted);
    branchNode()->setExpanded(true);
    EXPECT_FALSE(branchNode()->isExpanded());
    EXPECT_FALSE(branch()->Children()->Loaded());
}

TEST_F(DbExplTreesTest, ImagesFollowTheNearestClassWithAPictureAndTheStates)
{
    // No picture of its own: TExploreObject's, the first class loaded.
    EXPECT_EQ(branchNode()->data(0, TDbExplorerForm::ImageRole).toInt(), 1);
    // The list holds one class while the node's image index is 1, so an image index is not a
    // position in this list.
    EXPECT_EQ(form->ClassBitmaps(), QList<TExploreObjectClass>{TExploreObject::StaticClass()});
    EXPECT_EQ(branchNode()->data(0, TDbExplorerForm::OverlayRole).toInt(), -1);
    EXPECT_EQ(branchNode()->data(0, TDbExplorerForm::StateRole).toInt(), -1);

    struct Case {
        TEValidState valid;
        TEDirtyState state;
        int image;
    };
    // An unchanged object has no state image, whatever its validity. For changed ones the invalid
    // or pending image is three below the valid one: esNew gives 5 and 2, esDeleted 6 and 3, and
    // the two modified states, which are tested with one validity each, 4 and 1.
    const Case cases[] = {
        {vsValid, esOld, -1}, {vsInvalid, esOld, -1}, {vsValid, esChildModified, 4}, {vsPending, esModified, 1},
        {vsValid, esNew, 5},  {vsInvalid, esNew, 2},  {vsValid, esDeleted, 6},       {vsPending, esDeleted, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.state));
        EXPECT_EQ(TDbExplorerForm::StateImageIndex(c.valid, c.state), c.image);
    }
    // A dirty-state change reaches the node.
    branchNode()->setExpanded(true);
    TExploreObject* alpha = branch()->Children()->Items(0);
    // Changing a property value makes alpha modified, and the notification updates its node. The
    // expected image is computed from alpha's current Valid(), so the check holds whether or not
    // the edit left the object pending.
    alpha->SetNameValue(QStringLiteral("Size"), Variant(QStringLiteral("12")));
    EXPECT_EQ(form->EOToNode(alpha)->data(0, TDbExplorerForm::StateRole).toInt(),
              TDbExplorerForm::StateImageIndex(alpha->Valid(), esModified));
    // The class pictures of both lists; a class without a large picture
    // has its small one in the large list.
    const int odbc = form->ClassImageIndex(DbVqe::TDbODBC::StaticClass());
    const int db = form->ClassImageIndex(ExplDb::TDb::StaticClass());
    ASSERT_GT(odbc, 0);
    ASSERT_GT(db, 0);
    EXPECT_NE(odbc, db);
    EXPECT_EQ(form->ClassImage(odbc, true).size(), QSize(16, 16));
    EXPECT_EQ(form->ClassImage(odbc, true).toImage(), form->ClassImage(odbc, false).toImage());
    EXPECT_EQ(form->ClassImage(db, true).size(), QSize(32, 32));
    EXPECT_EQ(form->ClassImage(db, false).size(), QSize(16, 16));
    // A node carries its picture at both sizes.
    const QList<QSize> sizes = branchNode()->icon(0).availableSizes();
    EXPECT_TRUE(sizes.contains(TDbExplorerForm::NodePictureSize(false)));
    EXPECT_TRUE(sizes.contains(TDbExplorerForm::NodePictureSize(true)));
}

TEST_F(DbExplTreesTest, ConnectedAndDestroyedChildrenFollowInOrder)
{
    QTreeWidgetItem* node = branchNode();
    node->setExpanded(true);
    TExploreObject* made = branch()->New(QStringLiteral("aardvark"));
    ASSERT_NE(made, nullptr);
    ASSERT_NE(form->EOToNode(made), nullptr);
    EXPECT_EQ(childTexts(node).size(), 3);
    // The expected position is taken from the object list instead of being written as a number, so
    // this checks that tree and list agree and not where a name still being modified sorts.
    EXPECT_EQ(childTexts(node).indexOf("aardvark"), branch()->Children()->IndexOf(made));
    // The modifying lock that New leaves on the object is ended before the branch cancels. After
    // Cancel the pointer made must not be used, which is why only the labels are read.
    made->EndModifying();
    branch()->Cancel(); // the new object goes
    EXPECT_EQ(childTexts(node), (QStringList{"alpha", "beta"}));
}

TEST_F(DbExplTreesTest, RenamingInPlaceChecksTheNameAndShowsTheActualOne)
{
    branchNode()->setExpanded(true);
    QTreeWidgetItem* alphaNode = branchNode()->child(0);
    TExploreObject* alpha = TDbExplorerForm::NodeToEO(alphaNode);
    // Setting the text of column 0 takes the place of the user's edit. "gamma" sorts after "beta",
    // so the node also moves, yet alphaNode is still read afterwards: the item has to survive the
    // move and not be replaced by a new one.
    alphaNode->setText(0, QStringLiteral("gamma"));
    EXPECT_EQ(alpha->Name(), "gamma");
    EXPECT_EQ(alphaNode->text(0), "gamma");

    // The refused name is reported through the application handler, and the label returns to the
    // object's real name, the "gamma" accepted just before, not the original "alpha".
    alphaNode->setText(0, QStringLiteral("bad"));
    EXPECT_EQ(shown, QStringList{"Invalid name bad"});
    EXPECT_EQ(alpha->Name(), "gamma");
    EXPECT_EQ(alphaNode->text(0), "gamma");

    // An object that cannot be renamed keeps its label.
    branchNode()->setText(0, QStringLiteral("Other"));
    EXPECT_EQ(branchNode()->text(0), "Branch");
    EXPECT_EQ(branch()->Name(), "Branch");
}

// A renamed object's node moves to the place the sorted list gives it:
// first, in the middle or last.
TEST_F(DbExplTreesTest, ARenamedNodeTakesItsPlaceInTheListFirstMiddleOrLast)
{
    branchNode()->setExpanded(true);
    TExploreObject* made = branch()->New(QStringLiteral("delta"));
    ASSERT_NE(made, nullptr);
    made->EndModifying();
    // This reads the object list itself, so each step can compare both the list and the tree's
    // labels with the same expected order.
    const auto listed = [this] {
        QStringList names;
        for (TExploreObject* o : branch()->Children()->RawItems()) names << o->Name();
        return names;
    };
    // The rows build on each other and must stay in this order. Starting from alpha, beta, delta,
    // the moves are first to last, last to first, middle to last and first to middle; "aaa" exists
    // only because the second row created it.
    const struct {
        const char* from;
        const char* to;
        QStringList order;
    } renames[] = {
        {"alpha", "zzz", {"beta", "delta", "zzz"}},
        {"zzz", "aaa", {"aaa", "beta", "delta"}},
        {"beta", "kappa", {"aaa", "delta", "kappa"}},
        {"aaa", "epsilon", {"delta", "epsilon", "kappa"}},
    };
    for (const auto& r : renames) {
        SCOPED_TRACE(r.to);
        TExploreObject* object = branch()->Children()->FindByName(QString::fromLatin1(r.from));
        ASSERT_NE(object, nullptr);
        form->EOToNode(object)->setText(0, QString::fromLatin1(r.to));
        EXPECT_EQ(listed(), r.order);
        EXPECT_EQ(childTexts(branchNode()), r.order);
    }
}

TEST_F(DbExplTreesTest, TheSelectedObjectIsShownOnTheDefinitionPage)
{
    form->Show();
    EXPECT_TRUE(branchNode()->isExpanded());
    // Items(1) is "beta", since the children are sorted. Selecting it fills the property list,
    // chooses the page and sets the buttons from the leaf's attributes.
    form->SetActiveObject(branch()->Children()->Items(1));
    EXPECT_EQ(form->ShowingObject(), branch()->Children()->Items(1));
    EXPECT_EQ(form->PropertyList()->Count(), 1);
    EXPECT_EQ(form->PropertyList()->Item(0)->Name(), "Size");
    EXPECT_EQ(form->CurrentPage(), "Definition");
    EXPECT_FALSE(form->PageVisible("Summary"));
    EXPECT_TRUE(form->ToolButton("SBDelete")->isEnabled());
    EXPECT_FALSE(form->ToolButton("SBOpen")->isEnabled());

    form->SetActiveObject(branch());
    EXPECT_EQ(form->PreviousObject(), branch()->Children()->Items(1));
    EXPECT_EQ(form->StatusBar()->currentMessage(), "2 items in Branch.");
    EXPECT_FALSE(form->ToolButton("SBDelete")->isEnabled());
}

TEST_F(DbExplTreesTest, WithinAnUpdateTheShowingWaitsForItsEnd)
{
    // The object selected between BeginUpdate and EndUpdate is remembered but not shown.
    // ShowingObject is still null inside the pair, and ending the update shows alpha without a
    // second selection.
    form->Show();
    form->BeginUpdate();
    form->SetActiveObject(branch()->Children()->Items(0));
    EXPECT_EQ(form->ShowingObject(), nullptr);
    form->EndUpdate();
    EXPECT_EQ(form->ShowingObject(), branch()->Children()->Items(0));
}

TEST_F(DbExplTreesTest, OperationsRunUnderTheHourglassUnlessAWaitCursorShows)
{
    // The value -1 means that no override cursor is set, so one integer tells "no cursor" apart
    // from the hourglass and the busy shape.
    auto shape = [] { return QApplication::overrideCursor() ? int(QApplication::overrideCursor()->shape()) : -1; };
    int inside = -1;
    form->ExecuteOp([&] { inside = shape(); });
    EXPECT_EQ(inside, int(Qt::WaitCursor));
    EXPECT_EQ(shape(), -1);
    // An error restores the cursor on its way out.
    EXPECT_EQ(raised([&] { form->ExecuteOp([] { throw ERuDError(QStringLiteral("gone")); }); }), "gone");
    EXPECT_EQ(shape(), -1);
    // Under a busy cursor shown already the operation just runs.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // The shape seen inside must still be the busy cursor. Qt stacks override cursors, so the
    // single restore below brings the stack back to empty only if ExecuteOp pushed nothing or
    // popped what it pushed.
    form->ExecuteOp([&] { inside = shape(); });
    EXPECT_EQ(inside, int(Qt::BusyCursor));
    QApplication::restoreOverrideCursor();
    EXPECT_EQ(shape(), -1);
}

TEST_F(DbExplTreesTest, ASelectingOperationShowsTheCurrentObjectAgainWhenAsked)
{
    form->Show();
    TExploreObject* alpha = branch()->Children()->Items(0);
    form->SetActiveObject(alpha);
    ASSERT_EQ(form->ShowingObject(), alpha);
    struct Case {
        bool show;
        bool shownAgain;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.show);
        // The text is a marker. Showing an object writes its own message to the status bar, so
        // "stale" surviving the call proves that the current object was not shown again.
        form->StatusBar()->showMessage(QStringLiteral("stale"));
        int updates = -1;
        // The operation runs inside one update, so the count is 1 within it and back to 0
        // afterwards, whether or not the object is to be shown again.
        form->SelectOp(c.show, [&] { updates = form->UpdateCount(); });
        EXPECT_EQ(updates, 1);
        EXPECT_EQ(form->UpdateCount(), 0);
        EXPECT_EQ(form->StatusBar()->currentMessage() != QLatin1String("stale"), c.shownAgain);
    }
    // An error leaves the update too.
    EXPECT_EQ(raised([&] { form->SelectOp(true, [] { throw ERuDError(QStringLiteral("gone")); }); }), "gone");
    EXPECT_EQ(form->UpdateCount(), 0);
}

TEST_F(DbExplTreesTest, NamingANewObjectGivesAValidNameEndsItsModifyingAndMakesItActive)
{
    form->Show();
    // The children are loaded first so that "alpha" is known to be taken when the second case asks
    // for it.
    branch()->Load();
    struct Case {
        QString name;
        bool rename;
        const char* expected;
    };
    // A taken name is made free only when renaming is allowed.
    for (const Case& c : {Case{QString(), true, "x"}, Case{QStringLiteral("alpha"), true, "alpha1"},
                          Case{QStringLiteral("gamma"), false, "gamma"}}) {
        // An empty name keeps the "x" the object was made with. "alpha" is taken, so it becomes
        // "alpha1". "gamma" is free and is accepted as it stands, although renaming is not
        // allowed.
        SCOPED_TRACE(c.expected);
        TExploreObject* made = branch()->New(QStringLiteral("x"));
        ASSERT_NE(made, nullptr);
        ASSERT_EQ(made->LockState(), lsModifying);
        form->New(made, c.name, c.rename);
        EXPECT_EQ(made->Name(), QString::fromLatin1(c.expected));
        EXPECT_EQ(made->LockState(), lsNone);
        EXPECT_EQ(form->ActiveObject(), made);
        // Saved only when a name was given.
        EXPECT_EQ(made->State(), c.name.isEmpty() ? esNew : esOld);
    }
    // A save that fails: the modifying ended, it is active, the error comes out.
    TExploreObject* made = branch()->New(QStringLiteral("y"));
    // The flag is set only now, so that the saves in the loop above succeed.
    TLeaf::failSave = true;
    EXPECT_EQ(raised([&] { form->New(made, QStringLiteral("delta"), true); }), "disk full");
    EXPECT_EQ(made->Name(), QStringLiteral("delta"));
    EXPECT_EQ(made->LockState(), lsNone);
    EXPECT_EQ(made->State(), esNew);
    EXPECT_EQ(form->ActiveObject(), made);
}

TEST_F(DbExplTreesTest, ExploringAListOfPathsLeavesTheSelection)
{
    form->Show();
    TExploreObject* alpha = branch()->Children()->Items(0);
    form->SetActiveObject(alpha);
    // Paths are separated by semicolons, and the list contains an empty entry in the middle and
    // one at the end. Neither may raise an error, and visiting the two leaves must leave alpha
    // active.
    form->ExploreList(QStringLiteral("Branch/alpha;;Branch/beta;"));
    EXPECT_EQ(form->ActiveObject(), alpha);
    EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('\n')).toStdString();
}

TEST_F(DbExplTreesTest, TheCaptionLinesAndStatusBarFollowASystemFontChangeWithTheParentsFont)
{
    form->Show();
    const QFont original = QApplication::font();
    const QString before = form->StatusBar()->font().family();
    // The family is chosen to differ from the status bar's present one; with the same family, the
    // case that must not follow could not be told from the one that does.
    QFont changed = original;
    changed.setFamily(before == QLatin1String("DejaVu Serif") ? QStringLiteral("DejaVu Sans Mono")
                                                              : QStringLiteral("DejaVu Serif"));
    struct Case {
        bool parentFont;
        bool follows;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.parentFont);
        form->SetParentFont(c.parentFont);
        QApplication::setFont(changed);
        for (QWidget* w : {static_cast<QWidget*>(form->StatusBar()), static_cast<QWidget*>(form->DataInfoLine()),
                           static_cast<QWidget*>(form->TreeInfoLine())})
            EXPECT_EQ(w->font().family() == changed.family(), c.follows) << w->objectName().toStdString();
        // The caption lines stay bold.
        EXPECT_TRUE(form->DataInfoLine()->font().bold());
        // The application font is put back and the form told of it, so that the second case starts
        // from the original font and not from what the first one left.
        QApplication::setFont(original);
        form->SystemFontChanged();
    }
    QApplication::setFont(original);
}

TEST_F(DbExplTreesTest, AnUnknownEventIsAnInternalError)
{
    // The number 15 is cast to the event type to reach the form's branch for unknown events. The
    // error is thrown to the caller here and does not go to the application handler.
    EXPECT_EQ(raised([&] { form->ObjectChanged(branch(), TEChangeType(15), 0); }), "Internal error: Unknown event");
}

} // namespace dbexpltreestest
