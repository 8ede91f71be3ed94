// Dragging objects in the main window on a real SQLite alias: which objects
// may be dragged, which targets take them, and drops that copy an alias, a
// table and a column, checked against the session and the sqlite3 client.
#include "DbExplSqlite.h"

#include "RaisedText.h"
#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLabel>
#include <QListView>
#include <QMimeData>
#include <QTreeWidget>

#include <memory>

namespace dbexpldragtest {

using namespace DbExplIF;

// Tests here run in a fixed order: select an object, call StartDrag on the form, pass over targets
// with dragOnto, then EndDrag. dragOnto neither starts nor ends the drag, so one StartDrag can
// serve several passes over different nodes.
class DbExplDragTest : public classictest::SqliteWindowTest {
protected:
    // The object's node, selected in the current tree, as a drag source.
    TExploreObject* pick(const QString& path)
    {
        // A path that finds nothing gives null and leaves the selection alone, so callers assert
        // on the result before starting a drag.
        TExploreObject* object = databases->Find(path);
        if (object) form->Select(object);
        return object;
    }
    // Drags over the object's node (dropping it there with `drop`) through
    // the tree's own drag events; answers whether the move was accepted.
    bool dragOnto(TExploreObject* target, bool drop, const QMimeData* data = nullptr)
    {
        // An object without a tree node counts as refused and no event is sent; highlighted then
        // still holds the value of the previous call.
        QTreeWidgetItem* node = form->EOToNode(target);
        if (!node) return false;
        QTreeWidget* tree = node->treeWidget();
        // The event position is in viewport coordinates, so the node is scrolled into view before
        // its rectangle is taken.
        tree->scrollToItem(node);
        const QPoint at = tree->visualItemRect(node).center();
        // Data is made here when the caller passes none, and it then belongs to the drag under
        // way. The events hold a bare pointer, so own must live until the last of them is
        // delivered.
        std::unique_ptr<QMimeData> own(data ? nullptr : form->DragMimeData());
        const QMimeData* carried = data ? data : own.get();
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        // The enter has to come first: Qt hands the following move, drop or leave to the widget
        // that accepted it.
        QDragEnterEvent enter(at, actions, carried, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &enter);
        QDragMoveEvent move(at, actions, carried, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &move);
        // The answer is read from the move, which is judged at the node's position. The highlight
        // is read at the same moment, because the drop or leave that follows may clear it.
        const bool accepted = move.isAccepted();
        highlighted = form->DropHighlight();
        if (drop) {
            // The drop is sent even if the move was refused, so that a test can check that a
            // refused drop changes nothing.
            QDropEvent dropped(QPointF(at), actions, carried, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(tree->viewport(), &dropped);
        } else {
            // A drag that does not drop leaves, as a person's does: Qt's drag
            // manager keeps the widget that took the drag until a drop or a
            // leave, and would hand a later case's drag to this case's tree
            // after it is gone.
            QDragLeaveEvent left;
            QApplication::sendEvent(tree->viewport(), &left);
        }
        return accepted;
    }
    // The node the form highlighted during the last move, or null for none. Tests compare it by
    // address.
    QTreeWidgetItem* highlighted = nullptr;
};

// Each row puts the alias in the wanted state, makes the object active and asks the form for a
// drag; a refusal is a null result from StartDrag, not an exception.
TEST_F(DbExplDragTest, OnlyUnchangedClosedAliasesTablesAndColumnsStartADrag)
{
    // The open flag is applied to the alias Lite before the path is looked up, also when the path
    // names something below it. The first two rows share the path and differ in this flag alone.
    struct Case {
        const char* path;
        bool open;
        bool modified;
        bool drags;
    };
    const Case cases[] = {
        {"Lite", false, false, true},                          // an alias nothing has open
        {"Lite", true, false, false},                          // the open database
        {"Lite/Tables", true, false, false},                   // a set
        {"Lite/Tables/emp", true, false, true},                // a table
        {"Lite/Tables/emp/Columns/salary", true, false, true}, // a column
        {"Lite/Tables/dept", true, true, false},               // a table with edits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        TExploreObject* lite = databases->Children()->FindByName(QStringLiteral("Lite"));
        ASSERT_NE(lite, nullptr);
        if (c.open) lite->Open();
        else lite->Close();
        TExploreObject* object = pick(QString::fromLatin1(c.path));
        ASSERT_NE(object, nullptr);
        if (c.modified) {
            // The pair without an edit in between is enough to take the object out of esOld. The
            // state is asserted so that the refusal can be put down to it.
            object->BeginModifying();
            object->EndModifying();
            ASSERT_NE(object->State(), esOld);
        }
        // StartDrag is given a view, not an object, so the picked object must be the active one or
        // the row would test something else.
        ASSERT_EQ(form->ActiveObject(), object);
        DbExplFm::TRuDDataDragObject* drag = form->StartDrag(form->CurrentTree());
        EXPECT_EQ(drag != nullptr, c.drags);
        if (drag) {
            EXPECT_EQ(drag->ExploreObject, object);
            EXPECT_EQ(drag->Control, form->CurrentTree());
            EXPECT_EQ(form->DragObject(), drag);
        }
        // EndDrag is called after a refused start as well, and in both cases no drag object may
        // remain.
        form->EndDrag();
        EXPECT_EQ(form->DragObject(), nullptr);
        // The pending edit is cancelled so that it does not outlive its row.
        if (c.modified) object->Cancel();
    }
}

// The alias stays closed while it is dragged, since an open one does not start a drag. The
// databases already hold Lite, so the copy is named Lite1.
TEST_F(DbExplDragTest, AClosedAliasDroppedOnTheDatabasesBecomesASavedCopy)
{
    TExploreObject* lite = pick(QStringLiteral("Lite"));
    ASSERT_NE(lite, nullptr);
    ASSERT_NE(form->StartDrag(form->CurrentTree()), nullptr);
    // The alias itself takes no alias; the databases do.
    EXPECT_FALSE(dragOnto(lite, false));
    EXPECT_EQ(highlighted, nullptr);
    // This pass reads the highlight and leaves again; the next call brings the same drag back and
    // drops it.
    EXPECT_TRUE(dragOnto(databases, false));
    EXPECT_EQ(highlighted, form->EOToNode(databases));
    dragOnto(databases, true);
    form->EndDrag();
    // The texts are joined into the failure output, so a drop that showed an error tells which
    // one.
    EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(form->DropHighlight(), nullptr);
    // A role that was never set or was reset reads as an invalid QVariant, so this checks that the
    // node keeps no background of its own after the drag.
    EXPECT_EQ(form->EOToNode(databases)->data(0, Qt::BackgroundRole), QVariant());
    // The session is asked instead of the tree, which shows that the alias was saved and is not
    // just a node.
    ASSERT_TRUE(Session().IsAlias(QStringLiteral("Lite1")));
    // The copy takes over the source's parameters along with the name: it points at the same
    // database file.
    EXPECT_TRUE(Session().GetAliasParams(QStringLiteral("Lite1")).contains(QStringLiteral("DATABASE NAME=") + file));
    TExploreObject* copy = databases->Children()->FindByName(QStringLiteral("Lite1"));
    ASSERT_NE(copy, nullptr);
    // esOld means that nothing is left to save, so the drop itself did the saving.
    EXPECT_EQ(copy->State(), esOld);
    EXPECT_EQ(form->ActiveObject(), copy);
    // The copy opens the same file.
    copy->Open();
    TExploreObject* tables = databases->Find(QStringLiteral("Lite1/Tables"));
    ASSERT_NE(tables, nullptr);
    EXPECT_NE(tables->Children()->FindByName(QStringLiteral("emp")), nullptr);
}

// The set accepts the drag, and the error comes when the copy is being built. The test then checks
// that the tree, the objects and the database file are all as they were.
TEST_F(DbExplDragTest, ADropTheDefinitionsCannotCarryOutShowsTheErrorAndLeavesNothing)
{
    // A table's columns cannot be made one by one in this dialect, so a
    // copy of a table cannot be built.
    sqlite("CREATE TABLE note (id INTEGER PRIMARY KEY, body TEXT NOT NULL);\n");
    TExploreObject* note = select(QStringLiteral("Lite/Tables/note"));
    ASSERT_NE(note, nullptr);
    TExploreObject* tables = note->Owner();
    // One number serves for both later checks, of the tree's nodes and of the set's children, so a
    // leftover in either is noticed.
    const int nodes = form->EOToNode(tables)->childCount();
    ASSERT_NE(form->StartDrag(form->CurrentTree()), nullptr);
    EXPECT_FALSE(dragOnto(databases, false));
    // Asserted true, because a refused move would leave nothing for the drop to fail on.
    ASSERT_TRUE(dragOnto(tables, true));
    form->EndDrag();
    EXPECT_EQ(shown, QStringList{QStringLiteral("Operation not supported")});
    // A count above zero would mean that an update begun for the drop was not ended when the error
    // passed through.
    EXPECT_EQ(form->UpdateCount(), 0);
    EXPECT_EQ(form->EOToNode(tables)->childCount(), nodes);
    EXPECT_EQ(tables->Children()->Count(), nodes);
    EXPECT_EQ(tables->State(), esOld);
    // The client reads the file on its own, so this holds whatever the explorer's objects say.
    EXPECT_EQ(sqlite("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name;"),
              (QStringList{"dept", "emp", "note"}));
}

TEST_F(DbExplDragTest, AColumnIsNotTakenWhereTheDialectCannotAddOrMoveIt)
{
    TExploreObject* salary = select(QStringLiteral("Lite/Tables/emp/Columns/salary"));
    ASSERT_NE(salary, nullptr);
    ASSERT_NE(form->StartDrag(form->CurrentTree()), nullptr);
    // Another table's columns, the column's own set and a sibling column, so both adding a column
    // and moving one are refused.
    for (const char* path : {"Lite/Tables/dept/Columns", "Lite/Tables/emp/Columns", "Lite/Tables/emp/Columns/name"}) {
        SCOPED_TRACE(path);
        TExploreObject* target = databases->Find(QString::fromLatin1(path));
        ASSERT_NE(target, nullptr);
        // Each pass ends with a leave, so the next target gets a fresh enter from the same drag.
        EXPECT_FALSE(dragOnto(target, false));
        EXPECT_EQ(highlighted, nullptr);
    }
    form->EndDrag();
}

TEST_F(DbExplDragTest, TheSummaryListsSelectionIsDraggedFromEitherOfItsViews)
{
    TExploreObject* tables = select(QStringLiteral("Lite/Tables"));
    ASSERT_NE(tables, nullptr);
    form->ShowPage(QStringLiteral("Summary"));
    TExploreObject* dept = tables->Children()->FindByName(QStringLiteral("dept"));
    ASSERT_NE(dept, nullptr);
    // The summary is made the active side before dept is made active, so that dept is chosen in
    // the list and not in the tree.
    form->SetSummaryActive(true);
    form->SetActiveObject(dept);
    ASSERT_EQ(form->ActiveObject(), dept);
    // The casts give the braced list one element type. dept is made active once for both views, so
    // they must agree on the selection, while each drag names the view it started from.
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(form->SummaryView()),
                                    static_cast<QAbstractItemView*>(form->SummaryIcons())}) {
        DbExplFm::TRuDDataDragObject* drag = form->StartDrag(view);
        ASSERT_NE(drag, nullptr);
        EXPECT_EQ(drag->ExploreObject, dept);
        EXPECT_EQ(drag->Control, view);
        form->EndDrag();
    }
    // Nothing selected: no drag.
    form->SummaryView()->clearSelection();
    EXPECT_EQ(form->StartDrag(form->SummaryView()), nullptr);
}

