// The editor controls: the tool bar's button rules, the history combo box
// against the settings, clipped-text hints and the collapse button.
#include "translationkernel/PolyxControls.h"
#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxStrs.h"

#include "hostcore/Settings.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolBar>
#include <QToolTip>

#include "tests/KernelTestSupport.h"

using kx::SettingsStore;
using kx::SettingsValue;

namespace {

// Drives the editor controls through clicks, mouse events and edit texts and reads the result back
// from their state. The tool bar tests that care about events hook a ClickLog into OnButtonClick,
// then compare the logged indexes with the buttons that are down. The history tests go through the
// process-wide settings store, which their fixture empties first, so that values stored by one
// test cannot reach the next. The hint tests mostly ask HintAt directly; one sends a mouse event
// to cover the way from the event to the tool tip.
struct ClickLog {
    QList<int> tags;
    bool stopAfterFirst = false;
    // The handler keeps a pointer to this log, so the bar must get no more clicks once the log is
    // gone.
    void attach(TPolyxToolBar& bar)
    {
        bar.OnButtonClick = [this](TPolyxToolBar*, int index, bool& clickAll) {
            tags << index;
            // clickAll refers to a flag of the bar. Clearing it in the first event ends the series
            // of events for the same click.
            if (stopAfterFirst) clickAll = false;
        };
    }
};

QList<bool> downStates(const TPolyxToolBar& bar)
{
    QList<bool> states;
    for (int i = 0; i < bar.ButtonCount(); ++i) states << bar.Button(i)->isChecked();
    return states;
}

} // namespace

TEST(PolyxToolBarTest, TheLastPressedButtonStaysDownWithoutAnEvent)
{
    TPolyxToolBar bar;
    for (const char* c : {"a", "b", "c"}) bar.AddButton(QString::fromLatin1(c));
    // Setting the minimum presses nothing by itself. It only holds back a release that would leave
    // fewer than one button down.
    bar.SetMinButtonsDown(1);
    ClickLog log;
    log.attach(bar);
    bar.Button(1)->click(); // down
    EXPECT_EQ(log.tags, QList<int>{1});
    bar.Button(1)->click(); // would leave none down
    EXPECT_TRUE(bar.Button(1)->isChecked());
    // The refused release is silent: the log still holds just the press.
    EXPECT_EQ(log.tags, QList<int>{1});
    // With button 2 also down, releasing button 1 leaves 2 - 1 = 1 down, which meets the minimum.
    // That release is logged too, hence 1, 2, 1 below.
    bar.Button(2)->click();
    bar.Button(1)->click(); // one stays down: allowed
    EXPECT_EQ(downStates(bar), (QList<bool>{false, false, true}));
    EXPECT_EQ(log.tags, (QList<int>{1, 2, 1}));
    EXPECT_EQ(bar.ButtonDownCount(), 1);
    EXPECT_EQ(bar.ButtonUpCount(), 2);
}

TEST(PolyxToolBarTest, TheAllButtonPressesEveryOtherAndFollowsThem)
{
    TPolyxToolBar bar;
    for (const char* c : {"All", "en", "de", "ru"}) bar.AddButton(QString::fromLatin1(c));
    bar.SetAllOfTheAbove(0);
    ClickLog log;
    log.attach(bar);
    // Pressed ahead of the "all" button so that its click finds one button already down. Index 2
    // must then be missing from the events 0, 1, 3.
    bar.Button(2)->click();
    log.tags.clear();
    bar.Button(0)->click();
    EXPECT_EQ(downStates(bar), (QList<bool>{true, true, true, true}));
    EXPECT_EQ(log.tags, (QList<int>{0, 1, 3})); // one event per button that went down

    bar.Button(3)->click(); // releasing one releases "all"
    EXPECT_FALSE(bar.Button(0)->isChecked());
    bar.Button(3)->click(); // every other down again: "all" goes down
    EXPECT_TRUE(bar.Button(0)->isChecked());
    bar.Button(0)->click(); // cannot be released by clicking it
    EXPECT_TRUE(bar.Button(0)->isChecked());

    // A handler that clears ClickAllButtons stops the further events, not the presses.
    for (int i = 1; i < 4; ++i) bar.Button(i)->click();
    // The first release above also takes "all" up, so all four buttons are up here. The events of
    // those releases are dropped before the next click.
    log.tags.clear();
    log.stopAfterFirst = true;
    bar.Button(0)->click();
    // The event of the "all" button itself comes first, so stopping there leaves 1, 2 and 3
    // unlogged although they go down.
    EXPECT_EQ(log.tags, QList<int>{0});
    EXPECT_EQ(downStates(bar), (QList<bool>{true, true, true, true}));
}

