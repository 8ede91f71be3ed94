/*
 * Checks the grid's model and the navigator over a client data set that is filled in packets from
 * a counting provider. Rows go from the provider into the data set as they are asked for, and the
 * grid's model shows only those held so far. Toggles of boolean cells travel the other way,
 * through a handler that may refuse them. The navigator moves the data set's cursor, fetching on
 * the way if it must, and its buttons follow the cursor's position.
 */
#include "loom/DBGrids.h"

#include "data/ClientDataSet.h"
#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>

namespace {

// Rows (n, n even, text) for n in 1..total, in packets.
class Rows : public TDataSetProvider {
public:
    explicit Rows(int total) : total_(total) {}
    // Starts counting from 1 again, so reopening gives the same rows.
    std::vector<TFieldDef> Open() override
    {
        next_ = 1;
        return {TFieldDef("N", ftInteger, 0), TFieldDef("Even", ftBoolean, 0), TFieldDef("Text", ftWideString, 0)};
    }
    std::vector<std::vector<Variant>> Fetch(int count) override
    {
        std::vector<std::vector<Variant>> rows;
        // A negative count means all that remain. With 25 rows in packets of 10 the calls give 10,
        // 10 and 5 rows.
        while (next_ <= total_ && (count < 0 || int(rows.size()) < count)) {
            const long long n = next_++;
            // Row 3 has a null boolean and row 1 a text of 5000 characters, for the checks of the
            // partly checked box and of the cut cell.
            rows.push_back({Variant(n), n == 3 ? Variant::null() : Variant(n % 2 == 0),
                            Variant(n == 1 ? QString(5000, u'x') : QString::number(n))});
        }
        return rows;
    }
    void Close() override {}

private:
    int total_, next_ = 1;
};

std::unique_ptr<TClientDataSet> rows(int total, int packet)
{
    auto cds = std::make_unique<TClientDataSet>();
    cds->SetProvider(std::make_unique<Rows>(total));
    // Set before Open, which already fetches the first packet: the grid below starts with 10 of 25
    // rows.
    cds->PacketRecords = packet;
    cds->Open();
    return cds;
}

} // namespace

