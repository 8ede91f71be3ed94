// The property grid and its list button, driven offscreen with Qt's test
// events over an explore object whose properties record what the grid does.
#include "classicdbbrowser/PropExpl.h"
#include "classicdbbrowser/ExploreObject.h"
#include "classicdbbrowser/ExploreProperties.h"
#include "classicdbbrowser/LstBtns.h"

#include "kxtest/QtPrinters.h"
#include "loom/ExceptionHandler.h"
#include "rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

using namespace DbExplIF;
using PropExpl::TPropExplBox;

namespace propexpltest {

// Input as a person gives it: a key press and release, typed text, mouse
// presses, moves and releases at a point of a widget.
void key(QWidget* w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString())
{
    // sendEvent delivers at once and takes no ownership, so both events can live on the stack and
    // have been handled by the time key returns.
    QKeyEvent press(QEvent::KeyPress, k, mods, text);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, k, mods, text);
    QCoreApplication::sendEvent(w, &release);
}

void keys(QWidget* w, const QString& text)
{
    // Qt's key code for a letter is its upper-case character, while the event text keeps the case
    // typed: 'b' is sent as key 'B' with text "b".
    for (QChar c : text) key(w, c.toUpper().unicode(), Qt::NoModifier, QString(c));
}

void mouse(QWidget* w, QEvent::Type type, const QPoint& at, Qt::MouseButtons held)
{
    // No button causes a move, so a move carries NoButton and only the held state tells that the
    // left button is down. For a release the caller passes NoButton as held, since the button is
    // already up by then.
    QMouseEvent e(type, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

void press(QWidget* w, const QPoint& at) { mouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton); }
void move(QWidget* w, const QPoint& at) { mouse(w, QEvent::MouseMove, at, Qt::LeftButton); }
void release(QWidget* w, const QPoint& at) { mouse(w, QEvent::MouseButtonRelease, at, Qt::NoButton); }
void click(QWidget* w, const QPoint& at)
{
    press(w, at);
    release(w, at);
}

// A property that keeps its display text itself and records each write.
class TGridProperty : public TEProperty {
public:
    using TEProperty::TEProperty;
    // With readError set the read fails before any text is returned, which is how the "Broken" row
    // gets its content.
    QString GetText(int) override
    {
        if (!readError.isEmpty()) throw Exception(readError);
        return text;
    }
    // The write is recorded before it is checked, so a refused value still shows in writes while
    // text keeps the old one: "bad" sent to "Strict" is added to writes, yet text stays "ok".
    void SetText(int, const QString& t) override
    {
        writes << t;
        if (t == rejected) throw Exception(QStringLiteral("Value %1 is not allowed").arg(t));
        text = t;
    }
    void GetDisplayTexts(const TEGetStrProc& callback) override
    {
        for (const QString& c : choices) callback(c);
    }
    // The counter goes up before a possible failure, so edits counts failed runs too. A successful
    // run sets text directly and not through SetText, so it leaves no entry in writes.
    void DoEdit() override
    {
        ++edits;
        if (!editError.isEmpty()) throw Exception(editError);
        text = QStringLiteral("from the editor");
    }
    int GetDisplayLimit() override { return limit; }

    QString text;
    QString readError;
    QString rejected;
    QString editError;
    QStringList choices;
    QStringList writes;
    int edits = 0;
    int limit = 0;
};

class TGridNode : public TExploreObject {
public:
    // The function-local static gives the class one descriptor with a fixed address for the whole
    // run, linked to the descriptor of its base class.
    static TExploreObjectClass StaticClass()
    {
        static const TExploreClass cls{"TGridNode", TExploreObject::StaticClass()};
        return &cls;
    }
    TExploreObjectClass ClassType() const override { return StaticClass(); }

    explicit TGridNode(TExploreObject* parent) : TExploreObject(parent)
    {
        SetName(QStringLiteral("Orders"));
        SetStaticAttrs({eaData, eaModify, eaSave, eaCancel});
    }
    // The order here is the row order, because SetUp adds the properties by index: "Name" is row
    // 0, "Columns" row 7 and "Short" row 9. Only "Name" has a title, so its row is found as "Table
    // name" and the others by their names. A property added or moved here changes the row numbers
    // and the count of 10 that the tests expect.
    void DoLoadProperties() override
    {
        add("Name", "Table name", {paEditable}, "ORDERS");
        add("Kind", "", {}, "table");
        // The choices are deliberately out of alphabetical order, so that the effect of paSortList
        // can be seen in the drop-down list.
        add("Colour", "", {paEditable, paValues, paSortList}, "Red")->choices = {"Red", "Green", "Blue"};
        add("Script", "", {paEditable, paEditor}, "select 1");
        // It claims a value list but has no choices, which gives the list button an empty list to
        // refuse.
        add("Empty", "", {paEditable, paValues}, "none");
        add("Broken", "", {paEditable}, "x")->readError = "disk gone";
        add("Strict", "", {paEditable}, "ok")->rejected = "bad";
        add("Columns", "", {paSubProperties}, "(3)");
        add("Live", "", {paEditable, paAutoUpdate}, "");
        add("Short", "", {paEditable}, "ab")->limit = 4;
    }
    // The cast holds because DoLoadProperties creates nothing but TGridProperty objects.
    TGridProperty* prop(const char* name) { return static_cast<TGridProperty*>(Properties()->ByName(name)); }

private:
    // Returns the new property so that the caller can set the one extra field its row needs, such
    // as choices or readError.
    TGridProperty* add(const char* name, const char* title, TEPropertyAttributes attrs, const char* text)
    {
        auto* p = new TGridProperty(Properties());
        p->SetName(name);
        p->SetTitle(title);
        p->SetDataType(ftString);
        p->SetStaticAttrs(attrs);
        p->text = text;
        return p;
    }
};

class PropExplTest : public ::testing::Test {
protected:
    // Finalizing before initializing starts each test from freshly set up module state. The
    // handler collects the messages of exceptions that reach the application in shown, where a
    // test can compare them.
    void SetUp() override
    {
        DbExplIF::finalization();
        DbExplIF::initialization();
        kx::applicationExceptionHandler() = [this](const std::exception& e) { shown << QString::fromUtf8(e.what()); };
        node = new TGridNode(nullptr);
        box = new TPropExplBox();
        box->resize(300, 130);
        for (int i = 0; i < node->Properties()->Count(); ++i) box->AddProperty(node->Properties()->Property(i));
        box->show();
        // The focus checks need an active window: without one, hasFocus stays false for the child
        // widgets.
        box->activateWindow();
        QApplication::setActiveWindow(box);
    }
    // The grid goes first because its rows refer to properties of the node. The handler must be
    // cleared as well, since its lambda captures this fixture and would outlive it.
    void TearDown() override
    {
        delete box;
        node->Release();
        kx::applicationExceptionHandler() = nullptr;
        DbExplIF::finalization();
    }
    // Takes the name as the row shows it, so the first row is "Table name" here although prop
    // finds it as "Name".
    void select(const char* name) { box->SelectItem(box->FindItem(QString::fromLatin1(name))); }
    void type(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) { key(box->Editor(), k, mods); }
    // Gives an empty string when no row is selected, so a comparison fails instead of reading
    // through a null pointer.
    QString current() const { return box->Selected() ? box->Selected()->Name() : QString(); }

    TGridNode* node = nullptr;
    TPropExplBox* box = nullptr;
    QStringList shown;
};

TEST_F(PropExplTest, RowsShowNamesValuesAndReadErrors)
{
    ASSERT_EQ(box->Count(), 10);
    EXPECT_EQ(box->Item(0)->Name(), "Table name");
    EXPECT_EQ(box->Item(0)->Value(), "ORDERS");
    // A failed read becomes the text of the row; the exception does not leave the grid.
    EXPECT_EQ(box->Item(box->FindItem("broken"))->Value(), "Internal error: disk gone");
    EXPECT_EQ(box->FindItem("TABLE NAME"), 0);
    EXPECT_EQ(box->FindItem("Nothing"), -1);

    // With true as the last argument the item shows both sides: name and title, and the stored
    // value next to the display text. SetValue stores "orders" while GetText still returns
    // "ORDERS", hence orders->"ORDERS".
    PropExpl::TPropItem raw(node->prop("Name"), 0, true);
    node->prop("Name")->SetValue(Variant(QStringLiteral("orders")));
    EXPECT_EQ(raw.Name(), "Name->\"Table name\"");
    EXPECT_EQ(raw.Value(), "orders->\"ORDERS\"");

    struct Case {
        const char* name;
        PropExpl::TPropEditor editor;
    };
    // The attributes decide the editor type: paValues gives the list, paEditor the external
    // editor, and paEditable alone gives neither.
    for (const Case& c : {Case{"Colour", PropExpl::peValues}, Case{"Script", PropExpl::peEditor},
                          Case{"Table name", PropExpl::peNone}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(box->Item(box->FindItem(c.name))->EditorType(), c.editor);
    }
}

TEST_F(PropExplTest, EditorsFollowTheSelectedRow)
{
    // Records each OnSelect call in order, so the test can check both which rows were reported and
    // that nothing is reported twice.
    std::vector<TEProperty*> selected;
    box->OnSelect = [&](TEProperty* p) { selected.push_back(p); };
    select("Table name");
    EXPECT_TRUE(box->SelectionPanel()->isVisible());
    EXPECT_EQ(box->Editor()->text(), "ORDERS");
    EXPECT_FALSE(box->Editor()->isReadOnly());
    // No value list and no editor: no button, the edit fills the value column.
    EXPECT_FALSE(box->ListButton()->isVisible());
    // QRect::right is the last pixel inside the rectangle and the last one of the viewport is
    // width - 1, so width - 2 leaves one free pixel column at the edge.
    EXPECT_EQ(box->Editor()->geometry().right(), box->viewport()->width() - 2);

    select("Kind");
    EXPECT_TRUE(box->Editor()->isReadOnly());
    select("Colour");
    EXPECT_TRUE(box->ListButton()->isVisible());
    // The button takes a strip as wide as a row is high, and the edit gives up exactly that much.
    EXPECT_EQ(box->Editor()->geometry().right(), box->viewport()->width() - 2 - box->ItemHeight());
    select("Short");
    // The display limit of the property becomes the maximum length of the edit.
    EXPECT_EQ(box->Editor()->maxLength(), 4);
    // The first row was selected when the grid took the focus.
    EXPECT_EQ(selected, (std::vector<TEProperty*>{node->prop("Kind"), node->prop("Colour"), node->prop("Short")}));

    // Out-of-range indexes are clamped; reselecting reloads without OnSelect.
    box->SelectItem(99);
    // 99 ends on row 9, the last of the ten, and -5 on row 0.
    EXPECT_EQ(box->CurrentIndex(), box->Count() - 1);
    box->SelectItem(-5);
    EXPECT_EQ(box->CurrentIndex(), 0);
    node->prop("Name")->text = "CHANGED";
    // The two clamped selections above may have reported rows too, so only the change from this
    // point on is compared.
    const std::size_t before = selected.size();
    box->SelectItem(0);
    EXPECT_EQ(box->Editor()->text(), "CHANGED");
    EXPECT_EQ(selected.size(), before);
}

TEST_F(PropExplTest, EnterWritesEvenAnUnchangedValueAndArrowsSkipIt)
{
    select("Table name");
    box->Editor()->setFocus();
    type(Qt::Key_Return);
    // Enter writes "ORDERS" although nothing was typed. The Down and Up that follow leave the row
    // without a change, and the number of writes stays at 1.
    EXPECT_EQ(node->prop("Name")->writes, QStringList{"ORDERS"});
    type(Qt::Key_Down);
    EXPECT_EQ(current(), "Kind");
    type(Qt::Key_Up);
    EXPECT_EQ(node->prop("Name")->writes.size(), 1);

    // End drops the selection and puts the cursor behind the text, so "X" is appended and gives
    // "ORDERSX". Without it the typed letter would replace the whole value.
    type(Qt::Key_End);
    keys(box->Editor(), QStringLiteral("X"));
    type(Qt::Key_Down);
    EXPECT_EQ(node->prop("Name")->writes.last(), "ORDERSX");
    EXPECT_EQ(current(), "Kind");
    // A loaded value is selected: typing replaces it.
    type(Qt::Key_Up);
    keys(box->Editor(), QStringLiteral("Y"));
    type(Qt::Key_Return);
    EXPECT_EQ(node->prop("Name")->writes.last(), "Y");
}

TEST_F(PropExplTest, ARejectedValueIsShownAndTheOldOneComesBack)
{
    select("Strict");
    box->Editor()->setFocus();
    box->Editor()->selectAll();
    keys(box->Editor(), QStringLiteral("bad"));
    // Leaving the row tries to write the value first. The refusal goes to the application handler,
    // the move is given up and the edit is loaded again from the property, which still holds "ok".
    type(Qt::Key_Down);
    EXPECT_EQ(shown, QStringList{"Value bad is not allowed"});
    EXPECT_EQ(current(), "Strict"); // the selection stays
    EXPECT_EQ(box->Editor()->text(), "ok");

    // Escape puts back the value the row was entered with and writes it.
    keys(box->Editor(), QStringLiteral("-more"));
    type(Qt::Key_Escape);
    EXPECT_EQ(node->prop("Strict")->writes.last(), "ok");
    EXPECT_EQ(box->Editor()->text(), "ok");
}

TEST_F(PropExplTest, PagesMoveByTheVisibleRowsLessOne)
{
    // The page must be larger than one row to differ from an arrow key, and smaller than the
    // distance from the first row to the last, so that Page Down is not cut short at the end.
    const int page = box->PageRows();
    ASSERT_GT(page, 1);
    ASSERT_LT(page, box->Count() - 1);
    select("Table name");
    box->Editor()->setFocus();
    type(Qt::Key_PageDown);
    EXPECT_EQ(box->CurrentIndex(), page);
    type(Qt::Key_PageUp); // a page up, as Ctrl+PageUp
    EXPECT_EQ(box->CurrentIndex(), 0);
    type(Qt::Key_PageDown);
    type(Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(box->CurrentIndex(), 0);
}

TEST_F(PropExplTest, TheListButtonOffersTheChoicesAndRefusesAnEmptyList)
{
    select("Colour");
    box->Editor()->setFocus();
    // Alt+Down opens the list, where Down alone would move to the next row.
    type(Qt::Key_Down, Qt::AltModifier);
    LstBtns::TListButton* button = box->ListButton();
    ASSERT_TRUE(button->Dropped());
    EXPECT_EQ(button->Items(), (QStringList{"Blue", "Green", "Red"})); // sorted
    // The list opens on the present value. In sorted order "Red" is the last of three, so Up
    // reaches "Green"; in the order the property supplies, "Red" would be first and have nothing
    // above it.
    EXPECT_EQ(button->ListBox()->currentItem()->text(), "Red");
    EXPECT_EQ(button->ListBox()->count(), 3);
    key(button, Qt::Key_Up);
    key(button, Qt::Key_Return);
    EXPECT_FALSE(button->Dropped());
    EXPECT_EQ(node->prop("Colour")->writes, QStringList{"Green"});
    EXPECT_EQ(box->Editor()->text(), "Green");
    EXPECT_TRUE(box->Editor()->hasFocus());

    // Escape closes without writing.
    button->DropDown();
    // The highlight moves before Escape, so a close that took over the highlighted entry would
    // show up as a second write.
    key(button, Qt::Key_Down);
    key(button, Qt::Key_Escape);
    EXPECT_EQ(node->prop("Colour")->writes.size(), 1);

    // The property supplies no choices, so DropDown leaves the list closed.
    select("Empty");
    box->ListButton()->DropDown();
    EXPECT_FALSE(box->ListButton()->Dropped());
    // A click on a button that drops nothing runs the editor.
    click(box->ListButton(), QPoint(3, 3));
    EXPECT_EQ(node->prop("Empty")->edits, 1);
    // The edit is loaded again after the editor has run and shows the text that DoEdit stored.
    EXPECT_EQ(box->Editor()->text(), "from the editor");
}

TEST_F(PropExplTest, TheEditorRunsByCtrlEnterAndDoubleClickAndItsErrorsAreShown)
{
    select("Script");
    box->Editor()->setFocus();
    // Ctrl+Enter runs the editor, where Enter alone would write the value.
    type(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(node->prop("Script")->edits, 1);
    EXPECT_EQ(box->Editor()->text(), "from the editor");
    mouse(box->Editor(), QEvent::MouseButtonDblClick, QPoint(5, 5), Qt::LeftButton);
    EXPECT_EQ(node->prop("Script")->edits, 2);
    node->prop("Script")->editError = "no editor today";
    // Even when called directly, EditProperty passes the failure to the application handler and
    // does not throw it at the caller.
    box->EditProperty();
    EXPECT_EQ(shown, QStringList{"no editor today"});
}

TEST_F(PropExplTest, AClickThatSelectsARowAndASecondClickMakeADoubleClick)
{
    const QRect row = box->ItemRect(box->FindItem("Script"));
    // Twenty pixels right of the divider lies in the value column, so the click selects the row
    // and puts the focus in the edit.
    click(box->viewport(), QPoint(box->PropertySplit() + 20, row.center().y()));
    EXPECT_EQ(current(), "Script");
    EXPECT_TRUE(box->Editor()->hasFocus());
    // The second click goes to the edit, which now covers the place of the first one. Neither
    // widget gets a double-click event from Qt, so the grid itself has to pair the two presses.
    click(box->Editor(), QPoint(5, 5));
    EXPECT_EQ(node->prop("Script")->edits, 1);
}

TEST_F(PropExplTest, AutoUpdateWritesEachChange)
{
    select("Live");
    box->Editor()->setFocus();
    keys(box->Editor(), QStringLiteral("ab"));
    // The whole text is written after each key, not just the new letter: "a" first, then "ab".
    EXPECT_EQ(node->prop("Live")->writes, (QStringList{"a", "ab"}));
    // Loading a value is no change of the user's.
    box->SelectItem(box->CurrentIndex());
    EXPECT_EQ(node->prop("Live")->writes.size(), 2);
}

TEST_F(PropExplTest, TheDividerMovesByDragWithinItsLimits)
{
    const int w = box->viewport()->width();
    const int h = box->ItemHeight();
    EXPECT_EQ(box->PropertySplit(), w / 2);
    struct Case {
        int to;
        int expected;
    };
    // The first drag stays within the limits and the divider goes where the mouse goes. The other
    // two aim at the edges and stop two row heights from the left and three from the right.
    for (const Case& c : {Case{w / 2 - 30, w / 2 - 30}, Case{0, 2 * h}, Case{w, w - 3 * h}}) {
        SCOPED_TRACE(c.to);
        // Read again for each case, because the divider starts where the previous drag left it.
        const int from = box->PropertySplit();
        // One pixel beside the divider is still close enough to grab it.
        press(box->viewport(), QPoint(from + 1, 5));
        EXPECT_EQ(box->TrackMode(), PropExpl::tmResize);
        move(box->viewport(), QPoint(c.to, 5));
        release(box->viewport(), QPoint(c.to, 5));
        EXPECT_EQ(box->PropertySplit(), c.expected);
        EXPECT_EQ(box->TrackMode(), PropExpl::tmNone);
    }
}

TEST_F(PropExplTest, TheNameColumnSearchesByPrefixWithinTheLevel)
{
    select("Table name");
    box->Editor()->setFocus();
    // Tab moves from the value to the name column, where typed letters search instead of editing.
    type(Qt::Key_Tab);
    ASSERT_TRUE(box->SelectionPanel()->hasFocus());
    // "s" finds row 3, "Script", the first of the three names that begin with it. "sh" then
    // narrows the search to "Short" in row 9.
    keys(box->SelectionPanel(), QStringLiteral("s"));
    EXPECT_EQ(current(), "Script");
    keys(box->SelectionPanel(), QStringLiteral("h"));
    EXPECT_EQ(current(), "Short");
    keys(box->SelectionPanel(), QStringLiteral("z")); // no match: nothing changes
    EXPECT_EQ(current(), "Short");
    // The letter without a match stays in the prefix, so it takes two Backspaces to get from "shz"
    // back to "s", which selects "Script" again.
    EXPECT_EQ(box->SelectString(), "shz");
    key(box->SelectionPanel(), Qt::Key_Backspace);
    key(box->SelectionPanel(), Qt::Key_Backspace);
    EXPECT_EQ(current(), "Script");
    key(box->SelectionPanel(), Qt::Key_Escape);
    EXPECT_EQ(box->SelectString(), "");
    // At the top, Backspace selects the first row, Escape leaves for the value.
    key(box->SelectionPanel(), Qt::Key_Backspace);
    EXPECT_EQ(box->CurrentIndex(), 0);
    key(box->SelectionPanel(), Qt::Key_Escape);
    EXPECT_TRUE(box->Editor()->hasFocus());
}

TEST_F(PropExplTest, ExpandingPreparesSubRowsAndCollapsingRemovesThem)
{
    const int columns = box->FindItem("Columns");
    box->SelectItem(columns);
    box->SelectionPanel()->setFocus();
    // The period key expands the selected row. The grid marks it as expanded, and the sub-rows are
    // whatever AddProperty adds next.
    key(box->SelectionPanel(), Qt::Key_Period);
    ASSERT_TRUE(box->Item(columns)->IsExpanded);
    // What is added now goes under the expanded row.
    box->AddProperty(node->prop("Kind"));
    // The new rows come directly below "Columns", at 8 and 9, and push "Live" and "Short" down to
    // 10 and 11.
    box->AddProperty(node->prop("Name"));
    EXPECT_EQ(box->Item(columns + 1)->ItemLevel, 1);
    EXPECT_EQ(box->Item(columns + 2)->ItemLevel, 1);
    box->SelectItem(columns + 2);
    EXPECT_EQ(box->FirstItemInTree(), columns + 1);
    // There is also a "Kind" in row 1 at the top level. The search finds the one in row 8 because
    // it stays among the siblings of the selected row.
    EXPECT_EQ(box->FindItemInTree("k"), columns + 1);
    // Backspace with no prefix goes to the parent and collapses it.
    box->SelectionPanel()->setFocus();
    key(box->SelectionPanel(), Qt::Key_Backspace);
    EXPECT_EQ(box->CurrentIndex(), columns);
    EXPECT_FALSE(box->Item(columns)->IsExpanded);
    // Collapsing removes both sub-rows, so the count falls from 12 back to 10.
    EXPECT_EQ(box->Count(), 10);
    // A row without sub-properties neither expands nor collapses.
    box->AdjustItem(0);
    EXPECT_FALSE(box->Item(0)->IsExpanded);
}

TEST_F(PropExplTest, ResetEmptiesTheGrid)
{
    select("Colour");
    // Reset drops the selection with the rows, and -1 stands for no current row.
    box->Reset();
    EXPECT_EQ(box->Count(), 0);
    EXPECT_EQ(box->CurrentIndex(), -1);
    EXPECT_FALSE(box->SelectionPanel()->isVisible());
    box->SelectItem(0); // nothing to select
    EXPECT_EQ(box->CurrentIndex(), -1);
    box->AddProperty(node->prop("Kind"));
    // With no expanded row left, a new property starts at the top level again.
    EXPECT_EQ(box->Item(0)->ItemLevel, 0);
}

TEST(ListButton, AutoWidthAndRowsFollowTheItems)
{
    QWidget host;
    host.resize(300, 300);
    // The button is a child of host and is deleted with it, so the test must not delete it.
    auto* button = new LstBtns::TListButton(&host);
    button->setGeometry(200, 10, 17, 17);
    host.show();
    button->SetItems({"a", "a much longer entry"});
    int cancels = 0;
    button->OnCancel = [&](LstBtns::TListButton*) { ++cancels; };
    button->DropDown();
    ASSERT_TRUE(button->Dropped());
    const QFontMetrics fm(button->ListBox()->font());
    // With automatic width the longest entry decides: its text width plus 5 pixels. The height is
    // one font height per entry plus 2.
    EXPECT_EQ(button->ListBox()->width(), fm.horizontalAdvance("a much longer entry") + 5);
    EXPECT_EQ(button->ListBox()->height(), 2 * fm.height() + 2);
    // Closing with true asks to take the current entry, but none was ever chosen, so OnCancel is
    // called instead.
    button->CloseUp(true); // nothing selected: a cancel
    EXPECT_EQ(cancels, 1);

    // The limit of 40 pixels cuts the automatic width, and of the twelve entries eight rows are
    // shown at most.
    button->MaxListWidth = 40;
    QStringList many;
    for (int i = 0; i < 12; ++i) many << QStringLiteral("item %1").arg(i);
    button->SetItems(many);
    button->DropDown();
    EXPECT_EQ(button->ListBox()->width(), 40);
    EXPECT_EQ(button->ListBox()->height(), 8 * fm.height() + 2);
    button->CloseUp(false);

    // Setting a width turns the automatic width off. The 70 pixels are then used as given,
    // although MaxListWidth is still 40.
    button->SetListWidth(70);
    EXPECT_FALSE(button->AutoWidth);
    bool veto = true;
    // The handler answers through the reference parameter. It captures veto by reference, so
    // changing the variable below is enough to let the next DropDown through.
    button->OnDropDown = [&](LstBtns::TListButton*, bool& allow) { allow = !veto; };
    button->DropDown();
    EXPECT_FALSE(button->Dropped());
    veto = false;
    button->DropDown();
    EXPECT_EQ(button->ListBox()->width(), 70);
}

} // namespace propexpltest