// All three kinds of data are really dropped, not just dragged over, so the table list at the end
// shows that none of them created anything.
TEST_F(DbExplDragTest, DataOfNoDragUnderWayIsRefused)
{
    TExploreObject* emp = select(QStringLiteral("Lite/Tables/emp"));
    ASSERT_NE(emp, nullptr);
    TExploreObject* tables = emp->Owner();
    // Without a drag, and with data of another drag, nothing is taken.
    std::unique_ptr<QMimeData> stale(form->DragMimeData());
    // StartDrag has not run yet, so the form has no drag object that this data could belong to.
    EXPECT_FALSE(dragOnto(tables, true, stale.get()));
    ASSERT_NE(form->StartDrag(form->CurrentTree()), nullptr);
    QMimeData foreign;
    // The format is the explorer's own but the bytes are not those of the drag under way; the
    // right format alone is not enough.
    foreign.setData(DbExplFm::SRuDDragFormat, QByteArray("1234"));
    EXPECT_FALSE(dragOnto(tables, true, &foreign));
    QMimeData text;
    // The text names the dragged table, yet it lacks the explorer's format and is refused too.
    text.setText(QStringLiteral("emp"));
    EXPECT_FALSE(dragOnto(tables, true, &text));
    EXPECT_EQ(form->DropHighlight(), nullptr);
    form->EndDrag();
    EXPECT_EQ(sqlite("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name;"),
              (QStringList{"dept", "emp"}));
    EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('\n')).toStdString();
}

