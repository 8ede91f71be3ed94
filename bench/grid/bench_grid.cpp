// The translation grid against a sort-filter proxy over a standard item
// model, offscreen, with ROWS rows (default 20,000): load, sort by the
// original column, filter by a status, scroll to the end.  Prints the
// milliseconds of each step for both and the ratio of the totals.
//   QT_QPA_PLATFORM=offscreen bench_grid [ROWS]
#include "translationkernel/PolyxGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>

#include <cstdio>
#include <cstdlib>
#include <vector>

// Runs the same four steps on two tables filled from one vector of items, and times each step
// after pending events have been handled. The grid pulls its cell texts and comparisons from that
// vector through callbacks, while the peer copies them into model items. Initialize must succeed
// before the grid is made, and Finalize runs once both tables are gone. It returns null on success
// and otherwise the error text.
extern "C" const char* Initialize();
extern "C" void Finalize();

namespace {

struct Item {
    QString id, orig, status, xlat;
};

// With 20,000 rows the modulus is 5001: item 0 gets number 0, item 1 gets 2918, and item 5001 gets
// 0 again, so each text occurs three or four times. The added 1 keeps the modulus above zero for
// fewer than four rows. Statuses rotate, so every fourth item is "Translated".
std::vector<Item> makeItems(int rows)
{
    static const char* const statuses[] = {"Untranslated", "Translated", "Auto Translated", "Unused"};
    std::vector<Item> items;
    items.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        // Originals repeat, so the sort meets many equal values.
        items.push_back({QStringLiteral("Form1.Label%1.Caption").arg(i),
                         QStringLiteral("Hello world number %1").arg((i * 7919) % (rows / 4 + 1)),
                         QString::fromLatin1(statuses[i % 4]), QStringLiteral("Hallo Welt %1").arg(i)});
    }
    return items;
}

// Columns count from 1 here because the grid's column 0 holds the running index, which no item
// stores.
const QString& field(const Item& it, int col)
{
    switch (col) {
    case 1: return it.id;
    case 2: return it.orig;
    case 3: return it.status;
    default: return it.xlat;
    }
}

struct Times {
    qint64 load = 0, sort = 0, filter = 0, scroll = 0;
    qint64 total() const { return load + sort + filter + scroll; }
};

// Handles the events already queued, so the layout and painting a step caused are charged to that
// step and not to the next.
void settle() { QApplication::processEvents(); }

Times runGrid(const std::vector<Item>& items)
{
    Times t;
    QElapsedTimer clock;
    clock.start();
    TPolyxGrid grid;
    auto* defs = grid.Model()->ColDefList();
    defs->Add("index", "#", "", stInteger, {}, 0, sdNone, etNone, SyncNull, LCIDDefault);
    defs->Add("id", "Id", "", stString, {}, 1, sdNone, etNone, SyncId, LCIDDefault);
    defs->Add("orig", "Original", "", stString, {}, 2, sdNone, etNone, SyncOrigText, LCIDOrig);
    defs->Add("status", "Status", "", stString, {}, 3, sdNone, etComboBox, SyncNull, LCIDDefault);
    defs->Add("xlat", "Translation", "", stString, {}, 4, sdNone, etEditor, SyncCurrText, LCIDXlat);
    // Row 0 is the caption row. Other rows go through GetMgrIndex to find their item, since
    // sorting changes which item a row shows; a negative index leaves v untouched. The lambda
    // holds grid and items by reference, so both must outlive its use.
    grid.Model()->OnGetCellValue = [&](int col, int row, QString& v) {
        if (row == 0) v = grid.ColDefs()->GetColDef(col)->GetCaption();
        else if (col == 0) v = QString::number(grid.Model()->GetDisplayIndex(row));
        else if (const int m = grid.Model()->GetMgrIndex(row); m >= 0) v = field(items[m], col);
    };
    // Ignores case, as the proxy's sort does, so both sides order by the same rule.
    grid.Model()->OnCompareCellValues = [&](int col, int r1, int r2, int& result) {
        result = QString::compare(field(items[grid.Model()->GetMgrIndex(r1)], col),
                                  field(items[grid.Model()->GetMgrIndex(r2)], col), Qt::CaseInsensitive);
    };
    grid.BeginUpdate();
    grid.SetColCount(5);
    // One row more than the items, for the captions: 20,000 items make 20,001 rows.
    grid.SetRowCount(int(items.size()) + 1);
    for (int i = 0; i < int(items.size()); ++i) grid.Model()->AddRowDef(i, i + 1, 0, i + 1, {});
    grid.EndUpdate(true);
    grid.resize(1000, 700);
    grid.show();
    settle();
    t.load = clock.restart();

    // Column 2 is the original text; the peer has no index column, so there it is column 1.
    grid.SortCol(2);
    settle();
    t.sort = clock.restart();

    grid.BeginFiltering();
    // Starts below the captions. The rows are already sorted, so r - 1 is not the item's place and
    // the status must be looked up through GetMgrIndex.
    for (int r = 1; r < grid.RowCount(); ++r)
        grid.SetShowRow(r, items[grid.Model()->GetMgrIndex(r)].status == QLatin1String("Translated"));
    grid.EndFiltering();
    settle();
    t.filter = clock.restart();

    grid.scrollToBottom();
    settle();
    // repaint draws at once, so the scroll time includes a full paint at the new position.
    grid.repaint();
    t.scroll = clock.restart();
    return t;
}

