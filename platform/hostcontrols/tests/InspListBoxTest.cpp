// The inspector rows' property list: rows from its handler, placeholders
// brought up to date only when they come into view, selection, and the
// row buttons.
#include "hostcontrols/InspListBox.h"

#include "kxtest/QtPrinters.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

// A row with a fixed name, an empty value and, unless asked for, no buttons. An empty name makes
// it a placeholder for the dirty data test.
class TTextRow : public TInspRow {
public:
    TTextRow(QString Name, bool Ellipsis = false, bool Query = false)
        : name(std::move(Name)), ellipsis(Ellipsis), query(Query)
    {}
    QString RowName() const override { return name; }
    QString RowValue() const override { return value; }
    bool RowHasEllipsis() const override { return ellipsis; }
    bool RowHasQuery() const override { return query; }
    QString name, value;
    bool ellipsis, query;
};

// Delivers the event synchronously, so handlers have run when this returns. At is in the
// coordinates of W, which is the viewport in these tests and not the list.
void Mouse(QWidget* W, QEvent::Type Type, QPoint At)
{
    QMouseEvent e(Type, QPointF(At), W->mapToGlobal(QPointF(At)), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(W, &e);
}

} // namespace

TEST(InspListBox, AsksForDirtyDataOnlyForRowsComingIntoView)
{
    TInspListBox list;
    // Room for exactly five rows; the frame takes its width at the top and at the bottom.
    list.resize(200, list.RowHeight() * 5 + 2 * list.frameWidth());
    ASSERT_EQ(list.VisibleRowCount(), 5);
    list.OnGetProperties = [](const TInspListBox::TRowProc& Proc) {
        // Rows 0 to 4 have names, rows 5 to 19 are placeholders.
        for (int i = 0; i < 20; ++i) Proc(std::make_shared<TTextRow>(i < 5 ? QStringLiteral("r%1").arg(i) : QString()));
    };
    QList<int> asked;
    // Notes the top row at the time of asking and fills nothing in, so the placeholders stay dirty
    // and ask again when another page shows them.
    list.OnUpdateDirtyData = [&] { asked << list.TopRow(); };
    list.Rebuild();
    EXPECT_EQ(list.RowCount(), 20);
    list.UpdateDirty();
    EXPECT_TRUE(asked.isEmpty()); // every visible row has a name and is clean
    list.SetTopRow(8);
    // Rows 8 to 12 are all placeholders, yet they cause one request together and not one each.
    EXPECT_EQ(asked, QList<int>{8});
    list.SetTopRow(100); // clamped to the last page
    // 20 rows less a page of 5 gives 15. This page asks as well, which is the second of the two
    // requests counted below.
    EXPECT_EQ(list.TopRow(), 15);
    list.SetTopRow(0);
    EXPECT_EQ(asked.size(), 2); // back to named rows: nothing asked
    // Row 2 is in view and has a name, so the mark alone makes UpdateDirty ask.
    list.SetDirty(2, true);
    list.UpdateDirty();
    EXPECT_EQ(asked.size(), 3);
    // Row 12 becomes the last of the five visible rows, which puts row 8 at the top: 12 - 5 + 1.
    list.SetItemIndex(12); // selecting scrolls the row into view
    EXPECT_EQ(list.TopRow(), 8);
}

TEST(InspListBox, ButtonsAndDoubleClicksReachTheirHandlers)
{
    TInspListBox list;
    list.resize(300, list.RowHeight() * 4 + 2 * list.frameWidth());
    list.OnGetProperties = [](const TInspListBox::TRowProc& Proc) {
        Proc(std::make_shared<TTextRow>(QStringLiteral("a"), true));
        Proc(std::make_shared<TTextRow>(QStringLiteral("b"), false, true));
    };
    list.Rebuild();
    list.show();
    QList<QString> events;
    list.OnEllipsis = [&](int Row) { events << QStringLiteral("ellipsis %1").arg(Row); };
    list.OnQuery = [&](int Row) { events << QStringLiteral("query %1").arg(Row); };
    list.OnDoubleClick = [&](int Row) { events << QStringLiteral("double %1").arg(Row); };
    const int h = list.RowHeight();
    // Four pixels inside the right edge, where the row buttons answer.
    const int right = list.viewport()->width() - 4;
    Mouse(list.viewport(), QEvent::MouseButtonPress, QPoint(right, h / 2));
    // The middle of the second row. The same x reaches OnQuery here, because this row has the
    // query button and no ellipsis.
    Mouse(list.viewport(), QEvent::MouseButtonPress, QPoint(right, h + h / 2));
    // Near the left edge, away from the buttons, so it counts as a double click on the row.
    Mouse(list.viewport(), QEvent::MouseButtonDblClick, QPoint(10, h / 2));
    EXPECT_EQ(events, (QList<QString>{"ellipsis 0", "query 1", "double 0"}));
    EXPECT_EQ(list.ItemIndex(), 0);
}