// ---- the drop's rules over a small model: two sets of fields that take
// fields, copying or moving them.

class TField : public TExploreObject {
public:
    // The fixed attributes let a field be changed, renamed, saved and cancelled with no database
    // behind it.
    TField(TExploreObject* parent, const QString& name) : TExploreObject(parent)
    {
        SetName(name);
        SetStaticAttrs({eaModify, eaRename, eaDelete, eaSave, eaCancel});
    }
    // Reporting a column's category lets the field stand in for a table column wherever the
    // category is looked at.
    TECategory GetObjectCategory() const override { return ecColumn; }
    // A field takes a field: moved before it, or copied into its set.
    TEAcceptTypes CanAccept(TExploreObject* object) override
    {
        // Anything but a field, null included, gives the empty set, which takes nothing. Both
        // types are offered, and the caller of DoAccept passes the one it has chosen.
        return dynamic_cast<TField*>(object) ? TEAcceptTypes{atCopy, atMove} : TEAcceptTypes{};
    }
    // On entry result is the dragged object. A move leaves it in place and so hands the same
    // object back; a copy replaces it with a new field made by the owning set.
    void DoAccept(TExploreObject*& result, TEAcceptType type) override
    {
        types << type;
        if (type == atCopy) result = Owner()->New(QString());
    }
    // The types passed to DoAccept, in call order. Fields and sets share the list, so a test sees
    // the choice whichever of them was the target.
    static inline QList<TEAcceptType> types;
    void DoSave() override
    {
        // The throw comes before the name is recorded and before the base saves, so a failed save
        // leaves no entry in saved and the object still unsaved.
        if (failSave) throw ERuDError(QStringLiteral("disk full"));
        saved << Name();
        TExploreObject::DoSave();
    }
    static inline QStringList saved;
    // Static, so it applies to all fields at once and outlives a test; SetUp resets it together
    // with the two lists.
    static inline bool failSave = false;
};