TEST(PolyxToolBarTest, SettingsOutOfRangeRaiseAndReset)
{
    TPolyxToolBar bar;
    bar.AddButton(QStringLiteral("a"));
    bar.AddButton(QStringLiteral("b"));
    bar.SetAllOfTheAbove(1);
    // With two buttons the valid indexes are 0 and 1. The failed call does not keep the earlier 1
    // but falls back to -1, which stands for no such button.
    EXPECT_THROW(bar.SetAllOfTheAbove(2), TPolyxException);
    EXPECT_EQ(bar.AllOfTheAbove(), -1);
    // A minimum equal to the button count is still in range; 3 of 2 is not. As above, the failure
    // resets the value, here to 0, instead of keeping 2.
    bar.SetMinButtonsDown(2);
    try {
        bar.SetMinButtonsDown(3);
        ADD_FAILURE() << "no exception";
    } catch (const TPolyxException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Count out of range"));
    }
    EXPECT_EQ(bar.MinButtonsDown(), 0);
}

TEST(PolyxToolBarTest, MovedButtonsAreRetaggedAndCaptionsReachTheGrid)
{
    TPolyxToolBar bar;
    for (const char* c : {"a", "b", "c", "d"}) bar.AddButton(QString::fromLatin1(c));
    // Takes "d" out of place 3 and puts it in at 1, so "b" and "c" each move one place to the
    // right.
    bar.MoveButton(3, 1);
    QStringList captions;
    for (int i = 0; i < 4; ++i) captions << bar.BtnCaption(i);
    EXPECT_EQ(captions, (QStringList{"a", "d", "b", "c"}));
    QTableWidget grid;
    bar.Grid = &grid;
    bar.SyncWithGrid = true;
    // The table starts without rows and columns, so the bar has to make the cell itself. Button
    // index 2 maps to row 0, column 2.
    bar.SetBtnCaption(2, QStringLiteral("B"));
    EXPECT_EQ(bar.BtnCaption(2), QStringLiteral("B"));
    ASSERT_NE(grid.item(0, 2), nullptr);
    EXPECT_EQ(grid.item(0, 2)->text(), QStringLiteral("B"));
    // One past the last index gives null, not an exception.
    EXPECT_EQ(bar.Button(4), nullptr);
    bar.ClearButtons();
    EXPECT_EQ(bar.ButtonCount(), 0);
}

TEST(PolyxToolBarTest, ScrollingStopsAtButtonEdges)
{
    TPolyxToolBar bar;
    for (int i = 0; i < 12; ++i) bar.AddButton(QStringLiteral("Language %1").arg(i));
    bar.resize(150, 90);
    bar.show();
    // The scroll range is known only after the layout has run, which needs the pending events.
    QCoreApplication::processEvents();
    QScrollBar* h = bar.PageScroller()->horizontalScrollBar();
    // Without a range, setValue would be clamped to 0 and the check of the button edge would say
    // nothing.
    ASSERT_GT(h->maximum(), 0);
    // The button's x within the tool bar is the scroll value that puts its left edge at the left
    // of the view.
    const int second = bar.Button(1)->mapTo(bar.ToolBar(), QPoint(0, 0)).x();
    h->setValue(second + 3); // inside the second button
    EXPECT_EQ(h->value(), second);
    EXPECT_EQ(h->singleStep(), bar.Button(0)->width()); // a step is a button's width

    // The tool bar and its buttons take the scroller's height, also when it
    // changes and for buttons added later.
    for (int height : {90, 130}) {
        bar.resize(150, height);
        QCoreApplication::processEvents();
        // Compared with the viewport and not with the 90 or 130 of the bar, since the bar's height
        // is not all given to the scrolled area.
        const int view = bar.PageScroller()->viewport()->height();
        EXPECT_EQ(bar.ToolBar()->height(), view) << height;
        EXPECT_EQ(bar.Button(0)->height(), view) << height;
        // AddButton returns the new index, so this measures a button that joins after the resize.
        EXPECT_EQ(bar.Button(bar.AddButton(QStringLiteral("more")))->height(), view) << height;
    }
}