TEST(DBGridTest, ShowsTheRowsHeldAndFetchesMoreAsAsked)
{
    auto cds = rows(25, 10);
    TDBGrid grid;
    grid.SetDataSet(cds.get());
    // The reference stays good throughout: closing or detaching the data set empties the model but
    // does not replace it.
    TDataSetModel& m = grid.Model();
    EXPECT_EQ(m.rowCount(), 10);
    EXPECT_EQ(m.columnCount(), 3);
    EXPECT_EQ(m.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "Text");
    // Row titles count from 1, so index 4 shows 5.
    EXPECT_EQ(m.headerData(4, Qt::Vertical, Qt::DisplayRole).toInt(), 5);
    EXPECT_EQ(m.data(m.index(1, 0), Qt::DisplayRole).toString(), "2");
    // A very large value is cut in its cell.
    EXPECT_EQ(m.data(m.index(0, 2), Qt::DisplayRole).toString().size(), TDataSetModel::kMaxCellText + 1);
    // Booleans are check boxes, null partly checked, no text.
    EXPECT_EQ(m.data(m.index(1, 1), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(m.data(m.index(0, 1), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(m.data(m.index(2, 1), Qt::CheckStateRole).toInt(), Qt::PartiallyChecked);
    EXPECT_FALSE(m.data(m.index(1, 1), Qt::DisplayRole).isValid());

    ASSERT_TRUE(m.canFetchMore({}));
    m.fetchMore({});
    EXPECT_EQ(m.rowCount(), 20);
    m.fetchMore({});
    EXPECT_EQ(m.rowCount(), 25);
    EXPECT_FALSE(m.canFetchMore({}));

    cds->Close();
    grid.Refresh();
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_EQ(m.columnCount(), 0);
    grid.SetDataSet(nullptr);
    EXPECT_EQ(m.rowCount(), 0);
}

TEST(DBGridTest, TogglesGoThroughTheHandlerAndTitleClicksAreTold)
{
    // A packet size of -1 brings all four rows at once.
    auto cds = rows(4, -1);
    TDBGrid grid;
    grid.SetDataSet(cds.get());
    TDataSetModel& m = grid.Model();
    EXPECT_FALSE(m.flags(m.index(0, 1)) & Qt::ItemIsUserCheckable) << "no handler: read-only";
    EXPECT_FALSE(m.setData(m.index(0, 1), Qt::Checked, Qt::CheckStateRole));
    std::vector<std::tuple<int, int, bool>> toggles;
    bool accept = true;
    // What the handler returns becomes the result of setData. It reads accept by reference, so the
    // change below takes effect without setting it again.
    grid.OnToggle() = [&](int row, int field, bool on) {
        toggles.emplace_back(row, field, on);
        return accept;
    };
    EXPECT_TRUE(m.flags(m.index(0, 1)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(m.flags(m.index(0, 0)) & Qt::ItemIsUserCheckable);
    EXPECT_TRUE(m.setData(m.index(0, 1), Qt::Checked, Qt::CheckStateRole));
    accept = false;
    EXPECT_FALSE(m.setData(m.index(1, 1), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(m.setData(m.index(1, 0), Qt::Unchecked, Qt::CheckStateRole)) << "not a boolean field";
    // Two calls, not three: the refused toggle was still told to the handler, but the attempt on
    // the number field never reached it.
    ASSERT_EQ(toggles.size(), 2u);
    EXPECT_EQ(toggles[0], std::make_tuple(0, 1, true));
    EXPECT_EQ(toggles[1], std::make_tuple(1, 1, false));

    std::vector<int> titles;
    grid.OnTitleClick = [&titles](int field) { titles.push_back(field); };
    // Sends the header's signal directly, so no mouse event or visible grid is needed.
    emit grid.horizontalHeader()->sectionClicked(2);
    EXPECT_EQ(titles, std::vector<int>({2}));
}

TEST(DBNavigatorTest, MovesTheCursorAndEnablesItsButtons)
{
    auto cds = rows(12, 5);
    TDBNavigator nav;
    EXPECT_FALSE(nav.Button(nbNext)->isEnabled()) << "no data set";
    nav.SetDataSet(cds.get());
    EXPECT_FALSE(nav.Button(nbFirst)->isEnabled());
    EXPECT_TRUE(nav.Button(nbNext)->isEnabled());
    std::vector<TNavigateBtn> clicks;
    nav.OnClick = [&clicks](TNavigateBtn b) { clicks.push_back(b); };
    nav.Button(nbNext)->click();
    EXPECT_EQ(cds->RecNo(), 2);
    EXPECT_TRUE(nav.Button(nbPrior)->isEnabled());
    // Only 5 of the 12 rows are held at first, so the move to the last one has to fetch the
    // packets of 5 and 2 that follow.
    nav.Button(nbLast)->click();
    EXPECT_EQ(cds->RecNo(), 12) << "the last row, fetched on the way";
    EXPECT_FALSE(nav.Button(nbNext)->isEnabled());
    nav.Button(nbPrior)->click();
    EXPECT_EQ(cds->RecNo(), 11);
    nav.Button(nbFirst)->click();
    EXPECT_EQ(cds->RecNo(), 1);
    nav.Button(nbRefresh)->click();
    EXPECT_EQ(clicks, std::vector<TNavigateBtn>({nbNext, nbLast, nbPrior, nbFirst, nbRefresh}));
    cds->Close();
    // Called directly because click() does nothing on a disabled button; this way the navigator
    // itself meets a closed data set.
    nav.BtnClick(nbNext);
    EXPECT_FALSE(nav.Button(nbRefresh)->isEnabled());
}