// A set loads with the fields a and b. A field that already belongs to it can be moved within it,
// while one from elsewhere ends as a new field made through New.
class TFieldSet : public TExploreObject {
public:
    TFieldSet(TExploreObject* parent, const QString& name) : TExploreObject(parent)
    {
        SetName(name);
        SetStaticAttrs({eaModify, eaNew});
    }
    void DoLoadChildren() override
    {
        // The base constructor attaches the field to its parent, which is why the pointer can be
        // dropped here.
        new TField(this, QStringLiteral("a"));
        new TField(this, QStringLiteral("b"));
    }
    TEAcceptTypes CanAccept(TExploreObject* object) override
    {
        return dynamic_cast<TField*>(object) ? TEAcceptTypes{atCopy, atMove} : TEAcceptTypes{};
    }
    void DoAccept(TExploreObject*& result, TEAcceptType type) override
    {
        // The type is recorded as it was passed in. A move of a field from another set would be
        // listed as atMove although it ends in a copy.
        TField::types << type;
        // A move within the set keeps the object; anything else is a copy,
        // left modifying as a new object is.
        if (type == atMove && result->Owner() == this) return;
        // From here on the caller holds the new field instead of the dragged one.
        result = New(QString());
    }
    void DoNew(TExploreObject*& result, const QString&) override
    {
        // Field1 is a provisional name: the drop gives the copy a version of the dragged object's
        // name before saving it, so a second copy does not meet the first under Field1.
        result = new TField(this, QStringLiteral("Field1"));
        TExploreObject::DoNew(result, QString());
    }
};

// A branch of the root. It has a class record of its own because explorers are registered and
// unregistered by class.
class TFieldSets : public TExploreObject {
public:
    explicit TFieldSets(TExploreObject* parent) : TExploreObject(parent) { SetName(QStringLiteral("Sets")); }
    static TExploreObjectClass StaticClass()
    {
        // A class is identified by the address of its record, so the record is a local static and
        // repeated calls return the same pointer.
        static const TExploreClass cls{"TFieldSets", TExploreObject::StaticClass()};
        return &cls;
    }
    TExploreObjectClass ClassType() const override { return StaticClass(); }
    void DoLoadChildren() override
    {
        new TFieldSet(this, QStringLiteral("Left"));
        new TFieldSet(this, QStringLiteral("Right"));
    }
};