TEST(PolyxToolBarTest, CollapsingKeepsTheHeightForExpanding)
{
    TPolyxToolBar bar;
    bar.resize(300, 90);
    int collapsed = 0, expanded = 0;
    bar.OnCollapsed = [&](TPolyxToolBar*) { ++collapsed; };
    bar.OnExpanded = [&](TPolyxToolBar*) { ++expanded; };
    bar.SetExpanded(true); // no change, no event
    bar.SetExpanded(false);
    // The height is saved before the bar shrinks; expanding reads it back.
    EXPECT_EQ(bar.SavedHeight, 90);
    EXPECT_LT(bar.height(), 90);
    EXPECT_GE(bar.height(), bar.ControlPanel()->height());
    // The bar is not shown in this test, so isVisible() would be false in both states. isHidden()
    // tells the explicit hiding apart.
    EXPECT_TRUE(bar.PageScroller()->isHidden());
    bar.SetExpanded(true);
    EXPECT_EQ(bar.height(), 90);
    EXPECT_EQ(collapsed, 1);
    EXPECT_EQ(expanded, 1);
}

namespace {

class HistoryComboTest : public ::testing::Test {
protected:
    void SetUp() override { SettingsStore::instance().reset(); }
    // The key that RootKey and KeyPath give when joined by a backslash. Tests use it to look at
    // the store behind the control's back.
    static QString key() { return QStringLiteral("Software\\Test\\Hist\\Find"); }
};

QStringList items(const QComboBox& box)
{
    QStringList out;
    for (int i = 0; i < box.count(); ++i) out << box.itemText(i);
    return out;
}

} // namespace

TEST_F(HistoryComboTest, UpdateMovesAKnownTextUpAndDropsTheOldest)
{
    TPolyxHistoryComboBox box;
    // The leading backslash is dropped: the values turn up below under key(), which has none.
    box.RootKey = QStringLiteral("\\Software\\Test");
    box.KeyPath = QStringLiteral("Hist\\Find");
    for (int i = 0; i < 20; ++i) box.addItem(QStringLiteral("t%1").arg(i));
    box.setEditText(QStringLiteral("t2")); // third in the list
    box.UpdateHistory();
    // t2 goes from place 2 to 0, t0 and t1 move down by one, and t3 onwards stay. Nothing was
    // added, so the count stays 20.
    EXPECT_EQ(items(box).mid(0, 4), (QStringList{"t2", "t0", "t1", "t3"}));
    EXPECT_EQ(box.count(), 20);
    box.setEditText(QStringLiteral("new"));
    box.UpdateHistory();
    EXPECT_EQ(box.count(), 20);
    EXPECT_EQ(box.itemText(0), QStringLiteral("new"));
    // After the first update the order was t2, t0, t1, t3 and so on up to t19. "new" in front
    // moves t18 to place 19, and t19 would be the 21st entry.
    EXPECT_EQ(box.itemText(19), QStringLiteral("t18")); // t19 dropped
    box.setEditText(QString());
    box.UpdateHistory(); // nothing for an empty text
    EXPECT_EQ(box.itemText(0), QStringLiteral("new"));

    // UpdateHistory writes the list to the store itself; no separate save is called.
    EXPECT_EQ(SettingsStore::instance().value(key(), QStringLiteral("Count")), SettingsValue::integerValue(20));
    EXPECT_EQ(SettingsStore::instance().value(key(), QStringLiteral("Item0")),
              SettingsValue::string(QStringLiteral("new")));
}