namespace {

// A row that takes the release on its value area, and gives a hint over
// its value only.
class TTakingRow : public TTextRow {
public:
    using TTextRow::TTextRow;
    // Notes every message but takes the release only, which separates hearing a message from
    // taking it. The x is noted relative to the right edge of the item rectangle, not of the value
    // area.
    bool RowMouse(TMouse Kind, Qt::MouseButton, Qt::KeyboardModifiers, const QPoint& At, const QRect& ItemRect) override
    {
        heard << QStringLiteral("%1@%2").arg(int(Kind)).arg(At.x() - ItemRect.right());
        return Kind == TMouse::Up;
    }
    bool RowHint(const QPoint&, const QRect&, bool InName, QString& Text) const override
    {
        // False means no hint, and Text is left alone.
        if (InName) return false;
        Text = QStringLiteral("hint of ") + name;
        return true;
    }
    QStringList heard;
};

} // namespace

// Messages on a row's value area reach the row; what it takes is told to
// OnRowMessage.  Plain rows and the name column hear nothing.
TEST(InspListBox, RowsThatTakeTheMouseHearItOnTheirValueAreaOnly)
{
    TInspListBox list;
    list.resize(300, list.RowHeight() * 4 + 2 * list.frameWidth());
    // The test shares ownership with the list, so it can read what the row heard.
    auto taking = std::make_shared<TTakingRow>(QStringLiteral("taking"));
    list.OnGetProperties = [&](const TInspListBox::TRowProc& Proc) {
        Proc(std::make_shared<TTextRow>(QStringLiteral("plain")));
        Proc(taking);
    };
    list.Rebuild();
    QList<int> told;
    list.OnRowMessage = [&](int Row) { told << Row; };
    const QRect value = list.ValueRect(1);
    // QRect::right() is the last pixel inside the rectangle, so a distance of 2 leaves one pixel
    // column between the item and its value area.
    EXPECT_EQ(list.ItemRect(1).right() + 2, value.left());
    const QPoint at(value.left() + 5, value.center().y());
    Mouse(list.viewport(), QEvent::MouseButtonPress, at);
    Mouse(list.viewport(), QEvent::MouseButtonRelease, at);
    // The point is 5 right of the value area, which starts 2 right of the item, hence 7. The
    // leading 0 and 2 are the kinds of the press and the release.
    EXPECT_EQ(taking->heard, (QStringList{"0@7", "2@7"})) << "down and up, 7 pixels right of the item";
    EXPECT_EQ(told, QList<int>{1}) << "only the release was taken";
    EXPECT_EQ(list.ItemIndex(), 1);
    // Same height but x is 10, in the name column, so the row must not hear it.
    Mouse(list.viewport(), QEvent::MouseButtonRelease, QPoint(10, value.center().y()));
    EXPECT_EQ(taking->heard.size(), 2) << "the name column is not the row's";
    EXPECT_EQ(list.HintAt(at), QStringLiteral("hint of taking"));
    EXPECT_EQ(list.HintAt(QPoint(10, value.center().y())), QString());
    const QRect plain = list.ValueRect(0);
    EXPECT_EQ(list.HintAt(QPoint(plain.left() + 5, plain.center().y())), QString());
    // A plain row does not take the release, so OnRowMessage stays silent and told keeps its one
    // entry.
    Mouse(list.viewport(), QEvent::MouseButtonRelease, QPoint(plain.left() + 5, plain.center().y()));
    EXPECT_EQ(told, QList<int>{1});
}