// A second root child, so that the window has two trees.
class TOtherSets : public TFieldSets {
public:
    // The base constructor has already set the name Sets; the call here runs after it and wins.
    explicit TOtherSets(TExploreObject* parent) : TFieldSets(parent) { SetName(QStringLiteral("Others")); }
    static TExploreObjectClass StaticClass()
    {
        static const TExploreClass cls{"TOtherSets", TFieldSets::StaticClass()};
        return &cls;
    }
    TExploreObjectClass ClassType() const override { return StaticClass(); }
    // A text that differs from the other branch's hint, so the caption test can tell which tree is
    // current.
    QString GetHint() override { return QStringLiteral("Other field sets"); }
};

// Runs the drop rules without drag events: drop calls the form's StartDrag, DragOver, DragDrop and
// EndDrag directly. Errors that reach the application handler are collected in shown.
class DbExplDropRulesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears add-ons an earlier test may have registered, which would otherwise be applied to
        // this window.
        DbFmMisc::finalization();
        TField::saved.clear();
        TField::failSave = false;
        TField::types.clear();
        kx::applicationExceptionHandler() = [this](const std::exception& e) { shown << QString::fromUtf8(e.what()); };
        // Both classes are registered before the root and the window exist, because the window
        // gets one tree for each registered branch.
        RudCtrl::RegisterExplorer(TFieldSets::StaticClass(), [](TExploreObject* p) { return new TFieldSets(p); });
        RudCtrl::RegisterExplorer(TOtherSets::StaticClass(), [](TExploreObject* p) { return new TOtherSets(p); });
        root = new DbExplFm::TRuDForm();
        form = new DbExplFm::TDbExplorerForm({});
        root->SetForm(form);
        form->Show();
        sets = root->Children()->FindByName(QStringLiteral("Sets"));
        // Each level is loaded before its children are looked up, since DoLoadChildren is what
        // creates them.
        sets->Load();
        left = sets->Children()->FindByName(QStringLiteral("Left"));
        right = sets->Children()->FindByName(QStringLiteral("Right"));
        left->Load();
        right->Load();
    }
    void TearDown() override
    {
        // Releasing the root frees the bound window too, so form is not deleted here. It goes
        // first, while the classes of its objects are still registered.
        root->Release();
        for (TExploreObjectClass cls : RudCtrl::RegisteredExplorers()) RudCtrl::UnregisterExplorer(cls);
        // The handler captures this fixture and must not outlive it.
        kx::applicationExceptionHandler() = nullptr;
    }
    // Drags the object from its tree node and drops it on the target's.
    TExploreObject* drop(TExploreObject* object, TExploreObject* target)
    {
        form->Select(object);
        // No drag has begun in this case, so there is none to end. A null result can thus mean a
        // refused start as well as a refused target.
        if (!form->StartDrag(form->CurrentTree())) return nullptr;
        TExploreObject* made = nullptr;
        // DragDrop is called after DragOver has accepted the target, the same order as in a real
        // drag.
        if (form->DragOver(form->EOToNode(target))) made = form->DragDrop(form->EOToNode(target));
        form->EndDrag();
        return made;
    }

    classictest::ClassicUnits units;
    DbExplFm::TRuDForm* root = nullptr;
    DbExplFm::TDbExplorerForm* form = nullptr;
    TExploreObject* sets = nullptr;
    TExploreObject* left = nullptr;
    TExploreObject* right = nullptr;
    QStringList shown;
};

TEST_F(DbExplDropRulesTest, AColumnMovesWithinItsSetAndIsCopiedElsewhere)
{
    TExploreObject* a = left->Children()->FindByName(QStringLiteral("a"));
    TExploreObject* b = left->Children()->FindByName(QStringLiteral("b"));
    // The rows build on one another: the copy made on the right set stays there as a1, so the copy
    // made through that set's field b gets the next free name, a2.
    struct Case {
        TExploreObject* target;
        TEAcceptType type;
        const char* madeName;
    };
    TExploreObject* rightB = right->Children()->FindByName(QStringLiteral("b"));
    // On its owner or a sibling: moved, and saved under its own name.
    // On the other set or a field there: a copy under a free version of
    // the dragged object's name ("a" is taken there), saved.
    for (const Case& c :
         {Case{left, atMove, "a"}, Case{b, atMove, "a"}, Case{right, atCopy, "a1"}, Case{rightB, atCopy, "a2"}}) {
        SCOPED_TRACE(c.target->Name().toStdString());
        TField::types.clear();
        TField::saved.clear();
        TExploreObject* made = drop(a, c.target);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(TField::types, QList<TEAcceptType>{c.type});
        EXPECT_EQ(made->Name(), QString::fromLatin1(c.madeName));
        EXPECT_EQ(made->LockState(), lsNone);
        EXPECT_EQ(made->State(), esOld);
        EXPECT_EQ(form->ActiveObject(), made);
        // A move gives back the dragged object itself, a copy gives back another one.
        EXPECT_EQ(made == a, c.type == atMove);
    }
    EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(form->UpdateCount(), 0);
}