TEST_F(HistoryComboTest, LoadSkipsMissingAndForeignValues)
{
    // A count of 4 covers Item0 to Item3. Item1 has the wrong type and Item2 does not exist, so
    // both are passed over without ending the walk. Item3 carries a closing null character, which
    // loading cuts off.
    SettingsStore::instance().setValue(key(), QStringLiteral("Count"), SettingsValue::integerValue(4));
    SettingsStore::instance().setValue(key(), QStringLiteral("Item0"), SettingsValue::string(QStringLiteral("a")));
    SettingsStore::instance().setValue(key(), QStringLiteral("Item1"), SettingsValue::integerValue(5));
    SettingsStore::instance().setValue(key(), QStringLiteral("Item3"),
                                       SettingsValue::string(QStringLiteral("d") + QChar(0)));
    TPolyxHistoryComboBox box;
    box.RootKey = QStringLiteral("Software\\Test");
    box.KeyPath = QStringLiteral("Hist\\Find");
    box.LoadHistory();
    EXPECT_EQ(items(box), (QStringList{"a", "d"}));
    box.FillTextBox();
    EXPECT_EQ(box.currentText(), QStringLiteral("a"));

    // A walk that trusted this count would look up more than two billion names.
    SettingsStore::instance().setValue(key(), QStringLiteral("Count"), SettingsValue::integerValue(2147483647));
    EXPECT_EQ(PolyxLoadHistoryItems(QLatin1Char('\\') + key()),
              (QStringList{"a", "d"})); // the stored entries bound the walk
    SettingsStore::instance().setValue(key(), QStringLiteral("Count"), SettingsValue::string(QStringLiteral("4")));
    box.LoadHistory(); // "Count" must be an integer
    // The failed load empties the list; "a" and "d" from before do not stay.
    EXPECT_EQ(box.count(), 0);
    box.FillTextBox();
    EXPECT_EQ(box.currentText(), QString());
}

TEST_F(HistoryComboTest, LoadTakesEveryStoredEntryBeyondTheLengthOfANewList)
{
    QStringList stored;
    for (int i = 0; i < 25; ++i) {
        stored << QStringLiteral("e%1").arg(i);
        SettingsStore::instance().setValue(key(), QStringLiteral("Item%1").arg(i),
                                           SettingsValue::string(stored.back()));
    }
    SettingsStore::instance().setValue(key(), QStringLiteral("Count"), SettingsValue::integerValue(25));
    TPolyxHistoryComboBox box;
    box.RootKey = QStringLiteral("Software\\Test");
    box.KeyPath = QStringLiteral("Hist\\Find");
    // The test only means something while the 25 stored entries exceed this limit, so it stops
    // here if the limit changes.
    ASSERT_EQ(box.MaxHistory, 20);
    box.LoadHistory();
    EXPECT_EQ(items(box), stored);
    // A new entry trims the list to its length again.
    box.setEditText(QStringLiteral("new"));
    box.UpdateHistory();
    EXPECT_EQ(box.count(), 20);
    // "new" and e0 to e18 make 20, so one update drops the six entries e19 to e24 together.
    EXPECT_EQ(box.itemText(19), QStringLiteral("e18"));
}

TEST(PolyxHintTest, AStatusBarShowsItsClippedTextExactlyOverItself)
{
    THintStatusBar bar;
    bar.resize(120, 24);
    EXPECT_FALSE(bar.HintAt({5, 5})); // no text
    bar.OriginalText = QStringLiteral("ok");
    EXPECT_FALSE(bar.HintAt({5, 5}));
    bar.OriginalText = QString(200, QLatin1Char('x'));
    const auto hint = bar.HintAt({5, 5});
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->Text, bar.OriginalText);
    EXPECT_EQ(hint->Area, bar.contentsRect());
    // Area is in the bar's own coordinates, Place in screen coordinates, two pixels left of and
    // above the corner of the contents.
    EXPECT_EQ(hint->Place, bar.mapToGlobal(bar.contentsRect().topLeft()) - QPoint(2, 2));
}