Times runLimit(const std::vector<Item>& items)
{
    Times t;
    QElapsedTimer clock;
    clock.start();
    // Declared before the proxy and the view, so it is destroyed after both of them. The model
    // owns the items appended to it.
    QStandardItemModel source(0, 4);
    source.setHorizontalHeaderLabels(
        {QStringLiteral("Id"), QStringLiteral("Original"), QStringLiteral("Status"), QStringLiteral("Translation")});
    for (const Item& it : items)
        source.appendRow({new QStandardItem(it.id), new QStandardItem(it.orig), new QStandardItem(it.status),
                          new QStandardItem(it.xlat)});
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&source);
    proxy.setSortCaseSensitivity(Qt::CaseInsensitive);
    QTableView view;
    view.setModel(&proxy);
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.resize(1000, 700);
    view.show();
    settle();
    t.load = clock.restart();

    proxy.sort(1, Qt::AscendingOrder);
    settle();
    t.sort = clock.restart();

    proxy.setFilterKeyColumn(2);
    proxy.setFilterFixedString(QStringLiteral("Translated"));
    settle();
    t.filter = clock.restart();

    view.scrollToBottom();
    settle();
    view.repaint();
    t.scroll = clock.restart();
    return t;
}

void print(const char* name, const Times& t)
{
    std::printf("%-6s load %6lld ms  sort %6lld ms  filter %6lld ms  scroll %6lld ms  total %6lld ms\n", name,
                static_cast<long long>(t.load), static_cast<long long>(t.sort), static_cast<long long>(t.filter),
                static_cast<long long>(t.scroll), static_cast<long long>(t.total()));
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform plugin when constructed. A value set
    // by the caller is kept; an empty one counts as unset.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    if (const char* error = Initialize()) {
        std::fprintf(stderr, "%s\n", error);
        return 1;
    }
    const int rows = argc > 1 ? std::atoi(argv[1]) : 20000;
    const std::vector<Item> items = makeItems(rows);
    const Times grid = runGrid(items);
    const Times limit = runLimit(items);
    print("grid", grid);
    print("limit", limit);
    // A zero total for the peer prints 0.00 instead of dividing by zero. The goal is only printed:
    // the exit code is 0 whatever the ratio.
    std::printf("ratio %.2f (goal: within 2)\n", limit.total() ? double(grid.total()) / double(limit.total()) : 0.0);
    Finalize();
    return 0;
}