TEST_F(DbExplDropRulesTest, ACopyTakesAFreeVersionOfTheDraggedName)
{
    TExploreObject* a = left->Children()->FindByName(QStringLiteral("a"));
    // The right set has loaded an a of its own, so even the first copy needs a number.
    TExploreObject* first = drop(a, right);
    ASSERT_NE(first, nullptr);
    // "a" is taken in the right set now.
    TExploreObject* second = drop(a, right);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->Name(), QStringLiteral("a1"));
    EXPECT_EQ(second->Name(), QStringLiteral("a2"));
    EXPECT_EQ(a->Name(), QStringLiteral("a"));
    // Each copy is saved once and under its final name, which shows that the renaming comes before
    // the save.
    EXPECT_EQ(TField::saved, (QStringList{"a1", "a2"}));
    EXPECT_EQ(form->EOToNode(second)->text(0), QStringLiteral("a2"));
}

TEST_F(DbExplDropRulesTest, ACopyThatCannotBeSavedStaysActiveAndTheErrorComesOut)
{
    TExploreObject* a = left->Children()->FindByName(QStringLiteral("a"));
    form->Select(a);
    ASSERT_NE(form->StartDrag(form->CurrentTree()), nullptr);
    TField::failSave = true;
    // DragDrop is called directly, so the error reaches the caller and raised returns its text,
    // instead of going to the application handler.
    EXPECT_EQ(classictest::raised([&] { form->DragDrop(form->EOToNode(right)); }), QStringLiteral("disk full"));
    form->EndDrag();
    // The copy is found as a1, so it was renamed before the save failed.
    TExploreObject* made = right->Children()->FindByName(QStringLiteral("a1"));
    ASSERT_NE(made, nullptr);
    // Its modifying ended; it is the active object, still to be saved.
    EXPECT_EQ(made->LockState(), lsNone);
    EXPECT_EQ(made->State(), esNew);
    EXPECT_EQ(form->ActiveObject(), made);
    EXPECT_EQ(form->UpdateCount(), 0);
}

TEST_F(DbExplDropRulesTest, TheTreeCaptionLineShowsTheCurrentRootsHintAndOnlyItsTreeIsATabStop)
{
    ASSERT_EQ(form->TreeCount(), 2);
    EXPECT_TRUE(form->TabsVisible());
    QStringList hints;
    // Going 1, 0, 1 enters each tab from the other one, so a caption or focus policy that was set
    // once and not updated would be noticed.
    for (int tab : {1, 0, 1}) {
        SCOPED_TRACE(tab);
        form->SetTabIndex(tab);
        hints << form->TreeInfoLine()->text();
        EXPECT_EQ(form->TreeInfoLine()->text(), form->Tree(tab).Root->Hint());
        // StrongFocus takes focus from the Tab key and from clicks. ClickFocus leaves the other
        // trees clickable but out of the tab order.
        for (int i = 0; i < form->TreeCount(); ++i)
            EXPECT_EQ(form->Tree(i).Tree->focusPolicy(), i == tab ? Qt::StrongFocus : Qt::ClickFocus);
    }
    // Which tab holds which branch is left open; it is enough that one of them showed this hint.
    EXPECT_TRUE(hints.contains(QStringLiteral("Other field sets")));
}

TEST_F(DbExplDropRulesTest, AnUnchangedFieldDragsAndAModifiedOneDoesNot)
{
    TExploreObject* a = left->Children()->FindByName(QStringLiteral("a"));
    form->Select(a);
    EXPECT_NE(form->StartDrag(form->CurrentTree()), nullptr);
    form->EndDrag();
    // Renaming without saving leaves the field in esModified, and that state is what stops the
    // second drag.
    a->Rename(QStringLiteral("c"));
    ASSERT_EQ(a->State(), esModified);
    EXPECT_EQ(form->StartDrag(form->CurrentTree()), nullptr);
    EXPECT_EQ(form->DragObject(), nullptr);
    // Sets are never dragged.
    form->Select(left);
    EXPECT_EQ(form->StartDrag(form->CurrentTree()), nullptr);
}

} // namespace dbexpldragtest
