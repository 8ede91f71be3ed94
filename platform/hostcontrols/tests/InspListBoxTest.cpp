// The inspector rows' property list: rows from its handler, placeholders
// brought up to date only when they come into view, selection, and the
// row buttons.
#include "hostcontrols/InspListBox.h"

#include "kxtest/QtPrinters.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

class TTextRow : public TInspRow {
public:
    TTextRow(QString Name, bool Ellipsis = false, bool Query = false) : name(std::move(Name)), ellipsis(Ellipsis), query(Query) {}
    QString RowName() const override { return name; }
    QString RowValue() const override { return value; }
    bool RowHasEllipsis() const override { return ellipsis; }
    bool RowHasQuery() const override { return query; }
    QString name, value;
    bool ellipsis, query;
};

void Mouse(QWidget* W, QEvent::Type Type, QPoint At)
{
    QMouseEvent e(Type, QPointF(At), W->mapToGlobal(QPointF(At)), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(W, &e);
}

} // namespace

TEST(InspListBox, AsksForDirtyDataOnlyForRowsComingIntoView)
{
    TInspListBox list;
    list.resize(200, list.RowHeight() * 5 + 2 * list.frameWidth());
    ASSERT_EQ(list.VisibleRowCount(), 5);
    list.OnGetProperties = [](const TInspListBox::TRowProc& Proc) {
        for (int i = 0; i < 20; ++i) Proc(std::make_shared<TTextRow>(i < 5 ? QStringLiteral("r%1").arg(i) : QString()));
    };
    QList<int> asked;
    list.OnUpdateDirtyData = [&] { asked << list.TopRow(); };
    list.Rebuild();
    EXPECT_EQ(list.RowCount(), 20);
    list.UpdateDirty();
    EXPECT_TRUE(asked.isEmpty()); // every visible row has a name and is clean
    list.SetTopRow(8);
    EXPECT_EQ(asked, QList<int>{8});
    list.SetTopRow(100);           // clamped to the last page
    EXPECT_EQ(list.TopRow(), 15);
    list.SetTopRow(0);
    EXPECT_EQ(asked.size(), 2);    // back to named rows: nothing asked
    list.SetDirty(2, true);
    list.UpdateDirty();
    EXPECT_EQ(asked.size(), 3);
    list.SetItemIndex(12);         // selecting scrolls the row into view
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
    const int right = list.viewport()->width() - 4;
    Mouse(list.viewport(), QEvent::MouseButtonPress, QPoint(right, h / 2));
    Mouse(list.viewport(), QEvent::MouseButtonPress, QPoint(right, h + h / 2));
    Mouse(list.viewport(), QEvent::MouseButtonDblClick, QPoint(10, h / 2));
    EXPECT_EQ(events, (QList<QString>{"ellipsis 0", "query 1", "double 0"}));
    EXPECT_EQ(list.ItemIndex(), 0);
}