TEST(PolyxHintTest, TheHintComesAsTheMouseMoves)
{
    THintStatusBar bar;
    bar.resize(120, 24);
    bar.show();
    bar.OriginalText = QString(200, QLatin1Char('y'));
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), bar.mapToGlobal(QPointF(5, 5)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&bar, &move);
    // QToolTip::text() is empty while no tip is visible, so this also shows that the tip came up.
    EXPECT_EQ(QToolTip::text(), bar.OriginalText);
    // The tool tip belongs to the whole application and would still be there for the next test.
    QToolTip::hideText();
}

TEST(PolyxHintTest, AListBoxHintsOnlyClippedItems)
{
    THintListBox box;
    box.resize(80, 200);
    box.addItem(QStringLiteral("short"));
    box.addItem(QString(100, QLatin1Char('w')));
    box.addItem(QString());
    // The item's rectangle can reach beyond the view, so the expected area is cut at the right
    // edge. QRect::right() is inclusive, hence the - 1.
    QRect second = box.visualItemRect(box.item(1));
    second.setRight(box.viewport()->width() - 1); // the client width
    EXPECT_FALSE(box.HintAt(box.visualItemRect(box.item(0)).center()));
    const auto hint = box.HintAt(second.center());
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->Area, second);
    EXPECT_FALSE(box.HintAt(box.visualItemRect(box.item(2)).center())); // empty text
    EXPECT_FALSE(box.HintAt({5, 190}));                                 // below the items
}

TEST(PolyxHintTest, AListViewAsksForHintsOfItsHintColumnsOnly)
{
    TPolyxListView view;
    view.resize(300, 200);
    view.setColumnCount(2);
    // The view given as parent owns the item and deletes it.
    auto* item = new QTreeWidgetItem(&view, {QStringLiteral("a"), QStringLiteral("b")});
    const QRect row = view.visualItemRect(item);
    // Three pixels into column 1, at half the height of the row.
    const QPoint inCol1(view.header()->sectionViewportPosition(1) + 3, row.center().y());
    QList<int> asked;
    view.OnGetHint = [&](TPolyxListView*, QTreeWidgetItem*, int column, QString& hint) {
        asked << column;
        hint = QStringLiteral("hint %1").arg(column);
    };
    EXPECT_FALSE(view.HintAt(inCol1)); // no hint columns
    view.HintCols = QStringLiteral("0;1");
    const auto hint = view.HintAt(inCol1);
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->Text, QStringLiteral("hint 1"));
    EXPECT_EQ(hint->Area.left(), view.header()->sectionViewportPosition(1));
    EXPECT_EQ(hint->Area.width(), view.header()->sectionSize(1));
    // The handler was asked once: the earlier call without hint columns did not reach it.
    EXPECT_EQ(asked, QList<int>{1});
    // The point lies in column 1, so asking for column 0 finds no item.
    EXPECT_EQ(view.ColSelected(inCol1.x(), inCol1.y(), 0), nullptr);
}

TEST(PolyxResizeButtonTest, CollapsingStoresTheTargetSizeAndExpandingGivesItBack)
{
    QWidget target;
    target.resize(200, 150);
    // With no other target given, the parent is both the owner and the widget being resized.
    TResizeButton button(&target);
    EXPECT_TRUE(button.Expanded());
    const QString expandedGlyph = button.text();
    button.Click();
    EXPECT_FALSE(button.Expanded());
    EXPECT_EQ(button.SaveSize, 150);
    EXPECT_EQ(button.MinSize, button.height()); // the parent as target: its own height
    EXPECT_EQ(target.height(), button.MinSize);
    EXPECT_NE(button.text(), expandedGlyph);
    button.Click();
    EXPECT_EQ(target.height(), 150);
    button.SetOrientation(oHorizontal);
    button.SetExpanded(false);
    // When horizontal, the button stores the target's width, 200, and not its height of 150.
    EXPECT_EQ(button.SaveSize, 200);
}
